#pragma once

#include "Tools/Tool.h"

namespace velto {

class TGPGraphics;
class TSelection;
class TfrmToolCrop;

// The rectangle a crop drag spans from the press pixel to the current one, both inside,
// clipped to the Width x Height frame.
TGPRect CropDragRect(const TPoint& Start, const TPoint& Current, int Width, int Height);
// A rectangle's part inside the Width x Height frame; empty when none is.
TGPRect ClipToFrame(const TGPRect& Rect, int Width, int Height);
// Where a crop starts: the selection's bounds, or the whole frame when nothing is
// selected (a mask with empty bounds selects nothing).
TGPRect InitialCropRect(const TSelection* Selection, int Width, int Height);

// Crops the frame, or every frame of a document whose frames share one size, to a
// rectangle dragged on the canvas or typed into the panel; the rest of the frame is
// shaded while the rectangle waits.
class TToolCrop : public TTool {
    Q_OBJECT
public:
    TToolCrop();

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Cancel() override;
    void Deactivate() override;

    void InitCropArea();
    void CancelCrop();
    // Reset: the rectangle starts again.
    void Canceled();
    // The boxes changed: the rectangle follows them, inside the frame.
    void Changed();
    void Crop();
    void PaintFinished(TGPGraphics& Canvas);
    TfrmToolCrop* Panel() const;

    TGPRect Rect;

private:
    void Hook();
    void Unhook();
};

} // namespace velto
