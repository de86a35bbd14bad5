#pragma once

#include "Processing/Widgets/FormPreviewBase.h"
#include "Services/Core/SettingsBase.h"

class QLabel;
class QToolButton;

namespace velto {

class TGDIColor;
class TGDITrackBarEdit;

// The colour-to-transparent dialog's values, section "frmTranspCol".
class TfrmTranspColSetting : public TSetting {
public:
    TfrmTranspColSetting() : TSetting(QStringLiteral("frmTranspCol")) {}
    TSettingProperty<uint32_t> Color{this, "Color", 0xFFFFFFFFu};
    TSettingProperty<int32_t> Toler{this, "Toler", 0};
    TSettingProperty<int32_t> Soft{this, "Soft", 0};
};

// "Make Color Transparent": pixels near one colour (alpha included) lose their alpha,
// with a tolerance and soft edges in percent. The colour comes from its swatch (the
// colour dialog) or from the canvas: the picker button closes the dialog with nothing
// changed and lends the canvas to the picker for dialogs, whose click opens the dialog
// again with the picked colour. The values of the last use are shown at the first show
// and stored when the dialog goes, whether it was accepted or not.
class TfrmTranspCol : public TfrmPreviewBase {
    Q_OBJECT
public:
    explicit TfrmTranspCol(QWidget* parent = nullptr);
    ~TfrmTranspCol() override;

    void Apply(bool Preview) override;
    void SeedPickedColor(TPickerForm Picker, uint32_t Color) override;
    // A colour from outside (ARGB): shown instead of the stored one.
    void SetColor(uint32_t Col);
    uint32_t Color() const;

    QLabel* lblCol = nullptr;
    TGDIColor* colCol = nullptr;
    QToolButton* btnPick = nullptr;
    QLabel* lblTolerancy = nullptr;
    TGDITrackBarEdit* barTolerancy = nullptr;
    QLabel* lblTolerancyUnit = nullptr;
    QLabel* lblSoft = nullptr;
    TGDITrackBarEdit* barSoft = nullptr;
    QLabel* lblSoftUnit = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnPickClick();
    void colColClick();
    void ControlChanged();

    TfrmTranspColSetting FSetting;
    bool FColorSet = false;
    bool FActivated = false;
};

} // namespace velto
