/*
 * Builds small 16-bit icon and cursor libraries in a temporary folder, has TResConverter turn each
 * into a 32-bit library, and reads the result back through the extractors. GroupResources produces
 * the resource list that test::BuildNEFile packs into the source file, and ImagesOf splits an
 * extracted icon or cursor file into its raw images for a byte-for-byte comparison with the input.
 * The tests also cover refused conversions: an existing target, a source without icon groups and a
 * missing source.
 */
#include "Batch/ResConvert.h"

#include "Batch/Extractors.h"
#include "Platform/PngCodec.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>

namespace velto {

namespace {

// Appends the low byte first and drops the bits above 16, so a 32-bit field takes two calls, low
// half first.
void Put16(QByteArray& bytes, uint32_t value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// The group and member resources of a 16-bit file for the given images.
std::vector<test::TNEResource> GroupResources(const std::vector<test::TIconFileImage>& images, uint16_t group,
                                              uint16_t firstMember, bool cursor)
{
    std::vector<test::TNEResource> resources;
    QByteArray directory;
    // The directory header is three words: zero, the type (1 for icons, 2 for cursors) and the
    // number of images.
    Put16(directory, 0);
    Put16(directory, cursor ? 2 : 1);
    Put16(directory, uint32_t(images.size()));
    uint16_t id = firstMember;
    for (const test::TIconFileImage& image : images) {
        QByteArray member = image.Data;
        // A cursor member starts with its hot spot, four bytes that an icon member lacks. They are
        // prepended before the size is written below, so the directory entry counts them. The
        // entry holds width and height as words, with the height doubled for colour image plus
        // mask: a 32 by 32 cursor is entered as 32 and 64.
        if (cursor) {
            QByteArray hotSpot;
            Put16(hotSpot, image.Word1);
            Put16(hotSpot, image.Word2);
            member.prepend(hotSpot);
            Put16(directory, image.Width);
            Put16(directory, image.Height * 2u);
            Put16(directory, 1);
            Put16(directory, 32);
        } else {
            directory.append(char(image.Width));
            directory.append(char(image.Height));
            directory.append(2, '\0');
            Put16(directory, image.Word1);
            Put16(directory, image.Word2);
        }
        Put16(directory, uint32_t(member.size() & 0xFFFF));
        Put16(directory, uint32_t(member.size() >> 16));
        Put16(directory, id);
        // The entry above already holds this number; the increment comes after its use here, so
        // entry and member agree.
        resources.push_back({cursor ? RT_CURSOR : RT_ICON, id++, member, {}, {}});
    }
    // The group can be added only now that its directory is complete. It goes to the front, ahead
    // of its members.
    resources.insert(resources.begin(), {cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, group, directory, {}, {}});
    return resources;
}

// Returns the image data without the directory. The count comes from the low byte at offset 4
// alone, which is enough for these small files, and a file shorter than the six-byte header gives
// an empty list. For the second entry (i = 1), which starts at 22, the size is read at 30 and the
// offset at 34.
std::vector<QByteArray> ImagesOf(const QString& file)
{
    const QByteArray bytes = test::ReadAll(file);
    std::vector<QByteArray> images;
    // The casts to uint8_t keep bytes of 0x80 and above from being sign-extended into the upper
    // bits where char is signed.
    auto u32 = [&bytes](qsizetype at) {
        return uint32_t(uint8_t(bytes[at])) | (uint32_t(uint8_t(bytes[at + 1])) << 8) |
               (uint32_t(uint8_t(bytes[at + 2])) << 16) | (uint32_t(uint8_t(bytes[at + 3])) << 24);
    };
    for (int i = 0; bytes.size() >= 6 && i < uint8_t(bytes[4]); ++i)
        images.push_back(bytes.mid(u32(6 + 16 * i + 12), u32(6 + 16 * i + 8)));
    return images;
}

QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

QByteArray Png(int side, uint32_t seed)
{
    QByteArray png;
    TPngCodec::Encode(test::RandomBitmap(side, side, seed), png);
    return png;
}

} // namespace

TEST(ResConvert, SixteenBitIconLibraryBecomesA32BitOne)
{
    const QString folder = test::NewTempFolder();
    const std::vector<std::vector<test::TIconFileImage>> icons = {
        {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32}},
        {{test::MakeBitmapImage(32, 2), 32, 32, 1, 32}, {Png(48, 3), 48, 48, 1, 32}},
        {{test::MakeBitmapImage(24, 4), 24, 24, 1, 32}}};
    std::vector<test::TNEResource> resources;
    // Member numbers run on across the groups: with 1, 2 and 1 images, the groups 10, 11 and 12
    // start at members 1, 2 and 4.
    uint16_t member = 1;
    for (size_t i = 0; i < icons.size(); ++i) {
        const auto more = GroupResources(icons[i], uint16_t(10 + i), member, false);
        member = uint16_t(member + icons[i].size());
        resources.insert(resources.end(), more.begin(), more.end());
    }
    const QString source = folder + "/old.icl";
    // The first string is the library marker and the icon names follow in group order. The byte
    // 0xE9 is an é in the Windows code page and must come back as that character.
    ASSERT_TRUE(test::WriteAll(source, test::BuildNEFile(resources, {"ICL", "Eins", "Zwei \xe9", "Drei"})));
    const QString target = folder + "/new.icl";
    // Taken before the conversion, so that the comparison afterwards shows any work file left in
    // the temporary folder.
    const QStringList workBefore = FilesBelow(TPathUtilities::GetTempPath());

    TResConverter converter;
    ASSERT_TRUE(converter.Convert(source, target));
    EXPECT_EQ(FilesBelow(TPathUtilities::GetTempPath()), workBefore);
    TIcoExtract extract(target, false);
    ASSERT_EQ(extract.IconNumber(), 3);
    const QStringList names = {"Eins", QString::fromUtf8("Zwei é"), "Drei"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The converted groups are numbered from 0, whatever their numbers were in the source (10
        // to 12 here).
        EXPECT_EQ(extract.GetResName(i), QString("#%1").arg(i));
        EXPECT_EQ(extract.GetName(i), names[i]);
        const QString out = folder + QString("/out%1.ico").arg(i);
        ASSERT_TRUE(extract.Extract(i, out));
        const auto images = ImagesOf(out);
        ASSERT_EQ(images.size(), icons[size_t(i)].size());
        for (size_t k = 0; k < images.size(); ++k)
            EXPECT_EQ(images[k], icons[size_t(i)][k].Data);
    }

    // The target must not exist; a failed conversion leaves no target behind.
    EXPECT_FALSE(converter.Convert(source, target));
    // The refused second call must leave the library made by the first one intact.
    EXPECT_EQ(TIcoExtract(target, false).IconNumber(), 3);
    const QString empty = folder + "/empty.icl";
    // This file is well formed but holds just a data resource, so there is no icon group to
    // convert.
    ASSERT_TRUE(test::WriteAll(empty, test::BuildNEFile({{RT_RCDATA, 1, "data", {}, {}}})));
    EXPECT_FALSE(converter.Convert(empty, folder + "/none.icl"));
    EXPECT_FALSE(QFile::exists(folder + "/none.icl"));
    EXPECT_FALSE(converter.Convert(folder + "/missing.icl", folder + "/none.icl"));
    EXPECT_FALSE(QFile::exists(folder + "/none.icl"));
}

TEST(ResConvert, CursorGroupsMakeACursorLibrary)
{
    const QString folder = test::NewTempFolder();
    // For cursors the last two numbers are the hot spot, not planes and bit count.
    const std::vector<test::TIconFileImage> first = {{test::MakeBitmapImage(32, 1), 32, 32, 5, 6}};
    const std::vector<test::TIconFileImage> second = {{test::MakeBitmapImage(48, 2), 48, 48, 40, 47}};
    std::vector<test::TNEResource> resources = GroupResources(first, 1, 1, true);
    const auto more = GroupResources(second, 2, 2, true);
    resources.insert(resources.end(), more.begin(), more.end());
    const QString source = folder + "/old.cul";
    ASSERT_TRUE(test::WriteAll(source, test::BuildNEFile(resources, {"CUL", "Arrow", "Hand"})));
    const QString target = folder + "/new.cul";

    TResConverter converter;
    // Has to be set before Convert: the converter left at its default, as in the test above,
    // handles icons.
    converter.FResType = rtCursor;
    ASSERT_TRUE(converter.Convert(source, target));
    TCursorExtract extract(target, false);
    ASSERT_EQ(extract.IconNumber(), 2);
    EXPECT_EQ(extract.GetName(1), "Hand");
    ASSERT_TRUE(extract.Extract(1, folder + "/out.cur"));
    const QByteArray out = test::ReadAll(folder + "/out.cur");
    // Byte 2 holds the type, 2 for a cursor file. The first directory entry starts at 6, so its
    // hot spot words lie at 10 and 12, and the values 40 and 47 fit in their low bytes.
    EXPECT_EQ(uint8_t(out[2]), 2);
    EXPECT_EQ(uint8_t(out[10]), 40);
    EXPECT_EQ(uint8_t(out[12]), 47);
    // The four hot spot bytes at the front of the member must be gone from the extracted image.
    EXPECT_EQ(ImagesOf(folder + "/out.cur").front(), second[0].Data);
    EXPECT_EQ(TIcoExtract(target, false).IconNumber(), 0);
}

} // namespace velto
