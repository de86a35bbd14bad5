/*
 * Writes the updated executable: it reads the layout again, measures the resource tree, works out
 * how far later sections and file contents move, collects header patches, builds the new directory
 * block, and streams everything through the checksum writer into a save file. Sizes, addresses and
 * offsets are settled before the output is opened, so a layout that cannot be moved fails without
 * creating one. Two shifts run through the code: l for file positions behind the resource section,
 * D for the addresses of later sections. Measuring and emitting must agree byte for byte, as the
 * block is allocated from the measured sizes.
 */
#include "Platform/peResWriter.h"

#include "Platform/ByteOrder.h"
#include "Platform/SafeFile.h"
#include "Platform/peRes.h"
#include "Platform/peResChecksum.h"

#include <QFileInfo>
#include <QSaveFile>

#include <map>

#include <sys/stat.h>

namespace velto::peres {

namespace {

struct TTreeSize {
    uint64_t Directories = 0;
    uint64_t Names = 0;
    uint64_t Data = 0;
};

// One type, one name and one language with 10 bytes of data take three directories (the root
// included) of 16 + 8 bytes and a data entry of 16, so 88 bytes of Directories and 12 of Data.
void Measure(const TResItem& node, TTreeSize& size)
{
    if (!node.isDir) {
        size.Directories += DataEntrySize;
        size.Data += Align(node.size, 4);
        return;
    }
    size.Directories += DirectoryHeaderSize + DirectoryEntrySize * uint64_t(node.child.size());
    for (const auto& item : node.child) {
        if (item->IsNamed())
            size.Names += 2 + 2 * uint64_t(item->id.GetName().size());
        Measure(*item, size);
    }
}

// Lays the tree out depth first: each directory's header and entries, then each child
// in turn; data entries among the directories, names after them, data last.
struct TSectionBuilder {
    QByteArray Block;
    // The three positions only move forward. DirectoryPos and NamePos are offsets in Block;
    // DataPos counts from the start of the data, whose address is Rva.
    uint32_t DirectoryPos = 0;
    uint32_t NamePos = 0;
    uint32_t DataPos = 0;
    uint32_t Rva = 0;
    // Leaves in the order their data addresses were given out; the data must be written in this
    // same order.
    std::vector<const TResItem*> Leaves;

    void Emit(const TResItem& node)
    {
        // The pointer stays valid through the recursion because Block has its full size beforehand
        // and is not resized here.
        auto* p = reinterpret_cast<uint8_t*>(Block.data());
        const uint32_t at = DirectoryPos;
        if (!node.isDir) {
            SetLe32(p + at, Rva + DataPos);
            SetLe32(p + at + 4, node.size);
            SetLe32(p + at + 8, node.codePage);
            SetLe32(p + at + 12, node.reserved);
            DirectoryPos += DataEntrySize;
            DataPos += uint32_t(Align(node.size, 4));
            Leaves.push_back(&node);
            return;
        }
        uint16_t named = 0;
        for (const auto& item : node.child)
            named += item->IsNamed() ? 1 : 0;
        SetLe32(p + at, node.attr);
        SetLe32(p + at + 4, node.time);
        SetLe16(p + at + 8, node.majorVer);
        SetLe16(p + at + 10, node.minorVer);
        SetLe16(p + at + 12, named);
        SetLe16(p + at + 14, uint16_t(node.child.size() - named));
        // The node's own table is reserved before the children are emitted, so that DirectoryPos
        // is the place of the next child when its entry is filled in.
        DirectoryPos += DirectoryHeaderSize + DirectoryEntrySize * uint32_t(node.child.size());
        for (size_t i = 0; i < node.child.size(); ++i) {
            const TResItem& item = *node.child[i];
            uint8_t* entry = p + at + DirectoryHeaderSize + DirectoryEntrySize * i;
            if (item.IsNamed()) {
                const QString& name = item.id.GetName();
                SetLe32(entry, NamePos | HighBit);
                // A name is stored as a length word and its UTF-16 units without a terminator:
                // "ABC" takes 2 + 6 = 8 bytes, as Measure counted.
                SetLe16(p + NamePos, uint16_t(name.size()));
                for (qsizetype c = 0; c < name.size(); ++c)
                    SetLe16(p + NamePos + 2 + 2 * c, name[c].unicode());
                NamePos += 2 + 2 * uint32_t(name.size());
            } else {
                SetLe32(entry, item.id.GetNumber());
            }
            SetLe32(entry + 4, DirectoryPos | (item.isDir ? HighBit : 0));
            Emit(item);
        }
    }
};

// Patches of header fields, by their offset in the original file, laid over the bytes
// as they are copied.
using TPatches = std::map<uint64_t, std::array<uint8_t, 4>>;

void Patch32(TPatches& patches, uint64_t offset, uint32_t value)
{
    std::array<uint8_t, 4> bytes{};
    SetLe32(bytes.data(), value);
    patches[offset] = bytes;
}

bool CopyRange(QFile& source, uint64_t start, uint64_t end, const TPatches& patches, TChecksumWriter& out)
{
    QByteArray buffer;
    for (uint64_t at = start; at < end;) {
        const qint64 part = qint64(std::min<uint64_t>(end - at, uint64_t(CopyBlockSize)));
        buffer.resize(part);
        if (!ReadAt(source, at, buffer.data(), uint64_t(part)))
            return false;
        // A patch may straddle two blocks, so the search starts 3 bytes early and each block takes
        // just the bytes that fall within it: when copying from 0, a patch at 1048574 puts two
        // bytes in the first 1 MiB block and two in the next.
        for (auto it = patches.lower_bound(at >= 3 ? at - 3 : 0); it != patches.end() && it->first < at + part; ++it)
            for (uint64_t k = 0; k < 4; ++k)
                if (it->first + k >= at && it->first + k < at + uint64_t(part))
                    buffer[qsizetype(it->first + k - at)] = char(it->second[k]);
        if (!out.Write(buffer.constData(), part))
            return false;
        at += uint64_t(part);
    }
    return true;
}

bool CopyLeaf(TResourceUpdate& update, const TResItem& leaf, TChecksumWriter& out)
{
    // With neither a file offset nor a spill file the data is in memory. Otherwise a spill file is
    // read from its start, and the opened file from the leaf's offset.
    if (!leaf.fileOffset && !leaf.fileBuf)
        return out.Write(leaf.strBuf.constData(), leaf.strBuf.size());
    QIODevice& source = leaf.fileBuf ? static_cast<QIODevice&>(*leaf.fileBuf) : update.File;
    const uint64_t start = leaf.fileBuf ? 0 : *leaf.fileOffset;
    QByteArray buffer;
    for (uint64_t done = 0; done < leaf.size;) {
        const qint64 part = qint64(std::min<uint64_t>(leaf.size - done, uint64_t(CopyBlockSize)));
        buffer.resize(part);
        if (!source.seek(qint64(start + done)) || source.read(buffer.data(), part) != part ||
            !out.Write(buffer.constData(), part))
            return false;
        done += uint64_t(part);
    }
    return true;
}

} // namespace

bool WriteUpdate(TResourceUpdate& update, uint32_t& error)
{
    error = ERROR_INVALID_DATA;
    TPELayout layout;
    if (const uint32_t layoutError = ReadLayout(update.File, layout)) {
        error = layoutError;
        return false;
    }
    // Leaves hold offsets taken from the first reading; with a different layout they would copy
    // the wrong bytes.
    if (!SameLayout(layout, update.Layout))
        return false;
    const TSectionHeader& res = layout.Resource();
    const uint32_t resRva = res.VirtualAddress;

    TTreeSize treeSize;
    Measure(*update.Root, treeSize);
    const uint64_t dataStart = Align(treeSize.Directories + treeSize.Names, 4);
    const uint64_t sectionSize = dataStart + treeSize.Data;
    // Offsets in the directory share their word with the high bit, so the section must stay below
    // 2 GiB.
    if (sectionSize > 0x7FFFFFFF)
        return false;
    const uint32_t S = uint32_t(sectionSize);
    const uint64_t newRaw = Align(S, layout.FileAlignment);
    // The growth of the stored section, negative when it shrinks. With a file alignment of 0x200,
    // S = 0x1234 gives newRaw = 0x1400; an old raw size of 0x1000 makes l = 0x400.
    const int64_t l = int64_t(newRaw) - int64_t(res.SizeOfRawData);
    // D stays 0 while the old and new sizes round to the same value: 0x1234 and 0x1F00 both round
    // to 0x2000 at an alignment of 0x1000.
    const int64_t D =
        int64_t(Align(S, layout.SectionAlignment)) - int64_t(Align(res.VirtualExtent(), layout.SectionAlignment));
    const uint64_t oldEnd = uint64_t(res.PointerToRawData) + res.SizeOfRawData;
    // A section may claim more raw bytes than the file has; the tail then starts at the end of the
    // file and is empty.
    const uint64_t tailStart = std::min(oldEnd, layout.FileSize);

    TDebugDirectory debug;
    if (!ReadDebugDirectory(update.File, layout, debug))
        return false;
    // The debug directory inside the resource section itself is rewritten with it.
    if (debug.FileOffset >= res.PointerToRawData && debug.FileOffset < oldEnd)
        debug.Entries.clear();

    // Sections after the resource section change their addresses when its virtual size
    // changes; only those nothing else refers to by address may move.
    auto isMovable = [&](const TSectionHeader& section) {
        if (section.Characteristics & IMAGE_SCN_MEM_DISCARDABLE)
            return true;
        for (const int index : {RelocationEntry, DebugEntry}) {
            const TDataDirectory entry = layout.Directory(index);
            if (entry.Address != 0 && entry.Size != 0 && section.ContainsRva(entry.Address))
                return true;
        }
        for (const auto& entry : debug.Entries)
            if (Le32(entry.data() + 20) != 0 && section.ContainsRva(Le32(entry.data() + 20)))
                return true;
        return false;
    };
    for (size_t i = 0; i < layout.Sections.size(); ++i) {
        if (i == layout.ResourceSection)
            continue;
        const TSectionHeader& section = layout.Sections[i];
        const uint64_t start = section.PointerToRawData;
        const uint64_t end = start + section.SizeOfRawData;
        if (start != 0 && section.SizeOfRawData != 0 && start < oldEnd && end > res.PointerToRawData)
            return false;
        if (D != 0 && section.VirtualAddress > resRva && !isMovable(section))
            return false;
    }

    // The certificate table names a file position and signs the old bytes: it goes.
    uint64_t certStart = 0;
    uint64_t certEnd = 0;
    const TDataDirectory certificate = layout.Directory(CertificateEntry);
    // The table is cut out only when it lies wholly in the tail; otherwise nothing is skipped
    // there, although its directory entry is still cleared.
    if (certificate.Size != 0 && certificate.Address >= tailStart &&
        uint64_t(certificate.Address) + certificate.Size <= layout.FileSize) {
        certStart = certificate.Address;
        certEnd = certStart + certificate.Size;
    }
    // Translates an old file position into the new file: past the resource section it shifts by l,
    // past the removed certificate also back by its size. With l = 0x400 and a certificate of
    // 0x300 bytes, an offset behind both moves up by 0x100. An empty result means it does not fit
    // in 32 bits.
    auto moved = [&](uint64_t offset) -> std::optional<uint32_t> {
        int64_t result = int64_t(offset);
        if (offset >= oldEnd)
            result += l;
        if (certEnd != 0 && offset >= certEnd)
            result -= int64_t(certEnd - certStart);
        if (result < 0 || result > int64_t(0xFFFFFFFF))
            return std::nullopt;
        return uint32_t(result);
    };
    auto addD = [&](uint32_t value) -> std::optional<uint32_t> {
        const int64_t result = int64_t(value) + D;
        if (result < 0 || result > int64_t(0xFFFFFFFF))
            return std::nullopt;
        return uint32_t(result);
    };

    TPatches patches;
    bool fits = true;
    auto patchMoved = [&](uint64_t at, uint32_t value) {
        if (value == 0)
            return;
        const auto result = moved(value);
        fits = fits && result.has_value();
        Patch32(patches, at, result.value_or(0));
    };
    auto patchAddress = [&](uint64_t at, uint32_t value) {
        // Zero means absent and stays zero; whatever is at or below resRva keeps its address.
        if (value == 0 || value <= resRva)
            return;
        const auto result = addD(value);
        fits = fits && result.has_value();
        Patch32(patches, at, result.value_or(0));
    };

    patchMoved(layout.NtHeaders + 12, layout.PointerToSymbolTable);
    uint8_t optional[68];
    if (!ReadAt(update.File, layout.OptionalHeader, optional, sizeof optional))
        return false;
    // SizeOfInitializedData is clamped to 32 bits, whereas a SizeOfImage that does not fit refuses
    // the update.
    const int64_t initialized = std::max<int64_t>(0, int64_t(Le32(optional + 8)) + l);
    Patch32(patches, layout.OptionalHeader + 8, uint32_t(std::min<int64_t>(initialized, 0xFFFFFFFF)));
    const auto imageSize = addD(Le32(optional + 56));
    fits = fits && imageSize.has_value();
    Patch32(patches, layout.OptionalHeader + 56, imageSize.value_or(0));
    const uint64_t checksumAt = layout.OptionalHeader + 64;
    // The checksum counts its own field as zero; the real value is written over it after the copy.
    Patch32(patches, checksumAt, 0);
    for (uint32_t i = 0; i < layout.DirectoryCount; ++i) {
        const uint64_t at = layout.DataDirectories + 8 * i;
        if (i == ResourceEntry) {
            Patch32(patches, at + 4, S);
        } else if (i == CertificateEntry) {
            Patch32(patches, at, 0);
            Patch32(patches, at + 4, 0);
        } else {
            patchAddress(at, layout.Directories[i].Address);
        }
    }
    for (size_t i = 0; i < layout.Sections.size(); ++i) {
        const TSectionHeader& section = layout.Sections[i];
        if (i == layout.ResourceSection) {
            Patch32(patches, section.At + 8, S);
            Patch32(patches, section.At + 16, uint32_t(newRaw));
            continue;
        }
        uint8_t header[SectionHeaderSize];
        if (!ReadAt(update.File, section.At, header, sizeof header))
            return false;
        patchAddress(section.At + 12, section.VirtualAddress);
        patchMoved(section.At + 20, section.PointerToRawData);
        // The offsets at 24 and 28, to the section's relocations and line numbers, are not kept in
        // TSectionHeader and so come from the header just read.
        patchMoved(section.At + 24, Le32(header + 24));
        patchMoved(section.At + 28, Le32(header + 28));
    }
    for (size_t i = 0; i < debug.Entries.size(); ++i) {
        const uint64_t at = debug.FileOffset + i * DebugEntrySize;
        // Bytes 20 and 24 of a debug entry start the address and the file offset of its data; each
        // is shifted by its own rule.
        patchAddress(at + 20, Le32(debug.Entries[i].data() + 20));
        patchMoved(at + 24, Le32(debug.Entries[i].data() + 24));
    }
    const uint64_t tailSize = layout.FileSize - tailStart - (certEnd - certStart);
    if (!fits || uint64_t(res.PointerToRawData) + newRaw + tailSize > 0xFFFFFFFF)
        return false;

    TSectionBuilder builder;
    // The zero fill also supplies the padding between the names and the data, which Emit never
    // writes. Names start where the measured directories end.
    builder.Block = QByteArray(qsizetype(dataStart), '\0');
    builder.NamePos = uint32_t(treeSize.Directories);
    builder.Rva = resRva + uint32_t(dataStart);
    builder.Emit(*update.Root);

    error = ERROR_WRITE_FAULT;
    // Identity, owner and permissions are taken from the open handle, not from the path, which may
    // name another file by now.
    struct stat original;
    if (::fstat(update.File.handle(), &original) != 0)
        return false;
    const QString canonical = QFileInfo(update.FileName).canonicalFilePath();
    // A file put in place of the one opened, by another program, is not replaced.
    struct stat current;
    const QString target = canonical.isEmpty() ? update.FileName : canonical;
    if (::stat(QFile::encodeName(target).constData(), &current) != 0 || current.st_dev != original.st_dev ||
        current.st_ino != original.st_ino)
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    // The owner is set first because changing it can clear the set-user-ID and set-group-ID bits,
    // which fchmod then restores.
    if (::fchown(out.handle(), original.st_uid, original.st_gid) != 0 ||
        ::fchmod(out.handle(), original.st_mode & 07777) != 0) {
        error = ERROR_ACCESS_DENIED;
        out.cancelWriting();
        return false;
    }
    TChecksumWriter writer(&out);
    // Writing runs strictly front to back, as the checksum takes bytes in order: headers and
    // earlier sections, directory block, leaf data, padding, tail.
    bool ok = CopyRange(update.File, 0, res.PointerToRawData, patches, writer) &&
              writer.Write(builder.Block.constData(), builder.Block.size());
    for (size_t i = 0; ok && i < builder.Leaves.size(); ++i)
        ok = CopyLeaf(update, *builder.Leaves[i], writer) &&
             writer.WriteZeros(Align(builder.Leaves[i]->size, 4) - builder.Leaves[i]->size);
    ok = ok && writer.WriteZeros(newRaw - S);
    if (certEnd != 0)
        ok = ok && CopyRange(update.File, tailStart, certStart, patches, writer) &&
             CopyRange(update.File, certEnd, layout.FileSize, patches, writer);
    else
        ok = ok && CopyRange(update.File, tailStart, layout.FileSize, patches, writer);
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    uint8_t checksum[4];
    SetLe32(checksum, writer.Checksum());
    // This goes straight to the device, past the writer, so the checksum does not count itself.
    if (!out.seek(qint64(checksumAt)) || out.write(reinterpret_cast<const char*>(checksum), 4) != 4) {
        out.cancelWriting();
        return false;
    }
    return CommitSaveFile(out);
}

} // namespace velto::peres
