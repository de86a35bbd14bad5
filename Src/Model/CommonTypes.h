#pragma once

namespace velto {

// The reference colour of a trim: fully transparent black, or a corner pixel.
enum TTrimColor { tcTransparent, tcTopLeft, tcBottomRight };

// Sharpening applied after a frame was scaled.
enum TSharpenLevel { slNone, slLess, slNormal, slMore };

} // namespace velto
