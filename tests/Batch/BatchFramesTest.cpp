/*
 * Runs batch jobs on generated pictures and checks the pixels of the files they write. The
 * expected values come from outside the batch code: a plain convolution written here, the colour
 * tables read straight from the icon bytes, or a blend calculated in floating point. Where the
 * program's own reader could hide a writer's error, ImageMagick or Pillow decodes the result. Each
 * job writes into a new temporary folder, so leftovers cannot pass for output, and its log is
 * printed when an expected file is missing.
 */
#include "../Formats/PeerDecode.h"
#include "Batch/BatchProcess.h"
#include "BatchTestReport.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Platform/ByteOrder.h"
#include "Platform/PngCodec.h"
#include "Processing/Filters.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

namespace velto {

namespace {

using TJob = test::TRecordedJob;

// The job's report as one text, attached to assertions so that a failure shows what the job itself
// said.
QString LogOf(const TJob& Job)
{
    return Job.Report.Lines.join("\n");
}

// The frames of the one icon a job wrote into Dir from Picture.
std::unique_ptr<TVTIcon> RunIconJob(TJob& Job, const QString& Picture, const TImageFormats& Formats,
                                    TSharpenLevel Sharpen)
{
    const QString out = test::NewTempFolder();
    Job.Process.BatchIcon({Picture}, Formats, uPixel, {0, 0}, ftIco, out, Sharpen, {}, {});
    const QStringList written = QDir(out).entryList(QDir::Files);
    // Anything but exactly one file counts as failure. The caller sees null and asserts on it.
    if (written.size() != 1)
        return nullptr;
    auto icon = std::make_unique<TVTIcon>();
    icon->FVerbose = false;
    if (!icon->LoadFromFile(out + "/" + written.front()))
        return nullptr;
    return icon;
}

// A sharpening kernel: 5 x 5 weights, row by row from dy = -2, and the divisor.
struct TKernel5 {
    // Indexed [dy + 2][dx + 2], so the centre weight is Weights[2][2].
    int Weights[5][5];
    int Divide;
};

// std::nearbyint follows the current rounding mode, by default half to even: 20 / 8 = 2.5 gives 2
// and 28 / 8 = 3.5 gives 4. std::lround would give 3 for the first.
int RoundHalfEven(int Sum, int Divide)
{
    const double exact = double(Sum) / Divide;
    return int(std::nearbyint(exact));
}

// The kernel applied to every pixel of Source: a neighbour beyond the border is taken
// from the centre's own row or column; transparent neighbours count with the mean colour
// of the visible ones among the 25; the sums are divided, rounded half to even and
// clamped; alpha and transparent pixels stay as they were.
TGPBitmap Convolve(const TGPBitmap& Source, const TKernel5& Kernel)
{
    const int w = Source.GetWidth();
    const int h = Source.GetHeight();
    // Starting from a copy is what leaves the skipped transparent pixels as they were. Reading
    // goes on from Source, so pixels already filtered do not feed into their neighbours.
    TGPBitmap result = Source.Clone();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t centre = Source.ScanLine(y)[x];
            if ((centre >> 24) == 0)
                continue;
            uint32_t around[5][5];
            int visible = 0;
            int mean[3] = {0, 0, 0};
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    // Row and column fall back independently: for the pixel (0, 0), dy = -2 with
                    // dx = 1 reads (1, 0), not the corner itself.
                    const int ny = y + dy < 0 || y + dy >= h ? y : y + dy;
                    const int nx = x + dx < 0 || x + dx >= w ? x : x + dx;
                    const uint32_t p = Source.ScanLine(ny)[nx];
                    around[dy + 2][dx + 2] = p;
                    // All 25 positions count towards the mean, even those whose weight in the
                    // kernel is 0.
                    if ((p >> 24) != 0) {
                        ++visible;
                        for (int c = 0; c < 3; ++c)
                            mean[c] += int((p >> (16 - 8 * c)) & 0xFF);
                    }
                }
            // The centre is visible here, so at least one pixel was counted. The division
            // truncates: a sum of 50 over 3 pixels gives 16.
            for (int& m : mean)
                m /= std::max(1, visible);
            uint32_t out = centre & 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 5; ++dy)
                    for (int dx = 0; dx < 5; ++dx) {
                        const uint32_t p = around[dy][dx];
                        const int value = (p >> 24) != 0 ? int((p >> (16 - 8 * c)) & 0xFF) : mean[c];
                        sum += Kernel.Weights[dy][dx] * value;
                    }
                // With centre 200, eight neighbours of 100 and the normal kernel, the sum is 16 *
                // 200 - 800 = 2400; divided by 8 that is 300, clamped to 255. Without the clamp
                // the excess would spill into the next channel.
                out |= uint32_t(std::clamp(RoundHalfEven(sum, Kernel.Divide), 0, 255)) << (16 - 8 * c);
            }
            result.ScanLine(y)[x] = out;
        }
    return result;
}

// A photo-like picture: smooth colours, soft alpha and a fully transparent square.
TGPBitmap PhotoWithHole(int Side)
{
    TGPBitmap picture = test::SmoothPicture(Side, Side, true);
    // For a side of 64 the hole covers rows 16 to 31 and columns 32 to 47.
    for (int y = Side / 4; y < Side / 2; ++y)
        for (int x = Side / 2; x < 3 * Side / 4; ++x)
            picture.ScanLine(y)[x] = 0x00000000u;
    return picture;
}

// Fully transparent pixels are left out, and the rest get alpha 255, so a soft pixel counts by its
// colour alone and can be compared with a palette.
std::set<uint32_t> OpaqueColours(const TGPBitmap& Bitmap)
{
    std::set<uint32_t> colours;
    for (int y = 0; y < Bitmap.GetHeight(); ++y)
        for (int x = 0; x < Bitmap.GetWidth(); ++x)
            if ((Bitmap.ScanLine(y)[x] >> 24) != 0)
                colours.insert(Bitmap.ScanLine(y)[x] | 0xFF000000u);
    return colours;
}

// The colour table of every paletted image of an icon file, as stored, in directory order.
std::vector<std::set<uint32_t>> StoredColourTables(const QByteArray& File)
{
    std::vector<std::set<uint32_t>> tables;
    const char* data = File.constData();
    // The directory is a 6-byte header, with the image count at offset 4, followed by 16-byte
    // entries. The loop ends early if the file is too short for the next entry.
    for (int i = 0; File.size() >= 6 && i < Le16(data + 4) && 6 + 16 * (i + 1) <= File.size(); ++i) {
        // The last four bytes of an entry hold the image's offset in the file; for the second
        // entry they are at 6 + 16 + 12 = 34.
        const uint32_t at = Le32(data + 6 + 16 * i + 12);
        if (at + 40 > uint32_t(File.size()))
            break;
        const int bits = Le16(data + at + 14);
        // Images above 8 bits are skipped without an entry in the result, so an index into it
        // counts paletted images only.
        if (bits > 8)
            continue;
        // A stored count of 0 means the full table for the depth, so 16 colours at 4 bits.
        const uint32_t used = Le32(data + at + 32);
        const uint32_t count = used != 0 ? used : 1u << bits;
        std::set<uint32_t> table;
        // The fourth byte of a table entry is not alpha, so it is masked off and replaced with
        // 255. Being a set, the table also merges repeated entries.
        for (uint32_t k = 0; k < count && at + 40 + 4 * (k + 1) <= uint32_t(File.size()); ++k)
            table.insert(0xFF000000u | (Le32(data + at + 40 + 4 * k) & 0xFFFFFFu));
        tables.push_back(table);
    }
    return tables;
}

// Image Index of an icon file as ImageMagick decodes it.
std::optional<TGPBitmap> PeerFrame(const QString& File, int Index)
{
    const QString target = test::NewTempFolder() + "/frame.png";
    // The index in brackets picks one image of the file, and PNG32 forces RGBA output, so palette
    // images arrive as plain pixels too.
    if (test::RunTool("convert", {File + "[" + QString::number(Index) + "]", "-depth", "8", "PNG32:" + target}) != 0)
        return std::nullopt;
    return TPngCodec::Decode(test::ReadAll(target));
}

} // namespace

TEST(BatchFramesTest, SharpeningIsTheLevelsKernelOnTheScaledFrame)
{
    InstallSharpenFilter();
    const QString in = test::NewTempFolder();
    ASSERT_TRUE(test::SavePng(PhotoWithHole(64), in + "/photo.png"));
    ASSERT_TRUE(test::SavePng(PhotoWithHole(32), in + "/same.png"));
    // In each kernel the weights add up to the divisor, here 24 - 8 = 16, so flat areas keep their
    // colour. The smaller the divisor, the stronger the effect: centre 110 among neighbours of 100
    // gives 115 here, 120 with normal and 130 with more.
    const TKernel5 less{{{0, 0, 0, 0, 0}, {0, -1, -1, -1, 0}, {0, -1, 24, -1, 0}, {0, -1, -1, -1, 0}, {0, 0, 0, 0, 0}},
                        16};
    const TKernel5 normal{
        {{0, 0, 0, 0, 0}, {0, -1, -1, -1, 0}, {0, -1, 16, -1, 0}, {0, -1, -1, -1, 0}, {0, 0, 0, 0, 0}}, 8};
    const TKernel5 more{{{0, 0, 0, 0, 0}, {0, -1, -1, -1, 0}, {0, -1, 12, -1, 0}, {0, -1, -1, -1, 0}, {0, 0, 0, 0, 0}},
                        4};
    struct TCase {
        QString Picture;
        TSharpenLevel Level;
        const TKernel5* Kernel; // none: the frame stays as scaled
    };
    // same.png already has the requested 32 x 32, so even the strongest level is expected to leave
    // it alone: only scaled frames are sharpened.
    const std::vector<TCase> cases = {
        {"photo.png", slLess, &less},  {"photo.png", slNormal, &normal}, {"photo.png", slMore, &more},
        {"same.png", slMore, nullptr}, {"photo.png", slNone, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Picture.toStdString() + " level " + std::to_string(int(c.Level)));
        TJob plain;
        TJob sharpened;
        // The two jobs differ only in the level. The unsharpened frame therefore serves as the
        // input of the reference convolution, and the test need not reproduce the scaler.
        const auto unsharpened = RunIconJob(plain, in + "/" + c.Picture, {{32, 32, bc32Bits}}, slNone);
        const auto result = RunIconJob(sharpened, in + "/" + c.Picture, {{32, 32, bc32Bits}}, c.Level);
        ASSERT_TRUE(unsharpened && result) << LogOf(sharpened).toStdString();
        const TGPBitmap& before = unsharpened->GetImage(0)->FBitmap;
        const TGPBitmap& after = result->GetImage(0)->FBitmap;
        const TGPBitmap expected = c.Kernel ? Convolve(before, *c.Kernel) : before.Clone();
        // The match must be exact, which is why the reference has to follow the same rounding,
        // border and transparency rules.
        EXPECT_TRUE(test::SameArgb(after, expected)) << test::MaxChannelDifference(after, expected);
        if (c.Kernel) {
            // The frame holds soft alpha, a hole and edges, and the kernel changed it.
            EXPECT_FALSE(test::SameArgb(after, before));
            // Scaled from 64 to 32, the hole covers rows 8 to 15 and columns 16 to 23, so (20, 12)
            // lies well inside it.
            EXPECT_EQ(before.GetPixel(20, 12) >> 24, 0u);
        }
    }
}

TEST(BatchFramesTest, PalettedFramesHoldOnlyTheirDepthsPaletteColours)
{
    const QString in = test::NewTempFolder();
    ASSERT_TRUE(test::SavePng(test::SmoothPicture(64, 64, false), in + "/photo.png"));
    const std::set<uint32_t> windows16 = {0xFF000000u, 0xFF800000u, 0xFF008000u, 0xFF808000u, 0xFF000080u, 0xFF800080u,
                                          0xFF008080u, 0xFF808080u, 0xFFC0C0C0u, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u,
                                          0xFF0000FFu, 0xFFFF00FFu, 0xFF00FFFFu, 0xFFFFFFFFu};
    const std::set<uint32_t> windows2 = {0xFF000000u, 0xFFFFFFFFu};
    struct TCase {
        TBitCount Bits;
        bool OptimizedFor4Bit;
        // The palette every pixel must come from: the Windows palette of that size, or
        // (none) the frame's own palette built from its colours.
        const std::set<uint32_t>* Palette;
        // Guards against an empty success: a frame reduced to one palette colour would pass the
        // membership check.
        size_t MinColours;
    };
    const std::vector<TCase> cases = {
        {bc4Bits, false, &windows16, 6}, {bc1Bit, false, &windows2, 2}, {bc8Bits, false, nullptr, 64},
        {bc8Bits, true, nullptr, 64},    {bc4Bits, true, nullptr, 8},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.Bits)) + (c.OptimizedFor4Bit ? " optimised 4-bit" : ""));
        const QString out = test::NewTempFolder();
        TJob job;
        job.Process.Environment.OptimizedPaletteFor4Bit = c.OptimizedFor4Bit;
        job.Process.BatchIcon({in + "/photo.png"}, {{32, 32, c.Bits}, {16, 16, c.Bits}}, uPixel, {0, 0}, ftIco, out,
                              slNone, {}, {});
        const QString written = out + "/photo.ico";
        const std::vector<std::set<uint32_t>> tables = StoredColourTables(test::ReadAll(written));
        // One table per requested size, 32 first; the width check at the end of the loop confirms
        // that order.
        ASSERT_EQ(tables.size(), 2u) << LogOf(job).toStdString();
        for (int frame = 0; frame < 2; ++frame) {
            // Without a fixed palette the frame is held to the table stored in its own file.
            const std::set<uint32_t>& palette = c.Palette ? *c.Palette : tables[size_t(frame)];
            if (c.Palette) {
                EXPECT_EQ(tables[size_t(frame)], *c.Palette);
            } else if (c.Bits == bc4Bits) {
                // An optimised 4-bit frame must not have fallen back on the fixed Windows colours.
                EXPECT_NE(tables[size_t(frame)], windows16);
            }
            const std::optional<TGPBitmap> decoded = PeerFrame(written, frame);
            ASSERT_TRUE(decoded);
            const std::set<uint32_t> colours = OpaqueColours(*decoded);
            // The minimum is capped by the palette, since a table with repeated entries may hold
            // fewer distinct colours than asked for.
            EXPECT_GE(colours.size(), std::min(c.MinColours, palette.size()));
            for (const uint32_t colour : colours)
                EXPECT_TRUE(palette.count(colour)) << std::hex << colour << " in frame " << frame;
            EXPECT_EQ(decoded->GetWidth(), frame == 0 ? 32 : 16);
        }
    }
}

TEST(BatchFramesTest, AFlatPictureKeepsItsColourExactlyAtThirtyTwoAndEightBits)
{
    const QString in = test::NewTempFolder();
    TGPBitmap flat(48, 48);
    flat.Fill(0xFF3366CCu);
    ASSERT_TRUE(test::SavePng(flat, in + "/flat.png"));
    TJob job;
    const auto icon = RunIconJob(job, in + "/flat.png", {{32, 32, bc32Bits}, {32, 32, bc8Bits}}, slNone);
    ASSERT_TRUE(icon) << LogOf(job).toStdString();
    ASSERT_EQ(icon->GetImageCount(), 2);
    // Scaling 48 to 32 and the reduction to a palette must both keep the colour to the last bit,
    // so the set may hold nothing else.
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_EQ(OpaqueColours(icon->GetImage(frame)->FBitmap), std::set<uint32_t>{0xFF3366CCu}) << frame;
}

TEST(BatchFramesTest, ALayeredDocumentAsJpegIsItsCompositeOnTheOpaqueBackground)
{
    const QString in = test::NewTempFolder();
    const int side = 64;
    RegisterDocumentFormats();
    struct TLayer {
        TBlendMode Mode;
        int Opacity;
        bool Visible;
        // Used both to paint the layer and to calculate the expected colour, so the two cannot
        // drift apart.
        std::function<uint32_t(int x, int y)> Pixel;
    };
    // Top first. Colours change only on 16-pixel block borders, so the coder keeps the
    // inside of every block close.
    const std::vector<TLayer> layers = {
        {bmNormal, 100, false, [](int, int) { return 0xFFFFFFFFu; }},
        {bmMultiply, 60, true, [](int x, int) { return x < 32 ? 0xFF80C0FFu : 0x00000000u; }},
        {bmNormal, 50, true, [](int, int y) { return y < 32 ? 0xFFFF2000u : 0x00000000u; }},
        {bmNormal, 100, true,
         [](int x, int y) {
             // A checkerboard of opaque and half-transparent blocks, so the background shows
             // through every other block.
             const uint32_t alpha = (x / 16 + y / 16) % 2 == 0 ? 0xFF000000u : 0x80000000u;
             // Green runs 40, 90, 140, 190 across the four columns of blocks, blue 200, 160, 120,
             // 80 down the four rows.
             return alpha | uint32_t(40 + 50 * (x / 16)) << 8 | uint32_t(200 - 40 * (y / 16));
         }},
    };
    TVTLayeredImage doc;
    doc.FVerbose = false;
    for (size_t i = 0; i < layers.size(); ++i) {
        doc.AddNewImage(side, side, bc32Bits);
        // Each new image becomes the last layer, so layer i exists once i + 1 were added, and
        // index 0 stays the top.
        TVTImageLayer& layer = *doc.Layer(int(i));
        layer.SetBlendMode(layers[i].Mode);
        layer.SetOpacity(layers[i].Opacity);
        // The top layer is opaque white and hidden; if the job composed it anyway, the whole
        // picture would come out white.
        layer.FVisible = layers[i].Visible;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                layer.FBitmap.ScanLine(y)[x] = layers[i].Pixel(x, y);
    }
    doc.Select(0);
    ASSERT_TRUE(doc.SaveToFile(in + "/layers.vel"));

    struct TCase {
        uint32_t Background;
        uint32_t Fill;
    };
    // A transparent background colour gives black.
    const std::vector<TCase> cases = {{0xFF2040A0u, 0xFF2040A0u}, {0x00FFFFFFu, 0xFF000000u}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Background);
        const QString out = test::NewTempFolder();
        TJob job;
        job.Process.Environment.Background = c.Background;
        // Transparency is asked for on purpose: the JPEG must come out opaque all the same.
        job.Process.Environment.ExportTransparency = true;
        job.Process.BatchImage({in + "/layers.vel"}, ftJpg, out);
        ASSERT_EQ(QDir(out).entryList(QDir::Files), QStringList({"layers.jpg"})) << LogOf(job).toStdString();
        const std::optional<TGPBitmap> decoded = test::PillowDecode(out + "/layers.jpg");
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->GetWidth(), side);
        ASSERT_EQ(decoded->GetHeight(), side);
        int worst = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                double colour[3];
                for (int k = 0; k < 3; ++k)
                    colour[k] = double((c.Fill >> (16 - 8 * k)) & 0xFF);
                // The layers are listed top first, so the blend walks them backwards, from the
                // bottom up onto the fill.
                for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
                    if (!layer->Visible)
                        continue;
                    const uint32_t p = layer->Pixel(x, y);
                    const double amount = double(p >> 24) / 255 * layer->Opacity / 100;
                    for (int k = 0; k < 3; ++k) {
                        const double s = double((p >> (16 - 8 * k)) & 0xFF);
                        // Multiply at 60 percent, with 128 over 160: 128 * 160 / 255 = 80.3, and
                        // moving 0.6 of the way there from 160 gives 112.2. No backdrop alpha is
                        // needed, because the fill is opaque.
                        const double blended = layer->Mode == bmMultiply ? s * colour[k] / 255 : s;
                        colour[k] += (blended - colour[k]) * amount;
                    }
                }
                const uint32_t got = decoded->ScanLine(y)[x];
                EXPECT_EQ(got >> 24, 0xFFu);
                // The coder smears colour across block borders; inside a block it stays close.
                if (x % 16 < 4 || x % 16 > 11 || y % 16 < 4 || y % 16 > 11)
                    continue;
                for (int k = 0; k < 3; ++k)
                    worst = std::max(worst, std::abs(int((got >> (16 - 8 * k)) & 0xFF) - int(std::lrint(colour[k]))));
            }
        EXPECT_LE(worst, 8);
    }
}

TEST(BatchFramesTest, PngKeepsTheFramesAlphaExactlyAndJpegIsNeverTransparent)
{
    RegisterDocumentFormats();
    const QString in = test::NewTempFolder();
    TGPBitmap soft = test::SmoothPicture(32, 32, true);
    for (int x = 0; x < 32; ++x)
        soft.ScanLine(0)[x] = 0x00000000u;
    TVTIcon icon;
    icon.FVerbose = false;
    icon.InsertNewImage(32, 32, bc32Bits);
    icon.Selected()->FBitmap = soft.Clone();
    ASSERT_TRUE(icon.SaveToFile(in + "/soft.ico"));
    struct TCase {
        TFileTypes Kind;
        bool ExportTransparency;
        // A frame's file is named after the icon, its size and its bit depth.
        QString Output;
        bool Exact; // else opaque: the frame over the opaque background colour
    };
    const std::vector<TCase> cases = {
        {ftPng, true, "soft_32x32-32.png", true},
        {ftPng, false, "soft_32x32-32.png", false},
        {ftJpg, true, "soft_32x32-32.jpg", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Output.toStdString() + (c.ExportTransparency ? " transparency on" : " transparency off"));
        const QString out = test::NewTempFolder();
        TJob job;
        job.Process.Environment.ExportTransparency = c.ExportTransparency;
        job.Process.Environment.Background = 0xFF80A0C0u;
        job.Process.BatchImage({in + "/soft.ico"}, c.Kind, out);
        const std::optional<TGPBitmap> decoded = test::PillowDecode(out + "/" + c.Output);
        ASSERT_TRUE(decoded) << LogOf(job).toStdString();
        if (c.Exact) {
            EXPECT_EQ(test::MaxChannelDifference(*decoded, soft), 0);
            continue;
        }
        // Opaque everywhere: the frame over the opaque background colour, JPEG within its
        // coding error (away from the sharp edge of the transparent first row).
        int worst = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t p = soft.ScanLine(y)[x];
                const uint32_t got = decoded->ScanLine(y)[x];
                // Stops at the first pixel that is not opaque instead of reporting each one.
                ASSERT_EQ(got >> 24, 0xFFu) << x << "," << y;
                if (c.Kind == ftJpg && y < 4)
                    continue;
                const double a = double(p >> 24) / 255;
                for (int shift = 0; shift < 24; shift += 8) {
                    const double s = double((p >> shift) & 0xFF);
                    const double b = double((0xFF80A0C0u >> shift) & 0xFF);
                    // With s = 200, b = 128 and alpha 128 the result is 128 + 72 * 0.502 = 164.1,
                    // so 164 is expected.
                    worst = std::max(worst, std::abs(int((got >> shift) & 0xFF) - int(std::lrint(b + (s - b) * a))));
                }
            }
        // PNG loses nothing, so its tolerance of 1 covers only a different rounding of the blend.
        EXPECT_LE(worst, c.Kind == ftJpg ? 16 : 1);
    }
}

} // namespace velto
