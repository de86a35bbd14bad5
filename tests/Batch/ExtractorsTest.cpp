/*
 * Builds icon and cursor containers at run time (32- and 64-bit DLLs, 16-bit libraries, Macintosh
 * resource forks and their wrappers), runs the extractors over them and compares lists, files and
 * loaded documents with what independent tools make of the same data. Pictures become icon files,
 * those become resources, and the extracted result is read back through icotool, wrestool, Pillow
 * or the document classes. Helpers report failure as an empty or unmistakable value, so a missing
 * result does not pass for a match. Tests write to fresh temporary folders and skip when a tool
 * they need is absent. Document formats have to be registered before a test loads through them.
 */
#include "Batch/Extractors.h"
#include "Batch/MyExtract.h"
#include "Formats/MultiImageIO.h"
#include "Model/DocumentIO.h"
#include "Model/VTIcon.h"
#include "Platform/PngCodec.h"
#include "Platform/TemplateLibrary.h"
#include "Services/Core/DialogService.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

namespace velto {

namespace {

// One answer covers the whole tool set: a test skips if one of the four is missing, even where it
// uses just some of them. Checks that need no tool therefore belong before this call, as in
// UnusableSources.
bool HaveFixtureTools()
{
    return test::HaveTool("x86_64-w64-mingw32-windres") && test::HaveTool("i686-w64-mingw32-windres") &&
           test::HaveTool("icotool") && test::HaveTool("wrestool");
}

// A picture with the given number of opaque colours (0: every colour and alpha), so
// that icotool picks 1-, 4-, 8- or 32-bit images.
QString WritePicture(const QString& path, int side, int colours, uint32_t seed)
{
    // With 0 colours the random bitmap is kept as it is, and otherwise every pixel is overwritten
    // below.
    TGPBitmap bitmap = test::RandomBitmap(side, side, seed);
    // The colour index is (7x + 3y + seed) mod colours. With 2 colours and seed 1, pixel (0,0) has
    // index 1 and becomes 0xFF1F0D07, while (1,0) has index 8 mod 2 = 0 and becomes black. The
    // multiplier is odd, so different indexes give different 24-bit colours, and products above 24
    // bits run into the alpha byte, which the OR sets to 0xFF anyway.
    if (colours > 0)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                bitmap.ScanLine(y)[x] = 0xFF000000u | (uint32_t((x * 7 + y * 3 + int(seed)) % colours) * 0x1F0D07u);
    QByteArray png;
    TPngCodec::Encode(bitmap, png);
    test::WriteAll(path, png);
    return path;
}

// Returns the icon's path, or an empty string when icotool fails. The order 16, 32, 48, 24
// matters: tests index images by it, erase members by it, and count on a narrower image following
// the 48-pixel one when they check thumbnails. The file holds four images, or five with the PNG.
QString MakeIcon(const QString& folder, const QString& name, uint32_t seed, bool withPng)
{
    const QString path = folder + "/" + name + ".ico";
    QStringList args = {"-c",
                        "-o",
                        path,
                        WritePicture(folder + "/" + name + "16.png", 16, 2, seed),
                        WritePicture(folder + "/" + name + "32.png", 32, 12, seed),
                        WritePicture(folder + "/" + name + "48.png", 48, 200, seed),
                        WritePicture(folder + "/" + name + "24.png", 24, 0, seed)};
    // The -r option makes icotool store the 256-pixel picture as PNG data instead of converting it
    // to a bitmap, so both storage forms occur in one group.
    if (withPng)
        args << "-r" << WritePicture(folder + "/" + name + "256.png", 256, 3, seed);
    return test::RunTool("icotool", args) == 0 ? path : QString();
}

// Gives the images the hot spot (x, y), which need not lie inside them: one test uses y = 300 on a
// 32-pixel cursor to need more than one byte. Returns an empty string when icotool fails.
QString MakeCursor(const QString& folder, const QString& name, int x, int y, uint32_t seed, bool withPng)
{
    const QString path = folder + "/" + name + ".cur";
    QStringList args = {"-c",
                        "--cursor",
                        "-X",
                        QString::number(x),
                        "-Y",
                        QString::number(y),
                        "-o",
                        path,
                        WritePicture(folder + "/" + name + "c32.png", 32, 0, seed)};
    // The 64-pixel image is stored as a PNG and is the larger of the two, which decides what
    // Pillow picks and what the thumbnail shows.
    if (withPng)
        args << "-r" << WritePicture(folder + "/" + name + "c64.png", 64, 5, seed);
    return test::RunTool("icotool", args) == 0 ? path : QString();
}

// A library with numbered and named icon groups in two languages, bitmap and PNG
// cursors and a library names resource.
QString BuildLibrary(const QString& folder, bool is64)
{
    // Icon "a" has five images including a PNG, "b" has four. Cursor "c1" is a bitmap, and "c2"
    // adds a PNG and a hot spot at x = 40, outside its 32-pixel image but inside the 64-pixel one.
    const QString a = MakeIcon(folder, "a", 1, true);
    const QString b = MakeIcon(folder, "b", 2, false);
    const QString c1 = MakeCursor(folder, "c1", 3, 4, 5, false);
    const QString c2 = MakeCursor(folder, "c2", 40, 2, 6, true);
    if (a.isEmpty() || b.isEmpty() || c1.isEmpty() || c2.isEmpty())
        return {};
    // Each string is preceded by its length. The explicit size of 17 is 4 + 6 + 7 bytes, so the
    // zero at the end of the literal is not written.
    test::WriteAll(folder + "/names.bin", QByteArray("\3ICL\5First\6Second\0", 17));
    // Icon "b" is used twice, as "Named" and as number 5 in the second language, which makes three
    // icon groups from two files. A language is stored as primary + 1024 * sublanguage, so the two
    // LANGUAGE lines give 1033 and 1036.
    const QString script = QString("LANGUAGE 9, 1\n"
                                   "1 ICON \"%1\"\n"
                                   "Named ICON \"%2\"\n"
                                   "20 CURSOR \"%3\"\n"
                                   "Arrow CURSOR \"%4\"\n"
                                   "1 301 \"%5\"\n"
                                   "LANGUAGE 12, 1\n"
                                   "5 ICON \"%2\"\n")
                               .arg(a, b, c1, c2, folder + "/names.bin");
    return test::BuildResourceDll(folder, is64 ? "lib64" : "lib32", script, is64);
}

// Dropping empty parts keeps the final line break from counting as an entry, so the size of an
// icotool listing equals its number of images.
QStringList Lines(const QByteArray& out)
{
    return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
}

// wrestool's listing of one type as (name, language) pairs.
QStringList WrestoolGroups(const QString& file, int type)
{
    // A failed run gives one entry that no extractor would produce, so it cannot match an empty
    // list of ours.
    QByteArray out;
    if (test::RunTool("wrestool", {"-l", QString("--type=%1").arg(type), file}, &out) != 0)
        return {"wrestool failed"};
    // Static, so that the pattern is compiled once for all calls.
    static const QRegularExpression line(R"(--name=(\S+) --language=(\d+))");
    QStringList groups;
    for (const QString& row : Lines(out)) {
        const auto match = line.match(row);
        QString name = match.captured(1);
        // wrestool quotes textual names and prints numbers bare, while GetResName marks numbers
        // with '#'. So 'NAMED' becomes NAMED and 1 becomes #1, and with the language added the
        // entries read "NAMED 1033" and "#1 1033".
        name = name.startsWith('\'') ? name.mid(1, name.size() - 2) : "#" + name;
        groups << name + " " + match.captured(2);
    }
    return groups;
}

// Writes the same "name language" form as WrestoolGroups, so that both the content and the order
// of the lists are compared. An IconNumber of -1, for an unusable file, gives an empty list.
QStringList OurGroups(const TMultiImageExrtactor& extractor)
{
    QStringList groups;
    for (int i = 0; i < extractor.IconNumber(); ++i)
        groups << extractor.GetResName(i) + " " + QString::number(extractor.GetLangID(i));
    return groups;
}

// One line per image with its size and depth, and for cursors the hot spot. The failure entry
// contains the file name, so two different files that both fail still compare unequal.
QStringList IcotoolList(const QString& file)
{
    QByteArray out;
    if (test::RunTool("icotool", {"-l", file}, &out) != 0)
        return {"icotool failed on " + file};
    return Lines(out);
}

// The images icotool decodes from a file, in order, as bitmaps.
std::vector<TGPBitmap> IcotoolPixels(const QString& file)
{
    // A new folder for each call keeps pictures of an earlier file out of the list.
    const QString folder = test::NewTempFolder();
    std::vector<TGPBitmap> images;
    test::RunTool("icotool", {"-x", "-o", folder, file});
    QDir dir(folder);
    // Sorting by name gives the image order because icotool puts the image's index in the file
    // name; that holds up to nine images, and the built fixtures have at most five.
    for (const QString& name : dir.entryList({"*.png"}, QDir::Files, QDir::Name)) {
        // A picture that cannot be decoded is left out, which shortens the list and so shows up as
        // a size difference in SamePixels.
        const auto bitmap = TPngCodec::Decode(test::ReadAll(dir.filePath(name)));
        if (bitmap)
            images.push_back(*bitmap);
    }
    return images;
}

// Two empty lists count as different: otherwise two files that icotool could not decode would pass
// as equal.
bool SamePixels(const std::vector<TGPBitmap>& a, const std::vector<TGPBitmap>& b)
{
    if (a.size() != b.size() || a.empty())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!test::SameArgb(a[i], b[i]))
            return false;
    return true;
}

// Pillow's decoding of the image it picks from an icon or cursor, as RGBA bytes.
QByteArray PillowRgba(const QString& file)
{
    // The script prints the picture's size and a SHA-1 of its pixels, so equal text means equal
    // pictures. If Pillow is missing or refuses the file nothing is printed, and the caller takes
    // an empty result as "cannot be compared".
    QByteArray out;
    test::RunTool("/usr/bin/python3",
                  {"-c",
                   "import sys,hashlib\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGBA')\n"
                   "print(im.size, hashlib.sha1(im.tobytes()).hexdigest())",
                   file},
                  &out);
    return out;
}

// Translates our name form back for the command line: "#1" is passed as 1 and "NAMED" unchanged.
// wrestool writes to its standard output, which is then saved to the target. Returns an empty
// string when wrestool fails.
QString WrestoolExtract(const QString& file, int type, const QString& resName, uint16_t language, const QString& target)
{
    const QString name = resName.startsWith('#') ? resName.mid(1) : resName;
    QByteArray out;
    if (test::RunTool(
            "wrestool",
            {"-x", QString("--type=%1").arg(type), "--name=" + name, QString("--language=%1").arg(language), file},
            &out) != 0)
        return {};
    test::WriteAll(target, out);
    return target;
}

// Compares our list and files with wrestool's; returns the number of cursors whose
// pixels could be compared.
int CompareWithWrestool(const QString& file, const QString& folder)
{
    int cursorsCompared = 0;
    TIcoExtract icons(file, false);
    // Types 14 and 12 are the Windows resource types for icon groups and cursor groups. Comparing
    // the lists first shows that index i means the same group on both sides.
    EXPECT_EQ(OurGroups(icons), WrestoolGroups(file, 14)) << file.toStdString();
    for (int i = 0; i < icons.IconNumber(); ++i) {
        const QString ours = folder + QString("/icon%1.ico").arg(i);
        // A group that fails is recorded and skipped, so the remaining groups are still compared.
        if (!icons.Extract(i, ours)) {
            ADD_FAILURE() << "icon " << i;
            continue;
        }
        const QString theirs =
            WrestoolExtract(file, 14, icons.GetResName(i), icons.GetLangID(i), folder + QString("/w%1.ico").arg(i));
        if (theirs.isEmpty()) {
            ADD_FAILURE() << "wrestool " << i;
            continue;
        }
        EXPECT_EQ(IcotoolList(ours), IcotoolList(theirs)) << i;
        EXPECT_TRUE(SamePixels(IcotoolPixels(ours), IcotoolPixels(theirs))) << i;
        // The count taken from the group directory has to agree with the images really written to
        // the file.
        EXPECT_EQ(icons.GetResCount(i), IcotoolList(ours).size());
    }
    TCursorExtract cursors(file, false);
    EXPECT_EQ(OurGroups(cursors), WrestoolGroups(file, 12));
    for (int i = 0; i < cursors.IconNumber(); ++i) {
        const QString ours = folder + QString("/cursor%1.cur").arg(i);
        if (!cursors.Extract(i, ours)) {
            ADD_FAILURE() << "cursor " << i;
            continue;
        }
        const QString theirs =
            WrestoolExtract(file, 12, cursors.GetResName(i), cursors.GetLangID(i), folder + QString("/w%1.cur").arg(i));
        if (theirs.isEmpty()) {
            ADD_FAILURE() << "wrestool " << i;
            continue;
        }
        // wrestool counts the hot-spot prefix in its directory's byte counts, which
        // icotool refuses; Pillow reads both, as long as the image it picks is no PNG.
        const QByteArray expected = PillowRgba(theirs);
        // An empty answer for wrestool's file means there is no reference, so the cursor is not
        // counted. When there is one, a failure on our file gives an empty string and the
        // comparison fails.
        if (!expected.isEmpty()) {
            EXPECT_EQ(PillowRgba(ours), expected) << i;
            ++cursorsCompared;
        }
    }
    return cursorsCompared;
}

} // namespace

// Checks the extractors on a library whose contents are known, in both executable layouts, first
// against wrestool and then against the source files.
TEST(Extractors, BuiltLibrariesMatchWrestool)
{
    if (!HaveFixtureTools())
        GTEST_SKIP() << "mingw-w64 or icoutils missing";
    const QString folder = test::NewTempFolder();
    for (bool is64 : {false, true}) {
        const QString dll = BuildLibrary(folder, is64);
        ASSERT_FALSE(dll.isEmpty());
        // Of the two cursors just "c1" can be compared: the image Pillow picks from "c2" is its
        // 64-pixel PNG.
        EXPECT_EQ(CompareWithWrestool(dll, folder), 1);

        TIcoExtract icons(dll, false);
        ASSERT_EQ(icons.IconNumber(), 3);
        // Named resources are enumerated before numbered ones, so "Named" comes first although the
        // script has it second. The name is stored in upper case.
        EXPECT_EQ(icons.GetResName(0), "NAMED");
        EXPECT_EQ(icons.GetResName(1), "#1");
        // Index 2 is group 5, the one under LANGUAGE 12, 1: 12 + 1024 = 1036.
        EXPECT_EQ(icons.GetLangID(2), 1036);
        EXPECT_EQ(icons.GetResCount(1), 5);
        // Display names follow the groups in enumeration order.
        EXPECT_EQ(icons.GetName(0), "First");
        EXPECT_EQ(icons.GetName(1), "Second");
        // There are two names for three groups, so the third has none. Index 3 is past the last
        // group and also gives an empty name instead of an error.
        EXPECT_EQ(icons.GetName(2), "");
        EXPECT_EQ(icons.GetName(3), "");
        EXPECT_EQ(icons.GetResCount(-1), 0);

        // The cursors come back as their source files were: same images, same hot spots.
        TCursorExtract cursors(dll, false);
        ASSERT_EQ(cursors.IconNumber(), 2);
        EXPECT_EQ(cursors.GetName(0), "") << "the names resource is an icon library's";
        for (int i = 0; i < 2; ++i) {
            const QString out = folder + QString("/back%1.cur").arg(i);
            ASSERT_TRUE(cursors.Extract(i, out));
            // The resource name tells which source file the cursor came from, so the check does
            // not depend on the order of enumeration.
            const QString source = folder + (cursors.GetResName(i) == "ARROW" ? "/c2.cur" : "/c1.cur");
            EXPECT_EQ(IcotoolList(out), IcotoolList(source));
            EXPECT_TRUE(SamePixels(IcotoolPixels(out), IcotoolPixels(source)));
        }
    }
}

// Runs the same comparison on installer stubs found on the machine, which were not produced by the
// fixture builder. The number of comparable cursors is ignored here because the stubs' contents
// are not under the test's control.
TEST(Extractors, NsisStubsMatchWrestool)
{
    if (!HaveFixtureTools())
        GTEST_SKIP() << "icoutils missing";
    const QString folder = test::NewTempFolder();
    int checked = 0;
    for (const char* installer : {"/usr/share/nsis/Stubs/zlib-x86-unicode", "/usr/share/nsis/Stubs/zlib-amd64-unicode",
                                  "/usr/share/nsis/Stubs/lzma_solid-x86-ansi"}) {
        // Stubs are optional one by one. The test is reported as skipped, not passed, when none
        // was present.
        if (!QFile::exists(installer))
            continue;
        CompareWithWrestool(installer, folder);
        EXPECT_EQ(TIcoExtract(installer, false).IconNumber(), 1);
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "nsis stubs missing";
}

TEST(Extractors, LibraryNamesNeedTheirMarker)
{
    if (!HaveFixtureTools())
        GTEST_SKIP() << "mingw-w64 or icoutils missing";
    const QString folder = test::NewTempFolder();
    const QString icon = MakeIcon(folder, "n", 7, false);
    struct TCase {
        QByteArray Names;
        QStringList Expected;
    };
    // Names are assigned to the three groups in order, and a fourth is ignored. The marker is
    // case-sensitive. A zero length ends the list: in the fifth case "B" does not reach the third
    // group. In the sixth, \11 is octal for 9, more than the bytes left, so that name is dropped
    // while "A" stays. The last case has a length of 3 and single-byte characters, which come back
    // as accented letters.
    const TCase cases[] = {
        {QByteArray("\3ICL\1A\1B\1C\1D", 12), {"A", "B", "C"}},
        {QByteArray("\3icl\1A\1B", 8), {"", "", ""}},
        {QByteArray("\3CUL\1A", 6), {"", "", ""}},
        {QByteArray("\3ICL\1A", 6), {"A", "", ""}},
        {QByteArray("\3ICL\1A\0\1B", 9), {"A", "", ""}},
        {QByteArray("\3ICL\1A\11B", 9), {"A", "", ""}},
        {QByteArray("\3ICL\3\xe9t\xe9", 8), {QString::fromUtf8("\xc3\xa9t\xc3\xa9"), "", ""}},
    };
    int n = 0;
    for (const TCase& c : cases) {
        test::WriteAll(folder + "/names.bin", c.Names);
        // The same icon fills three groups, so there are more groups than names in most cases. The
        // counter gives each case a DLL of its own.
        const QString dll = test::BuildResourceDll(
            folder, QString("names%1").arg(n++),
            QString("1 ICON \"%1\"\n2 ICON \"%1\"\n3 ICON \"%1\"\n1 301 \"%2\"\n").arg(icon, folder + "/names.bin"),
            true);
        ASSERT_FALSE(dll.isEmpty());
        TIcoExtract icons(dll, false);
        ASSERT_EQ(icons.IconNumber(), 3);
        QStringList names;
        for (int i = 0; i < 3; ++i)
            names << icons.GetName(i);
        EXPECT_EQ(names, c.Expected) << c.Names.toHex().constData();
    }
}

// Fixes what IconNumber reports for input that is no library of the expected kind: -1 from the
// 32/64-bit extractors for a file they cannot load, 0 from the 16-bit and Macintosh ones. A caller
// that loops up to IconNumber does nothing in either case.
TEST(Extractors, UnusableSources)
{
    const QString folder = test::NewTempFolder();
    test::WriteAll(folder + "/text.dll", "not an executable at all, just some text");
    EXPECT_EQ(TIcoExtract(folder + "/text.dll", false).IconNumber(), -1);
    EXPECT_EQ(TCursorExtract(folder + "/missing.dll", false).IconNumber(), -1);
    EXPECT_EQ(TWin16IcoExtract(folder + "/missing.exe", false).IconNumber(), 0);
    EXPECT_EQ(TMacIcoExtract(folder + "/missing.rsrc", false).IconNumber(), 0);
    EXPECT_EQ(TMacIcoExtract(folder + "/text.dll", false).IconNumber(), 0);

    if (!HaveFixtureTools())
        GTEST_SKIP() << "mingw-w64 missing";
    // Groups with no image or the wrong type word are not listed.
    QByteArray empty("\0\0\1\0\0\0", 6);
    // The single entry is complete (6 header bytes and 14 for the entry make 20), so the type word
    // 2, which marks cursors, is what keeps the group out of the icon list.
    QByteArray wrongType("\0\0\2\0\1\0\x10\x10\0\0\1\0\x20\0\x10\0\0\0\1\0", 20);
    test::WriteAll(folder + "/empty.bin", empty);
    test::WriteAll(folder + "/wrong.bin", wrongType);
    // Writing the type as the number 14 makes windres store the bytes unchanged; the ICON keyword
    // would expect an icon file and build the group itself.
    const QString dll = test::BuildResourceDll(
        folder, "bad", QString("1 14 \"%1\"\n2 14 \"%2\"\n").arg(folder + "/empty.bin", folder + "/wrong.bin"), false);
    ASSERT_FALSE(dll.isEmpty());
    TIcoExtract icons(dll, false);
    EXPECT_EQ(icons.IconNumber(), 0);
    // With no group listed, index 0 is out of range, and the refused call must not create the
    // target either.
    EXPECT_FALSE(icons.Extract(0, folder + "/out.ico"));
    EXPECT_FALSE(QFile::exists(folder + "/out.ico"));
}

TEST(Extractors, GroupsSharingOneLargeDataBlockAreListedFromTheirHeaders)
{
    // Two thousand icon groups whose entries all name one 16 MB block: listing them
    // needs the 6-byte header of each, not the whole block each time.
    const uint32_t groups = 2000;
    // 16u << 20 is 16777216 bytes. Reading the block once for each of the 2000 groups would come
    // to about 32 GB, which is what makes a listing that reads whole blocks noticeable here.
    const QByteArray file = test::SharedBlockIconLibrary(groups, 16u << 20);
    const QString path = test::NewTempFolder() + "/shared.dll";
    ASSERT_TRUE(test::WriteAll(path, file));

    TIcoExtract icons(path, false);
    ASSERT_EQ(icons.IconNumber(), int(groups));
    EXPECT_EQ(icons.GetResName(int(groups) - 1), QStringLiteral("#%1").arg(groups));
    EXPECT_EQ(icons.GetResCount(0), 1);
}

// Extraction either writes a complete file or leaves the target as it was, whatever the cause:
// missing members, a bad index, a missing folder, or a name or language that does not exist.
TEST(Extractors, FailedExtractionLeavesNoFile)
{
    if (!HaveFixtureTools())
        GTEST_SKIP() << "mingw-w64 or icoutils missing";
    const QString folder = test::NewTempFolder();
    const QString icon = MakeIcon(folder, "f", 9, false);
    // Group 2 names members that do not exist.
    QByteArray orphan("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\x10\0\0\0\x63\0", 20);
    // The entry names member 0x63 = 99, while the real icon's four members take low numbers, so
    // the group is listed but none of its images can be found.
    test::WriteAll(folder + "/orphan.bin", orphan);
    const QString dll = test::BuildResourceDll(
        folder, "orphan", QString("1 ICON \"%1\"\n2 14 \"%2\"\n").arg(icon, folder + "/orphan.bin"), true);
    ASSERT_FALSE(dll.isEmpty());
    TIcoExtract icons(dll, false);
    ASSERT_EQ(icons.IconNumber(), 2);
    const QString target = folder + "/kept.ico";
    // The target exists beforehand, so a version that opened it for writing before finding the
    // members would lose these contents.
    test::WriteAll(target, "old contents");
    EXPECT_FALSE(icons.Extract(1, target));
    EXPECT_EQ(test::ReadAll(target), QByteArray("old contents"));
    EXPECT_FALSE(icons.Extract(7, target));
    EXPECT_FALSE(icons.Extract(0, folder + "/no/such/folder/x.ico"));
    // First a language the library does not have, then a name with a stray letter after the
    // number: "#1x" must not be read as "#1".
    EXPECT_FALSE(ExtractIconFromFile(dll, folder + "/x.ico", "#1", 1234));
    EXPECT_FALSE(ExtractIconFromFile(dll, folder + "/x.ico", "#1x", 1033));
    EXPECT_FALSE(QFile::exists(folder + "/x.ico"));
    // The same target is now replaced, and it holds the four images of the source icon.
    EXPECT_TRUE(icons.Extract(0, target));
    EXPECT_EQ(IcotoolList(target).size(), 4);
    // The trailing wildcard and the Hidden flag would also find a temporary file left beside the
    // target by the failed or the successful calls.
    const QStringList leftovers = QDir(folder).entryList({"kept.ico*"}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(leftovers, QStringList{"kept.ico"});
}

TEST(Extractors, MembersFallBackToTheirFirstLanguage)
{
    if (!HaveFixtureTools())
        GTEST_SKIP() << "mingw-w64 or icoutils missing";
    const QString folder = test::NewTempFolder();
    const QString icon = MakeIcon(folder, "l", 4, false);
    // Group 1 of icon "l" names members 1 to 4, which windres stores in English; a
    // German copy of that group finds them only through the fallback.
    const QString english = test::BuildResourceDll(folder, "english", QString("1 ICON \"%1\"\n").arg(icon), true);
    ASSERT_FALSE(english.isEmpty());
    QByteArray group;
    // With --raw wrestool gives the group directory as stored in the library, not an icon file
    // made from it, so it can be put unchanged into a second library.
    ASSERT_EQ(test::RunTool("wrestool", {"-x", "--raw", "--type=14", "--name=1", english}, &group), 0);
    test::WriteAll(folder + "/group.bin", group);
    // Group 2 is stored as German, 7 + 1024 = 1031, and no member exists in that language. The
    // copied directory fits because windres numbers the members of the same icon alike in both
    // libraries.
    const QString dll = test::BuildResourceDll(
        folder, "mixed",
        QString("LANGUAGE 9, 1\n1 ICON \"%1\"\nLANGUAGE 7, 1\n2 14 \"%2\"\n").arg(icon, folder + "/group.bin"), true);
    ASSERT_FALSE(dll.isEmpty());
    TIcoExtract icons(dll, false);
    ASSERT_EQ(icons.IconNumber(), 2);
    EXPECT_EQ(icons.GetLangID(1), 1031);
    const QString out = folder + "/german.ico";
    ASSERT_TRUE(icons.Extract(1, out));
    // The result is compared with the source icon, so finding some of the members would not be
    // enough.
    EXPECT_EQ(IcotoolList(out), IcotoolList(icon));
    EXPECT_TRUE(SamePixels(IcotoolPixels(out), IcotoolPixels(icon)));
}

// Feeds 96 damaged copies of one library to both extractors. An operation may succeed or fail, but
// a failed extraction must leave no file and a successful one must contain image data.
TEST(Extractors, TruncatedAndDamagedLibrariesFailCleanly)
{
    if (!HaveFixtureTools())
        GTEST_SKIP() << "mingw-w64 or icoutils missing";
    const QString folder = test::NewTempFolder();
    const QString dll = BuildLibrary(folder, true);
    ASSERT_FALSE(dll.isEmpty());
    const QByteArray full = test::ReadAll(dll);
    const QString damagedPath = folder + "/damaged.dll";
    const QString out = folder + "/out.ico";
    int extracted = 0;
    for (int round = 0; round < 96; ++round) {
        QByteArray damaged = full;
        // Even rounds cut the file: round 0 leaves nothing, round 48 leaves half. Odd rounds
        // change up to eight bytes at positions computed from the round and k, so a failing round
        // can be repeated exactly. The XOR values 0x5A to 0x61 are nonzero, so each step changes
        // the byte it hits.
        if (round % 2 == 0) {
            damaged.truncate(full.size() * round / 96);
        } else {
            for (int k = 0; k < 8; ++k) {
                const qsizetype at = qsizetype((uint64_t(round) * 2654435761u + uint64_t(k) * 40503u) % full.size());
                damaged[at] = char(damaged[at] ^ (0x5A + k));
            }
        }
        ASSERT_TRUE(test::WriteAll(damagedPath, damaged));
        TIcoExtract icons(damagedPath, false);
        TCursorExtract cursors(damagedPath, false);
        // The initializer list needs one element type, so the cursor extractor is converted to its
        // base class and both run through the same checks.
        for (TIcoExtract* extractor : {&icons, static_cast<TIcoExtract*>(&cursors)})
            for (int i = 0; i < extractor->IconNumber(); ++i) {
                // Removing the last output first makes the existence check below speak for this
                // call alone.
                QFile::remove(out);
                if (extractor->Extract(i, out)) {
                    ++extracted;
                    // 22 bytes are the 6-byte header and one 16-byte directory entry, so a larger
                    // file holds at least some image data.
                    EXPECT_GT(QFileInfo(out).size(), 22);
                } else {
                    EXPECT_FALSE(QFile::exists(out));
                }
            }
    }
    // Without this the test would also pass if every damaged copy were refused outright.
    EXPECT_GT(extracted, 0);
}

} // namespace velto

namespace velto {

namespace {

struct TIcoImage {
    QByteArray Entry; // the 16-byte directory entry
    QByteArray Data;
};

// Expects a complete icon or cursor file, at least as long as its 6-byte header. For each
// directory entry it cuts out the data the entry points to: the size is at byte 8 and the offset
// at byte 12.
std::vector<TIcoImage> SplitIco(const QByteArray& file)
{
    std::vector<TIcoImage> images;
    const int count = uint8_t(file[4]) | (uint8_t(file[5]) << 8);
    for (int i = 0; i < count; ++i) {
        const QByteArray entry = file.mid(6 + 16 * i, 16);
        // Reads little-endian. Each byte is cast to uint8_t first, since a char of 0x80 or above
        // may be negative and would fill the upper bits when widened.
        auto u32 = [&entry](int at) {
            return uint32_t(uint8_t(entry[at])) | (uint32_t(uint8_t(entry[at + 1])) << 8) |
                   (uint32_t(uint8_t(entry[at + 2])) << 16) | (uint32_t(uint8_t(entry[at + 3])) << 24);
        };
        images.push_back({entry, file.mid(u32(12), u32(8))});
    }
    return images;
}

// Low byte first, as Windows formats need it: 300 is written as 2C 01. AppendBig16 is the opposite
// order for the Macintosh formats.
void Append16(QByteArray& bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// The resources a 16-bit icon library stores for an ".ico" (or ".cur") file: one
// group of the given number and its members numbered from firstMember.
std::vector<test::TNEResource> NEResourcesFor(const QByteArray& file, uint16_t group, uint16_t firstMember, bool cursor)
{
    // Turns 16-byte file entries into the 14-byte entries of a group resource, in which a member
    // number replaces the file offset. The group ends up first in the result and its members
    // follow in file order, which the tests rely on when they erase a member by position.
    std::vector<test::TNEResource> resources;
    QByteArray directory;
    Append16(directory, 0);
    Append16(directory, cursor ? 2 : 1);
    const std::vector<TIcoImage> images = SplitIco(file);
    Append16(directory, int(images.size()));
    uint16_t id = firstMember;
    for (const TIcoImage& image : images) {
        QByteArray member = image.Data;
        if (cursor) {
            // In a cursor file the hot spot is in the directory entry, but in a library it is the
            // first four bytes of the member. It is prepended before the size is taken, so the
            // size written to the group includes it.
            member.prepend(image.Entry.mid(4, 4)); // hot spot
            // The width is one byte in the file, where 0 stands for 256; the group has room for
            // the real number.
            const int side = uint8_t(image.Entry[0]) ? uint8_t(image.Entry[0]) : 256;
            Append16(directory, side);
            // A cursor group gives twice the height, because the stored bitmap has the colour
            // image and the mask one above the other.
            Append16(directory, side * 2);
            Append16(directory, 1);
            Append16(directory, 32);
        } else {
            directory += image.Entry.left(8);
        }
        // The 32-bit size is written as two words, the low one first.
        Append16(directory, int(member.size() & 0xFFFF));
        Append16(directory, int(member.size() >> 16));
        Append16(directory, id);
        // The directory gets the number before id is increased, and the member takes the same one,
        // so entry and member agree.
        resources.push_back({cursor ? RT_CURSOR : RT_ICON, id++, member, {}, {}});
    }
    // Inserted at the front after the loop, since the directory is complete just then.
    resources.insert(resources.begin(), {cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, group, directory, {}, {}});
    return resources;
}

} // namespace

// Takes one library with two icon groups and a cursor group through listing, names, extraction and
// loss of a member.
TEST(Extractors, SixteenBitLibraries)
{
    if (!HaveFixtureTools())
        GTEST_SKIP() << "icoutils missing";
    const QString folder = test::NewTempFolder();
    const QString a = MakeIcon(folder, "a", 11, false);
    const QString b = MakeIcon(folder, "b", 12, true);
    const QString c = MakeCursor(folder, "c", 7, 300, 13, false);
    // Members are found by number across the whole library, so each group gets a range of its own:
    // 1 to 4, 20 to 24, and 40 for the cursor.
    std::vector<test::TNEResource> resources = NEResourcesFor(test::ReadAll(a), 1, 1, false);
    for (const auto& more :
         {NEResourcesFor(test::ReadAll(b), 2, 20, false), NEResourcesFor(test::ReadAll(c), 3, 40, true)})
        resources.insert(resources.end(), more.begin(), more.end());

    // The shift sets the unit in which resource positions are counted: 16 bytes for 4 and 512 for
    // 9. Two values show that it is read from the file.
    for (int shift : {4, 9}) {
        const QString ne = folder + QString("/lib%1.icl").arg(shift);
        // The first string is the marker for an icon library, and the following ones are the names
        // of the groups in order.
        ASSERT_TRUE(test::WriteAll(ne, test::BuildNEFile(resources, {"ICL", "Alpha", "Beta"}, shift)));
        TWin16IcoExtract icons(ne, false);
        ASSERT_EQ(icons.IconNumber(), 2);
        EXPECT_EQ(icons.GetName(0), "Alpha");
        EXPECT_EQ(icons.GetName(1), "Beta");
        EXPECT_EQ(icons.GetResCount(0), 4);
        EXPECT_EQ(icons.GetResCount(1), 5);
        // Image 1 is the 32-pixel one, from the order in MakeIcon. A nonzero offset means that its
        // member was found.
        EXPECT_EQ(icons.GetVirtualIcons()[0].Images[1].Width, 32);
        EXPECT_GT(icons.GetVirtualIcons()[0].Images[1].Offset, 0u);
        for (int i = 0; i < 2; ++i) {
            const QString out = folder + QString("/ne%1.ico").arg(i);
            ASSERT_TRUE(icons.Extract(i, out));
            const QString source = i == 0 ? a : b;
            EXPECT_EQ(IcotoolList(out), IcotoolList(source));
            EXPECT_TRUE(SamePixels(IcotoolPixels(out), IcotoolPixels(source)));
            const QString theirs = WrestoolExtract(ne, 14, QString("#%1").arg(i + 1), 0, folder + "/wne.ico");
            EXPECT_TRUE(SamePixels(IcotoolPixels(out), IcotoolPixels(theirs)));
        }

        // A cursor group comes out as a cursor file with its hot spots.
        TWin16CursorExtract cursors(ne, false);
        ASSERT_EQ(cursors.IconNumber(), 1);
        EXPECT_EQ(cursors.GetName(0), "") << "the names belong to an icon library";
        const QString out = folder + "/ne.cur";
        ASSERT_TRUE(cursors.Extract(0, out));
        EXPECT_EQ(IcotoolList(out), IcotoolList(c));
        EXPECT_TRUE(SamePixels(IcotoolPixels(out), IcotoolPixels(c)));
    }

    // Another first string: no display names. A group without images, or one with a
    // reserved word, is skipped but still counts for the names.
    std::vector<test::TNEResource> skipped = resources;
    // The empty group goes in front and takes the name "Empty". If skipped groups did not use up a
    // name, the first listed icon would be called "Empty" instead of "Alpha".
    skipped.insert(skipped.begin(), {RT_GROUP_ICON, 9, QByteArray("\0\0\1\0\0\0", 6), {}, {}});
    const QString other = folder + "/other.icl";
    ASSERT_TRUE(test::WriteAll(other, test::BuildNEFile(skipped, {"ICL", "Empty", "Alpha", "Beta"})));
    TWin16IcoExtract named(other, false);
    ASSERT_EQ(named.IconNumber(), 2);
    EXPECT_EQ(named.GetName(0), "Alpha");
    ASSERT_TRUE(test::WriteAll(other, test::BuildNEFile(resources, {"CUL", "Alpha"})));
    EXPECT_EQ(TWin16IcoExtract(other, false).GetName(0), "");

    // A group whose member is missing lists its image at offset 0 and still extracts
    // the images that exist.
    std::vector<test::TNEResource> orphan = resources;
    // Position 0 is the group itself, so this removes member 1, the 16-pixel image. Three of the
    // four images remain to be extracted.
    orphan.erase(orphan.begin() + 1);
    ASSERT_TRUE(test::WriteAll(other, test::BuildNEFile(orphan)));
    TWin16IcoExtract partial(other, false);
    ASSERT_EQ(partial.IconNumber(), 2);
    EXPECT_EQ(partial.GetVirtualIcons()[0].Images[0].Offset, 0u);
    ASSERT_TRUE(partial.Extract(0, folder + "/partial.ico"));
    EXPECT_EQ(IcotoolList(folder + "/partial.ico").size(), 3);

    // No resources at all, or a 32-bit binary: nothing, and no error.
    ASSERT_TRUE(test::WriteAll(other, test::BuildNEFile({})));
    EXPECT_EQ(TWin16IcoExtract(other, false).IconNumber(), 0);
    EXPECT_EQ(TWin16CursorExtract("/usr/share/nsis/Stubs/zlib-x86-unicode", false).IconNumber(), 0);
    EXPECT_FALSE(TWin16IcoExtract(other, false).Extract(0, folder + "/none.ico"));
}

TEST(Extractors, SixteenBitGroupsSharingOneBlockListNoMoreThanTheFileHolds)
{
    // Two hundred group records that all name one group of 65535 entries: listed in
    // full they would cost far more memory than the file has bytes.
    QByteArray group;
    // The finished group takes 6 + 65535 * 14 = 917496 bytes, and all its entries name member 1,
    // whose data is 4 bytes long.
    Append16(group, 0);
    Append16(group, 1);
    Append16(group, 0xFFFF);
    for (int i = 0; i < 0xFFFF; ++i) {
        group.append("\x10\x10\0\0", 4);
        Append16(group, 1);
        Append16(group, 32);
        group.append("\4\0\0\0", 4);
        Append16(group, 1);
    }
    const int groups = 200;
    std::vector<test::TNEResource> resources = {{RT_ICON, 1, "abcd", {}, {}}, {RT_GROUP_ICON, 1, group, {}, {}}};
    // These records are created empty and are pointed at the first group's data further down.
    for (int i = 1; i < groups; ++i)
        resources.push_back({RT_GROUP_ICON, uint16_t(i + 1), {}, {}, {}});
    QByteArray file = test::BuildNEFile(resources);
    // Name records follow each 8-byte type record; every group takes the first one's
    // offset and length.
    const int records = 128 + 2 + 8 + 12 + 8;
    // The first group's record begins at 158: after byte 128 come a 2-byte shift, the icon type's
    // 8-byte record with its one 12-byte name record, and the group type's 8-byte record. Its
    // first four bytes, offset and length, are copied to the others at 12-byte steps, so the next
    // one is changed at 170 to 173.
    for (int i = 1; i < groups; ++i) {
        file[records + 12 * i] = file[records];
        file[records + 12 * i + 1] = file[records + 1];
        file[records + 12 * i + 2] = file[records + 2];
        file[records + 12 * i + 3] = file[records + 3];
    }
    const QString path = test::NewTempFolder() + "/shared.icl";
    ASSERT_TRUE(test::WriteAll(path, file));

    TWin16IcoExtract icons(path, false);
    EXPECT_GE(icons.IconNumber(), 1);
    // One group's entries take 917490 bytes, close to the file's size, and a second group would
    // take the total to 1834980. So exactly one group is listed.
    EXPECT_LT(icons.IconNumber(), 2);
    size_t images = 0;
    for (const TVirtualIcon& icon : icons.GetVirtualIcons())
        images += icon.Images.size();
    // The limit itself: all listed images together, at 14 bytes an entry, may not need more bytes
    // than the file has.
    EXPECT_LE(images * 14, size_t(file.size()));
    ASSERT_FALSE(icons.GetVirtualIcons().empty());
    EXPECT_NE(icons.GetVirtualIcons().front().Images.front().Offset, 0u);
}

TEST(Extractors, SixteenBitLargeGroupOverManyMembersIsExtractedInOnePass)
{
    // A group of 65535 entries over 30000 members, only the first of its identifiers
    // present: every entry is looked up among all the members.
    QByteArray group;
    Append16(group, 0);
    Append16(group, 1);
    Append16(group, 0xFFFF);
    for (int i = 0; i < 0xFFFF; ++i) {
        group.append("\x10\x10\0\0", 4);
        Append16(group, 1);
        Append16(group, 32);
        group.append("\4\0\0\0", 4);
        // Members are numbered 1 to 30000, so 30001 exists nowhere. A search through all members
        // for each entry would take about 65535 * 30000, nearly two billion, comparisons.
        Append16(group, i == 0 ? 1 : 30001);
    }
    std::vector<test::TNEResource> resources;
    for (int i = 0; i < 30000; ++i)
        resources.push_back({RT_ICON, uint16_t(i + 1), "abcd", {}, {}});
    resources.push_back({RT_GROUP_ICON, 1, group, {}, {}});
    const QString folder = test::NewTempFolder();
    const QString path = folder + "/many.icl";
    // A shift of 8 gives 256-byte units, so the 30000 small members take 30000 units, which a
    // 16-bit position can still count.
    ASSERT_TRUE(test::WriteAll(path, test::BuildNEFile(resources, {}, 8)));

    TWin16IcoExtract icons(path, false);
    ASSERT_EQ(icons.IconNumber(), 1);
    ASSERT_TRUE(icons.Extract(0, folder + "/out.ico"));
    const QByteArray out = test::ReadAll(folder + "/out.ico");
    // Just the image that exists is written: header, one directory entry and 4 bytes of data. The
    // 65534 missing ones leave no empty entries behind.
    ASSERT_EQ(out.size(), 6 + 16 + 4);
    EXPECT_EQ(out.right(4), QByteArray("abcd"));
}

TEST(Extractors, TruncatedSixteenBitLibrariesFailCleanly)
{
    if (!HaveFixtureTools())
        GTEST_SKIP() << "icoutils missing";
    const QString folder = test::NewTempFolder();
    const QByteArray full =
        test::BuildNEFile(NEResourcesFor(test::ReadAll(MakeIcon(folder, "t", 3, true)), 1, 1, false), {"ICL", "T"});
    const QString path = folder + "/t.icl";
    const QString out = folder + "/t.ico";
    // A step of 61 bytes, being odd, moves the cut through differing places inside the records,
    // from an empty file almost to the full one.
    for (qsizetype size = 0; size <= full.size(); size += 61) {
        ASSERT_TRUE(test::WriteAll(path, full.left(size)));
        TWin16IcoExtract icons(path, false);
        for (int i = 0; i < icons.IconNumber(); ++i)
            if (!icons.Extract(i, out)) {
                EXPECT_FALSE(QFile::exists(out));
            }
        // Clears a successful result, so that a later round's failure is not blamed for an old
        // file.
        QFile::remove(out);
    }
}

} // namespace velto

namespace velto {

namespace {

void AppendBig16(QByteArray& bytes, uint32_t value)
{
    bytes.append(char((value >> 8) & 0xFF));
    bytes.append(char(value & 0xFF));
}

// High half first. AppendBig16 masks its value, so the two calls together write the four bytes in
// big-endian order.
void AppendBig32(QByteArray& bytes, uint32_t value)
{
    AppendBig16(bytes, value >> 16);
    AppendBig16(bytes, value & 0xFFFF);
}

// A resource fork holding an 'ICN#' type (no data) and then the 'icns' resources;
// the data blocks are stored in reverse order so that only the reference entries'
// offsets find them.
QByteArray ResourceFork(const std::vector<QByteArray>& icons, bool withIcns = true)
{
    // Lays out header, data and map by hand. The list of icons must not be empty, because the
    // format stores counts minus one.
    QByteArray data;
    std::vector<uint32_t> offsets(icons.size());
    // Testing before the decrement lets an unsigned index run down to 0 without wrapping. For
    // three icons the data order is 2, 1, 0, so icon 2 has offset 0 and icon 0 the largest.
    for (size_t i = icons.size(); i-- > 0;) {
        offsets[i] = uint32_t(data.size());
        // Each data block starts with its own length; the reference entry's offset points at this
        // length, not at the data.
        AppendBig32(data, uint32_t(icons[i].size()));
        data += icons[i];
    }
    QByteArray typeList;
    AppendBig16(typeList, 1); // two types
    // Offset of the reference list from the start of the type list: the 2-byte count and two
    // 8-byte type entries, 18 in all.
    const uint32_t referencesAt = 2 + 2 * 8;
    typeList += "ICN#";
    // The count is stored minus one, so -1 stands for zero. A reader that takes 0xFFFF for 65536
    // resources would run off the list here.
    AppendBig16(typeList, 0xFFFF); // no resources of that type
    AppendBig16(typeList, referencesAt);
    // Without the 'icns' type the fork remains well formed, so a reader finds nothing in it but
    // has no error to report.
    typeList += withIcns ? "icns" : "ICON";
    AppendBig16(typeList, uint32_t(icons.size() - 1));
    AppendBig16(typeList, referencesAt);
    for (size_t i = 0; i < icons.size(); ++i) {
        AppendBig16(typeList, uint32_t(128 + i));
        // 0xFFFF as the name offset means that the resource has no name.
        AppendBig16(typeList, 0xFFFF);
        // The top byte has to stay zero, which holds as long as the data is smaller than 16 MB.
        AppendBig32(typeList, offsets[i]); // attributes byte 0, then the 24-bit offset
        AppendBig32(typeList, 0);
    }
    // The map's head is 24 bytes and two 2-byte offsets, so the type list starts at 28. The name
    // list would follow it and is empty.
    QByteArray map(24, '\0');
    AppendBig16(map, 28);
    AppendBig16(map, uint32_t(28 + typeList.size()));
    map += typeList;
    const uint32_t dataOffset = 256;
    QByteArray fork;
    AppendBig32(fork, dataOffset);
    AppendBig32(fork, dataOffset + uint32_t(data.size()));
    AppendBig32(fork, uint32_t(data.size()));
    AppendBig32(fork, uint32_t(map.size()));
    // The header's four numbers take 16 bytes, and the filler brings the data to the offset 256
    // announced in it.
    fork.append(int(dataOffset) - 16, '\0');
    return fork + data + map;
}

// AppleSingle (data fork entry first) or AppleDouble (Finder information first),
// with the resource fork as the second entry.
QByteArray AppleFile(const QByteArray& fork, bool isDouble, bool withFork = true)
{
    // The fixed header is 26 bytes and the two entries 12 each, so the first entry's data is at 50
    // and, being 32 bytes long, puts the fork at 82.
    QByteArray file;
    AppendBig32(file, isDouble ? 0x00051607u : 0x00051600u);
    AppendBig32(file, 0x00020000u);
    file.append(16, '\0');
    AppendBig16(file, 2);
    const QByteArray first(32, 'f');
    const uint32_t firstAt = 26 + 2 * 12;
    AppendBig32(file, isDouble ? 9 : 1);
    AppendBig32(file, firstAt);
    AppendBig32(file, uint32_t(first.size()));
    // Entry type 2 is the resource fork. Without it the same bytes are stored under type 3, so the
    // file is valid but has no resource fork by its own account.
    AppendBig32(file, withFork ? 2 : 3);
    AppendBig32(file, firstAt + uint32_t(first.size()));
    AppendBig32(file, uint32_t(fork.size()));
    return file + first + fork;
}

QByteArray MacBinary(const QByteArray& fork)
{
    // The header holds the length of the name at 1, the name at 2, the file type at 65, the two
    // fork lengths at 83 and 87, and a signature at 102.
    QByteArray header(128, '\0');
    header[1] = 4;
    header.replace(2, 4, "Test");
    header.replace(65, 4, "icns");
    header.replace(102, 4, "mBIN");
    const QByteArray dataFork(100, 'd');
    QByteArray lengths;
    AppendBig32(lengths, uint32_t(dataFork.size()));
    AppendBig32(lengths, uint32_t(fork.size()));
    header.replace(83, 8, lengths);
    // Forks start at multiples of 128: the 100 data bytes are filled up by 28, so the resource
    // fork begins at 256.
    return header + dataFork + QByteArray(28, '\0') + fork;
}

// Looks at the output as well as the exit status, so the file is accepted when the tool reports
// having counted its elements.
bool Icns2pngAccepts(const QString& file)
{
    QByteArray out;
    return test::RunTool("icns2png", {"-l", file}, &out) == 0 && out.contains("elements total found");
}

// Makes three files with different sets of sizes, so that mixing up two resources changes the
// bytes. One failed conversion gives an empty list, which callers catch by asserting a size of 3.
std::vector<QByteArray> MakeIcnsFiles(const QString& folder)
{
    std::vector<QByteArray> icons;
    const std::vector<std::vector<int>> sizes = {{16, 32}, {48}, {16, 32, 48, 128}};
    for (size_t i = 0; i < sizes.size(); ++i) {
        const QString path = folder + QString("/set%1.icns").arg(i);
        QStringList args = {path};
        for (int side : sizes[i])
            args << WritePicture(folder + QString("/m%1_%2.png").arg(i).arg(side), side, 0, uint32_t(side + i));
        if (test::RunTool("png2icns", args) != 0)
            return {};
        icons.push_back(test::ReadAll(path));
    }
    return icons;
}

} // namespace

// The same fork has to give the same three icons bare and in each of the three wrappers.
TEST(Extractors, MacintoshContainers)
{
    if (!test::HaveTool("png2icns") || !test::HaveTool("icns2png"))
        GTEST_SKIP() << "icnsutils missing";
    const QString folder = test::NewTempFolder();
    const std::vector<QByteArray> icons = MakeIcnsFiles(folder);
    ASSERT_EQ(icons.size(), 3u);
    const QByteArray fork = ResourceFork(icons);
    struct TCase {
        const char* What;
        QByteArray File;
    };
    const TCase cases[] = {{"resource fork", fork},
                           {"AppleSingle", AppleFile(fork, false)},
                           {"AppleDouble", AppleFile(fork, true)},
                           {"MacBinary", MacBinary(fork)}};
    for (const TCase& c : cases) {
        const QString path = folder + "/container";
        ASSERT_TRUE(test::WriteAll(path, c.File));
        TMacIcoExtract extractor(path, false);
        ASSERT_EQ(extractor.IconNumber(), 3) << c.What;
        for (int i = 0; i < 3; ++i) {
            const QString out = folder + QString("/out%1.icns").arg(i);
            ASSERT_TRUE(extractor.Extract(i, out)) << c.What;
            // The resource's data is a whole icon file, so extraction has to return it byte for
            // byte. It also shows that the reversed data order was followed through the offsets.
            EXPECT_EQ(test::ReadAll(out), icons[size_t(i)]) << c.What << " " << i;
            EXPECT_TRUE(Icns2pngAccepts(out)) << c.What << " " << i;
            // Removed so that the next container cannot pass with the file of the previous one.
            QFile::remove(out);
        }
        EXPECT_FALSE(extractor.Extract(3, folder + "/out3.icns"));
        EXPECT_FALSE(extractor.Extract(-1, folder + "/out3.icns"));
        EXPECT_FALSE(QFile::exists(folder + "/out3.icns"));
        // For these files the extractor gives neither an image count nor a display name, even for
        // a valid index.
        EXPECT_EQ(extractor.GetResCount(0), 0);
        EXPECT_EQ(extractor.GetName(0), "");
    }

    // Here 0 icons is the correct answer: one fork lacks the type, one wrapper lacks the fork, and
    // one file is of no known format.
    const TCase empty[] = {{"no icns type", ResourceFork(icons, false)},
                           {"AppleDouble without a resource fork", AppleFile(fork, true, false)},
                           {"not a Macintosh file", QByteArray("plain text, nothing more")}};
    for (const TCase& c : empty) {
        const QString path = folder + "/empty";
        ASSERT_TRUE(test::WriteAll(path, c.File));
        EXPECT_EQ(TMacIcoExtract(path, false).IconNumber(), 0) << c.What;
    }
}

TEST(Extractors, MacintoshMessagesOnlyWhenVerbose)
{
    if (!test::HaveTool("png2icns"))
        GTEST_SKIP() << "icnsutils missing";
    const QString folder = test::NewTempFolder();
    const std::vector<QByteArray> icons = MakeIcnsFiles(folder);
    ASSERT_EQ(icons.size(), 3u);
    const QByteArray fork = ResourceFork(icons);
    QByteArray brokenMacBinary = MacBinary(fork);
    // The resource fork starts at 256, so 10 bytes of it remain, fewer than its 16-byte header.
    brokenMacBinary.truncate(256 + 10);
    QByteArray brokenApple = AppleFile(fork, true);
    // The fork starts at 26 + 24 + 32 = 82, so 8 of its bytes are left while the entry still
    // announces the full length.
    brokenApple.truncate(26 + 24 + 32 + 8);
    QByteArray brokenFork;
    // A consistent header: data and map both at 16, no data, and a map of 28 bytes. The fault lies
    // in the map alone.
    AppendBig32(brokenFork, 16);
    AppendBig32(brokenFork, 16);
    AppendBig32(brokenFork, 0);
    AppendBig32(brokenFork, 28);
    brokenFork.append(24, '\0');
    AppendBig16(brokenFork, 0xFFF0); // the type list lies outside the fork
    AppendBig16(brokenFork, 28);
    struct TCase {
        QByteArray File;
        QString Message;
    };
    // The last two cases are intact files without icons. They stay silent even in verbose mode,
    // since finding nothing is not an error.
    const TCase cases[] = {{brokenMacBinary, "Invalid MacBinary file."},
                           {brokenApple, "Invalid AppleSingle or AppleDouble file."},
                           {brokenFork, "Invalid resource fork."},
                           {AppleFile(fork, true, false), ""},
                           {ResourceFork(icons, false), ""}};
    const QString path = folder + "/broken";
    for (const TCase& c : cases) {
        ASSERT_TRUE(test::WriteAll(path, c.File));
        for (bool verbose : {false, true}) {
            // A new service for every pass starts with an empty message list, and it has to exist
            // before the extractor reads the file. The extractor is not given it as an argument.
            TScriptedDialogService dialogs;
            EXPECT_EQ(TMacIcoExtract(path, verbose).IconNumber(), 0);
            if (verbose && !c.Message.isEmpty()) {
                ASSERT_EQ(dialogs.Messages.size(), 1u) << c.Message.toStdString();
                EXPECT_EQ(dialogs.Messages[0].Message, c.Message);
                EXPECT_EQ(dialogs.Messages[0].DlgType, TMsgDlgType::mtError);
            } else {
                EXPECT_TRUE(dialogs.Messages.empty()) << c.Message.toStdString();
            }
        }
    }
}

TEST(Extractors, DamagedMacintoshFilesFailCleanly)
{
    if (!test::HaveTool("png2icns"))
        GTEST_SKIP() << "icnsutils missing";
    const QString folder = test::NewTempFolder();
    const std::vector<QByteArray> icons = MakeIcnsFiles(folder);
    ASSERT_EQ(icons.size(), 3u);
    const QByteArray fork = ResourceFork(icons);
    const QString path = folder + "/damaged";
    const QString out = folder + "/out.icns";
    for (const QByteArray& whole : {AppleFile(fork, true), MacBinary(fork)}) {
        for (int round = 0; round < 60; ++round) {
            QByteArray damaged = whole;
            // Odd rounds cut the file; even ones invert one byte and set another to 0xFF, which
            // favours large lengths and offsets. Positions come from the round number, so a
            // failing round can be repeated.
            if (round % 2) {
                damaged.truncate(whole.size() * round / 60);
            } else {
                const qsizetype at = qsizetype((uint64_t(round) * 2654435761u) % uint64_t(whole.size()));
                damaged[at] = char(~damaged[at]);
                damaged[(at * 7) % whole.size()] = char(0xFF);
            }
            ASSERT_TRUE(test::WriteAll(path, damaged));
            TMacIcoExtract extractor(path, false);
            // Every listed icon must lie inside the damaged file, so a bad range has to be
            // rejected while listing. That is why extraction below is expected to succeed for each
            // one, unlike in the tests for Windows libraries.
            for (const TResourceData& icon : extractor.GetIcons())
                EXPECT_LE(icon.Offset + icon.Size, uint64_t(damaged.size()));
            for (int i = 0; i < extractor.IconNumber(); ++i) {
                EXPECT_TRUE(extractor.Extract(i, out));
                QFile::remove(out);
            }
        }
    }
}

} // namespace velto

namespace velto {

namespace {

// The frames of two documents: same count, sizes, depths, pixels and hot spots.
bool SameFrames(const TVTMultiImage& a, const TVTMultiImage& b)
{
    // Two documents without images count as different, so a load that produced nothing cannot
    // pass.
    if (a.GetImageCount() != b.GetImageCount() || a.GetImageCount() == 0)
        return false;
    for (int i = 0; i < a.GetImageCount(); ++i) {
        const TVTImage* x = a.GetImage(i);
        const TVTImage* y = b.GetImage(i);
        if (x->FDataType != y->FDataType || !test::SameArgb(x->FBitmap, y->FBitmap))
            return false;
        // The cast gives null for an ordinary image. One cursor and one ordinary image are a
        // mismatch, and hot spots are compared when both are cursors.
        const auto* cx = dynamic_cast<const TVTImageCursor*>(x);
        const auto* cy = dynamic_cast<const TVTImageCursor*>(y);
        if (bool(cx) != bool(cy) || (cx && (cx->FHotSpotX != cy->FHotSpotX || cx->FHotSpotY != cy->FHotSpotY)))
            return false;
    }
    return true;
}

} // namespace

TEST(Extractors, ThumbnailChoice)
{
    struct TCase {
        std::vector<int> Widths;
        int Expected;
    };
    // In these lists the widest image wins, at its last position when it repeats: 48 is at 2 and
    // 5, and the answer is 5. A 0, which a directory byte uses for 256, loses to 48. An empty list
    // gives -1.
    const TCase cases[] = {{{16, 32, 48, 16, 32, 48}, 5}, {{48, 32, 16}, 0}, {{32}, 0},
                           {{16, 32, 48, 24, 0}, 2},      {{0, 48}, 1},      {{}, -1}};
    for (const TCase& c : cases)
        EXPECT_EQ(ThumbnailIndex(c.Widths), c.Expected) << c.Widths.size();
}

// Loading straight from the library must give what extracting to a file and opening that file
// gives, so the file route serves as the reference.
TEST(Extractors, LoadGivesTheFramesOfTheExtractedFile)
{
    if (!HaveFixtureTools())
        GTEST_SKIP() << "mingw-w64 or icoutils missing";
    RegisterDocumentFormats();
    const QString folder = test::NewTempFolder();
    const QString dll = BuildLibrary(folder, true);
    ASSERT_FALSE(dll.isEmpty());
    TIcoExtract icons(dll, false);
    ASSERT_EQ(icons.IconNumber(), 3);
    for (int i = 0; i < icons.IconNumber(); ++i) {
        const QString file = folder + QString("/load%1.ico").arg(i);
        ASSERT_TRUE(icons.Extract(i, file));
        TVTIcon expected;
        ASSERT_TRUE(expected.LoadFromFile(file));
        TVTIcon loaded;
        ASSERT_TRUE(icons.Load(i, loaded));
        EXPECT_TRUE(SameFrames(loaded, expected)) << i;
        EXPECT_EQ(loaded.SelectedIndex(), 0);
        TVTIcon thumbnail;
        ASSERT_TRUE(icons.LoadThumbnail(i, thumbnail));
        ASSERT_EQ(thumbnail.GetImageCount(), 1);
        // This also holds for icon "a", although it has a 256-pixel image: its directory width is
        // 0.
        EXPECT_EQ(thumbnail.GetImage(0)->GetWidth(), 48) << "the widest before the narrower tail";
    }

    TCursorExtract cursors(dll, false);
    ASSERT_EQ(cursors.IconNumber(), 2);
    for (int i = 0; i < 2; ++i) {
        const bool arrow = cursors.GetResName(i) == "ARROW";
        TVTCursor expected;
        ASSERT_TRUE(expected.LoadFromFile(folder + (arrow ? "/c2.cur" : "/c1.cur")));
        TVTCursor loaded;
        ASSERT_TRUE(cursors.Load(i, loaded));
        EXPECT_TRUE(SameFrames(loaded, expected)) << i;
        TVTCursor thumbnail;
        ASSERT_TRUE(cursors.LoadThumbnail(i, thumbnail));
        ASSERT_EQ(thumbnail.GetImageCount(), 1);
        // "Arrow" has the wider PNG after its 32-pixel bitmap, while the other cursor has one
        // image to choose from.
        EXPECT_EQ(thumbnail.GetImage(0)->GetWidth(), arrow ? 64 : 32);
    }

    // Failures leave the document as it was.
    TVTIcon kept;
    // A loaded document is needed here, since an empty one could not show that a failed call had
    // cleared it.
    ASSERT_TRUE(icons.Load(0, kept));
    const int frames = kept.GetImageCount();
    EXPECT_FALSE(icons.Load(3, kept));
    EXPECT_FALSE(icons.LoadThumbnail(-1, kept));
    EXPECT_FALSE(TIcoExtract(folder + "/missing.dll", false).Load(0, kept));
    EXPECT_EQ(kept.GetImageCount(), frames);
}

TEST(Extractors, SixteenBitLoad)
{
    if (!HaveFixtureTools())
        GTEST_SKIP() << "icoutils missing";
    RegisterDocumentFormats();
    const QString folder = test::NewTempFolder();
    const QString a = MakeIcon(folder, "a", 21, true);
    const QString c = MakeCursor(folder, "c", 7, 300, 22, false);
    // The icon's members are 1 to 5 and the cursor's is 30, in groups 1 and 2, so the numbers do
    // not collide.
    std::vector<test::TNEResource> resources = NEResourcesFor(test::ReadAll(a), 1, 1, false);
    const auto cursor = NEResourcesFor(test::ReadAll(c), 2, 30, true);
    resources.insert(resources.end(), cursor.begin(), cursor.end());
    const QString ne = folder + "/lib.icl";
    ASSERT_TRUE(test::WriteAll(ne, test::BuildNEFile(resources, {"ICL", "A"})));

    TWin16IcoExtract icons(ne, false);
    ASSERT_EQ(icons.IconNumber(), 1);
    TVTIcon expected, loaded, thumbnail;
    ASSERT_TRUE(expected.LoadFromFile(a));
    ASSERT_TRUE(icons.Load(0, loaded));
    EXPECT_TRUE(SameFrames(loaded, expected));
    ASSERT_TRUE(icons.LoadThumbnail(0, thumbnail));
    ASSERT_EQ(thumbnail.GetImageCount(), 1);
    EXPECT_EQ(thumbnail.GetImage(0)->GetWidth(), 48);

    // The hot spot comes from the member, whole.
    TWin16CursorExtract cursors(ne, false);
    ASSERT_EQ(cursors.IconNumber(), 1);
    TVTCursor expectedCursor, loadedCursor;
    ASSERT_TRUE(expectedCursor.LoadFromFile(c));
    ASSERT_TRUE(cursors.Load(0, loadedCursor));
    EXPECT_TRUE(SameFrames(loadedCursor, expectedCursor));
    ASSERT_EQ(loadedCursor.GetImageCount(), 1);
    // 300 does not fit in one byte; a reader that kept just the low byte would give 44.
    EXPECT_EQ(dynamic_cast<TVTImageCursor*>(loadedCursor.GetImage(0))->FHotSpotY, 300);

    // A thumbnail whose member is missing fails.
    std::vector<test::TNEResource> orphan = resources;
    orphan.erase(orphan.begin() + 3); // the 48-pixel member
    ASSERT_TRUE(test::WriteAll(ne, test::BuildNEFile(orphan)));
    TWin16IcoExtract partial(ne, false);
    TVTIcon none;
    // The chosen image is not replaced by another size when its member is missing, and the
    // document stays empty.
    EXPECT_FALSE(partial.LoadThumbnail(0, none));
    EXPECT_EQ(none.GetImageCount(), 0);
}

namespace {

// Set by FakeMacLoad and read by the test, which cannot look at the file itself after the call
// because it is temporary.
QByteArray LoadedMacBytes;

// Stands in for the Apple icon reader: it records the bytes it was given and adds one 16-pixel
// frame, so that the load counts as successful. It has to read the file during the call.
bool FakeMacLoad(const QString& fileName, TVTMultiImage& img, bool)
{
    LoadedMacBytes = test::ReadAll(fileName);
    return img.AddNewImage(16, 16, bc32Bits) >= 0;
}

} // namespace

TEST(Extractors, MacintoshLoadGoesThroughTheDocument)
{
    if (!test::HaveTool("png2icns"))
        GTEST_SKIP() << "icnsutils missing";
    const QString folder = test::NewTempFolder();
    const std::vector<QByteArray> icons = MakeIcnsFiles(folder);
    ASSERT_EQ(icons.size(), 3u);
    const QString path = folder + "/fork";
    ASSERT_TRUE(test::WriteAll(path, AppleFile(ResourceFork(icons), true)));
    const TDocumentIO previous = DocumentIO(dfMacIcon);
    // Just the loading half is exchanged, and the saver stays as it was. The table is shared by
    // the whole program, so the old entry has to be put back.
    SetDocumentIO(dfMacIcon, {&FakeMacLoad, previous.Save});
    TMacIcoExtract extractor(path, false);
    TVTIcon doc;
    EXPECT_TRUE(extractor.Load(1, doc));
    EXPECT_EQ(LoadedMacBytes, icons[1]);
    EXPECT_EQ(doc.GetImageCount(), 1);
    EXPECT_TRUE(extractor.LoadThumbnail(2, doc));
    // The thumbnail too is loaded from the resource's complete data, through the same reader.
    EXPECT_EQ(LoadedMacBytes, icons[2]);
    EXPECT_FALSE(extractor.Load(3, doc));
    // The checks since the exchange are EXPECTs: an ASSERT would return from the test here and
    // leave the fake reader in place for the tests that follow.
    SetDocumentIO(dfMacIcon, previous);
    // Loading goes through a temporary file with this prefix, which must be gone after successful
    // loads and after the refused one.
    EXPECT_TRUE(QDir::temp().entryList({"velto-icns-*"}).isEmpty());

    // With the real Apple icon reader the frames are those of the resource's file.
    RegisterDocumentFormats();
    ASSERT_TRUE(test::WriteAll(folder + "/one.icns", icons[1]));
    TVTIcon expected, loaded;
    ASSERT_TRUE(expected.LoadFromFile(folder + "/one.icns"));
    // The extractor made while the fake was installed is used again, so the reader is looked up at
    // each load and not kept from construction.
    ASSERT_TRUE(extractor.Load(1, loaded));
    EXPECT_TRUE(SameFrames(loaded, expected));
    EXPECT_GT(loaded.GetImageCount(), 0);
}

} // namespace velto
