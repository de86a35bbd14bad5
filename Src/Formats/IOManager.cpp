#include "Formats/IOManager.h"

#include "Model/Convert.h"
#include "Model/DataType.h"
#include "Model/GDIUtils.h"
#include "Model/Sharpening.h"
#include "Model/VTMultiImage.h"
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

void TIOManager::ImageToLayer(const TGPBitmap& Bmp, TVTImage& Frame, TResizeAction Action)
{
    ImageToImage(Bmp, Frame.FBitmap, Action);
}

bool TIOManager::CreateImageFromImage(TVTMultiImage& Img, const TVTImage& Src, int Width, int Height,
                                      TBitCount BitCount, TSharpenLevel Sharpen, bool Windows)
{
    if (Src.FBitmap.IsNull() || Img.InsertNewImage(Width, Height, BitCount) < 0)
        return false;
    TVTImage& frame = *Img.Selected();
    {
        TGPGraphics graphics(frame.FBitmap);
        graphics.SetInterpolationMode(InterpolationSetting());
        graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
        graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
        const TGPRectF dest = TConvertCoordinate::GetImgDest3({0, 0, float(Width), float(Height)},
                                                              {0, 0, float(Src.GetWidth()), float(Src.GetHeight())});
        graphics.DrawImage(Src.FBitmap, dest);
    }
    if (Src.GetWidth() != Width || Src.GetHeight() != Height)
        SharpenBitmap(frame.FBitmap, Sharpen);
    TPaletteMode mode = pmOptimized;
    if (!Windows)
        mode = pmMacintosh;
    else if (BitCount == bc1Bit)
        mode = pmWindows;
    else if (BitCount == bc4Bits)
        mode = GlobalSetting().UseOptimizedPaletteFor4Bit ? pmOptimized : pmWindows;
    TDataType().Change(frame, BitCount, mode);
    return true;
}

} // namespace velto
