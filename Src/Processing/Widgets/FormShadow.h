#pragma once

#include "Processing/Widgets/FormPreviewBase.h"
#include "Services/Core/SettingsBase.h"

class QLabel;
class QRadioButton;

namespace velto {

class TColorBox;
class TGDITrackBarEdit;

// The shadow dialog's options, section "frmShadow".
class TfrmShadowSetting : public TSetting {
public:
    TfrmShadowSetting() : TSetting(QStringLiteral("frmShadow")) {}
    TSettingProperty<bool> Drop{this, "Drop", true};
    TSettingProperty<uint32_t> Color{this, "Color", 0xFF000000u};
    TSettingProperty<int32_t> Size{this, "Size", 2};
    TSettingProperty<int32_t> Opac{this, "Opac", -30};
    TSettingProperty<int32_t> XPos{this, "XPos", 1};
    TSettingProperty<int32_t> YPos{this, "YPos", 1};
};

// "Shadow": a drop shadow under the picture or an inner shadow inside it, in a named or
// custom colour, with its size, opacity change and offset. The values of the last use
// come back at the first show, also after Cancel. Previews of a frame over 256 pixels
// either way, or of every frame, follow the sliders only after a pause.
class TfrmShadow : public TfrmPreviewBase {
    Q_OBJECT
public:
    static constexpr int LargeSide = 256;

    explicit TfrmShadow(QWidget* parent = nullptr);
    ~TfrmShadow() override;

    void FormCreate() override;
    void Apply(bool Preview) override;
    void cbPreviewClick() override;
    bool Optimized() const { return FOptimized; }

    QRadioButton* rbDrop = nullptr;
    QRadioButton* rbInner = nullptr;
    QLabel* lblColor = nullptr;
    TColorBox* cbColor = nullptr;
    QLabel* lblSize = nullptr;
    TGDITrackBarEdit* barSize = nullptr;
    QLabel* lblOpac = nullptr;
    TGDITrackBarEdit* barOpac = nullptr;
    QLabel* lblPosX = nullptr;
    TGDITrackBarEdit* barPosX = nullptr;
    QLabel* lblPosY = nullptr;
    TGDITrackBarEdit* barPosY = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetOptimization();
    void ControlChanged();

    TfrmShadowSetting FSetting;
    bool FActivated = false;
    bool FOptimized = false;
};

} // namespace velto
