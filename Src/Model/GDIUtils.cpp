#include "Model/GDIUtils.h"

#include <algorithm>

namespace velto {

void TGDIBitmap::ReplaceColor(TGPBitmap& Bitmap, uint32_t OldColor, uint32_t NewColor)
{
    TBitmapData d;
    if (!Bitmap.LockBits(Bitmap.Bounds(), TImageLockMode::ilmReadWrite, d))
        return;
    for (int y = 0; y < d.Height; ++y) {
        uint32_t* row = d.Row(y);
        std::replace(row, row + d.Width, OldColor, NewColor);
    }
    Bitmap.UnlockBits(d);
}

void TGDIBitmap::MakeColorTransparent(TGPBitmap& Bitmap, uint32_t Color)
{
    ReplaceColor(Bitmap, Color, 0);
}

} // namespace velto
