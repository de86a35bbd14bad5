#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

namespace velto {

enum class TPngTransparencyMode { ptmNone, ptmBit, ptmPartial };

// A PNG held by its own samples, for code that works with colour rows, alpha rows and
// palettes rather than with finished ARGB pixels. Samples are kept at 8 bits: 16-bit
// images are scaled, grey levels below 8 bits are expanded and palette indexes
// unpacked to one byte each. Colour rows hold blue, green, red for colour types 2 and
// 6, one grey byte for 0 and 4, one index byte for 3; types 4 and 6 keep their alpha in
// separate rows. A single transparent colour of a 16-bit image becomes an alpha
// channel, so that it is compared at its full precision.
class TPngImage {
public:
    static constexpr int ctGrey = 0;
    static constexpr int ctRGB = 2;
    static constexpr int ctPalette = 3;
    static constexpr int ctGreyAlpha = 4;
    static constexpr int ctRGBAlpha = 6;

    // A cleared image with 8-bit samples (a palette image gets 256 black entries).
    bool CreateBlank(int colorType, int width, int height);
    // Bounded reader: false, leaving the image as it was, for anything not a whole PNG.
    bool LoadFromData(const QByteArray& data);
    bool SaveToData(QByteArray& out) const;

    bool IsEmpty() const { return FWidth == 0; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int ColorType() const { return FColorType; }
    // The depth the file stored; the samples here are always 8 bits.
    int BitDepth() const { return FBitDepth; }
    int ColorBytes() const;

    TPngTransparencyMode TransparencyMode() const;
    // The single transparent colour as $00RRGGBB (grey levels repeated in all three).
    uint32_t TransparentColor() const { return FTransparentColor; }

    // $00RRGGBB entries.
    std::vector<uint32_t>& Palette() { return FPalette; }
    const std::vector<uint32_t>& Palette() const { return FPalette; }
    // Alpha per palette index (the transparency chunk); empty when the image has none.
    std::vector<uint8_t>& PaletteAlpha() { return FPaletteAlpha; }
    const std::vector<uint8_t>& PaletteAlpha() const { return FPaletteAlpha; }
    // Gives a palette image a transparency chunk with every entry opaque.
    void CreateTransparency();
    // The table colours pass through for display; samples are used as stored.
    const std::array<uint8_t, 256>& GammaTable() const { return FGamma; }

    uint8_t* Scanline(int y) { return FColor.data() + size_t(y) * size_t(FWidth) * size_t(ColorBytes()); }
    const uint8_t* Scanline(int y) const { return FColor.data() + size_t(y) * size_t(FWidth) * size_t(ColorBytes()); }
    // Alpha rows of colour types 4 and 6; none otherwise.
    uint8_t* AlphaScanline(int y) { return FAlpha.empty() ? nullptr : FAlpha.data() + size_t(y) * size_t(FWidth); }
    const uint8_t* AlphaScanline(int y) const
    {
        return FAlpha.empty() ? nullptr : FAlpha.data() + size_t(y) * size_t(FWidth);
    }

private:
    int FWidth = 0;
    int FHeight = 0;
    int FColorType = ctRGB;
    int FBitDepth = 8;
    bool FHasTransparentColor = false;
    uint32_t FTransparentColor = 0;
    std::vector<uint32_t> FPalette;
    std::vector<uint8_t> FPaletteAlpha;
    std::vector<uint8_t> FColor;
    std::vector<uint8_t> FAlpha;
    std::array<uint8_t, 256> FGamma = IdentityGamma();

    static constexpr std::array<uint8_t, 256> IdentityGamma()
    {
        std::array<uint8_t, 256> table{};
        for (int i = 0; i < 256; ++i)
            table[size_t(i)] = uint8_t(i);
        return table;
    }
};

} // namespace velto
