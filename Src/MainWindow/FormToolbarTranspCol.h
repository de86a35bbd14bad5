#pragma once

#include "MainWindow/FormDialog.h"
#include "Platform/GPBitmap.h"

#include <cstdint>

class QLabel;

namespace velto {

class TGDIColor;
class TGDIList;
class TVTImage;

// The colour chart of the Transparent Color dialog, stretched to the control; a left
// press picks the chart pixel under it.
class TColorChartView : public QWidget {
    Q_OBJECT
public:
    explicit TColorChartView(QWidget* parent = nullptr);

    const TGPBitmap& Chart() const { return FChart; }

signals:
    void Picked(uint32_t Color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TGPBitmap FChart;
};

// "Transparent Color": the colour an image strip treats as transparent where its format
// has no alpha. A frame with a palette offers its entries, made opaque; other frames
// the colour chart and the colour dialog. A warning shows while the colour occurs in
// the frame's pixels.
class TfrmToobarTranspCol : public TfrmDialog {
    Q_OBJECT
public:
    TfrmToobarTranspCol();

    // The strip's selected frame; it outlives the dialog's use of it.
    void SetFrame(const TVTImage& Frame);
    void SetSelectedColor(uint32_t Color);
    // The swatch's colour, opaque ARGB.
    uint32_t GetSelectedColor() const;
    // Selects the first entry of that colour unless the selected one has it.
    void SelectColor(uint32_t Color);

    void imgColorsMouseDown(uint32_t Color);
    void colColClick();
    void ItemClicked();

    QLabel* lblColor;
    TGDIColor* colCol;
    TColorChartView* imgColors;
    TGDIList* lstColors;
    QLabel* imgWarning;
    QLabel* lblWarning;

private:
    const TVTImage* FFrame = nullptr;
};

} // namespace velto
