#pragma once

#include "Tools/Tool.h"
#include "Workspace/ZoomBase.h"

namespace velto {

class TGPGraphics;
class TfrmToolZoom;

// Zooms in on a click, out on a right click, and to a dragged rectangle once the drag
// spans 10 pixels either way; Escape drops the rectangle.
class TToolZoom : public TTool {
    Q_OBJECT
public:
    TToolZoom();

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Cancel() override;
    void Deactivate() override;

    // The rubber band over the selected canvas, inverted.
    void PaintFinished(TGPGraphics& Canvas);
    bool IsRectZoom() const { return RectZoom; }
    TfrmToolZoom* Panel() const;

    TZoom Zoom;
    // The press and the last pointer point of the zoom gesture, in control coordinates.
    TPoint ZoomStart;
    TPoint ZoomStop;

private:
    void UpdateRectZoom();
    TGPRect Band() const;
    void Unhook();

    bool RectZoom = false;
};

} // namespace velto
