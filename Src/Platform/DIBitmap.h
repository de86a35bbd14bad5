#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velto {

enum class TPixelFormat { pf1bit = 1, pf4bit = 4, pf8bit = 8, pf24bit = 24, pf32bit = 32 };

// A device-independent bitmap: rows padded to four bytes and stored bottom-up (the
// bottom row first in memory), as the class library's bitmaps and DIB sections keep
// them. Pixels are blue, green, red (and a fourth byte at 32 bits); the indexed
// formats carry a colour table of $00RRGGBB entries.
class TDIBitmap {
public:
    TDIBitmap() = default;
    // Cleared pixels, colour table of 2^bits black entries for the indexed formats.
    // Fails, leaving an empty bitmap, for a size the raster layer would refuse.
    bool SetSize(int width, int height, TPixelFormat format);

    bool IsEmpty() const { return FBits.empty(); }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TPixelFormat PixelFormat() const { return FFormat; }
    int BitsPerPixel() const { return int(FFormat); }
    int Stride() const { return FStride; }

    // Row y counted from the top.
    uint8_t* ScanLine(int y) { return FBits.data() + ptrdiff_t(FHeight - 1 - y) * FStride; }
    const uint8_t* ScanLine(int y) const { return FBits.data() + ptrdiff_t(FHeight - 1 - y) * FStride; }
    // The whole pixel memory in memory order.
    const uint8_t* Bits() const { return FBits.data(); }

    std::vector<uint32_t>& ColorTable() { return FColorTable; }
    const std::vector<uint32_t>& ColorTable() const { return FColorTable; }

    // Row y (from the top) as blue, green, red triples, through the colour table for
    // indexed formats; out holds Width() * 3 bytes.
    void GetRow24(int y, uint8_t* out) const;

private:
    int FWidth = 0;
    int FHeight = 0;
    int FStride = 0;
    TPixelFormat FFormat = TPixelFormat::pf24bit;
    std::vector<uint8_t> FBits;
    std::vector<uint32_t> FColorTable;
};

} // namespace velto
