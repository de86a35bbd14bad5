/*
 * Checks the toolbar strip, a row of equally sized frames stored in one picture file. Loading cuts
 * the picture into square cells as high as the picture; saving puts them side by side again. Below
 * 32 bits transparency travels as a colour: saving writes it into the clear pixels, and loading
 * takes it from the bottom-left pixel and clears the pixels that match. The helpers build strips
 * that obey this, so a round trip can be compared exactly, both through Pillow and through the
 * strip's own loader.
 */
#include "Model/VTToolbar.h"
#include "Model/Selection.h"
#include "Platform/BmpCodec.h"
#include "Platform/ImageCodecs.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace velto {

namespace {

// Asks for a new folder at each call, so a path that is both written and read must be kept in a
// variable.
QString Temp(const QString& name)
{
    return test::NewTempFolder() + "/" + name;
}

// A strip of w x h pixels whose pixel (x, y) is a colour made from both; the bottom-left
// pixel is the colour that loading takes for transparency.
TGPBitmap MakeStripPicture(int w, int h, uint32_t bottomLeft)
{
    // Red is the low byte of 3 * x. From x = 86 on the product needs a ninth bit, which falls into
    // the alpha byte, where all bits are set already, so the picture stays opaque. The bottom-left
    // pixel is written last to override the pattern.
    TGPBitmap strip(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            strip.ScanLine(y)[x] = 0xFF000000u | uint32_t(x * 3) << 16 | uint32_t(y * 11) << 8 | uint32_t(x ^ y);
    strip.ScanLine(h - 1)[0] = bottomLeft;
    return strip;
}

// Frames whose pixels are entries of their palette or transparent, as depth enforcement
// leaves them; frame 0's bottom-left pixel is transparent, so that a reload finds the
// transparent colour there.
std::unique_ptr<TVTToolbar> MakeStrip(int frames, int side, TBitCount bits)
{
    auto strip = std::make_unique<TVTToolbar>();
    for (int i = 0; i < frames; ++i) {
        // The index must equal i, because the frame is fetched by it on the next line.
        EXPECT_EQ(strip->AddNewImage(side, side, bits), i);
        TVTImage& frame = *strip->GetImage(i);
        // The last entry stands for transparency (white for 1 bit).
        if (frame.HasPalette())
            strip->FTranspColor = frame.FPalette->GetPalette(frame.FPalette->Count() - 1);
        frame.FBitmap = test::RandomBitmap(side, side, uint32_t(i + 7));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                uint32_t& px = frame.FBitmap.ScanLine(y)[x];
                // Random pixels with alpha below 64 become transparent, and the bottom-left pixel
                // of frame 0 always does when the depth is below 32 bits.
                const bool clear = (px >> 24) < 64 || (i == 0 && x == 0 && y == side - 1);
                // 32-bit frames keep their random alpha, since the file can store it directly.
                if (bits == bc32Bits)
                    continue;
                if (clear) {
                    px = 0;
                    continue;
                }
                if (bits == bc24Bits) {
                    // A visible pixel must not equal the transparent colour, or a reload would
                    // clear it. Flipping the lowest blue bit is enough to tell them apart.
                    px |= 0xFF000000u;
                    if (px == strip->FTranspColor)
                        px ^= 1;
                    continue;
                }
                // Any entry but the transparent colour.
                const TVTPalette& pal = *frame.FPalette;
                // The random value picks an entry. If that entry has the transparent colour, the
                // next one is used, wrapping at the end: with 1 bit, entry 1 becomes (1 + 1) % 2 =
                // 0.
                int index = int(px % uint32_t(pal.Count()));
                if (pal.GetPalette(index) == strip->FTranspColor)
                    index = (index + 1) % pal.Count();
                px = pal.GetPalette(index);
            }
    }
    return strip;
}

// Pillow reads a 32-bit BMP without its alpha.
QByteArray WithoutAlpha(QByteArray rgba)
{
    // Copies the three colour bytes of each group of four and writes 0xFF for the alpha. An
    // incomplete group at the end is dropped.
    QByteArray rgb;
    for (int i = 0; i + 3 < rgba.size(); i += 4)
        rgb.append(rgba.mid(i, 3)).append(char(0xFF));
    return rgb;
}

// What Pillow reads: mode, size and the RGBA bytes (hex).
struct TPillowPicture {
    QByteArray Mode;
    int Width = 0;
    int Height = 0;
    QByteArray Rgba;
};

TPillowPicture ReadWithPillow(const QString& path)
{
    const QString script = "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                           "print(im.mode, im.size[0], im.size[1])\nprint(im.convert('RGBA').tobytes().hex())\n";
    QByteArray out;
    EXPECT_EQ(test::RunTool("/usr/bin/python3", {"-c", script, path}, &out), 0);
    // Trimming removes the newline after the last print, so good output splits into exactly two
    // lines.
    const QList<QByteArray> lines = out.trimmed().split('\n');
    TPillowPicture picture;
    // Output of another shape gives an empty picture of size 0x0, so the caller's expectations
    // fail instead of an index running past the list.
    if (lines.size() != 2)
        return picture;
    const QList<QByteArray> head = lines[0].split(' ');
    if (head.size() != 3)
        return picture;
    picture.Mode = head[0];
    picture.Width = head[1].toInt();
    picture.Height = head[2].toInt();
    picture.Rgba = QByteArray::fromHex(lines[1]);
    return picture;
}

// The strip as RGBA bytes, the way it should come out of a file at that depth.
QByteArray ExpectedRgba(const TVTToolbar& strip, bool opaque)
{
    QByteArray rgba;
    // Takes the cell size from frame 0, so the strip must have at least one frame, and relies on
    // cells being square.
    const int side = strip.GetImage(0)->GetWidth();
    // Walks in file order: one pixel row runs through all frames before the next row starts.
    for (int y = 0; y < side; ++y)
        for (int i = 0; i < strip.GetImageCount(); ++i)
            for (int x = 0; x < side; ++x) {
                uint32_t px = strip.GetImage(i)->FBitmap.ScanLine(y)[x];
                // Files without alpha cannot hold a clear pixel, so the transparent colour is
                // expected in its place.
                if (opaque && (px >> 24) == 0)
                    px = strip.FTranspColor;
                // Pixels are ARGB numbers, while Pillow gives bytes in the order red, green, blue,
                // alpha.
                rgba.append(char(px >> 16)).append(char(px >> 8)).append(char(px)).append(char(px >> 24));
            }
    return rgba;
}

} // namespace

TEST(VTToolbar, CellsShareOneSizeAndTheStripStaysWithin32000Pixels)
{
    TVTToolbar strip;
    EXPECT_EQ(strip.FIcon, 4);
    // 32 cells of 1000 pixels reach 32000 exactly, which is still allowed; one more would make
    // 33000.
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(strip.AddNewImage(1000, 8, bc8Bits), i);
    EXPECT_FALSE(strip.CanInsertImage(1000, 8, bc8Bits));
    EXPECT_EQ(strip.InsertNewImage(1000, 8, bc8Bits), -1);
    EXPECT_EQ(strip.GetImageCount(), 32);

    TVTToolbar small;
    ASSERT_EQ(small.AddNewImage(16, 16, bc24Bits), 0);
    // Size alone is not enough: a new cell must also have the depth of the others.
    EXPECT_FALSE(small.CanInsertImage(16, 16, bc32Bits));
    EXPECT_EQ(small.InsertNewImage(16, 16, bc24Bits), 1);
    // Growing the cells may not break the width either.
    for (int i = 2; i < 20; ++i)
        ASSERT_EQ(small.AddNewImage(16, 16, bc24Bits), i);
    // 20 cells of 2000 pixels would make 40000, so the resize is refused and the cells keep their
    // 16 pixels. At 32 pixels the strip is only 640 wide.
    EXPECT_FALSE(small.Resize(2000, 16, false));
    EXPECT_EQ(small.GetImage(0)->GetWidth(), 16);
    EXPECT_TRUE(small.Resize(32, 32, false));
}

TEST(VTToolbar, LoadCutsWholeSquareCellsAndTakesTheBottomLeftColourAsTransparent)
{
    const uint32_t key = 0xFF00FF00u;
    // Both widths give ten cells of 16; with 170 the last 10 columns are too narrow for a cell and
    // are dropped.
    for (int width : {160, 170}) {
        SCOPED_TRACE(width);
        const TGPBitmap picture = MakeStripPicture(width, 16, key);
        QByteArray bmp;
        ASSERT_TRUE(TBmpCodec::Encode24(picture, bmp));
        const QString path = Temp("strip.bmp");
        ASSERT_TRUE(test::WriteAll(path, bmp));
        TVTToolbar strip;
        ASSERT_TRUE(strip.LoadFromFile(path));
        ASSERT_EQ(strip.GetImageCount(), 10);
        EXPECT_EQ(strip.SelectedIndex(), 0);
        EXPECT_EQ(strip.FTranspColor, key);
        for (int i = 0; i < 10; ++i) {
            const TVTImage& frame = *strip.GetImage(i);
            ASSERT_EQ(frame.GetWidth(), 16);
            ASSERT_EQ(frame.GetHeight(), 16);
            EXPECT_EQ(frame.FDataType, bc24Bits);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    // Column x of cell i is column i * 16 + x of the picture. Pixels of the key
                    // colour must come back as 0, fully transparent and without their RGB.
                    const uint32_t want = picture.ScanLine(y)[i * 16 + x];
                    ASSERT_EQ(frame.FBitmap.ScanLine(y)[x], want == key ? 0u : want) << i << " " << x << "," << y;
                }
        }
    }
}

TEST(VTToolbar, ThirtyTwoBitBmpWithoutAlphaLoadsOpaqueAndWithAlphaKeepsIt)
{
    TGPBitmap picture = MakeStripPicture(32, 16, 0xFF102030u);
    // Clears the alpha of all pixels, the form in which a 32-bit BMP carries no usable alpha.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            picture.ScanLine(y)[x] &= 0x00FFFFFFu;
    QByteArray bmp;
    ASSERT_TRUE(TBmpCodec::Encode(picture, bmp));
    const QString path = Temp("noalpha.bmp");
    ASSERT_TRUE(test::WriteAll(path, bmp));
    TVTToolbar strip;
    ASSERT_TRUE(strip.LoadFromFile(path));
    ASSERT_EQ(strip.GetImageCount(), 2);
    EXPECT_EQ(strip.GetImage(1)->FDataType, bc32Bits);
    // Column 5 of the second cell is column 16 + 5 = 21 of the picture. An alpha of zero
    // throughout is read as opaque; otherwise the whole strip would be invisible.
    EXPECT_EQ(strip.GetImage(1)->FBitmap.ScanLine(3)[5], picture.ScanLine(3)[21] | 0xFF000000u);

    const TGPBitmap soft = test::RandomBitmap(32, 16, 3);
    ASSERT_TRUE(TBmpCodec::Encode(soft, bmp));
    ASSERT_TRUE(test::WriteAll(path, bmp));
    // Loads into the strip that already holds frames, which the new picture replaces. Its alpha
    // varies, so it is taken as it is.
    ASSERT_TRUE(strip.LoadFromFile(path));
    EXPECT_EQ(strip.GetImage(1)->FBitmap.ScanLine(3)[5], soft.ScanLine(3)[21]);
}

TEST(VTToolbar, FailedLoadsLeaveTheDocumentAsItWas)
{
    auto strip = MakeStrip(2, 8, bc24Bits);
    strip->FTranspColor = 0xFF123456u;
    TVTImage* first = strip->GetImage(0);
    const QString tall = Temp("tall.png");
    QByteArray png;
    // At 15x16 the picture is one column too narrow for a single 16-pixel cell.
    ASSERT_TRUE(TImageCodecs::Encode(TGPBitmap(15, 16), "image/png", png));
    ASSERT_TRUE(test::WriteAll(tall, png));
    const QString garbage = Temp("garbage.bmp");
    // The length is given because the bytes contain zeros, which would otherwise end the string
    // early.
    ASSERT_TRUE(test::WriteAll(garbage, QByteArray("BM\x10\0\0\0garbage", 14)));
    for (const QString& path : {tall, garbage, Temp("missing.png")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(strip->LoadFromFile(path));
        ASSERT_EQ(strip->GetImageCount(), 2);
        // The same pointer shows that the old frames were kept, not rebuilt with equal content.
        EXPECT_EQ(strip->GetImage(0), first);
        EXPECT_EQ(strip->FTranspColor, 0xFF123456u);
    }
}

TEST(VTToolbar, SavingNeedsBmpOrPngAndFrames)
{
    auto strip = MakeStrip(2, 8, bc32Bits);
    const QString gif = Temp("strip.gif");
    // An extension that is not supported and a strip without frames are both refused before a file
    // appears on disk.
    EXPECT_FALSE(strip->SaveToFile(gif));
    EXPECT_FALSE(QFile::exists(gif));
    TVTToolbar empty;
    const QString png = Temp("empty.png");
    EXPECT_FALSE(empty.SaveToFile(png));
    EXPECT_FALSE(QFile::exists(png));
    // The extension is matched without regard to case.
    EXPECT_TRUE(strip->SaveToFile(Temp("Strip.PNG")));
}

TEST(VTToolbar, RoundTripAtEveryDepthIsReadAlikeByPillowAndByUs)
{
    if (!test::HaveTool("/usr/bin/python3"))
        GTEST_SKIP() << "python3 missing";
    static const struct {
        TBitCount Bits;
        const char* BmpMode;
        const char* PngMode;
    } depths[] = {{bc1Bit, "P", "P"},
                  {bc4Bits, "P", "P"},
                  {bc8Bits, "P", "P"},
                  {bc24Bits, "RGB", "RGB"},
                  {bc32Bits, "RGB", "RGBA"}};
    for (const auto& depth : depths) {
        for (const char* ext : {"bmp", "png"}) {
            SCOPED_TRACE(std::to_string(depth.Bits) + " " + ext);
            auto strip = MakeStrip(3, 16, depth.Bits);
            const QString path = Temp(QStringLiteral("strip.") + ext);
            ASSERT_TRUE(strip->SaveToFile(path));

            const TPillowPicture pillow = ReadWithPillow(path);
            EXPECT_EQ(pillow.Width, 48);
            EXPECT_EQ(pillow.Height, 16);
            // The mode of a 1-bit BMP is left unchecked; its pixels are still compared below.
            if (depth.Bits != bc1Bit || QByteArray(ext) == "png") {
                EXPECT_EQ(pillow.Mode, QByteArray(QByteArray(ext) == "bmp" ? depth.BmpMode : depth.PngMode));
            }
            const QByteArray expected = ExpectedRgba(*strip, depth.Bits != bc32Bits);
            // Only this combination loses alpha in Pillow. The strip's own loader keeps it, so the
            // comparison further down still expects the exact pixels.
            const bool alphaDropped = depth.Bits == bc32Bits && QByteArray(ext) == "bmp";
            EXPECT_EQ(pillow.Rgba, alphaDropped ? WithoutAlpha(expected) : expected);

            TVTToolbar loaded;
            ASSERT_TRUE(loaded.LoadFromFile(path));
            ASSERT_EQ(loaded.GetImageCount(), 3);
            for (int i = 0; i < 3; ++i) {
                const TVTImage& frame = *loaded.GetImage(i);
                EXPECT_EQ(frame.FDataType, depth.Bits);
                // Below 32 bits this holds only because visible pixels avoid the transparent
                // colour and the bottom-left one is clear.
                EXPECT_TRUE(test::SameArgb(frame.FBitmap, strip->GetImage(i)->FBitmap)) << i;
                if (frame.HasPalette()) {
                    EXPECT_TRUE(frame.FPalette->IsEqual(*strip->GetImage(i)->FPalette));
                }
            }
            // At 32 bits transparency is in the alpha channel, so the colour is not expected to
            // survive the file.
            if (depth.Bits != bc32Bits) {
                EXPECT_EQ(loaded.FTranspColor, strip->FTranspColor);
            }
        }
    }
}

TEST(VTToolbar, CloneCopiesFramesAndTheTransparentColour)
{
    auto strip = MakeStrip(3, 8, bc8Bits);
    // Differs from the colour that filling the strip had set, so a clone that only repeated the
    // setup would fail.
    strip->FTranspColor = 0xFF00FFFFu;
    strip->Select(2);
    std::unique_ptr<TVTMultiImage> copy = strip->Clone();
    // The clone is returned as the base type; the cast proves that it is still a toolbar and gives
    // access to its colour. Ownership stays with copy.
    auto* clone = dynamic_cast<TVTToolbar*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->FTranspColor, 0xFF00FFFFu);
    ASSERT_EQ(clone->GetImageCount(), 3);
    EXPECT_EQ(clone->SelectedIndex(), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(test::SameArgb(clone->GetImage(i)->FBitmap, strip->GetImage(i)->FBitmap));
}

} // namespace velto
