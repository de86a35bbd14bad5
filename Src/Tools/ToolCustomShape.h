#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/GPPath.h"
#include "Tools/Tool.h"
#include "Tools/WorkingBitmap.h"

#include <memory>
#include <vector>

namespace velto {

class TGPBrush;
class TGPGraphics;
class TGPPen;
class TfrmToolRect;

// Draws a closed polygon vertex by vertex: every left click adds a vertex, the last
// edge follows the pointer, and a right click or a double click closes the shape and
// lays it into the frame (inside the selection), or into the selection mask in
// quick-mask mode, as one undo step. Outline, fill, gradient, blend mode and opacity
// come from the rectangle tools' panel, without its radius. The outline takes the
// foreground colour and the fill the background colour; self-crossing polygons fill by
// the even-odd rule.
class TToolCustomShape : public TTool {
    Q_OBJECT
public:
    TToolCustomShape();
    ~TToolCustomShape() override;

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Cancel() override;
    void DblClicked() override;
    void Deactivate() override;

    TfrmToolRect* Panel() const { return Frm; }
    // The vertices placed, then the point that follows the pointer.
    const std::vector<TPoint>& GetPoints() const { return Points; }
    bool InProgress() const { return StartedWin != 0; }
    // The polygon of all points, closed, filled by the even-odd rule.
    TGPGraphicsPath GetShape() const;
    // Draws the polygon of the points into the working bitmap; the preview and the
    // commit both draw through it.
    void DrawShape();
    // Makes the working bitmap for the selected frame and takes the points, for callers
    // that draw without the mouse (the benchmarks).
    void SetPoints(std::vector<TPoint> Value);
    const TGPBitmap* WorkingBitmap() const { return bmp.get(); }

protected:
    virtual void PrepareImage(int X1, int Y1, int X2, int Y2, TGPGraphics& Graphics);
    virtual void DrawFill(const TGPBrush& Brush, TGPGraphics& Graphics);
    virtual void DrawOutline(TGPGraphics& Graphics, const TGPPen& Pen);

private:
    void AddPoint(const TPoint& Point);
    void EndDraw();
    void CancelDraw();
    void Commit();
    bool MakeBitmap();

    std::vector<TPoint> Points{TPoint{}};
    int StartedWin = 0;
    bool DblClick = false;
    std::unique_ptr<TGPBitmap> bmp;
    TCanvasPainter Painter;
    TfrmToolRect* Frm;
};

} // namespace velto
