#pragma once

#include "Platform/GPBitmap.h"
#include "Services/Core/Settings.h"

namespace velto {

// The dispatcher behind the program's file commands. It holds no state.
class TIOManager {
public:
    // Draws the picture Bmp into Img: with raResize fitted (shrunk when larger, aspect
    // kept, never enlarged) and centred, at whole-pixel position and size; with any other
    // action at (0, 0) at its own size, cut off beyond Img. Resampling follows the
    // InterpolationMode setting.
    static void ImageToImage(const TGPBitmap& Bmp, TGPBitmap& Img, TResizeAction Action);
};

} // namespace velto
