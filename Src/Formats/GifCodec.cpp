#include "Formats/GifCodec.h"

#include "Formats/DecodeLimits.h"
#include "Platform/ByteCursor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace velto {

namespace {

bool Word(TByteCursor& reader, int& out)
{
    uint16_t value = 0;
    if (!reader.Le16(value))
        return false;
    out = value;
    return true;
}

// A colour table of 2 to 256 entries as the flags byte announces it; empty when the
// flags announce none, nullopt when the file ends inside it.
std::optional<std::vector<uint32_t>> ReadColorTable(TByteCursor& reader, uint8_t flags)
{
    std::vector<uint32_t> palette;
    if (!(flags & 0x80))
        return palette;
    const size_t count = size_t(1) << ((flags & 7) + 1);
    const auto table = reader.Sub(count * 3);
    if (!table)
        return std::nullopt;
    const uint8_t* rgb = table->Begin();
    palette.resize(count);
    for (size_t i = 0; i < count; ++i, rgb += 3)
        palette[i] = 0xFF000000u | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
    return palette;
}

// The codes of one image: packed low bit first into sub-blocks of up to 255 bytes,
// the last followed by an empty one.
class TCodeStream {
public:
    explicit TCodeStream(TByteCursor& reader) : FReader(reader) {}

    bool Next(int width, int& code)
    {
        while (FBitCount < width) {
            if (FLeft == 0 && (!FReader.U8(FLeft) || FLeft == 0))
                return false; // the data ended before the picture did
            uint8_t byte = 0;
            if (!FReader.U8(byte))
                return false;
            --FLeft;
            FBits |= uint32_t(byte) << FBitCount;
            FBitCount += 8;
        }
        code = int(FBits & ((1u << width) - 1));
        FBits >>= width;
        FBitCount -= width;
        return true;
    }

    // Passes over whatever follows the last pixel, up to the empty sub-block.
    bool SkipRest()
    {
        if (FLeft != 0 && !FReader.Skip(FLeft))
            return false;
        for (;;) {
            uint8_t size = 0;
            if (!FReader.U8(size))
                return false;
            if (size == 0)
                return true;
            if (!FReader.Skip(size))
                return false;
        }
    }

private:
    TByteCursor& FReader;
    uint8_t FLeft = 0; // bytes of the current sub-block not read yet
    uint32_t FBits = 0;
    int FBitCount = 0;
};

constexpr int MaxCodes = 4096;

// The strings of the LZW table: each code is a shorter code (its prefix) and one more
// index. The single indices below the clear code never change, so one table serves
// every image of a file.
struct TLzwTable {
    std::array<uint16_t, MaxCodes> Prefix{};
    std::array<uint16_t, MaxCodes> Length;
    std::array<uint8_t, MaxCodes> Suffix{};
    std::array<uint8_t, MaxCodes> First{};

    TLzwTable()
    {
        Length.fill(1);
        for (int i = 0; i < 256; ++i)
            Suffix[size_t(i)] = First[size_t(i)] = uint8_t(i);
    }
};

// Unpacks Count indices of LZW data. The table holds at most 4,096 strings; once it is
// full the codes stay 12 bits wide and nothing is added until a clear code comes, which
// an encoder may send as late as it likes. A code the table does not hold yet, an end
// code before the last pixel or data that ends early fail the image. Pixels a string
// carries past the last one are dropped.
bool DecodeLzw(TCodeStream& stream, int minCodeSize, TLzwTable& table, uint8_t* out, size_t count)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    int width = minCodeSize + 1;
    int next = clear + 2;
    int previous = -1;
    size_t pos = 0;
    while (pos < count) {
        int code = 0;
        if (!stream.Next(width, code))
            return false;
        if (code == clear) {
            width = minCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end || (previous < 0 ? code >= clear : code > next))
            return false;
        if (previous >= 0 && next < MaxCodes) {
            // The new string is the previous one and the first index of this one, which
            // for the string being defined right now is the previous string's first.
            const auto n = size_t(next);
            table.Prefix[n] = uint16_t(previous);
            table.First[n] = table.First[size_t(previous)];
            table.Suffix[n] = table.First[size_t(code == next ? previous : code)];
            table.Length[n] = uint16_t(table.Length[size_t(previous)] + 1);
            ++next;
        }
        // Written back to front along the prefix chain.
        const size_t length = table.Length[size_t(code)];
        size_t at = pos + length;
        for (int c = code;; c = table.Prefix[size_t(c)]) {
            --at;
            if (at < count)
                out[at] = table.Suffix[size_t(c)];
            if (c < clear)
                break;
        }
        pos += length;
        previous = code;
        if (next >= (1 << width) && width < 12)
            ++width;
    }
    return true;
}

// Rows of an interlaced image come in four passes: every eighth from row 0, every
// eighth from row 4, every fourth from row 2, every second from row 1.
bool ReadIndices(TByteCursor& reader, int minCodeSize, TLzwTable& table, TGifAnimation::TFrame& frame, bool interlaced)
{
    const size_t width = size_t(frame.Width);
    const size_t count = width * size_t(frame.Height);
    std::vector<uint8_t> decoded(count);
    TCodeStream stream(reader);
    if (!DecodeLzw(stream, minCodeSize, table, decoded.data(), count) || !stream.SkipRest())
        return false;
    if (!interlaced) {
        frame.Indices = std::move(decoded);
        return true;
    }
    frame.Indices.resize(count);
    static const int starts[] = {0, 4, 2, 1};
    static const int steps[] = {8, 8, 4, 2};
    const uint8_t* src = decoded.data();
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < frame.Height; y += steps[pass], src += width)
            std::memcpy(frame.Indices.data() + size_t(y) * width, src, width);
    return true;
}

} // namespace

bool TGifAnimation::IsGif(const QByteArray& data)
{
    return data.startsWith("GIF87a") || data.startsWith("GIF89a");
}

bool TGifAnimation::Load(const QByteArray& data)
{
    FFrames.clear();
    FCanvas = TGPBitmap();
    FUnder = TGPBitmap();
    FCanvasFrame = -1;
    FLoopCount = 0;
    if (!IsGif(data))
        return false;
    TByteCursor reader(data);
    reader.Skip(6);
    int width = 0;
    int height = 0;
    uint8_t screenFlags = 0;
    if (!Word(reader, width) || !Word(reader, height) || !reader.U8(screenFlags) || !reader.Skip(2))
        return false;
    const auto global = ReadColorTable(reader, screenFlags);
    if (!global)
        return false;
    const auto table = std::make_unique<TLzwTable>();
    int64_t indexBytes = 0;
    TFrame pending; // graphic control values for the next image
    bool done = false;
    while (!done) {
        uint8_t introducer = 0;
        if (!reader.U8(introducer))
            break;
        switch (introducer) {
        case 0x2C: {
            done = true;
            TFrame frame = pending;
            pending = TFrame();
            uint8_t flags = 0;
            uint8_t minCodeSize = 0;
            if (!Word(reader, frame.Left) || !Word(reader, frame.Top) || !Word(reader, frame.Width) ||
                !Word(reader, frame.Height) || !reader.U8(flags))
                break;
            const auto local = ReadColorTable(reader, flags);
            if (!local || !reader.U8(minCodeSize) || minCodeSize > 8)
                break;
            const int64_t pixels = int64_t(frame.Width) * frame.Height;
            // Every frame keeps its own colour table, which counts against the budget
            // too: many tiny frames would otherwise multiply the file's size in memory.
            const std::vector<uint32_t>& colors = local->empty() ? *global : *local;
            const int64_t paletteBytes = int64_t(colors.size()) * 4;
            if (frame.Width <= 0 || frame.Height <= 0 || pixels > MaxImportPixels ||
                indexBytes + pixels + paletteBytes > MaxIndexBytes ||
                !ReadIndices(reader, minCodeSize, *table, frame, flags & 0x40))
                break;
            indexBytes += pixels + paletteBytes;
            frame.Palette = colors;
            width = std::max(width, frame.Left + frame.Width);
            height = std::max(height, frame.Top + frame.Height);
            FFrames.push_back(std::move(frame));
            done = false;
            break;
        }
        case 0x21: {
            uint8_t code = 0;
            if (!reader.U8(code)) {
                done = true;
                break;
            }
            bool netscape = false;
            for (bool first = true;; first = false) {
                uint8_t length = 0;
                if (!reader.U8(length)) {
                    done = true;
                    break;
                }
                if (length == 0)
                    break;
                const auto sub = reader.Sub(length);
                if (!sub) {
                    done = true;
                    break;
                }
                const uint8_t* block = sub->Begin();
                if (first && code == 0xF9 && length >= 4) {
                    pending.Disposal = (block[0] >> 2) & 7;
                    pending.Transparent = (block[0] & 1) ? block[3] : -1;
                    pending.Delay = block[1] | (block[2] << 8);
                } else if (first && code == 0xFF && length >= 11) {
                    netscape = std::memcmp(block, "NETSCAPE2.0", 11) == 0;
                } else if (!first && netscape && length >= 3 && block[0] == 1) {
                    FLoopCount = block[1] | (block[2] << 8);
                    netscape = false;
                }
            }
            break;
        }
        default: // the trailer, or a block no GIF has
            done = true;
            break;
        }
    }
    if (FFrames.empty() || !IsImportableSize(width, height)) {
        FFrames.clear();
        return false;
    }
    FWidth = width;
    FHeight = height;
    return true;
}

void TGifAnimation::Dispose(const TFrame& frame)
{
    const int x0 = std::clamp(frame.Left, 0, FWidth);
    const int x1 = std::clamp(frame.Left + frame.Width, 0, FWidth);
    const int y0 = std::clamp(frame.Top, 0, FHeight);
    const int y1 = std::clamp(frame.Top + frame.Height, 0, FHeight);
    if (frame.Disposal == 2) {
        for (int y = y0; y < y1; ++y)
            std::fill(FCanvas.ScanLine(y) + x0, FCanvas.ScanLine(y) + x1, 0u);
    } else if (frame.Disposal == 3 && !FUnder.IsNull()) {
        for (int y = y0; y < y1; ++y)
            std::memcpy(FCanvas.ScanLine(y) + x0, FUnder.ScanLine(y) + x0, size_t(x1 - x0) * 4);
    }
}

void TGifAnimation::Draw(const TFrame& frame)
{
    const int x0 = std::max(frame.Left, 0);
    const int x1 = std::min(frame.Left + frame.Width, FWidth);
    for (int fy = 0; fy < frame.Height; ++fy) {
        const int y = frame.Top + fy;
        if (y < 0 || y >= FHeight)
            continue;
        const uint8_t* src = frame.Indices.data() + size_t(fy) * size_t(frame.Width);
        uint32_t* dst = FCanvas.ScanLine(y);
        for (int x = x0; x < x1; ++x) {
            const int index = src[x - frame.Left];
            if (index == frame.Transparent)
                continue;
            if (frame.Palette.empty())
                dst[x] = 0xFF000000u | uint32_t(index) * 0x010101u;
            else
                dst[x] = size_t(index) < frame.Palette.size() ? frame.Palette[size_t(index)] : 0xFF000000u;
        }
    }
}

std::optional<TGPBitmap> TGifAnimation::Composite(int index)
{
    if (index < 0 || index >= FrameCount())
        return std::nullopt;
    if (FCanvas.IsNull() || index < FCanvasFrame) {
        FCanvas = TGPBitmap(FWidth, FHeight);
        if (FCanvas.IsNull())
            return std::nullopt;
        FCanvasFrame = -1;
    }
    while (FCanvasFrame < index) {
        if (FCanvasFrame >= 0)
            Dispose(FFrames[size_t(FCanvasFrame)]);
        const TFrame& next = FFrames[size_t(FCanvasFrame + 1)];
        if (next.Disposal == 3)
            FUnder = FCanvas.Clone();
        Draw(next);
        ++FCanvasFrame;
    }
    return FCanvas.Clone();
}

} // namespace velto
