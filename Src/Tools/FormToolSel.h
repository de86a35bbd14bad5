#pragma once

#include "Model/Selection.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QToolButton;

namespace velto {

class TNumericEdit;
class TPngImageList;

// The options of the selection tools and the magic wand, section "FormToolSelection".
// Values are clamped when read, so a hand-edited file cannot give a mode or size the
// tools do not know.
class TFrmToolSelectionSetting : public TSetting {
public:
    static constexpr int MaxFixedSize = 1024;

    TFrmToolSelectionSetting() : TSetting(QStringLiteral("FormToolSelection")) {}

    TSelectionType GetSelectionType() const;
    int GetMagicWandTolerance() const;
    int GetWidth() const;
    int GetHeight() const;

    TSettingProperty<int32_t> SelectionType{this, "SelectionType", 0};
    TSettingProperty<bool> Antialias{this, "Antialias", false};
    TSettingProperty<int32_t> MagicWandTolerance{this, "MagicWandTolerance", 0};
    TSettingProperty<bool> FixedSelection{this, "FixedSelection", false};
    TSettingProperty<int32_t> Width{this, "Width", 32};
    TSettingProperty<int32_t> Height{this, "Height", 32};
};

// The three mode buttons and the Deselect button both selection panels share.
class TSelectionModeButtons {
public:
    // Makes the buttons as children of Parent, registered with its components.
    explicit TSelectionModeButtons(TfrmBase& Parent);

    TSelectionType Mode() const { return FSelectionType; }
    // Presses the mode's button, which sets the mode.
    void Click(TSelectionType Type);
    void SetImages(const TPngImageList& FormImages, const TPngImageList& ToolbarImages);

    QToolButton* btnNewSel = nullptr;
    QToolButton* btnAddSel = nullptr;
    QToolButton* btnSubSel = nullptr;
    QToolButton* btnDeselect = nullptr;

private:
    TSelectionType FSelectionType = stNew;
};

// Runs the main window's Select None: a floating selection is dropped into its frame,
// then the selection goes.
void RunSelectNone();

// The option panel of the marquee and lasso tools: the mode, anti-aliasing and, for the
// marquees, a fixed size.
class TfrmToolSel : public TfrmTransparent {
    Q_OBJECT
public:
    explicit TfrmToolSel(QWidget* parent = nullptr);
    ~TfrmToolSel() override;

    void FormCreate() override;
    // Writes the options back; the next selection panel reads them.
    void FormDestroy();
    void SetTheme() override;

    bool GetAntialiased() const;
    bool GetFixedSelection() const;
    int GetWidth() const;
    int GetHeight() const;
    TSelectionType SelectionType() const { return Modes.Mode(); }
    // The lasso draws no fixed size.
    void HideFixedSelection();

    TSelectionModeButtons Modes;
    QCheckBox* cbAntiAlias = nullptr;
    QFrame* Separator = nullptr;
    QCheckBox* cbFixed = nullptr;
    QLabel* lblWidth = nullptr;
    TNumericEdit* edtWidth = nullptr;
    QLabel* lblHeight = nullptr;
    TNumericEdit* edtHeight = nullptr;

private:
    void FixedClicked();

    std::unique_ptr<TFrmToolSelectionSetting> Setting;
};

} // namespace velto
