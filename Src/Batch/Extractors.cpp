/*
 * Lists the icon or cursor groups stored in Windows binaries, and the 'icns' resources of
 * Macintosh files, then loads them into documents or writes them out by index. The constructors do
 * the listing and set FIconNumber, against which later calls check their index. For a full load or
 * an extraction, one helper rebuilds the bytes of a complete icon file, which Load decodes and
 * Extract writes unchanged. The 32- and 64-bit extractor keeps its reader open for this, while the
 * 16-bit and Macintosh ones remember positions and open the file again, so that file must stay in
 * place and unchanged.
 */
#include "Batch/Extractors.h"

#include "Batch/MyExtract.h"
#include "Formats/IcoIO.h"
#include "Model/FileTypes.h"
#include "Model/VTIcon.h"
#include "Platform/ResourceGroup.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <map>

namespace velto {

namespace {

// The third value is matched against the type word of 32- and 64-bit group headers, and 2 there
// also switches the code to cursor layouts. The last must equal the first string of the names
// resource before its names are used.
const TResKind IconKind{RT_GROUP_ICON, RT_ICON, 1, "ICL"};
const TResKind CursorKind{RT_GROUP_CURSOR, RT_CURSOR, 2, "CUL"};

// Length-prefixed single-byte strings from the start, ending at a zero length or at
// the end of the bytes.
std::vector<QByteArray> LengthPrefixedStrings(const QByteArray& bytes)
{
    std::vector<QByteArray> strings;
    qsizetype position = 0;
    while (position < bytes.size()) {
        // The cast keeps lengths above 127 from turning negative where char is signed.
        const int length = uint8_t(bytes[position]);
        // A string that claims more bytes than remain is dropped, not cut. For example, 3 "ICL" 2
        // "AB" 0 moves position from 0 to 4 to 7, gives "ICL" and "AB", and stops at the zero.
        if (length == 0 || length > bytes.size() - position - 1)
            break;
        strings.push_back(bytes.mid(position + 1, length));
        position += 1 + length;
    }
    return strings;
}

// Macintosh structures store the high byte first whatever the host's order: bytes 1 and 2 give
// 258.
uint16_t BigU16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

uint32_t BigU32(const uint8_t* p)
{
    // Each byte is widened before its shift, since a first byte of 0x80 or more shifted by 24
    // would not fit a signed int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool ReadAt(QFile& file, uint64_t offset, void* dst, qint64 count)
{
    // The order of the tests matters: once the offset is known to lie within the file, the cast to
    // qint64 and the subtraction cannot go wrong. A short read counts as failure, so on success
    // dst is completely filled.
    return offset <= uint64_t(file.size()) && count <= file.size() - qint64(offset) && file.seek(qint64(offset)) &&
           file.read(static_cast<char*>(dst), count) == count;
}

// Loads the bytes of an icon or cursor file into a fresh document of the document's
// kind, which replaces the document's frames only when it loaded.
bool LoadIconBytes(const QByteArray& bytes, TVTMultiImage& doc)
{
    auto* icon = dynamic_cast<TVTIcon*>(&doc);
    if (!icon)
        return false;
    // A cursor document is also a TVTIcon, so the cursor test has to decide which kind of document
    // to create.
    std::unique_ptr<TVTIcon> loaded =
        dynamic_cast<TVTCursor*>(icon) ? std::make_unique<TVTCursor>() : std::make_unique<TVTIcon>();
    loaded->FVerbose = false;
    // The flags are set before the load, so that the fresh document is read under the target's
    // ordering setting.
    loaded->FAutoOrderIconImages = icon->FAutoOrderIconImages;
    QBuffer buffer;
    buffer.setData(bytes);
    // A stream that parses but yields no images is a failure too, otherwise the swap below would
    // empty the target.
    if (!buffer.open(QIODevice::ReadOnly) || !TIcoIO(false).LoadFromStream(buffer, *loaded) ||
        loaded->GetImageCount() == 0)
        return false;
    doc.SwapContents(*loaded);
    doc.ImageSelected();
    return true;
}

// One image block, after the hot spot for cursor members, as a new frame.
bool LoadImageBytes(const QByteArray& member, bool isCursor, int bitCount, TVTMultiImage& doc)
{
    QBuffer buffer;
    // A cursor member starts with its hot spot, which the image reader does not expect, so those
    // bytes are cut off first.
    buffer.setData(isCursor ? member.mid(HotSpotSize) : member);
    return buffer.open(QIODevice::ReadOnly) && TIcoIO(false).LoadImageFromStream(doc, bitCount, buffer);
}

} // namespace

int ThumbnailIndex(const std::vector<int>& widths)
{
    // Widths 48, 32, 16 lead from index 2 down to 0, while 16, 32, 48 stay at 2. With 0, 48, 32
    // the walk stops at 1, because a stored 0 is not wider than 48. Equal widths also stop it, and
    // an empty list gives -1 without entering the loop.
    int index = int(widths.size()) - 1;
    while (index > 0 && widths[size_t(index) - 1] > widths[size_t(index)])
        --index;
    return index;
}

TMultiImageExrtactor::TMultiImageExrtactor(const QString& fileName, bool verbose)
    : FFileName(fileName), FVerbose(verbose)
{
}

TMultiImageExrtactor::~TMultiImageExrtactor()
{
    // Runs once for each distinct folder, however many files were written there.
    for (const QString& folder : FUnsyncedFolders)
        SyncFolder(folder);
}

bool TMultiImageExrtactor::WriteExtracted(const QString& fileName, const QByteArray& bytes)
{
    if (!WriteNewIconFile(fileName, bytes))
        return false;
    // Recorded only after a successful write. The path is made absolute now, so a later change of
    // working directory cannot redirect the sync in the destructor.
    FUnsyncedFolders.insert(QFileInfo(fileName).absolutePath());
    return true;
}

// This and the next two are defaults for formats where the extractor has no such value:
// TMacIcoExtract keeps all three, TWin16IcoExtract replaces only the name.
QString TMultiImageExrtactor::GetName(int) const
{
    return {};
}

QString TMultiImageExrtactor::GetResName(int) const
{
    return {};
}

uint16_t TMultiImageExrtactor::GetLangID(int) const
{
    return 0;
}

bool TMultiImageExrtactor::LoadThumbnail(int index, TVTMultiImage& doc)
{
    return Load(index, doc);
}

TIcoExtract::TIcoExtract(const QString& fileName, bool verbose) : TIcoExtract(fileName, verbose, IconKind) {}

TIcoExtract::TIcoExtract(const QString& fileName, bool verbose, const TResKind& kind)
    : TMultiImageExrtactor(fileName, verbose), FKind(kind), FReader(std::make_unique<TPEResourceReader>())
{
    // 16-bit modules (efNE) are turned away here because TWin16IcoExtract handles them. The -1
    // makes IsIndexValid reject every index, so the methods do not reach the released reader.
    if (!FReader->Open(fileName) || FReader->GetFormat() == TPEResourceReader::efNE) {
        FIconNumber = -1;
        FReader.reset();
        return;
    }
    EnumNames(*FReader);
    // Built once after the file is open and passed to ExtractGroupBytes for each group, instead of
    // being rebuilt per call.
    FMembers = MemberIndex(*FReader, FKind.GroupType == 2);
}

bool TIcoExtract::IsResOK(uint16_t count, uint16_t reserved, uint16_t type) const
{
    return count > 0 && reserved == 0 && type == FKind.GroupType;
}

void TIcoExtract::EnumNames(const TPEResourceReader& reader)
{
    ResInfo.clear();
    FIconNumber = 0;
    if (const TResourceType* groups = reader.FindType(TResId::Number(FKind.RtGroupIcon))) {
        for (const TResourceName& name : groups->Names) {
            // Each language of a name becomes an entry of its own, so one group stored in two
            // languages takes two indexes.
            for (const TResourceLanguage& language : name.Languages) {
                // Only the header is judged here; groups may share one large block.
                TResourceData head = language.Data;
                head.Size = std::min<uint32_t>(head.Size, GroupHeaderSize);
                const auto bytes = reader.ReadData(head);
                const auto header = bytes ? ReadGroupHeader(*bytes) : std::nullopt;
                // Rejected groups get no index, so the numbering counts acceptable groups and not
                // the resources in the file.
                if (!header || !IsResOK(header->Count, header->Reserved, header->Type))
                    continue;
                // The name is kept as text, and GroupBytes and LoadThumbnail turn it back into an
                // identifier with CheckResName. The display name stays empty until the names
                // resource is read below.
                ResInfo.push_back({name.Name.ToText(), language.Language, header->Count, {}});
                ++FIconNumber;
            }
        }
    }

    // Display names are optional: each early return from here on leaves the groups listed with
    // empty names.
    const TResourceType* names = reader.FindType(TResId::Number(RT_LIBRARY_NAMES));
    if (!names || names->Names.empty() || names->Names.front().Languages.empty())
        return;
    const auto bytes = reader.ReadData(names->Names.front().Languages.front().Data);
    if (!bytes)
        return;
    const std::vector<QByteArray> strings = LengthPrefixedStrings(*bytes);
    if (strings.empty() || strings.front() != FKind.FirstResName)
        return;
    // String 0 is the marker, so string k names entry k - 1: "ICL", "Home", "Back" name entries 0
    // and 1. Surplus strings are ignored, and entries beyond the last string keep an empty name.
    for (size_t k = 1; k < strings.size() && k - 1 < ResInfo.size(); ++k)
        ResInfo[k - 1].Name = DecodeWindows1252(strings[k]);
}

std::optional<QByteArray> TIcoExtract::GroupBytes(int index) const
{
    if (!IsIndexValid(index) || !FReader)
        return std::nullopt;
    const TResInfo& info = ResInfo[size_t(index)];
    // The language goes along with the name, because entries can share a name and differ only in
    // language.
    const auto name = CheckResName(info.ResName);
    if (!name)
        return std::nullopt;
    return ExtractGroupBytes(*FReader, FMembers, *name, info.LangID, FKind.GroupType == 2);
}

bool TIcoExtract::Load(int index, TVTMultiImage& doc)
{
    const auto bytes = GroupBytes(index);
    return bytes && LoadIconBytes(*bytes, doc);
}

bool TIcoExtract::LoadThumbnail(int index, TVTMultiImage& doc)
{
    if (!IsIndexValid(index))
        return false;
    const TResInfo& info = ResInfo[size_t(index)];
    const auto name = CheckResName(info.ResName);
    if (!name || !FReader)
        return false;
    // Reads the group directory and a single member, where Load would fetch and decode the whole
    // group.
    const TPEResourceReader& reader = *FReader;
    const auto group = reader.Load(TResId::Number(FKind.RtGroupIcon), *name, info.LangID);
    if (!group)
        return false;
    const bool isCursor = FKind.GroupType == 2;
    std::vector<int> widths;
    std::vector<std::pair<uint16_t, int>> members; // identifier and bit count
    if (isCursor) {
        const auto entries = ReadCursorGroup(*group);
        if (!entries)
            return false;
        for (const TCursorGroupEntry& entry : *entries) {
            // Only the low byte is kept, so a cursor width of 256 becomes 0 and ranks as
            // narrowest, the same as an icon's width byte.
            widths.push_back(entry.Width & 0xFF);
            members.push_back({entry.Id, entry.BitCount});
        }
    } else {
        const auto entries = ReadIconGroup(*group);
        if (!entries)
            return false;
        for (const TIconGroupEntry& entry : *entries) {
            widths.push_back(entry.Width);
            members.push_back({entry.Id, entry.BitCount});
        }
    }
    // The index picks from members as well, so both lists must be filled in step, one element per
    // directory entry.
    const int chosen = ThumbnailIndex(widths);
    if (chosen < 0)
        return false;
    const TResId memberType = TResId::Number(FKind.RtIcon);
    const TResId memberName = TResId::Number(members[size_t(chosen)].first);
    // The member in the group's own language is preferred. Members may be stored under another
    // language than their group, so a second lookup leaves the language out.
    auto member = reader.Load(memberType, memberName, info.LangID);
    if (!member)
        member = reader.Load(memberType, memberName);
    return member && LoadImageBytes(*member, isCursor, members[size_t(chosen)].second, doc);
}

bool TIcoExtract::Extract(int index, const QString& fileName)
{
    // The rebuilt file is written as it is, without going through a document, so no image is
    // decoded or encoded again.
    const auto bytes = GroupBytes(index);
    return bytes && WriteExtracted(fileName, *bytes);
}

QString TIcoExtract::GetName(int index) const
{
    return IsIndexValid(index) ? ResInfo[size_t(index)].Name : QString();
}

QString TIcoExtract::GetResName(int index) const
{
    return IsIndexValid(index) ? ResInfo[size_t(index)].ResName : QString();
}

uint16_t TIcoExtract::GetLangID(int index) const
{
    return IsIndexValid(index) ? ResInfo[size_t(index)].LangID : 0;
}

int TIcoExtract::GetResCount(int index) const
{
    // This is the count from the group header, taken when the groups were listed; the members
    // themselves were not looked up then.
    return IsIndexValid(index) ? ResInfo[size_t(index)].ResCount : 0;
}

// Only the kind differs: with it the inherited code looks up cursor groups and members, expects
// type word 2 and reads the cursor layout.
TCursorExtract::TCursorExtract(const QString& fileName, bool verbose) : TIcoExtract(fileName, verbose, CursorKind) {}

TWin16IcoExtract::TWin16IcoExtract(const QString& fileName, bool verbose)
    : TWin16IcoExtract(fileName, verbose, IconKind)
{
}

TWin16IcoExtract::TWin16IcoExtract(const QString& fileName, bool verbose, const TResKind& kind)
    : TMultiImageExrtactor(fileName, verbose), FKind(kind)
{
    // This reader lives only for the constructor. What stays is the position of each group and
    // image, and later calls open the file again.
    TPEResourceReader reader;
    if (!reader.Open(fileName) || reader.GetFormat() != TPEResourceReader::efNE)
        return;
    const TResourceType* groups = reader.FindType(TResId::Number(FKind.RtGroupIcon));
    if (!groups)
        return;
    // May be null when the file has groups but no members; the groups are still listed, with image
    // offsets of 0.
    const TResourceType* members = reader.FindType(TResId::Number(FKind.RtIcon));

    std::vector<QString> names;
    const std::vector<QByteArray>& strings = reader.GetNEResourceStrings();
    // The marker string is skipped, so names[0] belongs to the first group.
    if (!strings.empty() && strings.front() == FKind.FirstResName)
        for (size_t i = 1; i < strings.size(); ++i)
            names.push_back(DecodeWindows1252(strings[i]));

    // Group records may all name the same data: the groups list no more entries than
    // the file's bytes can hold, and members are found through one index.
    uint64_t entriesLeft = uint64_t(std::max<qint64>(QFileInfo(fileName).size(), 0)) / GroupEntrySize;
    std::map<uint16_t, uint64_t> memberOffsets;
    if (members)
        for (const TResourceName& member : members->Names)
            if (member.Name.IsNumber())
                memberOffsets.emplace(member.Name.GetNumber(), member.Languages.front().Data.Offset);
    auto memberOffset = [&memberOffsets](uint16_t id) -> uint64_t {
        const auto found = memberOffsets.find(id);
        // An offset of 0 stands for a missing member, and LoadThumbnail refuses such an image.
        return found != memberOffsets.end() ? found->second : 0;
    };

    const bool isCursor = FKind.GroupType == 2;
    for (size_t j = 0; j < groups->Names.size(); ++j) {
        const TResourceData& data = groups->Names[j].Languages.front().Data;
        // A group holds at most its header and 65535 entries, however long the
        // stored length that several groups may share.
        TResourceData used = data;
        used.Size = std::min<uint32_t>(used.Size, GroupHeaderSize + 0xFFFF * GroupEntrySize);
        const auto bytes = reader.ReadData(used);
        const auto header = bytes ? ReadGroupHeader(*bytes) : std::nullopt;
        if (!header || header->Count == 0 || header->Reserved != 0)
            continue;
        TVirtualIcon icon;
        // The name is looked up by j, the group's place in the file, so a group skipped above does
        // not shift the names of those after it.
        icon.Name = j < names.size() ? names[j] : QString();
        // Keeps the stored length rather than the shortened copy; GroupBytes reads the group again
        // from this.
        icon.Group = data;
        if (isCursor) {
            const auto entries = ReadCursorGroup(*bytes);
            if (!entries)
                continue;
            // Ends the whole listing but keeps the groups found so far. With 100 entries left and
            // two groups of 60, the first is listed and leaves 40, and the second stops the loop.
            if (entries->size() > entriesLeft)
                break;
            entriesLeft -= entries->size();
            // A cursor's directory height covers the colour image and the mask together, so 32 by
            // 64 describes a 32 by 32 cursor.
            for (const TCursorGroupEntry& entry : *entries)
                icon.Images.push_back(
                    {entry.Id, memberOffset(entry.Id), entry.Width, entry.Height / 2, entry.BitCount});
        } else {
            const auto entries = ReadIconGroup(*bytes);
            if (!entries)
                continue;
            // The same allowance as for cursors, tested before the subtraction because the counter
            // is unsigned and would wrap.
            if (entries->size() > entriesLeft)
                break;
            entriesLeft -= entries->size();
            for (const TIconGroupEntry& entry : *entries)
                icon.Images.push_back({entry.Id, memberOffset(entry.Id), entry.Width, entry.Height, entry.BitCount});
        }
        VirtualIcon.push_back(std::move(icon));
    }
    FIconNumber = int(VirtualIcon.size());
}

std::optional<QByteArray> TWin16IcoExtract::GroupBytes(int index) const
{
    if (!IsIndexValid(index))
        return std::nullopt;
    TPEResourceReader reader;
    // The file is opened anew for each call and may have changed since it was listed, so its
    // format is checked again.
    if (!reader.Open(FFileName) || reader.GetFormat() != TPEResourceReader::efNE)
        return std::nullopt;
    const auto group = reader.ReadData(VirtualIcon[size_t(index)].Group);
    if (!group)
        return std::nullopt;
    // One index of the members, the first of each number, rather than a search of
    // them all per group entry.
    std::map<uint16_t, TResourceData> members;
    if (const TResourceType* type = reader.FindType(TResId::Number(FKind.RtIcon)))
        for (const TResourceName& member : type->Names)
            if (member.Name.IsNumber() && !member.Languages.empty())
                members.emplace(member.Name.GetNumber(), member.Languages.front().Data);
    // Stored lengths are rounded up to the file's alignment; the group entry gives the
    // member's true size.
    return BuildIconFile(*group, FKind.GroupType == 2,
                         [&](uint16_t id, uint32_t bytesInRes) -> std::optional<QByteArray> {
                             // Called with the identifier and byte count of a group entry; an
                             // empty result reports that the member is missing or unreadable.
                             const auto found = members.find(id);
                             if (found == members.end())
                                 return std::nullopt;
                             auto member = reader.ReadData(found->second);
                             // If 768 bytes are stored and the entry says 744, the last 24 are
                             // padding and are cut. An entry size of 0, or one not below the
                             // stored length, leaves the member whole.
                             if (member && bytesInRes > 0 && bytesInRes < uint32_t(member->size()))
                                 member->truncate(qsizetype(bytesInRes));
                             return member;
                         });
}

bool TWin16IcoExtract::Load(int index, TVTMultiImage& doc)
{
    const auto bytes = GroupBytes(index);
    return bytes && LoadIconBytes(*bytes, doc);
}

bool TWin16IcoExtract::LoadThumbnail(int index, TVTMultiImage& doc)
{
    if (!IsIndexValid(index))
        return false;
    // The choice needs no file access, as the sizes were recorded when the groups were listed.
    const std::vector<TImageData>& images = VirtualIcon[size_t(index)].Images;
    std::vector<int> widths;
    for (const TImageData& image : images)
        widths.push_back(image.Width & 0xFF);
    const int chosen = ThumbnailIndex(widths);
    TPEResourceReader reader;
    // The index test has to come first, since images[chosen] must not be evaluated for -1. A
    // missing member is refused before the file is opened.
    if (chosen < 0 || images[size_t(chosen)].Offset == 0 || !reader.Open(FFileName))
        return false;
    // The offset only showed that the member exists; the data is fetched by identifier.
    const auto member = reader.Load(TResId::Number(FKind.RtIcon), TResId::Number(images[size_t(chosen)].Id));
    return member && LoadImageBytes(*member, FKind.GroupType == 2, images[size_t(chosen)].BitCount, doc);
}

bool TWin16IcoExtract::Extract(int index, const QString& fileName)
{
    const auto bytes = GroupBytes(index);
    return bytes && WriteExtracted(fileName, *bytes);
}

QString TWin16IcoExtract::GetName(int index) const
{
    return IsIndexValid(index) ? VirtualIcon[size_t(index)].Name : QString();
}

int TWin16IcoExtract::GetResCount(int index) const
{
    return IsIndexValid(index) ? int(VirtualIcon[size_t(index)].Images.size()) : 0;
}

TWin16CursorExtract::TWin16CursorExtract(const QString& fileName, bool verbose)
    : TWin16IcoExtract(fileName, verbose, CursorKind)
{
}

TMacIcoExtract::TMacIcoExtract(const QString& fileName, bool verbose) : TMultiImageExrtactor(fileName, verbose)
{
    const std::optional<TFileTypes> type = GetFileType(fileName);
    // Other file types leave the list empty without a message.
    if (!type || (*type != ftMacBinary && *type != ftAppleSingle && *type != ftAppleDouble && *type != ftRawRes))
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const uint64_t size = uint64_t(file.size());
    switch (*type) {
    case ftMacBinary: {
        // Two big-endian lengths, data fork then resource fork. The data fork follows the 128-byte
        // header, so a length of 300 is padded to 384 and puts the resource fork at 512. A failed
        // read gives size + 1, which the next test rejects before the unfilled bytes are used.
        uint8_t lengths[8];
        // The data fork is padded to whole 128-byte blocks.
        const uint64_t forkStart =
            ReadAt(file, 83, lengths, 8) ? 128 + ((uint64_t(BigU32(lengths)) + 127) / 128) * 128 : size + 1;
        // The first test also protects the subtraction from wrapping. A resource fork said to run
        // past the end of the file is shortened to what the file holds.
        if (forkStart > size ||
            !ParseResourceFork(file, forkStart, std::min<uint64_t>(BigU32(lengths + 4), size - forkStart)))
            ShowMessage("msgNotMacBinary", "Invalid MacBinary file.");
        break;
    }
    case ftAppleSingle:
    case ftAppleDouble: {
        uint8_t header[26];
        if (!ReadAt(file, 0, header, sizeof header)) {
            ShowMessage("msgNotAppleSingle", "Invalid AppleSingle or AppleDouble file.");
            return;
        }
        // The entry count is the last field of the 26-byte header; 12-byte entries of identifier,
        // offset and length follow.
        const uint16_t count = BigU16(header + 24);
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t entry[12];
            // A directory cut short ends the search quietly, leaving no icons listed.
            if (!ReadAt(file, 26 + uint64_t(i) * 12, entry, sizeof entry))
                break;
            // Entry identifier 2 marks the resource fork.
            if (BigU32(entry) != 2)
                continue;
            const uint64_t offset = BigU32(entry + 4);
            if (offset > size || !ParseResourceFork(file, offset, std::min<uint64_t>(BigU32(entry + 8), size - offset)))
                ShowMessage("msgNotAppleSingle", "Invalid AppleSingle or AppleDouble file.");
            // The search ends at the first resource fork entry, whether or not it could be parsed.
            return;
        }
        break;
    }
    default:
        // A bare resource fork has no wrapper, so it spans the whole file.
        if (!ParseResourceFork(file, 0, size))
            ShowMessage("msgNotResFork", "Invalid resource fork.");
        break;
    }
}

void TMacIcoExtract::ShowMessage(const QString& key, const QString& defaultText) const
{
    if (FVerbose)
        ShowMessageDlg(Lang.ReadMessage(key, defaultText), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

bool TMacIcoExtract::ParseResourceFork(QFile& file, uint64_t start, uint64_t length)
{
    // Offsets here count from the start of the fork. They are checked against the fork's length
    // first and then, in ReadAt, against the file, so a bad offset cannot reach bytes of the file
    // outside the fork.
    auto read = [&](uint64_t offset, void* dst, qint64 count) {
        return offset <= length && uint64_t(count) <= length - offset && ReadAt(file, start + offset, dst, count);
    };
    uint8_t header[16];
    if (!read(0, header, sizeof header))
        return false;
    // The fork header gives the offsets of the data area and of the map, both from the start of
    // the fork.
    const uint64_t dataOffset = BigU32(header);
    const uint64_t mapOffset = BigU32(header + 4);
    uint8_t map[28];
    if (!read(mapOffset, map, sizeof map))
        return false;
    // The type list starts with its own count minus one, then the 8-byte entries.
    const uint64_t typeList = mapOffset + BigU16(map + 24);
    uint8_t countBytes[2];
    if (!read(typeList, countBytes, 2))
        return false;
    // A stored 0 means one type, and a stored 0xFFFF wraps to 0, an empty list. Without the mask
    // it would become 65536 types.
    const uint32_t typeCount = (uint32_t(BigU16(countBytes)) + 1) & 0xFFFF;
    for (uint32_t i = 0; i < typeCount; ++i) {
        uint8_t type[8];
        if (!read(typeList + 2 + uint64_t(i) * 8, type, sizeof type))
            return false;
        if (std::memcmp(type, "icns", 4) != 0)
            continue;
        // References are also counted minus one, so a type that is present has at least one. Their
        // offset is relative to the type list, not to the map.
        const uint32_t referenceCount = uint32_t(BigU16(type + 4)) + 1;
        const uint64_t references = typeList + BigU16(type + 6);
        for (uint32_t r = 0; r < referenceCount; ++r) {
            uint8_t reference[12];
            // An unreadable reference ends the loop, since those after it lie further on;
            // resources already found are kept.
            if (!read(references + uint64_t(r) * 12, reference, sizeof reference))
                break;
            // The top byte of this word holds attributes and the lower 24 bits the offset within
            // the data area: 0x20000100 gives 0x100.
            const uint64_t at = dataOffset + (BigU32(reference + 4) & 0xFFFFFF);
            uint8_t lengthBytes[4];
            if (!read(at, lengthBytes, 4))
                continue;
            const uint32_t size = BigU32(lengthBytes);
            // The size is compared with what remains after the length word, so a huge value cannot
            // wrap a sum. In a fork of 1000 bytes with at = 900, 96 bytes remain, and a size of 97
            // is skipped.
            if (at + 4 > length || size > length - at - 4)
                continue;
            // Adding start turns the fork offset into a file offset, so IconBytes can read the
            // resource without parsing the fork again.
            FIcons.push_back({start + at + 4, size});
        }
        // A resource map lists each type once, so nothing after 'icns' is of interest.
        break;
    }
    // Set only when the parse succeeds; the failing returns above leave it at 0, so no index is
    // valid.
    FIconNumber = int(FIcons.size());
    return true;
}

std::optional<QByteArray> TMacIcoExtract::IconBytes(int index) const
{
    if (!IsIndexValid(index))
        return std::nullopt;
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const TResourceData& icon = FIcons[size_t(index)];
    // The buffer is not cleared first, because it is returned only if ReadAt filled it completely.
    QByteArray bytes(qsizetype(icon.Size), Qt::Uninitialized);
    if (!ReadAt(file, icon.Offset, bytes.data(), bytes.size()))
        return std::nullopt;
    return bytes;
}

bool TMacIcoExtract::Load(int index, TVTMultiImage& doc)
{
    const auto bytes = IconBytes(index);
    if (!bytes)
        return false;
    // Documents read Apple icons from files only: a private temporary file of a
    // name of its own, removed when done.
    QTemporaryFile file(QDir::tempPath() + "/velto-icns-XXXXXX.icns");
    // All the bytes must have reached the file before the document opens it by name; a partial
    // write is a failure.
    if (!file.open() || file.write(*bytes) != bytes->size() || !file.flush())
        return false;
    // Closing releases the handle for the document's reader, but the file stays on disk until the
    // QTemporaryFile object goes out of scope.
    file.close();
    const bool verbose = doc.FVerbose;
    // The document reports errors as this extractor would during the load, and gets its own
    // setting back whether or not the load succeeds.
    doc.FVerbose = FVerbose;
    const bool loaded = doc.LoadFromFile(file.fileName());
    doc.FVerbose = verbose;
    return loaded;
}

bool TMacIcoExtract::Extract(int index, const QString& fileName)
{
    const auto bytes = IconBytes(index);
    return bytes && WriteExtracted(fileName, *bytes);
}

int TMacIcoExtract::GetResCount(int) const
{
    // The images inside an 'icns' resource are not counted, so 0 here does not mean that the icon
    // is empty.
    return 0;
}

} // namespace velto
