#include "Platform/peRes.h"

#include "Platform/ByteOrder.h"
#include "Platform/PEResourceDirectory.h"
#include "Platform/ResourceGroup.h"
#include "Platform/peStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {

thread_local uint32_t LastError = 0;

void SetError(uint32_t error)
{
    LastError = error;
}

uint64_t Align(uint64_t value, uint64_t n)
{
    return (value + n - 1) / n * n;
}

bool IsPowerOfTwo(uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

constexpr uint32_t DirectoryHeaderSize = 16;
constexpr uint32_t DirectoryEntrySize = 8;
constexpr uint32_t DataEntrySize = 16;
constexpr uint32_t SectionHeaderSize = 40;
constexpr uint32_t DebugEntrySize = 28;
constexpr uint32_t HighBit = 0x80000000u;
constexpr uint32_t IMAGE_SCN_MEM_DISCARDABLE = 0x02000000u;
constexpr qint64 CopyBlockSize = qint64(1) << 20;
constexpr int CertificateEntry = 4;
constexpr int ResourceEntry = 2;
constexpr int RelocationEntry = 5;
constexpr int DebugEntry = 6;

bool ReadAt(QFile& file, uint64_t offset, void* dst, uint64_t count)
{
    if (count == 0)
        return true;
    return file.seek(qint64(offset)) && file.read(static_cast<char*>(dst), qint64(count)) == qint64(count);
}

struct TSectionHeader {
    uint64_t At = 0;
    QByteArray Name;
    uint32_t VirtualSize = 0;
    uint32_t VirtualAddress = 0;
    uint32_t SizeOfRawData = 0;
    uint32_t PointerToRawData = 0;
    uint32_t Characteristics = 0;

    // A virtual size of 0 means the raw size, as the loader reads it.
    uint32_t VirtualExtent() const { return VirtualSize != 0 ? VirtualSize : SizeOfRawData; }
    bool ContainsRva(uint32_t rva) const
    {
        return rva >= VirtualAddress && rva - VirtualAddress < std::max(VirtualSize, SizeOfRawData);
    }
};

struct TDataDirectory {
    uint32_t Address = 0;
    uint32_t Size = 0;
};

// What the headers say, checked against the file.
struct TPELayout {
    uint64_t FileSize = 0;
    uint32_t NtHeaders = 0;
    uint32_t OptionalHeader = 0;
    uint32_t DataDirectories = 0;
    uint32_t DirectoryCount = 0;
    uint32_t FileAlignment = 0;
    uint32_t SectionAlignment = 0;
    uint32_t PointerToSymbolTable = 0;
    std::array<TDataDirectory, 16> Directories{};
    std::vector<TSectionHeader> Sections;
    uint64_t SectionTableEnd = 0;
    size_t ResourceSection = 0;

    const TSectionHeader& Resource() const { return Sections[ResourceSection]; }
    TDataDirectory Directory(int index) const
    {
        return uint32_t(index) < DirectoryCount ? Directories[size_t(index)] : TDataDirectory{};
    }
    // Resource bytes the file holds.
    uint32_t ResourceExtent() const
    {
        const TSectionHeader& res = Resource();
        return uint32_t(std::min<uint64_t>(res.SizeOfRawData, FileSize - res.PointerToRawData));
    }
};

// 0 when the file is a PE image whose resources can be updated, else the error.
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
    layout.SectionAlignment = Le32(optional.data() + 32);
    layout.FileAlignment = Le32(optional.data() + 36);
    if (!IsPowerOfTwo(layout.SectionAlignment) || !IsPowerOfTwo(layout.FileAlignment))
        return ERROR_BAD_EXE_FORMAT;
    layout.DataDirectories = layout.OptionalHeader + directoriesAt;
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
    size_t found = layout.Sections.size();
    for (size_t i = 0; i < layout.Sections.size() && found == layout.Sections.size(); ++i)
        if (layout.Sections[i].VirtualAddress == resources.Address)
            found = i;
    if (found == layout.Sections.size())
        return ERROR_FILE_NOT_FOUND;
    layout.ResourceSection = found;
    const TSectionHeader& res = layout.Resource();
    if (res.PointerToRawData < layout.SectionTableEnd || res.PointerToRawData > layout.FileSize)
        return ERROR_INVALID_DATA;
    return 0;
}

// A resource directory (type, name) or a data leaf (language).
struct TResItem {
    TResId id;
    bool isDir = false;
    // Directory: characteristics, time stamp and version words, kept as read.
    uint32_t attr = 0;
    uint32_t time = 0;
    uint16_t majorVer = 0;
    uint16_t minorVer = 0;
    std::vector<std::unique_ptr<TResItem>> child;
    // Leaf: the data comes from exactly one of the file as opened, memory or a spill file.
    uint32_t size = 0;
    uint32_t codePage = 0;
    uint32_t reserved = 0;
    std::optional<uint64_t> fileOffset;
    QByteArray strBuf;
    std::unique_ptr<QTemporaryFile> fileBuf;

    bool IsNamed() const { return !id.IsNumber(); }
};

std::unique_ptr<TResItem> NewDirectory(const TResId& id)
{
    auto node = std::make_unique<TResItem>();
    node->id = id;
    node->isDir = true;
    return node;
}

// Reads the whole tree, or nothing when any part of it is damaged: data must lie in
// the section's stored bytes.
class TTreeReader {
public:
    TTreeReader(QFile& file, const TPELayout& layout)
        : FStart(layout.Resource().PointerToRawData), FRva(layout.Resource().VirtualAddress),
          FExtent(layout.ResourceExtent()), FDirectory([&file, this](uint64_t offset, uint64_t count, void* dst) {
              return offset <= FExtent && count <= FExtent - offset && ReadAt(file, FStart + offset, dst, count);
          })
    {
    }

    std::unique_ptr<TResItem> Directory(uint32_t offset, int level)
    {
        TPEResourceDirectory::THeader header;
        std::vector<TPEResourceDirectory::TEntry> entries;
        if (!FDirectory.ReadDirectory(offset, header, entries))
            return nullptr;
        auto dir = NewDirectory(TResId::Number(0));
        dir->attr = header.Characteristics;
        dir->time = header.TimeDateStamp;
        dir->majorVer = header.MajorVersion;
        dir->minorVer = header.MinorVersion;
        for (const TPEResourceDirectory::TEntry& entry : entries) {
            std::unique_ptr<TResItem> item;
            if (entry.IsDirectory()) {
                if (level + 1 >= TPEResourceDirectory::Levels)
                    return nullptr;
                item = Directory(entry.Target(), level + 1);
            } else {
                if (entry.IsNamed())
                    return nullptr;
                item = DataEntry(entry.Target());
            }
            if (!item)
                return nullptr;
            auto id = FDirectory.ReadId(entry);
            if (!id)
                return nullptr;
            item->id = std::move(*id);
            dir->child.push_back(std::move(item));
        }
        return dir;
    }

private:
    std::unique_ptr<TResItem> DataEntry(uint32_t offset)
    {
        const auto entry = FDirectory.ReadDataEntry(offset);
        if (!entry)
            return nullptr;
        const uint32_t rva = entry->Rva;
        const uint32_t size = entry->Size;
        if (rva < FRva || rva - FRva > FExtent || size > FExtent - (rva - FRva))
            return nullptr;
        auto leaf = std::make_unique<TResItem>();
        leaf->size = size;
        leaf->codePage = entry->CodePage;
        leaf->reserved = entry->Reserved;
        leaf->fileOffset = uint64_t(FStart) + (rva - FRva);
        return leaf;
    }

    uint64_t FStart;
    uint32_t FRva;
    uint32_t FExtent;
    TPEResourceDirectory FDirectory;
};

// Adds the words of everything written and writes it on; the image checksum is the
// folded sum plus the length.
class TChecksumWriter {
public:
    explicit TChecksumWriter(QFileDevice* out) : FOut(out) {}

    bool Write(const char* data, qint64 count)
    {
        Add(reinterpret_cast<const uint8_t*>(data), size_t(count));
        return FOut->write(data, count) == count;
    }

    bool WriteZeros(uint64_t count)
    {
        const QByteArray zeros(qsizetype(std::min<uint64_t>(count, uint64_t(CopyBlockSize))), '\0');
        while (count > 0) {
            const qint64 part = qint64(std::min<uint64_t>(count, uint64_t(zeros.size())));
            if (!Write(zeros.constData(), part))
                return false;
            count -= uint64_t(part);
        }
        return true;
    }

    void Add(const uint8_t* p, size_t count)
    {
        FLength += count;
        size_t i = 0;
        if (FHasOdd && count > 0) {
            FSum += uint32_t(FOdd) | (uint32_t(p[0]) << 8);
            FHasOdd = false;
            i = 1;
        }
        for (; i + 1 < count; i += 2)
            FSum += uint32_t(p[i]) | (uint32_t(p[i + 1]) << 8);
        if (i < count) {
            FOdd = p[i];
            FHasOdd = true;
        }
    }

    uint32_t Checksum() const
    {
        uint64_t sum = FSum + (FHasOdd ? FOdd : 0);
        while (sum >> 16)
            sum = (sum & 0xFFFF) + (sum >> 16);
        return uint32_t(sum) + uint32_t(FLength);
    }

    uint64_t Length() const { return FLength; }

private:
    QFileDevice* FOut;
    uint64_t FSum = 0;
    uint64_t FLength = 0;
    uint8_t FOdd = 0;
    bool FHasOdd = false;
};

} // namespace

class TResourceUpdate {
public:
    QString FileName;
    QFile File;
    TPELayout Layout;
    std::unique_ptr<TResItem> Root;
};

namespace {

// Updates still open. The ones a caller never ended are released at shut-down, which
// also removes their spill files.
class TOpenUpdates {
public:
    ~TOpenUpdates()
    {
        for (TResourceUpdate* update : FUpdates)
            delete update;
    }
    void Add(TResourceUpdate* update)
    {
        std::lock_guard lock(FMutex);
        FUpdates.insert(update);
    }
    bool Contains(TResourceUpdate* update)
    {
        std::lock_guard lock(FMutex);
        return FUpdates.count(update) != 0;
    }
    bool Remove(TResourceUpdate* update)
    {
        std::lock_guard lock(FMutex);
        return FUpdates.erase(update) != 0;
    }

private:
    std::mutex FMutex;
    std::set<TResourceUpdate*> FUpdates;
};

TOpenUpdates& OpenUpdates()
{
    static TOpenUpdates updates;
    return updates;
}

bool IsValid(TResourceUpdateHandle handle)
{
    if (handle && OpenUpdates().Contains(handle))
        return true;
    SetError(ERROR_INVALID_HANDLE);
    return false;
}

TResItem* FindDirectory(TResItem* dir, const TResId& id)
{
    if (dir)
        for (const auto& item : dir->child)
            if (item->isDir && item->id == id)
                return item.get();
    return nullptr;
}

TResItem* FindLeaf(TResItem* dir, uint16_t language)
{
    if (dir)
        for (const auto& item : dir->child)
            if (!item->isDir && item->id == TResId::Number(language))
                return item.get();
    return nullptr;
}

// Named entries first in ordinal order of their names, then numbered ones in
// ascending order: the order in which the section is written.
TResItem* Insert(TResItem* parent, std::unique_ptr<TResItem> node)
{
    auto& children = parent->child;
    auto at = children.begin();
    if (node->IsNamed()) {
        while (at != children.end() && (*at)->IsNamed() && CompareStr((*at)->id.GetName(), node->id.GetName()) < 0)
            ++at;
    } else {
        while (at != children.end() && (*at)->IsNamed())
            ++at;
        while (at != children.end() && (*at)->id.GetNumber() < node->id.GetNumber())
            ++at;
    }
    return children.insert(at, std::move(node))->get();
}

void Remove(TResItem* parent, TResItem* node)
{
    auto& children = parent->child;
    for (auto it = children.begin(); it != children.end(); ++it)
        if (it->get() == node) {
            children.erase(it);
            return;
        }
}

struct TPayload {
    uint32_t Size = 0;
    QByteArray Memory;
    std::unique_ptr<QTemporaryFile> Spill;
};

bool MakePayload(const void* data, uint32_t size, TPayload& payload)
{
    payload.Size = size;
    if (size <= MaxMemoryResourceBytes) {
        payload.Memory = QByteArray(static_cast<const char*>(data), qsizetype(size));
        return true;
    }
    auto spill = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/velto-res-XXXXXX"));
    if (!spill->open() || spill->write(static_cast<const char*>(data), qint64(size)) != qint64(size) ||
        !spill->flush()) {
        SetError(ERROR_WRITE_FAULT);
        return false;
    }
    payload.Spill = std::move(spill);
    return true;
}

void SetData(TResItem* leaf, TPayload&& payload)
{
    leaf->fileOffset.reset();
    leaf->size = payload.Size;
    leaf->codePage = 0;
    leaf->strBuf = std::move(payload.Memory);
    leaf->fileBuf = std::move(payload.Spill);
}

// At most limit bytes from the start of the leaf's data.
bool ReadLeaf(TResourceUpdate& update, const TResItem& leaf, QByteArray& data, uint32_t limit = UINT32_MAX)
{
    const uint32_t size = std::min(leaf.size, limit);
    data = QByteArray(qsizetype(size), Qt::Uninitialized);
    if (leaf.fileBuf)
        return leaf.fileBuf->seek(0) && leaf.fileBuf->read(data.data(), data.size()) == data.size();
    if (leaf.fileOffset)
        return ReadAt(update.File, *leaf.fileOffset, data.data(), size);
    data = leaf.strBuf.left(qsizetype(size));
    return true;
}

// A group's header and as many entries as its count can name; groups may share one
// larger block of data.
constexpr uint32_t MaxGroupBytes = GroupHeaderSize + 0xFFFF * GroupEntrySize;

bool DeleteGroup(TResourceUpdateHandle handle, uint16_t groupType, uint16_t memberType, const TResId& name,
                 uint16_t language)
{
    if (!IsValid(handle))
        return false;
    TResItem* root = handle->Root.get();
    const TResItem* leaf = FindLeaf(FindDirectory(FindDirectory(root, TResId::Number(groupType)), name), language);
    if (!leaf)
        return true;
    QByteArray group;
    if (!ReadLeaf(*handle, *leaf, group, MaxGroupBytes))
        return false;
    // Icon and cursor group entries both end with the member's identifier.
    const auto entries = ReadIconGroup(group);
    if (!UpdateResourceW(handle, TResId::Number(groupType), name, language, nullptr, 0))
        return false;
    if (!entries)
        return true;

    // Members that a remaining group of the same language still lists stay.
    std::set<uint16_t> used;
    if (TResItem* groups = FindDirectory(root, TResId::Number(groupType)))
        for (const auto& groupName : groups->child)
            if (TResItem* leaf = groupName->isDir ? FindLeaf(groupName.get(), language) : nullptr) {
                QByteArray other;
                if (!ReadLeaf(*handle, *leaf, other, MaxGroupBytes))
                    return false;
                if (const auto otherEntries = ReadIconGroup(other))
                    for (const TIconGroupEntry& entry : *otherEntries)
                        used.insert(entry.Id);
            }
    bool ok = true;
    for (const TIconGroupEntry& entry : *entries)
        if (!used.count(entry.Id))
            ok = UpdateResourceW(handle, TResId::Number(memberType), TResId::Number(entry.Id), language, nullptr, 0) &&
                 ok;
    return ok;
}

struct TTreeSize {
    uint64_t Directories = 0;
    uint64_t Names = 0;
    uint64_t Data = 0;
};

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
    uint32_t DirectoryPos = 0;
    uint32_t NamePos = 0;
    uint32_t DataPos = 0;
    uint32_t Rva = 0;
    std::vector<const TResItem*> Leaves;

    void Emit(const TResItem& node)
    {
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
        DirectoryPos += DirectoryHeaderSize + DirectoryEntrySize * uint32_t(node.child.size());
        for (size_t i = 0; i < node.child.size(); ++i) {
            const TResItem& item = *node.child[i];
            uint8_t* entry = p + at + DirectoryHeaderSize + DirectoryEntrySize * i;
            if (item.IsNamed()) {
                const QString& name = item.id.GetName();
                SetLe32(entry, NamePos | HighBit);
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

bool SameLayout(const TPELayout& a, const TPELayout& b)
{
    return a.FileSize == b.FileSize && a.NtHeaders == b.NtHeaders && a.ResourceSection == b.ResourceSection &&
           a.Resource().PointerToRawData == b.Resource().PointerToRawData &&
           a.Resource().SizeOfRawData == b.Resource().SizeOfRawData &&
           a.Resource().VirtualAddress == b.Resource().VirtualAddress;
}

// The debug directory's entries, as far as they lie inside its section's stored bytes.
struct TDebugDirectory {
    uint64_t FileOffset = 0;
    std::vector<std::array<uint8_t, DebugEntrySize>> Entries;
};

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
        debug.Entries.resize(size_t(std::min(count, available)));
        for (size_t i = 0; i < debug.Entries.size(); ++i)
            if (!ReadAt(file, debug.FileOffset + i * DebugEntrySize, debug.Entries[i].data(), DebugEntrySize))
                return false;
        return true;
    }
    return true;
}

bool WriteUpdate(TResourceUpdate& update, uint32_t& error)
{
    error = ERROR_INVALID_DATA;
    TPELayout layout;
    if (const uint32_t layoutError = ReadLayout(update.File, layout)) {
        error = layoutError;
        return false;
    }
    if (!SameLayout(layout, update.Layout))
        return false;
    const TSectionHeader& res = layout.Resource();
    const uint32_t resRva = res.VirtualAddress;

    TTreeSize treeSize;
    Measure(*update.Root, treeSize);
    const uint64_t dataStart = Align(treeSize.Directories + treeSize.Names, 4);
    const uint64_t sectionSize = dataStart + treeSize.Data;
    if (sectionSize > 0x7FFFFFFF)
        return false;
    const uint32_t S = uint32_t(sectionSize);
    const uint64_t newRaw = Align(S, layout.FileAlignment);
    const int64_t l = int64_t(newRaw) - int64_t(res.SizeOfRawData);
    const int64_t D =
        int64_t(Align(S, layout.SectionAlignment)) - int64_t(Align(res.VirtualExtent(), layout.SectionAlignment));
    const uint64_t oldEnd = uint64_t(res.PointerToRawData) + res.SizeOfRawData;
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
    if (certificate.Size != 0 && certificate.Address >= tailStart &&
        uint64_t(certificate.Address) + certificate.Size <= layout.FileSize) {
        certStart = certificate.Address;
        certEnd = certStart + certificate.Size;
    }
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
    const int64_t initialized = std::max<int64_t>(0, int64_t(Le32(optional + 8)) + l);
    Patch32(patches, layout.OptionalHeader + 8, uint32_t(std::min<int64_t>(initialized, 0xFFFFFFFF)));
    const auto imageSize = addD(Le32(optional + 56));
    fits = fits && imageSize.has_value();
    Patch32(patches, layout.OptionalHeader + 56, imageSize.value_or(0));
    const uint64_t checksumAt = layout.OptionalHeader + 64;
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
        patchMoved(section.At + 24, Le32(header + 24));
        patchMoved(section.At + 28, Le32(header + 28));
    }
    for (size_t i = 0; i < debug.Entries.size(); ++i) {
        const uint64_t at = debug.FileOffset + i * DebugEntrySize;
        patchAddress(at + 20, Le32(debug.Entries[i].data() + 20));
        patchMoved(at + 24, Le32(debug.Entries[i].data() + 24));
    }
    const uint64_t tailSize = layout.FileSize - tailStart - (certEnd - certStart);
    if (!fits || uint64_t(res.PointerToRawData) + newRaw + tailSize > 0xFFFFFFFF)
        return false;

    TSectionBuilder builder;
    builder.Block = QByteArray(qsizetype(dataStart), '\0');
    builder.NamePos = uint32_t(treeSize.Directories);
    builder.Rva = resRva + uint32_t(dataStart);
    builder.Emit(*update.Root);

    error = ERROR_WRITE_FAULT;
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
    if (::fchown(out.handle(), original.st_uid, original.st_gid) != 0 ||
        ::fchmod(out.handle(), original.st_mode & 07777) != 0) {
        error = ERROR_ACCESS_DENIED;
        out.cancelWriting();
        return false;
    }
    TChecksumWriter writer(&out);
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
    if (!out.seek(qint64(checksumAt)) || out.write(reinterpret_cast<const char*>(checksum), 4) != 4) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace

uint32_t GetResourceUpdateError()
{
    return LastError;
}

TResourceUpdateHandle BeginUpdateResourceW(const QString& fileName, bool deleteExisting)
{
    try {
        auto update = std::make_unique<TResourceUpdate>();
        update->FileName = fileName;
        update->File.setFileName(fileName);
        if (!update->File.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
            SetError(QFileInfo::exists(fileName) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        struct stat status;
        if (::fstat(update->File.handle(), &status) != 0 || !S_ISREG(status.st_mode)) {
            SetError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // Another update of the same file would be overwritten by this one.
        if (::flock(update->File.handle(), LOCK_EX | LOCK_NB) != 0) {
            SetError(ERROR_SHARING_VIOLATION);
            return nullptr;
        }
        if (const uint32_t error = ReadLayout(update->File, update->Layout)) {
            SetError(error);
            return nullptr;
        }
        if (deleteExisting) {
            update->Root = NewDirectory(TResId::Number(0));
        } else {
            TTreeReader reader(update->File, update->Layout);
            update->Root = reader.Directory(0, 0);
            if (!update->Root) {
                SetError(ERROR_INVALID_DATA);
                return nullptr;
            }
        }
        OpenUpdates().Add(update.get());
        return update.release();
    } catch (...) {
        SetError(ERROR_INVALID_DATA);
        return nullptr;
    }
}

bool UpdateResourceW(TResourceUpdateHandle handle, const TResId& type, const TResId& name, uint16_t language,
                     const void* data, uint32_t size)
{
    if (!IsValid(handle))
        return false;
    if ((!type.IsNumber() && type.GetName().size() > 0xFFFF) || (!name.IsNumber() && name.GetName().size() > 0xFFFF)) {
        SetError(ERROR_INVALID_DATA);
        return false;
    }
    try {
        TResItem* root = handle->Root.get();
        TResItem* typeDir = FindDirectory(root, type);
        TResItem* nameDir = FindDirectory(typeDir, name);
        TResItem* leaf = FindLeaf(nameDir, language);
        if (data) {
            TPayload payload;
            if (!MakePayload(data, size, payload))
                return false;
            if (!leaf) {
                if (!typeDir) {
                    auto dir = NewDirectory(type);
                    typeDir = Insert(root, std::move(dir));
                }
                if (!nameDir)
                    nameDir = Insert(typeDir, NewDirectory(name));
                auto item = std::make_unique<TResItem>();
                item->id = TResId::Number(language);
                leaf = Insert(nameDir, std::move(item));
            }
            SetData(leaf, std::move(payload));
            return true;
        }
        if (leaf) {
            Remove(nameDir, leaf);
            if (nameDir->child.empty())
                Remove(typeDir, nameDir);
            if (typeDir->child.empty())
                Remove(root, typeDir);
        } else if (nameDir && language == 0) {
            Remove(typeDir, nameDir);
            if (typeDir->child.empty())
                Remove(root, typeDir);
        } else if (!nameDir && typeDir && language == 0 && name == TResId::Number(0)) {
            Remove(root, typeDir);
        }
        return true;
    } catch (...) {
        SetError(ERROR_INVALID_DATA);
        return false;
    }
}

bool EndUpdateResourceW(TResourceUpdateHandle handle, bool discard)
{
    if (!IsValid(handle) || !OpenUpdates().Remove(handle))
        return false;
    std::unique_ptr<TResourceUpdate> update(handle);
    if (discard)
        return true;
    uint32_t error = 0;
    bool ok = false;
    try {
        ok = WriteUpdate(*update, error);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        SetError(error != 0 ? error : ERROR_WRITE_FAULT);
    return ok;
}

bool GetResourceW(TResourceUpdateHandle handle, const TResId& type, const TResId& name, uint16_t language,
                  QByteArray& data)
{
    if (!IsValid(handle))
        return false;
    const TResItem* leaf = FindLeaf(FindDirectory(FindDirectory(handle->Root.get(), type), name), language);
    if (!leaf) {
        SetError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    try {
        if (ReadLeaf(*handle, *leaf, data))
            return true;
    } catch (...) {
    }
    SetError(ERROR_INVALID_DATA);
    return false;
}

bool GetIconGroupResourceW(TResourceUpdateHandle handle, const TResId& name, uint16_t language, QByteArray& group)
{
    return GetResourceW(handle, TResId::Number(RT_GROUP_ICON), name, language, group);
}

bool GetCursorGroupResourceW(TResourceUpdateHandle handle, const TResId& name, uint16_t language, QByteArray& group)
{
    return GetResourceW(handle, TResId::Number(RT_GROUP_CURSOR), name, language, group);
}

bool DeleteIconGroupResourceW(TResourceUpdateHandle handle, const TResId& name, uint16_t language)
{
    return DeleteGroup(handle, RT_GROUP_ICON, RT_ICON, name, language);
}

bool DeleteCursorGroupResourceW(TResourceUpdateHandle handle, const TResId& name, uint16_t language)
{
    return DeleteGroup(handle, RT_GROUP_CURSOR, RT_CURSOR, name, language);
}

uint32_t ComputePEChecksum(const QByteArray& file, uint32_t checksumOffset)
{
    TChecksumWriter sum(nullptr);
    QByteArray copy = file;
    for (qsizetype i = checksumOffset; i < qsizetype(checksumOffset) + 4 && i < copy.size(); ++i)
        copy[i] = '\0';
    sum.Add(reinterpret_cast<const uint8_t*>(copy.constData()), size_t(copy.size()));
    return sum.Checksum();
}

} // namespace velto
