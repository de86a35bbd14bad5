#pragma once

#include "MainWindow/FormDialog.h"
#include "MainWindow/FormNewIcon.h"
#include "Model/VTPalette.h"
#include "Services/Core/SettingsBase.h"

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace velto {

class TCustomSizeBoxes;
class TGDIList;
class TNumericEdit;
class TVTMultiImage;

// One size button of the New Cursor dialog and the index stored in the settings.
struct TCursorSizeButton {
    const char* Name;
    const char* Caption;
    int Size;
    int Index;
};
inline constexpr std::array<TCursorSizeButton, 5> CursorSizeButtons = {{
    {"rb16", "16 x 16", 16, 0},
    {"rb24", "24 x 24", 24, 1},
    {"rb32", "32 x 32", 32, 2},
    {"rb48", "48 x 48", 48, 3},
    {"rb256", "256 x 256", 256, 4},
}};
inline constexpr int CursorCustomIndex = 5;
inline constexpr int CursorDefaultIndex = 2;
// The largest side of a static cursor and of an animated one.
inline constexpr int StaticCursorMaximum = 1024;
inline constexpr int AnimatedCursorMaximum = 256;

// The New Cursor dialog's options, section "frmNewCursor".
class TfrmNewCursorSetting : public TSetting {
public:
    TfrmNewCursorSetting() : TSetting(QStringLiteral("frmNewCursor")) {}

    TSettingProperty<int32_t> BitCount{this, "BitCount", 32};
    TSettingProperty<int32_t> Size{this, "Size", CursorDefaultIndex};
    TSettingProperty<int32_t> LastWidth{this, "LastWidth", 128};
    TSettingProperty<int32_t> LastHeight{this, "LastHeight", 128};
    TSettingProperty<bool> Square{this, "Square", true};
    TSettingProperty<bool> Animated{this, "Animated", false};
    TSettingProperty<bool> FromImage{this, "FromImage", true};
};

// "New Cursor": the size and depth of a new static or animated cursor, or of a frame
// added to one, in the three modes of the New Icon dialog. An animated cursor's custom
// sides stop at 256, a static one's at 1024.
class TfrmNewCursor : public TfrmDialog {
    Q_OBJECT
public:
    TfrmNewCursor();
    ~TfrmNewCursor() override;

    void FormCreate() override;

    int CursorWidth() const { return FCursorWidth; }
    int CursorHeight() const { return FCursorHeight; }
    TBitCount CursorBitCount() const { return FCursorBitCount; }
    bool StaticCursor() const { return FStaticCursor; }
    bool ShowImages() const { return FShowImages; }
    void SetShowImages(bool Value);
    void HideTypeAndImages();
    void FillImages(const TVTMultiImage& Doc);
    int SelectedImage() const;
    // The number boxes' maximum; the add-frame and import callers raise it to 1024.
    void SetMaximum(int Value);

    void rb16Click(QRadioButton* Button);
    void rb32BitClick(QRadioButton* Button);
    void rbCurClick(bool Static);

    QGroupBox* grpType;
    QRadioButton* rbCur;
    QRadioButton* rbAni;
    QGroupBox* grpImages;
    QCheckBox* cbFromImage;
    TGDIList* lstImages;
    QGroupBox* grpColors;
    std::array<QRadioButton*, DepthButtons.size()> DepthRadios{};
    QGroupBox* grpSize;
    std::array<QRadioButton*, CursorSizeButtons.size()> SizeRadios{};
    QRadioButton* rbCustom;
    TCustomSizeBoxes* Custom;
    TNumericEdit* edtWidth;
    TNumericEdit* edtHeight;
    QCheckBox* cbSquare;

private:
    void FormDestroy();
    int ChosenIndex() const;
    void UpdateCaption();

    std::unique_ptr<TfrmNewCursorSetting> Setting;
    int FCursorWidth = 32;
    int FCursorHeight = 32;
    TBitCount FCursorBitCount = bc32Bits;
    bool FStaticCursor = true;
    bool FShowImages = false;
    bool FTypeHidden = false;
};

} // namespace velto
