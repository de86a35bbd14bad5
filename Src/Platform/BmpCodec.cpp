/*
 * Converts between BMP files and 32-bit bitmaps with alpha in the top byte. For reading,
 * ReadHeader brings the header variants into one THeader and refuses combinations the decoder does
 * not handle; Decode then loads the palette and either unpacks run-length data or reads
 * fixed-stride rows. For writing, the three encoders share PutHeaders and StrideOf and append
 * their rows bottom to top, since the header they write has a positive height. No state is kept
 * between calls.
 */
#include "Platform/BmpCodec.h"

#include "Platform/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace velto {

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;
constexpr int32_t PixelsPerMetre = 3780;            // 96 dots per inch
constexpr uint32_t OutsideThePalette = 0xFF000000u; // an index past the table shows black

// A colour channel described by a bit mask, widened to 8 bits by repeating its bits
// (as Windows does: 5-bit 3 becomes 24) or narrowed by dropping the lowest.
struct TChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;

    // For mask 0x07E0 Shift is 5 and Bits is 6. An empty mask leaves Bits at 0, and Get then
    // returns 0 for that channel.
    explicit TChannel(uint32_t mask) : Mask(mask)
    {
        if (mask != 0) {
            Shift = std::countr_zero(mask);
            Bits = std::bit_width(mask >> Shift);
        }
    }
    uint32_t Get(uint32_t pixel) const
    {
        if (Bits == 0)
            return 0;
        const uint32_t v = (pixel & Mask) >> Shift;
        // A 10-bit channel loses its lowest two bits here: 1023 >> 2 is 255.
        if (Bits >= 8)
            return (v >> (Bits - 8)) & 0xFF;
        // Copies of the value are laid down from the top bit until 8 bits are full. For 5 bits the
        // shifts are 3 and -2: 31 gives 248 | 7 = 255, so full intensity stays full. A single bit
        // is repeated eight times, giving 0 or 255.
        uint32_t result = 0;
        for (int shift = 8 - Bits; shift > -Bits; shift -= Bits)
            result |= shift >= 0 ? v << shift : v >> -shift;
        return result & 0xFF;
    }
};

// Header facts in one form, whichever header size the file has. Sizes, depth and compression have
// been checked when ReadHeader returns it; PixelOffset has not, and Decode tests it before use.
struct THeader {
    int Width = 0;
    int Height = 0; // absolute
    bool TopDown = false;
    int BitCount = 0;
    uint32_t Compression = BI_RGB;
    uint32_t ColorsUsed = 0;
    int HeaderSize = 0;
    uint32_t Masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    bool HasMasks = false;
    bool HasAlphaMask = false;
    qsizetype TableOffset = 0; // palette or masks after a 40-byte header
    uint32_t PixelOffset = 0;
};

// Reads and checks the headers without looking at palette or pixels, so ReadSize can answer from
// the start of a file alone.
std::optional<THeader> ReadHeader(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    const qsizetype size = data.size();
    // 26 bytes cover the file header and the smallest info header, so the 12-byte branch needs no
    // length check of its own.
    if (size < FileHeaderSize + 12 || p[0] != 'B' || p[1] != 'M')
        return std::nullopt;
    THeader h;
    h.PixelOffset = Le32(p + 10);
    h.HeaderSize = int(Le32(p + 14));
    const uint8_t* info = p + FileHeaderSize;
    // This old header has unsigned 16-bit sizes and no compression field, so such a file stays
    // bottom-up and uncompressed. Its palette entries take 3 bytes instead of 4.
    if (h.HeaderSize == 12) {
        h.Width = Le16(info + 4);
        h.Height = Le16(info + 6);
        h.BitCount = Le16(info + 10);
    } else if (h.HeaderSize == 40 || h.HeaderSize == 52 || h.HeaderSize == 56 || h.HeaderSize == 108 ||
               h.HeaderSize == 124) {
        if (size < FileHeaderSize + h.HeaderSize)
            return std::nullopt;
        const int32_t width = int32_t(Le32(info + 4));
        const int32_t height = int32_t(Le32(info + 8));
        // The lowest 32-bit value has no positive counterpart, so negating it below would
        // overflow. Other negative heights mean that rows run top to bottom.
        if (height == INT32_MIN)
            return std::nullopt;
        h.Width = width;
        h.Height = height < 0 ? -height : height;
        h.TopDown = height < 0;
        h.BitCount = Le16(info + 14);
        h.Compression = Le32(info + 16);
        h.ColorsUsed = Le32(info + 32);
        // From 52 bytes on the colour masks are part of the header, and from 56 the alpha mask is
        // too. In a 40-byte header they come after it and are read further down.
        if (h.HeaderSize >= 52) {
            for (int i = 0; i < 3; ++i)
                h.Masks[i] = Le32(info + 40 + 4 * i);
            h.HasMasks = true;
        }
        if (h.HeaderSize >= 56) {
            h.Masks[3] = Le32(info + 52);
            h.HasAlphaMask = true;
        }
    } else {
        return std::nullopt;
    }
    h.TableOffset = FileHeaderSize + h.HeaderSize;
    if (!TGPBitmap::IsValidSize(h.Width, h.Height))
        return std::nullopt;
    // Run-length data is stored bottom-up only.
    const bool runLength =
        (h.BitCount == 8 && h.Compression == BI_RLE8) || (h.BitCount == 4 && h.Compression == BI_RLE4);
    if (runLength && h.TopDown)
        return std::nullopt;
    // Each depth has its own compressions: masks go with 16 and 32 bits, run lengths with 4 or 8
    // bits of the matching kind. RLE8 in a 4-bit file does not set runLength and is refused.
    switch (h.BitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        if (h.Compression != BI_RGB && !runLength)
            return std::nullopt;
        break;
    case 16:
    case 32:
        if (h.Compression != BI_RGB && h.Compression != BI_BITFIELDS && h.Compression != BI_ALPHABITFIELDS)
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    // With three masks TableOffset moves from 54 to 66, with four to 70. Decode requires the
    // pixels to start at or after that point.
    if ((h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS) && h.HeaderSize == 40) {
        // The masks follow the header.
        const int count = h.Compression == BI_ALPHABITFIELDS ? 4 : 3;
        if (size < h.TableOffset + 4 * count)
            return std::nullopt;
        for (int i = 0; i < count; ++i)
            h.Masks[i] = Le32(p + h.TableOffset + 4 * i);
        h.HasMasks = true;
        h.HasAlphaMask = count == 4;
        h.TableOffset += 4 * count;
    }
    return h;
}

// Run-length data (4 or 8 bits), rows bottom to top. A pair is a run of one index (two
// alternating ones at 4 bits), or after a zero count: the end of a row, the end of the
// picture, a jump right and up, or a block of literal indices padded to a 16-bit
// boundary. Pixels a jump, a row end or the end of the picture passes over keep index 0.
// Writers encode the padding of a row's 32-bit stride too, so a run or block may reach
// into it and what lies past the row is dropped; one that goes further, a jump that
// leaves the row or the picture, anything after the last row, and data that ends before
// the last row is ended fail.
bool DecodeRunLength(const THeader& h, const uint8_t* data, size_t size, const std::vector<uint32_t>& palette,
                     TGPBitmap& bitmap)
{
    const size_t width = size_t(h.Width);
    const size_t height = size_t(h.Height);
    const bool four = h.BitCount == 4;
    // Pixels per row including the stride padding: a width of 5 gives 8 at either depth, from one
    // 32-bit unit at 4 bits and two at 8 bits.
    const size_t padded = ((width * size_t(h.BitCount) + 31) / 32) * 32 / size_t(h.BitCount);
    auto color = [&](uint32_t index) { return index < palette.size() ? palette[index] : OutsideThePalette; };
    // Filling first is what gives skipped pixels index 0; the loop below writes only the pixels it
    // has data for.
    for (int row = 0; row < h.Height; ++row)
        std::fill_n(bitmap.ScanLine(row), width, color(0));
    size_t x = 0, y = 0, pos = 0;
    // Each advance of pos is checked against the size beforehand, so pos stays within size and the
    // unsigned subtraction cannot wrap.
    while (size - pos >= 2) {
        const size_t count = data[pos];
        const uint8_t value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // y reaches height once the last row has been ended, and pixels after that are
            // refused. x stays at or below padded, so padded - x cannot wrap.
            if (y >= height || count > padded - x)
                return false;
            uint32_t* dst = bitmap.ScanLine(int(height - 1 - y)) + x;
            // The high half of the byte comes first: at 4 bits, count 3 with value 0x12 gives
            // indices 1, 2, 1. Pixels from width on are counted in x but not written.
            for (size_t i = 0; i < count && x + i < width; ++i)
                dst[i] = color(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
            x += count;
        } else if (value == 0) {
            if (y >= height)
                return false;
            x = 0;
            ++y;
        } else if (value == 1) {
            // The end mark is accepted at any row; rows not reached keep the fill colour.
            return true;
        } else if (value == 2) {
            if (size - pos < 2)
                return false;
            const size_t right = data[pos], up = data[pos + 1];
            pos += 2;
            // A run may have left x in the padding, beyond width. Testing that first keeps width -
            // x from wrapping.
            if (x > width || right > width - x || y + up >= height)
                return false;
            x += right;
            y += up;
        } else {
            const size_t literal = value;
            // Five literals at 4 bits take 3 bytes and are stored as 4; three at 8 bits are also
            // stored as 4. pos has to move by the stored size, or the next pair would be read from
            // the padding byte.
            const size_t bytes = four ? (literal + 1) / 2 : literal;
            const size_t stored = bytes + bytes % 2;
            if (y >= height || literal > padded - x || size - pos < stored)
                return false;
            uint32_t* dst = bitmap.ScanLine(int(height - 1 - y)) + x;
            const uint8_t* src = data + pos;
            for (size_t i = 0; i < literal && x + i < width; ++i)
                dst[i] = color(four ? (i % 2 ? src[i / 2] & 0x0F : src[i / 2] >> 4) : src[i]);
            pos += stored;
            x += literal;
        }
    }
    // Data that stops after its last row without the end mark still holds every pixel.
    return y >= height;
}

} // namespace

bool TBmpCodec::IsBmp(const QByteArray& data)
{
    return data.size() >= 2 && data[0] == 'B' && data[1] == 'M';
}

// Succeeds for a file whose pixel data is cut off or damaged, since only the header is examined.
std::optional<QSize> TBmpCodec::ReadSize(const QByteArray& data)
{
    const auto header = ReadHeader(data);
    if (!header)
        return std::nullopt;
    return QSize(header->Width, header->Height);
}

// info is filled on success alone; a failed decode leaves the caller's struct as it was. For
// depths above 8 bits its palette comes out empty.
std::optional<TGPBitmap> TBmpCodec::Decode(const QByteArray& data, TBmpInfo* info)
{
    const auto header = ReadHeader(data);
    if (!header)
        return std::nullopt;
    const THeader& h = *header;
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    const qsizetype size = data.size();

    std::vector<uint32_t> palette;
    if (h.BitCount <= 8) {
        const uint32_t maxColors = 1u << h.BitCount;
        // Zero means a full table, and a count beyond what the depth can address is cut to that
        // limit.
        const uint32_t count = h.ColorsUsed == 0 || h.ColorsUsed > maxColors ? maxColors : h.ColorsUsed;
        const int entrySize = h.HeaderSize == 12 ? 3 : 4;
        // Files often announce the whole table yet end it early before the pixels;
        // only entries that are really there are read.
        const qsizetype available = (std::min<qsizetype>(size, h.PixelOffset) - h.TableOffset) / entrySize;
        // Example: with the table at 54 and pixels at 118, there is room for (118 - 54) / 4 = 16
        // entries, even if 256 are announced. A pixel offset before the table makes the number
        // negative; it is clamped to 0 and fails.
        const qsizetype entries = std::clamp<qsizetype>(available, 0, count);
        if (entries == 0)
            return std::nullopt;
        palette.resize(size_t(entries));
        for (qsizetype i = 0; i < entries; ++i) {
            const uint8_t* e = p + h.TableOffset + i * entrySize;
            // Entries are stored blue, green, red. The fourth byte, where there is one, is not
            // alpha, so each colour is made opaque.
            palette[size_t(i)] = 0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
        }
    }

    // Has to come before the pixel pointer is formed and before size - PixelOffset is turned into
    // an unsigned length.
    if (h.PixelOffset < uint32_t(h.TableOffset) || h.PixelOffset > uint64_t(size))
        return std::nullopt;
    // How long packed rows are is not known in advance, so the decoder gets everything up to the
    // end of the file and checks the bounds as it goes.
    if (h.Compression == BI_RLE8 || h.Compression == BI_RLE4) {
        TGPBitmap bitmap(h.Width, h.Height);
        if (bitmap.IsNull() || !DecodeRunLength(h, p + h.PixelOffset, size_t(size - h.PixelOffset), palette, bitmap))
            return std::nullopt;
        if (info) {
            info->BitCount = h.BitCount;
            info->Palette = std::move(palette);
        }
        return bitmap;
    }
    const int64_t rowBits = int64_t(h.Width) * h.BitCount;
    // Rows are padded to 4 bytes: three pixels at 24 bits are 72 bits, which gives a stride of 12
    // with 9 bytes used. The 64-bit arithmetic keeps large sizes from overflowing.
    const int64_t stride = ((rowBits + 31) / 32) * 4;
    const int64_t lastRow = (rowBits + 7) / 8; // the final row may come without its padding
    if (int64_t(h.PixelOffset) + stride * (h.Height - 1) + lastRow > int64_t(size))
        return std::nullopt;

    uint32_t masks[4] = {h.Masks[0], h.Masks[1], h.Masks[2], h.HasAlphaMask ? h.Masks[3] : 0};
    // Without bit fields the layout is fixed and masks in a longer header are ignored: 16 bits
    // hold 5 each for red, green and blue, and 32 bits have alpha in the top byte.
    if (h.Compression == BI_RGB) {
        if (h.BitCount == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
            masks[3] = 0;
        } else {
            masks[0] = 0xFF0000;
            masks[1] = 0xFF00;
            masks[2] = 0xFF;
            masks[3] = 0xFF000000u;
        }
    }
    const TChannel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

    TGPBitmap bitmap(h.Width, h.Height);
    if (bitmap.IsNull())
        return std::nullopt;
    for (int y = 0; y < h.Height; ++y) {
        // Bitmap row 0 is the top one, which a bottom-up file stores last.
        const uint8_t* row = p + h.PixelOffset + stride * (h.TopDown ? y : h.Height - 1 - y);
        uint32_t* dst = bitmap.ScanLine(y);
        switch (h.BitCount) {
        case 1:
        case 4:
        case 8: {
            const int perByte = 8 / h.BitCount;
            const uint32_t mask = (1u << h.BitCount) - 1;
            for (int x = 0; x < h.Width; ++x) {
                const uint8_t byte = row[x / perByte];
                // The leftmost pixel sits in the highest bits. At 4 bits x = 0 shifts by 4 and x =
                // 1 by 0; at 1 bit x = 0 shifts by 7.
                const int shift = 8 - h.BitCount * (x % perByte + 1);
                const uint32_t index = (byte >> shift) & mask;
                dst[x] = index < palette.size() ? palette[index] : OutsideThePalette;
            }
            break;
        }
        case 24:
            for (int x = 0; x < h.Width; ++x) {
                const uint8_t* s = row + 3 * x;
                dst[x] = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
            }
            break;
        case 16:
        case 32:
            for (int x = 0; x < h.Width; ++x) {
                const uint32_t v = h.BitCount == 16 ? Le16(row + 2 * x) : Le32(row + 4 * x);
                // Without an alpha mask the pixel is opaque. Get would return 0 for the empty mask
                // and make it fully transparent.
                const uint32_t a = masks[3] ? alpha.Get(v) : 0xFF;
                dst[x] = (a << 24) | (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
            }
            break;
        }
    }
    if (info) {
        info->BitCount = h.BitCount;
        info->Palette = std::move(palette);
    }
    return bitmap;
}

namespace {

// Writes the 54 bytes before the palette. The caller must then append exactly paletteSize entries
// of 4 bytes and imageSize bytes of rows, because the file size and pixel offset are fixed here.
// With 256 colours the pixels start at 14 + 40 + 1024 = 1078.
void PutHeaders(QByteArray& out, int width, int height, int bitCount, uint32_t paletteSize, uint32_t imageSize,
                int32_t pixelsPerMetre = PixelsPerMetre)
{
    const uint32_t offset = FileHeaderSize + InfoHeaderSize + paletteSize * 4;
    out.reserve(qsizetype(offset + imageSize));
    out.append("BM");
    PutLe32(out, offset + imageSize);
    PutLe32(out, 0);
    PutLe32(out, offset);
    PutLe32(out, InfoHeaderSize);
    PutLe32(out, uint32_t(width));
    PutLe32(out, uint32_t(height)); // bottom-up
    PutLe16(out, 1);
    PutLe16(out, uint16_t(bitCount));
    PutLe32(out, BI_RGB);
    PutLe32(out, imageSize);
    PutLe32(out, uint32_t(pixelsPerMetre));
    PutLe32(out, uint32_t(pixelsPerMetre));
    PutLe32(out, paletteSize);
    PutLe32(out, 0);
}

// Bytes per row rounded up to a multiple of 4, as in Decode: 5 pixels at 24 bits are 120 bits and
// take 16 bytes.
uint32_t StrideOf(int width, int bitCount)
{
    return uint32_t(((int64_t(width) * bitCount + 31) / 32) * 4);
}

} // namespace

bool TBmpCodec::Encode(const TGPBitmap& bitmap, QByteArray& out, int dpi)
{
    out.clear();
    if (bitmap.IsNull() || dpi < 1)
        return false;
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    // BMP stores resolution in pixels per metre: 96 dpi is 96 / 0.0254 = 3779.5, rounded to 3780.
    // At 32 bits a row is already a multiple of 4 bytes, so no padding follows.
    PutHeaders(out, w, h, 32, 0, StrideOf(w, 32) * uint32_t(h), int32_t(std::lrint(double(dpi) / 0.0254)));
    for (int y = h - 1; y >= 0; --y) {
        const uint32_t* row = bitmap.ScanLine(y);
        // Little-endian order puts the pixel down as blue, green, red, alpha, the layout Decode
        // expects for uncompressed 32-bit data, so alpha survives a round trip.
        for (int x = 0; x < w; ++x)
            PutLe32(out, row[x]);
    }
    return true;
}

// Alpha is dropped without blending: a transparent pixel is written with whatever colour it holds.
bool TBmpCodec::Encode24(const TGPBitmap& bitmap, QByteArray& out)
{
    out.clear();
    if (bitmap.IsNull())
        return false;
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    const uint32_t stride = StrideOf(w, 24);
    PutHeaders(out, w, h, 24, 0, stride * uint32_t(h));
    for (int y = h - 1; y >= 0; --y) {
        const uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            out.append(char(row[x] & 0xFF));
            out.append(char((row[x] >> 8) & 0xFF));
            out.append(char((row[x] >> 16) & 0xFF));
        }
        // Zero to three bytes fill the row up to its stride; a width of 5 needs 16 - 15 = 1.
        out.append(QByteArray(qsizetype(stride) - 3 * w, '\0'));
    }
    return true;
}

bool TBmpCodec::EncodeIndexed(const TBmpIndexedImage& image, QByteArray& out)
{
    out.clear();
    const int bits = image.BitCount;
    // The palette may be shorter than the depth allows, as its real size goes into the header, but
    // it must have at least one colour. Indices holds one byte per pixel, top row first and
    // without padding.
    if ((bits != 1 && bits != 4 && bits != 8) || !TGPBitmap::IsValidSize(image.Width, image.Height) ||
        image.Palette.empty() || image.Palette.size() > (size_t(1) << bits) ||
        image.Indices.size() != size_t(image.Width) * size_t(image.Height))
        return false;
    // An index past the palette would have no colour. Since the palette has at most 2^bits
    // entries, this check also guarantees that each index fits its bits and cannot spill into a
    // neighbour when packed.
    for (uint8_t index : image.Indices)
        if (index >= image.Palette.size())
            return false;
    const uint32_t stride = StrideOf(image.Width, bits);
    PutHeaders(out, image.Width, image.Height, bits, uint32_t(image.Palette.size()), stride * uint32_t(image.Height));
    // The fourth byte of a palette entry is reserved, so alpha is masked off.
    for (uint32_t color : image.Palette)
        PutLe32(out, color & 0xFFFFFFu);
    const int perByte = 8 / bits;
    QByteArray row(qsizetype(stride), '\0');
    for (int y = image.Height - 1; y >= 0; --y) {
        // The buffer is reused and pixels are merged in with OR, so bits of the previous row must
        // be cleared first. It also leaves unused bits and padding at zero.
        row.fill('\0');
        const uint8_t* indices = image.Indices.data() + size_t(y) * size_t(image.Width);
        for (int x = 0; x < image.Width; ++x) {
            // The reverse of the unpacking in Decode: at 4 bits, indices 3 and 10 become the byte
            // 0x3A.
            const int shift = 8 - bits * (x % perByte + 1);
            row[x / perByte] = char(uint8_t(row[x / perByte]) | (indices[x] << shift));
        }
        out.append(row);
    }
    return true;
}

} // namespace velto
