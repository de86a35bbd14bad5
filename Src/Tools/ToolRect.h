#pragma once

#include "Platform/GPBitmap.h"
#include "Tools/Tool.h"

#include <memory>

namespace velto {

class TGPBrush;
class TGPGraphics;
class TGPPen;
class TfrmToolRect;

// Draws an axis-aligned rectangle by dragging from one corner to the other: outline,
// fill or both, the fill solid or a gradient of the selected preset. The shape is drawn
// into a frame-sized working bitmap, shown over the canvas while the button is held and
// blended into the frame on release with the panel's mode and opacity (inside the
// selection), or into the selection mask in quick-mask mode. With the left button the
// outline takes the foreground colour and the fill the background colour; any other
// button swaps them.
//
// Pixel centres lie on whole frame coordinates: a rectangle from X1 to X2 strokes the
// columns X1 and X2, and its fill rectangle grows by one pixel where the outline would
// otherwise leave the last column and row unfilled.
class TToolRect : public TTool {
    Q_OBJECT
public:
    TToolRect();
    ~TToolRect() override;

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Cancel() override;
    void Deactivate() override;

    TfrmToolRect* Panel() const { return Frm; }
    // The working bitmap of the drag in progress; none between drags.
    const TGPBitmap* WorkingBitmap() const { return bmp.get(); }
    // Draws the shape between two frame pixels (in any order) into the working bitmap,
    // in the colours of the button; the preview and the commit both draw through it.
    void DrawShape(const TPoint& From, const TPoint& To, Qt::MouseButton Button);

protected:
    // Paints what lies under a radial gradient: the gradient's border colour outside
    // the ellipse of the fill rectangle.
    virtual void PrepareImage(int X1, int Y1, int X2, int Y2, TGPGraphics& Graphics);
    virtual void DrawFill(int X1, int Y1, int X2, int Y2, const TGPBrush& Brush, TGPGraphics& Graphics);
    virtual void DrawOutline(int X1, int Y1, int X2, int Y2, TGPGraphics& Graphics, const TGPPen& Pen);
    // The fill rectangle from the dragged one.
    virtual void FillCoordinateCorrection(int& X1, int& Y1, int& X2, int& Y2);
    // The radial fill's brush reaches one pixel further on each side, so that the
    // anti-aliased edge of a shape with curved sides keeps the gradient's border colour.
    bool FAntialiasFix = false;
    static bool Antialias();

private:
    void PaintFinished(TGPGraphics& Canvas);
    void RemovePainter();

    std::unique_ptr<TGPBitmap> bmp;
    TfrmToolRect* Frm;
};

} // namespace velto
