#pragma once

#include "Processing/Widgets/FormPreviewBase.h"
#include "Services/Core/SettingsBase.h"

class QLabel;
class QRadioButton;

namespace velto {

class TGDITrackBarEdit;
class TNumericEdit;

// The rotate dialog's options, section "frmRotate".
class TfrmRotateSetting : public TSetting {
public:
    TfrmRotateSetting() : TSetting(QStringLiteral("frmRotate")) {}
    TSettingProperty<int32_t> Angle{this, "Angle", 0};
    TSettingProperty<bool> LeftDirection{this, "LeftDirection", true};
};

// "Rotate": an angle of 0 to 359 degrees to the left or right about a centre on the
// selected frame, each frame keeping its size. With every frame as the target the centre
// is the same fraction of each frame's size. The angle and direction of the last use are
// shown at the first show; the preview follows every change after that.
class TfrmRotate : public TfrmPreviewBase {
    Q_OBJECT
public:
    explicit TfrmRotate(QWidget* parent = nullptr);
    ~TfrmRotate() override;

    void Apply(bool Preview) override;
    // The centre's ranges 0 .. Width - 1 and 0 .. Height - 1, both at their middle.
    void SetCentreRange(int Width, int Height);
    // For a selection the move tool turns: no centre controls.
    void HideCentre();
    int Angle() const;
    bool Left() const;
    int CentreX() const;
    int CentreY() const;
    // The centre a frame of that size turns about when every frame turns: the selected
    // frame's centre as a fraction of its ranges, the middle where a range is empty.
    QPoint FractionCentre(int Width, int Height) const;

    QLabel* lblAngle = nullptr;
    TNumericEdit* edtAngle = nullptr;
    QLabel* lblDirection = nullptr;
    QRadioButton* rbLeft = nullptr;
    QRadioButton* rbRight = nullptr;
    QLabel* lblPosX = nullptr;
    QLabel* lblPosY = nullptr;
    TGDITrackBarEdit* barPosX = nullptr;
    TGDITrackBarEdit* barPosY = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ControlChanged();

    TfrmRotateSetting FSetting;
    int FMaxX = 0;
    int FMaxY = 0;
    bool FActivated = false;
};

} // namespace velto
