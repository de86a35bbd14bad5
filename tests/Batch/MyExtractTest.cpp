/*
 * Checks how icon and cursor files are assembled from resource groups and their member images, and
 * how such files are put on disk. The assembly tests build members byte by byte, describe them in
 * a group and hand both to BuildIconFile, which fetches members through the Lookup callback;
 * Entry, U16 and U32 then read the result back. One test goes through a module on disk instead,
 * with a hand-made resource section behind a template's headers. The expected offsets rest on a
 * 6-byte file header and 16-byte directory entries, so the image of a one-entry file begins at 22.
 */
#include "Batch/MyExtract.h"
#include "Platform/ResourceGroup.h"
#include "Platform/TemplateLibrary.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <map>

namespace velto {

namespace {

// Appends the low byte first, the order used in ICO files and resources: 300 becomes 0x2C 0x01.
void Put16(QByteArray& bytes, uint16_t value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

void Put32(QByteArray& bytes, uint32_t value)
{
    Put16(bytes, uint16_t(value & 0xFFFF));
    Put16(bytes, uint16_t(value >> 16));
}

// The casts to uint8_t matter: where char is signed, a byte such as 0x80 would otherwise widen to
// a negative number. Bounds are not checked, so at + 1 must lie inside the array.
uint16_t U16(const QByteArray& bytes, qsizetype at)
{
    return uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
}

uint32_t U32(const QByteArray& bytes, qsizetype at)
{
    return uint32_t(U16(bytes, at)) | (uint32_t(U16(bytes, at + 2)) << 16);
}

// A bitmap image as icon members store it: header with doubled height, then
// filler for the pixels; the image-size field holds a stale value.
QByteArray BitmapImage(int side, uint16_t bitCount, int extra = 64)
{
    QByteArray bytes;
    Put32(bytes, 40);
    Put32(bytes, uint32_t(side));
    Put32(bytes, uint32_t(side * 2));
    Put16(bytes, 1);
    Put16(bytes, bitCount);
    Put32(bytes, 0);
    // This field is at offset 20. A nonzero value makes it visible whether BuildIconFile clears it
    // or copies it.
    Put32(bytes, 12345);
    bytes.append(16, '\0');
    // The filler repeats the side length, so images of different sizes cannot be mixed up
    // unnoticed. The whole member is 40 + extra bytes.
    bytes.append(extra, char(side));
    return bytes;
}

QByteArray PngImage(uint32_t width, uint32_t height)
{
    // The 8-byte signature, the chunk length 13 and the chunk name come to 16 bytes, so the width
    // follows at 16 and the height at 20.
    QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores numbers high byte first, unlike Put32, hence the shifts from 24 down to 0.
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((value >> shift) & 0xFF));
    // Padding, not real chunks: the image can have its size read but cannot be decoded.
    bytes.append(20, 'p');
    return bytes;
}

using TMembers = std::map<uint16_t, QByteArray>;

TMemberLookup Lookup(const TMembers& members)
{
    // Captures the map by reference, so it must outlive the callback. An absent id gives nullopt,
    // while a member that is present but empty gives an empty array; the tests use both.
    return [&members](uint16_t id, uint32_t) -> std::optional<QByteArray> {
        const auto it = members.find(id);
        return it == members.end() ? std::nullopt : std::optional<QByteArray>(it->second);
    };
}

QByteArray IconGroup(const std::vector<TIconGroupEntry>& entries)
{
    return WriteIconGroup(entries);
}

// Directory entry i of an ICO/CUR file.
struct TDirEntry {
    uint8_t Width, Height, ColorCount, Reserved;
    // In an icon these are the planes and the bit count, in a cursor the x and y of the hot spot.
    uint16_t Word1, Word2;
    uint32_t Bytes, Offset;
};

// Entry 1, for example, starts at 6 + 16 = 22. The caller must know that the directory has more
// than i entries.
TDirEntry Entry(const QByteArray& file, int i)
{
    const qsizetype at = 6 + 16 * i;
    return {uint8_t(file[at]), uint8_t(file[at + 1]), uint8_t(file[at + 2]), uint8_t(file[at + 3]),
            U16(file, at + 4), U16(file, at + 6),     U32(file, at + 8),     U32(file, at + 12)};
}

} // namespace

TEST(MyExtract, CheckResName)
{
    EXPECT_EQ(CheckResName("#32512")->GetNumber(), 32512);
    EXPECT_EQ(CheckResName("MAINICON")->GetName(), "MAINICON");
    // A name that starts with # has to be a number throughout; it is not taken as a text name
    // instead.
    EXPECT_FALSE(CheckResName("#12a"));
}

TEST(MyExtract, BitmapImagesAreLaidOutWithoutGaps)
{
    const TMembers members = {{1, BitmapImage(16, 4)}, {2, BitmapImage(32, 8, 100)}, {3, BitmapImage(48, 32, 7)}};
    // The byte sizes in the group are 0, so the sizes in the file can only come from the members.
    const QByteArray group =
        IconGroup({{16, 16, 16, 0, 1, 4, 0, 1}, {32, 32, 0, 0, 1, 8, 0, 2}, {48, 48, 0, 0, 1, 32, 0, 3}});
    const auto file = BuildIconFile(group, false, Lookup(members));
    ASSERT_TRUE(file);
    EXPECT_EQ(U16(*file, 2), 1);
    ASSERT_EQ(U16(*file, 4), 3);
    // 6 + 3 * 16 = 54. The members are 104, 140 and 47 bytes long, so the images start at 54, 158
    // and 298 and the file ends at 345.
    uint32_t offset = 54;
    for (int i = 0; i < 3; ++i) {
        const TDirEntry entry = Entry(*file, i);
        const QByteArray& member = members.at(uint16_t(i + 1));
        EXPECT_EQ(entry.Offset, offset);
        EXPECT_EQ(entry.Bytes, uint32_t(member.size()));
        // Byte 4 is the low byte of the width in the bitmap header. It serves for the height too,
        // because the images are square and the header's own height is doubled.
        EXPECT_EQ(entry.Width, member[4]);
        EXPECT_EQ(entry.Height, member[4]);
        EXPECT_EQ(U32(*file, offset + 20), 0u) << "image-size field";
        EXPECT_EQ(file->mid(offset + 24, member.size() - 24), member.mid(24));
        offset += entry.Bytes;
    }
    EXPECT_EQ(qsizetype(offset), file->size());
    // A 4-bit image with one plane has 16 colours, deeper ones none.
    EXPECT_EQ(Entry(*file, 0).ColorCount, 16);
    EXPECT_EQ(Entry(*file, 0).Word2, 4);
    EXPECT_EQ(Entry(*file, 1).ColorCount, 0);
    EXPECT_EQ(Entry(*file, 2).Word2, 32);
}

TEST(MyExtract, PngImagesTakeTheirSizeFromTheirHeader)
{
    struct TCase {
        uint32_t Width, Height;
        uint8_t WidthByte, HeightByte;
    };
    // A side of 256 or more does not fit in a byte and is stored as 0, while 255 is still stored
    // as it is.
    const TCase cases[] = {{256, 256, 0, 0}, {48, 48, 48, 48}, {64, 32, 64, 32}, {512, 255, 0, 255}};
    for (const TCase& c : cases) {
        const TMembers members = {{9, PngImage(c.Width, c.Height)}};
        // The group gives the size as 0 x 0, so a correct size must have been read from the PNG
        // itself.
        const auto file = BuildIconFile(IconGroup({{0, 0, 0, 0, 1, 32, 0, 9}}), false, Lookup(members));
        ASSERT_TRUE(file);
        const TDirEntry entry = Entry(*file, 0);
        EXPECT_EQ(entry.Width, c.WidthByte) << c.Width;
        EXPECT_EQ(entry.Height, c.HeightByte) << c.Height;
        EXPECT_EQ(entry.ColorCount, 0);
        EXPECT_EQ(entry.Word1, 1);
        EXPECT_EQ(entry.Word2, 32);
        EXPECT_EQ(file->mid(22), members.at(9)) << "kept verbatim";
    }
}

TEST(MyExtract, CursorsKeepTheirWholeHotSpot)
{
    // A cursor member starts with its hot spot, two 16-bit numbers, and the image follows. 300 and
    // 700 need both bytes, so a hot spot cut to 8 bits would be noticed.
    QByteArray bitmap;
    Put16(bitmap, 5);
    Put16(bitmap, 300);
    bitmap += BitmapImage(32, 1, 2000 - 4 - 40);
    ASSERT_EQ(bitmap.size(), 2000);
    QByteArray png;
    Put16(png, 700);
    Put16(png, 2);
    png += PngImage(512, 512);
    const TMembers members = {{1, bitmap}, {2, png}};
    // Cursor groups state the height doubled, 64 for a 32-pixel cursor; the directory entry has
    // the plain 32.
    const QByteArray group = WriteCursorGroup({{32, 64, 1, 1, 2000, 1}, {512, 1024, 1, 32, 0, 2}});
    const auto file = BuildIconFile(group, true, Lookup(members));
    ASSERT_TRUE(file);
    EXPECT_EQ(U16(*file, 2), 2);
    const TDirEntry first = Entry(*file, 0);
    EXPECT_EQ(first.Width, 32);
    EXPECT_EQ(first.Height, 32);
    EXPECT_EQ(first.ColorCount, 0);
    EXPECT_EQ(first.Word1, 5);
    EXPECT_EQ(first.Word2, 300);
    // The 4 bytes of the hot spot move into the directory, which leaves 2000 - 4 = 1996. The first
    // image follows two entries: 6 + 2 * 16 = 38.
    EXPECT_EQ(first.Bytes, 1996u);
    EXPECT_EQ(first.Offset, 38u);
    const TDirEntry second = Entry(*file, 1);
    EXPECT_EQ(second.Width, 0);
    EXPECT_EQ(second.Word1, 700);
    EXPECT_EQ(second.Word2, 2);
    EXPECT_EQ(file->mid(second.Offset), png.mid(4));
}

TEST(MyExtract, MissingMembersAreLeftOut)
{
    // Id 1 is absent and id 4 is empty; both count as missing.
    const TMembers members = {{2, BitmapImage(32, 8)}, {4, QByteArray()}};
    const QByteArray group =
        IconGroup({{16, 16, 0, 0, 1, 8, 0, 1}, {32, 32, 0, 0, 1, 8, 0, 2}, {48, 48, 0, 0, 1, 8, 0, 4}});
    const auto file = BuildIconFile(group, false, Lookup(members));
    ASSERT_TRUE(file);
    EXPECT_EQ(U16(*file, 4), 1);
    // The directory is sized for the one image found, so the offset is 6 + 16 = 22 and not the 54
    // that three entries would need.
    EXPECT_EQ(Entry(*file, 0).Offset, 22u);
    EXPECT_EQ(Entry(*file, 0).Width, 32);

    // Nothing found, a group shorter than its count, a cursor member without its
    // whole hot spot: no file.
    EXPECT_FALSE(BuildIconFile(IconGroup({{16, 16, 0, 0, 1, 8, 0, 1}}), false, Lookup(members)));
    EXPECT_FALSE(BuildIconFile(group.left(group.size() - 1), false, Lookup(members)));
    EXPECT_FALSE(BuildIconFile(QByteArray("\0\0\1\0", 4), false, Lookup(members)));
    // The first member stops inside the hot spot; the second has all of it but no image after it.
    // Neither gives an image, so nothing is left to write.
    const TMembers shortCursor = {{1, QByteArray("\5\0\5", 3)}, {2, QByteArray("\5\0\5\0", 4)}};
    EXPECT_FALSE(
        BuildIconFile(WriteCursorGroup({{32, 64, 1, 1, 3, 1}, {32, 64, 1, 1, 4, 2}}), true, Lookup(shortCursor)));
}

TEST(MyExtract, OtherImagesKeepTheGroupEntry)
{
    // A bitmap with bit fields is not a plain bitmap header: the group entry describes it.
    QByteArray image = BitmapImage(24, 32);
    // Offset 16 is the compression field, and 3 stands for bit fields. Such an image is copied
    // unchanged, its image-size field included.
    image[16] = 3;
    const TMembers members = {{1, image}};
    const auto file = BuildIconFile(IconGroup({{24, 24, 0, 0, 1, 32, 0, 1}}), false, Lookup(members));
    ASSERT_TRUE(file);
    EXPECT_EQ(Entry(*file, 0).Width, 24);
    EXPECT_EQ(Entry(*file, 0).Word2, 32);
    EXPECT_EQ(file->mid(22), image);
}

TEST(MyExtract, LargeGroupsKeepEveryImage)
{
    TMembers members;
    std::vector<TIconGroupEntry> entries;
    // Sides run from 17 to 76 and lengths from 41 to 100 bytes, so no two images are alike and the
    // last width is 16 + 60 = 76.
    for (uint16_t id = 1; id <= 60; ++id) {
        members[id] = BitmapImage(16 + id, 32, id);
        entries.push_back({uint8_t(16 + id), uint8_t(16 + id), 0, 0, 1, 32, 0, id});
    }
    const auto file = BuildIconFile(IconGroup(entries), false, Lookup(members));
    ASSERT_TRUE(file);
    ASSERT_EQ(U16(*file, 4), 60);
    EXPECT_EQ(Entry(*file, 59).Width, 76);
    EXPECT_EQ(qsizetype(Entry(*file, 59).Offset + Entry(*file, 59).Bytes), file->size());
}

TEST(MyExtract, RefusesOversizedResults)
{
    // One member listed many times must not grow the file without bound.
    const TMembers members = {{1, BitmapImage(32, 32, 4 << 20)}};
    // 40 copies of a member of about 4 MiB would make a file of about 160 MiB.
    std::vector<TIconGroupEntry> entries(40, TIconGroupEntry{32, 32, 0, 0, 1, 32, 0, 1});
    EXPECT_FALSE(BuildIconFile(IconGroup(entries), false, Lookup(members)));
}

TEST(MyExtract, LargeGroupOverManyMembersIsExtractedInOnePass)
{
    // A group of 65535 entries over 60000 member names, only the first of its
    // identifiers present: every entry is looked up among all the names.
    const uint32_t members = 60000;
    const uint32_t entries = 0xFFFF;
    // A resource directory is a 16-byte header followed by 8-byte entries. The root has two
    // entries, so the icon type directory starts at 32 and the later offsets build on it in turn.
    const uint32_t memberTypeAt = 16 + 2 * 8;
    const uint32_t groupTypeAt = memberTypeAt + 16 + 8 * members;
    const uint32_t namesAt = groupTypeAt + 16 + 8;
    const uint32_t groupNameAt = namesAt + 24 * members;
    // All 60000 names lead to this one data entry, which keeps the section small.
    const uint32_t memberEntry = groupNameAt + 24;
    const uint32_t groupEntry = memberEntry + 16;
    const uint32_t memberAt = groupEntry + 16;
    const uint32_t groupAt = memberAt + 4;
    const uint32_t groupSize = 6 + 14 * entries;
    // Rounded up to the next multiple of 0x200, the file alignment.
    const uint32_t sectionSize = (groupAt + groupSize + 0x1FF) / 0x200 * 0x200;
    QByteArray section(qsizetype(sectionSize), '\0');
    auto set16 = [&section](uint32_t at, uint32_t value) {
        section[at] = char(value & 0xFF);
        section[at + 1] = char((value >> 8) & 0xFF);
    };
    auto set32 = [&set16](uint32_t at, uint32_t value) {
        set16(at, value & 0xFFFF);
        set16(at + 2, value >> 16);
    };
    set16(14, 2);
    set32(16, RT_ICON);
    // The high bit marks an offset to a further directory. Offsets without it, as for memberEntry
    // below, lead to a data entry.
    set32(20, 0x80000000u | memberTypeAt);
    set32(24, RT_GROUP_ICON);
    set32(28, 0x80000000u | groupTypeAt);
    set16(memberTypeAt + 14, members);
    for (uint32_t i = 0; i < members; ++i) {
        set32(memberTypeAt + 16 + 8 * i, i + 1);
        set32(memberTypeAt + 16 + 8 * i + 4, 0x80000000u | (namesAt + 24 * i));
        set16(namesAt + 24 * i + 14, 1);
        set32(namesAt + 24 * i + 20, memberEntry);
    }
    set16(groupTypeAt + 14, 1);
    set32(groupTypeAt + 16, 1);
    set32(groupTypeAt + 20, 0x80000000u | groupNameAt);
    set16(groupNameAt + 14, 1);
    set32(groupNameAt + 20, groupEntry);
    // Directory offsets count from the start of the section, but a data entry holds an address in
    // the loaded image, hence the added 0x1000.
    set32(memberEntry, 0x1000 + memberAt);
    set32(memberEntry + 4, 4);
    set32(groupEntry, 0x1000 + groupAt);
    set32(groupEntry + 4, groupSize);
    section.replace(memberAt, 4, "abcd");
    set16(groupAt + 2, 1);
    set16(groupAt + 4, entries);
    // Only the first entry names an existing member. The others ask for id 60001, so 65534 lookups
    // find nothing.
    for (uint32_t i = 0; i < entries; ++i)
        set16(groupAt + 6 + 14 * i + 12, i == 0 ? 1 : members + 1);

    QByteArray file = TemplateLibraryBytes().left(0x200);
    const uint32_t nt = uint8_t(file[60]);
    // The section table follows the 4-byte signature, the 20-byte file header and the 224-byte
    // PE32 optional header.
    const uint32_t table = nt + 24 + 224;
    auto patch = [&file](uint32_t at, uint32_t value) {
        for (int k = 0; k < 4; ++k)
            file[at + k] = char((value >> (8 * k)) & 0xFF);
    };
    // The template's headers must match the new section: its virtual and raw sizes, the size of
    // the resource directory and the size of the image, which is rounded up to whole pages of
    // 0x1000.
    patch(table + 8, sectionSize);
    patch(table + 16, sectionSize);
    patch(nt + 24 + 96 + 8 * 2 + 4, sectionSize);
    patch(nt + 24 + 56, 0x1000 + (sectionSize + 0xFFF) / 0x1000 * 0x1000);
    file += section;
    const QString path = test::NewTempFolder() + "/many.dll";
    ASSERT_TRUE(test::WriteAll(path, file));

    const auto bytes = ExtractGroupBytes(path, "#1", 0, false);
    ASSERT_TRUE(bytes);
    // File header, one directory entry and the 4-byte member: the entries not found leave no
    // trace.
    ASSERT_EQ(bytes->size(), 6 + 16 + 4);
    EXPECT_EQ(bytes->mid(4, 2), QByteArray("\1\0", 2));
    EXPECT_EQ(bytes->right(4), QByteArray("abcd"));
}

TEST(MyExtract, NewFilesAreRenamedIntoPlaceAndExistingOnesReplaced)
{
    const QString folder = test::NewTempFolder();
    const QString target = folder + "/a.ico";
    ASSERT_TRUE(WriteNewIconFile(target, "first"));
    EXPECT_EQ(test::ReadAll(target), "first");
    ASSERT_TRUE(WriteNewIconFile(target, "second, longer"));
    EXPECT_EQ(test::ReadAll(target), "second, longer");
    // Hidden files are included in the listing, so a leftover with a dot name would be seen too.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ico"}) << "no temporary file is left";
    EXPECT_TRUE(SyncFolder(folder));
    EXPECT_FALSE(WriteNewIconFile(folder + "/missing/b.ico", "x"));
    EXPECT_FALSE(SyncFolder(folder + "/missing"));
    // Lists folders as well, which shows that the failed write did not create the missing one.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"a.ico"});
}

} // namespace velto
