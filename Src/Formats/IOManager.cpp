#include "Formats/IOManager.h"

#include "Model/Convert.h"
#include "Model/GDIUtils.h"
#include "Platform/GPGraphics.h"

#include <cmath>

namespace velto {

void TIOManager::ImageToImage(const TGPBitmap& Bmp, TGPBitmap& Img, TResizeAction Action)
{
    if (Bmp.IsNull() || Img.IsNull())
        return;
    TGPGraphics graphics(Img);
    graphics.SetInterpolationMode(InterpolationSetting());
    graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
    if (Action != TResizeAction::raResize) {
        graphics.DrawImage(Bmp, 0, 0);
        return;
    }
    const TGPRectF fitted = TConvertCoordinate::GetImgDest({0, 0, float(Img.GetWidth()), float(Img.GetHeight())},
                                                           {0, 0, float(Bmp.GetWidth()), float(Bmp.GetHeight())});
    const TGPRectF dest{std::nearbyint(fitted.X), std::nearbyint(fitted.Y), std::nearbyint(fitted.Width),
                        std::nearbyint(fitted.Height)};
    if (dest.Width == float(Bmp.GetWidth()) && dest.Height == float(Bmp.GetHeight()))
        graphics.DrawImage(Bmp, int(dest.X), int(dest.Y));
    else
        graphics.DrawImage(Bmp, dest);
}

} // namespace velto
