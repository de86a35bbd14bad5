/*
 * Decodes JPEG data to 32-bit bitmaps and encodes bitmaps back through libjpeg. Decoding reads the
 * header first, which settles the scale and the output size, then checks the full size, allocates
 * the bitmap and fills it row by row. Encoding collects the compressed bytes through a custom
 * destination. Library errors come back by longjmp through one shared jump buffer, which each
 * stage re-arms with its own setjmp, so a failing call lands in the function that made it.
 */
#include "Formats/JpegCodec.h"

#include "Formats/DecodeLimits.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace velto {

namespace {

// Pub must stay the first member: the library knows only a pointer to it, and OnError casts that
// pointer back to the whole structure to reach Jump.
struct TErrorManager {
    jpeg_error_mgr Pub;
    jmp_buf Jump;
};

// The library expects its error handler not to return, so this jumps to the setjmp armed last,
// which then returns 1.
void OnError(j_common_ptr info)
{
    longjmp(reinterpret_cast<TErrorManager*>(info->err)->Jump, 1);
}

// Drops the library's warnings and trace output; decoding goes on after a warning.
void OnMessage(j_common_ptr, int) {}

// A progressive file may hold thousands of tiny scans that each cost a pass over the
// whole coefficient buffer; real encoders write a few dozen.
constexpr int MaxScans = 1000;

// The library calls this repeatedly while it works, so scan number 1001 ends the decoding through
// OnError even in the middle of a pass.
void OnProgress(j_common_ptr info)
{
    if (info->is_decompressor) {
        auto* dinfo = reinterpret_cast<j_decompress_ptr>(info);
        if (dinfo->input_scan_number > MaxScans)
            OnError(info);
    }
}

uint8_t Cmyk(uint8_t c, uint8_t k, bool inverted)
{
    // (1 - C)(1 - K); inverted files already store 1 - C and 1 - K.
    const unsigned a = inverted ? c : 255u - c;
    const unsigned b = inverted ? k : 255u - k;
    // Adding 127 rounds to the nearest value: inverted c = 200 and k = 128 give 25727 / 255 = 100.
    return uint8_t((a * b + 127u) / 255u);
}

// Runs under setjmp: only trivially destructible locals; the row buffer and the
// bitmap belong to the caller.
// The smallest n of the decoder's scales n/8 that does not shrink a width x height
// picture below its fit into the box; 8 without a box or when the fit does not shrink.
unsigned ScaleEighths(unsigned width, unsigned height, QSize fitBox)
{
    // The default QSize is invalid and so counts as empty, which selects full size; the zero tests
    // keep the divisions below defined.
    if (fitBox.isEmpty() || width == 0 || height == 0)
        return 8;
    // The tighter side decides. For 4000 x 3000 in a box of 1100 x 1100 the fit is 0.275, 8 times
    // that is 2.2, and the result 3 gives 1500 x 1125.
    const double fit = std::min(double(fitBox.width()) / width, double(fitBox.height()) / height);
    // The small allowance keeps an exact n/8 from rounding up to the next one.
    return unsigned(std::clamp(std::ceil(8.0 * fit - 1e-9), 1.0, 8.0));
}

bool ReadHeader(jpeg_decompress_struct& info, TErrorManager& error, QSize fitBox)
{
    if (setjmp(error.Jump))
        return false;
    jpeg_read_header(&info, TRUE);
    // Has to follow jpeg_read_header, which resets the decompression parameters to their defaults.
    info.scale_num = ScaleEighths(info.image_width, info.image_height, fitBox);
    info.scale_denom = 8;
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        info.out_color_space = JCS_EXT_BGRA;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        // The library turns YCCK into CMYK but not CMYK into RGB, so ReadPixels does that last
        // step itself.
        info.out_color_space = JCS_CMYK;
        break;
    default:
        return false;
    }
    // Fills output_width and output_height before decompression starts, so that Decode can
    // allocate the bitmap from them.
    jpeg_calc_output_dimensions(&info);
    return true;
}

bool ReadPixels(jpeg_decompress_struct& info, TErrorManager& error, TGPBitmap& bitmap, uint8_t* cmykRow)
{
    if (setjmp(error.Jump))
        return false;
    jpeg_start_decompress(&info);
    // Rows are decoded straight into the bitmap's memory, so a different size would write past its
    // lines.
    if (int(info.output_width) != bitmap.GetWidth() || int(info.output_height) != bitmap.GetHeight())
        return false;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    const bool inverted = info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        uint32_t* dst = bitmap.ScanLine(y);
        JSAMPROW row = cmyk ? cmykRow : reinterpret_cast<JSAMPROW>(dst);
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
        if (cmyk) {
            for (int x = 0; x < bitmap.GetWidth(); ++x) {
                const uint8_t* p = cmykRow + size_t(x) * 4;
                const uint32_t r = Cmyk(p[0], p[3], inverted);
                const uint32_t g = Cmyk(p[1], p[3], inverted);
                const uint32_t b = Cmyk(p[2], p[3], inverted);
                dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

// The compressed bytes go to a growing array in blocks of the buffer's size.
struct TDestination {
    // First member for the same reason as in TErrorManager: the callbacks cast info->dest back to
    // TDestination.
    jpeg_destination_mgr Pub;
    QByteArray* Out;
    JOCTET Buffer[16384];
};

void InitDestination(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<TDestination*>(info->dest);
    dest->Pub.next_output_byte = dest->Buffer;
    dest->Pub.free_in_buffer = sizeof(dest->Buffer);
}

// Takes the whole buffer regardless of free_in_buffer, as the library's contract for this callback
// demands; the pointers are then reset for the next block.
boolean EmptyBuffer(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<TDestination*>(info->dest);
    dest->Out->append(reinterpret_cast<const char*>(dest->Buffer), qsizetype(sizeof(dest->Buffer)));
    dest->Pub.next_output_byte = dest->Buffer;
    dest->Pub.free_in_buffer = sizeof(dest->Buffer);
    return TRUE;
}

// Runs from jpeg_finish_compress and appends just the used part: with 16000 bytes free, 384 are
// left to store.
void TermDestination(j_compress_ptr info)
{
    auto* dest = reinterpret_cast<TDestination*>(info->dest);
    dest->Out->append(reinterpret_cast<const char*>(dest->Buffer),
                      qsizetype(sizeof(dest->Buffer) - dest->Pub.free_in_buffer));
}

bool WritePixels(jpeg_compress_struct& info, TErrorManager& error, const TGPBitmap& bitmap, int quality, int dpi)
{
    if (setjmp(error.Jump))
        return false;
    info.image_width = JDIMENSION(bitmap.GetWidth());
    info.image_height = JDIMENSION(bitmap.GetHeight());
    // Memory order of a pixel is blue, green, red, alpha; the fourth byte is skipped.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRA;
    // The defaults depend on the input colour space, so that is set before; quality and density
    // come after, or they would be overwritten.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.write_JFIF_header = TRUE;
    info.density_unit = 1;
    info.X_density = UINT16(dpi);
    info.Y_density = UINT16(dpi);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(bitmap.ScanLine(int(info.next_scanline))));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

bool TJpegCodec::IsJpeg(const QByteArray& data)
{
    return data.size() >= 3 && uint8_t(data[0]) == 0xFF && uint8_t(data[1]) == 0xD8 && uint8_t(data[2]) == 0xFF;
}

std::optional<TGPBitmap> TJpegCodec::Decode(const QByteArray& data, QSize fitBox, QSize* fullSize)
{
    if (!IsJpeg(data))
        return std::nullopt;
    jpeg_decompress_struct info{};
    TErrorManager error{};
    info.err = jpeg_std_error(&error.Pub);
    error.Pub.error_exit = OnError;
    error.Pub.emit_message = OnMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnProgress;
    // Catches a failure of jpeg_create_decompress; destroying the zero-initialised structure is
    // then harmless.
    if (setjmp(error.Jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    // Set after creation, which clears the structure except for a few fields such as err.
    info.progress = &progress;
    // The bytes are not copied, so data must outlive the decompression.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());

    std::optional<TGPBitmap> result;
    // The cap is tested on the full size before any pixel memory is allocated, even if a small
    // scale was chosen.
    if (ReadHeader(info, error, fitBox) && IsImportableSize(info.image_width, info.image_height)) {
        TGPBitmap bitmap(int(info.output_width), int(info.output_height));
        std::vector<uint8_t> cmykRow(size_t(info.output_width) * 4);
        // The BGRA output of libjpeg-turbo sets every alpha byte to 255.
        if (!bitmap.IsNull() && ReadPixels(info, error, bitmap, cmykRow.data()))
            result = std::move(bitmap);
        if (result && fullSize)
            *fullSize = QSize(int(info.image_width), int(info.image_height));
    }
    jpeg_destroy_decompress(&info);
    return result;
}

// On failure out is left empty. The density limit of 65535 is what the 16-bit header fields can
// hold.
bool TJpegCodec::Encode(const TGPBitmap& bitmap, int quality, int dpi, QByteArray& out)
{
    out.clear();
    if (bitmap.IsNull() || quality < 1 || quality > 100 || dpi < 1 || dpi > 65535)
        return false;
    jpeg_compress_struct info{};
    TErrorManager error{};
    info.err = jpeg_std_error(&error.Pub);
    error.Pub.error_exit = OnError;
    error.Pub.emit_message = OnMessage;
    if (setjmp(error.Jump)) {
        jpeg_destroy_compress(&info);
        out.clear();
        return false;
    }
    jpeg_create_compress(&info);
    // Created after jpeg_create_compress, so a jump out of that call cannot skip this object's
    // destructor.
    auto dest = std::make_unique<TDestination>();
    dest->Pub.init_destination = InitDestination;
    dest->Pub.empty_output_buffer = EmptyBuffer;
    dest->Pub.term_destination = TermDestination;
    dest->Out = &out;
    info.dest = &dest->Pub;
    const bool ok = WritePixels(info, error, bitmap, quality, dpi);
    jpeg_destroy_compress(&info);
    if (!ok)
        out.clear();
    return ok;
}

} // namespace velto
