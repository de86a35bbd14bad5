#pragma once

#include "Platform/Geometry.h"

namespace velto {

class TGPGraphics;
class TSelection;
class TTool;
class TfrmCanvas;

// What the selection tools share: the outline drag, the bounds they publish and the
// rebuild after the mask changed.
namespace SelectionEditing {

// The selection of the window's document; none without one.
TSelection* SelectionOf(TfrmCanvas* Window);
// A mask whose drawn bounds have a width and a height.
bool HasVisibleSelection(const TSelection* Selection);
// The zoom the window's canvas shows, in percent.
int CanvasZoom(const TfrmCanvas& Window);

// The first and last pixel of the selection's bounds, at its floating offset, moved by a
// drag of Drag frame pixels.
struct TStatusRect {
    TPoint Start;
    TPoint Stop;
};
TStatusRect StatusRect(const TGPRect& Bounds, const TPoint& Offset, const TPoint& Drag);
// Publishes the rectangle through the coordinate subject.
void PublishStatus(const TStatusRect& Rect);

// The outline as marching ants, moved by a drag of Drag frame pixels.
void DrawMovedOutline(TGPGraphics& Canvas, TfrmCanvas& Window, const TPoint& Drag);
// The outline follows the mask at the canvas's zoom; a window in quick-mask mode that
// lost its mask gets an empty one, and its overlay is rebuilt.
void RebuildOutline(TfrmCanvas& Window);
// The warning that there is nothing to subtract from.
void ShowNoSelection();

// Whether a press at the image point would drag the outline: new mode and the pixel
// selected.
bool CanMoveOutline(const TSelection* Selection, bool NewMode, const TPoint& Pixel);

} // namespace SelectionEditing

} // namespace velto
