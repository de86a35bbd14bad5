/*
 * Runs the batch jobs end to end: pictures into icons and cursors, icon frames into pictures, and
 * icon groups out of programs, libraries and resource forks. A test writes its inputs to a
 * temporary folder, runs a job through TJob, and then compares the recorded report lines and the
 * output listing, often reading the files back with the models or with outside tools. In the
 * report a "file" line precedes a file's results, which begin with 1 for a failure and 2 for other
 * messages. Further tests cover thread counts, damaged or vanishing inputs, unwritable folders and
 * cancelling.
 */
#include "Batch/BatchProcess.h"
#include "Batch/BatchOutput.h"
#include "BatchTestReport.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"
#include "UnwritableFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <memory>

namespace velto {

namespace {

using TJob = test::TRecordedJob;

QString WritePng(const QString& path, int width, int height, uint32_t argb)
{
    TGPBitmap bitmap(width, height);
    bitmap.Fill(argb);
    QByteArray data;
    TPngCodec::Encode(bitmap, data);
    test::WriteAll(path, data);
    return path;
}

// Makes an icon of square frames in one opaque colour. Formats are registered before anything is
// saved. An empty string means that the save failed, which some callers assert on.
QString WriteIcon(const QString& path, const std::vector<std::pair<int, TBitCount>>& frames)
{
    RegisterDocumentFormats();
    TVTIcon icon;
    icon.FVerbose = false;
    for (const auto& [side, bits] : frames) {
        icon.InsertNewImage(side, side, bits);
        // Relies on InsertNewImage leaving the new frame selected; otherwise the fill would reach
        // another frame.
        icon.Selected()->FBitmap.Fill(0xFF2050A0u);
    }
    return icon.SaveToFile(path) ? path : QString();
}

// Pillow's frame count and delays (ms) of a GIF: "3 100 200 300".
QString PillowGif(const QString& File)
{
    QByteArray said;
    test::RunTool("/usr/bin/python3",
                  {"-c",
                   "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nd = []\n"
                   "for i in range(im.n_frames):\n    im.seek(i)\n    d.append(str(im.info['duration']))\n"
                   "print(im.n_frames, ' '.join(d))\n",
                   File},
                  &said);
    // If the tool cannot run or the file cannot be read, nothing is printed and the result does
    // not match the expected string.
    return QString::fromUtf8(said).trimmed();
}

QStringList Listing(const QString& dir)
{
    // Hidden entries are included so that a leftover staging folder would make a listing differ.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(BatchProcessTest, HotSpotsStayOnTheFrame)
{
    struct TCase {
        THotspotUnit Unit;
        TPoint Spot;
        int Side;
        TPoint Expected;
    };
    // Results are clamped to the frame: 100 percent of 32 would be 32 but the last column is 31,
    // pixel 40 also becomes 31, and {-3, 600} on a 16-pixel frame becomes {0, 15}.
    const std::vector<TCase> cases = {
        {uPercent, {50, 50}, 32, {16, 16}}, {uPercent, {50, 50}, 48, {24, 24}}, {uPixel, {40, 40}, 32, {31, 31}},
        {uPixel, {5, 7}, 32, {5, 7}},       {uPercent, {100, 0}, 32, {31, 0}},  {uPixel, {-3, 600}, 16, {0, 15}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GetHotSpot(c.Unit, c.Spot, c.Side, c.Side), c.Expected) << c.Spot.X << "," << c.Side;
}

TEST(BatchProcessTest, IconFramesAreWrittenAsNamedPicturesAndARerunNumbersThem)
{
    const QString in = test::NewTempFolder();
    const QString out = test::NewTempFolder();
    const QString app = WriteIcon(in + "/app.ico", {{16, bc32Bits}, {16, bc8Bits}});
    ASSERT_FALSE(app.isEmpty());
    // Both frames are 16 x 16, so only the bit count in the name tells them apart. The second run
    // must number its files rather than replace the first run's.
    for (int run = 0; run < 2; ++run) {
        TJob job;
        job.Process.BatchImage({app}, ftPng, out);
        const QString suffix = run == 0 ? "" : " (2)";
        EXPECT_TRUE(
            job.Report.Lines.contains("2 " + out + "/app_16x16-32" + suffix + ".png - File created successfully"))
            << job.Report.Lines.join("\n").toStdString();
        EXPECT_TRUE(
            job.Report.Lines.contains("2 " + out + "/app_16x16-8" + suffix + ".png - File created successfully"));
    }
    // A rerun's name is listed first because a space sorts before a dot.
    EXPECT_EQ(Listing(out),
              QStringList({"app_16x16-32 (2).png", "app_16x16-32.png", "app_16x16-8 (2).png", "app_16x16-8.png"}));
    QByteArray identified;
    ASSERT_EQ(test::RunTool("identify", {"-format", "%w %h %[opaque]\n", out + "/app_16x16-32.png"}, &identified), 0);
    EXPECT_TRUE(identified.startsWith("16 16")) << identified.constData();
}

TEST(BatchProcessTest, AnimatedCursorFramesOrOneAnimation)
{
    const QString in = test::NewTempFolder();
    RegisterDocumentFormats();
    TVTAni ani;
    ani.FVerbose = false;
    for (int i = 0; i < 3; ++i) {
        ani.AddNewImage(32, 32, bc32Bits);
        // Green steps through 0x40, 0x80 and 0xC0, so no two frames are equal.
        ani.GetImage(i)->FBitmap.Fill(0xFF000000u | uint32_t(0x40 * (i + 1)) << 8);
        // Frame rates are durations in seconds, here 0.1, 0.2 and 0.3.
        static_cast<TVTImageAni*>(ani.GetImage(i))->SetFrameRate(0.1 * (i + 1));
    }
    ASSERT_TRUE(ani.SaveToFile(in + "/walk.ani"));
    const QString pngs = test::NewTempFolder();
    TJob frames;
    // A still format gives one file per frame, numbered from 0; the GIF job below keeps the frames
    // together in one file without a number.
    frames.Process.BatchImage({in + "/walk.ani"}, ftPng, pngs);
    EXPECT_EQ(Listing(pngs), QStringList({"walk-0.png", "walk-1.png", "walk-2.png"}));
    const QString gifs = test::NewTempFolder();
    TJob animation;
    animation.Process.BatchImage({in + "/walk.ani"}, ftGif, gifs);
    ASSERT_EQ(Listing(gifs), QStringList({"walk.gif"}));
    QByteArray delays;
    ASSERT_EQ(test::RunTool("identify", {"-format", "%T ", gifs + "/walk.gif"}, &delays), 0);
    // GIF stores delays in hundredths of a second, so 0.1 s reads as 10 here and as 100 ms in
    // Pillow.
    EXPECT_EQ(delays.trimmed(), "10 20 30");
    EXPECT_EQ(PillowGif(gifs + "/walk.gif"), "3 100 200 300");
}

TEST(BatchProcessTest, AGifBecomesAnAnimatedCursorWithPillowsDelaysOrAnIconOfItsFirstFrame)
{
    if (!QFileInfo::exists("/usr/bin/python3"))
        GTEST_SKIP() << "Debian's python3 (with Pillow) missing";
    const QString in = test::NewTempFolder();
    const QString gif = in + "/run.gif";
    ASSERT_EQ(test::RunTool("/usr/bin/python3",
                            {"-c",
                             "import sys\nfrom PIL import Image\n"
                             "f = [Image.new('RGB', (40, 30), c) for c in ((255, 0, 0), (0, 255, 0), (0, 0, 255))]\n"
                             "f[0].save(sys.argv[1], save_all=True, append_images=f[1:], "
                             "duration=[100, 200, 300], loop=0)\n",
                             gif}),
              0);
    // The source GIF is read back first, so a wrong delay in the cursor cannot come from the way
    // the input was written.
    const QString pillow = PillowGif(gif);
    ASSERT_EQ(pillow, "3 100 200 300");
    // The first word is the frame count and is dropped, which leaves the delays in milliseconds.
    const QStringList delays = pillow.split(' ').mid(1);
    const QString out = test::NewTempFolder();
    TJob ani;
    ani.Process.BatchIcon({gif}, {{32, 32, bc32Bits}}, uPixel, {0, 0}, ftAni, out, slNone, {}, {});
    TVTAni cursor;
    cursor.FVerbose = false;
    ASSERT_TRUE(cursor.LoadFromFile(out + "/run.ani")) << ani.Report.Lines.join("\n").toStdString();
    ASSERT_EQ(cursor.GetImageCount(), 3);
    const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(static_cast<TVTImageAni*>(cursor.GetImage(i))->GetFrameRate(), delays[i].toDouble() / 1000, 1e-9)
            << i;
        // The 40 x 30 picture does not fill a square frame, so the colour is read at the centre,
        // away from the edges.
        EXPECT_EQ(cursor.GetImage(i)->FBitmap.GetPixel(16, 16), colours[i]) << i;
    }
    TJob icon;
    // The same output folder serves both jobs, since run.ani and run.ico differ in extension and
    // neither needs a number.
    icon.Process.BatchIcon({gif}, {{32, 32, bc32Bits}}, uPixel, {0, 0}, ftIco, out, slNone, {}, {});
    TVTIcon first;
    first.FVerbose = false;
    ASSERT_TRUE(first.LoadFromFile(out + "/run.ico"));
    ASSERT_EQ(first.GetImageCount(), 1);
    EXPECT_EQ(first.GetImage(0)->FBitmap.GetPixel(16, 16), colours[0]);
}

TEST(BatchProcessTest, APictureBecomesAnIconOfTheChosenFormats)
{
    const QString in = test::NewTempFolder();
    const QString out = test::NewTempFolder();
    const QString wide = WritePng(in + "/wide.png", 2000, 1000, 0xFF3366CCu);
    TJob job;
    job.Process.BatchIcon({wide}, {{32, 32, bc32Bits}, {256, 256, bc32Bits}}, uPixel, {0, 0}, ftIco, out, slNone, {},
                          {});
    ASSERT_EQ(Listing(out), QStringList({"wide.ico"}));
    QByteArray listing;
    ASSERT_EQ(test::RunTool("icotool", {"-l", out + "/wide.ico"}, &listing), 0);
    EXPECT_TRUE(listing.contains("--width=32 --height=32 --bit-depth=32")) << listing.constData();
    EXPECT_TRUE(listing.contains("--width=256 --height=256 --bit-depth=32")) << listing.constData();
    // The working picture is 1024 x 512, fitted into the square frames: bands above and
    // below stay transparent, the middle is the picture's colour.
    TVTIcon icon;
    icon.FVerbose = false;
    ASSERT_TRUE(icon.LoadFromFile(out + "/wide.ico"));
    // The inner call finds the index of the frame with this size and depth, the outer one fetches
    // the frame at that index.
    const TVTImage* large = icon.GetImage(icon.GetImage(256, 256, bc32Bits));
    ASSERT_NE(large, nullptr);
    // At a ratio of 2 to 1 the picture covers 256 x 128 pixels of the large frame, rows 64 to 191.
    // Row 128 therefore lies inside it and row 10 in the upper band.
    EXPECT_EQ(large->FBitmap.ScanLine(128)[128], 0xFF3366CCu);
    EXPECT_EQ(large->FBitmap.ScanLine(10)[128] >> 24, 0u);
}

TEST(BatchProcessTest, CursorHotSpotsAreReadBack)
{
    const QString in = test::NewTempFolder();
    const QString out = test::NewTempFolder();
    const QString picture = WritePng(in + "/arrow.png", 64, 64, 0xFF000000u);
    TJob job;
    job.Process.BatchIcon({picture}, {{32, 32, bc32Bits}}, uPixel, {40, 40}, ftCur, out, slNone, {}, {});
    TVTCursor cursor;
    cursor.FVerbose = false;
    ASSERT_TRUE(cursor.LoadFromFile(out + "/arrow.cur"));
    auto* frame = static_cast<TVTImageCursor*>(cursor.GetImage(0));
    // Pixel 40 lies outside the 32-pixel frame and is clamped to 31, by the same rule as in
    // HotSpotsStayOnTheFrame.
    EXPECT_EQ(frame->FHotSpotX, 31);
    EXPECT_EQ(frame->FHotSpotY, 31);
    TJob ani;
    // Two formats are passed, but an animated cursor from a still picture has one frame in the
    // first of them. The 50 percent hot spot is thus 16, not the 24 that a 48-pixel frame would
    // give.
    ani.Process.BatchIcon({picture}, {{32, 32, bc32Bits}, {48, 48, bc32Bits}}, uPercent, {50, 50}, ftAni, out, slNone,
                          {}, {});
    TVTAni back;
    back.FVerbose = false;
    ASSERT_TRUE(back.LoadFromFile(out + "/arrow.ani"));
    EXPECT_EQ(back.GetImageCount(), 1);
    EXPECT_EQ(back.GetImage(0)->GetWidth(), 32);
    EXPECT_EQ(back.FHotSpotX, 16);
    EXPECT_EQ(back.FHotSpotY, 16);
}

TEST(BatchProcessTest, AFailingFileGivesItsLineAndTheNextSucceeds)
{
    const QString in = test::NewTempFolder();
    const QString out = test::NewTempFolder();
    // The lengths are passed explicitly because the data holds zero bytes, at which a plain
    // literal would be cut. This GIF ends after its width and height, the PNG after the name of
    // its first chunk.
    test::WriteAll(in + "/broken.gif", QByteArray("GIF89a\x10\x00\x10\x00", 10));
    test::WriteAll(in + "/half.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    const QString good = WritePng(in + "/good.png", 16, 16, 0xFF00FF00u);
    TJob job;
    job.Process.BatchIcon({in + "/broken.gif", in + "/half.png", good, in + "/missing.png"}, {{16, 16, bc32Bits}},
                          uPixel, {0, 0}, ftAni, out, slNone, {}, {});
    // The GIF is reported as a failed save and the PNGs as failed opens, so the two messages are
    // not interchangeable. The whole list is compared, which also fixes the order of the lines and
    // shows that the job continues after a failure.
    const QStringList expected = {
        "file " + in + "/broken.gif",
        "1 " + in + "/broken.gif - Cannot save file",
        "file " + in + "/half.png",
        "1 " + in + "/half.png - Cannot open file",
        "file " + good,
        "2 " + out + "/good.ani - File created successfully",
        "file " + in + "/missing.png",
        "1 " + in + "/missing.png - Cannot open file",
    };
    EXPECT_EQ(job.Report.Lines, expected);
    EXPECT_EQ(Listing(out), QStringList({"good.ani"}));
}

TEST(BatchProcessTest, FileSizeLimitGivesErrorLinesAndNoPartialFile)
{
    const QString in = test::NewTempFolder();
    const QString out = test::NewTempFolder();
    QByteArray noisy;
    // Random pixels hardly compress, so their icon exceeds the 20000-byte limit below, while the
    // single-colour picture of the same size stays under it.
    TPngCodec::Encode(test::RandomBitmap(300, 300, 7), noisy);
    test::WriteAll(in + "/big.png", noisy);
    const QString small = WritePng(in + "/small.png", 300, 300, 0xFF102030u);
    TJob job;
    {
        // The limit lives in its own block so that it is lifted before the results are checked.
        test::FileSizeLimit limit(20000);
        // The small picture sits between two failing ones, which shows that a failed write affects
        // neither the item before it nor the one after it.
        job.Process.BatchIcon({in + "/big.png", small, in + "/big.png"}, {{256, 256, bc32Bits}}, uPixel, {0, 0}, ftIco,
                              out, slNone, {}, {});
    }
    EXPECT_EQ(job.Report.Lines.filter("Cannot save file").size(), 2) << job.Report.Lines.join("\n").toStdString();
    EXPECT_EQ(Listing(out), QStringList({"small.ico"}));
}

TEST(BatchProcessTest, ExtractionWritesOneFilePerGroup)
{
    if (!test::HaveTool("x86_64-w64-mingw32-windres") || !test::HaveTool("wrestool"))
        GTEST_SKIP() << "mingw-w64 or icoutils missing";
    const QString in = test::NewTempFolder();
    const QString out = test::NewTempFolder();
    const QString icon = WriteIcon(in + "/one.ico", {{16, bc32Bits}, {32, bc32Bits}});
    // The script yields two numbered groups and a named one from the same icon; arg replaces both
    // the first %1 and its repeats. Numbered groups appear in file names with a #, named ones as
    // they are.
    const QString dll = test::BuildResourceDll(
        in, "shell", QString("1 ICON \"%1\"\n2 ICON \"%1\"\nHOME ICON \"%1\"\n").arg(icon), true);
    ASSERT_FALSE(dll.isEmpty());
    for (int run = 0; run < 2; ++run) {
        TJob job;
        job.Process.BatchExtract({dll}, 0, out);
        EXPECT_EQ(job.Report.Lines.filter("File created successfully").size(), 3)
            << job.Report.Lines.join("\n").toStdString();
    }
    EXPECT_EQ(Listing(out), QStringList({"shell-#1 (2).ico", "shell-#1.ico", "shell-#2 (2).ico", "shell-#2.ico",
                                         "shell-HOME (2).ico", "shell-HOME.ico"}));
    // The same images as the peer extracts.
    const QString peer = test::NewTempFolder();
    // Type 14 is the Windows resource type for icon groups.
    ASSERT_EQ(test::RunTool("wrestool", {"-x", "--type=14", "--name=1", "-o", peer + "/peer.ico", dll}), 0);
    TVTIcon ours;
    TVTIcon theirs;
    ours.FVerbose = theirs.FVerbose = false;
    ASSERT_TRUE(ours.LoadFromFile(out + "/shell-#1.ico"));
    ASSERT_TRUE(theirs.LoadFromFile(peer + "/peer.ico"));
    ASSERT_EQ(ours.GetImageCount(), theirs.GetImageCount());
    for (int i = 0; i < ours.GetImageCount(); ++i)
        EXPECT_TRUE(test::SameArgb(ours.GetImage(i)->FBitmap, theirs.GetImage(i)->FBitmap));
    TJob cursors;
    // The second argument selects the kind: 0 extracts icons, 1 cursors. The message carries no
    // file name, hence the two spaces after the 2.
    cursors.Process.BatchExtract({dll}, 1, out);
    EXPECT_EQ(cursors.Report.Lines, QStringList({"file " + dll, "2  - The file does not contain cursors"}));
}

TEST(BatchProcessTest, InstallerStubsGiveOneIconPerGroupAsThePeerDecodesIt)
{
    const QDir stubs("/usr/share/nsis/Stubs");
    if (!stubs.exists() || !test::HaveTool("wrestool"))
        GTEST_SKIP() << "nsis or icoutils missing";
    QStringList programs;
    for (const QString& name : stubs.entryList(QDir::Files, QDir::Name)) {
        QByteArray groups;
        // Stubs for which wrestool lists no icon group are left out, as they would add a message
        // but no file.
        if (test::RunTool("wrestool", {"-l", "--type=14", stubs.filePath(name)}, &groups) == 0 && !groups.isEmpty())
            programs << stubs.filePath(name);
    }
    // Guards against a pass with too little to compare, for instance if the listing command
    // stopped working.
    ASSERT_GE(programs.size(), 10);
    const QString out = test::NewTempFolder();
    TJob job;
    job.Process.BatchExtract(programs, 0, out);
    QStringList expected;
    for (const QString& program : programs) {
        QByteArray listed;
        ASSERT_EQ(test::RunTool("wrestool", {"-l", "--type=14", program}, &listed), 0);
        for (const QByteArray& line : listed.trimmed().split('\n')) {
            // Adding 7 skips the text "--name=", and the ID runs from there to the next space. The
            // IDs are taken as numbers, which is why the expected name has a # before them.
            const int at = int(line.indexOf("--name=")) + 7;
            const QByteArray id = line.mid(at, line.indexOf(' ', at) - at);
            const QString ours = QFileInfo(program).fileName() + "-#" + QString::fromLatin1(id) + ".ico";
            expected << ours;
            const QString peer = test::NewTempFolder() + "/peer.ico";
            ASSERT_EQ(test::RunTool("wrestool",
                                    {"-x", "--type=14", "--name=" + QString::fromLatin1(id), "-o", peer, program}),
                      0);
            TVTIcon mine;
            TVTIcon theirs;
            mine.FVerbose = theirs.FVerbose = false;
            ASSERT_TRUE(mine.LoadFromFile(out + "/" + ours)) << ours.toStdString();
            ASSERT_TRUE(theirs.LoadFromFile(peer));
            ASSERT_EQ(mine.GetImageCount(), theirs.GetImageCount()) << ours.toStdString();
            for (int i = 0; i < mine.GetImageCount(); ++i)
                EXPECT_TRUE(test::SameArgb(mine.GetImage(i)->FBitmap, theirs.GetImage(i)->FBitmap))
                    << ours.toStdString();
        }
    }
    expected.sort();
    // Equality with the complete list also rules out extra files, which the loop above would not
    // notice.
    EXPECT_EQ(Listing(out), expected);
    EXPECT_EQ(job.Report.Lines.filter("File created successfully").size(), expected.size());
}

TEST(BatchProcessTest, OneThreadAndAllThreadsWriteTheSameNamesBytesAndLog)
{
    const QString in = test::NewTempFolder();
    QStringList icons;
    QStringList pictures;
    // Both the folder (i % 10) and the base name (i % 20) repeat, so items 0, 20 and 40 want the
    // same output name. Their numbers must follow the list order whichever thread finishes first,
    // or the runs with one and many threads would differ.
    for (int i = 0; i < 200; ++i) {
        // Repeated base names from different folders, and every seventh file damaged.
        const QString folder = in + "/" + QString::number(i % 10);
        QDir().mkpath(folder);
        const QString base = folder + "/pic" + QString::number(i % 20);
        if (i % 7 == 0) {
            test::WriteAll(base + ".png", "\x89PNG\r\n\x1a\n broken");
            test::WriteAll(base + ".ico", QByteArray("\0\0\1\0\5\0", 6));
            pictures << base + ".png";
            icons << base + ".ico";
            continue;
        }
        // Sizes and colours vary with i, so that two files swapped between names change the
        // recorded hashes.
        pictures << WritePng(base + ".png", 20 + i % 13, 17 + i % 5, 0xFF000000u | uint32_t(i * 977));
        icons << WriteIcon(base + ".ico", {{16, bc32Bits}, {16 + (i % 3) * 8, bc8Bits}});
    }
    struct TRun {
        QString Log;
        QStringList Files;
    };
    // Runs one job in a fresh folder with the given number of threads and returns what can be
    // compared between runs.
    const auto run = [&](int Threads, const std::function<void(TBatchProcess&, const QString&)>& Job) {
        const QString out = test::NewTempFolder();
        TJob job;
        job.Process.ThreadCount = Threads;
        Job(job.Process, out);
        // The folder differs from run to run, so its path is replaced by a fixed word before the
        // logs are compared.
        TRun result{job.Report.Lines.join("\n").replace(out, "OUT"), {}};
        // A file is recorded as its name and a hash of its content, which exposes right names on
        // wrong contents.
        for (const QString& name : Listing(out))
            result.Files << name + " " + QString::number(qHash(test::ReadAll(out + "/" + name)));
        return result;
    };
    // Libraries of two, three and four groups, copied under repeated base names, with
    // half libraries and text files among them.
    QStringList libraries;
    if (test::HaveTool("x86_64-w64-mingw32-windres")) {
        const QString icon = WriteIcon(in + "/group.ico", {{16, bc32Bits}, {32, bc8Bits}});
        QStringList built;
        for (int groups = 2; groups <= 4; ++groups) {
            QString script;
            // A round adds one named and one numbered group, such as G0 and 1, so both kinds of
            // output name occur.
            for (int g = 0; g < groups; ++g)
                script += QString("G%1 ICON \"%2\"\n%3 ICON \"%2\"\n").arg(g).arg(icon).arg(g + 1);
            built << test::BuildResourceDll(in, "lib" + QString::number(groups), script, true);
            ASSERT_FALSE(built.last().isEmpty());
        }
        for (int i = 0; i < 200; ++i) {
            const QString base = in + "/" + QString::number(i % 10) + "/lib" + QString::number(i % 20) + ".dll";
            const QByteArray bytes = test::ReadAll(built[i % 3]);
            // The test for 7 comes first, so item 77, divisible by both 7 and 11, gets half a
            // library and not the text.
            test::WriteAll(base, i % 7 == 0 ? bytes.left(bytes.size() / 2) : i % 11 == 0 ? "text" : bytes);
            libraries << base;
        }
    }
    // The extraction job must stay last: the loop recognises it by its address, both to skip it
    // when no libraries could be built and to choose the expected message.
    const std::vector<std::function<void(TBatchProcess&, const QString&)>> jobs = {
        [&](TBatchProcess& P, const QString& Out) {
            P.BatchIcon(pictures, {{16, 16, bc32Bits}, {32, 32, bc8Bits}, {24, 24, bc4Bits}}, uPixel, {3, 3}, ftCur,
                        Out, slNormal, {}, {});
        },
        [&](TBatchProcess& P, const QString& Out) { P.BatchImage(icons, ftPng, Out); },
        [&](TBatchProcess& P, const QString& Out) { P.BatchExtract(libraries, 0, Out); },
    };
    // Iterates by reference, because comparing addresses with jobs.back() would fail on a copy.
    for (const auto& job : jobs) {
        if (&job == &jobs.back() && libraries.isEmpty())
            break;
        const TRun one = run(1, job);
        const TRun all = run(TBatchRunner::DefaultThreadCount(), job);
        EXPECT_EQ(one.Log, all.Log);
        EXPECT_EQ(one.Files, all.Files);
        // Two empty runs would be equal as well, so a minimum of output is required.
        EXPECT_GT(one.Files.size(), 100);
        // Damaged pictures and icons cannot be opened; a damaged library holds no group.
        EXPECT_TRUE(one.Log.contains(&job == &jobs.back() ? "The file does not contain icons" : "Cannot open file"));
    }
}

namespace {

// Appends the high byte first, as resource forks and PNG headers store numbers. Bits above the low
// 16 are dropped.
void AppendBig16(QByteArray& Bytes, uint32_t Value)
{
    Bytes.append(char((Value >> 8) & 0xFF));
    Bytes.append(char(Value & 0xFF));
}

void AppendBig32(QByteArray& Bytes, uint32_t Value)
{
    // High half first, so 8000 is written as 00 00 1F 40.
    AppendBig16(Bytes, Value >> 16);
    AppendBig16(Bytes, Value & 0xFFFF);
}

// A bare resource fork with one 'icns' resource.
QByteArray ResourceForkOf(const QByteArray& Icns)
{
    QByteArray data;
    // A resource's data is preceded by its length in four bytes.
    AppendBig32(data, uint32_t(Icns.size()));
    data += Icns;
    QByteArray typeList;
    // Counts in the type list are stored less one, so 0 means one type here and one resource
    // below.
    AppendBig16(typeList, 0);
    typeList += "icns";
    AppendBig16(typeList, 0);
    // The reference list's offset counts from the start of the type list: 2 bytes of count plus
    // one 8-byte type entry make 10.
    AppendBig16(typeList, 2 + 8);
    // The resource ID. The extracted file is still called name-1, so the number in the name does
    // not come from it.
    AppendBig16(typeList, 128);
    // 0xFFFF marks a resource without a name.
    AppendBig16(typeList, 0xFFFF);
    AppendBig32(typeList, 0);
    AppendBig32(typeList, 0);
    QByteArray map(24, '\0');
    // The type list starts at byte 28 of the map: 24 zero bytes plus this offset and the next, two
    // bytes each.
    AppendBig16(map, 28);
    // The name list would begin right after the 22-byte type list, at 50, which is also where the
    // map ends, as there are no names.
    AppendBig16(map, uint32_t(28 + typeList.size()));
    map += typeList;
    const uint32_t dataOffset = 256;
    QByteArray fork;
    // The header gives the offsets of data and map, then their lengths, 16 bytes in all.
    AppendBig32(fork, dataOffset);
    AppendBig32(fork, dataOffset + uint32_t(data.size()));
    AppendBig32(fork, uint32_t(data.size()));
    AppendBig32(fork, uint32_t(map.size()));
    // Zeros fill the space between the 16-byte header and the data at 256. If the amount did not
    // match dataOffset, the offsets in the header would point to the wrong place.
    fork.append(int(dataOffset) - 16, '\0');
    return fork + data + map;
}

} // namespace

TEST(BatchProcessTest, MacintoshIconsPassThePeerAndComeOutOfForks)
{
    if (!test::HaveTool("icns2png"))
        GTEST_SKIP() << "icnsutils missing";
    const QString in = test::NewTempFolder();
    const QString out = test::NewTempFolder();
    const QString picture = WritePng(in + "/logo.png", 64, 64, 0xFF8040C0u);
    TJob icons;
    icons.Process.BatchIcon({picture}, {{16, 16, bc32Bits}, {32, 32, bc32Bits}, {128, 128, bc32Bits}}, uPixel, {0, 0},
                            ftMacIcon, out, slNone, {}, {});
    // The three sizes go into a single file.
    ASSERT_EQ(Listing(out), QStringList({"logo.icns"}));
    QByteArray listing;
    ASSERT_EQ(test::RunTool("icns2png", {"-l", out + "/logo.icns"}, &listing), 0);
    EXPECT_TRUE(listing.contains("elements total found")) << listing.constData();
    // The fork is stored in an ordinary file whose name has no extension and so gives no hint of
    // its content.
    test::WriteAll(in + "/name", ResourceForkOf(test::ReadAll(out + "/logo.icns")));
    const QString forks = test::NewTempFolder();
    TJob extract;
    extract.Process.BatchExtract({in + "/name"}, 0, forks);
    EXPECT_EQ(Listing(forks), QStringList({"name-1.icns"})) << extract.Report.Lines.join("\n").toStdString();
    // Byte equality shows that extraction copies the resource without encoding it again, and
    // without the length in front of it.
    EXPECT_EQ(test::ReadAll(forks + "/name-1.icns"), test::ReadAll(out + "/logo.icns"));
}

TEST(BatchProcessTest, DamagedInputsGiveTheirLineAndTheNextFileSucceeds)
{
    const QString in = test::NewTempFolder();
    const QString good = WritePng(in + "/good.png", 16, 16, 0xFF00FF00u);
    // A PNG header that claims 8000 x 8000 pixels, with nothing after it.
    QByteArray huge("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    AppendBig32(huge, 8000);
    AppendBig32(huge, 8000);
    huge += QByteArray("\x08\x06\0\0\0", 5);
    test::WriteAll(in + "/huge.png", huge);
    // The flag byte 0xF0 announces a colour table, but the file ends after the 13-byte header,
    // before the table and any frame.
    test::WriteAll(in + "/cut.gif", QByteArray("GIF89a\x08\x00\x08\x00\xF0\x00\x00", 13));
    WriteIcon(in + "/x.ico", {{16, bc32Bits}});
    // 2 + 58 bytes bring the next field to offset 60, where a DOS header keeps the position of the
    // PE header. It says 0x40, that is 64, where "PE" follows, and the file ends right after the
    // signature.
    test::WriteAll(in + "/half.exe", QByteArray("MZ") + QByteArray(58, '\0') + QByteArray("\x40\0\0\0PE\0\0", 8));
    // Job selects the call below: 0 makes icons, 1 makes pictures, 2 extracts.
    struct TCase {
        QString File;
        int Job;
    };
    const std::vector<TCase> cases = {
        {in + "/huge.png", 0}, {in + "/cut.gif", 0}, {in + "/half.exe", 2}, {in + "/cut.gif", 1}};
    for (const TCase& c : cases) {
        const QString out = test::NewTempFolder();
        TJob job;
        if (c.Job == 0)
            job.Process.BatchIcon({c.File, good}, {{16, 16, bc32Bits}}, uPixel, {0, 0}, ftIco, out, slNone, {}, {});
        else if (c.Job == 1)
            job.Process.BatchImage({c.File, in + "/x.ico"}, ftPng, out);
        else
            job.Process.BatchExtract({c.File}, 0, out);
        // Stops here if lines are missing, since the next checks index the first two.
        ASSERT_GE(job.Report.Lines.size(), 2) << c.File.toStdString();
        EXPECT_EQ(job.Report.Lines[0], "file " + c.File);
        // An extraction may report that there are no icons instead of an error, so both forms are
        // accepted.
        EXPECT_TRUE(job.Report.Lines[1].startsWith("1 " + c.File) ||
                    job.Report.Lines[1] == "2  - The file does not contain icons")
            << job.Report.Lines.join("\n").toStdString();
        // The extraction case has no second, good file and therefore no success line to look for.
        if (c.Job != 2) {
            EXPECT_TRUE(job.Report.Lines.last().contains("File created successfully")) << c.File.toStdString();
        }
    }
}

TEST(BatchProcessTest, ABackgroundShowsInTheHoleAndAForegroundCoversAll)
{
    const QString in = test::NewTempFolder();
    TGPBitmap holed(32, 32);
    holed.Fill(0xFF00FF00u);
    // The hole covers rows and columns 8 to 23, so (16, 16) lies inside it and (2, 2) on the green
    // edge.
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            holed.ScanLine(y)[x] = 0x00000000u;
    QByteArray data;
    TPngCodec::Encode(holed, data);
    test::WriteAll(in + "/holed.png", data);
    const QString red = WritePng(in + "/red.png", 32, 32, 0xFFFF0000u);
    const QString blue = WritePng(in + "/blue.png", 32, 32, 0xFF0000FFu);
    struct TCase {
        QString Foreground;
        QString Background;
        uint32_t Hole;
        uint32_t Edge;
    };
    // A background replaces only the transparent hole, an opaque foreground covers hole and edge
    // alike, and with neither the hole must stay fully transparent.
    const std::vector<TCase> cases = {
        {{}, red, 0xFFFF0000u, 0xFF00FF00u},
        {blue, {}, 0xFF0000FFu, 0xFF0000FFu},
        {{}, {}, 0x00000000u, 0xFF00FF00u},
    };
    for (const TCase& c : cases) {
        const QString out = test::NewTempFolder();
        TJob job;
        job.Process.BatchIcon({in + "/holed.png"}, {{32, 32, bc32Bits}}, uPixel, {0, 0}, ftIco, out, slNone,
                              c.Foreground, c.Background);
        TVTIcon icon;
        icon.FVerbose = false;
        ASSERT_TRUE(icon.LoadFromFile(out + "/holed.ico"));
        const TGPBitmap& frame = icon.GetImage(0)->FBitmap;
        EXPECT_EQ(frame.ScanLine(16)[16], c.Hole) << c.Background.toStdString() << c.Foreground.toStdString();
        EXPECT_EQ(frame.ScanLine(2)[2], c.Edge);
    }
}

TEST(BatchProcessTest, CancelStopsAPictureJobAfterTheCurrentFrame)
{
    const QString in = test::NewTempFolder();
    const QString out = test::NewTempFolder();
    const QString icon = WriteIcon(in + "/many.ico", {{16, bc32Bits}, {24, bc32Bits}, {32, bc32Bits}, {48, bc32Bits}});
    TJob job;
    TBatchOutput output(out);
    // The flag is set before the work starts, so the work stops at the first point where it reads
    // it.
    std::atomic<bool> canceled{true};
    // The item uses this output and flag, so both are declared first and outlive it.
    TBatchItem item(0, icon, output, canceled);
    // The work is called directly, not through a batch run, so its staged files can be inspected
    // in place.
    job.Process.ImageWork(ftPng)(item);
    // One frame was written to staging before the flag was read.
    EXPECT_EQ(QDir(item.StagingFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"many_48x48-32.png"}));
}

} // namespace velto

namespace velto {

TEST(BatchProcessTest, AFileChangedOrGoneAfterListingGetsItsLineAndTheJobGoesOn)
{
    if (!test::HaveTool("x86_64-w64-mingw32-windres"))
        GTEST_SKIP() << "mingw-w64 missing";
    const QString in = test::NewTempFolder();
    const QString icon = WriteIcon(in + "/source.ico", {{16, bc32Bits}, {32, bc8Bits}});
    const QString dll = test::BuildResourceDll(in, "source", QString("1 ICON \"%1\"\n").arg(icon), true);
    ASSERT_FALSE(dll.isEmpty());
    const QByteArray png = test::ReadAll(WritePng(in + "/source.png", 40, 40, 0xFF336699u));
    // A kind of job: the good file content to start from, a factory for its work, and one output
    // expected of an undamaged file.
    struct TJobCase {
        QString Extension;
        QByteArray Content;
        std::function<TBatchWork(TBatchProcess&)> Work;
        QString Output; // of a good file named "good"
    };
    const std::vector<TJobCase> jobs = {
        {".png", png,
         [](TBatchProcess& P) {
             return P.IconWork({{16, 16, bc32Bits}}, uPixel, {0, 0}, ftIco, slNone, std::nullopt, std::nullopt);
         },
         "good.ico"},
        {".ico", test::ReadAll(icon), [](TBatchProcess& P) { return P.ImageWork(ftPng); }, "good_16x16-32.png"},
        {".dll", test::ReadAll(dll), [](TBatchProcess& P) { return P.ExtractWork(0); }, "good-#1.ico"},
    };
    // What happens to each listed file while the first one is being worked on.
    const std::vector<std::pair<QString, std::function<void(const QString&)>>> changes = {
        {"text", [](const QString& F) { test::WriteAll(F, "no longer a picture"); }},
        {"gone", [](const QString& F) { QFile::remove(F); }},
        {"half", [](const QString& F) { test::WriteAll(F, test::ReadAll(F).left(test::ReadAll(F).size() / 2)); }},
        {"pipe",
         [](const QString& F) {
             QFile::remove(F);
             ::mkfifo(QFile::encodeName(F).constData(), 0600);
         }},
        {"folder",
         [](const QString& F) {
             QFile::remove(F);
             QDir().mkdir(F);
         }},
    };
    for (const TJobCase& c : jobs) {
        SCOPED_TRACE(c.Extension.toStdString());
        const QString folder = test::NewTempFolder();
        const QString out = test::NewTempFolder();
        QStringList files = {folder + "/first" + c.Extension};
        for (const auto& change : changes)
            files << folder + "/" + change.first + c.Extension;
        // The good file is last, so its success shows that the job survived the five damaged ones
        // before it.
        files << folder + "/good" + c.Extension;
        for (const QString& file : files)
            ASSERT_TRUE(test::WriteAll(file, c.Content));
        TJob job;
        // With one thread the first item, and with it the changes, comes before the others are
        // opened; with more, some could be read while still intact.
        job.Process.ThreadCount = 1;
        const TBatchWork work = c.Work(job.Process);
        // Wraps the real work so that item 0 alters the other files before its own conversion.
        // File i + 1 gets change i, which leaves the first and the last file alone.
        job.Process.Run(files, out, [&](TBatchItem& Item) {
            if (Item.Index() == 0)
                for (size_t i = 0; i < changes.size(); ++i)
                    changes[i].second(files[int(i) + 1]);
            work(Item);
        });
        const QStringList& lines = job.Report.Lines;
        // Each listed file must have its "file" line, the vanished one included: seven here.
        ASSERT_EQ(lines.filter(QRegularExpression("^file ")).size(), files.size()) << lines.join("\n").toStdString();
        for (int i = 1; i <= int(changes.size()); ++i) {
            const int at = int(lines.indexOf("file " + files[i]));
            ASSERT_GE(at, 0);
            // Ensures that a result line follows before it is read.
            ASSERT_LT(at + 1, lines.size());
            EXPECT_TRUE(lines[at + 1] == "1 " + files[i] + " - Cannot open file" ||
                        (c.Extension == ".dll" && lines[at + 1] == "2  - The file does not contain icons"))
                << lines[at + 1].toStdString();
            // Exactly one line may follow a damaged file: next comes another file or the end of
            // the log.
            EXPECT_TRUE(at + 2 == lines.size() || lines[at + 2].startsWith("file ")) << lines.join("\n").toStdString();
        }
        EXPECT_TRUE(lines.contains("2 " + out + "/" + c.Output + " - File created successfully"))
            << lines.join("\n").toStdString();
        // Only the first and the last file have outputs; no staging folder is left.
        const QStringList written = Listing(out);
        EXPECT_TRUE(written.contains(c.Output));
        // Filtering must leave the list unchanged, so a staging folder or an output of a damaged
        // file makes the two sides differ.
        EXPECT_EQ(written.filter(QRegularExpression("^(first|good)[-_.]")), written) << written.join(" ").toStdString();
        // The first and the last file had equal content, so they give equally many outputs: for
        // the icon two pictures each, four in all.
        EXPECT_EQ(written.filter(QRegularExpression("^first")).size() * 2, written.size());
    }
}

TEST(BatchProcessTest, AnUnwritableFolderGivesSaveErrorLinesAndNoFile)
{
    const QString in = test::NewTempFolder();
    const QString picture = WritePng(in + "/pic.png", 40, 40, 0xFF336699u);
    const QString icon = WriteIcon(in + "/two.ico", {{16, bc32Bits}, {32, bc8Bits}});
    QString dll;
    if (test::HaveTool("x86_64-w64-mingw32-windres"))
        dll = test::BuildResourceDll(in, "lib", QString("1 ICON \"%1\"\nHOME ICON \"%1\"\n").arg(icon), true);
    // Inputs live in another folder, so locking this one affects nothing but the output.
    const QString out = test::NewTempFolder();
    struct TCase {
        std::function<void(TBatchProcess&)> Job;
        QStringList Failed; // the outputs' names in the save-error lines
    };
    std::vector<TCase> cases = {
        {[&](TBatchProcess& P) {
             P.BatchIcon({picture}, {{16, 16, bc32Bits}}, uPixel, {0, 0}, ftIco, out, slNone, {}, {});
         },
         {"pic.ico"}},
        {[&](TBatchProcess& P) { P.BatchImage({icon}, ftPng, out); }, {"two_16x16-32.png", "two_32x32-8.png"}},
    };
    // The script lists group 1 first, but named entries precede numbered ones in a Windows
    // resource directory, so HOME is expected first.
    if (!dll.isEmpty())
        cases.push_back({[&](TBatchProcess& P) { P.BatchExtract({dll}, 0, out); }, {"lib-HOME.ico", "lib-#1.ico"}});
    // Must stay in scope until the jobs below have run, because the object stands for the locked
    // state.
    test::TUnwritableFolder locked(out);
    if (!locked.IsValid())
        GTEST_SKIP() << "the folder cannot be made unwritable here";
    for (const TCase& c : cases) {
        TJob job;
        c.Job(job.Process);
        QStringList expected;
        // The error lines give the plain wished names, without numbers, and a two-frame icon gives
        // a line per frame.
        for (const QString& name : c.Failed)
            expected << "1 " + out + "/" + name + " - Cannot save file";
        // The first line is the "file" line and is skipped; the rest must match in number and
        // order.
        EXPECT_EQ(job.Report.Lines.mid(1), expected) << job.Report.Lines.join("\n").toStdString();
        EXPECT_EQ(Listing(out), QStringList());
    }
}

} // namespace velto
