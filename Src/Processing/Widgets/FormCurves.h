#pragma once

#include "Platform/GPBitmap.h"
#include "Processing/PixelOPUnary.h"
#include "Processing/Widgets/FormPreviewBase.h"

#include <QPoint>

#include <array>

class QComboBox;
class QLabel;
class QPushButton;

namespace velto {

class TGDIImage;
class TGPGraphics;

// "Curves": per channel (RGB together, red, green, blue) a curve through control points
// on a 256 x 256 area, input along x and output upward; the natural cubic spline
// through the points is the channel's table. The colour tables apply first and the RGB
// table maps their result. A left press near a point picks it up, elsewhere adds one,
// and the drag moves it; a right click near an inner point removes it; the end points
// at 0 and 255 stay. Every opening starts at the identity.
class TfrmCurves : public TfrmPreviewBase {
    Q_OBJECT
public:
    static constexpr int Channels = 4;
    static constexpr int Side = 256;
    // No point at that input.
    static constexpr int NoPoint = -1;

    explicit TfrmCurves(QWidget* parent = nullptr);

    void Apply(bool Preview) override;
    // Every channel back to the points (0, 0) and (255, 255).
    void Reset();
    // The tables and the drawn lines from the points.
    void CalculateCurves();
    void CalculateCurve(int Index);
    void DrawCurves();
    int Channel() const { return FChannel; }
    int SelectedPoint() const { return FSelectedPoint; }

    // The output value of the point at each input, or NoPoint.
    std::array<std::array<int, Side>, Channels> Points{};
    std::array<TCurve, Channels> Curves{};
    std::array<bool, Channels> IsCurveModified{};

    QLabel* lblChannel = nullptr;
    QComboBox* cmbChannel = nullptr;
    TGDIImage* imgCurves = nullptr;
    QLabel* lblCoord = nullptr;
    QPushButton* btnReset = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CurvesMouseDown(Qt::MouseButton Button, int X, int Y);
    void CurvesMouseMove(int X, int Y);
    void CurvesMouseUp();
    void CurvesMouseLeave();
    void DragTo(int X, int Y);
    void CurveChanged();
    void DrawCurve(TGPGraphics& Canvas, int Index, uint32_t Color, float Width) const;

    int FChannel = 0;
    int FSelectedPoint = NoPoint;
    // The point slot the drag overwrote and its value before; x -1 for none.
    QPoint OldPos{-1, -1};
    bool FDragging = false;
    // The area without curves: the window colour, the identity and the grid.
    TGPBitmap FBackground;
};

} // namespace velto
