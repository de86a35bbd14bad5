/*
 * Loads the debug directory entries so that the writer can adjust the addresses and file offsets
 * inside them. A missing directory, or one without stored bytes, succeeds with no entries; only a
 * failed read returns false.
 */
#include "Platform/peResLayout.h"

namespace velto::peres {

bool ReadDebugDirectory(QFile& file, const TPELayout& layout, TDebugDirectory& debug)
{
    const TDataDirectory entry = layout.Directory(DebugEntry);
    if (entry.Size == 0 || entry.Address == 0)
        return true;
    for (const TSectionHeader& section : layout.Sections) {
        if (!section.ContainsRva(entry.Address) || section.PointerToRawData == 0)
            continue;
        const uint32_t inside = entry.Address - section.VirtualAddress;
        if (inside >= section.SizeOfRawData)
            return true;
        debug.FileOffset = uint64_t(section.PointerToRawData) + inside;
        if (debug.FileOffset >= layout.FileSize)
            return true;
        const uint64_t available =
            std::min<uint64_t>(section.SizeOfRawData - inside, layout.FileSize - debug.FileOffset) / DebugEntrySize;
        // A size that is no multiple of the entry size is read as the number of entries.
        const uint64_t count = entry.Size % DebugEntrySize == 0 ? entry.Size / DebugEntrySize : entry.Size;
        // The count is cut to the whole entries stored: a size of 56 asks for two, a size of 2
        // also asks for two, and 40 bytes left in the section give one.
        debug.Entries.resize(size_t(std::min(count, available)));
        for (size_t i = 0; i < debug.Entries.size(); ++i)
            if (!ReadAt(file, debug.FileOffset + i * DebugEntrySize, debug.Entries[i].data(), DebugEntrySize))
                return false;
        return true;
    }
    return true;
}

} // namespace velto::peres
