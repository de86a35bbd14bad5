/*
 * Reads the headers of a PE file into one layout record and decides whether its resources can be
 * rewritten. ReadLayout goes from the DOS header to the NT headers, the optional header, the data
 * directories and the section table, and returns at the first check that fails, so the record is
 * complete only when the result is 0. SameLayout then lets a second reading be compared with the
 * first.
 */
#include "Platform/peResLayout.h"

#include "Platform/ByteOrder.h"
#include "Platform/peRes.h"
#include "Platform/peStrings.h"

namespace velto::peres {

bool ReadAt(QFile& file, uint64_t offset, void* dst, uint64_t count)
{
    if (count == 0)
        return true;
    return file.seek(qint64(offset)) && file.read(static_cast<char*>(dst), qint64(count)) == qint64(count);
}

uint32_t ReadLayout(QFile& file, TPELayout& layout)
{
    layout = TPELayout{};
    const qint64 size = file.size();
    if (size < 0)
        return ERROR_ACCESS_DENIED;
    layout.FileSize = uint64_t(size);
    uint8_t dos[64];
    if (!ReadAt(file, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return ERROR_BAD_EXE_FORMAT;
    layout.NtHeaders = Le32(dos + 60);
    uint8_t nt[24];
    if (!ReadAt(file, layout.NtHeaders, nt, sizeof nt) || nt[0] != 'P' || nt[1] != 'E' || nt[2] != 0 || nt[3] != 0)
        return ERROR_BAD_EXE_FORMAT;
    const uint16_t sectionCount = Le16(nt + 6);
    layout.PointerToSymbolTable = Le32(nt + 12);
    const uint16_t optionalSize = Le16(nt + 20);
    layout.OptionalHeader = layout.NtHeaders + 24;
    std::vector<uint8_t> optional(optionalSize);
    // The magic takes two bytes, so a shorter optional header is refused before it is looked at.
    if (!ReadAt(file, layout.OptionalHeader, optional.data(), optionalSize) || optionalSize < 2)
        return ERROR_BAD_EXE_FORMAT;
    uint32_t directoriesAt = 0;
    uint32_t countAt = 0;
    if (Le16(optional.data()) == 0x10B) {
        directoriesAt = 96;
        countAt = 92;
    } else if (Le16(optional.data()) == 0x20B) {
        directoriesAt = 112;
        countAt = 108;
    } else {
        return ERROR_BAD_EXE_FORMAT;
    }
    if (optionalSize < directoriesAt)
        return ERROR_BAD_EXE_FORMAT;
    // Both alignments sit at the same offsets in PE32 and PE32+. Zero is no power of two, so later
    // rounding never divides by it.
    layout.SectionAlignment = Le32(optional.data() + 32);
    layout.FileAlignment = Le32(optional.data() + 36);
    if (!IsPowerOfTwo(layout.SectionAlignment) || !IsPowerOfTwo(layout.FileAlignment))
        return ERROR_BAD_EXE_FORMAT;
    layout.DataDirectories = layout.OptionalHeader + directoriesAt;
    // The count is limited three ways: by the file's own number, by the array, and by the room in
    // the optional header. A PE32 header of 224 bytes has room for (224 - 96) / 8 = 16 entries,
    // one of 136 bytes for only 5.
    layout.DirectoryCount =
        std::min({Le32(optional.data() + countAt), uint32_t(16), uint32_t((optionalSize - directoriesAt) / 8)});
    for (uint32_t i = 0; i < layout.DirectoryCount; ++i)
        layout.Directories[i] = {Le32(optional.data() + directoriesAt + 8 * i),
                                 Le32(optional.data() + directoriesAt + 8 * i + 4)};

    // The section table follows the optional header of the size the file header gives,
    // not one of the standard size.
    const uint64_t table = uint64_t(layout.OptionalHeader) + optionalSize;
    std::vector<uint8_t> headers(size_t(sectionCount) * SectionHeaderSize);
    if (!ReadAt(file, table, headers.data(), headers.size()))
        return ERROR_BAD_EXE_FORMAT;
    layout.SectionTableEnd = table + headers.size();
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint8_t* p = headers.data() + size_t(i) * SectionHeaderSize;
        TSectionHeader section;
        section.At = table + uint64_t(i) * SectionHeaderSize;
        section.Name = QByteArray(reinterpret_cast<const char*>(p), 8);
        section.Name.truncate(section.Name.indexOf('\0') < 0 ? 8 : section.Name.indexOf('\0'));
        section.VirtualSize = Le32(p + 8);
        section.VirtualAddress = Le32(p + 12);
        section.SizeOfRawData = Le32(p + 16);
        section.PointerToRawData = Le32(p + 20);
        section.Characteristics = Le32(p + 36);
        layout.Sections.push_back(section);
    }

    // Compressed executables unpack their resources at run time.
    for (const TSectionHeader& section : layout.Sections)
        if (PosTextIs1(QStringLiteral("upx"), QString::fromLatin1(section.Name)))
            return ERROR_FILE_NOT_FOUND;
    const TDataDirectory resources = layout.Directory(ResourceEntry);
    if (resources.Address == 0)
        return ERROR_FILE_NOT_FOUND;
    // The resource directory must begin exactly at a section's address; the first match wins, and
    // the section count stands for no match.
    size_t found = layout.Sections.size();
    for (size_t i = 0; i < layout.Sections.size() && found == layout.Sections.size(); ++i)
        if (layout.Sections[i].VirtualAddress == resources.Address)
            found = i;
    if (found == layout.Sections.size())
        return ERROR_FILE_NOT_FOUND;
    layout.ResourceSection = found;
    const TSectionHeader& res = layout.Resource();
    // The section's stored bytes must start after the section table and within the file, which
    // keeps FileSize - PointerToRawData in ResourceExtent from wrapping.
    if (res.PointerToRawData < layout.SectionTableEnd || res.PointerToRawData > layout.FileSize)
        return ERROR_INVALID_DATA;
    return 0;
}

bool SameLayout(const TPELayout& a, const TPELayout& b)
{
    // Both layouts must come from a successful ReadLayout, since Resource() indexes the section
    // list.
    return a.FileSize == b.FileSize && a.NtHeaders == b.NtHeaders && a.ResourceSection == b.ResourceSection &&
           a.Resource().PointerToRawData == b.Resource().PointerToRawData &&
           a.Resource().SizeOfRawData == b.Resource().SizeOfRawData &&
           a.Resource().VirtualAddress == b.Resource().VirtualAddress;
}

} // namespace velto::peres
