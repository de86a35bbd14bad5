#pragma once

#include "Tools/Tool.h"

#include <vector>

namespace velto {

class TGPGraphics;
class TfrmToolSel;

// Whether a canvas point lies in the square of 5 pixels each way around the lasso's
// first vertex, where a click closes the lasso.
bool InLassoEndZone(const TPoint& First, const TPoint& Pointer);
// The canvas point at the centre of an image pixel's zoomed square: the pixel's canvas
// position plus half the whole-percent zoom factor.
TPoint SnapToPixelCentre(const TPoint& CanvasPosition, int Zoom);

// The lasso: each click adds a vertex, a drag adds one for every move; a click on the
// first vertex, a right click or a double click closes it into the selection. Self-
// crossing loops are all selected.
class TToolSelLasso : public TTool {
    Q_OBJECT
public:
    TToolSelLasso();

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Cancel() override;
    void DblClicked() override;
    void Deactivate() override;

    // Appends the pointer's pixel; with CanEnd a click in the end zone closes instead.
    void AddPoint(bool CanEnd);
    // Closes the polygon into the mask; two vertices or fewer select nothing.
    void EndSelection();
    void CancelSelection();
    void ShowNoSelMessage();
    void PaintFinished(TGPGraphics& Canvas);
    void RectToStatus();
    TfrmToolSel* Panel() const;

    // The vertices in frame pixels, and on the canvas at their zoomed pixels' centres.
    std::vector<TPoint> FPoints;
    std::vector<TPoint> FPointsPrev;
    bool Started = false;
    bool DblClick = false;
    bool Click = false;
    bool InEndZone = false;
    bool MoveMode = false;
    bool ShowMessage = false;

private:
    bool PressMoved() const;
    TPoint CanvasCentre(const TPoint& Pixel) const;
    void UpdateEndZone();
    void UpdateMoveMode();
    void Hook();
    void Unhook();
    int FShownCursor = 0;
};

} // namespace velto
