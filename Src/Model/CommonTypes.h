#pragma once

namespace velto {

// The reference colour of a trim: fully transparent black, or a corner pixel.
enum TTrimColor { tcTransparent, tcTopLeft, tcBottomRight };

// Sharpening applied after a frame was scaled.
enum TSharpenLevel { slNone, slLess, slNormal, slMore };

// The kind of resource a library, an extraction or a conversion works on.
enum TResType { rtIcon, rtCursor };

// Which colour dialog the picker for dialogs picks for.
enum TPickerForm { pfTransparentColor, pfReplaceColor1, pfReplaceColor2, pfReplacePixel1, pfReplacePixel2 };

} // namespace velto
