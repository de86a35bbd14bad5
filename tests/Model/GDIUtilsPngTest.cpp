/*
 * Checks the conversions between TGPBitmap and TPngImage in both directions, down to single pixel
 * values. Fixtures start as a TPngSpec, which MakePng encodes through libpng in memory; FromPng
 * decodes those bytes and converts them to a bitmap, and Pixels flattens that for comparison with
 * literal ARGB words. The remaining tests cover what has to stay unchanged: a PNG or bitmap of an
 * unsuitable type or size, and an image whose reload fails. The last test compares the decoder
 * with Pillow and is skipped when python3 is absent.
 */
#include "Model/GDIUtils.h"

#include "Platform/PngImage.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <png.h>

#include <csetjmp>

namespace velto {

namespace {

struct TPngSpec {
    int Width = 0;
    int Height = 0;
    int Depth = 8;
    int ColorType = 0;
    std::vector<std::vector<uint8_t>> Rows; // packed samples as the file stores them
    std::vector<uint32_t> Palette;          // $00RRGGBB
    // May be shorter than Palette: PNG treats the entries past its end as opaque.
    std::vector<uint8_t> PaletteAlpha;
    // A separate flag is needed because an all-zero Transparent is itself a valid key, black.
    bool TransparentColor = false;
    png_color_16 Transparent{};
};

TPngSpec Spec(int width, int height, int depth, int colorType, std::vector<std::vector<uint8_t>> rows,
              std::vector<uint32_t> palette = {})
{
    TPngSpec spec;
    spec.Width = width;
    spec.Height = height;
    spec.Depth = depth;
    spec.ColorType = colorType;
    spec.Rows = std::move(rows);
    spec.Palette = std::move(palette);
    return spec;
}

void Append(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}
void NoFlush(png_structp) {}

// A fixture writer that stores samples exactly as given, at any depth and colour type.
QByteArray MakePng(const TPngSpec& spec)
{
    QByteArray out;
    // Null handlers select libpng's default ones, which end an error with a longjmp to the setjmp
    // below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_color> palette;
    for (uint32_t c : spec.Palette)
        palette.push_back({uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    // libpng takes an array of row pointers, so these point into spec.Rows, which has to outlive
    // the write. Both vectors are complete before setjmp, so an error jump skips none of their
    // construction.
    std::vector<png_bytep> rows;
    for (const auto& row : spec.Rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    // Reached a second time when a libpng call below fails. The empty result is what callers test
    // for.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Append, NoFlush);
    // The header goes first, since libpng consults its colour type and depth when it accepts the
    // palette and transparency.
    png_set_IHDR(png, info, png_uint_32(spec.Width), png_uint_32(spec.Height), spec.Depth, spec.ColorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!spec.PaletteAlpha.empty())
        png_set_tRNS(png, info, const_cast<png_bytep>(spec.PaletteAlpha.data()), int(spec.PaletteAlpha.size()),
                     nullptr);
    if (spec.TransparentColor)
        png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16p>(&spec.Transparent));
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

TGPBitmap FromPng(const QByteArray& data)
{
    // EXPECT instead of ASSERT, because gtest's fatal assertions need a function that returns
    // void. The bitmap takes its size from the PNG, as ConvertFromPng leaves a target of another
    // size alone.
    TPngImage png;
    EXPECT_TRUE(png.LoadFromData(data));
    TGPBitmap bitmap(png.Width(), png.Height());
    TGDIBitmap::ConvertFromPng(bitmap, png);
    return bitmap;
}

std::vector<uint32_t> Pixels(const TGPBitmap& bitmap)
{
    // Row by row from the top, the order in which the expected lists are written.
    std::vector<uint32_t> out;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            out.push_back(bitmap.GetPixel(x, y));
    return out;
}

} // namespace

TEST(GDIUtilsPng, RoundTripIsExactForEveryAlpha)
{
    const TGPBitmap source = test::RandomBitmap(256, 4, 41);
    TPngImage png;
    ASSERT_TRUE(png.CreateBlank(TPngImage::ctRGBAlpha, 256, 4));
    TGDIBitmap::ConvertToPng(source, png);
    QByteArray data;
    ASSERT_TRUE(png.SaveToData(data));
    EXPECT_TRUE(TGDIBitmap::IsEqual(FromPng(data), source));
}

TEST(GDIUtilsPng, EveryColourTypeByItsTransparency)
{
    struct Case {
        const char* Name;
        TPngSpec Spec;
        std::vector<uint32_t> Want;
    };
    // Bytes are grey, alpha pairs: 0x40, 0x00 becomes 0x00404040, so the colour survives even at
    // alpha 0.
    TPngSpec greyAlpha = Spec(2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {{0x40, 0x00, 0xFF, 0x81}});
    TPngSpec greyAlpha16 =
        Spec(2, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, {{0x80, 0x80, 0xFF, 0xFF, 0x01, 0x01, 0x7F, 0x7F}});
    // The byte 00 01 10 11 holds the samples 0 to 3, which spread to 0x00, 0x55, 0xAA and 0xFF.
    // The key is given in unscaled samples, so 1 makes the 0x55 pixel transparent.
    TPngSpec grey2 = Spec(4, 1, 2, PNG_COLOR_TYPE_GRAY, {{0b00011011}});
    grey2.TransparentColor = true;
    grey2.Transparent.gray = 1;
    TPngSpec rgb = Spec(2, 1, 8, PNG_COLOR_TYPE_RGB, {{1, 2, 3, 4, 5, 6}});
    rgb.TransparentColor = true;
    rgb.Transparent.red = 4;
    rgb.Transparent.green = 5;
    rgb.Transparent.blue = 6;
    // 16 bits: the colours differ only below the top byte, and only one is the key.
    TPngSpec rgb16 =
        Spec(2, 1, 16, PNG_COLOR_TYPE_RGB, {{0x12, 0x00, 0x34, 0x00, 0x56, 0x00, 0x12, 0x00, 0x34, 0x00, 0x56, 0x01}});
    // The key must be compared at full 16 bits. Both pixels reduce to 0x123456, so a comparison
    // after the reduction could not tell 0x5600 from 0x5601.
    rgb16.TransparentColor = true;
    rgb16.Transparent.red = 0x1200;
    rgb16.Transparent.green = 0x3400;
    rgb16.Transparent.blue = 0x5601;
    TPngSpec palette4 = Spec(4, 1, 4, PNG_COLOR_TYPE_PALETTE, {{0x01, 0x23}}, {0x102030, 0x405060, 0x708090, 0xA0B0C0});
    palette4.PaletteAlpha = {0, 77, 200}; // index 3 has no entry: opaque
    TPngSpec palette8 = Spec(2, 1, 8, PNG_COLOR_TYPE_PALETTE, {{1, 0}}, {0x111111, 0xABCDEF});
    // The top three bits 1, 0, 1 are the pixels; the other five pad the byte. Alphas 129 and 128
    // must arrive as 0x81 and 0x80, not rounded to opaque or transparent.
    TPngSpec palette1 = Spec(3, 1, 1, PNG_COLOR_TYPE_PALETTE, {{0b10100000}}, {0x000000, 0xFFFFFF});
    palette1.PaletteAlpha = {128, 129};

    const Case cases[] = {
        {"grey+alpha", greyAlpha, {0x00404040u, 0x81FFFFFFu}},
        {"grey+alpha 16", greyAlpha16, {0xFF808080u, 0x7F010101u}},
        {"grey 2 with key", grey2, {0xFF000000u, 0x00555555u, 0xFFAAAAAAu, 0xFFFFFFFFu}},
        {"rgb with key", rgb, {0xFF010203u, 0x00040506u}},
        {"rgb 16 with key", rgb16, {0xFF123456u, 0x00123456u}},
        {"palette 4 partial", palette4, {0x00102030u, 0x4D405060u, 0xC8708090u, 0xFFA0B0C0u}},
        {"palette 8 opaque", palette8, {0xFFABCDEFu, 0xFF111111u}},
        {"palette 1 keeps the whole alpha", palette1, {0x81FFFFFFu, 0x80000000u, 0x81FFFFFFu}},
    };
    for (const Case& c : cases) {
        const QByteArray data = MakePng(c.Spec);
        ASSERT_FALSE(data.isEmpty()) << c.Name;
        EXPECT_EQ(Pixels(FromPng(data)), c.Want) << c.Name;
    }
}

TEST(GDIUtilsPng, ScanlineTypeAndTargets)
{
    // PNG colour type numbers: grey (0) and palette (3) give false, while RGB (2) and the two
    // types with an alpha channel (4 and 6) give true.
    const std::pair<int, bool> types[] = {{0, false}, {2, true}, {3, false}, {4, true}, {6, true}};
    for (auto [type, want] : types) {
        TPngImage png;
        ASSERT_TRUE(png.CreateBlank(type, 2, 2));
        EXPECT_EQ(TGDIBitmap::GetScanlineType(png), want) << type;
    }
    TPngImage rgb;
    rgb.CreateBlank(TPngImage::ctRGB, 3, 3);
    TGDIBitmap::ConvertToPng(test::RandomBitmap(3, 3, 1), rgb);
    // Nine bytes are one row of three RGB pixels, still zero from CreateBlank.
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 9; ++i)
            ASSERT_EQ(rgb.Scanline(y)[i], 0) << "colour type 2 is left alone";
    TPngImage rgba;
    rgba.CreateBlank(TPngImage::ctRGBAlpha, 3, 3);
    TGDIBitmap::ConvertToPng(test::RandomBitmap(4, 3, 1), rgba);
    EXPECT_EQ(rgba.AlphaScanline(0)[1], 0) << "another size is left alone";

    // The PNG is 3 by 3 and the target 3 by 2, so the size rule also holds in this direction.
    TGPBitmap target = test::RandomBitmap(3, 2, 2);
    const TGPBitmap before = target.Clone();
    TGDIBitmap::ConvertFromPng(target, rgba);
    EXPECT_TRUE(test::SameArgb(target, before));
}

TEST(GDIUtilsPng, BadDataKeepsTheImage)
{
    TPngImage png;
    ASSERT_TRUE(png.CreateBlank(TPngImage::ctGrey, 5, 4));
    const QByteArray good = MakePng(Spec(3, 1, 8, PNG_COLOR_TYPE_RGB, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}));
    // The signature takes 8 bytes and the header chunk 25, so 30 bytes end inside the header,
    // while half the file is a cut at a later or earlier point depending on its length.
    for (const QByteArray& bad : {QByteArray(), QByteArray("not a png"), good.left(good.size() / 2), good.left(30)}) {
        EXPECT_FALSE(png.LoadFromData(bad));
        EXPECT_EQ(png.Width(), 5);
        EXPECT_EQ(png.ColorType(), TPngImage::ctGrey);
    }
    // The same object still accepts good data after the failed loads.
    ASSERT_TRUE(png.LoadFromData(good));
    EXPECT_EQ(png.Width(), 3);
}

TEST(GDIUtilsPng, AgreesWithPillowOnAPalettePicture)
{
    if (!test::HaveTool("/usr/bin/python3"))
        GTEST_SKIP() << "no python3";
    const QString folder = test::NewTempFolder();
    const QString path = folder + "/palette.png";
    // Pixel (x, y) has index (x * 3 + y) % 16, and only indices 0 to 11 get an alpha, i * 17.
    // Pixel (1, 0) has index 3: red 48, green 207, blue 111, alpha 51, expected as 0x3330CF6F.
    // Index 12 and up stay opaque.
    const QString script =
        QStringLiteral("import sys\n"
                       "from PIL import Image\n"
                       "im = Image.new('P', (16, 4))\n"
                       "im.putpalette([v for i in range(16) for v in (i * 16, 255 - i * 16, (i * 37) % 256)])\n"
                       "im.putdata([(x * 3 + y) % 16 for y in range(4) for x in range(16)])\n"
                       "im.info['transparency'] = bytes([i * 17 for i in range(12)])\n"
                       "im.save(sys.argv[1], transparency=bytes([i * 17 for i in range(12)]))\n"
                       "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\n");
    QByteArray rgba;
    ASSERT_EQ(test::RunTool("/usr/bin/python3", {"-c", script, path}, &rgba), 0);
    // Four bytes for each of 64 pixels; checked first because the loop below indexes the buffer
    // directly.
    ASSERT_EQ(rgba.size(), 16 * 4 * 4);
    const TGPBitmap ours = FromPng(test::ReadAll(path));
    for (int i = 0; i < 64; ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(rgba.constData()) + i * 4;
        // Pillow's bytes run red, green, blue, alpha, and are reassembled here into an ARGB word.
        EXPECT_EQ(ours.GetPixel(i % 16, i / 16),
                  uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2])
            << i;
    }
}

} // namespace velto
