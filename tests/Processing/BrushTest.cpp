/*
 * Checks a brush preset in memory and its binary library format. The brush tests set parameters,
 * build the dab where the setter does not, and compare pixels or derived values with figures
 * worked out by hand. The file tests go through in-memory buffers: brushes are written to bytes,
 * the bytes are cut, patched or built from scratch, and the reader must return equal brushes or
 * fail. The helpers at the top build those inputs, so their byte offsets and the reader's layout
 * have to change together. Jitter tests set the shared random seed first, which makes their draws
 * repeatable.
 */
#include "Processing/Brush.h"

#include "Model/Convert.h"
#include "Platform/BmpCodec.h"
#include "Platform/ByteOrder.h"
#include "Processing/PseudoRandom.h"
#include "Support/TestSupport.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace velto {

namespace {

// The shift works on an unsigned value, so no sign bits come down and the result is 0 to 255.
int Alpha(uint32_t Pixel)
{
    return int(Pixel >> 24);
}

// The bounding box of the pixels whose alpha is above 0.
TGPRect Covered(const TGPBitmap& Bitmap)
{
    // The edges start inside out, so the first covered pixel replaces all four. If none is
    // covered, right stays at -1, and that is how an empty bitmap is told apart.
    int left = Bitmap.GetWidth(), top = Bitmap.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < Bitmap.GetHeight(); ++y)
        for (int x = 0; x < Bitmap.GetWidth(); ++x)
            if (Alpha(Bitmap.GetPixel(x, y)) > 0) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {};
    // The edges are inclusive, hence the added 1: columns 2 to 98 give a width of 97.
    return {left, top, right - left + 1, bottom - top + 1};
}

// A failed write is reported without ending the test, because a fatal assertion cannot be used in
// a function that returns a value. The caller then gets whatever bytes were written.
QByteArray Saved(const std::vector<const TBrush*>& Brushes)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(TBrushFile::Write(buffer, Brushes));
    return buffer.data();
}

// Passes on the reader's verdict only. Brushes may hold records even when the result is false, as
// the truncation test relies on.
bool ReadBytes(const QByteArray& Bytes, std::vector<std::unique_ptr<TBrush>>& Brushes)
{
    QBuffer buffer;
    buffer.setData(Bytes);
    buffer.open(QIODevice::ReadOnly);
    return TBrushFile::Read(buffer, Brushes);
}

// Three different presets: a default disc, a small jittered one and one with a
// 64 x 64 asymmetric mask.
std::vector<std::unique_ptr<TBrush>> ThreeBrushes()
{
    std::vector<std::unique_ptr<TBrush>> brushes;
    brushes.push_back(std::make_unique<TBrush>());
    brushes.back()->SetName("Disc");
    brushes.push_back(std::make_unique<TBrush>());
    brushes.back()->SetName(QString::fromUtf8("Körnig 日本"));
    brushes.back()->SetSize(17);
    brushes.back()->SetAngle(33);
    brushes.back()->SetSpacing(140);
    brushes.back()->SetSizeJitter(20);
    brushes.back()->SetHueJitter(7);
    brushes.back()->SetXJitter(30);
    brushes.back()->SetYJitter(3);
    brushes.push_back(std::make_unique<TBrush>());
    TGPBitmap mask(64, 64);
    // Alpha runs from 0 to 63 * 4 = 252, so it fits in its byte. The row number goes into the blue
    // bits.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            mask.SetPixel(x, y, (uint32_t(x * 4) << 24) | uint32_t(y));
    brushes.back()->LoadMask(mask);
    brushes.back()->SetName("Wedge");
    return brushes;
}

// The pointers are borrowed: the vector passed in still owns the brushes and must outlive the
// returned list.
std::vector<const TBrush*> Pointers(const std::vector<std::unique_ptr<TBrush>>& Brushes)
{
    std::vector<const TBrush*> list;
    for (const auto& brush : Brushes)
        list.push_back(brush.get());
    return list;
}

// A record of one brush whose mask image is replaced by Image.
QByteArray RecordWithImage(const QByteArray& Image)
{
    // After the magic come a count of 1 and a name length of 0, so the image starts at byte 12.
    // Tests that patch image fields count from there.
    QByteArray bytes("VTBR");
    PutLe32(bytes, 1);
    PutLe32(bytes, 0);
    bytes.append(Image);
    // The order is size, angle, spacing, width, height and colour, then the jitters, with hue at
    // index 13 and the x and y scatter last. The cast on the colour is needed because 0xFF000000
    // does not fit an int32_t and braces reject a narrowing constant.
    const int32_t words[16] = {40, 0, 25, 100, 100, int32_t(0xFF000000u), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int32_t word : words)
        PutLe32(bytes, uint32_t(word));
    // These 24 bytes end the record: 16 words of 4 bytes plus 24 make the fixed 88-byte tail.
    bytes.append(QByteArray(24, '\0'));
    return bytes;
}

// A Windows bitmap image header of that shape followed by its pixels.
QByteArray BmpImage(int Width, int Height, int Bits, int Compression = 0, int HeaderSize = 40)
{
    QByteArray bytes("BM");
    // Widening before the multiplication keeps large dimensions from overflowing int. abs lets a
    // negative height still get its pixels: 4 x -4 at 32 bits gives 64 bytes.
    const int64_t pixels = int64_t(std::abs(Width)) * std::abs(Height) * std::max(1, Bits / 8);
    const bool small = pixels < 1 << 20;
    // 54 is the 14-byte file header plus a 40-byte image header. A 4 x 4 32-bit image therefore
    // states 54 + 64 = 118 bytes.
    PutLe32(bytes, uint32_t(54 + (small ? pixels : 0)));
    PutLe32(bytes, 0);
    PutLe32(bytes, 54);
    // Only the stated header size varies. The bytes written always form a 40-byte header, so 108
    // here contradicts the pixel offset of 54.
    PutLe32(bytes, uint32_t(HeaderSize));
    PutLe32(bytes, uint32_t(Width));
    PutLe32(bytes, uint32_t(Height));
    PutLe16(bytes, 1);
    PutLe16(bytes, uint16_t(Bits));
    PutLe32(bytes, uint32_t(Compression));
    bytes.append(QByteArray(20, '\0'));
    if (small)
        bytes.append(QByteArray(qsizetype(pixels), '\x7f'));
    return bytes;
}

} // namespace

TEST(BrushTest, NewBrushIsABlackDiscAtQuarterSpacing)
{
    const TBrush brush;
    EXPECT_EQ(brush.SpacingPx(), 25);
    EXPECT_FALSE(brush.IsDynamic());
    ASSERT_EQ(brush.Brush().GetWidth(), 100);
    ASSERT_EQ(brush.Brush().GetHeight(), 100);
    EXPECT_EQ(brush.Brush().GetPixel(50, 50), 0xFF000000u);
    EXPECT_EQ(brush.Brush().GetPixel(0, 0), 0u);
    EXPECT_EQ(Alpha(brush.Brush().GetPixel(1, 50)), 0);
    // The disc fills (2, 2, 96, 96) about pixel centres: both rims are partly covered.
    EXPECT_EQ(Covered(brush.Brush()), (TGPRect{2, 2, 97, 97}));
    // The rim pixel is about half covered, so its alpha must clear a quarter of the full 255
    // without being tied to one exact antialiasing result.
    EXPECT_GT(Alpha(brush.Brush().GetPixel(2, 50)), 64);
    // At size 100 the dab is the mask itself, coloured.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(Alpha(brush.Brush().GetPixel(x, y)), Alpha(brush.Mask().GetPixel(x, y)));
}

TEST(BrushTest, SettersKeepTheirRanges)
{
    // Size is held to 1..100 and spacing to at most 300 percent; the pixel step is size * spacing
    // / 100, rounded down but never below 1. So 1 at 25 % gives 0 and becomes 1, 500 at 25 %
    // counts as 100 and gives 25, and 3 at 1000 % counts as 300 % and gives 9.
    struct Case {
        int Size, Spacing, SpacingPx;
    } const cases[] = {{1, 25, 1}, {10, 300, 30}, {0, 25, 1}, {500, 25, 25}, {40, 25, 10}, {100, 1, 1}, {3, 1000, 9}};
    for (const Case& c : cases) {
        TBrush brush;
        brush.SetSize(c.Size);
        brush.SetSpacing(c.Spacing);
        EXPECT_EQ(brush.SpacingPx(), c.SpacingPx) << c.Size << " " << c.Spacing;
        // No build call comes before this check: setting the size has to leave a dab of the new
        // width at once.
        EXPECT_EQ(brush.Brush().GetWidth(), brush.Size());
    }
    TBrush brush;
    brush.SetAngle(400);
    EXPECT_EQ(brush.Angle(), 359);
    brush.SetAngle(-5);
    EXPECT_EQ(brush.Angle(), 0);
    brush.SetWidth(0);
    EXPECT_EQ(brush.Width(), 1);
    brush.SetHeight(101);
    EXPECT_EQ(brush.Height(), 100);
    brush.SetHueJitter(-3);
    EXPECT_EQ(brush.HueJitter(), 0);
    brush.SetOpacityJitter(300);
    EXPECT_EQ(brush.OpacityJitter(), 100);
    // Opacity counts as a colour jitter, not a shape jitter.
    EXPECT_TRUE(brush.IsColorDynamic());
    EXPECT_FALSE(brush.IsShapeDynamic());
    // Opacity jitter goes back to 0 first, otherwise it would keep the brush dynamic and hide the
    // effect of scatter.
    brush.SetOpacityJitter(0);
    brush.SetXJitter(80);
    EXPECT_FALSE(brush.IsDynamic()) << "scattering alone is not dynamic";
    brush.SetWidthJitter(5);
    EXPECT_TRUE(brush.IsShapeDynamic());
}

TEST(BrushTest, SpacingAndColourDoNotRebuildTheDab)
{
    TBrush brush;
    brush.SetSize(30);
    // With a strong size jitter, an unwanted rebuild would most likely draw another shape size and
    // so show up in the comparison below.
    brush.SetSizeJitter(80);
    SetRandomSeed(7);
    brush.MakeBrush(true);
    // A clone keeps the old pixels for comparison whatever the setters later do to the brush's own
    // bitmap.
    const TGPBitmap before = brush.Brush().Clone();
    brush.SetSpacing(200);
    EXPECT_TRUE(test::SameArgb(before, brush.Brush()));
    brush.SetColor(0xFFFF0000u);
    // The mask drops alpha, so only the colour bits at the centre of the 30-pixel dab are
    // compared.
    EXPECT_EQ(brush.Brush().GetPixel(15, 15) & 0xFFFFFFu, 0u) << "still black until rebuilt";
    brush.MakeBrushNormal();
    EXPECT_EQ(brush.Brush().GetPixel(15, 15), 0xFFFF0000u);
}

TEST(BrushTest, ColourAlphaScalesTheMaskByAnIntegerFactor)
{
    TBrush brush;
    brush.SetColor(0x80336699u);
    brush.MakeBrushNormal();
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const uint32_t pixel = brush.Brush().GetPixel(x, y);
            // The alpha of 0x80 is first turned into a whole percentage: 128 * 100 / 255 = 50. A
            // full mask pixel then gives 50 * 255 / 100 = 127, not 128, so the order of the
            // integer divisions matters.
            ASSERT_EQ(Alpha(pixel), 50 * Alpha(brush.Mask().GetPixel(x, y)) / 100);
            // The colour is stored unmultiplied and also in pixels whose alpha is 0, so the whole
            // bitmap carries the same RGB.
            ASSERT_EQ(pixel & 0xFFFFFFu, 0x336699u);
        }
}

TEST(BrushTest, ScatterStaysWithinHalfTheRange)
{
    SetRandomSeed(11);
    TBrush brush;
    // Half of 1 rounds down to 0, so this axis never moves, while 100 on the other axis gives -50
    // to 50.
    brush.SetXJitter(1);
    brush.SetYJitter(100);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        brush.MakeBrush(false);
        ASSERT_EQ(brush.ScatterX, 0);
        ASSERT_GE(brush.ScatterY, -50);
        ASSERT_LE(brush.ScatterY, 50);
        seen.insert(brush.ScatterY);
    }
    // Both ends and the middle must turn up, which catches a range that is one short. With 2000
    // draws over 101 values, missing one of them is very unlikely, and the fixed seed makes the
    // outcome repeatable.
    EXPECT_TRUE(seen.count(-50) && seen.count(50) && seen.count(0));
}

TEST(BrushTest, JitteredDabsStayWithinTheirRanges)
{
    SetRandomSeed(3);
    TBrush brush;
    brush.SetSize(60);
    brush.SetColor(0xC0C04020u);
    brush.SetSizeJitter(50);
    brush.SetHueJitter(10);
    brush.SetSaturationJitter(10);
    brush.SetBrightnessJitter(10);
    brush.SetOpacityJitter(20);
    int h0 = 0, s0 = 0, b0 = 0;
    // The base colour goes through the same conversion as the dab's pixels below, so both sides
    // are rounded alike.
    TConvertColor::RGBToHSB(0xC0, 0x40, 0x20, h0, s0, b0);
    int smallest = 60;
    for (int i = 0; i < 300; ++i) {
        brush.MakeBrush(false);
        const TGPBitmap& dab = brush.Brush();
        ASSERT_EQ(dab.GetWidth(), 60);
        // Size jitter 50 % shrinks the shape to 30..60 pixels, about the centre.
        const TGPRect box = Covered(dab);
        // One pixel below 30 is allowed because a faint rim pixel can round to alpha 0.
        ASSERT_GE(box.Width, 29);
        ASSERT_LE(box.Width, 60);
        smallest = std::min(smallest, box.Width);
        // The shape shrinks about the centre, so this pixel is covered even at the smallest size.
        const uint32_t centre = dab.GetPixel(30, 30);
        int h = 0, s = 0, b = 0;
        TConvertColor::RGBToHSB(int((centre >> 16) & 0xFF), int((centre >> 8) & 0xFF), int(centre & 0xFF), h, s, b);
        // Hue is a circle, so the shorter way round counts. The base hue is 12; a result of 350
        // differs by 338 directly but only by 22 through 0.
        const int hueDistance = std::min(std::abs(h - h0), 360 - std::abs(h - h0));
        // A hue jitter of 10 means 10 percent of 360 degrees, and the extra 1 absorbs rounding in
        // the conversion to RGB and back.
        ASSERT_LE(hueDistance, 36 + 1);
        ASSERT_LE(std::abs(s - s0), 10 + 1);
        ASSERT_LE(std::abs(b - b0), 10 + 1);
        // Alpha 192 +- 51, then the integer factor.
        ASSERT_LE(Alpha(centre), (243 * 100 / 255) * 255 / 100);
        ASSERT_GE(Alpha(centre), (141 * 100 / 255) * 255 / 100 - 1);
    }
    // The loop would also pass if size jitter did nothing, so at least one dab has to come out
    // clearly smaller.
    EXPECT_LT(smallest, 40);
}

TEST(BrushTest, AQuarterTurnOfAnAsymmetricMaskMatchesTheExactTurn)
{
    // A wedge: alpha grows to the right, and only the top half is covered.
    TGPBitmap mask(100, 100);
    // Alpha reaches 255 at x = 85 and stays there, and the rows from 50 down remain clear. No
    // quarter turn maps this shape onto itself, so turning the wrong way shows.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            mask.SetPixel(x, y, uint32_t(std::min(255, x * 3)) << 24);
    TBrush brush;
    brush.LoadMask(mask);
    brush.MakeBrushNormal();
    // The reference is cloned from the unrotated dab before the angle changes, then turned exactly
    // by moving whole pixels.
    TGPBitmap turned = brush.Brush().Clone();
    turned.RotateFlip(TRotateFlipType::Rotate90FlipNone);
    brush.SetAngle(90);
    brush.MakeBrushNormal();
    // Resampling softens edges by a pixel: compare inside a one-pixel margin of every
    // edge of the wedge, and count the rest.
    int worst = 0;
    int64_t total = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const int d = std::abs(Alpha(turned.GetPixel(x, y)) - Alpha(brush.Brush().GetPixel(x, y)));
            total += d;
            // The clockwise turn moves the covered top half to the right half, so its inner edge
            // now lies at x = 50. The columns beside it are left out along with the outer margin.
            if (x > 1 && x < 98 && y > 1 && y < 98 && std::abs(x - 50) > 1)
                worst = std::max(worst, d);
        }
    EXPECT_LE(worst, 8);
    // The total still includes the pixels skipped above, so the edges may be soft but the mean
    // difference over 10000 pixels must stay below 2.
    EXPECT_LT(total / 10000.0, 2.0);
}

TEST(BrushTest, CopyTakesEverythingAndNilChangesNothing)
{
    TBrush source;
    source.SetName("Source");
    source.SetSize(33);
    source.SetAngle(10);
    source.SetSpacing(70);
    source.SetWidth(60);
    source.SetHeight(40);
    source.SetColor(0xFF112233u);
    source.SetBrightnessJitter(9);
    source.SetXJitter(12);
    TBrush target;
    // Copying from null must leave the defaults in place, and this has to be checked before the
    // real copy overwrites them.
    target.Copy(nullptr);
    EXPECT_EQ(target.Size(), 100);
    EXPECT_EQ(target.Name(), QString());
    target.Copy(&source);
    EXPECT_EQ(target.Name(), "Source");
    EXPECT_EQ(target.Size(), 33);
    EXPECT_EQ(target.Angle(), 10);
    EXPECT_EQ(target.Spacing(), 70);
    // 33 * 70 / 100 is 23.1, rounded down. The derived step has to follow the copied values too.
    EXPECT_EQ(target.SpacingPx(), 23);
    EXPECT_EQ(target.Width(), 60);
    EXPECT_EQ(target.Height(), 40);
    EXPECT_EQ(target.Color(), 0xFF112233u);
    EXPECT_EQ(target.BrightnessJitter(), 9);
    EXPECT_EQ(target.PosXJitter(), 12);
    // The copy must also bring the dab up to date, since no build call is made on the target.
    EXPECT_EQ(target.Brush().GetWidth(), 33);
}

TEST(BrushFileTest, NamesAreBigEndianAfterTheirLength)
{
    TBrush brush;
    brush.SetName("Ab");
    QByteArray bytes = Saved({&brush});
    EXPECT_EQ(bytes.left(4), QByteArray("VTBR"));
    EXPECT_EQ(Le32(bytes.constData() + 4), 1u);
    // The length is little-endian and counts 16-bit units, not bytes: 2 for "Ab". The units follow
    // with the high byte first, 0041 and 0062, so the image starts at 8 + 4 + 4 = 16.
    EXPECT_EQ(bytes.mid(8, 8), QByteArray::fromHex("0200000000410062"));
    EXPECT_EQ(bytes.mid(16, 2), QByteArray("BM"));
    brush.SetName(QString());
    bytes = Saved({&brush});
    // An empty name is just a length of 0, with the image's "BM" straight after it.
    EXPECT_EQ(bytes.mid(8, 6), QByteArray::fromHex("00000000424d"));
    // 4 + 4 + 4 + a 100 x 100 32-bit image + 88.
    EXPECT_EQ(bytes.size(), 12 + 54 + 40000 + 88);
}

TEST(BrushFileTest, AFileReadsBackAndWritesAgainByteForByte)
{
    const auto brushes = ThreeBrushes();
    const QByteArray first = Saved(Pointers(brushes));
    std::vector<std::unique_ptr<TBrush>> read;
    ASSERT_TRUE(ReadBytes(first, read));
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1]->Name(), QString::fromUtf8("Körnig 日本"));
    EXPECT_EQ(read[1]->Size(), 17);
    // 17 * 140 / 100 is 23.8, rounded down. The step follows from the stored size and spacing.
    EXPECT_EQ(read[1]->SpacingPx(), 23);
    EXPECT_EQ(read[1]->PosXJitter(), 30);
    // Writing the loaded brushes again also covers the fields that are not compared one by one
    // above.
    EXPECT_EQ(Saved(Pointers(read)), first);
    const QString path = test::NewTempFolder() + "/three.brs";
    ASSERT_TRUE(TBrushFile::Save(path, Pointers(brushes)));
    EXPECT_EQ(test::ReadAll(path), first);
    // Emptied first, so the three brushes counted below can only come from the file on disk.
    read.clear();
    EXPECT_TRUE(TBrushFile::Load(path, read));
    EXPECT_EQ(read.size(), 3u);
    test::AddFuzzSeed("Brs", first);
}

TEST(BrushFileTest, ARecordWithASmallerImageKeepsItsMaskSize)
{
    TGPBitmap mask(64, 64);
    mask.Fill(0x80000000u);
    QByteArray image;
    ASSERT_TRUE(TBmpCodec::Encode(mask, image));
    std::vector<std::unique_ptr<TBrush>> read;
    ASSERT_TRUE(ReadBytes(RecordWithImage(image), read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->Mask().GetWidth(), 64);
    EXPECT_EQ(read[0]->Mask().GetHeight(), 64);
    // The dab's width comes from the size word, 40, and is independent of the 64-pixel mask.
    EXPECT_EQ(read[0]->Brush().GetWidth(), 40);
    EXPECT_EQ(read[0]->Mask().GetPixel(3, 3), 0x80000000u);
}

TEST(BrushFileTest, StoredValuesPassThroughTheSetters)
{
    QByteArray bytes("VTBR");
    PutLe32(bytes, 1);
    PutLe32(bytes, 0);
    QByteArray image;
    ASSERT_TRUE(TBmpCodec::Encode(TBrush::DefaultMask(), image));
    bytes.append(image);
    // Most of these values lie outside their setter's range, so they must be clamped, not refused:
    // 720 becomes 359, 5000 becomes 300 and -20 becomes 0. The distinct values 7 to 12 would
    // reveal a hue jitter read from the wrong word.
    const int32_t words[16] = {0, 720, 5000, -3, 1000, int32_t(0x80FF0000u), -1, 500, 7, 8, 9, 10, 11, 12, -20, 400};
    for (int32_t word : words)
        PutLe32(bytes, uint32_t(word));
    // Non-zero filler shows that reading does not depend on the last 24 bytes being zero.
    bytes.append(QByteArray(24, '\x55'));
    std::vector<std::unique_ptr<TBrush>> read;
    ASSERT_TRUE(ReadBytes(bytes, read));
    const TBrush& brush = *read[0];
    EXPECT_EQ(brush.Size(), 1);
    EXPECT_EQ(brush.Angle(), 359);
    EXPECT_EQ(brush.Spacing(), 300);
    EXPECT_EQ(brush.Width(), 1);
    EXPECT_EQ(brush.Height(), 100);
    EXPECT_EQ(brush.Color(), 0x80FF0000u);
    EXPECT_EQ(brush.SizeJitter(), 0);
    EXPECT_EQ(brush.WidthJitter(), 100);
    EXPECT_EQ(brush.HueJitter(), 12);
    EXPECT_EQ(brush.PosXJitter(), 0);
    EXPECT_EQ(brush.PosYJitter(), 100);
    // The step uses the clamped values: 1 * 300 / 100 = 3.
    EXPECT_EQ(brush.SpacingPx(), 3);
}

TEST(BrushFileTest, HostileFilesAreRefused)
{
    QByteArray hugeName("VTBR");
    PutLe32(hugeName, 1);
    // The name claims 2147483647 units but 64 bytes follow, and doubling that count to get bytes
    // would overflow 32 bits.
    PutLe32(hugeName, 0x7FFFFFFF);
    hugeName.append(QByteArray(64, 'x'));
    QByteArray hugeCount("VTBR");
    PutLe32(hugeCount, 2147483647);
    hugeCount.append(QByteArray(192, '\0'));
    // Below, only the first four bytes of this are replaced, so the magic is what that case gets
    // wrong.
    QByteArray pastEnd = RecordWithImage(BmpImage(4, 4, 32));
    PutLe32(pastEnd, 0);
    QByteArray statedPastEnd = RecordWithImage(BmpImage(4, 4, 32));
    // The image's size field starts at its byte 2. Its low bytes become 0xFFF0, so the image
    // claims 65520 bytes in a record of 218.
    statedPastEnd[12 + 2] = char(0xF0);
    statedPastEnd[12 + 3] = char(0xFF);
    QByteArray tooShortForPixels = RecordWithImage(BmpImage(4, 4, 32));
    // The stated size drops from 118 to 60, which leaves room for only 6 of the 64 pixel bytes
    // after the header.
    tooShortForPixels[12 + 2] = char(60);
    QByteArray random(4000, '\0');
    uint32_t state = 99;
    for (char& c : random) {
        // A fixed start value gives the same bytes on each run, and unsigned overflow wraps by
        // definition. Bits 16 to 23 are taken because the lowest bits of such a generator repeat
        // quickly.
        state = state * 1103515245u + 12345u;
        c = char(state >> 16);
    }
    QByteArray randomAfterMagic = "VTBR" + random;
    // The oversized images carry all their pixel bytes, 400000 for the wide one, so they have to
    // be refused for their dimensions and not for missing data.
    const struct {
        const char* What;
        QByteArray Bytes;
    } cases[] = {
        {"name length 0x7FFFFFFF", hugeName},
        {"count 2147483647 in 200 bytes", hugeCount},
        {"0 x 0 image", RecordWithImage(BmpImage(0, 0, 32))},
        {"24-bit image", RecordWithImage(BmpImage(4, 4, 24))},
        {"100000 wide", RecordWithImage(BmpImage(100000, 1, 32))},
        {"1025 high", RecordWithImage(BmpImage(1, 1025, 32))},
        {"negative height", RecordWithImage(BmpImage(4, -4, 32))},
        {"compressed", RecordWithImage(BmpImage(4, 4, 32, 3))},
        {"108-byte header", RecordWithImage(BmpImage(4, 4, 32, 0, 108))},
        {"image size past the end", statedPastEnd},
        {"image size below its pixels", tooShortForPixels},
        {"wrong magic", "VTGR" + pastEnd.mid(4)},
        {"random bytes", random},
        {"random bytes after the magic", randomAfterMagic},
        {"empty", QByteArray()},
        {"negative count", QByteArray::fromHex("56544252ffffffff")},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<TBrush>> read;
        EXPECT_FALSE(ReadBytes(c.Bytes, read)) << c.What;
        // These inputs go wrong before a first record is complete, so nothing may be handed back.
        EXPECT_TRUE(read.empty()) << c.What;
        test::AddFuzzSeed("Brs", c.Bytes);
    }
    // The same 4 x 4 record, well formed, reads.
    std::vector<std::unique_ptr<TBrush>> read;
    // This control shows that the refusals above come from the altered fields and not from the way
    // the helpers build a record.
    EXPECT_TRUE(ReadBytes(RecordWithImage(BmpImage(4, 4, 32)), read));
    EXPECT_EQ(read.size(), 1u);
    read.clear();
    EXPECT_TRUE(ReadBytes(QByteArray::fromHex("5654425200000000"), read)) << "a count of 0 is an empty library";
    EXPECT_TRUE(read.empty());
}

TEST(BrushFileTest, EveryTruncationKeepsTheWholeRecordsBeforeTheCut)
{
    const auto brushes = ThreeBrushes();
    const QByteArray whole = Saved(Pointers(brushes));
    // Holds the offset where the file header ends, then the end of each record. A brush saved
    // alone has its own 8-byte header, which is subtracted: "Disc" takes 40154 bytes and so ends
    // at 40162.
    std::vector<qsizetype> ends{8};
    for (const auto& brush : brushes)
        ends.push_back(ends.back() + Saved({brush.get()}).size() - 8);
    ASSERT_EQ(ends.back(), whole.size());
    // Every cut inside a record and at every record's edges; within the long image
    // bytes every 97th cut is enough.
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        // 200 bytes on either side of an edge take in the 88-byte tail of one record and the
        // length, name and image header of the next.
        const bool nearEdge =
            std::any_of(ends.begin(), ends.end(), [&](qsizetype e) { return std::abs(cut - e) < 200; });
        if (!nearEdge && cut % 97 != 0)
            continue;
        std::vector<std::unique_ptr<TBrush>> read;
        // A cut exactly at a record's end must fail as well, because the count in the header still
        // promises three.
        ASSERT_FALSE(ReadBytes(whole.left(cut), read)) << cut;
        // The header's own end is skipped, and a record ending exactly at the cut counts as whole.
        // A cut at 40161 keeps none, one at 40162 keeps the first.
        const size_t whole_records =
            size_t(std::count_if(ends.begin() + 1, ends.end(), [&](qsizetype e) { return e <= cut; }));
        ASSERT_EQ(read.size(), whole_records) << cut;
        for (size_t i = 0; i < read.size(); ++i)
            ASSERT_EQ(read[i]->Name(), brushes[i]->Name());
    }
}

TEST(BrushFileTest, APythonStructReaderAgreesWithOurLayout)
{
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no python3";
    const QString folder = test::NewTempFolder();
    const auto brushes = ThreeBrushes();
    ASSERT_TRUE(TBrushFile::Save(folder + "/ours.brs", Pointers(brushes)));
    // Reads ours field by field and writes a file of its own: a 2 x 3 mask with
    // distinct alpha per pixel, size 9, spacing 50, scatter 6 and 4.
    const QString script = R"PY(
import struct, sys
folder = sys.argv[1]
data = open(folder + '/ours.brs', 'rb').read()
assert data[:4] == b'VTBR'
count, = struct.unpack_from('<i', data, 4)
pos = 8
out = []
for _ in range(count):
    n, = struct.unpack_from('<i', data, pos); pos += 4
    name = data[pos:pos + 2 * n].decode('utf-16-be'); pos += 2 * n
    assert data[pos:pos + 2] == b'BM'
    size, = struct.unpack_from('<I', data, pos + 2)
    hs, w, h, planes, bits, comp = struct.unpack_from('<IiiHHI', data, pos + 14)
    assert (hs, planes, bits, comp) == (40, 1, 32, 0)
    pos += size
    rec = struct.unpack_from('<16i6i', data, pos); pos += 88
    out.append('%s|%d|%d|%d|%d|%d|%d' % (name, w, h, rec[0], rec[1], rec[2], rec[14]))
assert pos == len(data)
print('\n'.join(out))
w, h = 2, 3
pixels = b''.join(struct.pack('<BBBB', 0, 0, 0, 40 * (y * w + x) + 10) for y in reversed(range(h)) for x in range(w))
bmp = b'BM' + struct.pack('<IHHI', 54 + len(pixels), 0, 0, 54)
bmp += struct.pack('<IiiHHIIiiII', 40, w, h, 1, 32, 0, len(pixels), 3780, 3780, 0, 0) + pixels
name = 'Py'.encode('utf-16-be')
rec = struct.pack('<16i', 9, 0, 50, 100, 100, -16777216, 0, 0, 0, 0, 0, 0, 0, 0, 6, 4) + bytes(24)
open(folder + '/python.brs', 'wb').write(b'VTBR' + struct.pack('<ii', 1, 2) + name + bmp + rec)
)PY";
    QByteArray out;
    // A failed assert in the script ends Python with a non-zero status, so the layout checks made
    // there also fail this test.
    ASSERT_EQ(test::RunTool("/usr/bin/python3", {"-c", script, folder}, &out), 0) << out.constData();
    // Trimming removes the newline that print adds, which would otherwise split off an empty
    // fourth line.
    const QStringList lines = QString::fromUtf8(out).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Disc|100|100|100|0|25|0");
    EXPECT_EQ(lines[1], QString::fromUtf8("Körnig 日本|100|100|17|33|140|30"));
    EXPECT_EQ(lines[2], "Wedge|100|100|100|0|25|0");
    std::vector<std::unique_ptr<TBrush>> read;
    ASSERT_TRUE(TBrushFile::Load(folder + "/python.brs", read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->Name(), "Py");
    EXPECT_EQ(read[0]->Size(), 9);
    // 9 * 50 / 100 is 4.5, rounded down to 4.
    EXPECT_EQ(read[0]->SpacingPx(), 4);
    EXPECT_EQ(read[0]->PosXJitter(), 6);
    ASSERT_EQ(read[0]->Mask().GetWidth(), 2);
    ASSERT_EQ(read[0]->Mask().GetHeight(), 3);
    // The six alphas run from 10 at the top left to 210 at the bottom right. Reading the rows
    // upside down would put 170 at the top left.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(Alpha(read[0]->Mask().GetPixel(x, y)), 40 * (y * 2 + x) + 10);
}

TEST(BrushFileTest, LargeFilesAreRefusedUnread)
{
    const QString path = test::NewTempFolder() + "/large.brs";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This header with a count of 0 is a valid empty library by itself, so the refusal has to come
    // from growing the file one byte past the limit.
    file.write(QByteArray::fromHex("5654425200000000"));
    ASSERT_TRUE(file.resize(TBrushFile::MaxFileSize + 1));
    file.close();
    std::vector<std::unique_ptr<TBrush>> read;
    EXPECT_FALSE(TBrushFile::Load(path, read));
    // A path that does not exist has to give false too.
    EXPECT_FALSE(TBrushFile::Load(path + ".missing", read));
}

TEST(BrushFileTest, TheDefaultLibraryHoldsHardAndSoftRoundBrushes)
{
#ifdef VELTO_DEFAULT_BRUSHES
    std::vector<std::unique_ptr<TBrush>> read;
    ASSERT_TRUE(TBrushFile::Load(VELTO_DEFAULT_BRUSHES, read));
    // A fatal check, because front and back below need a list that is not empty.
    ASSERT_GE(read.size(), 10u);
    bool hard = false, soft = false;
    for (const auto& brush : read) {
        EXPECT_EQ(brush->Color(), 0xFF000000u);
        EXPECT_EQ(brush->Spacing(), 25);
        EXPECT_FALSE(brush->IsDynamic());
        // The flags collect over the whole loop, so one name of each kind anywhere in the library
        // is enough.
        hard |= brush->Name().startsWith("Hard");
        soft |= brush->Name().startsWith("Soft");
    }
    EXPECT_TRUE(hard && soft);
    EXPECT_EQ(read.front()->Size(), 1);
    EXPECT_EQ(read.back()->Size(), 100);
#else
    // Skipping keeps a build without the path from reporting this check as passed.
    GTEST_SKIP() << "the build names no default library";
#endif
}

} // namespace velto
