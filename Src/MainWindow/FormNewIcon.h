#pragma once

#include "MainWindow/FormDialog.h"
#include "Model/VTPalette.h"
#include "Services/Core/SettingsBase.h"

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QRadioButton;

namespace velto {

class TCustomSizeBoxes;
class TGDIList;
class TNumericEdit;
class TVTMultiImage;

// One size button of the New Icon dialog: the index stored in the settings, and the row
// (1 or 2) it stands in for Windows and for Macintosh icons, 0 where that type hides it.
struct TIconSizeButton {
    const char* Name;
    const char* Caption;
    int Size;
    int Index;
    int WindowsRow;
    int MacRow;
};

// In the order the buttons stand in their rows.
inline constexpr std::array<TIconSizeButton, 12> IconSizeButtons = {{
    {"rb16", "16 x 16", 16, 0, 1, 1},
    {"rb20", "20 x 20", 20, 11, 1, 0},
    {"rb24", "24 x 24", 24, 1, 1, 0},
    {"rb32", "32 x 32", 32, 2, 1, 1},
    {"rb40", "40 x 40", 40, 12, 1, 0},
    {"rb48", "48 x 48", 48, 3, 2, 1},
    {"rb64", "64 x 64", 64, 4, 2, 0},
    {"rb96", "96 x 96", 96, 10, 2, 0},
    {"rb128", "128 x 128", 128, 5, 2, 1},
    {"rb256", "256 x 256", 256, 6, 2, 2},
    {"rb512", "512 x 512", 512, 7, 0, 2},
    {"rb1024", "1024 x 1024", 1024, 9, 0, 2},
}};
inline constexpr int IconCustomIndex = 8;
inline constexpr int IconWindowsDefaultIndex = 11;
inline constexpr int IconMacDefaultIndex = 9;

// The depth buttons of the new-frame dialogs: name, caption and depth.
struct TDepthButton {
    const char* Name;
    const char* Caption;
    TBitCount BitCount;
};
inline constexpr std::array<TDepthButton, 5> DepthButtons = {{
    {"rb1Bit", "2 Colors (1 bit)", bc1Bit},
    {"rb4Bit", "16 Colors (4 bits)", bc4Bits},
    {"rb8Bit", "256 Colors (8 bits)", bc8Bits},
    {"rb24Bit", "True Color (24 bits)", bc24Bits},
    {"rb32Bit", "True Color + Alpha Channel (32 bits)", bc32Bits},
}};

// The New Icon dialog's options, section "frmNewIcon".
class TfrmNewIconSetting : public TSetting {
public:
    TfrmNewIconSetting() : TSetting(QStringLiteral("frmNewIcon")) {}

    TSettingProperty<int32_t> BitCount{this, "BitCount", 32};
    // Size indexes of the Windows and the Macintosh buttons.
    TSettingProperty<int32_t> Size{this, "Size", IconWindowsDefaultIndex};
    TSettingProperty<int32_t> MacSize{this, "MacSize", IconMacDefaultIndex};
    TSettingProperty<int32_t> LastWidth{this, "LastWidth", 80};
    TSettingProperty<int32_t> LastHeight{this, "LastHeight", 80};
    TSettingProperty<bool> Square{this, "Square", true};
    TSettingProperty<bool> Win{this, "Win", true};
    TSettingProperty<bool> FromImage{this, "FromImage", true};
};

// "New Icon": the size and depth of a new icon or of a frame added to one. In document
// mode the type group chooses a Windows or a Macintosh icon; with ShowImages the
// "Source Image" group lists the document's frames to draw the new one from; import
// mode hides both. The options are restored at creation and stored at destruction,
// after Cancel too.
class TfrmNewIcon : public TfrmDialog {
    Q_OBJECT
public:
    TfrmNewIcon();
    ~TfrmNewIcon() override;

    void FormCreate() override;

    int IconWidth() const { return FIconWidth; }
    int IconHeight() const { return FIconHeight; }
    TBitCount IconBitCount() const { return FIconBitCount; }
    bool ShowImages() const { return FShowImages; }
    void SetShowImages(bool Value);
    void HideTypeAndImages();
    // One item per frame of Doc, the first selected.
    void FillImages(const TVTMultiImage& Doc);
    // The selected item's frame index, -1 without one.
    int SelectedImage() const;

    void rb16Click(QRadioButton* Button);
    void rb32BitClick(QRadioButton* Button);
    void rbWinClick(bool Windows);

    QGroupBox* grpType;
    QRadioButton* rbWin;
    QRadioButton* rbMac;
    QGroupBox* grpImages;
    QCheckBox* cbFromImage;
    TGDIList* lstImages;
    QGroupBox* grpColors;
    std::array<QRadioButton*, DepthButtons.size()> DepthRadios{};
    QGroupBox* grpSize;
    std::array<QRadioButton*, IconSizeButtons.size()> SizeRadios{};
    QRadioButton* rbCustom;
    TCustomSizeBoxes* Custom;
    TNumericEdit* edtWidth;
    TNumericEdit* edtHeight;
    QCheckBox* cbSquare;

private:
    void FormDestroy();
    void SelectSizeIndex(int Index, bool Windows);
    void UpdateCaption();

    std::unique_ptr<TfrmNewIconSetting> Setting;
    int FIconWidth = 256;
    int FIconHeight = 256;
    TBitCount FIconBitCount = bc32Bits;
    bool FShowImages = false;
    bool FTypeHidden = false;
    QHBoxLayout* FRow1;
    QHBoxLayout* FRow2;
};

} // namespace velto
