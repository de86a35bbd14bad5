#include "Platform/PngCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace velto {

namespace {

struct TReadState {
    const uint8_t* Data;
    size_t Size;
    size_t Pos;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t length)
{
    auto* state = static_cast<TReadState*>(png_get_io_ptr(png));
    if (length > state->Size - state->Pos)
        png_error(png, "truncated");
    std::memcpy(out, state->Data + state->Pos, length);
    state->Pos += length;
}

void WriteToArray(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

void FlushNothing(png_structp) {}

void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// The functions that run under setjmp hold only trivially destructible locals, so a
// jump out of libpng skips no destructor.
bool ReadHeader(png_structp png, png_infop info, png_uint_32& width, png_uint_32& height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    png_set_expand(png);
    png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == size_t(width) * 4;
}

bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

bool WriteImage(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, png_bytepp rows, int level)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool TPngCodec::IsPng(const QByteArray& data)
{
    return data.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(data.constData()), 0, 8) == 0;
}

std::optional<QSize> TPngCodec::ReadSize(const QByteArray& data)
{
    // Signature, then the IHDR chunk: length 13, type, width and height big-endian.
    if (!IsPng(data) || data.size() < 24 || std::memcmp(data.constData() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    auto be32 = [&](int at) {
        const auto* p = reinterpret_cast<const uint8_t*>(data.constData()) + at;
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    };
    const uint32_t width = be32(16);
    const uint32_t height = be32(20);
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return std::nullopt;
    return QSize(int(width), int(height));
}

std::optional<TGPBitmap> TPngCodec::Decode(const QByteArray& data)
{
    const auto size = ReadSize(data);
    if (!size || !TGPBitmap::IsValidSize(size->width(), size->height()))
        return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    TReadState state{reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()), 0};
    png_set_read_fn(png, &state, ReadFromMemory);
    png_set_user_limits(png, TGPBitmap::MaxSide, TGPBitmap::MaxSide);

    std::optional<TGPBitmap> result;
    png_uint_32 width = 0, height = 0;
    if (ReadHeader(png, info, width, height) && TGPBitmap::IsValidSize(int(width), int(height))) {
        TGPBitmap bitmap{int(width), int(height)};
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = reinterpret_cast<png_bytep>(bitmap.ScanLine(int(y)));
        if (ReadRows(png, rows.data()))
            result = std::move(bitmap);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return result;
}

bool TPngCodec::Encode(const TGPBitmap& bitmap, QByteArray& out, int compressionLevel)
{
    out.clear();
    if (bitmap.IsNull())
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &out, WriteToArray, FlushNothing);
    std::vector<png_bytep> rows(size_t(bitmap.GetHeight()));
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        rows[size_t(y)] = const_cast<png_bytep>(reinterpret_cast<png_const_bytep>(bitmap.ScanLine(y)));
    const bool ok = WriteImage(png, info, png_uint_32(bitmap.GetWidth()), png_uint_32(bitmap.GetHeight()), rows.data(),
                               compressionLevel);
    png_destroy_write_struct(&png, &info);
    if (!ok)
        out.clear();
    return ok;
}

} // namespace velto
