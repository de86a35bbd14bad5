/*
 * Turns an icon or cursor group and its members into the bytes of a standalone file, and writes
 * such bytes to disk. The group is split into entries, a lookup callback supplies the bytes of
 * each member, and the images gathered this way are laid out behind a freshly computed directory.
 * The form that takes a file name opens a reader, builds the member index and passes both to the
 * form that takes a reader, so a caller with many groups can share one of each. The index points
 * at names reached through the reader, so the reader must outlive it. The extractors have the full
 * bytes in memory before they touch a target.
 */
#include "Batch/MyExtract.h"

#include "Platform/ByteOrder.h"
#include "Platform/ResourceGroup.h"
#include "Platform/SafeFile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <vector>

namespace velto {

namespace {

// A plain bitmap header: size 40, one plane, no compression.
bool isBmpHeaderValid(const QByteArray& image)
{
    // The length test comes first: the reads after it reach byte 19, and DescribeImage counts on
    // the 40 bytes for its own reads and for the field it overwrites.
    return image.size() >= 40 && Le32(image.constData() + 0) == 40 && Le16(image.constData() + 12) == 1 &&
           Le32(image.constData() + 16) == 0;
}

// Width and height of a PNG image from its header.
std::optional<std::pair<uint32_t, uint32_t>> PngSize(const QByteArray& image)
{
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    // Signature (8), chunk length (4), chunk type (4) and two sides of 4 bytes each make up the 24
    // bytes required.
    if (image.size() < 24 || !image.startsWith(QByteArray::fromRawData(signature, 8)) || image.mid(12, 4) != "IHDR")
        return std::nullopt;
    return std::make_pair(Be32(image.constData() + 16), Be32(image.constData() + 20));
}

// A side as the directory's width or height byte: 256 and more are written as 0.
uint8_t SideByte(int64_t side)
{
    // Zero and negative sides give 0 too: 48 stays 48, while 256, 1000 and -1 all become 0.
    return side > 0 && side < 256 ? uint8_t(side) : 0;
}

// One image with the directory fields that cannot be derived later; Assemble works out the byte
// count and offset from Data.
struct TImage {
    uint8_t Width = 0;
    uint8_t Height = 0;
    uint8_t ColorCount = 0;
    uint16_t Word1 = 0; // planes, or hot-spot x for cursors
    uint16_t Word2 = 0; // bit count, or hot-spot y
    QByteArray Data;
};

uint8_t ColorCount(uint16_t planes, uint16_t bitCount)
{
    // Widening first keeps the product of two 16-bit values from overflowing int. One plane of 4
    // bits gives 16 colours; 8 bits or more give 0, because 256 does not fit the byte.
    const uint32_t bits = uint32_t(planes) * bitCount;
    return bits < 8 ? uint8_t(1u << bits) : 0;
}

// Fills the directory fields that come from the image itself; false when the image
// is neither a plain bitmap nor a PNG, so the caller falls back to the group entry.
bool DescribeImage(TImage& image, bool isCursor)
{
    if (isBmpHeaderValid(image.Data)) {
        const int32_t width = int32_t(Le32(image.Data.constData() + 4));
        // The stored height counts the colour rows and the mask rows, so an icon 32 pixels high
        // stores 64.
        const int32_t height = int32_t(Le32(image.Data.constData() + 8)) / 2;
        // The mask turns 256 into 0, which is how the directory writes that size.
        image.Width = uint8_t(width & 0xFF);
        image.Height = uint8_t(height & 0xFF);
        // For a cursor both words hold the hot spot, which BuildIconFile fills in after this call.
        if (!isCursor) {
            image.Word1 = Le16(image.Data.constData() + 12);
            image.Word2 = Le16(image.Data.constData() + 14);
            image.ColorCount = ColorCount(image.Word1, image.Word2);
        }
        // Readers take the size from the directory; a stale image-size field in the
        // bitmap header would contradict it.
        image.Data.replace(20, 4, QByteArray(4, '\0'));
        return true;
    }
    // Only the sides come from a PNG; the caller supplies both words.
    if (const auto size = PngSize(image.Data)) {
        image.Width = SideByte(size->first);
        image.Height = SideByte(size->second);
        return true;
    }
    return false;
}

QByteArray Assemble(const std::vector<TImage>& images, bool isCursor)
{
    QByteArray file;
    PutLe16(file, 0);
    PutLe16(file, isCursor ? 2 : 1);
    PutLe16(file, uint16_t(images.size()));
    // The first image starts right after the header and all 16-byte entries: with two images, at
    // GroupHeaderSize + 32.
    uint32_t offset = uint32_t(GroupHeaderSize + 16 * images.size());
    for (const TImage& image : images) {
        file.append(char(image.Width));
        file.append(char(image.Height));
        file.append(char(image.ColorCount));
        file.append('\0');
        PutLe16(file, image.Word1);
        PutLe16(file, image.Word2);
        PutLe32(file, uint32_t(image.Data.size()));
        PutLe32(file, offset);
        offset += uint32_t(image.Data.size());
    }
    // The data must follow in the same order as the entries, since the offsets above were handed
    // out in that order.
    for (const TImage& image : images)
        file += image.Data;
    return file;
}

} // namespace

std::optional<TResId> CheckResName(const QString& text)
{
    return TResId::FromText(text);
}

std::optional<QByteArray> BuildIconFile(const QByteArray& group, bool isCursor, const TMemberLookup& lookup)
{
    std::vector<TImage> images;
    qsizetype total = 0;
    // Counts a directory entry and the data for each image. The limit is tested after every image,
    // so an oversized group stops early instead of being gathered whole.
    auto add = [&](TImage&& image) {
        total += 16 + image.Data.size();
        images.push_back(std::move(image));
        return total + GroupHeaderSize <= MaxIconFileBytes;
    };
    if (isCursor) {
        const auto entries = ReadCursorGroup(group);
        if (!entries)
            return std::nullopt;
        for (const TCursorGroupEntry& entry : *entries) {
            const auto member = lookup(entry.Id, entry.BytesInRes);
            const auto hotSpot = member ? ReadHotSpot(*member) : std::nullopt;
            // A member with nothing behind its hot spot holds no image and is skipped like a
            // missing one.
            if (!hotSpot || member->size() == HotSpotSize)
                continue;
            TImage image;
            image.Data = member->mid(HotSpotSize);
            if (!DescribeImage(image, true)) {
                image.Width = SideByte(entry.Width);
                // The group entry of a cursor counts image and mask together, so 64 means a cursor
                // 32 high.
                image.Height = SideByte(entry.Height / 2);
            }
            // The hot spot is kept whole: cursors larger than 255 pixels need it.
            image.Word1 = hotSpot->X;
            image.Word2 = hotSpot->Y;
            if (!add(std::move(image)))
                return std::nullopt;
        }
    } else {
        const auto entries = ReadIconGroup(group);
        if (!entries)
            return std::nullopt;
        for (const TIconGroupEntry& entry : *entries) {
            const auto member = lookup(entry.Id, entry.BytesInRes);
            if (!member || member->isEmpty())
                continue;
            TImage image;
            image.Data = *member;
            if (!DescribeImage(image, false)) {
                image.Width = entry.Width;
                image.Height = entry.Height;
            }
            // Planes and bit count come from the group entry unless a plain bitmap header gave
            // them. DescribeImage clears only bytes 20 to 23, which this test does not read, so it
            // answers as it did inside that call.
            if (!isBmpHeaderValid(image.Data)) {
                image.Word1 = entry.Planes;
                image.Word2 = entry.BitCount;
                image.ColorCount = ColorCount(entry.Planes, entry.BitCount);
            }
            if (!add(std::move(image)))
                return std::nullopt;
        }
    }
    if (images.empty())
        return std::nullopt;
    return Assemble(images, isCursor);
}

TMemberIndex MemberIndex(const TPEResourceReader& reader, bool isCursor)
{
    // The first of each number: a group of many entries over many members would
    // otherwise search all the names per entry.
    TMemberIndex members;
    // Members with a text name are left out, because group entries refer to members by number.
    if (const TResourceType* type = reader.FindType(TResId::Number(isCursor ? RT_CURSOR : RT_ICON)))
        for (const TResourceName& member : type->Names)
            if (member.Name.IsNumber())
                members.emplace(member.Name.GetNumber(), &member);
    return members;
}

std::optional<QByteArray> ExtractGroupBytes(const TPEResourceReader& reader, const TMemberIndex& members,
                                            const TResId& name, uint16_t language, bool isCursor)
{
    const auto group = reader.Load(TResId::Number(isCursor ? RT_GROUP_CURSOR : RT_GROUP_ICON), name, language);
    if (!group)
        return std::nullopt;
    // The byte count of the entry is not used here; the member is whatever ReadData returns for
    // its data entry.
    return BuildIconFile(*group, isCursor, [&](uint16_t id, uint32_t) -> std::optional<QByteArray> {
        const auto found = members.find(id);
        if (found == members.end())
            return std::nullopt;
        const std::vector<TResourceLanguage>& languages = found->second->Languages;
        for (const TResourceLanguage& entry : languages)
            if (entry.Language == language) {
                if (auto member = reader.ReadData(entry.Data))
                    return member;
                // When the data in the group's language cannot be read, the search ends and the
                // first language is tried instead.
                break;
            }
        if (languages.empty())
            return std::nullopt;
        return reader.ReadData(languages.front().Data);
    });
}

std::optional<QByteArray> ExtractGroupBytes(const QString& source, const QString& resName, uint16_t language,
                                            bool isCursor)
{
    const auto name = CheckResName(resName);
    if (!name)
        return std::nullopt;
    TPEResourceReader reader;
    if (!reader.Open(source) || reader.GetFormat() == TPEResourceReader::efNE)
        return std::nullopt;
    // The reader lives until this call returns, so the pointers in the index stay valid
    // throughout.
    return ExtractGroupBytes(reader, MemberIndex(reader, isCursor), *name, language, isCursor);
}

bool WriteIconFile(const QString& target, const QByteArray& bytes)
{
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write counts as a failure. The target keeps its old content until the commit.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

bool WriteNewIconFile(const QString& target, const QByteArray& bytes)
{
    if (QFileInfo::exists(target))
        return WriteIconFile(target, bytes);
    const QFileInfo info(target);
    // The temporary file sits in the target's own folder, so the rename stays within one file
    // system.
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    // Without this the destructor would delete the finished file after the rename. From here on a
    // failure has to remove the file itself.
    file.setAutoRemove(false);
    // The rename never replaces: a target that appeared meanwhile is replaced with the
    // full sync instead.
    if (file.rename(target))
        return true;
    file.remove();
    return WriteIconFile(target, bytes);
}

bool SyncFolder(const QString& folder)
{
    // The descriptor only tells syncfs which file system to flush; O_DIRECTORY makes the open fail
    // on anything but a folder.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

bool ExtractIconFromFile(const QString& source, const QString& target, const QString& resName, uint16_t language)
{
    // The target is opened only once the bytes are complete, so a failed extraction leaves it
    // alone.
    const auto file = ExtractGroupBytes(source, resName, language, false);
    return file && WriteIconFile(target, *file);
}

bool ExtractCursorFromFile(const QString& source, const QString& target, const QString& resName, uint16_t language)
{
    const auto file = ExtractGroupBytes(source, resName, language, true);
    return file && WriteIconFile(target, *file);
}

} // namespace velto
