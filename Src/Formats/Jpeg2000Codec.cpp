/*
 * Converts between JPEG 2000 data in memory and ARGB bitmaps through OpenJPEG. The library reaches
 * the bytes only through callbacks, which share a position kept in TMemoryStream for reading and
 * TOutputStream for writing. Decode reads the header, checks canvas, components and tile count,
 * and only then lets the library decode; Convert brings the samples to 8 bits. Encode splits the
 * pixels into four 8-bit planes and compresses them. Both release the OpenJPEG objects by hand at
 * their end, so a new exit in the middle must release them too.
 */
#include "Formats/Jpeg2000Codec.h"

#include "Formats/DecodeLimits.h"

#include <cmath>
#include <cstring>

#include <openjpeg.h>

namespace velto {

namespace {

// A view of the caller's bytes, which must outlive the OpenJPEG stream. The callbacks keep Pos
// between 0 and Size; the unsigned subtraction Size - Pos depends on that.
struct TMemoryStream {
    const uint8_t* Data;
    OPJ_UINT64 Size;
    OPJ_UINT64 Pos;
};

OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T size, void* user)
{
    auto* stream = static_cast<TMemoryStream*>(user);
    // OPJ_SIZE_T(-1) is how OpenJPEG is told that the data has ended. A request that is only
    // partly covered returns the smaller count: 100 bytes asked with 40 left copies 40.
    if (stream->Pos >= stream->Size)
        return OPJ_SIZE_T(-1);
    const OPJ_UINT64 count = std::min<OPJ_UINT64>(size, stream->Size - stream->Pos);
    std::memcpy(buffer, stream->Data + stream->Pos, size_t(count));
    stream->Pos += count;
    return OPJ_SIZE_T(count);
}

OPJ_OFF_T SkipStream(OPJ_OFF_T count, void* user)
{
    auto* stream = static_cast<TMemoryStream*>(user);
    // A backward skip stops at the start and reports the distance really moved: from Pos 10, a
    // count of -25 moves to 0 and returns -10.
    if (count < 0) {
        const OPJ_UINT64 back = std::min<OPJ_UINT64>(OPJ_UINT64(-count), stream->Pos);
        stream->Pos -= back;
        return -OPJ_OFF_T(back);
    }
    const OPJ_UINT64 forward = std::min<OPJ_UINT64>(OPJ_UINT64(count), stream->Size - stream->Pos);
    stream->Pos += forward;
    return OPJ_OFF_T(forward);
}

OPJ_BOOL SeekStream(OPJ_OFF_T offset, void* user)
{
    auto* stream = static_cast<TMemoryStream*>(user);
    // An offset equal to Size is accepted as the end position; the next read then reports the end
    // of the data.
    if (offset < 0 || OPJ_UINT64(offset) > stream->Size)
        return OPJ_FALSE;
    stream->Pos = OPJ_UINT64(offset);
    return OPJ_TRUE;
}

// Swallows the library's messages; failure is known from the return values alone.
void Quiet(const char*, void*) {}

// The encoder seeks back to fill in box lengths, so output goes to a buffer that
// grows on write and can be positioned anywhere inside what was written.
struct TOutputStream {
    QByteArray* Data;
    qsizetype Pos;
};

OPJ_SIZE_T WriteStream(void* buffer, OPJ_SIZE_T size, void* user)
{
    auto* stream = static_cast<TOutputStream*>(user);
    const qsizetype end = stream->Pos + qsizetype(size);
    // The buffer grows only when the write passes its end. Rewriting 4 bytes at position 0 of a
    // 200-byte buffer leaves the size at 200 and the other 196 bytes intact.
    if (end > stream->Data->size())
        stream->Data->resize(end);
    std::memcpy(stream->Data->data() + stream->Pos, buffer, size);
    stream->Pos = end;
    return size;
}

OPJ_OFF_T SkipOutput(OPJ_OFF_T count, void* user)
{
    auto* stream = static_cast<TOutputStream*>(user);
    const qsizetype target = stream->Pos + qsizetype(count);
    // A skip to before the start is refused without moving. One past the end enlarges the buffer,
    // so Pos never lies outside the data.
    if (target < 0)
        return -1;
    if (target > stream->Data->size())
        stream->Data->resize(target);
    stream->Pos = target;
    return count;
}

OPJ_BOOL SeekOutput(OPJ_OFF_T offset, void* user)
{
    auto* stream = static_cast<TOutputStream*>(user);
    if (offset < 0 || qsizetype(offset) > stream->Data->size())
        return OPJ_FALSE;
    stream->Pos = qsizetype(offset);
    return OPJ_TRUE;
}

// Upper limit for tile columns times rows: 64 x 64 is just accepted, 65 x 64 is refused.
constexpr uint64_t MaxTiles = 4096;

// One component's sample at canvas pixel (x, y), taken to 8 bits.
struct TPlane {
    const opj_image_comp_t* Comp = nullptr;
    // Factor from the component's full range to 0..255, and the shift that makes signed samples
    // start at 0. Both are set by Init, which must succeed before At is called.
    double Scale = 1;
    int Offset = 0;

    bool Init(const opj_image_comp_t& comp)
    {
        // These checks protect At, which divides by dx and dy, subtracts 1 from w and h and reads
        // data without testing it.
        if (!comp.data || comp.prec == 0 || comp.prec > 16 || comp.dx == 0 || comp.dy == 0 || comp.w == 0 ||
            comp.h == 0)
            return false;
        Comp = &comp;
        // For 12 bits the highest value is 4095, so 4095 maps to 255 and 2048 to 128 after
        // rounding. A signed 8-bit component gets an offset of 128, which moves -128..127 to
        // 0..255.
        Scale = 255.0 / double((1u << comp.prec) - 1u);
        Offset = comp.sgnd ? 1 << (comp.prec - 1) : 0;
        return true;
    }

    uint32_t At(uint32_t x, uint32_t y) const
    {
        // A subsampled component serves several pixels with one sample: with dx 2, pixels 0 and 1
        // both read column 0. The minimum repeats the last column or row where the plane ends
        // before the canvas does.
        const uint32_t cx = std::min(x / Comp->dx, Comp->w - 1);
        const uint32_t cy = std::min(y / Comp->dy, Comp->h - 1);
        const int64_t raw = int64_t(Comp->data[size_t(cy) * Comp->w + cx]) + Offset;
        const int64_t top = (int64_t(1) << Comp->prec) - 1;
        // Samples outside the declared precision are clamped, or they would spill into
        // neighbouring channels when the pixel is packed: at 8 bits, 260 becomes 255 and -3
        // becomes 0.
        const int64_t clamped = raw < 0 ? 0 : (raw > top ? top : raw);
        if (Comp->prec == 8)
            return uint32_t(clamped);
        return uint32_t(std::lrint(double(clamped) * Scale));
    }
};

bool Convert(const opj_image_t& image, TGPBitmap& bitmap)
{
    const uint32_t count = image.numcomps;
    if (count == 0 || !image.comps)
        return false;
    // The count alone gives the components their roles: 1 is grey, 2 grey and alpha, 3 RGB, 4 RGB
    // and alpha. Without alpha the pixels become opaque. The planes array has room for four, the
    // most this can ask for.
    const bool grey = count < 3;
    const uint32_t colourCount = grey ? 1 : 3;
    const bool alpha = count > colourCount;
    TPlane planes[4];
    for (uint32_t i = 0; i < colourCount + (alpha ? 1 : 0); ++i)
        if (!planes[i].Init(image.comps[i]))
            return false;
    // Component sizes are set by the decoder from the header; every lookup is
    // clamped to them in At.
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            const uint32_t r = planes[0].At(uint32_t(x), uint32_t(y));
            const uint32_t g = grey ? r : planes[1].At(uint32_t(x), uint32_t(y));
            const uint32_t b = grey ? r : planes[2].At(uint32_t(x), uint32_t(y));
            const uint32_t a = alpha ? planes[colourCount].At(uint32_t(x), uint32_t(y)) : 255u;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return true;
}

} // namespace

bool TJpeg2000Codec::IsJp2(const QByteArray& data)
{
    static const char signature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, char(0x87), 0x0A};
    return data.size() >= 12 && std::memcmp(data.constData(), signature, 12) == 0;
}

bool TJpeg2000Codec::IsJ2k(const QByteArray& data)
{
    // A bare codestream starts with the SOC marker, FF 4F, followed directly by SIZ, FF 51.
    return data.size() >= 4 && uint8_t(data[0]) == 0xFF && uint8_t(data[1]) == 0x4F && uint8_t(data[2]) == 0xFF &&
           uint8_t(data[3]) == 0x51;
}

std::optional<TGPBitmap> TJpeg2000Codec::Decode(const QByteArray& data)
{
    const bool jp2 = IsJp2(data);
    if (!jp2 && !IsJ2k(data))
        return std::nullopt;
    opj_codec_t* codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (!codec)
        return std::nullopt;
    opj_set_error_handler(codec, Quiet, nullptr);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_info_handler(codec, Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    std::optional<TGPBitmap> result;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    TMemoryStream memory{reinterpret_cast<const uint8_t*>(data.constData()), OPJ_UINT64(data.size()), 0};
    if (opj_setup_decoder(codec, &parameters) && (stream = opj_stream_create(64 * 1024, OPJ_TRUE))) {
        // The null argument is the release callback: the stream object lives on this function's
        // stack, so the library must not free it.
        opj_stream_set_user_data(stream, &memory, nullptr);
        // Tells the library how many bytes there are in all, which it needs to work out how many
        // remain.
        opj_stream_set_user_data_length(stream, memory.Size);
        opj_stream_set_read_function(stream, ReadStream);
        opj_stream_set_skip_function(stream, SkipStream);
        opj_stream_set_seek_function(stream, SeekStream);
        // The canvas is the area between two corners with unsigned coordinates. Testing their
        // order first guarantees that the width and height below are positive.
        if (opj_read_header(stream, codec, &image) && image && image->x1 > image->x0 && image->y1 > image->y0) {
            const int64_t width = int64_t(image->x1) - image->x0;
            const int64_t height = int64_t(image->y1) - image->y0;
            bool sane = IsImportableSize(width, height) && image->numcomps > 0 && image->numcomps <= 4;
            // Each component must itself be a reasonable plane before the decoder
            // allocates it.
            for (uint32_t i = 0; sane && i < image->numcomps; ++i) {
                const opj_image_comp_t& comp = image->comps[i];
                sane = comp.dx > 0 && comp.dy > 0 && comp.prec > 0 && comp.prec <= 16;
            }
            // Tiny tiles over a large canvas cost a pass each however few bytes the
            // file holds; real encoders use few, large tiles.
            if (sane) {
                opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
                // The first factor is widened to 64 bits before multiplying, so a huge tile grid
                // cannot wrap round to a small product and pass.
                sane = info && uint64_t(info->tw) * info->th <= MaxTiles;
                opj_destroy_cstr_info(&info);
            }
            // A failure while finishing discards the picture too, so the caller gets either a
            // fully decoded bitmap or none.
            if (sane && opj_decode(codec, stream, image) && opj_end_decompress(codec, stream)) {
                TGPBitmap bitmap{int(width), int(height)};
                if (!bitmap.IsNull() && Convert(*image, bitmap))
                    result = std::move(bitmap);
            }
        }
    }
    // Every failure after the codec was created arrives here. The image and stream pointers start
    // as null, so only what was really created is destroyed.
    if (image)
        opj_image_destroy(image);
    if (stream)
        opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    return result;
}

bool TJpeg2000Codec::Encode(const TGPBitmap& bitmap, QByteArray& out)
{
    return Encode(bitmap, TEncodeOptions(), out);
}

bool TJpeg2000Codec::Encode(const TGPBitmap& bitmap, const TEncodeOptions& options, QByteArray& out)
{
    // Cleared before the arguments are checked, so a false return always leaves the output empty.
    out.clear();
    if (bitmap.IsNull() || options.Quality < 1 || options.Quality > 100)
        return false;
    const auto width = OPJ_UINT32(bitmap.GetWidth());
    const auto height = OPJ_UINT32(bitmap.GetHeight());
    opj_image_cmptparm_t components[4] = {};
    for (opj_image_cmptparm_t& component : components) {
        component.dx = 1;
        component.dy = 1;
        component.w = width;
        component.h = height;
        component.prec = 8;
        component.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(4, components, OPJ_CLRSPC_SRGB);
    if (!image)
        return false;
    // Creating the image sets up its planes but not its extent. The near corner stays at 0, and
    // without the far corner the encoder would see an empty area.
    image->x1 = width;
    image->y1 = height;
    for (OPJ_UINT32 y = 0; y < height; ++y) {
        const uint32_t* row = bitmap.ScanLine(int(y));
        for (OPJ_UINT32 x = 0; x < width; ++x) {
            const size_t at = size_t(y) * width + x;
            // Each plane takes one byte of the pixel: 0x80FF4020 gives 255, 64 and 32 for the
            // colours and 128 for alpha.
            image->comps[0].data[at] = OPJ_INT32((row[x] >> 16) & 0xFF);
            image->comps[1].data[at] = OPJ_INT32((row[x] >> 8) & 0xFF);
            image->comps[2].data[at] = OPJ_INT32(row[x] & 0xFF);
            image->comps[3].data[at] = OPJ_INT32(row[x] >> 24);
        }
    }
    // Marks the fourth component as opacity rather than another colour.
    image->comps[3].alpha = 1;

    bool ok = false;
    opj_codec_t* codec = opj_create_compress(options.CodeStream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
    opj_stream_t* stream = nullptr;
    TOutputStream output{&out, 0};
    if (codec) {
        opj_set_error_handler(codec, Quiet, nullptr);
        opj_set_warning_handler(codec, Quiet, nullptr);
        opj_set_info_handler(codec, Quiet, nullptr);
        opj_cparameters_t parameters;
        opj_set_default_encoder_parameters(&parameters);
        parameters.tcp_numlayers = 1;
        // Makes the encoder allocate by compression ratio, which is what tcp_rates holds.
        parameters.cp_disto_alloc = 1;
        if (options.Lossless) {
            // A ratio of 0 asks for no loss, and the default reversible transform stays in use.
            parameters.tcp_rates[0] = 0;
        } else {
            parameters.irreversible = 1;
            // Quality becomes a compression ratio: 100 gives 1, 50 gives 2 and 1 gives 100. Even
            // at 100 the irreversible transform is used, so exact pixels need the Lossless option.
            parameters.tcp_rates[0] = 100.0f / float(options.Quality);
        }
        // The default number of resolutions needs sides of at least 32 pixels; smaller
        // pictures get as many as their size allows.
        const OPJ_UINT32 shortSide = std::min(width, height);
        // Each further resolution halves the sides, and the short one must keep at least 1 pixel.
        // With the default of 6, a side of 20 gives 20 >> 5 = 0, so the number drops to 5, where
        // 20 >> 4 = 1.
        while (parameters.numresolution > 1 && (shortSide >> (parameters.numresolution - 1)) == 0)
            --parameters.numresolution;
        if (opj_setup_encoder(codec, &parameters, image) && (stream = opj_stream_create(64 * 1024, OPJ_FALSE))) {
            opj_stream_set_user_data(stream, &output, nullptr);
            opj_stream_set_write_function(stream, WriteStream);
            opj_stream_set_skip_function(stream, SkipOutput);
            opj_stream_set_seek_function(stream, SeekOutput);
            // The three calls must run in this order, and the last one completes the file. If one
            // fails, the bytes already written are cleared below.
            ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                 opj_end_compress(codec, stream);
        }
    }
    if (stream)
        opj_stream_destroy(stream);
    if (codec)
        opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok)
        out.clear();
    return ok;
}

} // namespace velto
