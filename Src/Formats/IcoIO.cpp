/*
 * Reads and writes Windows icon and cursor data: a small header, a directory of fixed-size
 * entries, then one BMP or PNG block per image. Loading runs from LoadFromStream through the
 * directory to ReadImageBlock, which picks the BMP or PNG reader and fills a TIcoImage that
 * LoadImageFromStream turns into a document frame. Saving copies frames into TIcoImage values,
 * encodes each to a block, and writes the directory once block sizes are known. PNG bytes from a
 * load or save stay with their frame, keyed by the bitmap's cache key, so an unchanged picture can
 * be written again without encoding.
 */
#include "Formats/IcoIO.h"

#include "Formats/ImageSizeCalculator.h"
#include "Model/VTIcon.h"
#include "Platform/ByteCursor.h"
#include "Platform/PngCodec.h"
#include "Services/Core/Language.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace velto {

namespace {

constexpr int InfoHeaderSize = 40;

// Holds the leading fields of the 40-byte BMP info header that decide how a block is read. The
// later fields, such as image size and used colours, are consumed from the stream but not kept.
struct TInfoHeader {
    uint32_t Size = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t Planes = 0;
    uint16_t BitCount = 0;
    uint32_t Compression = 0;
};

TInfoHeader ParseInfoHeader(const uint8_t* p)
{
    TInfoHeader h;
    h.Size = Le32(p);
    h.Width = int32_t(Le32(p + 4));
    // Kept signed so that a top-down bitmap shows up as a negative height, which ReadBmpBlock
    // rejects.
    h.Height = int32_t(Le32(p + 8));
    h.Planes = Le16(p + 12);
    h.BitCount = Le16(p + 14);
    h.Compression = Le32(p + 16);
    return h;
}

// Rows are padded to whole 32-bit units. A 1-bit row of 33 pixels gives (33 + 31) / 32 * 4 = 8
// bytes, and a 24-bit row of 5 pixels gives (120 + 31) / 32 * 4 = 16. The 64-bit product keeps
// wide rows from overflowing.
int64_t RowBytes(int width, int bits)
{
    return (int64_t(width) * bits + 31) / 32 * 4;
}

// Depths above 8 bits store colours directly and get 0 entries; 4 bits gives 16 and 8 bits gives
// 256.
int PaletteEntries(int bits)
{
    return bits <= 8 ? 1 << bits : 0;
}

// The sizes and depth end up in the messages of LoadImageFromStream: ibTooBig needs width and
// height, ibNotSupported needs the depth, and ibInvalid needs none of them.
TIcoBlockResult Result(TIcoBlockResult::TStatus status, int width = 0, int height = 0, int bits = 0)
{
    TIcoBlockResult r;
    r.Status = status;
    r.Width = width;
    r.Height = height;
    r.BitCount = bits;
    return r;
}

// Expects the stream just past the 40-byte header. The palette, colour rows and mask rows follow
// in that order without gaps, so one read fetches them and a single pointer walks through them.
// Image is assigned only at the end, so a failed read leaves it unchanged.
TIcoBlockResult ReadBmpBlock(QIODevice& stream, const TInfoHeader& header, TIcoImage& image,
                             const TVTMultiImage* target)
{
    const int width = header.Width;
    // The stored height covers the colour rows and the mask rows.
    const int height = header.Height / 2;
    // The upper bound is tested before the lower one, so a picture that is too wide is reported as
    // too big even when its height is negative. Both tests must precede the size arithmetic and
    // the allocation below.
    if (width > TIcoIO::MaxSide || height > TIcoIO::MaxSide)
        return Result(TIcoBlockResult::ibTooBig, width, height);
    // Negative heights (top-down rows) and empty images are no icon image.
    if (width <= 0 || height <= 0)
        return Result(TIcoBlockResult::ibInvalid);
    const int bits = header.BitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Result(TIcoBlockResult::ibNotSupported, 0, 0, bits);
    // An image the document would refuse is not read.
    if (target && !target->CanInsertImage(width, height, TBitCount(bits == 16 ? 24 : bits)))
        return Result(TIcoBlockResult::ibInvalid);

    // Indexed images carry a full palette whatever biClrUsed says.
    const int entries = PaletteEntries(bits);
    const int64_t rowBytes = RowBytes(width, bits);
    const int64_t maskRowBytes = RowBytes(width, 1);
    // A 32x32 image at 4 bits needs 16 * 4 = 64 palette bytes, 16 * 32 = 512 colour bytes and 4 *
    // 32 = 128 mask bytes, 704 in all. A stream that ends sooner fails here, so the loops below
    // stay inside the buffer.
    const int64_t needed = int64_t(entries) * 4 + rowBytes * height + maskRowBytes * height;
    QByteArray data;
    if (!ReadExact(stream, needed, data))
        return Result(TIcoBlockResult::ibInvalid);
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());

    TColorArray palette(static_cast<size_t>(entries));
    // Entries are stored as blue, green, red and an unused byte. Alpha is set to opaque because
    // transparency comes from the mask. The loop also moves p on to the first colour row.
    for (int i = 0; i < entries; ++i, p += 4)
        palette[size_t(i)] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];

    TGPBitmap bitmap(width, height);
    if (bitmap.IsNull())
        return Result(TIcoBlockResult::ibInvalid);
    bool anyAlpha = false;
    for (int k = 0; k < height; ++k, p += rowBytes) {
        // Rows are stored bottom-up, so stored row 0 lands on the last bitmap line.
        uint32_t* row = bitmap.ScanLine(height - 1 - k);
        switch (bits) {
        case 1:
            for (int x = 0; x < width; ++x)
                row[x] = palette[(p[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                row[x] = palette[(x & 1) ? (p[x >> 1] & 0x0F) : (p[x >> 1] >> 4)];
            break;
        case 8:
            for (int x = 0; x < width; ++x)
                row[x] = palette[p[x]];
            break;
        case 16:
            for (int x = 0; x < width; ++x) {
                // Each channel has 5 bits, red highest, and is scaled so that 31 becomes 255; a
                // value of 16 gives 16 * 255 / 31 = 131. The top bit is ignored.
                const uint16_t w = Le16(p + 2 * x);
                const uint32_t r = ((w >> 10) & 31) * 255 / 31;
                const uint32_t g = ((w >> 5) & 31) * 255 / 31;
                const uint32_t b = (w & 31) * 255 / 31;
                row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x) {
                const uint8_t* q = p + 3 * x;
                row[x] = 0xFF000000u | (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
            }
            break;
        default:
            for (int x = 0; x < width; ++x) {
                row[x] = Le32(p + 4 * x);
                // The alpha byte is taken as stored; one nonzero value anywhere is enough to treat
                // the whole image as having real alpha.
                anyAlpha = anyAlpha || (row[x] >> 24) != 0;
            }
            break;
        }
    }

    TIcoBlockResult result = Result(TIcoBlockResult::ibOk, width, height, bits);
    // A 32-bit image without any alpha comes from a program that relied on the mask.
    if (bits == 32 && !anyAlpha) {
        for (int y = 0; y < height; ++y) {
            uint32_t* row = bitmap.ScanLine(y);
            for (int x = 0; x < width; ++x)
                row[x] |= 0xFF000000u;
        }
        result.ForceMaskFor32bit = true;
    }
    // The colour loop has left p at the first mask row. A 32-bit image with its own alpha skips
    // the mask; for the others a set mask bit makes the pixel fully transparent and drops its
    // colour. The opaque fill above has to come first, or it would undo this.
    if (bits != 32 || result.ForceMaskFor32bit) {
        for (int k = 0; k < height; ++k, p += maskRowBytes) {
            uint32_t* row = bitmap.ScanLine(height - 1 - k);
            for (int x = 0; x < width; ++x)
                if ((p[x >> 3] >> (7 - (x & 7))) & 1)
                    row[x] = 0;
        }
    }

    image.Bitmap = std::move(bitmap);
    // There is no 16-bit frame depth, so such an image becomes a 24-bit one, matching the depth
    // passed to CanInsertImage above. The returned result still reports 16.
    image.BitCount = TBitCount(bits == 16 ? 24 : bits);
    image.Palette = bits <= 8 ? std::move(palette) : TColorArray();
    image.Png = false;
    return result;
}

// The length of the PNG stream at the device's position, found by walking its chunks
// up to IEND; none when the stream ends first.
std::optional<qint64> PngLength(QIODevice& stream)
{
    const qint64 start = stream.pos();
    const qint64 end = stream.size();
    // Skips the 8-byte PNG signature without checking it.
    qint64 at = start + 8;
    while (at + 12 <= end) {
        if (!stream.seek(at))
            return std::nullopt;
        uint8_t chunk[8];
        if (stream.read(reinterpret_cast<char*>(chunk), 8) != 8)
            return std::nullopt;
        const uint32_t length = Be32(chunk);
        if (length > 0x7FFFFFFFu)
            return std::nullopt;
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum. An IHDR with
        // 13 data bytes therefore moves on by 25, from offset 8 to 33. The 64-bit position cannot
        // overflow, as the length was limited above.
        at += 12 + qint64(length);
        // IEND counts only if its whole chunk, checksum included, lies inside the stream.
        if (std::memcmp(chunk + 4, "IEND", 4) == 0)
            return at <= end ? std::optional<qint64>(at - start) : std::nullopt;
    }
    return std::nullopt;
}

// The depth a PNG's own header gives: 0 when none of the frame depths fits.
int PngHeaderDepth(int bitDepth, int colorType)
{
    if (bitDepth < 8)
        return (bitDepth == 1 || bitDepth == 4) ? bitDepth : 0;
    if (bitDepth != 8 && bitDepth != 16)
        return 0;
    // Alpha types need 32 bits and true colour 24, even with 16 bits per channel. Grey and indexed
    // pictures fit only at 8 bits; 16-bit grey gives 0.
    switch (colorType) {
    case 2:
        return 24;
    case 4:
    case 6:
        return 32;
    case 0:
    case 3:
        return bitDepth == 8 ? 8 : 0;
    default:
        return 0;
    }
}

bool IsFrameDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// Finds the PNG's length by walking its chunks instead of relying on the directory's size field.
// It then checks size, depth and the target before the costly decode. Image is left unchanged on
// failure.
TIcoBlockResult ReadPngBlock(QIODevice& stream, int hint, TIcoImage& image, const TVTMultiImage* target)
{
    const qint64 start = stream.pos();
    const auto length = PngLength(stream);
    // PngLength moves the device while it walks, so the start has to be restored before the bytes
    // are read.
    if (!length || !stream.seek(start))
        return Result(TIcoBlockResult::ibInvalid);
    QByteArray data;
    if (!ReadExact(stream, *length, data))
        return Result(TIcoBlockResult::ibInvalid);
    // The header is checked before anything is decoded.
    const auto size = TPngCodec::ReadSize(data);
    // Bytes 24 and 25 hold the bit depth and colour type: 8 signature bytes, 8 for the chunk's
    // length and type, then 4 each for width and height. Fewer than 26 bytes would make the reads
    // below run past the end.
    if (!size || data.size() < 26)
        return Result(TIcoBlockResult::ibInvalid);
    if (size->width() > TIcoIO::MaxSide || size->height() > TIcoIO::MaxSide)
        return Result(TIcoBlockResult::ibTooBig, size->width(), size->height());
    const int own = PngHeaderDepth(uint8_t(data[24]), uint8_t(data[25]));
    int depth = own;
    // The directory's depth wins unless the picture itself needs more: an RGBA picture
    // with soft alpha is never tagged below 32 bits.
    if (IsFrameDepth(hint))
        depth = std::max(hint, own);
    if (!IsFrameDepth(depth))
        return Result(TIcoBlockResult::ibNotSupported, 0, 0, depth == 0 ? uint8_t(data[24]) : depth);
    if (target && !target->CanInsertImage(size->width(), size->height(), TBitCount(depth)))
        return Result(TIcoBlockResult::ibInvalid);
    bool written = false;
    auto bitmap = TPngCodec::Decode(data, &written);
    // The decoded size must match the header, since the limit and target checks were made on the
    // header's numbers.
    if (!bitmap || bitmap->GetWidth() != size->width() || bitmap->GetHeight() != size->height())
        return Result(TIcoBlockResult::ibInvalid);
    image.Bitmap = std::move(*bitmap);
    // The source bytes are kept only when Decode sets the flag; otherwise a later save has to
    // encode the bitmap anew.
    image.PngBytes = written ? std::move(data) : QByteArray();
    image.BitCount = TBitCount(depth);
    // PNG images carry no palette from here; LoadImageFromStream derives one from the pixels if
    // the frame needs it.
    image.Palette.clear();
    image.Png = true;
    return Result(TIcoBlockResult::ibOk, size->width(), size->height(), depth);
}

// Palette indexes by colour for the writer: first entry wins; a colour missing from
// the palette takes its nearest entry.
class TIndexLookup {
public:
    explicit TIndexLookup(const TColorArray& palette) : FPalette(palette)
    {
        // Insert replaces an existing key, so going from the last entry to the first leaves the
        // lowest index for a repeated colour. Alpha is masked off in keys and lookups.
        for (int i = int(palette.size()) - 1; i >= 0; --i)
            FIndex.insert(palette[size_t(i)] & 0xFFFFFFu, i);
    }

    int IndexOf(uint32_t color)
    {
        const uint32_t rgb = color & 0xFFFFFFu;
        const auto it = FIndex.constFind(rgb);
        if (it != FIndex.constEnd())
            return it.value();
        // Distance is the sum of the three channel differences, and a tie keeps the lower index.
        // With black at 0 and white at 1, grey 0x808080 is 384 from black and 381 from white, so
        // it maps to 1.
        int best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (int i = 0; i < int(FPalette.size()); ++i) {
            const uint32_t e = FPalette[size_t(i)];
            const int d = std::abs(int((e >> 16) & 0xFF) - int((rgb >> 16) & 0xFF)) +
                          std::abs(int((e >> 8) & 0xFF) - int((rgb >> 8) & 0xFF)) +
                          std::abs(int(e & 0xFF) - int(rgb & 0xFF));
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        // Remembers the match so that the full scan runs once per missing colour, not once per
        // pixel.
        FIndex.insert(rgb, best);
        return best;
    }

private:
    // A reference, so the palette must outlive the lookup and stay unchanged, or the cached
    // indexes would no longer fit it.
    const TColorArray& FPalette;
    QHash<uint32_t, int> FIndex;
};

} // namespace

// Type 1 is an icon and 2 a cursor. On a short read Header is untouched, but with a wrong type or
// reserved field it has already been filled when false is returned.
bool TIcoIO::ReadHeader(QIODevice& Stream, TIcoHeader& Header)
{
    uint8_t raw[TIcoHeader::Size];
    if (Stream.read(reinterpret_cast<char*>(raw), TIcoHeader::Size) != TIcoHeader::Size)
        return false;
    Header.Reserved = Le16(raw);
    Header.Type = Le16(raw + 2);
    // Read as signed, so a stored count above 32767 turns negative and ReadDirectory yields no
    // entries.
    Header.Count = int16_t(Le16(raw + 4));
    return Header.Reserved == 0 && (Header.Type == 1 || Header.Type == 2);
}

std::vector<TIcoDirEntry> TIcoIO::ReadDirectory(QIODevice& Stream, int Count)
{
    std::vector<TIcoDirEntry> entries;
    if (Count <= 0)
        return entries;
    // The count in the file is cut down to the whole entries that are present: a count of 100 with
    // 40 bytes left gives 40 / 16 = 2. This bounds the allocation by the real data.
    const qint64 present = std::max<qint64>(0, StreamRemaining(Stream)) / TIcoDirEntry::Size;
    const qint64 count = std::min<qint64>(Count, present);
    QByteArray raw;
    if (!ReadExact(Stream, count * TIcoDirEntry::Size, raw))
        return entries;
    entries.resize(size_t(count));
    const auto* p = reinterpret_cast<const uint8_t*>(raw.constData());
    for (auto& e : entries) {
        e.Width = p[0];
        e.Height = p[1];
        e.ColorCount = p[2];
        e.Reserved = p[3];
        e.Planes = Le16(p + 4);
        e.BitCount = Le16(p + 6);
        e.BytesInRes = Le32(p + 8);
        e.ImageOffset = Le32(p + 12);
        p += TIcoDirEntry::Size;
    }
    return entries;
}

// Reads one image at the stream's current position. The depth hint matters only for PNG blocks, as
// a BMP block states its own depth.
TIcoBlockResult TIcoIO::ReadImageBlock(QIODevice& Stream, int BitCountHint, TIcoImage& Image,
                                       const TVTMultiImage* Target)
{
    const qint64 start = Stream.pos();
    uint8_t raw[InfoHeaderSize];
    if (StreamRemaining(Stream) < InfoHeaderSize ||
        Stream.read(reinterpret_cast<char*>(raw), InfoHeaderSize) != InfoHeaderSize)
        return Result(TIcoBlockResult::ibInvalid);
    const TInfoHeader header = ParseInfoHeader(raw);
    // Only an uncompressed one-plane header of exactly 40 bytes is taken as BMP. A PNG cannot
    // match, because its signature bytes give a different Size. Other blocks go to the PNG reader,
    // which needs the stream back at the start since it reads the signature itself.
    if (header.Size == InfoHeaderSize && header.Planes == 1 && header.Compression == 0)
        return ReadBmpBlock(Stream, header, Image, Target);
    if (!Stream.seek(start))
        return Result(TIcoBlockResult::ibInvalid);
    return ReadPngBlock(Stream, BitCountHint, Image, Target);
}

bool TIcoIO::EncodePngBlock(const TIcoImage& Image, QByteArray& Block)
{
    // Stored bytes are written as they are, without comparing them to the bitmap, so the caller
    // must supply them only while they still match it.
    if (!Image.PngBytes.isEmpty()) {
        Block = Image.PngBytes;
        return true;
    }
    return TPngCodec::Encode(Image.Bitmap, Block);
}

// Builds the same layout that ReadBmpBlock reads: header, full palette, bottom-up colour rows,
// bottom-up mask. NoBlack is only ever set to true here, so one flag can gather the outcome of
// several images; the caller must start it as false.
bool TIcoIO::EncodeBmpBlock(const TIcoImage& Image, QByteArray& Block, bool& NoBlack)
{
    Block.clear();
    const TGPBitmap& bitmap = Image.Bitmap;
    const int width = bitmap.GetWidth();
    const int height = bitmap.GetHeight();
    const int bits = Image.BitCount;
    if (bitmap.IsNull() || !IsFrameDepth(bits))
        return false;
    const int entries = PaletteEntries(bits);
    const int64_t rowBytes = RowBytes(width, bits);
    const int64_t maskRowBytes = RowBytes(width, 1);
    const int64_t imageSize = TImageSizeCalculator::BMPImageSize(width, height, bits, false) +
                              TImageSizeCalculator::BMPMaskSize(width, height);
    // The header stores the doubled height and the size in 32-bit fields, so larger values are
    // refused before anything is written.
    if (int64_t(2) * height > std::numeric_limits<int32_t>::max() || imageSize > std::numeric_limits<int32_t>::max())
        return false;
    Block.reserve(qsizetype(InfoHeaderSize + entries * 4 + imageSize));

    PutLe32(Block, InfoHeaderSize);
    PutLe32(Block, uint32_t(width));
    // Twice the real height, since the field counts colour rows and mask rows together;
    // ReadBmpBlock halves it again.
    PutLe32(Block, uint32_t(2 * height));
    PutLe16(Block, 1);
    PutLe16(Block, uint32_t(bits));
    PutLe32(Block, 0);
    PutLe32(Block, uint32_t(imageSize));
    PutLe32(Block, 0);
    PutLe32(Block, 0);
    PutLe32(Block, uint32_t(entries));
    PutLe32(Block, 0);

    TColorArray palette = Image.Palette;
    // The block must hold exactly the entries its depth implies. A short palette is filled up with
    // black, a long one is cut, and for 24 or 32 bits it becomes empty.
    palette.resize(size_t(entries), 0xFF000000u);
    int blackIndex = 0;
    if (entries > 0) {
        int found = -1;
        for (int i = 0; i < entries && found < 0; ++i)
            if ((palette[size_t(i)] & 0xFFFFFFu) == 0)
                found = i;
        // Transparent pixels should be black, because icons are drawn by masking the background
        // and then combining the colours by XOR, where black changes nothing. Without a black
        // entry, index 0 is used and the caller is told through NoBlack.
        if (found < 0)
            NoBlack = true;
        else
            blackIndex = found;
        for (uint32_t c : palette) {
            Block.append(char(c & 0xFF));
            Block.append(char((c >> 8) & 0xFF));
            Block.append(char((c >> 16) & 0xFF));
            Block.append(char(0));
        }
    }

    TIndexLookup lookup(palette);
    QByteArray row(qsizetype(rowBytes), '\0');
    for (int y = height - 1; y >= 0; --y) {
        // The 1-bit and 4-bit cases OR bits into the row, so leftovers from the previous row must
        // be cleared. This also keeps the padding at zero and leaves transparent 24-bit pixels
        // black.
        row.fill('\0');
        auto* out = reinterpret_cast<uint8_t*>(row.data());
        const uint32_t* src = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uint32_t c = src[x];
            const bool transparent = (c >> 24) == 0;
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const int index = transparent ? blackIndex : lookup.IndexOf(c);
                if (bits == 1)
                    out[x >> 3] |= uint8_t((index & 1) << (7 - (x & 7)));
                else if (bits == 4)
                    out[x >> 1] |= uint8_t((index & 0x0F) << ((x & 1) ? 0 : 4));
                else
                    out[x] = uint8_t(index);
                break;
            }
            case 24:
                if (!transparent) {
                    out[3 * x] = uint8_t(c);
                    out[3 * x + 1] = uint8_t(c >> 8);
                    out[3 * x + 2] = uint8_t(c >> 16);
                }
                break;
            default:
                out[4 * x] = uint8_t(c);
                out[4 * x + 1] = uint8_t(c >> 8);
                out[4 * x + 2] = uint8_t(c >> 16);
                out[4 * x + 3] = uint8_t(c >> 24);
                break;
            }
        }
        Block.append(row);
    }

    // A mask bit is set only where alpha is exactly 0; partly transparent pixels count as opaque
    // here, and their alpha survives only in a 32-bit block.
    QByteArray mask(qsizetype(maskRowBytes), '\0');
    for (int y = height - 1; y >= 0; --y) {
        mask.fill('\0');
        auto* out = reinterpret_cast<uint8_t*>(mask.data());
        const uint32_t* src = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x)
            if ((src[x] >> 24) == 0)
                out[x >> 3] |= uint8_t(0x80 >> (x & 7));
        Block.append(mask);
    }
    return true;
}

// Fails for an empty list and for more than 32767 images, as ReadHeader takes the count as a
// signed 16-bit number. If a write to the stream fails, the part already written stays there.
bool TIcoIO::WriteImages(QIODevice& Stream, const std::vector<TIcoImage>& Images, bool Cursor, bool& NoBlack,
                         std::vector<QByteArray>* Written)
{
    if (Images.empty() || Images.size() > size_t(std::numeric_limits<int16_t>::max()))
        return false;
    // Blocks are encoded before any output, because the directory in front of them needs their
    // sizes and offsets. An encoding failure therefore leaves the stream untouched.
    std::vector<QByteArray> blocks(Images.size());
    for (size_t i = 0; i < Images.size(); ++i) {
        const bool ok =
            Images[i].Png ? EncodePngBlock(Images[i], blocks[i]) : EncodeBmpBlock(Images[i], blocks[i], NoBlack);
        if (!ok)
            return false;
    }

    QByteArray head;
    PutLe16(head, 0);
    PutLe16(head, Cursor ? 2 : 1);
    PutLe16(head, uint32_t(Images.size()));
    // The first block follows the directory directly: with two images it starts at 6 + 2 * 16 =
    // 38. Offsets count from the header, which is also how LoadFromStream resolves them.
    int64_t offset = TIcoHeader::Size + int64_t(TIcoDirEntry::Size) * int64_t(Images.size());
    for (size_t i = 0; i < Images.size(); ++i) {
        const TIcoImage& image = Images[i];
        const int width = image.Bitmap.GetWidth();
        const int height = image.Bitmap.GetHeight();
        // A side of 256 does not fit in a byte and is stored as 0.
        head.append(char(image.Png ? 0 : (width & 0xFF)));
        head.append(char(image.Png ? 0 : (height & 0xFF)));
        head.append(char(image.BitCount == bc1Bit ? 2 : image.BitCount == bc4Bits ? 16 : 0));
        head.append(char(0));
        // Cursor entries hold the hot spot in the two fields that icons use for planes and depth.
        if (Cursor) {
            PutLe16(head, uint16_t(int16_t(image.HotSpotX)));
            PutLe16(head, uint16_t(int16_t(image.HotSpotY)));
        } else {
            PutLe16(head, 1);
            PutLe16(head, uint32_t(image.BitCount));
        }
        PutLe32(head, uint32_t(blocks[i].size()));
        // Tested before the cast below, which would otherwise cut off a large offset silently.
        if (offset > std::numeric_limits<uint32_t>::max())
            return false;
        PutLe32(head, uint32_t(offset));
        offset += blocks[i].size();
    }
    if (Stream.write(head) != head.size())
        return false;
    for (const QByteArray& block : blocks)
        if (Stream.write(block) != block.size())
            return false;
    if (Written)
        *Written = std::move(blocks);
    return true;
}

// One image within the size limit is enough, since SaveToStream leaves out the larger ones. An
// empty document also gets the message.
bool TIcoIO::CanSave(TVTMultiImage& Img)
{
    for (int i = 0; i < Img.GetImageCount(); ++i)
        if (Img.GetImage(i)->GetWidth() <= MaxSide && Img.GetImage(i)->GetHeight() <= MaxSide)
            return true;
    ShowMessage(Lang.ReadMessage("msgNoImgWin", "The icon/cursor doesn't contain images that are compatible with the "
                                                "Windows icon/cursor format!"),
                TMsgDlgType::mtError);
    return false;
}

// Reads one block, tells the user about size or depth problems, and adds the picture as a new
// frame. Invalid blocks, including those the target refuses, fail without a message.
bool TIcoIO::LoadImageFromStream(TVTMultiImage& Img, int BitCount, QIODevice& Stream)
{
    TIcoImage image;
    const TIcoBlockResult r = ReadImageBlock(Stream, BitCount, image, &Img);
    // Overwritten by each block, so after a whole file it describes the last block tried.
    ForceMaskFor32bit = r.ForceMaskFor32bit;
    switch (r.Status) {
    case TIcoBlockResult::ibTooBig:
        ShowMessage(
            ReplacePlaceholder(ReplacePlaceholder(Lang.ReadMessage("msgBigImg", "Image ignored: Too large (%i1x%i2)"),
                                                  "%i1", QString::number(r.Width)),
                               "%i2", QString::number(r.Height)),
            TMsgDlgType::mtWarning);
        return false;
    case TIcoBlockResult::ibNotSupported:
        ShowMessage(ReplacePlaceholder(Lang.ReadMessage("msgNotSupported", "%i1 bit images are not supported!"), "%i1",
                                       QString::number(r.BitCount)),
                    TMsgDlgType::mtInformation);
        return false;
    case TIcoBlockResult::ibInvalid:
        return false;
    case TIcoBlockResult::ibOk:
        break;
    }
    // The 1x1 frame serves as a container of the right type and depth; its bitmap is replaced by
    // the loaded one straight away.
    std::unique_ptr<TVTImage> frame = Img.ImageType(1, 1, image.BitCount);
    frame->FBitmap = std::move(image.Bitmap);
    if (frame->HasPalette()) {
        if (image.Png)
            frame->FPalette->GetPaletteFromImage(frame->FBitmap);
        else
            for (int i = 0; i < frame->FPalette->Count() && i < int(image.Palette.size()); ++i)
                frame->FPalette->SetPalette(i, image.Palette[size_t(i)]);
    }
    if (auto* icon = dynamic_cast<TVTImageIcon*>(frame.get())) {
        icon->FCompress = image.Png;
        // The key is taken from the bitmap now held by the frame. Qt changes a cache key when the
        // image is altered, so SaveToStream can tell from it whether these bytes are still valid.
        if (!image.PngBytes.isEmpty())
            icon->FLastPng = TVTImage::TEncodedPixels{icon->FBitmap.Image().cacheKey(), std::move(image.PngBytes)};
    }
    return Img.AddNewImage(frame) >= 0;
}

bool TIcoIO::LoadFromStream(QIODevice& Stream, TVTMultiImage& Img)
{
    const qint64 start = Stream.pos();
    TIcoHeader header;
    if (!ReadHeader(Stream, header)) {
        ShowMessage(Lang.ReadMessage("msgInvalidFormat", "Invalid File Format!"), TMsgDlgType::mtError);
        return false;
    }
    const bool cursorFile = header.Type == 2;
    int added = 0;
    // The directory is read completely before the loop, so the seeks to the blocks cannot disturb
    // it.
    for (const TIcoDirEntry& entry : ReadDirectory(Stream, header.Count)) {
        // A block that starts outside the file is a failed image.
        if (start + qint64(entry.ImageOffset) >= Stream.size() || !Stream.seek(start + entry.ImageOffset))
            continue;
        // In a cursor file the depth field holds the hot spot and gives no hint.
        if (!LoadImageFromStream(Img, cursorFile ? 0 : (entry.BitCount & 0xFF), Stream))
            continue;
        ++added;
        // Takes the selected frame to be the one just added, so it depends on AddNewImage leaving
        // that frame selected. Hot spots are dropped when a cursor file is loaded into a document
        // without cursor frames.
        if (auto* frame = dynamic_cast<TVTImageCursor*>(Img.Selected()); frame && cursorFile) {
            frame->FHotSpotX = int16_t(entry.Planes);
            frame->FHotSpotY = int16_t(entry.BitCount);
        }
    }
    // Single failed images are skipped; loading fails only if none could be added.
    if (added == 0)
        return false;
    if (auto* icon = dynamic_cast<TVTIcon*>(&Img))
        icon->SortImagesForViewing();
    Img.Select(0);
    return true;
}

bool TIcoIO::SaveToStream(TVTMultiImage& Img, QIODevice& Stream)
{
    auto* icon = dynamic_cast<TVTIcon*>(&Img);
    // The frames are reordered for the file and put back in viewing order after writing, whether
    // or not the write succeeded.
    if (icon)
        icon->SortImagesForSaving();
    const bool cursor = dynamic_cast<TVTCursor*>(&Img) != nullptr;
    std::vector<TIcoImage> images;
    std::vector<const TVTImage*> sources;
    QString skipped;
    for (int i = 0; i < Img.GetImageCount(); ++i) {
        const TVTImage* frame = Img.GetImage(i);
        if (frame->GetWidth() > MaxSide || frame->GetHeight() > MaxSide) {
            skipped += QStringLiteral("\n   %1x%2 - %3")
                           .arg(frame->GetWidth())
                           .arg(frame->GetHeight())
                           .arg(int(frame->FDataType));
            continue;
        }
        TIcoImage image;
        image.Bitmap = frame->FBitmap;
        image.BitCount = frame->FDataType;
        if (frame->HasPalette())
            image.Palette = frame->FPalette->Entries();
        const auto* iconFrame = dynamic_cast<const TVTImageIcon*>(frame);
        // PNG is used only in icons, for frames marked for compression with both sides at least
        // 256; a marked 128x128 frame is still written as BMP.
        image.Png = icon && iconFrame && iconFrame->FCompress && frame->GetWidth() >= 256 && frame->GetHeight() >= 256;
        // Equal keys mean the bitmap has not changed since the bytes were stored, so they can be
        // reused.
        if (image.Png && frame->FLastPng && frame->FLastPng->Key == frame->FBitmap.Image().cacheKey())
            image.PngBytes = frame->FLastPng->Png;
        if (const auto* cursorFrame = dynamic_cast<const TVTImageCursor*>(frame)) {
            image.HotSpotX = cursorFrame->FHotSpotX;
            image.HotSpotY = cursorFrame->FHotSpotY;
        }
        images.push_back(std::move(image));
        // Kept in step with images: a skipped frame enters neither list, so indexes here can
        // differ from those in Img.
        sources.push_back(frame);
    }
    bool noBlack = false;
    std::vector<QByteArray> written;
    const bool ok = WriteImages(Stream, images, cursor, noBlack, &written);
    // Remembers the PNG bytes just written under each bitmap's current key, so the next save can
    // reuse them. This runs before the frames are sorted again, and written holds blocks only
    // after a successful write.
    if (ok)
        for (size_t i = 0; i < images.size(); ++i)
            if (images[i].Png)
                sources[i]->FLastPng =
                    TVTImage::TEncodedPixels{sources[i]->FBitmap.Image().cacheKey(), std::move(written[i])};
    if (icon)
        icon->SortImagesForViewing();
    if (!ok)
        return false;
    if (noBlack)
        ShowMessage(Lang.ReadMessage("msgNoBlack", "The palette does not include the color Black."),
                    TMsgDlgType::mtWarning);
    if (!skipped.isEmpty())
        ShowMessage(Lang.ReadMessage("msgIgnore", "The following unsupported images were not saved:") + skipped,
                    TMsgDlgType::mtWarning);
    return true;
}

} // namespace velto
