#pragma once

#include "Tools/Tool.h"

namespace velto {

class TfrmToolFill;

// Floods the area around the pressed pixel with the foreground colour (the background
// colour for any other button than the left), within the panel's tolerance and the
// selection. The fill starts where the button went down, wherever it comes up.
class TToolFill : public TTool {
    Q_OBJECT
public:
    TToolFill();

    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Deactivate() override;
    // The fill paints the frame in quick-mask mode too.
    bool PaintsOnMask() const override { return false; }

    TfrmToolFill* Panel() const;
};

} // namespace velto
