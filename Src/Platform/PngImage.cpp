/*
 * Keeps a PNG in memory in its own colour kind, with colour samples, alpha, palette and
 * transparent colour apart, and reads and writes it through libpng. LoadFromData lets ReadHeader
 * set up the conversion to 8-bit samples, reads the interleaved rows and splits off the alpha.
 * SaveToData joins colour and alpha again and passes them to WriteRows. ColorBytes and ChannelsOf
 * give the strides that both directions share, so buffers and loops depend on them agreeing.
 * Colour samples of RGB kinds lie in blue, green, red order.
 */
#include "Platform/PngImage.h"

#include "Platform/GPBitmap.h"
#include "Platform/PngCodec.h"
#include "Platform/PngMemoryIO.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace velto {

namespace {

// Bytes a pixel takes at 8 bits a sample, alpha included. The argument is PNG's own colour type
// number; 0 marks a type that is not supported, and CreateBlank refuses on it.
int ChannelsOf(int colorType)
{
    switch (colorType) {
    case TPngImage::ctGrey:
    case TPngImage::ctPalette:
        return 1;
    case TPngImage::ctGreyAlpha:
        return 2;
    case TPngImage::ctRGB:
        return 3;
    case TPngImage::ctRGBAlpha:
        return 4;
    default:
        return 0;
    }
}

// What the header says and what the transformations make of it.
struct THeader {
    png_uint_32 Width = 0;
    png_uint_32 Height = 0;
    // The depth in the file, before the samples are brought to 8 bits.
    int Depth = 0;
    int FileColorType = 0;
    int ColorType = 0; // after the transformations
    // Set only for images without a palette below 16 bits that carry a tRNS chunk; at 16 bits the
    // chunk becomes an alpha channel instead.
    bool HasTransparentColor = false;
    // 0xRRGGBB, already scaled to 8 bits so that it compares with the converted samples.
    uint32_t TransparentColor = 0;
    std::vector<uint32_t> Palette;
    // One alpha for each of the first palette entries. It may be shorter than Palette, the rest
    // being opaque, and is empty without a tRNS chunk.
    std::vector<uint8_t> PaletteAlpha;
};

// Functions under setjmp hold only trivially destructible locals; vectors they fill
// belong to the caller.
bool ReadHeader(png_structp png, png_infop info, THeader& h)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int interlace = 0;
    png_get_IHDR(png, info, &h.Width, &h.Height, &h.Depth, &h.FileColorType, &interlace, nullptr, nullptr);
    h.ColorType = h.FileColorType;
    if (h.FileColorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &palette, &count) == 0)
            return false;
        // Copied because the array belongs to libpng and goes when the read structure is
        // destroyed, before LoadFromData uses the colours.
        for (int i = 0; i < count; ++i)
            h.Palette.push_back(uint32_t(palette[i].red) << 16 | uint32_t(palette[i].green) << 8 | palette[i].blue);
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) != 0 && alpha)
            h.PaletteAlpha.assign(alpha, alpha + std::min(alphaCount, count));
        // Spreads packed indices to one byte each without scaling them, so index 3 stays 3 and
        // still finds its palette entry.
        if (h.Depth < 8)
            png_set_packing(png);
    } else {
        png_color_16p colour = nullptr;
        const bool trns = png_get_tRNS(png, info, nullptr, nullptr, &colour) != 0 && colour;
        if (h.Depth == 16) {
            if (trns) {
                // Scaling to 8 bits makes many 16-bit values equal, so a single transparent colour
                // would then match pixels the file did not mean. Turning it to alpha settles this
                // at full depth. The mask changes grey to grey with alpha and RGB to RGB with
                // alpha.
                png_set_tRNS_to_alpha(png);
                h.ColorType |= PNG_COLOR_MASK_ALPHA;
            }
            png_set_scale_16(png);
        } else if (trns) {
            h.HasTransparentColor = true;
            if (h.FileColorType == PNG_COLOR_TYPE_GRAY) {
                // Scales the key as the samples are scaled: at 2 bits, grey 2 gives 2 * 255 / 3 =
                // 170, which is 0xAA, and so the colour 0xAAAAAA.
                const uint32_t grey = uint32_t(colour->gray & ((1u << h.Depth) - 1)) * 255u / ((1u << h.Depth) - 1);
                h.TransparentColor = grey * 0x010101u;
            } else {
                h.TransparentColor = uint32_t(colour->red & 0xFF) << 16 | uint32_t(colour->green & 0xFF) << 8 |
                                     uint32_t(colour->blue & 0xFF);
            }
        }
        // Widens the grey samples only; unlike png_set_expand it does not turn the transparent
        // colour into alpha.
        if (h.FileColorType == PNG_COLOR_TYPE_GRAY && h.Depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        png_set_bgr(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // LoadFromData sizes its buffer as width times channels, so the rows libpng will deliver must
    // match. A palette image 5 pixels wide must give 5 bytes, whatever its depth in the file.
    return png_get_rowbytes(png, info) == size_t(h.Width) * size_t(ChannelsOf(h.ColorType));
}

// All row pointers must stay valid through the whole call, since an interlaced image visits its
// rows in several passes.
bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

bool WriteRows(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, int colorType,
               png_colorp palette, int paletteCount, png_bytep alpha, int alphaCount, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // The depth is 8 whatever depth was loaded, because the samples in memory are one byte each.
    png_set_IHDR(png, info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette, paletteCount);
        if (alphaCount > 0)
            png_set_tRNS(png, info, alpha, alphaCount, nullptr);
    }
    png_write_info(png, info);
    // Rows are held blue first, so libpng swaps them to PNG order on the way out. Grey and palette
    // rows have nothing to swap.
    if (colorType == PNG_COLOR_TYPE_RGB || colorType == PNG_COLOR_TYPE_RGB_ALPHA)
        png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

// Bytes of colour in a pixel without alpha: grey with alpha counts 1, since its alpha is kept in
// FAlpha.
int TPngImage::ColorBytes() const
{
    return FColorType == ctRGB || FColorType == ctRGBAlpha ? 3 : 1;
}

bool TPngImage::CreateBlank(int colorType, int width, int height)
{
    // Tested before the reset below, so a refused call leaves the current image as it was.
    if (ChannelsOf(colorType) == 0 || !TGPBitmap::IsValidSize(width, height))
        return false;
    *this = TPngImage();
    FWidth = width;
    FHeight = height;
    FColorType = colorType;
    // A 10 x 4 RGB image takes 120 bytes here. Zeros mean black, or palette entry 0.
    FColor.assign(size_t(width) * size_t(height) * size_t(ColorBytes()), 0);
    // Alpha starts at 0, so a blank image with an alpha channel is fully transparent.
    if (colorType == ctGreyAlpha || colorType == ctRGBAlpha)
        FAlpha.assign(size_t(width) * size_t(height), 0);
    // A full table of 256 black entries, so every index byte has a colour.
    if (colorType == ctPalette)
        FPalette.assign(256, 0);
    return true;
}

bool TPngImage::LoadFromData(const QByteArray& data)
{
    const auto size = TPngCodec::ReadSize(data);
    if (!size || !TGPBitmap::IsValidSize(size->width(), size->height()) ||
        !PngCouldHoldRows(data, uint32_t(size->width()), uint32_t(size->height())))
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngOnError, PngOnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    TPngReadState state{reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), 0};
    png_set_read_fn(png, &state, PngReadFromMemory);
    png_set_user_limits(png, TGPBitmap::MaxSide, TGPBitmap::MaxSide);

    bool ok = false;
    // The header's vectors and the samples are owned here, outside the setjmp functions, so they
    // are released properly when libpng jumps out.
    THeader h;
    std::vector<uint8_t> samples;
    if (ReadHeader(png, info, h) && TGPBitmap::IsValidSize(int(h.Width), int(h.Height))) {
        const size_t rowBytes = size_t(h.Width) * size_t(ChannelsOf(h.ColorType));
        samples.resize(rowBytes * h.Height);
        std::vector<png_bytep> rows(h.Height);
        for (png_uint_32 y = 0; y < h.Height; ++y)
            rows[y] = samples.data() + rowBytes * y;
        ok = ReadRows(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        return false;

    // Built apart and moved in at the end, so a failed load leaves the image unchanged.
    TPngImage result;
    result.FWidth = int(h.Width);
    result.FHeight = int(h.Height);
    result.FColorType = h.ColorType;
    result.FBitDepth = h.Depth;
    result.FHasTransparentColor = h.HasTransparentColor;
    result.FTransparentColor = h.TransparentColor;
    result.FPalette = std::move(h.Palette);
    result.FPaletteAlpha = std::move(h.PaletteAlpha);
    const size_t pixels = size_t(h.Width) * h.Height;
    if (h.ColorType == ctGreyAlpha || h.ColorType == ctRGBAlpha) {
        // Split the interleaved samples into colour rows and alpha rows.
        const int colorBytes = result.ColorBytes();
        result.FColor.resize(pixels * size_t(colorBytes));
        result.FAlpha.resize(pixels);
        const uint8_t* src = samples.data();
        // For RGBA the source moves 4 bytes a pixel: pixel 2 starts at byte 8, its colour goes to
        // FColor from byte 6 and its alpha to FAlpha[2].
        for (size_t i = 0; i < pixels; ++i, src += colorBytes + 1) {
            std::memcpy(result.FColor.data() + i * size_t(colorBytes), src, size_t(colorBytes));
            result.FAlpha[i] = src[colorBytes];
        }
    } else {
        // Without alpha the samples already have the layout of FColor, so the buffer is taken over
        // whole.
        result.FColor = std::move(samples);
    }
    *this = std::move(result);
    return true;
}

bool TPngImage::SaveToData(QByteArray& out) const
{
    out.clear();
    if (IsEmpty())
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngOnError, PngOnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &out, PngWriteToArray, PngFlushNothing);
    const int channels = ChannelsOf(FColorType);
    const size_t rowBytes = size_t(FWidth) * size_t(channels);
    std::vector<uint8_t> samples(rowBytes * size_t(FHeight));
    const int colorBytes = ColorBytes();
    for (int y = 0; y < FHeight; ++y) {
        uint8_t* dst = samples.data() + rowBytes * size_t(y);
        const uint8_t* color = Scanline(y);
        const uint8_t* alpha = AlphaScanline(y);
        // The reverse of the split in LoadFromData: for grey with alpha, the colour goes to dst[0]
        // and alpha to dst[1], then dst moves on by 2.
        for (int x = 0; x < FWidth; ++x, dst += channels, color += colorBytes) {
            std::memcpy(dst, color, size_t(colorBytes));
            if (alpha)
                dst[colorBytes] = alpha[x];
        }
    }
    // png_write_image takes non-const rows; these point into the local copy, so the image itself
    // is out of reach.
    std::vector<png_bytep> rows(static_cast<size_t>(FHeight));
    for (int y = 0; y < FHeight; ++y)
        rows[size_t(y)] = samples.data() + rowBytes * size_t(y);
    std::vector<png_color> palette;
    // A PNG palette holds at most 256 entries, so further ones are left out; the alpha table is
    // cut to the same length.
    for (size_t i = 0; i < FPalette.size() && i < 256; ++i)
        palette.push_back({uint8_t(FPalette[i] >> 16), uint8_t(FPalette[i] >> 8), uint8_t(FPalette[i])});
    std::vector<uint8_t> alpha(FPaletteAlpha.begin(),
                               FPaletteAlpha.begin() + std::min<size_t>(FPaletteAlpha.size(), 256));
    // A palette image without colours is refused before libpng is asked to write it.
    const bool ok = (FColorType != ctPalette || !palette.empty()) &&
                    WriteRows(png, info, png_uint_32(FWidth), png_uint_32(FHeight), FColorType, palette.data(),
                              int(palette.size()), alpha.data(), int(alpha.size()), rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok)
        out.clear();
    return ok;
}

// A palette image counts as partial as soon as it has an alpha table, even if its entries are all
// opaque. A 16-bit image loaded with a transparent colour is partial too, as it was given an alpha
// channel.
TPngTransparencyMode TPngImage::TransparencyMode() const
{
    if (FColorType == ctGreyAlpha || FColorType == ctRGBAlpha)
        return TPngTransparencyMode::ptmPartial;
    if (FColorType == ctPalette)
        return FPaletteAlpha.empty() ? TPngTransparencyMode::ptmNone : TPngTransparencyMode::ptmPartial;
    return FHasTransparentColor ? TPngTransparencyMode::ptmBit : TPngTransparencyMode::ptmNone;
}

// Gives a palette image an alpha table of opaque entries, one per colour, so it looks the same but
// can be edited. An existing table is kept, and the other colour types are left alone.
void TPngImage::CreateTransparency()
{
    if (FColorType == ctPalette && FPaletteAlpha.empty())
        FPaletteAlpha.assign(FPalette.size(), 0xFF);
}

} // namespace velto
