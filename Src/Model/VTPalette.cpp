/*
 * Keeps the colour table of an indexed frame and answers look-ups on it. Resize gives the table
 * its length from the depth, and the fill methods then overwrite entries in place, so a table has
 * to be sized before it is filled. Look-ups compare either all 32 bits or just red, green and
 * blue, depending on the method. ChangeColor can also edit a frame's pixels and
 * GetPaletteFromImage reads them; the other methods touch the table alone.
 */
#include "Model/VTPalette.h"

#include "Model/GDIUtils.h"
#include "Platform/GPBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

namespace velto {

namespace {

constexpr uint32_t Win2[2] = {0xFF000000, 0xFFFFFFFF};

constexpr uint32_t Win16[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                                0xFF008080, 0xFF808080, 0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};

// Sixteen hues round the colour wheel, each from black through shades and tints to white.
constexpr uint32_t Win256[256] = {
    0xFF000000, 0xFF2F0800, 0xFF500E00, 0xFF701400, 0xFF901A00, 0xFFB02000, 0xFFCF2600, 0xFFF02C00, 0xFFFF3D11,
    0xFFFF5731, 0xFFFF7151, 0xFFFF8B71, 0xFFFFA591, 0xFFFFBFB1, 0xFFFFDAD1, 0xFFFFFFFF, 0xFF000000, 0xFF2F1A00,
    0xFF502D00, 0xFF703F00, 0xFF905100, 0xFFB06300, 0xFFCF7600, 0xFFF08800, 0xFFFF9811, 0xFFFFA631, 0xFFFFB351,
    0xFFFFC171, 0xFFFFCF91, 0xFFFFDDB1, 0xFFFFEBD1, 0xFFFFFFFF, 0xFF000000, 0xFF2F2C00, 0xFF504B00, 0xFF706800,
    0xFF908600, 0xFFB0A500, 0xFFCFC300, 0xFFF0E100, 0xFFFFEF11, 0xFFFFF131, 0xFFFFF351, 0xFFFFF571, 0xFFFFF791,
    0xFFFFF9B1, 0xFFFFFBD1, 0xFFFFFFFF, 0xFF000000, 0xFF212F00, 0xFF375000, 0xFF4C7000, 0xFF639000, 0xFF79B000,
    0xFF8FCF00, 0xFFA6F000, 0xFFB4FF11, 0xFFBEFF31, 0xFFC8FF51, 0xFFD3FF71, 0xFFDCFF91, 0xFFE5FFB1, 0xFFF0FFD1,
    0xFFFFFFFF, 0xFF000000, 0xFF0E2F00, 0xFF185000, 0xFF227000, 0xFF2C9000, 0xFF36B000, 0xFF40CF00, 0xFF4AF000,
    0xFF5BFF11, 0xFF71FF31, 0xFF87FF51, 0xFF9DFF71, 0xFFB2FF91, 0xFFC9FFB1, 0xFFDFFFD1, 0xFFFFFFFF, 0xFF000000,
    0xFF002F02, 0xFF005004, 0xFF007006, 0xFF009008, 0xFF00B00A, 0xFF00CF0B, 0xFF00F00E, 0xFF12FF20, 0xFF31FF3D,
    0xFF51FF5B, 0xFF71FF79, 0xFF91FF98, 0xFFB1FFB5, 0xFFD1FFD4, 0xFFFFFFFF, 0xFF000000, 0xFF002F14, 0xFF005022,
    0xFF007030, 0xFF00903D, 0xFF00B04C, 0xFF00CF59, 0xFF00F067, 0xFF11FF78, 0xFF31FF8A, 0xFF51FF9C, 0xFF71FFAE,
    0xFF91FFC0, 0xFFB1FFD2, 0xFFD1FFE4, 0xFFFFFFFF, 0xFF000000, 0xFF002F26, 0xFF005040, 0xFF00705A, 0xFF009074,
    0xFF00B08E, 0xFF00CFA9, 0xFF00F0C2, 0xFF11FFD1, 0xFF31FFD8, 0xFF51FFDE, 0xFF71FFE3, 0xFF91FFE9, 0xFFB1FFEF,
    0xFFD1FFF6, 0xFFFFFFFF, 0xFF000000, 0xFF00262F, 0xFF004150, 0xFF005B70, 0xFF007490, 0xFF008EB0, 0xFF00A9CF,
    0xFF00C3F0, 0xFF11D2FF, 0xFF31D8FF, 0xFF51DDFF, 0xFF71E4FF, 0xFF91EAFF, 0xFFB1F0FF, 0xFFD1F6FF, 0xFFFFFFFF,
    0xFF000000, 0xFF00142F, 0xFF002250, 0xFF003070, 0xFF003E90, 0xFF004DB0, 0xFF005BCF, 0xFF0069F0, 0xFF1179FF,
    0xFF318AFF, 0xFF519DFF, 0xFF71AFFF, 0xFF91C1FF, 0xFFB1D2FF, 0xFFD1E5FF, 0xFFFFFFFF, 0xFF000000, 0xFF00032F,
    0xFF000450, 0xFF000670, 0xFF000990, 0xFF000AB0, 0xFF000CCF, 0xFF000EF0, 0xFF1220FF, 0xFF313EFF, 0xFF515CFF,
    0xFF717AFF, 0xFF9197FF, 0xFFB1B6FF, 0xFFD1D4FF, 0xFFFFFFFF, 0xFF000000, 0xFF0E002F, 0xFF170050, 0xFF210070,
    0xFF2B0090, 0xFF3600B0, 0xFF4000CF, 0xFF4900F0, 0xFF5A11FF, 0xFF7031FF, 0xFF8651FF, 0xFF9C71FF, 0xFFB291FF,
    0xFFC8B1FF, 0xFFDFD1FF, 0xFFFFFFFF, 0xFF000000, 0xFF20002F, 0xFF360050, 0xFF4C0070, 0xFF620090, 0xFF7800B0,
    0xFF8E00CF, 0xFFA400F0, 0xFFB311FF, 0xFFBE31FF, 0xFFC751FF, 0xFFD171FF, 0xFFDC91FF, 0xFFE5B1FF, 0xFFF0D1FF,
    0xFFFFFFFF, 0xFF000000, 0xFF2F002C, 0xFF50004B, 0xFF700069, 0xFF900087, 0xFFB000A5, 0xFFCF00C4, 0xFFF000E1,
    0xFFFF11F0, 0xFFFF31F2, 0xFFFF51F4, 0xFFFF71F6, 0xFFFF91F7, 0xFFFFB1F9, 0xFFFFD1FB, 0xFFFFFFFF, 0xFF000000,
    0xFF2F001B, 0xFF50002D, 0xFF70003F, 0xFF900052, 0xFFB00063, 0xFFCF0076, 0xFFF00088, 0xFFFF1199, 0xFFFF31A6,
    0xFFFF51B4, 0xFFFF71C2, 0xFFFF91CF, 0xFFFFB1DC, 0xFFFFD1EB, 0xFFFFFFFF, 0xFF000000, 0xFF2F0008, 0xFF50000E,
    0xFF700015, 0xFF90001B, 0xFFB00021, 0xFFCF0026, 0xFFF0002C, 0xFFFF113E, 0xFFFF3158, 0xFFFF5171, 0xFFFF718C,
    0xFFFF91A6, 0xFFFFB1BF, 0xFFFFD1DA, 0xFFFFFFFF,
};

// White comes first here and black last, the reverse of Win2, so index 0 means a different colour
// under the two tables.
constexpr uint32_t Mac2[2] = {0xFFFFFFFF, 0xFF000000};

constexpr uint32_t Mac16[16] = {0xFFFFFFFF, 0xFFFCF305, 0xFFFF6402, 0xFFDD0806, 0xFFF20884, 0xFF4600A5,
                                0xFF0000D4, 0xFF02ABEA, 0xFF1FB714, 0xFF006411, 0xFF562C05, 0xFF90713A,
                                0xFFC0C0C0, 0xFF808080, 0xFF404040, 0xFF000000};

// The classic 8-bit system palette: the 6x6x6 cube from white down (without black),
// then ramps of red, green, blue and grey, and black last.
struct TMac256 {
    uint32_t Entries[256] = {};
    // The parts have to add up to 256: 215 cube colours, four ramps of 10 and the final black. A
    // longer ramp would write beyond the array.
    constexpr TMac256()
    {
        constexpr uint32_t cube[6] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
        // The multiples of 0x33 are left out because the cube already holds those levels, so no
        // colour appears twice.
        constexpr uint32_t ramp[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
        int n = 0;
        // Blue varies fastest, then green, then red: r = 0, g = 1, b = 2 lands at index 8 as
        // 0xFFFFCC99. The test n < 215 drops the last of the 216 combinations, black, which gets
        // the last index instead.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6 && n < 215; ++b)
                    Entries[n++] = 0xFF000000u | cube[r] << 16 | cube[g] << 8 | cube[b];
        // The ramps start at index 215, each running from light to dark: red to 224, green to 234,
        // blue to 244 and grey to 254.
        for (uint32_t level : ramp)
            Entries[n++] = 0xFF000000u | level << 16;
        for (uint32_t level : ramp)
            Entries[n++] = 0xFF000000u | level << 8;
        for (uint32_t level : ramp)
            Entries[n++] = 0xFF000000u | level;
        for (uint32_t level : ramp)
            Entries[n++] = 0xFF000000u | level << 16 | level << 8 | level;
        Entries[n] = 0xFF000000u;
    }
};
constexpr TMac256 Mac256;

// Ranges from 0 to 765 and ignores alpha, so 0 does not mean that all 32 bits agree. The casts to
// int come before the subtraction, since an unsigned difference would wrap. For 0xFF102030 and
// 0xFF0C2838 the result is 4 + 8 + 8 = 20.
int Distance(uint32_t a, uint32_t b)
{
    return std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF)) +
           std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF)) + std::abs(int(a & 0xFF) - int(b & 0xFF));
}

bool SameRgb(uint32_t a, uint32_t b)
{
    return (a & 0xFFFFFFu) == (b & 0xFFFFFFu);
}

} // namespace

// Entries that still fit keep their colours. Going from 4 to 8 bits appends 240 zero entries
// behind the 16 old ones; going back cuts off the tail.
void TVTPalette::Resize(TBitCount Bits)
{
    switch (Bits) {
    case bc1Bit:
        FPalette.resize(2, 0);
        break;
    case bc4Bits:
        FPalette.resize(16, 0);
        break;
    case bc8Bits:
        FPalette.resize(256, 0);
        break;
    case bc24Bits:
    case bc32Bits:
        FPalette.clear();
        break;
    }
}

int TVTPalette::GetPaletteIndex(uint32_t Color) const
{
    for (size_t i = 0; i < FPalette.size(); ++i)
        if (FPalette[i] == Color)
            return int(i);
    return -1;
}

// The result is the entry itself with its own alpha, not the colour asked for, so GetPaletteIndex
// can find it again.
uint32_t TVTPalette::GetClosestColor(uint32_t Color) const
{
    if (FPalette.empty())
        return 0;
    uint32_t best = FPalette[0];
    int bestDistance = Distance(best, Color);
    // Stops at distance 0 because nothing can be nearer.
    for (size_t i = 1; i < FPalette.size() && bestDistance > 0; ++i) {
        const int distance = Distance(FPalette[i], Color);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = FPalette[i];
        }
    }
    return best;
}

// The entry at Index is not tested itself, so passing its own colour tells whether it repeats an
// earlier one. An Index past the end is cut to the count, and 0 or less gives false.
bool TVTPalette::IsColorPresentBeforeIndex(uint32_t Color, int Index) const
{
    const int end = std::min(Index, Count());
    for (int i = 0; i < end; ++i)
        if (SameRgb(FPalette[size_t(i)], Color))
            return true;
    return false;
}

void TVTPalette::ChangeColor(int Index, uint32_t Color, TGPBitmap& Bitmap)
{
    if (Index < 0 || Index >= Count())
        return;
    const uint32_t old = FPalette[size_t(Index)];
    // Counted before the new colour is stored, so 1 means the entry at Index alone held the old
    // one. With a duplicate left, a pixel does not show which entry it belongs to, and the bitmap
    // stays unchanged.
    int occurrences = 0;
    for (uint32_t entry : FPalette)
        if (entry == old)
            ++occurrences;
    FPalette[size_t(Index)] = Color;
    if (occurrences == 1)
        TGDIBitmap::ReplaceColor(Bitmap, old, Color);
}

// Entries beyond the colours found keep their former values: an image of 3 colours changes entries
// 0 to 2 of a 16-entry table.
void TVTPalette::GetPaletteFromImage(const TGPBitmap& Bitmap)
{
    if (FPalette.empty())
        return;
    const TBitmapReadView data = Bitmap.ReadView();
    // The colours written so far, so that each pixel costs one look-up rather than a
    // scan of the filled entries.
    std::unordered_set<uint32_t> written;
    written.reserve(size_t(Count()) * 2);
    int filled = 0;
    const int size = Count();
    // Both loops end once the table is full, so colours that first appear later in the scan are
    // dropped.
    for (int y = 0; y < data.Height() && filled < size; ++y) {
        const uint32_t* row = data.Row(y);
        for (int x = 0; x < data.Width() && filled < size; ++x) {
            if ((row[x] >> 24) == 0)
                continue;
            // With alpha forced to opaque, a half-transparent red and a solid one share one entry.
            const uint32_t color = row[x] | 0xFF000000u;
            if (written.insert(color).second)
                FPalette[size_t(filled++)] = color;
        }
    }
}

// A larger table is accepted and only its first count entries change; a smaller one is left alone
// rather than partly filled.
void TVTPalette::Fill(const uint32_t* table, int count)
{
    if (Count() < count)
        return;
    for (int i = 0; i < count; ++i)
        FPalette[size_t(i)] = table[i];
}

void TVTPalette::FillWin2()
{
    Fill(Win2, 2);
}
void TVTPalette::FillWin16()
{
    Fill(Win16, 16);
}
void TVTPalette::FillWin256()
{
    Fill(Win256, 256);
}
void TVTPalette::FillMac2()
{
    Fill(Mac2, 2);
}
void TVTPalette::FillMac16()
{
    Fill(Mac16, 16);
}
void TVTPalette::FillMac256()
{
    Fill(Mac256.Entries, 256);
}

} // namespace velto
