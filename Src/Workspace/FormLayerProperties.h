#pragma once

#include "Services/Widgets/BaseForm.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velto {

class TFormSetting;
class TGDITrackBarEdit;
class TVTImageLayer;

// "Layer Properties": a layer's name, visibility, blend mode and opacity. Enter anywhere
// clicks OK and Escape cancels; closing only hides the dialog, so that its creator reads
// the controls after ShowModal before freeing it. Its place is kept in the settings
// store from the first time it is shown.
class TfrmLayerProperties : public TfrmBase {
    Q_OBJECT
public:
    TfrmLayerProperties();
    ~TfrmLayerProperties() override;

    void FormClose(TCloseAction& action) override;
    // Modal result mrOk or mrCancel.
    int ShowModal();
    // The controls from the layer, and the layer from the controls.
    void SetLayer(const TVTImageLayer& Layer);
    void GetLayer(TVTImageLayer& Layer) const;
    // Fills the blend modes with their translated names, keeping the choice.
    void FillBlendModes();

    QLineEdit* edtName;
    QCheckBox* cbVisible;
    QComboBox* cmbBlendModes;
    TGDITrackBarEdit* barOpac;
    QLabel* lblPercent;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<TFormSetting> FFormSetting;
};

} // namespace velto
