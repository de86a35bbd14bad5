#pragma once

#include "Services/Core/Timer.h"

#include <QRect>
#include <QWidget>

class QEventLoop;

namespace velto {

// The screen-capture frame: a borderless, always-on-top, half transparent grey window of
// the size to capture that follows the pointer so that its bottom-right pixel lies under
// it. A click confirms, Escape cancels, the wheel steps the grey lighter or darker, and
// holding Shift hides the frame until Shift is released (so that the windows behind it
// can be used). Sizes and places are in screen (device) pixels.
class TfrmCapture : public QWidget {
    Q_OBJECT
public:
    TfrmCapture();
    ~TfrmCapture() override;

    void SetFrameSize(int Width, int Height);
    int FrameWidth() const { return FWidth; }
    int FrameHeight() const { return FHeight; }
    // Shows the frame until a click (mrOk) or Escape (mrCancel); the frame is hidden and
    // 100 ms have passed on the program's timer when it returns, so that a screen grab
    // that follows does not see it.
    int ShowModal();
    // The area under the frame when it was last placed: left, top, width and height.
    QRect FrameRect() const { return {FLeft, FTop, FWidth, FHeight}; }
    int GrayLevel() const { return FGray; }
    void SetGrayLevel(int Value);

    // One step of the frame's grey level: down lowers by 32 and stops at 0, up raises
    // by 32 and ends at 255.
    static int WheelDown(int Level);
    static int WheelUp(int Level);

    // Follows the pointer and watches Shift.
    void Timer1Timer();
    void FormClick();

    TTimer Timer1;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void EndModal(int Result);

    QEventLoop* FLoop = nullptr;
    int FResult = 0;
    int FWidth = 1;
    int FHeight = 1;
    int FLeft = 0;
    int FTop = 0;
    int FGray = 0;
    int FWheelRest = 0;
    bool FHiddenByShift = false;
    bool FActivating = false;
};

// The capture frame while one exists; none otherwise.
extern TfrmCapture* frmCapture;

// Restores a minimised window, raises and activates it; whether it is now the active
// window. Changes no setting of the system.
bool ForceForegroundWindow(QWidget* Window);

} // namespace velto
