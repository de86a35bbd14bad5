#pragma once

#include "Processing/Widgets/FormPreviewBase.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;
class QRadioButton;

namespace velto {

class TGDIImage;
class TGDITrackBarEdit;

// A marker of the hue range: a thin upright bar dragged sideways by the mouse, which
// reports the press, each move and the release in screen coordinates.
class THueRangeMarker : public QWidget {
    Q_OBJECT
public:
    explicit THueRangeMarker(QWidget* parent = nullptr);

    std::function<void(THueRangeMarker*, QPoint)> OnPress;
    std::function<void(THueRangeMarker*, QPoint)> OnMove;
    std::function<void(THueRangeMarker*)> OnRelease;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool FDown = false;
};

// "Hue and Saturation": a hue shift of -180 to 180 degrees with saturation and
// brightness changes of -100 to 100, on every hue (Master), on a range of hues picked
// with two markers over the bars (Range), or giving every pixel the one hue (Colorize).
// The upper bar shows the hues before the change, centred on red, the lower one the
// same hues after it. All values start at their defaults every time.
class TfrmHue : public TfrmPreviewBase {
    Q_OBJECT
public:
    static constexpr int BarWidth = 412;
    static constexpr int BarHeight = 15;
    static constexpr int MarkerWidth = 4;
    static constexpr int ContainerWidth = BarWidth + MarkerWidth;

    explicit TfrmHue(QWidget* parent = nullptr);

    void Apply(bool Preview) override;
    // The hue range the markers select, 0..359 each; a start above the stop runs
    // through red.
    int RangeStart() const;
    int RangeStop() const;
    // Draws both bars for the current values.
    void DrawBars();

    QLabel* lblHue = nullptr;
    QLabel* lblSat = nullptr;
    QLabel* lblBright = nullptr;
    TGDITrackBarEdit* barHue = nullptr;
    TGDITrackBarEdit* barSat = nullptr;
    TGDITrackBarEdit* barBright = nullptr;
    QGroupBox* grpMethod = nullptr;
    QRadioButton* rbMaster = nullptr;
    QRadioButton* rbRange = nullptr;
    QRadioButton* rbColorize = nullptr;
    QWidget* pnlContainer = nullptr;
    TGDIImage* imgOld = nullptr;
    TGDIImage* imgNew = nullptr;
    THueRangeMarker* pnlStart = nullptr;
    THueRangeMarker* pnlEnd = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ValuesChanged();
    void ModeChanged();
    void DrawOldBar();
    void DrawNewBar();
    // Black at half opacity over the hues outside the range.
    void ShadeOutside(TGDIImage& Bar) const;
    void MarkerPress(THueRangeMarker* Marker, QPoint Global);
    void MarkerMove(THueRangeMarker* Marker, QPoint Global);
    int RangeHue(const QWidget* Marker) const;

    QPoint FDragStart;
    int FDragLeft = 0;
};

} // namespace velto
