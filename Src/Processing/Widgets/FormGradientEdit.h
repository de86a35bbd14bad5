#pragma once

#include "Services/Widgets/BaseForm.h"

#include <cstdint>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velto {

class TFormSetting;
class TGDIColor;
class TGDIGradient;
class TGDITrackBarEdit;
class TNumericEdit;

// "Gradient Editor": the preset's name and its stops, with the selected stop's colour
// source (its own colour, or the foreground or background drawing colour), colour,
// alpha and position. Enter clicks OK, Escape Cancel; closing hides the form, whose
// owner frees it. Its place and size are remembered.
class TfrmGradientEdit : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmGradientEdit(QWidget* parent = nullptr);
    ~TfrmGradientEdit() override;

    // mrOk or mrCancel.
    int ShowModal();
    // The controls follow the selected stop.
    void GradientThumbSelected();
    void FormClose(TCloseAction& action) override;

    QLabel* lblName;
    QLineEdit* edtName;
    TGDIGradient* Gradient;
    QRadioButton* rbCustom;
    QRadioButton* rbFG;
    QRadioButton* rbBG;
    QLabel* lblColor;
    TGDIColor* colColor;
    QLabel* lblAlpha;
    TGDITrackBarEdit* barAlpha;
    QLabel* lblPos;
    TNumericEdit* edtPos;
    QLabel* lblPercent;
    QPushButton* btnDelete;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CustomClick();
    void DrawingColorClick(bool Foreground);
    void ColorClick();
    void AlphaChange();
    void PosChange();
    void EnableColor(bool Value);
    // The swatch and the alpha slider show Color.
    void ShowColor(uint32_t Color);

    std::unique_ptr<TFormSetting> FFormSetting;
    // Set while the controls are filled from the stop, so their change events do not
    // write back.
    bool FUpdating = false;
};

// The editor while it is open; none otherwise.
extern TfrmGradientEdit* frmGradientEdit;

} // namespace velto
