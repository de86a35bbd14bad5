#pragma once

namespace velto {

// The reference colour of a trim: fully transparent black, or a corner pixel.
enum TTrimColor { tcTransparent, tcTopLeft, tcBottomRight };

// Sharpening applied after a frame was scaled.
enum TSharpenLevel { slNone, slLess, slNormal, slMore };

// The kind of resource a library, an extraction or a conversion works on.
enum TResType { rtIcon, rtCursor };

} // namespace velto
