#pragma once

#include "MainWindow/FormDialog.h"

#include <array>

class QLabel;
class QToolButton;

namespace velto {

class TNumericEdit;

// One of the nine placing buttons: where it puts X and Y (0, the middle or the
// maximum of each box) and its picture in the small tool-bar list.
struct THotSpotButton {
    enum TPlace { pStart, pMiddle, pEnd };
    const char* Name;
    const char* Hint;
    TPlace X;
    TPlace Y;
    int Image;
};
inline constexpr std::array<THotSpotButton, 9> HotSpotButtons = {{
    {"PngSpeedButton1", "Top Left", THotSpotButton::pStart, THotSpotButton::pStart, 24},
    {"PngSpeedButton2", "Left Center", THotSpotButton::pStart, THotSpotButton::pMiddle, 21},
    {"PngSpeedButton3", "Bottom Left", THotSpotButton::pStart, THotSpotButton::pEnd, 26},
    {"PngSpeedButton4", "Top Center", THotSpotButton::pMiddle, THotSpotButton::pStart, 8},
    {"PngSpeedButton5", "Center", THotSpotButton::pMiddle, THotSpotButton::pMiddle, 23},
    {"PngSpeedButton6", "Bottom Center", THotSpotButton::pMiddle, THotSpotButton::pEnd, 7},
    {"PngSpeedButton7", "Top Right", THotSpotButton::pEnd, THotSpotButton::pStart, 25},
    {"PngSpeedButton8", "Right Center", THotSpotButton::pEnd, THotSpotButton::pMiddle, 22},
    {"PngSpeedButton9", "Bottom Right", THotSpotButton::pEnd, THotSpotButton::pEnd, 27},
}};
// "Find Hot Spot"'s picture in the form image list.
inline constexpr int FindHotSpotImage = 27;

// "Cursor Hot Spot": the hot spot of a cursor frame or an animated cursor in two number
// boxes whose maxima the caller sets, nine buttons that put it at a corner, an edge's
// middle or the centre, and "Find Hot Spot", which cancels and makes the canvas's
// hot-spot tool current so that the point can be clicked instead.
class TfrmHotSpot : public TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmHotSpot(const QString& Name = QStringLiteral("frmHotSpot"));

    // The box's maximum truncated, and its half rounded to the nearest (halves to even).
    static int Maximum(double BoxMaximum);
    static int Middle(double BoxMaximum);

    void SetHotSpot(int X, int Y, int MaxX, int MaxY);
    void Place(const THotSpotButton& Button);
    void btnHotSpotClick();
    // The pictures of the loaded theme, or the built-in ones.
    void ApplyTheme();

    QLabel* lblX;
    TNumericEdit* edtX;
    QLabel* lblY;
    TNumericEdit* edtY;
    QToolButton* btnHotSpot;
    std::array<QToolButton*, HotSpotButtons.size()> PlaceButtons{};

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace velto
