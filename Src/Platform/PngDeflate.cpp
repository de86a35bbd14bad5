#include "Platform/PngDeflate.h"

#include "Platform/ByteOrder.h"
#include "Platform/ParallelRows.h"

#include <libdeflate.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace velto {

namespace {

constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int MaxLevel = 12;

struct TCompressorRelease {
    void operator()(libdeflate_compressor* compressor) const { libdeflate_free_compressor(compressor); }
};
struct TDecompressorRelease {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// One compressor per level and one decompressor per thread: allocating them costs more
// than compressing an icon frame.
libdeflate_compressor* Compressor(int level)
{
    thread_local std::array<std::unique_ptr<libdeflate_compressor, TCompressorRelease>, MaxLevel + 1> compressors;
    auto& compressor = compressors[size_t(level)];
    if (!compressor)
        compressor.reset(libdeflate_alloc_compressor(level));
    return compressor.get();
}

libdeflate_decompressor* Decompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, TDecompressorRelease> decompressor{
        libdeflate_alloc_decompressor()};
    return decompressor.get();
}

void AppendChunk(QByteArray& out, const char* type, const uint8_t* data, size_t size)
{
    PutBe32(out, uint32_t(size));
    const qsizetype typeAt = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), qsizetype(size));
    PutBe32(out, uint32_t(libdeflate_crc32(0, out.constData() + typeAt, size + 4)));
}

uint8_t Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// One byte of a row filtered by Filter, from its left (a), upper (b) and upper-left (c)
// neighbours. Written without branches, so the row loops below run in vector lanes.
template <int Filter> inline uint8_t FilterByte(int x, int a, int b, int c)
{
    if constexpr (Filter == 0)
        return uint8_t(x);
    else if constexpr (Filter == 1)
        return uint8_t(x - a);
    else if constexpr (Filter == 2)
        return uint8_t(x - b);
    else if constexpr (Filter == 3)
        return uint8_t(x - ((a + b) >> 1));
    else {
        // The Paeth predictor: p = a + b - c, so p - a = b - c, p - b = a - c.
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        const int predicted = (pa <= pb) & (pa <= pc) ? a : pb <= pc ? b : c;
        return uint8_t(x - predicted);
    }
}

// The row filtered by Filter into out, bpp bytes to a pixel; the first pixel has no
// left neighbours.
template <int Filter, size_t bpp> void FilterInto(const uint8_t* row, const uint8_t* up, size_t bytes, uint8_t* out)
{
    const size_t head = bytes < bpp ? bytes : bpp;
    for (size_t x = 0; x < head; ++x)
        out[x] = FilterByte<Filter>(row[x], 0, up[x], 0);
    for (size_t x = bpp; x < bytes; ++x)
        out[x] = FilterByte<Filter>(row[x], row[x - bpp], up[x], up[x - bpp]);
}

// The sum of the bytes taken as signed: v below 128, 256 - v above.
uint64_t SignedSum(const uint8_t* bytes, size_t count)
{
    uint64_t sum = 0;
    // A block's sum stays below 2^32 however wide the row.
    constexpr size_t block = size_t(1) << 20;
    for (size_t start = 0; start < count; start += block) {
        const size_t end = count - start < block ? count : start + block;
        uint32_t part = 0;
        for (size_t x = start; x < end; ++x) {
            const uint32_t v = bytes[x];
            part += v < 256 - v ? v : 256 - v;
        }
        sum += part;
    }
    return sum;
}

// The filter of the least sum of the filtered bytes taken as signed, the first of
// equal sums: the rule libpng's writer uses, so files keep the sizes they had.
// trial holds five rows.
template <size_t bpp> void FilterRow(const uint8_t* row, const uint8_t* up, size_t bytes, uint8_t* out, uint8_t* trial)
{
    FilterInto<0, bpp>(row, up, bytes, trial);
    FilterInto<1, bpp>(row, up, bytes, trial + bytes);
    FilterInto<2, bpp>(row, up, bytes, trial + 2 * bytes);
    FilterInto<3, bpp>(row, up, bytes, trial + 3 * bytes);
    FilterInto<4, bpp>(row, up, bytes, trial + 4 * bytes);
    int best = 0;
    uint64_t bestSum = UINT64_MAX;
    for (int filter = 0; filter < 5; ++filter) {
        const uint64_t sum = SignedSum(trial + size_t(filter) * bytes, bytes);
        if (sum < bestSum) {
            bestSum = sum;
            best = filter;
        }
    }
    out[0] = uint8_t(best);
    std::memcpy(out + 1, trial + size_t(best) * bytes, bytes);
}

bool Unfilter(uint8_t* data, size_t rows, size_t bytes, size_t bpp)
{
    const std::vector<uint8_t> zeros(bytes, 0);
    const uint8_t* up = zeros.data();
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t filter = data[y * (bytes + 1)];
        uint8_t* row = data + y * (bytes + 1) + 1;
        switch (filter) {
        case 0:
            break;
        case 1:
            for (size_t x = bpp; x < bytes; ++x)
                row[x] = uint8_t(row[x] + row[x - bpp]);
            break;
        case 2:
            for (size_t x = 0; x < bytes; ++x)
                row[x] = uint8_t(row[x] + up[x]);
            break;
        case 3:
            for (size_t x = 0; x < bpp; ++x)
                row[x] = uint8_t(row[x] + (up[x] >> 1));
            for (size_t x = bpp; x < bytes; ++x)
                row[x] = uint8_t(row[x] + ((row[x - bpp] + up[x]) >> 1));
            break;
        case 4:
            for (size_t x = 0; x < bpp; ++x)
                row[x] = uint8_t(row[x] + up[x]);
            for (size_t x = bpp; x < bytes; ++x)
                row[x] = uint8_t(row[x] + Paeth(row[x - bpp], up[x], up[x - bpp]));
            break;
        default:
            return false;
        }
        up = row;
    }
    return true;
}

struct TChunk {
    uint32_t Length;
    const uint8_t* Type;
    const uint8_t* Data;
};

// The chunk at pos when it lies whole in the data and its checksum is right.
std::optional<TChunk> ChunkAt(const uint8_t* data, size_t size, size_t pos)
{
    if (size - pos < 12)
        return std::nullopt;
    const uint32_t length = Be32(data + pos);
    if (length > 0x7FFFFFFFu || size - pos - 12 < length)
        return std::nullopt;
    const uint8_t* type = data + pos + 4;
    if (libdeflate_crc32(0, type, length + 4) != Be32(type + 4 + length))
        return std::nullopt;
    return TChunk{length, type, type + 4};
}

bool IsType(const TChunk& chunk, const char* type)
{
    return std::memcmp(chunk.Type, type, 4) == 0;
}

} // namespace

bool TPngDeflate::Encode(const TGPBitmap& bitmap, QByteArray& out, int level, uint32_t pixelsPerMetre,
                         TPngChannels channels)
{
    out.clear();
    if (bitmap.IsNull() || level < 0 || level > MaxLevel)
        return false;
    libdeflate_compressor* compressor = Compressor(level);
    if (!compressor)
        return false;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    const size_t bpp = channels == TPngChannels::pcRgba ? 4 : channels == TPngChannels::pcRgb ? 3 : 1;
    const size_t bytes = size_t(width) * bpp;
    std::vector<uint8_t> filtered(size_t(height) * (bytes + 1));
    // The channels of one row in PNG order.
    const auto unpack = [&](int y, uint8_t* raw) {
        const auto* pixels = reinterpret_cast<const uint8_t*>(bitmap.ScanLine(y));
        switch (channels) {
        case TPngChannels::pcRgba:
            for (size_t x = 0; x < bytes; x += 4) {
                raw[x] = pixels[x + 2];
                raw[x + 1] = pixels[x + 1];
                raw[x + 2] = pixels[x];
                raw[x + 3] = pixels[x + 3];
            }
            break;
        case TPngChannels::pcRgb:
            for (size_t x = 0; x < bytes; x += 3, pixels += 4) {
                raw[x] = pixels[2];
                raw[x + 1] = pixels[1];
                raw[x + 2] = pixels[0];
            }
            break;
        case TPngChannels::pcGrey:
            for (size_t x = 0; x < bytes; ++x)
                raw[x] = pixels[4 * x + 2];
            break;
        }
    };
    // A row's filter looks at the row above only, so bands of rows filter at once, each
    // starting from the unfiltered row above its first.
    ParallelRows(height, width, [&](int First, int Last) {
        std::vector<uint8_t> raw(bytes), up(bytes, 0), trial(5 * bytes);
        if (First > 0)
            unpack(First - 1, up.data());
        for (int y = First; y < Last; ++y) {
            unpack(y, raw.data());
            uint8_t* const into = filtered.data() + size_t(y) * (bytes + 1);
            switch (channels) {
            case TPngChannels::pcRgba:
                FilterRow<4>(raw.data(), up.data(), bytes, into, trial.data());
                break;
            case TPngChannels::pcRgb:
                FilterRow<3>(raw.data(), up.data(), bytes, into, trial.data());
                break;
            case TPngChannels::pcGrey:
                FilterRow<1>(raw.data(), up.data(), bytes, into, trial.data());
                break;
            }
            raw.swap(up);
        }
    });
    std::vector<uint8_t> compressed(libdeflate_zlib_compress_bound(compressor, filtered.size()));
    const size_t compressedSize =
        libdeflate_zlib_compress(compressor, filtered.data(), filtered.size(), compressed.data(), compressed.size());
    if (compressedSize == 0 || compressedSize > 0x7FFFFFFFu)
        return false;

    out.reserve(qsizetype(compressedSize + 80));
    out.append(reinterpret_cast<const char*>(Signature), 8);
    uint8_t header[13] = {};
    SetBe32(header, uint32_t(width));
    SetBe32(header + 4, uint32_t(height));
    header[8] = 8;
    header[9] = channels == TPngChannels::pcRgba ? 6 : channels == TPngChannels::pcRgb ? 2 : 0;
    AppendChunk(out, "IHDR", header, sizeof header);
    if (pixelsPerMetre != 0) {
        uint8_t physical[9] = {};
        SetBe32(physical, pixelsPerMetre);
        SetBe32(physical + 4, pixelsPerMetre);
        physical[8] = 1;
        AppendChunk(out, "pHYs", physical, sizeof physical);
    }
    AppendChunk(out, "IDAT", compressed.data(), compressedSize);
    AppendChunk(out, "IEND", nullptr, 0);
    return true;
}

std::optional<TGPBitmap> TPngDeflate::Decode(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    const size_t size = size_t(data.size());
    if (size < 8 || std::memcmp(bytes, Signature, 8) != 0)
        return std::nullopt;
    const auto header = ChunkAt(bytes, size, 8);
    if (!header || !IsType(*header, "IHDR") || header->Length != 13)
        return std::nullopt;
    const uint32_t width = Be32(header->Data);
    const uint32_t height = Be32(header->Data + 4);
    const uint8_t depth = header->Data[8], colorType = header->Data[9];
    if (width > uint32_t(TGPBitmap::MaxSide) || height > uint32_t(TGPBitmap::MaxSide) ||
        !TGPBitmap::IsValidSize(int(width), int(height)) || depth != 8 || (colorType != 2 && colorType != 6) ||
        header->Data[10] != 0 || header->Data[11] != 0 || header->Data[12] != 0)
        return std::nullopt;

    // Ancillary chunks and a suggested palette leave the pixels as they are; a
    // transparency chunk, an unknown critical chunk or a broken one sends the file to
    // the general reader.
    std::vector<uint8_t> compressed;
    bool seenPalette = false, inImage = false, imageDone = false, ended = false;
    for (size_t pos = 8 + 12 + 13; !ended;) {
        const auto chunk = ChunkAt(bytes, size, pos);
        if (!chunk)
            return std::nullopt;
        pos += 12 + size_t(chunk->Length);
        if (IsType(*chunk, "IDAT")) {
            if (imageDone)
                return std::nullopt;
            inImage = true;
            compressed.insert(compressed.end(), chunk->Data, chunk->Data + chunk->Length);
            continue;
        }
        imageDone = inImage;
        if (IsType(*chunk, "IEND")) {
            ended = true;
        } else if (IsType(*chunk, "PLTE")) {
            if (seenPalette || inImage)
                return std::nullopt;
            seenPalette = true;
        } else if ((chunk->Type[0] & 0x20) == 0 || IsType(*chunk, "tRNS")) {
            return std::nullopt;
        }
    }
    if (!inImage || compressed.size() < 2)
        return std::nullopt;

    const size_t bpp = colorType == 6 ? 4 : 3;
    const size_t rowBytes = size_t(width) * bpp;
    const size_t rawSize = size_t(height) * (rowBytes + 1);
    // A stream that names a window smaller than 32 KB may only reach back that far;
    // libdeflate does not check, so such a stream must be short enough not to need it.
    const unsigned windowBits = (compressed[0] >> 4) + 8;
    if (windowBits > 15 || (windowBits < 15 && rawSize > (size_t(1) << windowBits)))
        return std::nullopt;
    std::vector<uint8_t> raw(rawSize);
    if (libdeflate_zlib_decompress(Decompressor(), compressed.data(), compressed.size(), raw.data(), rawSize,
                                   nullptr) != LIBDEFLATE_SUCCESS ||
        !Unfilter(raw.data(), height, rowBytes, bpp))
        return std::nullopt;

    TGPBitmap bitmap{int(width), int(height)};
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = raw.data() + size_t(y) * (rowBytes + 1) + 1;
        auto* pixels = reinterpret_cast<uint8_t*>(bitmap.ScanLine(int(y)));
        for (uint32_t x = 0; x < width; ++x, row += bpp, pixels += 4) {
            pixels[0] = row[2];
            pixels[1] = row[1];
            pixels[2] = row[0];
            pixels[3] = bpp == 4 ? row[3] : 0xFF;
        }
    }
    return bitmap;
}

} // namespace velto
