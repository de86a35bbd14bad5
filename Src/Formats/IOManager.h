#pragma once

#include "Model/CommonTypes.h"
#include "Model/VTImage.h"
#include "Platform/GPBitmap.h"
#include "Services/Core/Settings.h"

namespace velto {

class TVTMultiImage;

// The dispatcher behind the program's file commands. It holds no state.
class TIOManager {
public:
    // Draws the picture Bmp into Img: with raResize fitted (shrunk when larger, aspect
    // kept, never enlarged) and centred, at whole-pixel position and size; with any other
    // action at (0, 0) at its own size, cut off beyond Img. Resampling follows the
    // InterpolationMode setting.
    static void ImageToImage(const TGPBitmap& Bmp, TGPBitmap& Img, TResizeAction Action);
    // The same into a frame's bitmap.
    static void ImageToLayer(const TGPBitmap& Bmp, TVTImage& Frame, TResizeAction Action);
    // Inserts a Width x Height frame of BitCount into Img (it becomes the selected frame)
    // holding Src scaled up or down to fit and centred, sharpened at Sharpen when the
    // size changed, then reduced to BitCount: Macintosh palettes unless Windows, Windows
    // palettes for 1 bit and for 4 bits unless the UseOptimizedPaletteFor4Bit setting is
    // on, optimised palettes otherwise. False when Img refuses the frame (it already has
    // that size and depth).
    static bool CreateImageFromImage(TVTMultiImage& Img, const TVTImage& Src, int Width, int Height, TBitCount BitCount,
                                     TSharpenLevel Sharpen, bool Windows);
};

} // namespace velto
