/*
 * Decodes and encodes TIFF pictures in memory through libtiff, whose file access goes to callbacks
 * over a byte array. Decode first tries ReadSamples, which handles plain 8-bit layouts itself, and
 * turns to libtiff's RGBA conversion in ReadRgba only when that reports the layout as unsupported.
 * Encode writes one LZW compressed RGBA picture with WriteDirectory. Bitmap pixels are 0xAARRGGBB
 * with colours not multiplied by alpha. The callbacks keep pointers to local structs and the
 * caller's array, so these must live until TIFFClose.
 */
#include "Formats/TiffCodec.h"

#include "Formats/DecodeLimits.h"

#include <cstring>
#include <limits>
#include <vector>

#include <tiffio.h>

namespace velto {

namespace {

// The file being read: a view of the caller's bytes, which it does not own, and the read position.
struct TMemoryFile {
    const uint8_t* Data;
    toff_t Size;
    toff_t Pos;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<TMemoryFile*>(handle);
    if (size <= 0 || file->Pos >= file->Size)
        return 0;
    // A read across the end is shortened to what is left: with 10 bytes remaining, a request for
    // 64 copies and returns 10.
    const toff_t count = std::min<toff_t>(toff_t(size), file->Size - file->Pos);
    std::memcpy(buffer, file->Data + file->Pos, size_t(count));
    file->Pos += count;
    return tmsize_t(count);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t)
{
    // Reading never changes the data, so a write reports that nothing was stored.
    return 0;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<TMemoryFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = file->Pos;
    else if (whence == SEEK_END)
        base = file->Size;
    // Offsets are unsigned here; a seek before the start wraps and is refused.
    const toff_t target = base + offset;
    if (target < base && whence != SEEK_SET)
        return toff_t(-1);
    file->Pos = target;
    return target;
}

int CloseProc(thandle_t)
{
    // Nothing is released here, since the bytes belong to the caller; 0 tells libtiff that closing
    // succeeded.
    return 0;
}
toff_t SizeProc(thandle_t handle)
{
    return static_cast<TMemoryFile*>(handle)->Size;
}
int MapProc(thandle_t, void**, toff_t*)
{
    // Returning 0 says the file cannot be mapped, which keeps libtiff on the read and seek
    // callbacks.
    return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}
int QuietHandler(TIFF*, void*, const char*, const char*, va_list)
{
    // A nonzero result marks the message as handled, so libtiff does not pass it on to its global
    // handlers.
    return 1;
}

uint8_t Unpremultiply(unsigned value, unsigned alpha)
{
    if (alpha == 0)
        return 0;
    // Half of alpha is added to round to nearest: value 64 at alpha 128 gives (16320 + 64) / 128 =
    // 128. A value above its alpha, which correct premultiplied data does not have, would exceed
    // 255 and is clamped below.
    const unsigned v = (value * 255u + alpha / 2u) / alpha;
    return uint8_t(v > 255u ? 255u : v);
}

// The file being written: a growing array that libtiff may seek in and read back.
struct TOutputFile {
    QByteArray* Data;
    toff_t Pos;
};

tmsize_t OutputRead(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<TOutputFile*>(handle);
    const auto length = toff_t(file->Data->size());
    if (size <= 0 || file->Pos >= length)
        return 0;
    const toff_t count = std::min<toff_t>(toff_t(size), length - file->Pos);
    std::memcpy(buffer, file->Data->constData() + file->Pos, size_t(count));
    file->Pos += count;
    return tmsize_t(count);
}

tmsize_t OutputWrite(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<TOutputFile*>(handle);
    if (size < 0)
        return 0;
    const toff_t end = file->Pos + toff_t(size);
    // The limit keeps the size within what QByteArray can index. Returning 0 makes the write fail
    // in libtiff.
    if (end > toff_t(std::numeric_limits<qsizetype>::max()) / 2)
        return 0;
    // The array grows only when the write passes its end; a write inside it, such as libtiff
    // filling in an offset later, replaces bytes in place. Growing can move the storage, so the
    // struct holds a position and not a pointer into the data.
    if (end > toff_t(file->Data->size()))
        file->Data->resize(qsizetype(end));
    std::memcpy(file->Data->data() + file->Pos, buffer, size_t(size));
    file->Pos = end;
    return size;
}

toff_t OutputSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<TOutputFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = file->Pos;
    else if (whence == SEEK_END)
        base = toff_t(file->Data->size());
    const toff_t target = base + offset;
    if (target < base && whence != SEEK_SET)
        return toff_t(-1);
    file->Pos = target;
    return target;
}

toff_t OutputSize(thandle_t handle)
{
    return toff_t(static_cast<TOutputFile*>(handle)->Data->size());
}

bool WriteDirectory(TIFF* tiff, const TGPBitmap& bitmap, int dpi)
{
    const auto width = uint32_t(bitmap.GetWidth());
    const auto height = uint32_t(bitmap.GetHeight());
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    // The order matters: the conditions run from left to right, and TIFFDefaultStripSize at the
    // end derives its row count from the line size, which needs width, sample count and depth to
    // be set.
    if (!TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width) || !TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height) ||
        !TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) || !TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4) ||
        !TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) ||
        !TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) ||
        !TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra) ||
        !TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW) ||
        !TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(dpi)) || !TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(dpi)) ||
        !TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) ||
        !TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0)))
        return false;
    std::vector<uint8_t> row(size_t(width) * 4);
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* src = bitmap.ScanLine(int(y));
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = row.data() + size_t(x) * 4;
            // The file stores bytes as red, green, blue, alpha: pixel 0x80FF4000 becomes FF 40 00
            // 80. Alpha is declared unassociated above, so the colours go out as they are.
            p[0] = uint8_t(src[x] >> 16);
            p[1] = uint8_t(src[x] >> 8);
            p[2] = uint8_t(src[x]);
            p[3] = uint8_t(src[x] >> 24);
        }
        if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0)
            return false;
    }
    return TIFFWriteDirectory(tiff) != 0;
}

// Unsupported means that no pixel was read and ReadRgba may still try; Failed ends the decoding.
enum class TReadResult { Unsupported, Failed, Done };

// 8-bit contiguous RGB(A) or grey(+alpha) in strips, read scan line by scan line.
TReadResult ReadSamples(TIFF* tiff, TGPBitmap& bitmap)
{
    uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG;
    // A missing depth or sample count takes the TIFF default, but a missing photometric tag has
    // none and leaves the picture to ReadRgba.
    if (!TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits) ||
        !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) ||
        !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return TReadResult::Unsupported;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const int colourSamples = grey ? 1 : 3;
    if (bits != 8 || planar != PLANARCONFIG_CONTIG || TIFFIsTiled(tiff) || samples < colourSamples ||
        (!grey && photometric != PHOTOMETRIC_RGB))
        return TReadResult::Unsupported;
    // The first sample after the colours is used as alpha whatever its declared type; further ones
    // are skipped by the pixel stride. Only the associated type has its colours divided by alpha.
    const bool hasAlpha = samples > colourSamples;
    const bool associated = hasAlpha && extraCount > 0 && extraTypes && extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    const tmsize_t lineSize = TIFFScanlineSize(tiff);
    const int width = bitmap.GetWidth();
    // Guards the pixel loop, which reads width * samples bytes of each line: 100 pixels of 4
    // samples need at least 400.
    if (lineSize < tmsize_t(width) * samples)
        return TReadResult::Unsupported;
    std::vector<uint8_t> line(static_cast<size_t>(lineSize));
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        // Lines are read in order from 0, as compressed strips cannot in general be entered at an
        // arbitrary line.
        if (TIFFReadScanline(tiff, line.data(), uint32_t(y), 0) < 0)
            return TReadResult::Failed;
        uint32_t* dst = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = line.data() + size_t(x) * samples;
            unsigned r, g, b;
            if (grey) {
                // White is zero in this variant, so the value is inverted: 0 becomes 255.
                r = g = b = photometric == PHOTOMETRIC_MINISWHITE ? 255u - p[0] : p[0];
            } else {
                r = p[0];
                g = p[1];
                b = p[2];
            }
            const unsigned a = hasAlpha ? p[colourSamples] : 255u;
            if (associated) {
                r = Unpremultiply(r, a);
                g = Unpremultiply(g, a);
                b = Unpremultiply(b, a);
            }
            dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return TReadResult::Done;
}

// libtiff's RGBA conversion hands out alpha premultiplied; it is undone here.
bool ReadRgba(TIFF* tiff, TGPBitmap& bitmap)
{
    // libtiff writes the reason for a refusal here and expects room for 1024 characters; the text
    // is not used.
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff, message))
        return false;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    std::vector<uint32_t> raster(size_t(width) * size_t(height));
    // Rows as stored, the orientation tag not applied, as the sample road reads them.
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    // The final 0 asks libtiff not to stop at the first read error, whereas ReadSamples gives up
    // on the first bad line.
    if (!TIFFReadRGBAImageOriented(tiff, uint32_t(width), uint32_t(height), raster.data(), orientation, 0))
        return false;
    for (int y = 0; y < height; ++y) {
        const uint32_t* src = raster.data() + size_t(y) * size_t(width);
        uint32_t* dst = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            // libtiff packs these pixels with red in the lowest byte, so they are taken apart with
            // its macros and put together again in the bitmap's order.
            const unsigned a = TIFFGetA(p);
            unsigned r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
            if (a != 255u) {
                r = Unpremultiply(r, a);
                g = Unpremultiply(g, a);
                b = Unpremultiply(b, a);
            }
            dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return true;
}

} // namespace

bool TTiffCodec::IsTiff(const QByteArray& data)
{
    // The explicit length 4 is needed because the signatures contain a zero byte, where QByteArray
    // would otherwise end the string. The forms with "+" are BigTIFF.
    return data.size() >= 4 && (data.startsWith(QByteArray("II*\0", 4)) || data.startsWith(QByteArray("MM\0*", 4)) ||
                                data.startsWith(QByteArray("II+\0", 4)) || data.startsWith(QByteArray("MM\0+", 4)));
}

std::optional<TGPBitmap> TTiffCodec::Decode(const QByteArray& data)
{
    if (!IsTiff(data))
        return std::nullopt;
    TMemoryFile file{reinterpret_cast<const uint8_t*>(data.constData()), toff_t(data.size()), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return std::nullopt;
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
    // Caps one allocation by libtiff at 256 MiB, so damaged tags cannot make it request more in
    // one piece.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(256) << 20);
    TIFF* tiff = TIFFClientOpenExt("memory", "rm", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                   UnmapProc, options);
    // libtiff has copied the settings by now, so the options are freed whether or not the open
    // succeeded.
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return std::nullopt;
    std::optional<TGPBitmap> result;
    uint32_t width = 0, height = 0;
    // The size is checked before the bitmap is allocated and before the unsigned values are cast
    // to int. Only the first picture of the file is looked at.
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) &&
        IsImportableSize(width, height)) {
        TGPBitmap bitmap{int(width), int(height)};
        if (!bitmap.IsNull()) {
            TReadResult read = ReadSamples(tiff, bitmap);
            if (read == TReadResult::Unsupported)
                read = ReadRgba(tiff, bitmap) ? TReadResult::Done : TReadResult::Failed;
            // A bitmap left half filled by a failed read is dropped, and the result stays empty.
            if (read == TReadResult::Done)
                result = std::move(bitmap);
        }
    }
    TIFFClose(tiff);
    return result;
}

bool TTiffCodec::Encode(const TGPBitmap& bitmap, int dpi, QByteArray& out)
{
    out.clear();
    if (bitmap.IsNull() || dpi < 1)
        return false;
    TOutputFile file{&out, 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
    // Mode "w" creates a new file and "l" fixes its byte order as little-endian on every platform.
    TIFF* tiff = TIFFClientOpenExt("memory", "wl", &file, OutputRead, OutputWrite, OutputSeek, CloseProc, OutputSize,
                                   MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return false;
    const bool ok = WriteDirectory(tiff, bitmap, dpi);
    // Closing may still write through the callbacks into out, so clearing it after a failure has
    // to come later.
    TIFFClose(tiff);
    if (!ok)
        out.clear();
    return ok;
}

} // namespace velto
