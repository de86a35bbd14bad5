#pragma once

#include "Tools/Tool.h"

namespace velto {

class TGPGraphics;
class TGPGraphicsPath;
class TfrmToolSel;

// A shape the marquee puts into the mask, in frame pixels, and whether it is filled
// anti-aliased.
struct TMarqueeShape {
    TGPRectF Rect;
    bool Antialias = false;
    friend bool operator==(const TMarqueeShape&, const TMarqueeShape&) = default;
};

// The rectangle a marquee release hands to AddShape: from the press pixel to the current
// one, or with a fixed size from the current pixel over W x H; corners ordered; without
// anti-aliasing the right and bottom edges take their last pixel in.
TGPRect MarqueeRect(const TPoint& Start, const TPoint& Current, bool Fixed, int W, int H, bool Antialias);
// The rectangle's own corrections: a click without movement loses a pixel each way, and
// a side of 0 becomes the one pixel without anti-aliasing.
TMarqueeShape RectangleShape(const TGPRect& Rect, bool Moved, bool Fixed, bool Antialias);
// The ellipse's: a click without movement loses a pixel each way, down to 0.
TMarqueeShape EllipseShape(const TGPRect& Rect, bool Moved, bool Fixed, bool Antialias);
// The ellipse in Rect without anti-aliasing: one pixel run a row, of the pixels whose
// centres lie inside it, so the shape is the same on both sides of each axis.
void AddAliasedEllipse(TGPGraphicsPath& Path, const TGPRectF& Rect);

// The rectangular marquee: a drag replaces, adds to or subtracts from the selection; a
// press inside the selection in new mode drags the outline instead; a click in new mode
// selects nothing.
class TToolSelRect : public TTool {
    Q_OBJECT
public:
    TToolSelRect();

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Cancel() override;
    void Deactivate() override;

    // Puts the shape into the mask, in frame pixels.
    virtual void AddShape(int X, int Y, int W, int H);
    // The rubber band over the canvas.
    virtual void DrawShapePreview(TGPGraphics& Canvas);
    void PaintFinished(TGPGraphics& Canvas);
    // Publishes the dragged selection's bounds.
    void RectToStatus();
    TfrmToolSel* Panel() const;

    bool MoveMode = false;

protected:
    // The press and the pointer are on one canvas point.
    bool PressMoved() const { return !(Start == Stop); }
    // The canvas corners of the shape: the smaller corner and the larger one plus a
    // zoomed pixel. False when there is nothing to show.
    bool PreviewCorners(TPoint& From, TPoint& To) const;
    void FillShape(const TMarqueeShape& Shape, bool Ellipse);

private:
    void UpdateMoveMode();
    void Hook();
    void Unhook();
    int FShownCursor = 0;
};

} // namespace velto
