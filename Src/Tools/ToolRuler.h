#pragma once

#include "Tools/Tool.h"

#include <QString>

namespace velto {

class TGPGraphics;
class TfrmToolRuler;

// What the ruler shows for a drag of (DX, DY) frame pixels: the signed size with both end
// pixels, the angle counter-clockwise on screen and the length with the first pixel.
struct TRulerValues {
    QString Width;
    QString Height;
    QString Angle;
    QString Length;
};
// Written as the number boxes write, rounded to two decimals, in the user's format.
TRulerValues RulerValues(int DX, int DY);

// Measures a drag: start pixel, size, angle and length while the button is held, and
// the measured line on the canvas.
class TToolRuler : public TTool {
    Q_OBJECT
public:
    TToolRuler();

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Cancel() override;
    void Deactivate() override;

    void PaintFinished(TGPGraphics& Canvas);
    TfrmToolRuler* RulerForm() const;
};

} // namespace velto
