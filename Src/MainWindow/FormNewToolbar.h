#pragma once

#include "MainWindow/FormDialog.h"
#include "Model/VTPalette.h"
#include "Services/Core/SettingsBase.h"

#include <array>
#include <memory>

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace velto {

class TCustomSizeBoxes;
class TNumericEdit;

// The cell sizes of the New Toolbar Image Strip dialog and their stored indexes.
struct TToolbarSizeButton {
    const char* Name;
    const char* Caption;
    int Size;
    int Index;
};
inline constexpr std::array<TToolbarSizeButton, 4> ToolbarSizeButtons = {{
    {"rb16", "16 x 16", 16, 0},
    {"rb24", "24 x 24", 24, 1},
    {"rb32", "32 x 32", 32, 2},
    {"rb48", "48 x 48", 48, 3},
}};
inline constexpr int ToolbarCustomIndex = 4;

// The New Toolbar Image Strip dialog's options, section "frmNewToolbar".
class TfrmNewToolbarSetting : public TSetting {
public:
    TfrmNewToolbarSetting() : TSetting(QStringLiteral("frmNewToolbar")) {}

    TSettingProperty<int32_t> BitCount{this, "BitCount", 32};
    TSettingProperty<int32_t> Size{this, "Size", 0};
    TSettingProperty<bool> Square{this, "Square", true};
    TSettingProperty<int32_t> LastWidth{this, "LastWidth", 64};
    TSettingProperty<int32_t> LastHeight{this, "LastHeight", 64};
};

// "New Toolbar Image Strip": the cell size (up to 256) and depth of a new image strip;
// strips have no 1-bit depth.
class TfrmNewToolbar : public TfrmDialog {
    Q_OBJECT
public:
    TfrmNewToolbar();
    ~TfrmNewToolbar() override;

    void FormCreate() override;

    int ToolbarWidth() const { return FToolbarWidth; }
    int ToolbarHeight() const { return FToolbarHeight; }
    TBitCount ToolbarBitCount() const { return FToolbarBitCount; }

    void rb16Click(QRadioButton* Button);
    void rb32BitClick(QRadioButton* Button);

    QGroupBox* grpColors;
    // 4, 8, 24 and 32 bits.
    std::array<QRadioButton*, 4> DepthRadios{};
    QGroupBox* grpSize;
    std::array<QRadioButton*, ToolbarSizeButtons.size()> SizeRadios{};
    QRadioButton* rbCustom;
    TCustomSizeBoxes* Custom;
    TNumericEdit* edtWidth;
    TNumericEdit* edtHeight;
    QCheckBox* cbSquare;

private:
    void FormDestroy();
    QRadioButton* CheckedSize() const;

    std::unique_ptr<TfrmNewToolbarSetting> Setting;
    int FToolbarWidth = 16;
    int FToolbarHeight = 16;
    TBitCount FToolbarBitCount = bc32Bits;
};

} // namespace velto
