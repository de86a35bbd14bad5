#pragma once

#include "Tools/Tool.h"

namespace velto {

// Scrolls the selected canvas by dragging: the view follows the pointer.
class TToolPan : public TTool {
    Q_OBJECT
public:
    TToolPan();

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

    // The scroll positions and the pointer at the press.
    int HorizPos = 0;
    int VertPos = 0;
    TPoint PanStart;
};

} // namespace velto
