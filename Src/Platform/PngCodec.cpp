/*
 * Turns bitmaps and indexed pictures into PNG bytes, and PNG bytes back into 32-bpp bitmaps.
 * Decode tests the announced size first, then tries the one-pass reader of TPngDeflate, and hands
 * what that one declines to libpng. Bitmaps are written by TPngDeflate, palette pictures by libpng
 * inside WritePng. The libpng steps run in small functions that return false when libpng jumps
 * out, while their callers own the buffers and destroy the libpng structures. The encoders clear
 * out first and leave it empty on failure.
 */
#include "Platform/PngCodec.h"

#include "Platform/ByteOrder.h"
#include "Platform/PngDeflate.h"
#include "Platform/PngMemoryIO.h"

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace velto {

namespace {

// The functions that run under setjmp hold only trivially destructible locals, so a
// jump out of libpng skips no destructor.
bool ReadHeader(png_structp png, png_infop info, png_uint_32& width, png_uint_32& height)
{
    // An error in a libpng call below comes back here as a non-zero result. The structures stay
    // alive; destroying them is the caller's part.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    // Palette entries become RGB, grey below 8 bits becomes 8-bit and a tRNS chunk becomes alpha.
    // With the calls that follow, each kind of file ends as four bytes a pixel: blue, green, red,
    // alpha.
    png_set_expand(png);
    png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte only where the expanded image has none, so alpha from the file or
    // from tRNS is kept.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows are read straight into the bitmap's scan lines, so a row of another size must stop
    // here: a width of 10 must give 40 bytes.
    return png_get_rowbytes(png, info) == size_t(width) * 4;
}

bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

// Row by row, so that libpng reads the rows through const pointers: it transforms its own
// copy of each row, never the caller's. The rows are not interlaced.
void WriteRows(png_structp png, png_uint_32 height, const png_const_bytep* rows)
{
    // Sets no jump target of its own: a failing write jumps to the setjmp in WriteIndexed, which
    // must still be running.
    for (png_uint_32 y = 0; y < height; ++y)
        png_write_row(png, rows[y]);
}

bool WriteIndexed(png_structp png, png_infop info, const TBmpIndexedImage& image, png_colorp palette,
                  const png_const_bytep* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, png_uint_32(image.Width), png_uint_32(image.Height), image.BitCount, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, int(image.Palette.size()));
    // Writes out the header and palette set above, so both must be set before this call.
    png_write_info(png, info);
    // One index byte per pixel in the rows; libpng packs them to the bit depth.
    png_set_packing(png);
    WriteRows(png, png_uint_32(image.Height), rows);
    png_write_end(png, nullptr);
    return true;
}

// Runs one write under a fresh libpng write structure into out, which is left empty
// when the write fails.
template <typename TWrite> bool WritePng(QByteArray& out, TWrite write)
{
    // Gives null when the libpng in use does not fit the headers compiled against, or when memory
    // runs out.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngOnError, PngOnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &out, PngWriteToArray, PngFlushNothing);
    const bool ok = write(png, info);
    png_destroy_write_struct(&png, &info);
    // The failure may come after the signature and some chunks were already appended.
    if (!ok)
        out.clear();
    return ok;
}

} // namespace

bool TPngCodec::EncodeIndexed(const TBmpIndexedImage& image, QByteArray& out)
{
    out.clear();
    const int bits = image.BitCount;
    // The palette may be shorter than the depth allows but not longer: at most 16 colours for 4
    // bits. Indices hold one byte a pixel, so a 5 x 3 picture needs exactly 15.
    if ((bits != 1 && bits != 4 && bits != 8) || !TGPBitmap::IsValidSize(image.Width, image.Height) ||
        image.Palette.empty() || image.Palette.size() > (size_t(1) << bits) ||
        image.Indices.size() != size_t(image.Width) * size_t(image.Height))
        return false;
    // An index must name an existing colour, not merely fit the depth: with 3 colours at 4 bits,
    // index 3 is refused. This also ensures that packing loses no bits.
    for (uint8_t index : image.Indices)
        if (index >= image.Palette.size())
            return false;
    std::vector<png_color> palette;
    // Entries are 0xRRGGBB, the top byte ignored: 0xFF8000 gives red 255, green 128, blue 0.
    for (uint32_t c : image.Palette)
        palette.push_back({uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    std::vector<png_const_bytep> rows(size_t(image.Height));
    for (int y = 0; y < image.Height; ++y)
        rows[size_t(y)] = image.Indices.data() + size_t(y) * size_t(image.Width);
    return WritePng(out, [&](png_structp png, png_infop info) {
        return WriteIndexed(png, info, image, palette.data(), rows.data());
    });
}

// The level is held to 0 to 9 here, since TPngDeflate itself would take up to 12.
bool TPngCodec::Encode24(const TGPBitmap& bitmap, QByteArray& out, int compressionLevel)
{
    out.clear();
    return compressionLevel >= 0 && compressionLevel <= 9 &&
           TPngDeflate::Encode(bitmap, out, compressionLevel, 0, TPngChannels::pcRgb);
}

bool TPngCodec::EncodeCompact(const TGPBitmap& bitmap, QByteArray& out, int compressionLevel)
{
    out.clear();
    if (bitmap.IsNull() || compressionLevel < 0 || compressionLevel > 9)
        return false;
    bool grey = true;
    // The scan stops after the first row that holds a pixel other than opaque grey.
    for (int y = 0; y < bitmap.GetHeight() && grey; ++y) {
        const uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            const uint32_t p = row[x];
            const uint32_t red = (p >> 16) & 0xFF;
            // Rebuilds the pixel from its red byte and compares: 0xFF404040 passes, while
            // 0xFF404041 fails on blue and 0x80404040 on alpha.
            grey &= p == (0xFF000000u | red << 16 | red << 8 | red);
        }
    }
    return TPngDeflate::Encode(bitmap, out, compressionLevel, 0, grey ? TPngChannels::pcGrey : TPngChannels::pcRgba);
}

bool TPngCodec::IsPng(const QByteArray& data)
{
    return data.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(data.constData()), 0, 8) == 0;
}

// Looks at the first 24 bytes only and checks no checksum, so a size returned here does not
// promise that the image decodes.
std::optional<QSize> TPngCodec::ReadSize(const QByteArray& data)
{
    // Signature, then the IHDR chunk: length 13, type, width and height big-endian.
    if (!IsPng(data) || data.size() < 24 || std::memcmp(data.constData() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const uint32_t width = Be32(data.constData() + 16);
    const uint32_t height = Be32(data.constData() + 20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return std::nullopt;
    return QSize(int(width), int(height));
}

std::optional<TGPBitmap> TPngCodec::Decode(const QByteArray& data, bool* Written)
{
    if (Written)
        *Written = false;
    const auto size = ReadSize(data);
    if (!size || !TGPBitmap::IsValidSize(size->width(), size->height()) ||
        !PngCouldHoldRows(data, uint32_t(size->width()), uint32_t(size->height())))
        return std::nullopt;
    // An empty result only means that the quick reader declined the data, so libpng still gets its
    // turn. Byte 25 is the colour type: 8 bytes of signature, 8 of chunk length and type, 8 of
    // width and height, then the depth at 24. Type 6 is RGBA.
    if (auto bitmap = TPngDeflate::Decode(data)) {
        // The one-pass reader takes only well-formed RGB and RGBA; the colour type says which.
        if (Written)
            *Written = uint8_t(data[25]) == 6;
        return bitmap;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngOnError, PngOnWarning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    // libpng keeps a pointer to this state, so it must outlive the reads below.
    TPngReadState state{reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), 0};
    png_set_read_fn(png, &state, PngReadFromMemory);
    png_set_user_limits(png, TGPBitmap::MaxSide, TGPBitmap::MaxSide);

    std::optional<TGPBitmap> result;
    png_uint_32 width = 0, height = 0;
    if (ReadHeader(png, info, width, height) && TGPBitmap::IsValidSize(int(width), int(height))) {
        // The bitmap and the row pointers live here and not in ReadRows, so a jump out of libpng
        // does not skip their destructors.
        TGPBitmap bitmap{int(width), int(height)};
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = reinterpret_cast<png_bytep>(bitmap.ScanLine(int(y)));
        if (ReadRows(png, rows.data()))
            result = std::move(bitmap);
    }
    // Reached on success and failure alike; result is still empty if the header or the rows
    // failed.
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

bool TPngCodec::Encode(const TGPBitmap& bitmap, QByteArray& out, int compressionLevel)
{
    out.clear();
    return compressionLevel >= 0 && compressionLevel <= 9 && TPngDeflate::Encode(bitmap, out, compressionLevel, 0);
}

bool TPngCodec::EncodeWithResolution(const TGPBitmap& bitmap, int dpi, QByteArray& out)
{
    out.clear();
    if (dpi < 1)
        return false;
    // An inch is 0.0254 m: 96 dpi gives 3779.53, rounded to 3780. The least dpi, 1, gives 39, so
    // the value is never the 0 that would leave the chunk out.
    return TPngDeflate::Encode(bitmap, out, 6, png_uint_32(std::lrint(double(dpi) / 0.0254)));
}

} // namespace velto
