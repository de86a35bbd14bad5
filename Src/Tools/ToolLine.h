#pragma once

#include "Platform/GPBitmap.h"
#include "Tools/Tool.h"
#include "Tools/WorkingBitmap.h"

#include <memory>

namespace velto {

class TfrmToolLine;

// Draws a straight line by dragging, with the panel's width, dash style and caps, in
// the foreground colour (the background colour for any other button than the left).
// Shift snaps it to 0, 45 or 90 degrees. The line is previewed over the canvas and laid
// into the frame at full opacity with the panel's blend mode (inside the selection), or
// into the selection mask in quick-mask mode, where its colour becomes the mask value.
class TToolLine : public TTool {
    Q_OBJECT
public:
    TToolLine();

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Cancel() override;
    void Deactivate() override;

    TfrmToolLine* Panel() const { return Frm; }
    const TGPBitmap* WorkingBitmap() const { return bmp.get(); }
    // Draws the line between two frame pixels into the working bitmap in the colour of
    // the button; the preview and the commit both draw through it. Makes the working
    // bitmap for the selected frame when there is none.
    void DrawShape(const TPoint& From, const TPoint& To, Qt::MouseButton Button);

private:
    std::unique_ptr<TGPBitmap> bmp;
    TCanvasPainter Painter;
    TfrmToolLine* Frm;
};

} // namespace velto
