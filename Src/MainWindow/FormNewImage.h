#pragma once

#include "MainWindow/FormDialog.h"
#include "Services/Core/SettingsBase.h"

#include <array>
#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

namespace velto {

class TCustomSizeBoxes;
class TGDIColor;
class TNumericEdit;

// The New Image dialog's options, section "frmNewImage". Background: 0 transparent,
// 1 white, 2 foreground, 3 background, 4 custom.
class TfrmNewImageSetting : public TSetting {
public:
    TfrmNewImageSetting() : TSetting(QStringLiteral("frmNewImage")) {}

    TSettingProperty<int32_t> Size{this, "Size", 9};
    TSettingProperty<int32_t> LastWidth{this, "LastWidth", 128};
    TSettingProperty<int32_t> LastHeight{this, "LastHeight", 128};
    TSettingProperty<bool> Square{this, "Square", true};
    TSettingProperty<bool> Standard{this, "Standard", true};
    TSettingProperty<uint32_t> Color{this, "Color", 0xFF808080u};
    TSettingProperty<int32_t> Background{this, "Background", 0};
};

// The side lengths of the standard sizes, in list order.
inline constexpr std::array<int, 10> StandardImageSizes = {16, 32, 48, 64, 92, 128, 256, 512, 768, 1024};

// "New Image": the size and background of a new layered image (and the size of a screen
// capture). The background is the colour at the moment its button was chosen.
class TfrmNewImage : public TfrmDialog {
    Q_OBJECT
public:
    TfrmNewImage();
    ~TfrmNewImage() override;

    void FormCreate() override;

    int ImageWidth() const { return FImageWidth; }
    int ImageHeight() const { return FImageHeight; }
    // ARGB; $00FFFFFF for a transparent background.
    uint32_t BKColor() const { return FBKColor; }

    // The side of list position Index; any position outside the list gives 1024.
    static int GetImageSize(int Index);

    void cmbSizeChange();
    void rbStandardClick();
    void rbTransClick(QRadioButton* Button);
    void colBKClick();

    QGroupBox* grpSize;
    QRadioButton* rbStandard;
    QComboBox* cmbSize;
    QRadioButton* rbCustom;
    TCustomSizeBoxes* Custom;
    TNumericEdit* edtWidth;
    TNumericEdit* edtHeight;
    QCheckBox* cbSquare;
    QGroupBox* grpBackground;
    QRadioButton* rbTrans;
    QRadioButton* rbWhite;
    QRadioButton* rbFG;
    QRadioButton* rbBG;
    QRadioButton* rbCustomCol;
    TGDIColor* colBK;

private:
    void FormDestroy();
    std::array<QRadioButton*, 5> BackgroundButtons() const;

    std::unique_ptr<TfrmNewImageSetting> Setting;
    int FImageWidth = 1024;
    int FImageHeight = 1024;
    uint32_t FBKColor = 0x00FFFFFFu;
};

// The New Image dialog while one is open; none otherwise.
extern TfrmNewImage* frmNewImage;

} // namespace velto
