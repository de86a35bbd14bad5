#pragma once

#include "Tools/Tool.h"

namespace velto {

class TGPGraphics;
class TfrmToolMagicWand;

// Selects the 4-connected region of similar colour around the released pixel; a press
// inside the selection in new mode drags the outline instead.
class TToolMagicWand : public TTool {
    Q_OBJECT
public:
    TToolMagicWand();

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Deactivate() override;

    void PaintFinished(TGPGraphics& Canvas);
    void RectToStatus();
    TfrmToolMagicWand* Panel() const;

    bool MoveMode = false;

private:
    void UpdateMoveMode();
    void Hook();
    void Unhook();
    int FShownCursor = 0;
};

} // namespace velto
