/*
 * Lists the resources of a PE or NE module and loads their bytes on request. Opening sets up a
 * byte source over a file or a memory block, and Parse picks the format from the signature and
 * fills the type, name and language tree with file offsets and sizes; no resource contents are
 * read at that stage. Lookups then search that tree, and loading goes back to the source for the
 * bytes. An open starts by clearing everything, and a failed one leaves the reader empty, so
 * results belong to the module opened last.
 */
#include "Platform/PEResourceReader.h"

#include "Platform/ByteOrder.h"
#include "Platform/PEResourceDirectory.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

namespace velto {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F, so the table covers those 32 codes: 0x80
// gives U+20AC, while 0xE9 stays U+00E9. The five codes without a character (81, 8D, 8F, 90, 9D)
// keep their own value.
QString FromWindows1252(const uint8_t* bytes, int count)
{
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        const uint8_t c = bytes[i];
        text[i] = QChar(c >= 0x80 && c < 0xA0 ? high[c - 0x80] : char16_t(c));
    }
    return text;
}

} // namespace

QString DecodeWindows1252(const QByteArray& bytes)
{
    return FromWindows1252(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
}

namespace {

using TSourceRead = std::function<bool(uint64_t, uint64_t, void*)>;

// Two sizes are needed: MappedSize is the address range that belongs to the section, Extent the
// part of it for which the file really holds bytes.
struct TSection {
    uint32_t VirtualAddress = 0;
    uint32_t Extent = 0;
    uint32_t MappedSize = 0;
    uint32_t RawOffset = 0;
};

} // namespace

// The file's bytes: held in memory, or read from the open file in blocks that are
// kept for later reads (directories lie close together, so a walk reads few
// blocks). Reads outside the file fail.
class TPEResourceReader::TSource {
public:
    static constexpr uint64_t BlockSize = 64 * 1024;
    // Caps the cache at 64 blocks of 64 KiB, 4 MiB in all.
    static constexpr size_t MaxBlocks = 64;

    QByteArray FData;
    // Decides the mode: when null, FData holds the bytes and the block cache is not used.
    std::unique_ptr<QFile> FFile;
    uint64_t FSize = 0;

    bool Read(uint64_t offset, uint64_t count, void* dst) const
    {
        // Written with a subtraction because offset + count could wrap around in 64 bits and pass.
        if (offset > FSize || count > FSize - offset)
            return false;
        if (count == 0)
            return true;
        if (!FFile) {
            std::memcpy(dst, FData.constData() + offset, size_t(count));
            return true;
        }
        // Large reads go straight to the file; sending them through the cache would push out the
        // small blocks a walk returns to.
        if (count >= BlockSize)
            return FFile->seek(qint64(offset)) && FFile->read(static_cast<char*>(dst), qint64(count)) == qint64(count);
        auto* out = static_cast<char*>(dst);
        // A read may cross blocks: 10 bytes at offset 65530 take 6 from block 0 and 4 from the
        // start of block 1.
        while (count > 0) {
            const uint64_t index = offset / BlockSize;
            const QByteArray* block = Block(index);
            if (!block)
                return false;
            const uint64_t inside = offset - index * BlockSize;
            const uint64_t part = std::min<uint64_t>(count, uint64_t(block->size()) - inside);
            // A part of zero bytes would make no progress and loop forever.
            if (part == 0)
                return false;
            std::memcpy(out, block->constData() + inside, size_t(part));
            out += part;
            offset += part;
            count -= part;
        }
        return true;
    }

    std::optional<QByteArray> ReadBytes(uint64_t offset, uint64_t count) const
    {
        // Checked before the buffer is allocated, so a false size in a module cannot request more
        // memory than the file is long.
        if (offset > FSize || count > FSize - offset || count > uint64_t(std::numeric_limits<qsizetype>::max()))
            return std::nullopt;
        if (!FFile)
            return FData.mid(qsizetype(offset), qsizetype(count));
        QByteArray bytes(qsizetype(count), Qt::Uninitialized);
        if (!Read(offset, count, bytes.data()))
            return std::nullopt;
        return bytes;
    }

private:
    // The pointer holds until the next call, which may clear the cache, so Read copies from it
    // before asking for another block. The index must lie inside the file, or FSize - start would
    // wrap; Read's range check sees to that.
    const QByteArray* Block(uint64_t index) const
    {
        const auto found = FBlocks.find(index);
        if (found != FBlocks.end())
            return &found->second;
        // A full cache is emptied as a whole, with no record kept of which blocks were used last.
        if (FBlocks.size() >= MaxBlocks)
            FBlocks.clear();
        const uint64_t start = index * BlockSize;
        // The last block is shorter when the file size is not a multiple of 64 KiB.
        QByteArray block(qsizetype(std::min(BlockSize, FSize - start)), Qt::Uninitialized);
        if (!FFile->seek(qint64(start)) || FFile->read(block.data(), block.size()) != block.size())
            return nullptr;
        return &FBlocks.emplace(index, std::move(block)).first->second;
    }

    mutable std::map<uint64_t, QByteArray> FBlocks;
};

TResId TResId::Number(uint16_t value)
{
    TResId id;
    id.FIsNumber = true;
    id.FNumber = value;
    return id;
}

TResId TResId::Name(const QString& value)
{
    TResId id;
    id.FIsNumber = false;
    id.FName = value;
    return id;
}

// "#16" becomes the number 16 and text without the sign becomes a name. "#", "#12a" and "#70000"
// give nothing.
std::optional<TResId> TResId::FromText(const QString& text)
{
    if (!text.startsWith(u'#'))
        return Name(text);
    const QStringView digits = QStringView(text).mid(1);
    // Five digits reach at most 99999, so the sum below cannot overflow before its range check.
    if (digits.isEmpty() || digits.size() > 5)
        return std::nullopt;
    uint32_t value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + uint32_t(c.unicode() - u'0');
    }
    if (value > 0xFFFF)
        return std::nullopt;
    return Number(uint16_t(value));
}

QString TResId::ToText() const
{
    return FIsNumber ? QStringLiteral("#%1").arg(FNumber) : FName;
}

// A number and a name are never equal, even if the name consists of the same digits. Names compare
// without regard to case.
bool TResId::operator==(const TResId& other) const
{
    if (FIsNumber != other.FIsNumber)
        return false;
    return FIsNumber ? FNumber == other.FNumber : FName.compare(other.FName, Qt::CaseInsensitive) == 0;
}

TPEResourceReader::TPEResourceReader() = default;
TPEResourceReader::~TPEResourceReader() = default;

void TPEResourceReader::Reset()
{
    FSource.reset();
    FFormat = efNone;
    FTypes.clear();
    FNEStrings.clear();
}

void TPEResourceReader::Close()
{
    Reset();
}

bool TPEResourceReader::Open(const QString& fileName)
{
    Reset();
    auto file = std::make_unique<QFile>(fileName);
    // Unbuffered because TSource keeps its own blocks; Qt's buffer would store the same bytes
    // again.
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const qint64 size = file->size();
    if (size < 0)
        return false;
    FSource = std::make_unique<TSource>();
    FSource->FFile = std::move(file);
    FSource->FSize = uint64_t(size);
    return Parse();
}

bool TPEResourceReader::OpenData(const QByteArray& data)
{
    Reset();
    FSource = std::make_unique<TSource>();
    FSource->FData = data;
    FSource->FSize = uint64_t(data.size());
    return Parse();
}

bool TPEResourceReader::Parse()
{
    uint8_t dos[64];
    if (!FSource->Read(0, sizeof dos, dos) || dos[0] != 'M' || dos[1] != 'Z') {
        Reset();
        return false;
    }
    // The DOS header holds the offset of the newer header at byte 60. It can be any 32-bit value,
    // and the read below fails if it lies outside the file.
    const uint32_t headerOffset = Le32(dos + 60);
    uint8_t magic[4];
    if (!FSource->Read(headerOffset, sizeof magic, magic)) {
        Reset();
        return false;
    }
    bool ok = false;
    if (magic[0] == 'P' && magic[1] == 'E' && magic[2] == 0 && magic[3] == 0)
        ok = ParsePE(headerOffset);
    else if (magic[0] == 'N' && magic[1] == 'E')
        ok = ParseNE(headerOffset);
    // The format parsers set FFormat before they are finished, so a failure has to clear it again.
    if (!ok)
        Reset();
    return ok;
}

namespace {

// Lists a PE resource directory to the depth of type, name and language, skipping
// what is damaged. Every read goes through the section table.
class TPEDirectoryWalker {
public:
    // The lambda captures this, so the walker must stay where it was built and not be copied or
    // moved. Directory offsets start at the directory, so FBase is added, in 64 bits, before the
    // address is translated.
    TPEDirectoryWalker(const TSourceRead& read, std::vector<TSection> sections, uint32_t base)
        : FRead(read), FSections(std::move(sections)), FBase(base),
          FDirectory([this](uint64_t offset, uint64_t count, void* dst) {
              const auto file = Translate(uint64_t(FBase) + offset, count);
              return file && FRead(*file, count, dst);
          })
    {
    }

    // Goes down exactly three levels. Data where a directory is expected, or a directory at the
    // language level, is skipped, and the remaining entries are still listed. A type or name whose
    // children all failed stays in the list with nothing below it.
    std::vector<TResourceType> Walk()
    {
        std::vector<TResourceType> types;
        std::vector<TEntry> typeEntries;
        if (!ReadDirectory(0, typeEntries))
            return types;
        for (const TEntry& typeEntry : typeEntries) {
            std::vector<TEntry> nameEntries;
            if (!typeEntry.IsDirectory || !ReadDirectory(typeEntry.Target, nameEntries))
                continue;
            TResourceType type;
            type.Type = typeEntry.Id;
            for (const TEntry& nameEntry : nameEntries) {
                std::vector<TEntry> languageEntries;
                if (!nameEntry.IsDirectory || !ReadDirectory(nameEntry.Target, languageEntries))
                    continue;
                TResourceName name;
                name.Name = nameEntry.Id;
                for (const TEntry& languageEntry : languageEntries) {
                    if (languageEntry.IsDirectory || !languageEntry.Id.IsNumber())
                        continue;
                    if (const auto data = ReadData(languageEntry.Target))
                        name.Languages.push_back({languageEntry.Id.GetNumber(), *data});
                }
                type.Names.push_back(std::move(name));
            }
            types.push_back(std::move(type));
        }
        return types;
    }

private:
    struct TEntry {
        TResId Id;
        bool IsDirectory = false;
        uint32_t Target = 0;
    };

    // File offset of count bytes at the relative virtual address, when all of them lie
    // in one section's stored bytes and in the file.
    std::optional<uint64_t> Translate(uint64_t rva, uint64_t count) const
    {
        // MappedSize picks the section and Extent then limits the range. In a section at 0x3000
        // with Extent 0x200 and RawOffset 0x800, address 0x3010 gives file offset 0x810, but 0x200
        // bytes from there fail because 0x1F0 are left. Later sections are not tried once one
        // contains the address.
        for (const TSection& section : FSections) {
            if (rva < section.VirtualAddress || rva - section.VirtualAddress >= section.MappedSize)
                continue;
            const uint64_t inside = rva - section.VirtualAddress;
            if (inside > section.Extent || count > section.Extent - inside)
                return std::nullopt;
            return uint64_t(section.RawOffset) + inside;
        }
        return std::nullopt;
    }

    // The entries whose id can be read.
    bool ReadDirectory(uint32_t offset, std::vector<TEntry>& entries)
    {
        TPEResourceDirectory::THeader header;
        std::vector<TPEResourceDirectory::TEntry> raw;
        if (!FDirectory.ReadDirectory(offset, header, raw))
            return false;
        entries.reserve(raw.size());
        for (const TPEResourceDirectory::TEntry& field : raw)
            if (auto id = FDirectory.ReadId(field))
                entries.push_back({std::move(*id), field.IsDirectory(), field.Target()});
        return true;
    }

    std::optional<TResourceData> ReadData(uint32_t offset) const
    {
        const auto entry = FDirectory.ReadDataEntry(offset);
        if (!entry)
            return std::nullopt;
        // The data entry is found by an offset within the directory, but its Rva counts from the
        // image base, so FBase is not added here.
        const auto file = Translate(entry->Rva, entry->Size);
        if (!file)
            return std::nullopt;
        return TResourceData{*file, entry->Size};
    }

    TSourceRead FRead;
    std::vector<TSection> FSections;
    uint32_t FBase;
    TPEResourceDirectory FDirectory;
};

} // namespace

// Returns false when the headers or the section table cannot be read. Once the sections are known
// it returns true, with an empty list if the resources cannot be reached.
bool TPEResourceReader::ParsePE(uint32_t headerOffset)
{
    // The 4-byte signature and the 20-byte COFF header are read together, so the field offsets
    // below are 4 higher than in the COFF header itself.
    uint8_t coff[24];
    if (!FSource->Read(headerOffset, sizeof coff, coff))
        return false;
    const uint16_t sectionCount = Le16(coff + 6);
    const uint16_t optionalSize = Le16(coff + 20);
    const uint64_t optionalOffset = uint64_t(headerOffset) + 24;
    uint8_t magic[2];
    if (optionalSize < 2 || !FSource->Read(optionalOffset, 2, magic))
        return false;
    uint32_t directoryCountAt = 0;
    // 0x10B marks PE32 and 0x20B PE32+, whose wider address fields move the directory count from
    // byte 92 to byte 108.
    if (Le16(magic) == 0x10B) {
        FFormat = efPE32;
        directoryCountAt = 92;
    } else if (Le16(magic) == 0x20B) {
        FFormat = efPE64;
        directoryCountAt = 108;
    } else {
        return false;
    }

    std::vector<TSection> sections;
    sections.reserve(sectionCount);
    // The section table starts where the optional header ends by its declared size, not by the
    // fixed size of the format.
    const uint64_t sectionTable = optionalOffset + optionalSize;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        uint8_t header[40];
        if (!FSource->Read(sectionTable + uint64_t(i) * 40, sizeof header, header))
            return false;
        TSection section;
        const uint32_t virtualSize = Le32(header + 8);
        const uint32_t rawSize = Le32(header + 16);
        section.VirtualAddress = Le32(header + 12);
        section.RawOffset = Le32(header + 20);
        // Bytes past the virtual size are file padding, bytes past the raw size are
        // zero-filled memory that the file does not hold: neither is resource data.
        section.Extent = virtualSize != 0 ? std::min(virtualSize, rawSize) : rawSize;
        // The larger size decides which addresses belong here. With a virtual size of 0x1800 and a
        // raw size of 0x1000, address 0x1400 in the section is recognised as its own and then
        // refused by Extent.
        section.MappedSize = std::max(virtualSize, rawSize);
        // A file that was cut short holds less than the header says; a raw offset past its end
        // leaves nothing.
        const uint64_t available = FSource->FSize > section.RawOffset ? FSource->FSize - section.RawOffset : 0;
        section.Extent = uint32_t(std::min<uint64_t>(section.Extent, available));
        sections.push_back(section);
    }

    // A PE without a resource directory is still a module; it simply lists nothing.
    uint8_t countBytes[4];
    if (optionalSize < directoryCountAt + 4 || !FSource->Read(optionalOffset + directoryCountAt, 4, countBytes))
        return true;
    // Resources are the third data directory, after two entries of 8 bytes: 92 + 4 + 16 = 112 for
    // PE32 and 128 for PE32+.
    const uint32_t resourceEntryAt = directoryCountAt + 4 + 2 * 8;
    if (Le32(countBytes) < 3 || optionalSize < resourceEntryAt + 8)
        return true;
    uint8_t resource[8];
    if (!FSource->Read(optionalOffset + resourceEntryAt, sizeof resource, resource))
        return true;
    const uint32_t resourceRva = Le32(resource);
    if (resourceRva == 0)
        return true;

    // The walker is gone before this method returns, so a plain pointer to the source is enough.
    const TSource* source = FSource.get();
    TPEDirectoryWalker walker(
        [source](uint64_t offset, uint64_t count, void* dst) { return source->Read(offset, count, dst); },
        std::move(sections), resourceRva);
    FTypes = walker.Walk();
    return true;
}

// Table offsets in an NE header count from that header. Once the header is read the module is
// accepted, and damage further on ends the listing but keeps what was found before it.
bool TPEResourceReader::ParseNE(uint32_t headerOffset)
{
    uint8_t header[64];
    if (!FSource->Read(headerOffset, sizeof header, header))
        return false;
    FFormat = efNE;
    const uint16_t resourceTableAt = Le16(header + 36);
    const uint16_t residentNamesAt = Le16(header + 38);
    // The resident name table follows the resource table, so equal offsets mean that there are no
    // resources.
    if (resourceTableAt == residentNamesAt)
        return true;
    const uint64_t table = uint64_t(headerOffset) + resourceTableAt;
    uint8_t shiftBytes[2];
    if (!FSource->Read(table, 2, shiftBytes))
        return true;
    const uint16_t shift = Le16(shiftBytes);
    // Limits the shifts applied below to the 16-bit offsets and lengths.
    if (shift > MaxNEAlignShift)
        return true;

    // A string named by its offset from the start of the resource table.
    auto readString = [this, table](uint16_t offset) -> std::optional<QString> {
        uint8_t length;
        if (!FSource->Read(table + offset, 1, &length))
            return std::nullopt;
        // The length is one byte, so 255 bytes hold any string.
        uint8_t text[255];
        if (!FSource->Read(table + offset + 1, length, text))
            return std::nullopt;
        return FromWindows1252(text, length);
    };
    auto makeId = [&readString](uint16_t value) -> std::optional<TResId> {
        // The high bit marks a number: 0x8010 is the number 16, while 0x0040 names the string 0x40
        // bytes into the table.
        if (value & 0x8000)
            return TResId::Number(value & 0x7FFF);
        if (const auto name = readString(value))
            return TResId::Name(*name);
        return std::nullopt;
    };

    // One budget for the type records, their resources and the strings after them, which bounds
    // the work for the whole table.
    uint32_t entriesLeft = MaxEntries;
    uint64_t position = table + 2;
    for (;;) {
        uint8_t typeInfo[8];
        // Two bytes first: the list ends with a single zero word, and a full 8-byte record may no
        // longer fit in the file there.
        if (!FSource->Read(position, 2, typeInfo))
            return true;
        if (Le16(typeInfo) == 0)
            break;
        // Records without resources still cost a read each: count them too.
        if (entriesLeft == 0)
            return true;
        --entriesLeft;
        if (!FSource->Read(position, sizeof typeInfo, typeInfo))
            return true;
        const uint16_t count = Le16(typeInfo + 2);
        position += 8;
        if (count > entriesLeft)
            return true;
        std::vector<uint8_t> raw(size_t(count) * 12);
        if (!FSource->Read(position, raw.size(), raw.data()))
            return true;
        // Moved on before the id is checked, so skipping a type with an unreadable name still
        // lands on the next record.
        position += raw.size();
        entriesLeft -= count;
        const auto typeId = makeId(Le16(typeInfo));
        if (!typeId)
            continue;
        TResourceType type;
        type.Type = *typeId;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* info = raw.data() + size_t(i) * 12;
            const auto nameId = makeId(Le16(info + 6));
            if (!nameId)
                continue;
            // Offsets are stored in alignment units: with a shift of 4, 0x120 stands for byte
            // 0x1200.
            const uint64_t offset = uint64_t(Le16(info)) << shift;
            uint64_t length = uint64_t(Le16(info + 2)) << shift;
            if (offset > FSource->FSize)
                continue;
            // The length counts whole alignment units, so the last resource may
            // reach past the end of a file that omits the final padding.
            if (length > FSource->FSize - offset) {
                // With a shift of 4 a unit is 16 bytes. If 0x95 bytes are left for a length of
                // 0xA0, the 11 missing ones can be padding and the length becomes 0x95; with 16 or
                // more missing the resource is skipped.
                if (length - (FSource->FSize - offset) >= (uint64_t(1) << shift))
                    continue;
                length = FSource->FSize - offset;
            }
            TResourceName name;
            name.Name = *nameId;
            // NE resources carry no language, so each gets the single language 0.
            name.Languages.push_back({0, {offset, uint32_t(length)}});
            type.Names.push_back(std::move(name));
        }
        FTypes.push_back(std::move(type));
    }

    // Steps over the zero word that ended the type list to the length-prefixed strings behind it.
    // A zero length ends them; their bytes are stored undecoded.
    position += 2;
    for (uint32_t i = 0; i < entriesLeft; ++i) {
        uint8_t length;
        if (!FSource->Read(position, 1, &length) || length == 0)
            break;
        auto text = FSource->ReadBytes(position + 1, length);
        if (!text)
            break;
        FNEStrings.push_back(std::move(*text));
        position += 1 + length;
    }
    return true;
}

// The pointer leads into FTypes and is good until the reader is opened again or closed. If a type
// occurs twice, the first is found.
const TResourceType* TPEResourceReader::FindType(const TResId& type) const
{
    for (const TResourceType& candidate : FTypes)
        if (candidate.Type == type)
            return &candidate;
    return nullptr;
}

std::vector<TResId> TPEResourceReader::GetNames(const TResId& type) const
{
    std::vector<TResId> names;
    if (const TResourceType* found = FindType(type))
        for (const TResourceName& name : found->Names)
            names.push_back(name.Name);
    return names;
}

std::vector<uint16_t> TPEResourceReader::GetLanguages(const TResId& type, const TResId& name) const
{
    std::vector<uint16_t> languages;
    if (const TResourceType* found = FindType(type))
        for (const TResourceName& candidate : found->Names)
            if (candidate.Name == name) {
                for (const TResourceLanguage& language : candidate.Languages)
                    languages.push_back(language.Language);
                break;
            }
    return languages;
}

std::optional<TResourceData> TPEResourceReader::Find(const TResId& type, const TResId& name,
                                                     std::optional<uint16_t> language) const
{
    const TResourceType* found = FindType(type);
    if (!found)
        return std::nullopt;
    for (const TResourceName& candidate : found->Names) {
        if (!(candidate.Name == name))
            continue;
        // Without a language the first one listed is taken. With one, a miss ends the search, even
        // if the same name occurs again further on.
        for (const TResourceLanguage& entry : candidate.Languages)
            if (!language || entry.Language == *language)
                return entry.Data;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QByteArray> TPEResourceReader::ReadData(const TResourceData& data) const
{
    // There is no source before a successful open or after Close. Otherwise the range is checked
    // against the module now open, so an entry kept from an earlier one may fail or give other
    // bytes.
    if (!FSource)
        return std::nullopt;
    return FSource->ReadBytes(data.Offset, data.Size);
}

std::optional<QByteArray> TPEResourceReader::Load(const TResId& type, const TResId& name,
                                                  std::optional<uint16_t> language) const
{
    const auto data = Find(type, name, language);
    if (!data)
        return std::nullopt;
    return ReadData(*data);
}

} // namespace velto
