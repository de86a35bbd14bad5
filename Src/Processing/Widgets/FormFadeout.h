#pragma once

#include "Processing/Adjustment.h"
#include "Processing/Widgets/FormPreviewBase.h"
#include "Services/Core/SettingsBase.h"

#include <array>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QToolButton;

namespace velto {

class TGDIGradient;
class TGDITrackBarEdit;
class TNumericEdit;

// The fade-out dialog's options, section "frmFadeout": the style last used.
class TfrmFadeoutSetting : public TSetting {
public:
    TfrmFadeoutSetting() : TSetting(QStringLiteral("frmFadeout")) {}
    TSettingProperty<int32_t> FillType{this, "FillType", 0};
};

// "Fadeout": the picture's opacity multiplied by a gradient of opacity stops laid over
// the frame, or over the selection's bounding rectangle, in one of six styles. The stops
// start opaque at the left and clear at the right at every opening; the style of the last
// use comes back.
class TfrmFadeout : public TfrmPreviewBase {
    Q_OBJECT
public:
    explicit TfrmFadeout(QWidget* parent = nullptr);
    ~TfrmFadeout() override;

    void Apply(bool Preview) override;
    TFadeoutStyle Style() const { return FStyle; }
    // The selected stop's position and opacity into the boxes, Delete's state, the preview.
    void GradientThumbSelected();

    std::array<QToolButton*, 6> StyleButtons{};
    QToolButton* btnVertical = nullptr;
    QToolButton* btnHorizontal = nullptr;
    QToolButton* btnDiag1 = nullptr;
    QToolButton* btnDiag2 = nullptr;
    QToolButton* btnDiamond = nullptr;
    QToolButton* btnRadial = nullptr;
    QLabel* lblFillType = nullptr;
    TGDIGradient* Gradient = nullptr;
    QAbstractButton* btnReset = nullptr;
    QGroupBox* grpColor = nullptr;
    QLabel* lblPos = nullptr;
    TNumericEdit* edtPos = nullptr;
    QLabel* lblPercent = nullptr;
    QLabel* lblOpac = nullptr;
    TGDITrackBarEdit* barOpac = nullptr;
    QAbstractButton* btnDelete = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadDefaultStops();
    void OpacityChanged();
    void PositionChanged();

    TfrmFadeoutSetting FSetting;
    QButtonGroup* FStyles = nullptr;
    TFadeoutStyle FStyle = foVertical;
    bool FShowingStop = false;
};

} // namespace velto
