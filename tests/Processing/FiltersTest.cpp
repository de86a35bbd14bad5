/*
 * Checks the 5 x 5 pixel filter at three levels: single results worked out by hand, whole bitmaps
 * compared with a slow second implementation, and interior pixels compared with ImageMagick where
 * it is installed. Process rewrites a bitmap in place while ProcessPixel returns one result, so
 * the tests keep an untouched source and clone it before each run. The same kernels then go
 * through masked filtering, 54-byte kernel files, the installable sharpening hook, and a
 * comparison of one thread with many. Helpers at the top build grey pixels and one-coefficient
 * kernels, and hold the reference rule that the bulk comparisons rely on.
 */
#include "Processing/Filters.h"

#include "Model/BlendModes.h"
#include "Model/Sharpening.h"

#include "ProcessingFixtures.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

namespace velto {

namespace {

// Repeats one value in red, green and blue, so a single expected number covers all three colour
// channels. Both arguments must lie in 0..255, because a larger one would spill into the
// neighbouring channel.
uint32_t Grey(int v, int a = 255)
{
    return uint32_t(a) << 24 | uint32_t(v) << 16 | uint32_t(v) << 8 | uint32_t(v);
}

// Sets only the middle coefficient and relies on a new record holding zeros in the other 24. The
// unrounded result is then pixel x centre / divide, which isolates the rounding, divisor and
// offset rules.
TFilterRecord CentreOnly(int16_t centre, int16_t divide, int16_t offset = 0)
{
    TFilterRecord r;
    r.Matrix[2][2] = centre;
    r.Divide = divide;
    r.Offset = offset;
    return r;
}

// The filter's per-pixel rule written out plainly, with nothing folded or skipped.
uint32_t ReferencePixel(const TGPBitmap& bmp, int x, int y, const TFilterRecord& f, bool onAlpha)
{
    const int w = bmp.GetWidth(), h = bmp.GetHeight();
    // Each axis falls back on its own to the centre's coordinate, not to the nearest edge. At x =
    // 1 a dx of -2 gives -1 and so reads column 1, while dy still moves the row as usual.
    auto at = [&](int dx, int dy) {
        int nx = x + dx, ny = y + dy;
        if (nx < 0 || nx >= w)
            nx = x;
        if (ny < 0 || ny >= h)
            ny = y;
        return bmp.GetPixel(nx, ny);
    };
    // The first pass averages the colour of the neighbours that have any alpha, using whole-number
    // division. It must finish before the weighted sums start, because they use this mean in place
    // of a transparent pixel's stored colour.
    int count = 0, mr = 0, mg = 0, mb = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const uint32_t p = at(dx, dy);
            if (p >> 24) {
                ++count;
                mr += (p >> 16) & 0xFF;
                mg += (p >> 8) & 0xFF;
                mb += p & 0xFF;
            }
        }
    // With no visible neighbour the sums are all 0, so dividing by 1 gives a black mean and avoids
    // a division by zero.
    if (count == 0)
        count = 1;
    mr /= count, mg /= count, mb /= count;
    double s[4] = {0, 0, 0, 0};
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const uint32_t p = at(dx, dy);
            const int c = f.Matrix[size_t(dy + 2)][size_t(dx + 2)];
            // Alpha is summed as stored, so a transparent neighbour pulls the alpha result down
            // even though its colour is replaced by the mean.
            s[0] += c * double(p >> 24);
            const bool visible = (p >> 24) != 0;
            s[1] += c * double(visible ? (p >> 16) & 0xFF : uint32_t(mr));
            s[2] += c * double(visible ? (p >> 8) & 0xFF : uint32_t(mg));
            s[3] += c * double(visible ? p & 0xFF : uint32_t(mb));
        }
    const double divide = f.Divide == 0 ? 1 : f.Divide;
    uint32_t out[4];
    // Rounding comes before the offset and clamping comes last. With a sum of 5, a divisor of 2
    // and an offset of 1, 2.5 rounds to 2 and gives 3; adding the offset first would give 3.5 and
    // round to 4. Clamping before the conversion keeps negative values from reaching an unsigned
    // type.
    for (int i = 0; i < 4; ++i)
        out[i] = uint32_t(std::clamp(std::nearbyint(s[i] / divide) + f.Offset, 0.0, 255.0));
    // When alpha is not filtered, a fully transparent centre is returned as stored, hidden colour
    // included. Other pixels keep their own alpha and take only the filtered colour.
    const uint32_t centre = bmp.GetPixel(x, y);
    if (!onAlpha && (centre >> 24) == 0)
        return centre;
    const uint32_t alpha = onAlpha ? out[0] : centre >> 24;
    return alpha << 24 | out[1] << 16 | out[2] << 8 | out[3];
}

// Writes the coefficients row by row from the top in ImageMagick's kernel notation. The divisor
// and offset are not part of this text and have to be passed separately.
QString KernelText(const TFilterRecord& f)
{
    QStringList values;
    for (const auto& row : f.Matrix)
        for (int16_t c : row)
            values << QString::number(c);
    return "5x5: " + values.join(',');
}

} // namespace

TEST(Filters, BuiltInTableHoldsThirtyKernels)
{
    // Spot checks across the table: order, divisors, offsets and asymmetric rows.
    EXPECT_EQ(BuiltInFilter(ftDefault).Matrix[2][2], 1);
    EXPECT_EQ(BuiltInFilter(ftBlur).Divide, 14);
    EXPECT_EQ(BuiltInFilter(ftEmboss).Offset, 192);
    EXPECT_EQ(BuiltInFilter(ftEmbossDark).Offset, 128);
    EXPECT_EQ(BuiltInFilter(ftEmboss).Matrix, BuiltInFilter(ftEmbossDark).Matrix);
    EXPECT_EQ(BuiltInFilter(ftContour).Offset, 240);
    EXPECT_EQ(BuiltInFilter(ftPaintDark).Offset, -190);
    EXPECT_EQ(BuiltInFilter(ftPattern).Matrix[2][2], 169);
    EXPECT_EQ(BuiltInFilter(ftScene).Matrix[4][4], 4);
    EXPECT_EQ(BuiltInFilter(ftScene).Matrix[3][4], -1);
    EXPECT_EQ(BuiltInFilter(ftWaggle).Matrix[0][1], 1);
    EXPECT_EQ(BuiltInFilter(ftSharpenDirectional).Matrix[1][1], -3);
    // Valid types end at 29. The first index past the table and a negative one both give the
    // default kernel, so a caller with a bad number gets an unchanged picture and not a failure.
    EXPECT_EQ(BuiltInFilter(30), BuiltInFilter(ftDefault));
    EXPECT_EQ(BuiltInFilter(-1), BuiltInFilter(ftDefault));

    // A kernel with a positive coefficient sum divides by it, except these four; every
    // other kernel divides by one.
    for (int type = 0; type < FilterTypeCount; ++type) {
        const TFilterRecord& f = BuiltInFilter(type);
        int sum = 0;
        for (const auto& row : f.Matrix)
            for (int16_t c : row)
                sum += c;
        const bool byOne = type == ftContour || type == ftPaintDark || type == ftPaintBright || type == ftPale;
        if (sum > 0 && !byOne)
            EXPECT_EQ(f.Divide, sum) << type;
        else
            EXPECT_EQ(f.Divide, 1) << type;
    }

    // A new filter, an unknown type and Reset all have to end at the default kernel. Each check
    // first moves away from the default, or starts from a new object, so that a call doing nothing
    // would show.
    TFilter filter;
    EXPECT_EQ(filter.Data, BuiltInFilter(ftDefault));
    filter.SetFilterType(ftSharpenMore);
    EXPECT_EQ(filter.Data, BuiltInFilter(ftSharpenMore));
    filter.SetFilterType(99);
    EXPECT_EQ(filter.Data, BuiltInFilter(ftDefault));
    filter.SetFilterType(ftGlow);
    filter.Reset();
    EXPECT_EQ(filter.Data, BuiltInFilter(ftDefault));
}

TEST(Filters, WorkedExamples)
{
    TProcessFilter engine;
    struct Case {
        uint32_t pixel;
        TFilterRecord filter;
        uint32_t expected;
    };
    // The last two rows reach 32767 x 255 = 8355585 and -32768 x 255 = -8355840, far outside 16
    // bits. For the negative halves, 9 x -1 / 2 = -4.5 rounds to -4, and an offset of 10 makes it
    // 6; a divisor of -2 gives the same.
    const Case cases[] = {
        {Grey(100), BuiltInFilter(ftPale), Grey(255)},
        {Grey(50), BuiltInFilter(ftPale), Grey(228)},
        // On 1 x 1 every neighbour is the pixel: the result is pixel x coefficient sum.
        {Grey(10), BuiltInFilter(ftGlow), Grey(10)},
        {Grey(10), BuiltInFilter(ftContour), Grey(255)},
        {Grey(200), BuiltInFilter(ftPaintDark), Grey(210)},
        {Grey(100), BuiltInFilter(ftScene), Grey(100)},
        // Halves go to the even neighbour: 5 / 2 gives 2, 7 / 2 gives 4.
        {Grey(5), CentreOnly(1, 2), Grey(2)},
        {Grey(7), CentreOnly(1, 2), Grey(4)},
        {Grey(9), CentreOnly(-1, 2), Grey(0)},
        {Grey(9), CentreOnly(-1, 2, 10), Grey(6)},
        {Grey(9), CentreOnly(1, -2, 10), Grey(6)},
        // A divisor of 0 counts as 1.
        {Grey(9), CentreOnly(3, 0), Grey(27)},
        // Sums beyond the byte range are clamped, never wrapped.
        {Grey(255), CentreOnly(32767, 1), Grey(255)},
        {Grey(255), CentreOnly(-32768, 1), Grey(0)},
    };
    for (const Case& c : cases) {
        TGPBitmap bmp(1, 1);
        bmp.SetPixel(0, 0, c.pixel);
        // ProcessPixel has to run first, because Process overwrites the only pixel and a later
        // call would filter it twice.
        EXPECT_EQ(engine.ProcessPixel(0, 0, bmp, c.filter, false), c.expected);
        ASSERT_TRUE(engine.Process(bmp, c.filter, false));
        EXPECT_EQ(bmp.GetPixel(0, 0), c.expected);
    }
}

TEST(Filters, BorderRepeatsTheCentresRowAndColumn)
{
    // Columns 0..4 hold 0, 10, 20, 30, 40. At x = 1 the neighbour at dx = -2 comes from
    // column 1, not column 0; at x = 4 both right neighbours come from column 4.
    TGPBitmap bmp(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            bmp.SetPixel(x, y, Grey(10 * x));
    // A single 1 away from the centre turns the kernel into a copy of one neighbour, so the
    // returned grey tells which column was read. Matrix is indexed by row and then column, with 2
    // as the middle: [2][0] is two to the left and [0][2] is two above.
    TFilterRecord left;
    left.Matrix[2][0] = 1;
    TFilterRecord right;
    right.Matrix[2][4] = 1;
    TFilterRecord up;
    up.Matrix[0][2] = 1;
    TProcessFilter engine;
    EXPECT_EQ(engine.ProcessPixel(1, 1, bmp, left, false), Grey(10));
    EXPECT_EQ(engine.ProcessPixel(2, 1, bmp, left, false), Grey(0));
    EXPECT_EQ(engine.ProcessPixel(3, 1, bmp, right, false), Grey(30));
    EXPECT_EQ(engine.ProcessPixel(2, 1, bmp, right, false), Grey(40));
    // Row 1 has no row two above it, so the read falls back to row 1 and returns the pixel's own
    // 20.
    EXPECT_EQ(engine.ProcessPixel(2, 1, bmp, up, false), Grey(20));
    // A position outside the bitmap gives 0 and not a repeated border pixel; x = 5 is the first
    // column past the width.
    EXPECT_EQ(engine.ProcessPixel(5, 1, bmp, up, false), 0u);
    EXPECT_EQ(engine.ProcessPixel(-1, 0, bmp, up, false), 0u);
}

TEST(Filters, TransparentPixelsUseTheirVisibleNeighboursColour)
{
    // A transparent pixel inside red pixels.
    TGPBitmap bmp(5, 5);
    bmp.Fill(0xFFFF0000u);
    bmp.SetPixel(2, 2, 0x00000000u);
    const TFilterRecord& blur = BuiltInFilter(ftBlur);
    TProcessFilter engine;

    // Without OnAlpha the hole is not filled in, although all 24 of its neighbours are visible.
    EXPECT_EQ(engine.ProcessPixel(2, 2, bmp, blur, false), 0x00000000u);
    // With OnAlpha the hole takes the red of its neighbours and their averaged alpha:
    // (12 x 255) / 14 = 218.57 rounds to 219.
    EXPECT_EQ(engine.ProcessPixel(2, 2, bmp, blur, true), 0xDBFF0000u);
    // Its neighbours stay pure red: the hole joins with the mean colour, not black.
    EXPECT_EQ(engine.ProcessPixel(1, 2, bmp, blur, false), 0xFFFF0000u);
    // Only the colour bits are compared, because OnAlpha also filters alpha here and the hole's 0
    // takes part in that sum.
    EXPECT_EQ(engine.ProcessPixel(1, 2, bmp, blur, true) & 0xFFFFFFu, 0xFF0000u);

    TGPBitmap copy = bmp.Clone();
    ASSERT_TRUE(engine.Process(copy, blur, false));
    EXPECT_EQ(copy.GetPixel(2, 2), 0x00000000u);
    EXPECT_EQ(copy.GetPixel(0, 0), 0xFFFF0000u);

    // Every neighbour transparent: the mean is black.
    TGPBitmap clear(3, 3);
    // Transparent white shows that hidden colour stays out of the mean: with OnAlpha the result is
    // 0, not white. Without OnAlpha the stored white comes back unchanged.
    clear.Fill(0x00FFFFFFu);
    EXPECT_EQ(engine.ProcessPixel(1, 1, clear, blur, true), 0x00000000u);
    EXPECT_EQ(engine.ProcessPixel(1, 1, clear, blur, false), 0x00FFFFFFu);
}

TEST(Filters, ProcessMatchesThePlainRuleForEveryKernel)
{
    // At 13 x 9 the bitmap has pixels whose whole 5 x 5 neighbourhood exists, in columns 2 to 10
    // and rows 2 to 6, as well as every kind of border and corner.
    const TGPBitmap source = test::RandomBitmap(13, 9, 7);
    TProcessFilter engine;
    for (int type = 0; type < FilterTypeCount; ++type)
        for (const bool onAlpha : {false, true}) {
            TGPBitmap bmp = source.Clone();
            ASSERT_TRUE(engine.Process(bmp, BuiltInFilter(type), onAlpha));
            for (int y = 0; y < bmp.GetHeight(); ++y)
                for (int x = 0; x < bmp.GetWidth(); ++x) {
                    // The reference reads the source and never bmp, since bmp already holds
                    // results. ProcessPixel is held to the same value, so the bulk path and the
                    // single-pixel path cannot drift apart.
                    const uint32_t expected = ReferencePixel(source, x, y, BuiltInFilter(type), onAlpha);
                    ASSERT_EQ(bmp.GetPixel(x, y), expected) << type << " at " << x << "," << y;
                    ASSERT_EQ(engine.ProcessPixel(x, y, source, BuiltInFilter(type), onAlpha), expected);
                }
        }
}

TEST(Filters, ProcessMatchesThePlainRuleForExtremeKernels)
{
    // Sums right at the largest magnitude the packed lanes carry, with mixed signs, and
    // kernels beyond it that take the pixel-by-pixel path.
    TFilterRecord edge, mixed, huge;
    // The coefficient magnitudes of edge add up to 25 x 164 = 4100, and those of mixed to 12 x 164
    // + 13 x 163 = 4087. In huge, nine cells hold -32768 and sixteen hold 999, a total of 310896.
    // Changing these numbers can move a kernel to the other path and lose the coverage.
    for (int i = 0; i < 25; ++i) {
        edge.Matrix[size_t(i / 5)][size_t(i % 5)] = -164;
        mixed.Matrix[size_t(i / 5)][size_t(i % 5)] = int16_t(i % 2 ? 164 : -163);
        huge.Matrix[size_t(i / 5)][size_t(i % 5)] = int16_t(i % 3 ? 999 : -32768);
    }
    // All of edge's coefficients are negative and its divisor is positive, so every filtered
    // channel must clamp to 0; a sum that wrapped would show up as another value. The negative
    // divisor of mixed flips the sign before the offset of 100 is added.
    edge.Divide = 3;
    mixed.Divide = -7;
    mixed.Offset = 100;
    huge.Divide = 5000;
    const TGPBitmap opaque = test::OpaqueRandomBitmap(11, 9, 4), any = test::RandomBitmap(11, 9, 8);
    TProcessFilter engine;
    for (const TFilterRecord* f : {&edge, &mixed, &huge})
        for (const TGPBitmap* source : {&opaque, &any})
            for (const bool onAlpha : {false, true}) {
                TGPBitmap bmp = source->Clone();
                ASSERT_TRUE(engine.Process(bmp, *f, onAlpha));
                for (int y = 0; y < bmp.GetHeight(); ++y)
                    for (int x = 0; x < bmp.GetWidth(); ++x)
                        ASSERT_EQ(bmp.GetPixel(x, y), ReferencePixel(*source, x, y, *f, onAlpha)) << x << "," << y;
            }
}

TEST(Filters, DefaultKernelChangesNothing)
{
    const TGPBitmap source = test::RandomBitmap(17, 11, 3);
    TGPBitmap bmp = source.Clone();
    TProcessFilter engine;
    // This run must leave bmp identical to the source, because the OnAlpha run below starts from
    // bmp while its results are compared with source.
    ASSERT_TRUE(engine.Process(bmp, BuiltInFilter(ftDefault), false));
    EXPECT_TRUE(test::SameArgb(bmp, source));
    // With OnAlpha a fully transparent pixel takes the mean colour of its visible
    // neighbours, as every kernel's transparent pixels do; what shows stays the same.
    ASSERT_TRUE(engine.Process(bmp, BuiltInFilter(ftDefault), true));
    for (int y = 0; y < bmp.GetHeight(); ++y)
        for (int x = 0; x < bmp.GetWidth(); ++x) {
            const uint32_t before = source.GetPixel(x, y), after = bmp.GetPixel(x, y);
            // A visible pixel must match in all four channels. For a transparent one only alpha is
            // checked, as its colour may now be the mean of its neighbours.
            if (before >> 24)
                EXPECT_EQ(after, before);
            else
                EXPECT_EQ(after >> 24, 0u);
        }
}

TEST(Filters, InteriorAgreesWithImageMagick)
{
    if (!test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick convert not installed";
    const TGPBitmap source = test::OpaqueRandomBitmap(16, 12, 11);
    TProcessFilter engine;
    for (int type = 0; type < FilterTypeCount; ++type) {
        const TFilterRecord& f = BuiltInFilter(type);
        // The scale is written with 17 significant digits so that a value such as 1/14 survives
        // the trip through text. The bias is on a 16-bit scale, where 255 x 257 = 65535. Correlate
        // applies the kernel as written, while Convolve would turn it by 180 degrees and break the
        // asymmetric ones.
        const auto theirs = test::RunConvert(source, {"-alpha", "off", "-define",
                                                      "convolve:scale=" + QString::number(1.0 / f.Divide, 'g', 17),
                                                      "-define", "convolve:bias=" + QString::number(f.Offset * 257),
                                                      "-morphology", "Correlate", KernelText(f)});
        ASSERT_TRUE(theirs.has_value()) << type;
        TGPBitmap ours = source.Clone();
        ASSERT_TRUE(engine.Process(ours, f, false));
        // A 5 x 5 kernel reaches two pixels each way, so leaving out two at every side keeps
        // border handling out of the comparison. One step of difference per colour channel is
        // allowed for rounding, and alpha is not compared.
        for (int y = 2; y < source.GetHeight() - 2; ++y)
            for (int x = 2; x < source.GetWidth() - 2; ++x) {
                const uint32_t a = ours.GetPixel(x, y), b = theirs->GetPixel(x, y);
                for (int shift = 0; shift < 24; shift += 8)
                    ASSERT_LE(std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)), 1)
                        << "kernel " << type << " at " << x << "," << y;
            }
    }
}

TEST(Filters, CustomFilterFilesRoundTrip)
{
    const QString folder = test::NewTempFolder();
    TFilter filter;
    filter.SetFilterType(ftScene);
    ASSERT_TRUE(filter.Save(folder + "/scene.acf"));
    const QByteArray bytes = test::ReadAll(folder + "/scene.acf");
    // The file is 27 values of 16 bits: 25 coefficients, then the divisor, then the offset. The
    // high byte comes first, so FFFE FFFE 0002 reads -2, -2, 2 and the closing 0007 0000 is a
    // divisor of 7 and an offset of 0.
    ASSERT_EQ(bytes.size(), 54);
    EXPECT_EQ(bytes.left(6), QByteArray::fromHex("FFFEFFFE0002"));
    EXPECT_EQ(bytes.right(4), QByteArray::fromHex("00070000"));

    TFilter loaded;
    ASSERT_TRUE(loaded.Load(folder + "/scene.acf"));
    EXPECT_EQ(loaded.Data, BuiltInFilter(ftScene));

    // Every value of the 16-bit range survives, negative divisor included.
    TFilterRecord odd;
    // The values climb from -32768 in steps of 2731, reaching 30045 at i = 23. The last one
    // computes to 32776, and the cast brings it to -32760.
    for (int i = 0; i < 25; ++i)
        odd.Matrix[size_t(i / 5)][size_t(i % 5)] = int16_t(i * 2731 - 32768);
    odd.Divide = -32768;
    odd.Offset = 32767;
    filter.Data = odd;
    ASSERT_TRUE(filter.Save(folder + "/odd.acf"));
    ASSERT_TRUE(loaded.Load(folder + "/odd.acf"));
    EXPECT_EQ(loaded.Data, odd);

    // A save the disk cannot hold fails and keeps the old file.
    filter.SetFilterType(ftScene);
    {
        // Ten bytes is less than the 54 a kernel needs, so the write cannot complete. The inner
        // block ends the limit's lifetime before the old file is read back.
        test::FileSizeLimit limit(10);
        EXPECT_FALSE(filter.Save(folder + "/odd.acf"));
    }
    ASSERT_TRUE(loaded.Load(folder + "/odd.acf"));
    EXPECT_EQ(loaded.Data, odd);
}

TEST(Filters, ShortLongOrMissingFilesAreRefused)
{
    const QString folder = test::NewTempFolder();
    const QByteArray good = TFilter::Encode(BuiltInFilter(ftGlow));
    // The size must be exactly 54: one byte short and one byte long are both refused, as are an
    // empty file and a far larger one.
    const QByteArray bad[] = {QByteArray(), good.left(53), good.left(2), good + '\0', QByteArray(4096, 'x')};
    for (const QByteArray& bytes : bad) {
        ASSERT_TRUE(test::WriteAll(folder + "/bad.acf", bytes));
        TFilter filter;
        // Starting from the blur kernel and not the default makes it visible if a failed load
        // resets or partly overwrites Data.
        filter.SetFilterType(ftBlur);
        EXPECT_FALSE(filter.Load(folder + "/bad.acf")) << bytes.size();
        EXPECT_EQ(filter.Data, BuiltInFilter(ftBlur));
    }
    TFilter filter;
    EXPECT_FALSE(filter.Load(folder + "/missing.acf"));
    EXPECT_FALSE(filter.Load(folder));
    EXPECT_FALSE(filter.Save(folder + "/no/such/folder/x.acf"));

    // 54 bytes of anything is a kernel: a zero divisor is harmless.
    ASSERT_TRUE(test::WriteAll(folder + "/zero.acf", QByteArray(54, '\0')));
    ASSERT_TRUE(filter.Load(folder + "/zero.acf"));
    TGPBitmap bmp = test::RandomBitmap(6, 6, 2);
    TProcessFilter engine;
    EXPECT_TRUE(engine.Process(bmp, filter.Data, true));
    EXPECT_EQ(bmp.GetPixel(3, 3), 0u);
}

TEST(Filters, ProcessMaskedBlendsThroughTheMasksRed)
{
    // The mask is two columns wider and one row taller than the bitmap; it is accepted and read
    // from the same top-left origin.
    const TGPBitmap source = test::RandomBitmap(12, 10, 5);
    // Mask red values ramp over the whole range; the other channels must not matter.
    TGPBitmap mask(14, 11);
    // Red at (3, 2) is (111 + 182) % 256 = 37, while green, blue and alpha stay at 255. Code that
    // took the amount from one of those would apply the filter in full everywhere.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 14; ++x)
            mask.SetPixel(x, y, uint32_t((x * 37 + y * 91) % 256) << 16 | 0xFF00FFFFu);
    TProcessFilter engine;
    for (const bool onAlpha : {false, true}) {
        const TFilterRecord& f = BuiltInFilter(ftSharpen);
        TGPBitmap bmp = source.Clone();
        ASSERT_TRUE(engine.ProcessMasked(bmp, mask, f, onAlpha));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x) {
                // The expected pixel starts as the source and is blended towards the filtered one
                // by the mask's red. The filtered value comes from the untouched source, so
                // blended neighbours must not feed into later pixels.
                uint32_t expected = source.GetPixel(x, y);
                uint32_t filtered = engine.ProcessPixel(x, y, source, f, onAlpha);
                MaskBlend.Blend(reinterpret_cast<TRGBQuad*>(&expected), reinterpret_cast<TRGBQuad*>(&filtered),
                                int((mask.GetPixel(x, y) >> 16) & 0xFF));
                ASSERT_EQ(bmp.GetPixel(x, y), expected) << x << "," << y;
                // Without OnAlpha a transparent pixel must stay as it was at every mask amount,
                // hidden colour included.
                if (!onAlpha && (source.GetPixel(x, y) >> 24) == 0) {
                    ASSERT_EQ(bmp.GetPixel(x, y), source.GetPixel(x, y));
                }
            }
    }
    // Full and empty masks on an opaque frame.
    const TGPBitmap opaque = test::OpaqueRandomBitmap(12, 10, 6);
    TGPBitmap full(12, 10), none(12, 10), filtered = opaque.Clone();
    full.Fill(0xFFFFFFFFu);
    // Opaque black has red 0, so it selects nothing even though its alpha is 255.
    none.Fill(0xFF000000u);
    ASSERT_TRUE(engine.Process(filtered, BuiltInFilter(ftEmboss), false));
    TGPBitmap a = opaque.Clone(), b = opaque.Clone();
    ASSERT_TRUE(engine.ProcessMasked(a, full, BuiltInFilter(ftEmboss), false));
    ASSERT_TRUE(engine.ProcessMasked(b, none, BuiltInFilter(ftEmboss), false));
    EXPECT_TRUE(test::SameArgb(a, filtered));
    EXPECT_TRUE(test::SameArgb(b, opaque));
}

TEST(Filters, ProcessMaskedRefusesASmallerMask)
{
    const TGPBitmap source = test::RandomBitmap(12, 10, 5);
    TProcessFilter engine;
    // One column or one row too few is enough for refusal, and the bitmap must come back
    // untouched, not filtered over the part the mask covers.
    for (const auto& [w, h] : {std::pair{11, 10}, {12, 9}, {1, 1}}) {
        TGPBitmap mask(w, h);
        mask.Fill(0xFFFFFFFFu);
        TGPBitmap bmp = source.Clone();
        EXPECT_FALSE(engine.ProcessMasked(bmp, mask, BuiltInFilter(ftBlur), true));
        EXPECT_TRUE(test::SameArgb(bmp, source));
    }
    TGPBitmap bmp = source.Clone();
    EXPECT_FALSE(engine.ProcessMasked(bmp, TGPBitmap(), BuiltInFilter(ftBlur), true));
    EXPECT_TRUE(test::SameArgb(bmp, source));
}

TEST(Filters, NullBitmapIsLeftAlone)
{
    TGPBitmap empty;
    TProcessFilter engine;
    EXPECT_FALSE(engine.Process(empty, BuiltInFilter(ftBlur), false));
    EXPECT_EQ(engine.ProcessPixel(0, 0, empty, BuiltInFilter(ftBlur), false), 0u);
}

TEST(Filters, InstalledSharpeningUsesTheBuiltInKernelsWithoutAlpha)
{
    const TGPBitmap source = test::RandomBitmap(12, 9, 7);
    // The installed filter is state shared by all SharpenBitmap calls, so it has to be set before
    // the loop. Clearing it near the end shows that sharpening then does nothing, and leaves no
    // filter behind for later tests.
    InstallSharpenFilter();
    const struct {
        TSharpenLevel Level;
        int Filter;
    } cases[] = {{slLess, ftSharpenLess}, {slNormal, ftSharpen}, {slMore, ftSharpenMore}};
    for (const auto& c : cases) {
        TGPBitmap ours = source.Clone(), expected = source.Clone();
        SharpenBitmap(ours, c.Level);
        ASSERT_TRUE(TProcessFilter().Process(expected, BuiltInFilter(c.Filter), false));
        EXPECT_TRUE(test::SameArgb(ours, expected)) << int(c.Level);
        // Guards against an empty pass: the match above would also hold if neither call changed
        // anything.
        EXPECT_FALSE(test::SameArgb(ours, source));
    }
    TGPBitmap untouched = source.Clone();
    SharpenBitmap(untouched, slNone);
    EXPECT_TRUE(test::SameArgb(untouched, source));
    SetSharpenFilter(nullptr);
    SharpenBitmap(untouched, slMore);
    EXPECT_TRUE(test::SameArgb(untouched, source));
}

TEST(ProcessFilter, RowBandsGiveWhatOneThreadGives)
{
    // Each result depends on two rows above and two below, so a band of rows needs its neighbours'
    // unfiltered pixels. A band that read rows already rewritten by another thread would differ
    // from the single-thread result.
    const TGPBitmap bitmap = test::RandomBitmap(613, 509, 21);
    const TGPBitmap mask = test::RandomBitmap(613, 509, 22);
    const TProcessFilter process;
    for (int type : {int(ftBlurMore), int(ftScene), int(ftDefault)}) {
        const TFilterRecord& filter = BuiltInFilter(type);
        for (bool onAlpha : {false, true}) {
            EXPECT_TRUE(test::SameOnOneThreadAndAll(bitmap, [&](TGPBitmap& b) { process.Process(b, filter, onAlpha); }))
                << type;
            EXPECT_TRUE(test::SameOnOneThreadAndAll(bitmap, [&](TGPBitmap& b) {
                process.ProcessMasked(b, mask, filter, onAlpha);
            })) << type;
        }
    }
}

} // namespace velto
