/*
 * Exports pictures and animations in the supported formats and has independent programs, such as
 * Pillow, ImageMagick and the tools of each format, read the results. Further tests cover a
 * refused question, a cancelled dialog, failed writes and bad input, where the old file must stay
 * and no temporary file may remain. The last group checks where the export options come from: a
 * remembered parameter, the stored defaults or the dialog. Settings are global, so the fixture
 * opens a store and creates the settings object before each test and takes both down afterwards.
 * Dialog answers are queued in a scripted service ahead of the export that uses them.
 */
#include "Formats/Exporters.h"
#include "Formats/GifCodec.h"
#include "Formats/Importers.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "PeerDecode.h"
#include "Platform/ApngCodec.h"
#include "Platform/PngCodec.h"
#include "Services/Core/Settings.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <set>

namespace velto {

namespace {

// Every test gets its own settings store in the test's private folders, the global
// settings object and the document writers.
class Exporters : public ::testing::Test {
protected:
    void SetUp() override
    {
        FFolder = test::NewTempFolder();
        // The store must be open before the settings object is created on top of it, and TearDown
        // releases them in the opposite order.
        ASSERT_TRUE(OpenSettingsStore(FFolder + "/Settings/config.cfg"));
        CreateGlobalSetting();
        RegisterDocumentFormats();
    }
    void TearDown() override
    {
        FreeGlobalSetting();
        CloseSettingsStore();
    }

    QString Path(const QString& name) const { return FFolder + "/" + name; }

    // A quiet export through the factory: no question, no dialog.
    bool Export(const QString& name, const TGPBitmap& picture, int dpi = 96)
    {
        // The factory expects the suffix with its leading dot, which QFileInfo leaves off.
        auto exporter = TExporterFactory::CreateExporter("." + QFileInfo(name).suffix());
        if (!exporter)
            return false;
        exporter->SetVerbose(false);
        // Replaces the resolution the exporter took from the settings, so a call without dpi gives
        // 96 whatever the setting says.
        exporter->SetDPI(dpi);
        return exporter->ExportImage(picture, Path(name));
    }

    // A non-zero exit code fails the test, but the output is still returned. The checks that
    // follow then print what the tool had to say.
    QString Tool(const QString& program, const QStringList& arguments)
    {
        QByteArray out;
        EXPECT_EQ(test::RunTool(program, arguments, &out), 0) << qPrintable(program);
        return QString::fromUtf8(out);
    }

    QString FFolder;
};

// A picture of exactly Count opaque colours, pixel i of colour i (pseudo-random, distinct).
TGPBitmap FewColours(int width, int height, int count)
{
    TGPBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The multiplier is odd, so different i below 2^24 give different 24-bit colours. All
            // count colours appear only if the picture has at least that many pixels, as 40 by 20
            // has for 255.
            const uint32_t i = uint32_t((y * width + x) % count);
            bitmap.ScanLine(y)[x] = 0xFF000000u | ((i * 2654435761u) & 0xFFFFFFu);
        }
    return bitmap;
}

// Builds an animation whose frames share one duration in seconds. The caller owns the result,
// while the exporters get only a plain pointer to it, so it must live until the export is done.
std::unique_ptr<TVTAni> Animation(const std::vector<TGPBitmap>& frames, double seconds)
{
    auto ani = std::make_unique<TVTAni>();
    for (const TGPBitmap& bitmap : frames) {
        const int index = ani->AddNewImage(bitmap.GetWidth(), bitmap.GetHeight(), bc32Bits);
        EXPECT_GE(index, 0);
        auto* frame = static_cast<TVTImageAni*>(ani->GetImage(index));
        // Each frame gets its own copy of the pixels, since some tests pass the same picture for
        // two frames.
        frame->FBitmap = bitmap.Clone();
        frame->SetFrameRate(seconds);
    }
    return ani;
}

std::set<QString> FileNames(const QString& folder)
{
    // Hidden files are listed too, so a temporary file whose name starts with a dot would be
    // noticed.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    return {names.begin(), names.end()};
}

} // namespace

// ---------------------------------------------------------------------------------
// Peers read what we write

TEST_F(Exporters, PngAndTiffDecodeBitExactInPillowAndImageMagick)
{
    // Random pixels include low alpha values, whose colours would be rounded if they were
    // multiplied by alpha anywhere on the way. Exact equality thus also shows that colour and
    // alpha are stored separately.
    const TGPBitmap picture = test::RandomBitmap(37, 23, 11);
    for (int dpi : {96, 300}) {
        for (const char* name : {"picture.png", "picture.tif"}) {
            SCOPED_TRACE(QString("%1 at %2").arg(name).arg(dpi).toStdString());
            ASSERT_TRUE(Export(name, picture, dpi));
            const auto pillow = test::PillowDecode(Path(name));
            const auto magick = test::MagickDecode(Path(name));
            ASSERT_TRUE(pillow && magick);
            EXPECT_TRUE(test::SameArgb(*pillow, picture));
            EXPECT_EQ(test::MaxChannelDifference(*magick, picture), 0);
        }
        const QString png = Tool("pngcheck", {"-v", Path("picture.png")});
        EXPECT_TRUE(png.contains("32-bit RGB+alpha")) << qPrintable(png);
        // PNG stores whole pixels per metre: 96 / 0.0254 = 3779.5 is rounded to 3780, and 300 /
        // 0.0254 = 11811.02 to 11811.
        EXPECT_TRUE(png.contains(QString("%1x%1 pixels/meter").arg(dpi == 96 ? 3780 : 11811))) << qPrintable(png);
        const QString tiff = Tool("tiffinfo", {Path("picture.tif")});
        EXPECT_TRUE(tiff.contains("Bits/Sample: 8")) << qPrintable(tiff);
        EXPECT_TRUE(tiff.contains("Samples/Pixel: 4")) << qPrintable(tiff);
        EXPECT_TRUE(tiff.contains("Photometric Interpretation: RGB color")) << qPrintable(tiff);
        EXPECT_TRUE(tiff.contains("Extra Samples: 1<unassoc-alpha>")) << qPrintable(tiff);
        EXPECT_TRUE(tiff.contains("Compression Scheme: LZW")) << qPrintable(tiff);
        EXPECT_TRUE(tiff.contains(QString("Resolution: %1, %1 pixels/inch").arg(dpi))) << qPrintable(tiff);
    }
}

TEST_F(Exporters, BmpColoursAndResolutionReachThePeers)
{
    const TGPBitmap picture = test::RandomBitmap(29, 17, 5);
    // The expected picture keeps the colours and sets each alpha to 255. The export may therefore
    // neither blend translucent pixels nor clear their colours.
    TGPBitmap opaque = picture.Clone();
    for (int y = 0; y < opaque.GetHeight(); ++y)
        for (int x = 0; x < opaque.GetWidth(); ++x)
            opaque.ScanLine(y)[x] |= 0xFF000000u;
    for (int dpi : {96, 300}) {
        SCOPED_TRACE(dpi);
        ASSERT_TRUE(Export("picture.bmp", picture, dpi));
        const auto pillow = test::PillowDecode(Path("picture.bmp"));
        // The option makes ImageMagick ignore whatever alpha it finds, so that only the colours
        // are compared.
        const auto magick = test::MagickDecode(Path("picture.bmp"), {"-alpha", "opaque"});
        ASSERT_TRUE(pillow && magick);
        EXPECT_TRUE(test::SameArgb(*pillow, opaque));
        EXPECT_EQ(test::MaxChannelDifference(*magick, opaque), 0);
        const QString density =
            Tool("identify", {"-units", "PixelsPerInch", "-format", "%x", Path("picture.bmp")}).trimmed();
        // BMP also counts whole pixels per metre, so the value read back is slightly off: 3780 *
        // 0.0254 = 96.012.
        EXPECT_NEAR(density.toDouble(), dpi, 0.05) << qPrintable(density);
    }
}

TEST_F(Exporters, JpegCarriesQualityAndDensity)
{
    const TGPBitmap picture = test::SmoothPicture(64, 48, false);
    const struct {
        int Quality;
        // Largest accepted difference in one channel. At quality 1 the limit of 255 lets anything
        // pass, so that case checks only the quality and density in the file.
        int Tolerance;
    } cases[] = {{1, 255}, {50, 40}, {95, 20}, {100, 16}};
    // The tolerances are what 4:2:0 chroma subsampling of the smooth picture costs.
    for (const auto& c : cases) {
        for (int dpi : {96, 300}) {
            SCOPED_TRACE(QString("quality %1 at %2").arg(c.Quality).arg(dpi).toStdString());
            // A remembered parameter fixes the quality directly, independent of the default in the
            // settings.
            TExportJpgParam remembered(c.Quality);
            auto exporter = TExporterFactory::CreateExporter(ftJpg);
            exporter->SetVerbose(false);
            exporter->SetDPI(dpi);
            exporter->SetParameter(&remembered);
            ASSERT_TRUE(exporter->ExportImage(picture, Path("picture.jpg")));
            EXPECT_EQ(Tool("identify", {"-format", "%Q %x %U", Path("picture.jpg")}).trimmed(),
                      QString("%1 %2 PixelsPerInch").arg(c.Quality).arg(dpi));
            const auto pillow = test::PillowDecode(Path("picture.jpg"));
            ASSERT_TRUE(pillow);
            EXPECT_LE(test::MaxChannelDifference(*pillow, picture), c.Tolerance);
        }
    }
}

TEST_F(Exporters, Jpeg2000LosslessIsExactAndLossyShrinks)
{
    // Random noise with alpha is the hardest input for a lossless path: one wrong bit in one pixel
    // fails the comparison after opj_decompress.
    const TGPBitmap picture = test::RandomBitmap(40, 33, 8);
    for (const char* name : {"picture.jp2", "picture.j2k"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Export(name, picture));
        const QString dump = Tool("opj_dump", {"-i", Path(name)});
        // Four components of 8 bits each: three colours and alpha.
        EXPECT_EQ(dump.count("prec=8"), 4) << qPrintable(dump);
        EXPECT_TRUE(dump.contains("qmfbid=1")) << qPrintable(dump); // reversible 5/3
        const QByteArray head = test::ReadAll(Path(name)).left(12);
        // Compares two booleans, so each kind of file must have its own start and lack the
        // other's. A jp2 file begins with a signature box whose type stands at byte 4, a j2k file
        // directly with the codestream markers.
        EXPECT_EQ(head.mid(4, 4) == "jP  ", QByteArray(name).endsWith("jp2"));
        EXPECT_EQ(head.startsWith("\xFF\x4F\xFF\x51"), QByteArray(name).endsWith("j2k"));
        ASSERT_EQ(test::RunTool("opj_decompress", {"-i", Path(name), "-o", Path("back.png")}), 0);
        const auto back = TPngCodec::Decode(test::ReadAll(Path("back.png")));
        ASSERT_TRUE(back);
        EXPECT_TRUE(test::SameArgb(*back, picture));
    }
    // Noise hardly compresses by itself, so the file size follows the requested quality. Each step
    // from 100 down to 5 must give a smaller file than the one before; the first is compared with
    // the largest possible number.
    const TGPBitmap noisy = test::RandomBitmap(128, 128, 4);
    qint64 previous = std::numeric_limits<qint64>::max();
    for (int quality : {100, 60, 20, 5}) {
        SCOPED_TRACE(quality);
        TExportJpg2000Param lossy(quality, false);
        auto exporter = TExporterFactory::CreateExporter(ftJpg2000);
        exporter->SetVerbose(false);
        exporter->SetParameter(&lossy);
        ASSERT_TRUE(exporter->ExportImage(noisy, Path("lossy.jp2")));
        const QString dump = Tool("opj_dump", {"-i", Path("lossy.jp2")});
        EXPECT_TRUE(dump.contains("qmfbid=0")) << qPrintable(dump); // irreversible 9/7
        const qint64 size = QFileInfo(Path("lossy.jp2")).size();
        EXPECT_LT(size, previous);
        previous = size;
    }
}

TEST_F(Exporters, XpmIsReadByImageMagickCxpmAndOurImporter)
{
    TGPBitmap picture = test::RandomBitmap(19, 11, 3);
    ASSERT_TRUE(Export("picture.xpm", picture));
    TGPBitmap expected = picture.Clone();
    for (int y = 0; y < expected.GetHeight(); ++y)
        for (int x = 0; x < expected.GetWidth(); ++x) {
            uint32_t& p = expected.ScanLine(y)[x];
            // XPM knows only visible and transparent, so alpha is cut at 128: a pixel of 127
            // becomes fully transparent and one of 128 opaque, with its colour unblended.
            p = (p >> 24) < 128 ? 0 : (p | 0xFF000000u);
        }
    const auto magick = test::MagickDecode(Path("picture.xpm"));
    ASSERT_TRUE(magick);
    EXPECT_EQ(test::MaxChannelDifference(*magick, expected), 0);
    // Only the exit code counts here: cxpm parses the file and reports whether it is well formed.
    EXPECT_EQ(test::RunTool("cxpm", {Path("picture.xpm")}), 0);
    const auto ours = TImportXPM().Import(Path("picture.xpm"));
    ASSERT_TRUE(ours);
    EXPECT_EQ(test::MaxChannelDifference(*ours, expected), 0);
    // The fewest characters per pixel: 81 visible colours and "None" fit in one, 128
    // and "None" need two.
    EXPECT_TRUE(test::ReadAll(Path("picture.xpm")).contains("\"19 11 82 1\",\n"));
    // The header lists width, height, number of colours and characters per pixel. This picture of
    // 300 pixels has more visible colours than the first and so moves past the limit of one
    // character.
    ASSERT_TRUE(Export("wider.xpm", test::RandomBitmap(30, 10, 3)));
    EXPECT_TRUE(test::ReadAll(Path("wider.xpm")).contains("\"30 10 129 2\",\n"));
    EXPECT_EQ(test::RunTool("cxpm", {Path("wider.xpm")}), 0);
}

// Exports a picture with too many colours for one palette and another that fits. The first can be
// checked only for its transparency, the second for each pixel.
TEST_F(Exporters, GifOfAPictureKeepsTransparencyAndFewColoursExactly)
{
    // More than 256 colours with every alpha value: exactly the pixels below 127 are
    // transparent, and no visible pixel is.
    const TGPBitmap many = test::RandomBitmap(48, 32, 21);
    ASSERT_TRUE(Export("many.gif", many));
    const auto pillow = test::PillowDecode(Path("many.gif"));
    ASSERT_TRUE(pillow);
    for (int y = 0; y < many.GetHeight(); ++y)
        for (int x = 0; x < many.GetWidth(); ++x)
            ASSERT_EQ(pillow->GetPixel(x, y) >> 24, (many.GetPixel(x, y) >> 24) < 127 ? 0u : 255u) << x << "," << y;

    // An opaque picture of 255 colours comes back with exactly its colours.
    const TGPBitmap few = FewColours(40, 20, 255);
    // 255 opaque colours fit in a table of 256, so no colour may be merged with another.
    ASSERT_TRUE(Export("few.gif", few));
    const auto back = test::PillowDecode(Path("few.gif"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(test::SameArgb(*back, few));
    const QString dump = Tool("gifbuild", {"-d", Path("few.gif")});
    // A single opaque picture needs neither a loop block nor a graphics control block, and neither
    // may be written.
    EXPECT_FALSE(dump.contains("netscape loop"));
    EXPECT_FALSE(dump.contains("graphics control"));
}

TEST_F(Exporters, GifAnimationHasDelaysDisposalAndOneLoopBlock)
{
    TGPBitmap clear = FewColours(8, 6, 5);
    // One pixel at x 3, y 2 gets alpha 0x40, which is 64 and below the limit of 127, so this frame
    // alone needs a transparent index.
    clear.ScanLine(2)[3] = 0x40FF0000u;
    const auto ani = Animation({FewColours(8, 6, 3), clear, FewColours(8, 6, 7)}, 0.3);
    for (bool repeat : {true, false}) {
        SCOPED_TRACE(repeat);
        TExportGifParam remembered(repeat);
        TExportGif exporter;
        exporter.SetVerbose(false);
        exporter.SetAni(ani.get());
        exporter.SetParameter(&remembered);
        // The bitmap argument is null because the frames come from the animation set above; the
        // same holds for the other animated exports.
        ASSERT_TRUE(exporter.ExportImage(TGPBitmap(), Path("ani.gif")));
        const QString dump = Tool("gifbuild", {"-d", Path("ani.gif")});
        // GIF counts in hundredths of a second, so 0.3 s is written as 30, once for each of the
        // three frames.
        EXPECT_EQ(dump.count("delay 30"), 3) << qPrintable(dump);
        EXPECT_EQ(dump.count("disposal mode 2"), 3);
        EXPECT_EQ(dump.count("netscape loop 0"), repeat ? 1 : 0);
        if (repeat) {
            // The loop block applies to the whole file and has to stand before the first image.
            EXPECT_LT(dump.indexOf("netscape loop 0"), dump.indexOf("image # 1"));
        }
        // Only the second frame had a transparent pixel.
        EXPECT_EQ(dump.count("transparent index -1"), 2);
        const QString script = "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                               "print(im.n_frames, im.info.get('loop', 'none'))\n";
        QByteArray out;
        ASSERT_TRUE(test::RunPillow(script, {Path("ani.gif")}, &out));
        EXPECT_EQ(out.trimmed(), repeat ? "3 0" : "3 none");
    }
    TGifAnimation back;
    // Reads the file left by the last pass, the one without repetition, with our own decoder.
    ASSERT_TRUE(back.Load(test::ReadAll(Path("ani.gif"))));
    ASSERT_EQ(back.FrameCount(), 3);
    const TGifAnimation::TFrame& second = back.Frame(1);
    // The indices run row by row, so y 2, x 3 at width 8 is number 19. Its right neighbour, number
    // 20, must still be visible.
    EXPECT_EQ(second.Indices[2 * 8 + 3], second.Transparent);
    EXPECT_NE(second.Indices[2 * 8 + 4], second.Transparent);
}

// Checks single palette entries: which pixels turn transparent, what colour a translucent one
// gets, and which unused colour stands for transparency.
TEST_F(Exporters, GifAlphaThresholdAndKeyColour)
{
    // 127 is composited over white and stays; 126 becomes transparent.
    TGPBitmap picture(4, 1);
    picture.ScanLine(0)[0] = 0x7F000000u;
    picture.ScanLine(0)[1] = 0x7E000000u;
    picture.ScanLine(0)[2] = 0xFF102030u;
    picture.ScanLine(0)[3] = 0xFFFFFFFFu;
    const TGifImage gif = TExportGif::ImageToGif(picture, -1, true);
    ASSERT_GE(gif.Transparent, 0);
    EXPECT_NE(gif.Indices[0], gif.Transparent);
    // Black with alpha 127 over white leaves 255 - 127 = 128 in each channel, which is 0x80.
    EXPECT_EQ(gif.Palette[gif.Indices[0]], 0x808080u);
    EXPECT_EQ(gif.Indices[1], gif.Transparent);

    // Every colour within 14 levels of white is refused; (255, 255, 255 - 15) is the
    // first candidate that no visible pixel comes within 14 levels of.
    const uint32_t key = gif.Palette[size_t(gif.Transparent)];
    EXPECT_EQ(key, 0xFFFFF0u);
    // The search lowers blue first and then green. With blues 255 and 240 in the picture, 226 to
    // 255 are all too near, so 225 (0xE1) is taken. In the long list the blues are at most 29
    // apart and each blocks 14 levels on both sides; no blue is left at green 255, and the search
    // goes on at green 240 with blue back at 255.
    const struct {
        std::vector<uint32_t> Visible;
        uint32_t Key;
    } cases[] = {
        {{0xFFFFFFFFu}, 0xFFFFF0u},
        {{0xFFFFFFFFu, 0xFFFFFFF0u}, 0xFFFFE1u},
        // Blue 0 to 255 all near (255, 255, b): green steps down to 240.
        {{0xFFFFFF00u, 0xFFFFFF1Du, 0xFFFFFF3Au, 0xFFFFFF57u, 0xFFFFFF74u, 0xFFFFFF91u, 0xFFFFFFAEu, 0xFFFFFFCBu,
          0xFFFFFFE8u, 0xFFFFFFFFu},
         0xFFF0FFu},
        {{0xFF000000u}, 0xFFFFFFu},
    };
    for (const auto& c : cases) {
        TGPBitmap bitmap(int(c.Visible.size()) + 1, 1);
        for (size_t i = 0; i < c.Visible.size(); ++i)
            bitmap.ScanLine(0)[i] = c.Visible[i];
        // The additional last pixel is fully transparent; without it the frame would need no key
        // colour.
        bitmap.ScanLine(0)[c.Visible.size()] = 0;
        const TGifImage frame = TExportGif::ImageToGif(bitmap, -1, true);
        ASSERT_GE(frame.Transparent, 0);
        EXPECT_EQ(frame.Palette[size_t(frame.Transparent)], c.Key) << std::hex << c.Key;
        // The visible colours must keep their exact values, so the key gets an entry of its own
        // and replaces none of them.
        for (size_t i = 0; i < c.Visible.size(); ++i)
            EXPECT_EQ(frame.Palette[frame.Indices[i]], c.Visible[i] & 0xFFFFFFu);
    }
}

TEST_F(Exporters, WithoutTransparencyFramesLieOnOpaqueBlack)
{
    // Goes to the settings of this test alone, because the fixture opens a new store for each one.
    Setting->ExportTransparency = false;
    TGPBitmap picture(3, 2);
    // Red hides behind an alpha of 0. If the export just dropped the alpha, the red would appear;
    // laid on black, these pixels must come out as 0xFF000000.
    picture.Fill(0x00FF0000u);
    picture.ScanLine(0)[0] = 0xFF00FF00u;
    const auto ani = Animation({picture, picture}, 0.5);
    TExportGifParam remembered(true);
    for (const char* name : {"ani.gif", "ani.png"}) {
        SCOPED_TRACE(name);
        auto exporter = TExporterFactory::CreateExporter(QString(name).endsWith("gif") ? ftGif : ftApng);
        exporter->SetVerbose(false);
        exporter->SetParameter(&remembered);
        // Both exporters offer SetAni but are held here by their common base, so the real type has
        // to be found first. The plain cast relies on the factory giving a TExportAPNG for ftApng.
        if (auto* gif = dynamic_cast<TExportGif*>(exporter.get()))
            gif->SetAni(ani.get());
        else
            static_cast<TExportAPNG*>(exporter.get())->SetAni(ani.get());
        ASSERT_TRUE(exporter->ExportImage(TGPBitmap(), Path(name)));
        // Reads the second frame, as the later frames must be filled with black just like the
        // first.
        const auto back = test::PillowDecode(Path(name), 1);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetPixel(0, 0), 0xFF00FF00u);
        EXPECT_EQ(back->GetPixel(1, 1), 0xFF000000u);
    }
}

// Checks an animated PNG with Pillow and apngdis, then a still picture sent through the same
// exporter.
TEST_F(Exporters, AnimatedPngFramesTimingAndLoop)
{
    const std::vector<TGPBitmap> pictures = {test::RandomBitmap(9, 7, 1), test::RandomBitmap(9, 7, 2),
                                             test::RandomBitmap(9, 7, 3)};
    const auto ani = Animation(pictures, 0.3);
    for (bool repeat : {true, false}) {
        SCOPED_TRACE(repeat);
        TExportGifParam remembered(repeat);
        TExportAPNG exporter;
        exporter.SetVerbose(false);
        exporter.SetAni(ani.get());
        exporter.SetParameter(&remembered);
        ASSERT_TRUE(exporter.ExportImage(TGPBitmap(), Path("ani.png")));
        const QString script =
            "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
            "d = []\nfor i in range(im.n_frames):\n    im.seek(i)\n    d.append(im.info['duration'])\n"
            "print(im.n_frames, [int(x) for x in d], im.info.get('loop'))\n";
        QByteArray out;
        ASSERT_TRUE(test::RunPillow(script, {Path("ani.png")}, &out));
        // In an animated PNG a loop count of 0 means without end, so a file that plays once
        // carries 1. GIF differs: there the loop block is simply left out.
        EXPECT_EQ(out.trimmed(), repeat ? "3 [300, 300, 300] 0" : "3 [300, 300, 300] 1");
    }
    for (int i = 0; i < 3; ++i) {
        const auto frame = test::PillowDecode(Path("ani.png"), i);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(test::SameArgb(*frame, pictures[size_t(i)])) << i;
    }
    const QString folder = test::NewTempFolder();
    // apngdis writes its frames and text files beside its input, so it works on a copy in a
    // separate folder.
    QFile::copy(Path("ani.png"), folder + "/ani.png");
    ASSERT_EQ(test::RunTool("apngdis", {folder + "/ani.png"}), 0);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(test::ReadAll(folder + QString("/apngframe%1.txt").arg(i)).trimmed(), "delay=30/100");

    ASSERT_TRUE(Export("still.png", pictures[0]));
    TExportAPNG still;
    still.SetVerbose(false);
    // With no animation set, the exporter takes the bitmap argument and writes an ordinary PNG,
    // without the acTL chunk that marks an animated one.
    ASSERT_TRUE(still.ExportImage(pictures[0], Path("still.apng")));
    const QByteArray data = test::ReadAll(Path("still.apng"));
    EXPECT_FALSE(data.contains("acTL"));
    const auto back = TPngCodec::Decode(data);
    ASSERT_TRUE(back);
    EXPECT_TRUE(test::SameArgb(*back, pictures[0]));
}

TEST_F(Exporters, IconDocumentsHoldTheirFrameSets)
{
    // Turns each line of icotool into a row "width height depth". The rows are sorted, so the
    // comparison looks at the set of frames and not at their order.
    const auto list = [this](const QString& name) {
        QStringList rows;
        for (const QString& line : Tool("icotool", {"-l", Path(name)}).split('\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
            QString row;
            for (const QString& field : fields)
                if (field.startsWith("--width") || field.startsWith("--height") || field.startsWith("--bit-depth"))
                    row += field.section('=', 1) + ' ';
            rows << row.trimmed();
        }
        rows.sort();
        return rows;
    };
    const QStringList common = {"16 16 32", "16 16 4", "16 16 8",  "20 20 32", "24 24 32", "32 32 32",
                                "32 32 4",  "32 32 8", "40 40 32", "48 48 32", "48 48 8"};
    // The 100 by 40 picture yields frames up to 64 pixels, while the 300 by 300 one adds a frame
    // of 256.
    QStringList small = common + QStringList{"64 64 32"};
    QStringList large = small + QStringList{"256 256 32"};
    // Sorted as text, like the rows from the tool, since the lists above are written in another
    // order.
    small.sort();
    large.sort();
    ASSERT_TRUE(Export("small.ico", test::SmoothPicture(100, 40, true)));
    ASSERT_TRUE(Export("large.ico", test::SmoothPicture(300, 300, true)));
    EXPECT_EQ(list("small.ico"), small);
    EXPECT_EQ(list("large.ico"), large);

    ASSERT_TRUE(Export("small.icns", test::SmoothPicture(100, 40, true)));
    ASSERT_TRUE(Export("large.icns", test::SmoothPicture(300, 300, true)));
    const QString smallIcns = Tool("icns2png", {"-l", Path("small.icns")});
    const QString largeIcns = Tool("icns2png", {"-l", Path("large.icns")});
    // The 128-pixel image is left out for the small picture. The large one gets 128 and 256 but no
    // 512, which would exceed its own 300 pixels.
    EXPECT_FALSE(smallIcns.contains("128x128")) << qPrintable(smallIcns);
    EXPECT_TRUE(largeIcns.contains("128x128")) << qPrintable(largeIcns);
    EXPECT_TRUE(largeIcns.contains("256x256")) << qPrintable(largeIcns);
    EXPECT_FALSE(largeIcns.contains("512x512")) << qPrintable(largeIcns);
    for (const char* size : {"16x16", "32x32", "48x48"})
        EXPECT_TRUE(smallIcns.contains(size)) << size;

    TVTIcon ico, icns;
    EXPECT_TRUE(ico.LoadFromFile(Path("large.ico")));
    // Eleven common frames, plus the ones of 64 and 256 pixels.
    EXPECT_EQ(ico.GetImageCount(), 13);
    EXPECT_TRUE(icns.LoadFromFile(Path("large.icns")));
    EXPECT_GT(icns.GetImageCount(), 0);
}

// Exports one picture as cursor, animated cursor and layered file, and opens each with its own
// document class.
TEST_F(Exporters, CursorsAndLayeredFilesLoadBack)
{
    const TGPBitmap picture = test::SmoothPicture(60, 30, true);
    for (TBitCount bits : {bc32Bits, bc8Bits, bc4Bits}) {
        SCOPED_TRACE(int(bits));
        for (const char* name : {"one.cur", "one.ani"}) {
            auto exporter = TExporterFactory::CreateExporter("." + QFileInfo(name).suffix());
            exporter->SetVerbose(false);
            exporter->SetBitCount(bits);
            ASSERT_TRUE(exporter->ExportImage(picture, Path(name)));
        }
        TVTCursor cursor;
        ASSERT_TRUE(cursor.LoadFromFile(Path("one.cur")));
        ASSERT_EQ(cursor.GetImageCount(), 1);
        // The 60 by 30 picture becomes a 32 by 32 cursor at each of the three depths. The layered
        // file below keeps the original size and pixels.
        EXPECT_EQ(cursor.GetImage(0)->GetWidth(), 32);
        EXPECT_EQ(cursor.GetImage(0)->FDataType, bits);
        TVTAni ani;
        ASSERT_TRUE(ani.LoadFromFile(Path("one.ani")));
        ASSERT_EQ(ani.GetImageCount(), 1);
        EXPECT_EQ(ani.GetImage(0)->GetHeight(), 32);
        EXPECT_EQ(ani.GetImage(0)->FDataType, bits);
    }
    ASSERT_TRUE(Export("picture.vel", picture));
    TVTLayeredImage layered;
    ASSERT_TRUE(layered.LoadFromFile(Path("picture.vel")));
    ASSERT_EQ(layered.GetImageCount(), 1);
    EXPECT_TRUE(test::SameArgb(layered.GetImage(0)->FBitmap, picture));
}

// ---------------------------------------------------------------------------------
// Refusals, cancels and failures

TEST_F(Exporters, NoAndCancelLeaveTheTargetUntouched)
{
    const TGPBitmap picture = test::RandomBitmap(8, 8, 1);
    const QByteArray old = "old contents";
    const struct {
        TFileTypes Type;
        const char* Name;
        // False means that the overwrite question is answered with No, and then no options dialog
        // may appear. True is used only for formats that have options to ask for.
        bool CancelOptions; // answer Yes, then cancel the options dialog
    } cases[] = {{ftPng, "a.png", false}, {ftJpg, "a.jpg", false},    {ftJpg, "b.jpg", true},
                 {ftGif, "a.gif", false}, {ftJpg2000, "a.jp2", true}, {ftIco, "a.ico", false},
                 {ftXpm, "a.xpm", false}, {ftApng, "a.apng", false},  {ftVel, "a.vel", false}};
    const auto ani = Animation({picture}, 0.2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = test::NewTempFolder();
        const QString target = folder + "/" + c.Name;
        ASSERT_TRUE(test::WriteAll(target, old));
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // A date far in the past exposes a file that was rewritten with the same contents. The
            // block ends here so that the file is closed before the export begins.
            ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000), QFileDevice::FileModificationTime));
        }
        TScriptedDialogService dialogs;
        if (c.CancelOptions) {
            dialogs.PressButton(TMsgDlgBtn::mbYes);
            // An empty answer stands for a cancelled dialog. Both answers must be queued before
            // ExportImage runs, as the questions come up inside it.
            dialogs.AnswerOptions(std::nullopt);
        } else {
            dialogs.PressButton(TMsgDlgBtn::mbNo);
        }
        auto exporter = TExporterFactory::CreateExporter(c.Type);
        EXPECT_FALSE(exporter->ExportImage(picture, target));
        // Sets a user's refusal apart from an error: both return false, but only the refusal sets
        // this flag.
        EXPECT_TRUE(exporter->WasCanceled());
        EXPECT_EQ(test::ReadAll(target), old);
        EXPECT_EQ(QFileInfo(target).lastModified().toSecsSinceEpoch(), 1000000000);
        // The target must be the only file in its folder, so nothing temporary is left beside it.
        EXPECT_EQ(FileNames(folder), std::set<QString>{c.Name});
        ASSERT_EQ(dialogs.Messages.size(), 1u);
        EXPECT_EQ(dialogs.Messages[0].Message, QString("The file %1 already exists. Overwrite?").arg(c.Name));
        EXPECT_EQ(dialogs.Messages[0].DlgType, TMsgDlgType::mtWarning);
        EXPECT_EQ(dialogs.OptionRequests.size(), c.CancelOptions ? 1u : 0u);
    }
    // The animated exports ask as well.
    TScriptedDialogService dialogs;
    // Answers for the animated case: overwriting is allowed, then the options are cancelled, and
    // the old file must survive all the same.
    dialogs.PressButton(TMsgDlgBtn::mbYes);
    dialogs.AnswerOptions(std::nullopt);
    TExportGif gif;
    gif.SetAni(ani.get());
    ASSERT_TRUE(test::WriteAll(Path("ani.gif"), old));
    EXPECT_FALSE(gif.ExportImage(TGPBitmap(), Path("ani.gif")));
    EXPECT_TRUE(gif.WasCanceled());
    EXPECT_EQ(test::ReadAll(Path("ani.gif")), old);
    ASSERT_EQ(dialogs.OptionRequests.size(), 1u);
    EXPECT_EQ(dialogs.OptionRequests[0].Kind, TExportOptionsKind::okGif);
}

TEST_F(Exporters, TheQuestionNamesTheFolderWithFullPath)
{
    QDir().mkpath(Path("drawable-hdpi"));
    const QString target = Path("drawable-hdpi/ic.png");
    ASSERT_TRUE(test::WriteAll(target, "x"));
    TScriptedDialogService dialogs;
    dialogs.PressButton(TMsgDlgBtn::mbYes);
    TExportPng exporter;
    // With this switch the question names the parent folder as well, followed by a slash and a
    // blank, which tells apart files of the same name in different folders.
    exporter.SetShowFullPath(true);
    EXPECT_TRUE(exporter.ExportImage(test::RandomBitmap(4, 4, 2), target));
    EXPECT_FALSE(exporter.WasCanceled());
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Message, "The file drawable-hdpi/ ic.png already exists. Overwrite?");
    // Forced or quiet exports ask nothing.
    for (bool quiet : {true, false}) {
        // One pass is quiet without forced overwriting, the other forced but not quiet. Either
        // switch alone must suppress the question, so the message count stays at one.
        TExportPng again;
        again.SetVerbose(!quiet);
        again.SetForceOverwrite(!quiet);
        EXPECT_TRUE(again.ExportImage(test::RandomBitmap(4, 4, 3), target));
    }
    EXPECT_EQ(dialogs.Messages.size(), 1u);
}

TEST_F(Exporters, FailuresKeepTheOldFileAndLeaveNoTemporaryFile)
{
    const TGPBitmap picture = test::RandomBitmap(64, 64, 9);
    const QByteArray old = "old contents";
    for (TFileTypes type : {ftPng, ftBmp, ftTiff, ftJpg, ftJpg2000, ftXpm, ftGif, ftApng, ftIco, ftVel}) {
        SCOPED_TRACE(int(type));
        const QString folder = test::NewTempFolder();
        const QString target = folder + "/target" + ExtensionFromType(type);
        ASSERT_TRUE(test::WriteAll(target, old));
        auto exporter = TExporterFactory::CreateExporter(type);
        exporter->SetVerbose(false);
        {
            // Limits the size of written files to 100 bytes until the end of this block, so the
            // export breaks off while writing. The limit has to be gone before the checks below.
            test::FileSizeLimit limit(100);
            EXPECT_FALSE(exporter->ExportImage(picture, target));
        }
        EXPECT_FALSE(exporter->WasCanceled());
        // The old contents can survive a failed write only if the new data does not go straight
        // into the target.
        EXPECT_EQ(test::ReadAll(target), old);
        EXPECT_EQ(FileNames(folder).size(), 1u);
    }
    // A folder's name and a missing folder cannot be written.
    TExportPng exporter;
    exporter.SetVerbose(false);
    QDir().mkpath(Path("folder"));
    // The path names an existing folder, which must neither be replaced nor removed.
    EXPECT_FALSE(exporter.ExportImage(picture, Path("folder")));
    EXPECT_TRUE(QFileInfo(Path("folder")).isDir());
    EXPECT_FALSE(exporter.ExportImage(picture, Path("missing/a.png")));
    EXPECT_FALSE(exporter.WasCanceled());
}

TEST_F(Exporters, BadInputGivesFalseAndWritesNothing)
{
    const QString folder = test::NewTempFolder();
    for (TFileTypes type :
         {ftPng, ftBmp, ftTiff, ftJpg, ftJpg2000, ftXpm, ftGif, ftApng, ftIco, ftMacIcon, ftCur, ftAni, ftVel}) {
        auto exporter = TExporterFactory::CreateExporter(type);
        ASSERT_TRUE(exporter) << int(type);
        exporter->SetVerbose(false);
        // A null bitmap must be refused before a file is created; the folder is found empty at the
        // end of the test.
        EXPECT_FALSE(exporter->ExportImage(TGPBitmap(), folder + "/null" + ExtensionFromType(type))) << int(type);
    }
    TVTAni empty;
    TExportGif gif;
    gif.SetVerbose(false);
    // An animation is set but has no frames, so there is nothing to fall back on and the export
    // gives false.
    gif.SetAni(&empty);
    EXPECT_FALSE(gif.ExportImage(TGPBitmap(), folder + "/empty.gif"));
    TExportAPNG apng;
    apng.SetVerbose(false);
    apng.SetAni(&empty);
    EXPECT_FALSE(apng.ExportImage(TGPBitmap(), folder + "/empty.png"));
    TGPBitmap wide(TGifWriter::MaxSide + 1, 1);
    // The bitmap is one pixel wider than a GIF may be. If it could not be created at all, there is
    // nothing to export and the check is skipped.
    if (!wide.IsNull()) {
        TExportGif still;
        still.SetVerbose(false);
        EXPECT_FALSE(still.ExportImage(wide, folder + "/wide.gif"));
    }
    EXPECT_TRUE(FileNames(folder).empty());
    // Suffixes are compared as they stand, so ".PNG" finds no exporter. Callers have to pass lower
    // case and the dot.
    for (const char* extension : {".txt", ".exe", "", ".PNG"})
        EXPECT_FALSE(TExporterFactory::CreateExporter(QString(extension))) << extension;
}

// ---------------------------------------------------------------------------------
// Options

TEST_F(Exporters, OptionsAreAskedOnlyWhenNothingDecidesThem)
{
    const TGPBitmap picture = test::SmoothPicture(16, 16, false);
    TScriptedDialogService dialogs;
    // Exports one JPEG and returns the quality in the parameter the exporter ended up with,
    // wherever it came from. A null param means that nothing is remembered.
    const auto exportJpeg = [&](bool verbose, const TExportParam* param) {
        auto exporter = TExporterFactory::CreateExporter(ftJpg);
        exporter->SetVerbose(verbose);
        exporter->SetParameter(param);
        EXPECT_TRUE(exporter->ExportImage(picture, Path("q.jpg")));
        return static_cast<TExportJpgParam*>(exporter->GetParameter().get())->Quality();
    };
    // Quiet: the default quality, nothing shown.
    Setting->DefJpegQuality = 70;
    EXPECT_EQ(exportJpeg(false, nullptr), 70);
    // Remembered options: used without asking.
    TExportJpgParam remembered(33);
    EXPECT_EQ(exportJpeg(true, &remembered), 33);
    // Remembered options of another kind are not taken.
    TExportGifParam other(false);
    // The last field is the tick for "use as default". It is off here, so 41 applies to this
    // export while the stored quality stays at 70.
    dialogs.AnswerOptions(TExportOptions{41, true, true, false});
    EXPECT_EQ(exportJpeg(true, &other), 41);
    ASSERT_EQ(dialogs.OptionRequests.size(), 1u);
    EXPECT_EQ(dialogs.OptionRequests[0].Kind, TExportOptionsKind::okJpeg);
    // The dialog opens with the stored default and not with anything from the parameter of the
    // wrong kind.
    EXPECT_EQ(dialogs.OptionRequests[0].Preset.Quality, 70);
    EXPECT_TRUE(dialogs.OptionRequests[0].ShowDefault);
    EXPECT_EQ(Setting->DefJpegQuality.Get(), 70);
    // Ticking the default stores it; the next export asks nothing.
    dialogs.AnswerOptions(TExportOptions{55, true, true, true});
    EXPECT_EQ(exportJpeg(true, nullptr), 55);
    EXPECT_EQ(Setting->DefJpegQuality.Get(), 55);
    EXPECT_TRUE(Setting->UseDefJpegOptions.Get());
    // The tick also switched on UseDefJpegOptions, so this export takes 55 silently and the number
    // of dialogs stays at two.
    EXPECT_EQ(exportJpeg(true, nullptr), 55);
    EXPECT_EQ(dialogs.OptionRequests.size(), 2u);
    EXPECT_EQ(Tool("identify", {"-format", "%Q", Path("q.jpg")}), "55");
}

TEST_F(Exporters, Jpeg2000AndRepeatDefaultsAreStoredWhenTicked)
{
    const TGPBitmap picture = test::SmoothPicture(16, 16, true);
    TScriptedDialogService dialogs;
    Setting->DefJpeg2000Quality = 80;
    Setting->DefJpeg2000Lossless = false;
    // The answer differs from both presets, 30 against 80 and lossless against lossy, so the
    // settings checked below can only have come from the dialog.
    dialogs.AnswerOptions(TExportOptions{30, true, true, true});
    TExportJpeg2000 jp2;
    ASSERT_TRUE(jp2.ExportImage(picture, Path("a.jp2")));
    ASSERT_EQ(dialogs.OptionRequests.size(), 1u);
    EXPECT_EQ(dialogs.OptionRequests[0].Preset.Quality, 80);
    EXPECT_FALSE(dialogs.OptionRequests[0].Preset.Lossless);
    EXPECT_EQ(Setting->DefJpeg2000Quality.Get(), 30);
    EXPECT_TRUE(Setting->DefJpeg2000Lossless.Get());
    EXPECT_TRUE(Setting->UseDefJpeg2000Options.Get());
    auto param = jp2.GetParameter();
    EXPECT_EQ(static_cast<TExportJpg2000Param*>(param.get())->Quality(), 30);
    EXPECT_TRUE(static_cast<TExportJpg2000Param*>(param.get())->Lossless());

    const auto ani = Animation({picture, picture}, 0.1);
    Setting->DefGifRepeat = false;
    // Repetition is preset to false and answered with true, again so that the change shows in the
    // settings.
    dialogs.AnswerOptions(TExportOptions{95, true, true, true});
    TExportAPNG apng;
    apng.SetAni(ani.get());
    ASSERT_TRUE(apng.ExportImage(TGPBitmap(), Path("a.png")));
    ASSERT_EQ(dialogs.OptionRequests.size(), 2u);
    // Animated PNG shares the options dialog and the stored default with GIF. The GIF export below
    // therefore asks nothing and repeats.
    EXPECT_EQ(dialogs.OptionRequests[1].Kind, TExportOptionsKind::okGif);
    EXPECT_FALSE(dialogs.OptionRequests[1].Preset.Repeat);
    EXPECT_TRUE(Setting->DefGifRepeat.Get());
    EXPECT_TRUE(Setting->UseDefGifOptions.Get());
    TExportGif gif;
    gif.SetAni(ani.get());
    ASSERT_TRUE(gif.ExportImage(TGPBitmap(), Path("a.gif")));
    EXPECT_EQ(dialogs.OptionRequests.size(), 2u);
    EXPECT_TRUE(static_cast<TExportGifParam*>(gif.GetParameter().get())->GifRepeat());
}

TEST_F(Exporters, FactoryMakesEachTypesExporterAtTheDpiSetting)
{
    // Must be set before the exporters are created, as each reads its resolution from the settings
    // when the factory makes it.
    Setting->DPI = 150;
    const struct {
        TFileTypes Type;
        const char* Encoder;
    } cases[] = {{ftBmp, "image/bmp"}, {ftPng, "image/png"}, {ftTiff, "image/tiff"}, {ftJpg, "image/jpeg"}};
    for (const auto& c : cases) {
        auto exporter = TExporterFactory::CreateExporter(c.Type);
        ASSERT_TRUE(exporter);
        EXPECT_EQ(exporter->GetEncoder(), c.Encoder);
        EXPECT_EQ(exporter->DPI(), 150);
        EXPECT_TRUE(exporter->Verbose());
        EXPECT_EQ(exporter->BitCount(), bc32Bits);
    }
    EXPECT_TRUE(dynamic_cast<TExportJpeg2000*>(TExporterFactory::CreateExporter(ftJpg2000CS).get()));
    EXPECT_TRUE(dynamic_cast<TExportIcns*>(TExporterFactory::CreateExporter(".icns").get()));
    EXPECT_TRUE(dynamic_cast<TExportAPNG*>(TExporterFactory::CreateExporter(".apng").get()));
    EXPECT_TRUE(dynamic_cast<TExportXpm*>(TExporterFactory::CreateExporter(".pm").get()));
    // These types have no exporter, so the result is null and a caller has to check it before use.
    for (TFileTypes none : {ftOther, ftMacBinary, ftRawRes, ftWin32Binary, ftDirectory})
        EXPECT_FALSE(TExporterFactory::CreateExporter(none));

    // A resolution outside the JFIF field is written as 96.
    for (int dpi : {0, 70000}) {
        // The JFIF density is a 16-bit number, so 70000 does not fit above its limit of 65535, and
        // 0 is no usable resolution.
        ASSERT_TRUE(Export("odd.jpg", test::SmoothPicture(8, 8, false), dpi));
        EXPECT_EQ(Tool("identify", {"-format", "%x", Path("odd.jpg")}).trimmed(), "96");
    }
}

// Halves go to the even neighbour: 0.125 s is 12.5 and gives 12, 0.135 s is 13.5 and gives 14,
// 0.015 s is 1.5 and gives 2. The field has 16 bits, so longer times stop at 65535, and zero or
// negative times give 0.
TEST(GifDelay, FrameTimesBecomeHundredthsHalvesToEven)
{
    const struct {
        double Seconds;
        int Delay;
    } cases[] = {{0.3, 30},   {0.1, 10},  {0.25, 25}, {2, 200},        {0.125, 12},
                 {0.135, 14}, {0.005, 0}, {0.015, 2}, {655.35, 65535}, {2147483647.0, 65535},
                 {0, 0},      {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TExportGif::DelayOf(c.Seconds), c.Delay) << c.Seconds;
}

} // namespace velto
