#include "Batch/Extractors.h"
#include "Batch/MyExtract.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

namespace velto {

namespace {

bool HaveFixtureTools()
{
    return test::HaveTool("x86_64-w64-mingw32-windres") && test::HaveTool("i686-w64-mingw32-windres") &&
           test::HaveTool("icotool") && test::HaveTool("wrestool");
}

// A picture with the given number of opaque colours (0: every colour and alpha), so
// that icotool picks 1-, 4-, 8- or 32-bit images.
QString WritePicture(const QString& path, int side, int colours, uint32_t seed)
{
    TGPBitmap bitmap = test::RandomBitmap(side, side, seed);
    if (colours > 0)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                bitmap.ScanLine(y)[x] = 0xFF000000u | (uint32_t((x * 7 + y * 3 + int(seed)) % colours) * 0x1F0D07u);
    QByteArray png;
    TPngCodec::Encode(bitmap, png);
    test::WriteAll(path, png);
    return path;
}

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
    if (withPng)
        args << "-r" << WritePicture(folder + "/" + name + "256.png", 256, 3, seed);
    return test::RunTool("icotool", args) == 0 ? path : QString();
}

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
    if (withPng)
        args << "-r" << WritePicture(folder + "/" + name + "c64.png", 64, 5, seed);
    return test::RunTool("icotool", args) == 0 ? path : QString();
}

// A library with numbered and named icon groups in two languages, bitmap and PNG
// cursors and a library names resource.
QString BuildLibrary(const QString& folder, bool is64)
{
    const QString a = MakeIcon(folder, "a", 1, true);
    const QString b = MakeIcon(folder, "b", 2, false);
    const QString c1 = MakeCursor(folder, "c1", 3, 4, 5, false);
    const QString c2 = MakeCursor(folder, "c2", 40, 2, 6, true);
    if (a.isEmpty() || b.isEmpty() || c1.isEmpty() || c2.isEmpty())
        return {};
    test::WriteAll(folder + "/names.bin", QByteArray("\3ICL\5First\6Second\0", 17));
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

QStringList Lines(const QByteArray& out)
{
    return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
}

// wrestool's listing of one type as (name, language) pairs.
QStringList WrestoolGroups(const QString& file, int type)
{
    QByteArray out;
    if (test::RunTool("wrestool", {"-l", QString("--type=%1").arg(type), file}, &out) != 0)
        return {"wrestool failed"};
    static const QRegularExpression line(R"(--name=(\S+) --language=(\d+))");
    QStringList groups;
    for (const QString& row : Lines(out)) {
        const auto match = line.match(row);
        QString name = match.captured(1);
        name = name.startsWith('\'') ? name.mid(1, name.size() - 2) : "#" + name;
        groups << name + " " + match.captured(2);
    }
    return groups;
}

QStringList OurGroups(const TMultiImageExrtactor& extractor)
{
    QStringList groups;
    for (int i = 0; i < extractor.IconNumber(); ++i)
        groups << extractor.GetResName(i) + " " + QString::number(extractor.GetLangID(i));
    return groups;
}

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
    const QString folder = test::NewTempFolder();
    std::vector<TGPBitmap> images;
    test::RunTool("icotool", {"-x", "-o", folder, file});
    QDir dir(folder);
    for (const QString& name : dir.entryList({"*.png"}, QDir::Files, QDir::Name)) {
        const auto bitmap = TPngCodec::Decode(test::ReadAll(dir.filePath(name)));
        if (bitmap)
            images.push_back(*bitmap);
    }
    return images;
}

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
    QByteArray out;
    test::RunTool("/usr/bin/python3",
                  {"-c",
                   "import sys,hashlib\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGBA')\n"
                   "print(im.size, hashlib.sha1(im.tobytes()).hexdigest())",
                   file},
                  &out);
    return out;
}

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
    EXPECT_EQ(OurGroups(icons), WrestoolGroups(file, 14)) << file.toStdString();
    for (int i = 0; i < icons.IconNumber(); ++i) {
        const QString ours = folder + QString("/icon%1.ico").arg(i);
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
        if (!expected.isEmpty()) {
            EXPECT_EQ(PillowRgba(ours), expected) << i;
            ++cursorsCompared;
        }
    }
    return cursorsCompared;
}

} // namespace

TEST(Extractors, BuiltLibrariesMatchWrestool)
{
    if (!HaveFixtureTools())
        GTEST_SKIP() << "mingw-w64 or icoutils missing";
    const QString folder = test::NewTempFolder();
    for (bool is64 : {false, true}) {
        const QString dll = BuildLibrary(folder, is64);
        ASSERT_FALSE(dll.isEmpty());
        EXPECT_EQ(CompareWithWrestool(dll, folder), 1);

        TIcoExtract icons(dll, false);
        ASSERT_EQ(icons.IconNumber(), 3);
        EXPECT_EQ(icons.GetResName(0), "NAMED");
        EXPECT_EQ(icons.GetResName(1), "#1");
        EXPECT_EQ(icons.GetLangID(2), 1036);
        EXPECT_EQ(icons.GetResCount(1), 5);
        // Display names follow the groups in enumeration order.
        EXPECT_EQ(icons.GetName(0), "First");
        EXPECT_EQ(icons.GetName(1), "Second");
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
            const QString source = folder + (cursors.GetResName(i) == "ARROW" ? "/c2.cur" : "/c1.cur");
            EXPECT_EQ(IcotoolList(out), IcotoolList(source));
            EXPECT_TRUE(SamePixels(IcotoolPixels(out), IcotoolPixels(source)));
        }
    }
}

TEST(Extractors, NsisStubsMatchWrestool)
{
    if (!HaveFixtureTools())
        GTEST_SKIP() << "icoutils missing";
    const QString folder = test::NewTempFolder();
    int checked = 0;
    for (const char* stub : {"/usr/share/nsis/Stubs/zlib-x86-unicode", "/usr/share/nsis/Stubs/zlib-amd64-unicode",
                             "/usr/share/nsis/Stubs/lzma_solid-x86-ansi"}) {
        if (!QFile::exists(stub))
            continue;
        CompareWithWrestool(stub, folder);
        EXPECT_EQ(TIcoExtract(stub, false).IconNumber(), 1);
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
    QByteArray wrongType("\0\0\2\0\1\0\x10\x10\0\0\1\0\x20\0\x10\0\0\0\1\0", 20);
    test::WriteAll(folder + "/empty.bin", empty);
    test::WriteAll(folder + "/wrong.bin", wrongType);
    const QString dll = test::BuildResourceDll(
        folder, "bad", QString("1 14 \"%1\"\n2 14 \"%2\"\n").arg(folder + "/empty.bin", folder + "/wrong.bin"), false);
    ASSERT_FALSE(dll.isEmpty());
    TIcoExtract icons(dll, false);
    EXPECT_EQ(icons.IconNumber(), 0);
    EXPECT_FALSE(icons.Extract(0, folder + "/out.ico"));
    EXPECT_FALSE(QFile::exists(folder + "/out.ico"));
}

TEST(Extractors, FailedExtractionLeavesNoFile)
{
    if (!HaveFixtureTools())
        GTEST_SKIP() << "mingw-w64 or icoutils missing";
    const QString folder = test::NewTempFolder();
    const QString icon = MakeIcon(folder, "f", 9, false);
    // Group 2 names members that do not exist.
    QByteArray orphan("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\x10\0\0\0\x63\0", 20);
    test::WriteAll(folder + "/orphan.bin", orphan);
    const QString dll = test::BuildResourceDll(
        folder, "orphan", QString("1 ICON \"%1\"\n2 14 \"%2\"\n").arg(icon, folder + "/orphan.bin"), true);
    ASSERT_FALSE(dll.isEmpty());
    TIcoExtract icons(dll, false);
    ASSERT_EQ(icons.IconNumber(), 2);
    const QString target = folder + "/kept.ico";
    test::WriteAll(target, "old contents");
    EXPECT_FALSE(icons.Extract(1, target));
    EXPECT_EQ(test::ReadAll(target), QByteArray("old contents"));
    EXPECT_FALSE(icons.Extract(7, target));
    EXPECT_FALSE(icons.Extract(0, folder + "/no/such/folder/x.ico"));
    EXPECT_FALSE(ExtractIconFromFile(dll, folder + "/x.ico", "#1", 1234));
    EXPECT_FALSE(ExtractIconFromFile(dll, folder + "/x.ico", "#1x", 1033));
    EXPECT_FALSE(QFile::exists(folder + "/x.ico"));
    EXPECT_TRUE(icons.Extract(0, target));
    EXPECT_EQ(IcotoolList(target).size(), 4);
    const QStringList leftovers = QDir(folder).entryList({"kept.ico*"}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(leftovers, QStringList{"kept.ico"});
}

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
    for (int round = 0; round < 240; ++round) {
        QByteArray damaged = full;
        if (round % 2 == 0) {
            damaged.truncate(full.size() * round / 240);
        } else {
            for (int k = 0; k < 8; ++k) {
                const qsizetype at = qsizetype((uint64_t(round) * 2654435761u + uint64_t(k) * 40503u) % full.size());
                damaged[at] = char(damaged[at] ^ (0x5A + k));
            }
        }
        ASSERT_TRUE(test::WriteAll(damagedPath, damaged));
        TIcoExtract icons(damagedPath, false);
        TCursorExtract cursors(damagedPath, false);
        for (TIcoExtract* extractor : {&icons, static_cast<TIcoExtract*>(&cursors)})
            for (int i = 0; i < extractor->IconNumber(); ++i) {
                QFile::remove(out);
                if (extractor->Extract(i, out)) {
                    ++extracted;
                    EXPECT_GT(QFileInfo(out).size(), 22);
                } else {
                    EXPECT_FALSE(QFile::exists(out));
                }
            }
    }
    EXPECT_GT(extracted, 0);
}

} // namespace velto
