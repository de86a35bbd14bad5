#pragma once

#include "Platform/DIBitmap.h"

#include <QImage>
#include <QRect>

#include <functional>

namespace velto {

// The screen area at (Left, Top) of Width x Height screen pixels as a 24-bit bitmap of
// exactly that size; an empty bitmap when the screen cannot be read (a compositor may
// refuse it) or gave less than the area.
TDIBitmap ScreenCapture(int Top, int Left, int Width, int Height);

// Where ScreenCapture reads the screen: a picture of the area in screen pixels, null
// when it cannot be read. Without one the primary screen is grabbed; tests install a
// screen of their own.
using TScreenSource = std::function<QImage(const QRect& Area)>;
void SetScreenSource(TScreenSource Source);

} // namespace velto
