/*
 * Exercises TResourceEditor on libraries made from the template and on copies of an installer
 * stub. Most tests write icon or cursor files to a temporary folder, add them as groups, and check
 * the outcome with the extractors, with TPEResourceReader and, where it is installed, with the
 * independent tool wrestool. AddNames comes after AddIcons, because the names are stored in the
 * order of the groups in the file. ApplyEdits combines deletions, additions and names in one
 * rewrite. Failure cases compare the whole library with its earlier bytes, since a failed edit
 * must change nothing.
 */
#include "Batch/ResourceEditor.h"

#include "Batch/Extractors.h"
#include "Platform/ByteOrder.h"
#include "Platform/PEResourceReader.h"
#include "Platform/PngCodec.h"
#include "Platform/ResourceGroup.h"
#include "Platform/TemplateLibrary.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

namespace velto {

namespace {

// Counts the progress steps and never cancels, so a test can check how many steps an edit reports.
struct StepCounter : IProgressWindow {
    int Steps = 0;
    void SetMax(int) override {}
    void StepIt() override { ++Steps; }
    bool IsCanceled() const override { return false; }
    void ShowBlocking() override {}
};

QByteArray Png(int width, int height, uint32_t seed)
{
    QByteArray png;
    TPngCodec::Encode(test::RandomBitmap(width, height, seed), png);
    return png;
}

// The two words depend on the kind of file: planes and bit count for an icon, the hot spot's x and
// y for a cursor.
struct TParsedImage {
    QByteArray Data;
    uint16_t Word1 = 0;
    uint16_t Word2 = 0;
};

// The images of an icon or cursor file, in directory order.
std::vector<TParsedImage> ParseIconFile(const QByteArray& file)
{
    std::vector<TParsedImage> images;
    if (file.size() < 6)
        return images;
    // Stops at the stated count or at the last entry that fits whole, whichever comes first. A
    // file of 30 bytes that claims two images yields one, since the second entry would end at 38.
    for (int i = 0; i < Le16(file.constData() + 4) && 6 + 16 * (i + 1) <= file.size(); ++i) {
        const qsizetype at = 6 + 16 * i;
        images.push_back({file.mid(Le32(file.constData() + at + 12), Le32(file.constData() + at + 8)),
                          Le16(file.constData() + at + 4), Le16(file.constData() + at + 6)});
    }
    return images;
}

// Returns an empty path when the write fails.
QString WriteFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + "/" + name;
    return test::WriteAll(path, bytes) ? path : QString();
}

// Returns an empty path when the template library cannot be created.
QString NewLibrary(const QString& folder, const QString& name)
{
    const QString path = folder + "/" + name;
    return CreateTemplateLibrary(path) ? path : QString();
}

QStringList WrestoolListing(const QString& file)
{
    QByteArray out;
    if (test::RunTool("wrestool", {"-l", file}, &out) != 0)
        return {"wrestool failed"};
    QString text = QString::fromUtf8(out);
    // Drops the bracketed part at the end of each line, so that lines can be compared by type,
    // name and language alone. The dot does not match a line break, so each cut stays within its
    // line.
    text.remove(QRegularExpression(" \\[.*\\]"));
    return text.split('\n', Qt::SkipEmptyParts);
}

// An empty result means that the file could not be opened, that it has no names resource, or that
// the resource is empty.
QByteArray NamesResource(const QString& file)
{
    TPEResourceReader reader;
    if (!reader.Open(file))
        return {};
    return reader.Load(TResId::Number(RT_LIBRARY_NAMES), TResId::Number(1)).value_or(QByteArray());
}

} // namespace

TEST(ResourceEditor, IconLibraryReadsBackWithImagesAndNames)
{
    const QString folder = test::NewTempFolder();
    // The icons mix bitmaps and PNG images. A directory entry has one byte each for width and
    // height, so the 256 by 256 image is entered as 0 by 0.
    const std::vector<std::vector<test::TIconFileImage>> icons = {
        {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32}, {Png(256, 256, 2), 0, 0, 1, 32}},
        {{test::MakeBitmapImage(32, 3), 32, 32, 1, 32}},
        {{Png(48, 48, 4), 48, 48, 1, 32},
         {test::MakeBitmapImage(24, 5), 24, 24, 1, 32},
         {Png(64, 64, 6), 64, 64, 1, 32}},
    };
    // Characters such as Œ, € and Š exist in the Windows code page but not in Latin-1, so a plain
    // Latin-1 conversion would lose them.
    const QStringList names = {QString::fromUtf8("Café"), QString::fromUtf8("Größe Ñ"),
                               QString::fromUtf8("Œuvre € – Š")};
    TAddArray list;
    // Each entry gives the file, the display name, the resource name and the language. A resource
    // name of the form "#1" stands for the number 1.
    for (size_t i = 0; i < icons.size(); ++i)
        list.push_back({WriteFile(folder, QString("i%1.ico").arg(i), test::MakeIconFile(false, icons[i])),
                        names[int(i)], QString("#%1").arg(i + 1), 0});
    const QString library = NewLibrary(folder, "new.icl");
    TResourceEditor editor(library);
    StepCounter progress;
    editor.FProgress = &progress;
    ASSERT_TRUE(editor.AddIcons(list));
    // One step for each file, not for each image: three files hold six images.
    EXPECT_EQ(progress.Steps, 3);
    ASSERT_TRUE(editor.AddNames(list));

    TIcoExtract extract(library, false);
    ASSERT_EQ(extract.IconNumber(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(extract.GetName(i), names[i]);
        EXPECT_EQ(extract.GetResName(i), QString("#%1").arg(i + 1));
        const QString out = folder + QString("/out%1.ico").arg(i);
        ASSERT_TRUE(extract.Extract(i, out));
        const auto images = ParseIconFile(test::ReadAll(out));
        ASSERT_EQ(images.size(), icons[size_t(i)].size());
        for (size_t k = 0; k < images.size(); ++k)
            EXPECT_EQ(images[k].Data, icons[size_t(i)][k].Data);
    }
    // The names resource opens with the library marker, stored like the names after it as a length
    // byte followed by the text.
    EXPECT_EQ(NamesResource(library).left(4), QByteArray("\3ICL"));

    if (test::HaveTool("wrestool")) {
        const QStringList listing = WrestoolListing(library);
        // The space at the end of the filter keeps a search for type 3 from also matching longer
        // numbers that start with 3. Three groups are expected, and 2 + 1 + 3 = 6 member images.
        EXPECT_EQ(listing.filter("--type=14 ").size(), 3);
        EXPECT_EQ(listing.filter("--type=3 ").size(), 6);
        EXPECT_TRUE(listing.contains("--type=14 --name=3 --language=0")) << listing.join('\n').toStdString();
        const QString theirs = folder + "/theirs.ico";
        ASSERT_EQ(test::RunTool("wrestool", {"-x", "--type=14", "--name=3", "-o", theirs, library}), 0);
        const auto images = ParseIconFile(test::ReadAll(theirs));
        ASSERT_EQ(images.size(), 3u);
        EXPECT_EQ(images[1].Data, icons[2][1].Data);
    }
}

TEST(ResourceEditor, CursorLibraryKeepsWholeHotSpots)
{
    const QString folder = test::NewTempFolder();
    const test::TIconFileImage small{test::MakeBitmapImage(32, 7), 32, 32, 7, 9};
    // Both hot spot coordinates exceed 255, so an editor or extractor that kept just one byte of
    // them would be caught. The directory gives the size as 0 by 0, so the real 320 by 300 has to
    // come from the image itself.
    const test::TIconFileImage large{Png(320, 300, 8), 0, 0, 300, 260};
    const QString first = WriteFile(folder, "a.cur", test::MakeIconFile(true, {small}));
    const QString second = WriteFile(folder, "b.cur", test::MakeIconFile(true, {large, small}));
    const QString library = NewLibrary(folder, "new.cul");
    TResourceEditor editor(library);
    editor.FResType = rtCursor;
    const TAddArray list = {{first, QString::fromUtf8("Flèche"), "#1", 0}, {second, "Big", "#2", 0}};
    ASSERT_TRUE(editor.AddIcons(list));
    ASSERT_TRUE(editor.AddNames(list));

    TPEResourceReader reader;
    ASSERT_TRUE(reader.Open(library));
    const QByteArray member = reader.Load(TResId::Number(RT_CURSOR), TResId::Number(1)).value_or(QByteArray());
    // The explicit length is needed because the bytes contain zeros, at which a plain string
    // literal would end.
    EXPECT_EQ(member.left(4), QByteArray("\7\0\x9\0", 4));
    EXPECT_EQ(member.mid(4), small.Data);
    const auto group =
        ReadCursorGroup(reader.Load(TResId::Number(RT_GROUP_CURSOR), TResId::Number(2)).value_or(QByteArray()));
    ASSERT_TRUE(group && group->size() == 2);
    EXPECT_EQ((*group)[0].Width, 320);
    // The group entry holds twice the image height: 2 * 300 = 600 here, and 2 * 32 = 64 for the
    // small cursor below.
    EXPECT_EQ((*group)[0].Height, 600);
    EXPECT_EQ((*group)[0].Planes, 1);
    EXPECT_EQ((*group)[0].BitCount, 32);
    // The member is four bytes longer than the image, because the hot spot stands in front of it.
    EXPECT_EQ((*group)[0].BytesInRes, uint32_t(large.Data.size() + 4));
    EXPECT_EQ((*group)[1].Width, 32);
    EXPECT_EQ((*group)[1].Height, 64);
    EXPECT_EQ((*group)[1].BitCount, 32);
    // The hot spot 300, 260 is 0x012C, 0x0104, stored low byte first.
    EXPECT_EQ(reader.Load(TResId::Number(RT_CURSOR), TResId::Number((*group)[0].Id))->left(4),
              QByteArray("\x2c\1\4\1", 4));
    reader.Close();

    TCursorExtract extract(library, false);
    ASSERT_EQ(extract.IconNumber(), 2);
    EXPECT_EQ(extract.GetName(0), QString::fromUtf8("Flèche"));
    const QString out = folder + "/out.cur";
    ASSERT_TRUE(extract.Extract(1, out));
    const auto images = ParseIconFile(test::ReadAll(out));
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].Data, large.Data);
    // Extraction moves the hot spot from the member back into the directory entry of the cursor
    // file.
    EXPECT_EQ(images[0].Word1, 300);
    EXPECT_EQ(images[0].Word2, 260);
    EXPECT_EQ(images[1].Data, small.Data);
    EXPECT_EQ(images[1].Word1, 7);
    EXPECT_EQ(images[1].Word2, 9);
    if (test::HaveTool("wrestool")) {
        EXPECT_EQ(WrestoolListing(library).filter("--type=12 ").size(), 2);
        const QString theirs = folder + "/theirs.cur";
        ASSERT_EQ(test::RunTool("wrestool", {"-x", "--type=12", "--name=2", "-o", theirs, library}), 0);
        const auto peer = ParseIconFile(test::ReadAll(theirs));
        ASSERT_EQ(peer.size(), 2u);
        EXPECT_EQ(peer[0].Word1, 300);
        EXPECT_EQ(peer[0].Word2, 260);
        // The peer fills in the bitmap's image size field and, as for cursors that
        // windres builds, copies the group entry's byte count, hot spot included.
        EXPECT_EQ(peer[1].Data.left(20), small.Data.left(20));
        // Bytes 20 to 23 hold the image size field that the peer fills in, so they are left out.
        // The length given to mid cuts off the extra bytes that the peer's larger count brings in
        // at the end.
        EXPECT_EQ(peer[1].Data.mid(24, small.Data.size() - 24), small.Data.mid(24));
    }
}

TEST(ResourceEditor, NewMembersTakeTheFirstFreeNumbers)
{
    const QString folder = test::NewTempFolder();
    std::vector<test::TIconFileImage> five;
    for (int i = 0; i < 5; ++i)
        five.push_back({test::MakeBitmapImage(16, uint32_t(i)), 16, 16, 1, 32});
    const QString library = NewLibrary(folder, "lib.icl");
    const QString a = WriteFile(folder, "a.ico", test::MakeIconFile(false, five));
    const QString b = WriteFile(folder, "b.ico", test::MakeIconFile(false, {five[0], five[1]}));
    const QString c = WriteFile(folder, "c.ico", test::MakeIconFile(false, {five[2], five[3]}));
    // The first editor puts members 1 to 5 into the library. The second one, opened on the same
    // file, has to find them there and number on from 6.
    ASSERT_TRUE(TResourceEditor(library).AddIcons({{a, "A", "#1", 0}}));
    TResourceEditor editor(library);
    ASSERT_TRUE(editor.AddIcons({{b, "B", "#2", 0}, {c, "C", "C", 0}}));
    // Holds the members already in the library as well as the new ones: five, then two from each
    // added file.
    EXPECT_EQ(editor.IconNames, (QStringList{"#1", "#2", "#3", "#4", "#5", "#6", "#7", "#8", "#9"}));

    TPEResourceReader reader;
    ASSERT_TRUE(reader.Open(library));
    const auto groupB = ReadIconGroup(*reader.Load(TResId::Number(RT_GROUP_ICON), TResId::Number(2)));
    // A resource name without "#" becomes a string name, so this group is looked up by name and
    // not by number.
    const auto groupC = ReadIconGroup(*reader.Load(TResId::Number(RT_GROUP_ICON), TResId::Name("C")));
    ASSERT_TRUE(groupB && groupC);
    EXPECT_EQ((*groupB)[0].Id, 6);
    EXPECT_EQ((*groupB)[1].Id, 7);
    EXPECT_EQ((*groupC)[0].Id, 8);
    EXPECT_EQ((*groupC)[1].Id, 9);
    // Load gives an optional, so a member that is not there also fails this comparison.
    EXPECT_EQ(reader.Load(TResId::Number(RT_ICON), TResId::Number(9)), five[3].Data);
    // The group entry is the file's directory entry with the member's number.
    EXPECT_EQ((*groupC)[0].BitCount, 32);
    EXPECT_EQ((*groupC)[0].BytesInRes, uint32_t(five[2].Data.size()));
    // The list is unsorted and has a gap. The first free number is 4, and "x", which is no number,
    // does not count.
    EXPECT_EQ(TResourceEditor::GetUniqueName({"#1", "#3", "#2", "x"}), "#4");
}

TEST(ResourceEditor, FileOfManyImagesIsNumberedInOnePass)
{
    // Twenty thousand directory entries that all point at one small image: every one
    // becomes a member of its own, numbered on from the members already there.
    const QString folder = test::NewTempFolder();
    const QString library = NewLibrary(folder, "lib.icl");
    const QString one =
        WriteFile(folder, "one.ico", test::MakeIconFile(false, {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32}}));
    ASSERT_TRUE(TResourceEditor(library).AddIcons({{one, "A", "#1", 0}}));
    const int count = 20000;
    // The image lies directly behind the directory, at 6 + 16 * 20000 = 320006. That exceeds 16
    // bits, so the offset is written as two halves, 0xE206 and 4.
    const uint32_t imageAt = 6 + 16 * count;
    QByteArray ico;
    auto put16 = [&ico](uint32_t value) {
        ico.append(char(value & 0xFF));
        ico.append(char((value >> 8) & 0xFF));
    };
    put16(0);
    put16(1);
    put16(count);
    for (int i = 0; i < count; ++i) {
        // Width and height of 16, then two zero bytes; the explicit length keeps the zeros. The
        // words after it are planes, bit count, the size 4 in two halves and the offset in two
        // halves.
        ico.append("\x10\x10\0\0", 4);
        put16(1);
        put16(32);
        put16(4);
        put16(0);
        put16(imageAt & 0xFFFF);
        put16(imageAt >> 16);
    }
    ico += "abcd";
    const QString many = WriteFile(folder, "many.ico", ico);

    TResourceEditor editor(library);
    ASSERT_TRUE(editor.AddIcons({{many, "B", "#2", 0}}));
    // One member was in the library before, so the names run from "#1" to "#20001".
    ASSERT_EQ(editor.IconNames.size(), count + 1);
    EXPECT_EQ(editor.IconNames.back(), QStringLiteral("#%1").arg(count + 1));
    TPEResourceReader reader;
    ASSERT_TRUE(reader.Open(library));
    const auto group = ReadIconGroup(*reader.Load(TResId::Number(RT_GROUP_ICON), TResId::Number(2)));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->size(), size_t(count));
    // Member 1 belongs to the first icon, so entry i must refer to member i + 2, without gaps or
    // repeats.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ((*group)[size_t(i)].Id, i + 2);
    EXPECT_EQ(reader.Load(TResId::Number(RT_ICON), TResId::Number(count + 1)), QByteArray("abcd"));
}

TEST(ResourceEditor, NamesFollowTheOrderOfTheGroups)
{
    const QString folder = test::NewTempFolder();
    const QString library = NewLibrary(folder, "lib.icl");
    const QString icon =
        WriteFile(folder, "a.ico", test::MakeIconFile(false, {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32}}));
    // Longer than the 255 characters that a single length byte can express.
    const QString longName(300, u'x');
    // Listed in another order than the groups take in the file, so names written in list order
    // would end up on the wrong icons.
    const TAddArray list = {{icon, "name of B", "B", 0},
                            {icon, "name of #10", "#10", 0},
                            {icon, longName, "A", 0},
                            {icon, "name of #9", "#9", 0},
                            {icon, "name of aa", "aa", 0}};
    TResourceEditor editor(library);
    ASSERT_TRUE(editor.AddIcons(list));
    ASSERT_TRUE(editor.AddNames(list));
    TIcoExtract extract(library, false);
    ASSERT_EQ(extract.IconNumber(), 5);
    // String names come before numbers. Strings sort by character code, which puts "B" before
    // "aa", and numbers by value, which puts 9 before 10. The long name is cut to 255 characters.
    const QStringList expected = {longName.left(255), "name of B", "name of aa", "name of #9", "name of #10"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(extract.GetName(i), expected[i]) << extract.GetResName(i).toStdString();
    const QByteArray names = NamesResource(library);
    EXPECT_EQ(names.left(4), QByteArray("\3ICL"));
    // The marker takes four bytes, so byte 4 is the length of the first name.
    EXPECT_EQ(uint8_t(names[4]), 255);

    // An empty list writes nothing.
    const QByteArray before = test::ReadAll(library);
    EXPECT_FALSE(editor.AddNames({}));
    EXPECT_EQ(test::ReadAll(library), before);
}

TEST(ResourceEditor, FileThatCannotBeAddedFailsTheWholeAdd)
{
    const QString folder = test::NewTempFolder();
    const QString library = NewLibrary(folder, "lib.icl");
    const QByteArray good = test::MakeIconFile(false, {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32}});
    const QString icon = WriteFile(folder, "a.ico", good);
    ASSERT_TRUE(TResourceEditor(library).AddIcons({{icon, "A", "#1", 0}}));
    // Every failed add below is measured against these bytes.
    const QByteArray before = test::ReadAll(library);

    QByteArray pastEnd = good;
    // Byte 18 is the lowest byte of the first image's offset. Moving the start to 240 with the
    // size unchanged makes the image run past the end of the file.
    pastEnd[6 + 12] = char(0xF0);
    QByteArray tooMany = good;
    // The directory now claims nine images, though the file holds one.
    tooMany[4] = 9;
    // In order: a file that does not exist, a cursor file offered as an icon, an image past the
    // end, too many images claimed, and a file shorter than the six-byte header.
    const QStringList bad = {
        folder + "/missing.ico",
        WriteFile(folder, "cursor.cur", test::MakeIconFile(true, {{test::MakeBitmapImage(16, 2), 16, 16, 1, 1}})),
        WriteFile(folder, "past.ico", pastEnd), WriteFile(folder, "many.ico", tooMany),
        WriteFile(folder, "short.ico", good.left(5))};
    for (const QString& file : bad) {
        SCOPED_TRACE(file.toStdString());
        TResourceEditor editor(library);
        // The valid icon comes first, so this also shows that an entry accepted earlier is not
        // written once a later one fails.
        EXPECT_FALSE(editor.AddIcons({{icon, "B", "#2", 0}, {file, "C", "#3", 0}}));
        EXPECT_EQ(test::ReadAll(library), before);
    }
    TResourceEditor named(library);
    // After "#" a number is required, so this resource name is refused although the icon file
    // itself is good.
    EXPECT_FALSE(named.AddIcons({{icon, "B", "#x", 0}}));
    EXPECT_FALSE(TResourceEditor(folder + "/missing.icl").DelIcons({{"#1", 0}}));
    EXPECT_EQ(test::ReadAll(library), before);
}

TEST(ResourceEditor, ReplacesTheIconOfAnExecutable)
{
    const QString installer = "/usr/share/nsis/Stubs/zlib-x86-unicode";
    // The stub and the tool belong to the machine, not to the tests, so without them the test is
    // skipped and does not fail.
    if (!QFileInfo::exists(installer) || !test::HaveTool("wrestool"))
        GTEST_SKIP() << "nsis stubs or wrestool missing";
    const QString folder = test::NewTempFolder();
    const QString exe = folder + "/setup.exe";
    ASSERT_TRUE(QFile::copy(installer, exe));
    TPEResourceReader reader;
    ASSERT_TRUE(reader.Open(exe));
    // Loaded before the edits, to be compared with the same dialog after the file has been
    // rewritten twice.
    const auto dialog = reader.Load(TResId::Number(5), TResId::Number(102));
    reader.Close();
    const std::vector<test::TIconFileImage> images = {{Png(256, 256, 1), 0, 0, 1, 32},
                                                      {test::MakeBitmapImage(32, 2), 32, 32, 1, 32}};
    const QString icon = WriteFile(folder, "new.ico", test::MakeIconFile(false, images));

    TResourceEditor remove(exe);
    // The language, 1033, is given along with the name. Deleting the group also has to remove its
    // member images, which the next check confirms by finding no type 3 entries.
    ASSERT_TRUE(remove.DelIcons({{"#103", 1033}}));
    EXPECT_TRUE(WrestoolListing(exe).filter("--type=3 ").isEmpty());
    // With the old members gone, numbering starts at 1 again, so the two new images become members
    // 1 and 2 in the group's language.
    TResourceEditor add(exe);
    ASSERT_TRUE(add.AddIcons({{icon, "", "#103", 1033}}));
    const QStringList listing = WrestoolListing(exe);
    EXPECT_TRUE(listing.contains("--type=14 --name=103 --language=1033"));
    EXPECT_TRUE(listing.contains("--type=3 --name=1 --language=1033"));
    EXPECT_TRUE(listing.contains("--type=3 --name=2 --language=1033"));
    // Resources other than icons must survive both rewrites: all nine dialogs are still listed,
    // and the one loaded earlier is unchanged.
    EXPECT_EQ(listing.filter("--type=5 ").size(), 9);
    ASSERT_TRUE(reader.Open(exe));
    EXPECT_EQ(reader.Load(TResId::Number(5), TResId::Number(102)), dialog);
    reader.Close();
    TIcoExtract extract(exe, false);
    ASSERT_EQ(extract.IconNumber(), 1);
    ASSERT_TRUE(extract.Extract(0, folder + "/out.ico"));
    const auto back = ParseIconFile(test::ReadAll(folder + "/out.ico"));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Data, images[0].Data);
    EXPECT_EQ(back[1].Data, images[1].Data);
}

TEST(ResourceEditor, EditsApplyInOneRewriteOrNotAtAll)
{
    const QString folder = test::NewTempFolder();
    const QString a = WriteFile(
        folder, "a.ico",
        test::MakeIconFile(false, {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32}, {Png(256, 256, 2), 0, 0, 1, 32}}));
    const QString b =
        WriteFile(folder, "b.ico", test::MakeIconFile(false, {{test::MakeBitmapImage(32, 3), 32, 32, 1, 32}}));
    const QString library = NewLibrary(folder, "lib.icl");
    const TAddArray three = {{a, "First", "#1", 0}, {b, "Second", "#2", 0}, {a, "Third", "#3", 0}};
    TResourceEditor editor(library);
    StepCounter progress;
    editor.FProgress = &progress;
    // A deletion of a group the file does not hold (an item added and deleted unsaved)
    // still lets the save succeed.
    ASSERT_TRUE(editor.ApplyEdits({{"#4", 0}}, three, three, true));
    // One step for the deletion, even though it finds nothing, and one for each of the three
    // files.
    EXPECT_EQ(progress.Steps, 4);
    TIcoExtract extract(library, false);
    ASSERT_EQ(extract.IconNumber(), 3);
    EXPECT_EQ(extract.GetName(2), "Third");
    EXPECT_EQ(extract.GetResCount(0), 2);
    // The state that the failing edit below must leave untouched.
    const QByteArray saved = test::ReadAll(library);

    // One file that cannot be added leaves the deletion undone and the names as they were.
    const QString broken = WriteFile(folder, "broken.ico", test::ReadAll(a).left(30));
    TResourceEditor failing(library);
    // The deletion of "#1" would work by itself. It must not reach the file, because the addition
    // in the same call fails.
    EXPECT_FALSE(failing.ApplyEdits({{"#1", 0}}, {{broken, "X", "#1", 0}}, {{"", "X", "#1", 0}}, true));
    EXPECT_EQ(test::ReadAll(library), saved);

    // A library whose groups were all deleted loses its names resource and still saves.
    TResourceEditor emptying(library);
    // Nothing is added and no names are given, so the names resource has to be removed and not
    // merely left with its old content.
    ASSERT_TRUE(emptying.ApplyEdits({{"#1", 0}, {"#2", 0}, {"#3", 0}}, {}, {}, true));
    EXPECT_TRUE(NamesResource(library).isEmpty());
    TIcoExtract none(library, false);
    EXPECT_EQ(none.IconNumber(), 0);
    if (test::HaveTool("wrestool")) {
        EXPECT_TRUE(WrestoolListing(library).filter("--type=").isEmpty());
    }
}

TEST(ResourceEditor, EditsOfAProgramWriteNoNamesResource)
{
    const QString installer = "/usr/share/nsis/Stubs/zlib-x86-unicode";
    if (!QFileInfo::exists(installer) || !test::HaveTool("wrestool"))
        GTEST_SKIP() << "nsis stubs or wrestool missing";
    const QString folder = test::NewTempFolder();
    const QString exe = folder + "/setup.exe";
    ASSERT_TRUE(QFile::copy(installer, exe));
    const QString icon = WriteFile(folder, "new.ico", test::MakeIconFile(false, {{Png(48, 48, 1), 48, 48, 1, 32}}));
    TResourceEditor editor(exe);
    // The group is deleted and added again under the same name and language in a single call. A
    // names list is passed too, but the last argument is false, so none of it may be written.
    ASSERT_TRUE(editor.ApplyEdits({{"#103", 1033}}, {{icon, "", "#103", 1033}}, {{icon, "", "#103", 1033}}, false));
    const QStringList listing = WrestoolListing(exe);
    EXPECT_TRUE(listing.contains("--type=14 --name=103 --language=1033"));
    EXPECT_TRUE(listing.filter("--type=301 ").isEmpty());
    // Checked a second time through the reader, independently of wrestool's listing.
    EXPECT_TRUE(NamesResource(exe).isEmpty());
}

} // namespace velto
