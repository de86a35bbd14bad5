#pragma once

#include "Services/Core/Timer.h"
#include "Tools/Tool.h"

#include <QPointer>

namespace velto {

class TGPGraphics;

// A passing tool for cursors: the hot spot blinks on the canvas and a left click sets it
// at the clicked pixel; then, or when another window is selected, the tool that was
// current before comes back.
class TToolHotSpot : public TTool {
    Q_OBJECT
public:
    static constexpr int BlinkInterval = 333;

    TToolHotSpot();
    ~TToolHotSpot() override;

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Deactivate() override;

    void OnHotSpotTimer();
    // The document's hot spot, (-1, -1) for a document that is not a cursor.
    TPoint GetHotSpot() const;
    void DrawHotspot(TGPGraphics& Canvas);
    void PaintFinished(TGPGraphics& Canvas);

    bool Paint = true;
    QPointer<TfrmCanvas> Win;

private:
    TTimer FBlink;
};

} // namespace velto
