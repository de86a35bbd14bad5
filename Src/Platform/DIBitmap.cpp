/*
 * Sizes device-independent bitmaps and converts their rows to 24-bit colour; a failed resize
 * leaves the bitmap empty, and reading a row from it writes nothing.
 */
#include "Platform/DIBitmap.h"

#include "Platform/GPBitmap.h"

#include <cstring>

namespace velto {

bool TDIBitmap::SetSize(int width, int height, TPixelFormat format)
{
    *this = TDIBitmap();
    if (!TGPBitmap::IsValidSize(width, height))
        return false;
    const int bits = int(format);
    FWidth = width;
    FHeight = height;
    FFormat = format;
    // Rounds up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, so 4 words or 16 bytes.
    // The 64-bit product cannot overflow.
    FStride = int(((int64_t(width) * bits + 31) / 32) * 4);
    FBits.assign(size_t(FStride) * size_t(height), 0);
    if (bits <= 8)
        FColorTable.assign(size_t(1) << bits, 0);
    return true;
}

void TDIBitmap::GetRow24(int y, uint8_t* out) const
{
    if (IsEmpty() || y < 0 || y >= FHeight)
        return;
    const uint8_t* row = ScanLine(y);
    const int bits = BitsPerPixel();
    if (bits == 24) {
        std::memcpy(out, row, size_t(FWidth) * 3);
        return;
    }
    for (int x = 0; x < FWidth; ++x, out += 3) {
        if (bits == 32) {
            std::memcpy(out, row + x * 4, 3);
            continue;
        }
        const int perByte = 8 / bits;
        // The leftmost pixel has the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0.
        const int shift = 8 - bits * (x % perByte + 1);
        const unsigned index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
        const uint32_t color = index < FColorTable.size() ? FColorTable[index] : 0;
        out[0] = uint8_t(color);
        out[1] = uint8_t(color >> 8);
        out[2] = uint8_t(color >> 16);
    }
}

} // namespace velto
