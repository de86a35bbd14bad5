#pragma once

#include "Platform/GPBitmap.h"
#include "Tools/Tool.h"
#include "Tools/WorkingBitmap.h"

#include <memory>
#include <vector>

namespace velto {

class TfrmToolLine;

// Draws a smooth curve (a cardinal spline of tension 0.5) through points placed by
// left clicks, the last segment following the pointer; a right click or a double click
// ends it. The curve takes the line tools' pen in the foreground colour and is laid into
// the frame at full opacity with the panel's blend mode (inside the selection), or into
// the selection mask in quick-mask mode, as one undo step.
class TToolCurve : public TTool {
    Q_OBJECT
public:
    TToolCurve();

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Cancel() override;
    void DblClicked() override;
    void Deactivate() override;

    TfrmToolLine* Panel() const { return Frm; }
    // The points placed, then the point that follows the pointer.
    const std::vector<TPoint>& GetPoints() const { return Points; }
    bool InProgress() const { return StartedWin != 0; }
    const TGPBitmap* WorkingBitmap() const { return bmp.get(); }
    // Draws the curve through the points into the working bitmap; the preview and the
    // commit both draw through it.
    void DrawShape();
    // Makes the working bitmap for the selected frame and takes the points, for callers
    // that draw without the mouse (the benchmarks).
    void SetPoints(std::vector<TPoint> Value);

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
    TfrmToolLine* Frm;
};

} // namespace velto
