#pragma once

#include "Model/ObserverBase.h"
#include "Services/Core/Language.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/ThemeManager.h"
#include "Tools/Tool.h"

#include <array>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QButtonGroup;
class QFrame;
class QMenu;
class QToolButton;

namespace velto {

class TGDIColor;
class TPngSpeedButtonCorner;
class TfrmColors;

// The palette's choices, section "FormTools": each value is a tool number (the image
// index of its action).
class TFrmToolsSetting : public TSetting {
public:
    TFrmToolsSetting() : TSetting(QStringLiteral("FormTools")) {}

    TSettingProperty<int32_t> LastTool{this, "LastTool", 6};
    TSettingProperty<int32_t> grpSelection{this, "grpSelection", 0};
    TSettingProperty<int32_t> grpDraw{this, "grpDraw", 6};
    TSettingProperty<int32_t> grpLines{this, "grpLines", 8};
    TSettingProperty<int32_t> grpShapes{this, "grpShapes", 10};
    TSettingProperty<int32_t> grpFill{this, "grpFill", 15};
    TSettingProperty<int32_t> grpErase{this, "grpErase", 17};
    TSettingProperty<int32_t> grpBlur{this, "grpBlur", 19};
    TSettingProperty<int32_t> grpBright{this, "grpBright", 21};
    TSettingProperty<int32_t> grpFlip{this, "grpFlip", 28};
    TSettingProperty<int32_t> grpRotate{this, "grpRotate", 30};
};

// The Tools panel: one action per tool in one exclusive group, ten group buttons that
// remember the family's last tool, eight plain tool buttons, the colour swatches with
// switch and default, the quick-mask button and the size steps. Its action names are
// the keys of the tools' undo steps (section "frmTools"). The layout has one column, or
// two with the caption when the panel is wide enough.
class TfrmTools : public TfrmBaseDockable, public ILanguageChanged, public IObserver {
    Q_OBJECT
public:
    static constexpr int ButtonSize = 25;
    static constexpr int GroupCount = 10;
    // One action of the palette: its name, caption, image (the tool number), its group,
    // the tool manager's wrapper or the adjustment it runs.
    struct TActionRow;

    explicit TfrmTools(QWidget* parent = nullptr);
    ~TfrmTools() override;

    void FormCreate() override;
    // Stores the choices; runs once, from the destructor at the latest.
    void FormDestroy();

    // The first action whose image index is Number; none without one.
    QAction* GetTool(int Number) const;
    // The first speed button, in creation order, whose action has the image index; none
    // without one.
    QToolButton* GetButton(int Number) const;
    // The action a speed button runs: a group's selected tool or its own action.
    QAction* ButtonAction(const QToolButton* Button) const;
    void ActionToButton(QToolButton* Button, QAction* Action);
    void ImageToButton(QToolButton* Button, QAction* Action);
    void ApplyTheme();
    void UpdateTitle();
    bool CanHaveTwoColumns() const;
    void ArrangeButtonsInTwoColumn();
    void ArrangeButtonsInOneColumn();
    // Flip and rotate go through the adjustment slot: without it their buttons are off.
    void UpdateAdjustButtons();

    void OnLanguageChanged() override;
    void UpdateObserver(TSubject* Subject) override;

    // The size steps: the next size down or up from V, V itself where there is no step.
    static int DecreasedSize(int V);
    static int IncreasedSize(int V, int Max);

    // Every action in creation order.
    const std::vector<QAction*>& Actions() const { return FActions; }
    const TPngImageList& ImageList() const { return FImageList; }
    TToolGroup& Group(int Index) { return *FGroups[size_t(Index)]; }
    const std::vector<QToolButton*>& SpeedButtons() const { return FSpeedButtons; }
    TFrmToolsSetting* Setting() const { return FSetting.get(); }

    QAction *actSelRectangle, *actSelEllipse, *actSelLasso, *actMagicWand, *actCrop, *actMove, *actBrush, *actPencil,
        *actLine, *actCurve, *actRectangle, *actEllipse, *actRoundRect, *actCustom, *actText, *actFill, *actGradient,
        *actEraser, *actColEraser, *actBlur, *actSharpen, *actBrighten, *actDarken, *actColPicker, *actRuler, *actZoom,
        *actPan, *actFlipHoriz, *actFlipVert, *actRotateLeft, *actRotateRight, *actQuickMask, *actDecBrush,
        *actIncBrush;
    TPngSpeedButtonCorner *btnGrpSelection, *btnGrpDraw, *btnGrpLines, *btnGrpShapes, *btnGrpFill, *btnGrpErase,
        *btnGrpBlur, *btnGrpBright, *btnGrpFlip, *btnGrpRotate;
    QToolButton *btnMagicWand, *btnCrop, *btnMove, *btnText, *btnColorPicker, *btnRuler, *btnZoom, *btnPan;
    QToolButton *btnQuickMask, *btnSwitch, *btnDefault;
    TGDIColor *colFG, *colBG;
    QFrame *Bevel1, *Bevel2, *Bevel3, *Bevel5, *Bevel6;
    std::array<QMenu*, GroupCount> GroupMenus{};

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateActions();
    void CreateButtons();
    void Execute(const TActionRow& Row, QAction* Action);
    void SizeStep(bool Increase);
    void QuickMaskExecute(bool Checked);
    void ReadSettings();
    void SelectLastTool();
    void SwatchClicked(bool Foreground);
    void ShowColors();
    // Switch and Default are the Colors panel's own commands.
    void RunColorsAction(QAction* TfrmColors::*Action);
    int GroupOfAction(const QAction* Action) const;

    std::vector<QAction*> FActions;
    QActionGroup* FToolActions = nullptr;
    QButtonGroup* FToolButtons = nullptr;
    std::array<std::unique_ptr<TToolGroup>, GroupCount> FGroups;
    std::vector<QToolButton*> FSpeedButtons;
    TPngImageList FImageList;
    std::unique_ptr<TFrmToolsSetting> FSetting;
    bool FDestroyed = false;
};

// The Tools panel while it exists.
extern TfrmTools* frmTools;

} // namespace velto
