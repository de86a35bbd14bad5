#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/Geometry.h"

namespace velto {
class TfrmCanvas;
}

namespace velto::test {

// What a test reads of and puts into a window's selection, kept apart from the list
// controls' types.
bool HasFloating(const TfrmCanvas& Window);
TGPBitmap Floating(const TfrmCanvas& Window);
// Where the floating pixels lie on the frame.
TGPRect FloatingRect(const TfrmCanvas& Window);
bool HasMask(const TfrmCanvas& Window);
TGPBitmap Mask(const TfrmCanvas& Window);
// Floating pixels at (X, Y) of the window's frame, as a paste leaves them.
void MakeFloating(TfrmCanvas& Window, const TGPBitmap& Pixels, int X, int Y);

} // namespace velto::test
