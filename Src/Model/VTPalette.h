#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velto {

class TGPBitmap;

// A frame's colour depth; the values are the bit counts that files store.
enum TBitCount { bc1Bit = 1, bc4Bits = 4, bc8Bits = 8, bc24Bits = 24, bc32Bits = 32 };

// ARGB colours: alpha in the top byte, then red, green, blue.
using TColorArray = std::vector<uint32_t>;

// The colour table a frame of 1, 4 or 8 bits allows; empty for deeper frames.
class TVTPalette {
public:
    int Count() const { return int(FPalette.size()); }
    // 2, 16 or 256 entries for 1, 4 or 8 bits, none for 24 and 32; other values change nothing.
    void Resize(TBitCount Bits);

    // Callers pass valid indexes.
    uint32_t GetPalette(int Index) const { return FPalette[size_t(Index)]; }
    void SetPalette(int Index, uint32_t Value) { FPalette[size_t(Index)] = Value; }
    const TColorArray& Entries() const { return FPalette; }

    void Copy(const TVTPalette& Pal) { FPalette = Pal.FPalette; }
    bool IsEqual(const TVTPalette& Pal) const { return FPalette == Pal.FPalette; }

    // First entry equal in all 32 bits, or -1.
    int GetPaletteIndex(uint32_t Color) const;
    // The entry nearest by the sum of absolute red, green and blue differences; the
    // lowest index wins a tie. Only for palettes with entries.
    uint32_t GetClosestColor(uint32_t Color) const;
    bool IsColorPresentBeforeIndex(uint32_t Color, int Index) const;
    // Stores Color at Index; the bitmap's pixels of the old colour follow only when no
    // other entry still holds that colour.
    void ChangeColor(int Index, uint32_t Color, TGPBitmap& Bitmap);
    // Fills entries in scan order with the distinct opaque colours of the visible pixels.
    void GetPaletteFromImage(const TGPBitmap& Bitmap);

    // Built-in tables; each writes only when the palette is at least that large.
    void FillWin2();
    void FillWin16();
    void FillWin256();
    void FillMac2();
    void FillMac16();
    void FillMac256();

private:
    void Fill(const uint32_t* table, int count);

    TColorArray FPalette;
};

} // namespace velto
