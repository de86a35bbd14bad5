#include "Batch/BatchProcess.h"
#include "Batch/BatchOutput.h"
#include "BatchTestReport.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Platform/PngCodec.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace velto {

namespace {

// A job whose result window is a recorder kept by the test.
struct TJob {
    TJob() { RegisterDocumentFormats(); }
    test::TRecordingReport Report;
    TBatchProcess Process{[this] { return &Report; }};
};

QString WritePng(const QString& path, int width, int height, uint32_t argb)
{
    TGPBitmap bitmap(width, height);
    bitmap.Fill(argb);
    QByteArray data;
    TPngCodec::Encode(bitmap, data);
    test::WriteAll(path, data);
    return path;
}

QString WriteIcon(const QString& path, const std::vector<std::pair<int, TBitCount>>& frames)
{
    RegisterDocumentFormats();
    TVTIcon icon;
    icon.FVerbose = false;
    for (const auto& [side, bits] : frames) {
        icon.InsertNewImage(side, side, bits);
        icon.Selected()->FBitmap.Fill(0xFF2050A0u);
    }
    return icon.SaveToFile(path) ? path : QString();
}

QStringList Listing(const QString& dir)
{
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
        ani.GetImage(i)->FBitmap.Fill(0xFF000000u | uint32_t(0x40 * (i + 1)) << 8);
        static_cast<TVTImageAni*>(ani.GetImage(i))->SetFrameRate(0.1 * (i + 1));
    }
    ASSERT_TRUE(ani.SaveToFile(in + "/walk.ani"));
    const QString pngs = test::NewTempFolder();
    TJob frames;
    frames.Process.BatchImage({in + "/walk.ani"}, ftPng, pngs);
    EXPECT_EQ(Listing(pngs), QStringList({"walk-0.png", "walk-1.png", "walk-2.png"}));
    const QString gifs = test::NewTempFolder();
    TJob animation;
    animation.Process.BatchImage({in + "/walk.ani"}, ftGif, gifs);
    ASSERT_EQ(Listing(gifs), QStringList({"walk.gif"}));
    QByteArray delays;
    ASSERT_EQ(test::RunTool("identify", {"-format", "%T ", gifs + "/walk.gif"}, &delays), 0);
    EXPECT_EQ(delays.trimmed(), "10 20 30");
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
    const TVTImage* large = icon.GetImage(icon.GetImage(256, 256, bc32Bits));
    ASSERT_NE(large, nullptr);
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
    EXPECT_EQ(frame->FHotSpotX, 31);
    EXPECT_EQ(frame->FHotSpotY, 31);
    TJob ani;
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
    test::WriteAll(in + "/broken.gif", QByteArray("GIF89a\x10\x00\x10\x00", 10));
    test::WriteAll(in + "/half.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    const QString good = WritePng(in + "/good.png", 16, 16, 0xFF00FF00u);
    TJob job;
    job.Process.BatchIcon({in + "/broken.gif", in + "/half.png", good, in + "/missing.png"}, {{16, 16, bc32Bits}},
                          uPixel, {0, 0}, ftAni, out, slNone, {}, {});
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
    TPngCodec::Encode(test::RandomBitmap(300, 300, 7), noisy);
    test::WriteAll(in + "/big.png", noisy);
    const QString small = WritePng(in + "/small.png", 300, 300, 0xFF102030u);
    TJob job;
    {
        test::FileSizeLimit limit(20000);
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
    cursors.Process.BatchExtract({dll}, 1, out);
    EXPECT_EQ(cursors.Report.Lines, QStringList({"file " + dll, "2  - The file does not contain cursors"}));
}

TEST(BatchProcessTest, OneThreadAndAllThreadsWriteTheSameNamesBytesAndLog)
{
    const QString in = test::NewTempFolder();
    QStringList icons;
    QStringList pictures;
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
        pictures << WritePng(base + ".png", 20 + i % 13, 17 + i % 5, 0xFF000000u | uint32_t(i * 977));
        icons << WriteIcon(base + ".ico", {{16, bc32Bits}, {16 + (i % 3) * 8, bc8Bits}});
    }
    struct TRun {
        QString Log;
        QStringList Files;
    };
    const auto run = [&](int Threads, const std::function<void(TBatchProcess&, const QString&)>& Job) {
        const QString out = test::NewTempFolder();
        TJob job;
        job.Process.ThreadCount = Threads;
        Job(job.Process, out);
        TRun result{job.Report.Lines.join("\n").replace(out, "OUT"), {}};
        for (const QString& name : Listing(out))
            result.Files << name + " " + QString::number(qHash(test::ReadAll(out + "/" + name)));
        return result;
    };
    const std::vector<std::function<void(TBatchProcess&, const QString&)>> jobs = {
        [&](TBatchProcess& P, const QString& Out) {
            P.BatchIcon(pictures, {{16, 16, bc32Bits}, {32, 32, bc8Bits}, {24, 24, bc4Bits}}, uPixel, {3, 3}, ftCur,
                        Out, slNormal, {}, {});
        },
        [&](TBatchProcess& P, const QString& Out) { P.BatchImage(icons, ftPng, Out); },
    };
    for (const auto& job : jobs) {
        const TRun one = run(1, job);
        const TRun all = run(TBatchRunner::DefaultThreadCount(), job);
        EXPECT_EQ(one.Log, all.Log);
        EXPECT_EQ(one.Files, all.Files);
        EXPECT_GT(one.Files.size(), 100);
        EXPECT_TRUE(one.Log.contains("Cannot open file"));
    }
}

} // namespace velto
