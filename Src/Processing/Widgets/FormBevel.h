#pragma once

#include "Processing/Widgets/FormPreviewBase.h"
#include "Services/Core/SettingsBase.h"

class QLabel;

namespace velto {

class TGDIColor;
class TGDIImage;
class TGDITrackBarEdit;
class TNumericEdit;

// The bevel dialog's options, section "frmBevel".
class TfrmBevelSetting : public TSetting {
public:
    TfrmBevelSetting() : TSetting(QStringLiteral("frmBevel")) {}
    TSettingProperty<int32_t> Angle{this, "Angle", 135};
    TSettingProperty<int32_t> Size{this, "Size", 5};
    TSettingProperty<int32_t> Elevation{this, "Elevation", 30};
    TSettingProperty<int32_t> Soften{this, "Soften", 3};
    TSettingProperty<int32_t> HighlightOpac{this, "HighlightOpac", 100};
    TSettingProperty<int32_t> ShadowOpac{this, "ShadowOpac", 100};
    TSettingProperty<uint32_t> HighlightColor{this, "HighlightColor", 0xFFFFFFFFu};
    TSettingProperty<uint32_t> ShadowColor{this, "ShadowColor", 0xFF000000u};
};

// "Bevel": a lit relief along the picture's edges. The light's angle is typed or set on
// a wheel (0 points right, 90 up); size, elevation, softening, both opacities and both
// colours complete it. The values of the last use come back at the first show, also
// after Cancel. Previews of a frame over 512 pixels either way, or of every frame, follow
// the sliders only after a pause and the wheel only when it is let go.
class TfrmBevel : public TfrmPreviewBase {
    Q_OBJECT
public:
    static constexpr int LargeSide = 512;
    static constexpr int WheelSize = 40;

    explicit TfrmBevel(QWidget* parent = nullptr);
    ~TfrmBevel() override;

    void FormCreate() override;
    void Apply(bool Preview) override;
    void cbPreviewClick() override;
    bool Optimized() const { return FOptimized; }
    // The angle a point of the wheel gives: the nearest whole degree of its direction
    // from the centre, counter-clockwise from the right.
    static int AngleAt(int X, int Y);

    QLabel* lblAngle = nullptr;
    TNumericEdit* edtAngle = nullptr;
    QLabel* lblDegree = nullptr;
    TGDIImage* imgAngle = nullptr;
    QLabel* lblSize = nullptr;
    TGDITrackBarEdit* barSize = nullptr;
    QLabel* lblElevation = nullptr;
    TGDITrackBarEdit* barElevation = nullptr;
    QLabel* lblSoften = nullptr;
    TGDITrackBarEdit* barSoften = nullptr;
    QLabel* lblHighOpac = nullptr;
    TGDITrackBarEdit* barHighOpac = nullptr;
    QLabel* lblShadOpac = nullptr;
    TGDITrackBarEdit* barShadOpac = nullptr;
    TGDIColor* colHighlight = nullptr;
    TGDIColor* colShadow = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetOptimization();
    void ControlChanged();
    void AngleChanged();
    void DrawWheel();
    void ColorClick(TGDIColor& Swatch);

    TfrmBevelSetting FSetting;
    bool FActivated = false;
    bool FOptimized = false;
    bool FDragging = false;
};

} // namespace velto
