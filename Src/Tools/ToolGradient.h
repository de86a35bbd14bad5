#pragma once

#include "Platform/GPBitmap.h"
#include "Tools/Tool.h"

#include <memory>

namespace velto {

class TfrmToolGradient;
class TGPGraphics;

// Fills the whole selected frame, within the selection, with the option panel's
// gradient laid out by a drag: the press is the start, the pointer the end; the right
// button reverses it. While dragging the result shows over the canvas with a guide; the
// release blends it into the frame with the panel's mode and opacity, or in quick-mask
// mode into the selection mask as grey.
class TToolGradient : public TTool {
    Q_OBJECT
public:
    TToolGradient();
    ~TToolGradient() override;

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Cancel() override;
    void Deactivate() override;

    TfrmToolGradient* Panel() const;
    // The working bitmap of the drag; none outside one.
    const TGPBitmap* WorkingBitmap() const { return bmp.get(); }

private:
    // The working bitmap from the drag so far.
    void PaintWorking();
    void PaintFinished(TGPGraphics& Canvas);
    void Commit();
    void Unhook();

    std::unique_ptr<TGPBitmap> bmp;
};

} // namespace velto
