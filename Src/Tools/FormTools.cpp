/*
 * Builds the tool palette from one static table of rows: the constructor turns each row into a
 * QAction and then creates the buttons that use those actions. FormCreate, called later, loads the
 * stored choices, starts the last tool, attaches to the colour manager and lays the panel out. A
 * click, menu choice or shortcut ends in an action's triggered signal, which goes to Execute, or
 * to QuickMaskExecute for the quick mask. The image index doubles as the tool number, so it links
 * the actions, buttons, icons and settings. FormDestroy writes the choices back while the buttons
 * and actions still exist.
 */
#include "Tools/FormTools.h"

#include "Model/GDIColors.h"
#include "Services/Core/DialogService.h"
#include "Services/Widgets/ActionHint.h"
#include "Tools/ToolManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormColors.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/PngSpeedButtonCorner.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QDockWidget>
#include <QFrame>
#include <QMenu>
#include <QToolButton>

namespace velto {

// Points to the first panel constructed. A second panel leaves it alone, and only the panel it
// points to clears it on destruction.
TfrmTools* frmTools = nullptr;

namespace {

// The kind decides which branch Execute takes, and so which of a row's two member-function
// pointers may be called.
enum class TRowKind { rkTool, rkAdjust, rkQuickMask, rkDecrease, rkIncrease };

// Marks a row outside the ten groups. It must stay outside 0 to 9, because a group number is used
// directly as an index into FGroups.
constexpr int NoGroup = -1;
constexpr int QuickMaskImage = 32;
// This and DefaultImage index the small toolbar list, not the tools list, so they have nothing to
// do with tools 19 and 20 (Blur and Sharpen).
constexpr int SwitchImage = 19;
constexpr int DefaultImage = 20;
constexpr int BevelHeight = 2;

// The ten groups: settings key, menu name and the default tool number.
struct TGroupRow {
    const char* Key;
    const char* Menu;
    // ReadSettings uses this number without checking it again, so it must be the image index of an
    // action in the same group. The same values are the defaults in TFrmToolsSetting.
    int Default;
};
// The position in this table is the group number. The same order is repeated in GroupSetting, in
// the button arrays of CreateButtons and in the Group column of ActionRows, so a new or moved
// group must change in all of them.
constexpr std::array<TGroupRow, TfrmTools::GroupCount> GroupRows = {{
    {"grpSelection", "popGrpSelection", 0},
    {"grpDraw", "popGrpDraw", 6},
    {"grpLines", "popGrpLines", 8},
    {"grpShapes", "popGrpShape", 10},
    {"grpFill", "popGrpFill", 15},
    {"grpErase", "popGrpErase", 17},
    {"grpBlur", "popGrpBlur", 19},
    {"grpBright", "popGrpBright", 21},
    {"grpFlip", "popGrpFlip", 28},
    {"grpRotate", "popGrpRotate", 30},
}};

// Flip and rotate need their own names because their buttons run a command once instead of staying
// pressed as the current tool.
constexpr int GroupFlip = 8;
constexpr int GroupRotate = 9;

// Maps a group number to its stored property. Group must lie in 0 to GroupCount - 1, as there is
// no range check, and the returned reference lives only as long as Setting.
TSettingProperty<int32_t>& GroupSetting(TFrmToolsSetting& Setting, int Group)
{
    std::array<TSettingProperty<int32_t>*, TfrmTools::GroupCount> keys = {
        &Setting.grpSelection, &Setting.grpDraw, &Setting.grpLines,  &Setting.grpShapes, &Setting.grpFill,
        &Setting.grpErase,     &Setting.grpBlur, &Setting.grpBright, &Setting.grpFlip,   &Setting.grpRotate};
    return *keys[size_t(Group)];
}

} // namespace

// Field is a pointer to member, so one loop can fill the named act... pointers and later find a
// row from an action. Select is set only for rkTool rows and Adjust only for rkAdjust rows; the
// other pointers are null.
struct TfrmTools::TActionRow {
    QAction* TfrmTools::*Field;
    const char* Name;
    const char* Caption;
    int Image;
    int Group;
    TRowKind Kind;
    void (TToolManager::*Select)(QAction*);
    void (IAdjustmentManager::*Adjust)();
};

// The rows sit in a function-local static, so the references that CreateActions captures in its
// lambdas stay valid for the life of the panel.
static const std::array<TfrmTools::TActionRow, 34>& ActionRows()
{
    using T = TToolManager;
    using A = IAdjustmentManager;
    constexpr auto tool = TRowKind::rkTool;
    constexpr auto adjust = TRowKind::rkAdjust;
    // Row order sets the order of FActions and of the entries in each group menu. The image
    // numbers are what the settings store, so renumbering a tool changes the meaning of saved
    // choices. The numbers need not be contiguous: no row has 25.
    static const std::array<TfrmTools::TActionRow, 34> rows = {{
        {&TfrmTools::actSelRectangle, "actSelRectangle", "Rectangular Selection", 0, 0, tool, &T::SelectSelRectTool,
         nullptr},
        {&TfrmTools::actSelEllipse, "actSelEllipse", "Elliptical Selection", 1, 0, tool, &T::SelectSelEllipseTool,
         nullptr},
        {&TfrmTools::actSelLasso, "actSelLasso", "Lasso Selection", 2, 0, tool, &T::SelectSelLassoTool, nullptr},
        {&TfrmTools::actMagicWand, "actMagicWand", "Magic Wand", 3, NoGroup, tool, &T::SelectMagicWandTool, nullptr},
        {&TfrmTools::actCrop, "actCrop", "Crop", 4, NoGroup, tool, &T::SelectCropTool, nullptr},
        {&TfrmTools::actMove, "actMove", "Move", 5, NoGroup, tool, &T::SelectMovePixTool, nullptr},
        {&TfrmTools::actBrush, "actBrush", "Brush", 6, 1, tool, &T::SelectBrushTool, nullptr},
        {&TfrmTools::actPencil, "actPencil", "Pencil", 7, 1, tool, &T::SelectPencilTool, nullptr},
        {&TfrmTools::actLine, "actLine", "Line", 8, 2, tool, &T::SelectLineTool, nullptr},
        {&TfrmTools::actCurve, "actCurve", "Curve", 9, 2, tool, &T::SelectCurveTool, nullptr},
        {&TfrmTools::actRectangle, "actRectangle", "Rectangle", 10, 3, tool, &T::SelectRectTool, nullptr},
        {&TfrmTools::actEllipse, "actEllipse", "Ellipse", 11, 3, tool, &T::SelectEllipseTool, nullptr},
        {&TfrmTools::actRoundRect, "actRoundRect", "Rounded Rectangle", 12, 3, tool, &T::SelectRoundedRectTool,
         nullptr},
        {&TfrmTools::actCustom, "actCustom", "Custom Shape", 13, 3, tool, &T::SelectCustomShapeTool, nullptr},
        {&TfrmTools::actText, "actText", "Text", 14, NoGroup, tool, &T::SelectTextTool, nullptr},
        {&TfrmTools::actFill, "actFill", "Fill", 15, 4, tool, &T::SelectFillTool, nullptr},
        {&TfrmTools::actGradient, "actGradient", "Gradient", 16, 4, tool, &T::SelectGradientTool, nullptr},
        {&TfrmTools::actEraser, "actEraser", "Eraser", 17, 5, tool, &T::SelectEraserTool, nullptr},
        {&TfrmTools::actColEraser, "actColEraser", "Color Eraser", 18, 5, tool, &T::SelectColEraserTool, nullptr},
        {&TfrmTools::actBlur, "actBlur", "Blur", 19, 6, tool, &T::SelectBlurTool, nullptr},
        {&TfrmTools::actSharpen, "actSharpen", "Sharpen", 20, 6, tool, &T::SelectSharpenTool, nullptr},
        {&TfrmTools::actBrighten, "actBrighten", "Brighten", 21, 7, tool, &T::SelectBrightenTool, nullptr},
        {&TfrmTools::actDarken, "actDarken", "Darken", 22, 7, tool, &T::SelectDarkenTool, nullptr},
        {&TfrmTools::actColPicker, "actColPicker", "Color Picker", 23, NoGroup, tool, &T::SelectPickTool, nullptr},
        {&TfrmTools::actRuler, "actRuler", "Ruler", 24, NoGroup, tool, &T::SelectRulerTool, nullptr},
        {&TfrmTools::actZoom, "actZoom", "Zoom", 26, NoGroup, tool, &T::SelectZoomTool, nullptr},
        {&TfrmTools::actPan, "actPan", "Hand", 27, NoGroup, tool, &T::SelectPanTool, nullptr},
        {&TfrmTools::actFlipHoriz, "actFlipHoriz", "Flip Horizontal", 28, GroupFlip, adjust, nullptr, &A::FlipHoriz},
        {&TfrmTools::actFlipVert, "actFlipVert", "Flip Vertical", 29, GroupFlip, adjust, nullptr, &A::FlipVert},
        {&TfrmTools::actRotateLeft, "actRotateLeft", "Rotate Left", 30, GroupRotate, adjust, nullptr, &A::RotateLeft},
        {&TfrmTools::actRotateRight, "actRotateRight", "Rotate Right", 31, GroupRotate, adjust, nullptr,
         &A::RotateRight},
        {&TfrmTools::actQuickMask, "actQuickMask", "Quick Mask", QuickMaskImage, NoGroup, TRowKind::rkQuickMask,
         nullptr, nullptr},
        {&TfrmTools::actDecBrush, "actDecBrush", "Decrease Brush Size", -1, NoGroup, TRowKind::rkDecrease, nullptr,
         nullptr},
        {&TfrmTools::actIncBrush, "actIncBrush", "Increase Brush Size", -1, NoGroup, TRowKind::rkIncrease, nullptr,
         nullptr},
    }};
    return rows;
}

TfrmTools::TfrmTools(QWidget* parent)
    : TfrmBaseDockable(QStringLiteral("frmTools"), parent), FImageList(TThemeManager::BuiltInList(TThemeList::tlTools))
{
    setWindowTitle(QStringLiteral("Tools"));
    setMinimumSize(0, 0);
    resize(178, 462);
    // Actions come first, because CreateButtons puts them into the group menus and binds them to
    // the plain buttons. Both steps need FImageList, which the initializer list has already
    // filled.
    CreateActions();
    CreateButtons();
    if (!frmTools)
        frmTools = this;
}

TfrmTools::~TfrmTools()
{
    // The colour manager has held this panel as an observer since FormCreate, so the link is cut
    // before anything else is torn down.
    if (ColorMngr)
        ColorMngr->Detach(this);
    FormDestroy();
    if (frmTools == this)
        frmTools = nullptr;
}

// Creates one action per table row, stores it in the row's field and connects it. Only tool rows
// join the exclusive action group, so choosing a tool unchecks the previous one while flip,
// rotate, quick mask and the size steps leave it alone.
void TfrmTools::CreateActions()
{
    FToolActions = new QActionGroup(this);
    FToolActions->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const TActionRow& row : ActionRows()) {
        auto* action = new QAction(QString::fromLatin1(row.Caption), this);
        action->setObjectName(QString::fromLatin1(row.Name));
        // GetTool, GetButton, ReadSettings and FormDestroy all identify a tool by this property.
        // The two size actions carry -1, which means no icon.
        action->setProperty("imageIndex", row.Image);
        action->setShortcutContext(Qt::ApplicationShortcut);
        if (row.Image >= 0)
            action->setIcon(FImageList.Icon(row.Image));
        if (row.Kind == TRowKind::rkTool) {
            action->setCheckable(true);
            FToolActions->addAction(action);
        }
        if (row.Kind == TRowKind::rkQuickMask)
            action->setCheckable(true);
        this->*row.Field = action;
        // A shortcut works only if its action belongs to a widget, so the action is added to the
        // panel as well as being its child. With the application-wide context it then also fires
        // while another window has the focus.
        addAction(action);
        FActions.push_back(action);
        Components().Add(action);
        // Quick mask needs the new checked state, so it has its own handler. QAction emits
        // triggered for a click, a shortcut or trigger(), but not for setChecked, so code can set
        // the check mark without running the handler.
        if (row.Kind == TRowKind::rkQuickMask)
            connect(action, &QAction::triggered, this, [this](bool checked) { QuickMaskExecute(checked); });
        else
            connect(action, &QAction::triggered, this, [this, &row, action] { Execute(row, action); });
    }
}

// Creates the group buttons, the plain tool buttons, the quick-mask button, the swatches with
// their two small buttons, and the bevels. Nothing is positioned here; the two Arrange methods do
// that.
void TfrmTools::CreateButtons()
{
    FToolButtons = new QButtonGroup(this);
    FToolButtons->setExclusive(true);
    // Holds the addresses of the member pointers, in group order, so that the loop can assign each
    // new button to its named field.
    std::array<TPngSpeedButtonCorner**, GroupCount> groupButtons = {
        &btnGrpSelection, &btnGrpDraw, &btnGrpLines,  &btnGrpShapes, &btnGrpFill,
        &btnGrpErase,     &btnGrpBlur, &btnGrpBright, &btnGrpFlip,   &btnGrpRotate};
    const std::array<const char*, GroupCount> groupNames = {
        "btnGrpSelection", "btnGrpDraw", "btnGrpLines",  "btnGrpShapes", "btnGrpFill",
        "btnGrpErase",     "btnGrpBlur", "btnGrpBright", "btnGrpFlip",   "btnGrpRotate"};
    for (int g = 0; g < GroupCount; ++g) {
        auto* button = new TPngSpeedButtonCorner(this);
        button->setObjectName(QString::fromLatin1(groupNames[size_t(g)]));
        button->setFixedSize(ButtonSize, ButtonSize);
        button->setAutoRaise(true);
        button->SetArrowSize(3);
        button->setIconSize(QSize(16, 16));
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(GroupRows[size_t(g)].Menu));
        for (const TActionRow& row : ActionRows())
            if (row.Group == g)
                menu->addAction(this->*row.Field);
        button->SetPopupMenu(menu);
        GroupMenus[size_t(g)] = menu;
        // Flip and rotate stay out of the exclusive button group, so clicking them does not
        // release the current tool's button. SelectLastTool also relies on this to tell tool
        // buttons from the rest.
        if (g != GroupFlip && g != GroupRotate) {
            button->setCheckable(true);
            FToolButtons->addButton(button);
        }
        FGroups[size_t(g)] = std::make_unique<TToolGroup>(button);
        // The group receives a pointer to the member list, which is why ApplyTheme assigns into
        // FImageList rather than replacing the object.
        FGroups[size_t(g)]->SetImageList(&FImageList);
        *groupButtons[size_t(g)] = button;
        // The action is looked up at click time, not captured, because a group's selected tool
        // changes. After Pencil is picked from the draw menu, the same button triggers actPencil.
        connect(button, &QToolButton::clicked, this, [this, button] {
            if (QAction* action = ButtonAction(button))
                action->trigger();
        });
    }
    const std::array<std::pair<QToolButton**, QAction*>, 8> plain = {{{&btnMagicWand, actMagicWand},
                                                                      {&btnCrop, actCrop},
                                                                      {&btnMove, actMove},
                                                                      {&btnText, actText},
                                                                      {&btnColorPicker, actColPicker},
                                                                      {&btnRuler, actRuler},
                                                                      {&btnZoom, actZoom},
                                                                      {&btnPan, actPan}}};
    const std::array<const char*, 8> plainNames = {"btnMagicWand",   "btnCrop",  "btnMove", "btnText",
                                                   "btnColorPicker", "btnRuler", "btnZoom", "btnPan"};
    for (size_t i = 0; i < plain.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(plainNames[i]));
        button->setFixedSize(ButtonSize, ButtonSize);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setIconSize(QSize(16, 16));
        FToolButtons->addButton(button);
        *plain[i].first = button;
        // Binds through a property instead of setDefaultAction, so the button keeps its own
        // checked state, ruled by FToolButtons.
        ActionToButton(button, plain[i].second);
        connect(button, &QToolButton::clicked, this, [this, button] {
            if (QAction* action = ButtonAction(button))
                action->trigger();
        });
    }
    // The speed buttons in creation order as the layout shows them.
    FSpeedButtons = {btnGrpSelection, btnMagicWand, btnCrop,    btnMove,     btnGrpDraw, btnGrpLines,
                     btnGrpShapes,    btnText,      btnGrpFill, btnGrpErase, btnGrpBlur, btnGrpBright,
                     btnColorPicker,  btnRuler,     btnZoom,    btnPan,      btnGrpFlip, btnGrpRotate};

    btnQuickMask = new QToolButton(this);
    btnQuickMask->setObjectName(QStringLiteral("btnQuickMask"));
    // As the default action, actQuickMask shares its checked state with the button, and a click
    // triggers it directly. No clicked handler is needed.
    btnQuickMask->setDefaultAction(actQuickMask);
    btnQuickMask->setAutoRaise(true);
    btnQuickMask->setFixedHeight(ButtonSize);
    btnQuickMask->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Added last on purpose: FormDestroy takes the first checked button, so a pressed tool button
    // goes before an active quick mask.
    FSpeedButtons.push_back(btnQuickMask);

    btnSwitch = new QToolButton(this);
    btnSwitch->setObjectName(QStringLiteral("btnSwitch"));
    btnSwitch->setToolTip(QStringLiteral("Switch Foreground and Background Colors"));
    btnDefault = new QToolButton(this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    btnDefault->setToolTip(QStringLiteral("Default Foreground and Background Colors"));
    const TPngImageList small = TThemeManager::BuiltInList(TThemeList::tlSmallToolbar);
    btnSwitch->setIcon(small.Icon(SwitchImage));
    btnDefault->setIcon(small.Icon(DefaultImage));
    for (QToolButton* button : {btnSwitch, btnDefault}) {
        button->setAutoRaise(true);
        button->setFixedSize(14, 14);
        button->setIconSize(QSize(10, 10));
    }

    colFG = new TGDIColor(this);
    colFG->setObjectName(QStringLiteral("colFG"));
    colBG = new TGDIColor(this);
    colBG->setObjectName(QStringLiteral("colBG"));
    colFG->OnClick = [this](QObject*) { SwatchClicked(true); };
    colBG->OnClick = [this](QObject*) { SwatchClicked(false); };
    connect(btnSwitch, &QToolButton::clicked, this, [this] { RunColorsAction(&TfrmColors::actSwitchColors); });
    connect(btnDefault, &QToolButton::clicked, this, [this] { RunColorsAction(&TfrmColors::actDefaultColors); });

    std::array<QFrame**, 5> bevels = {&Bevel1, &Bevel2, &Bevel3, &Bevel5, &Bevel6};
    const std::array<const char*, 5> bevelNames = {"Bevel1", "Bevel2", "Bevel3", "Bevel5", "Bevel6"};
    for (size_t i = 0; i < bevels.size(); ++i) {
        auto* bevel = new QFrame(this);
        bevel->setObjectName(QString::fromLatin1(bevelNames[i]));
        bevel->setFrameShape(QFrame::HLine);
        bevel->setFrameShadow(QFrame::Sunken);
        *bevels[i] = bevel;
    }
    // FormCreate passes this component list to SetActionHint, so the widgets have to be registered
    // before it runs.
    for (QToolButton* button : FSpeedButtons)
        Components().Add(button);
    for (QWidget* widget : std::initializer_list<QWidget*>{btnSwitch, btnDefault, colFG, colBG})
        Components().Add(widget);
    for (QMenu* menu : GroupMenus)
        Components().Add(menu);
}

// Order matters: the settings object must exist before ReadSettings, and the groups must have
// their tools before SelectLastTool, because GetButton sees only each group's selected tool. A
// repeated call returns at once.
void TfrmTools::FormCreate()
{
    if (WasCreated())
        return;
    TfrmBaseDockable::FormCreate();
    SetActionHint(Components());
    FSetting = std::make_unique<TFrmToolsSetting>();
    ReadSettings();
    SelectLastTool();
    btnGrpFlip->SetExecuteOnPopup(false);
    btnGrpRotate->SetExecuteOnPopup(false);
    // setDefaultAction copied the action's caption to the button, so the text is cleared and the
    // icon is set again.
    btnQuickMask->setText(QString());
    btnQuickMask->setIcon(FImageList.Icon(QuickMaskImage));
    UpdateAdjustButtons();
    if (ColorMngr)
        ColorMngr->Attach(this);
    // Reads both colours once now, so the swatches are right before the first notification
    // arrives.
    ShowColors();
    if (CanHaveTwoColumns())
        ArrangeButtonsInTwoColumn();
    else
        ArrangeButtonsInOneColumn();
    UpdateTitle();
}

// Gives each group its remembered tool. A stored 7 in grpDraw selects Pencil; 25 finds no action,
// and 8 finds Line, which belongs to another group, so both fall back to 6, Brush. A stored -1
// finds actDecBrush, which has no group, and is rejected in the same way.
void TfrmTools::ReadSettings()
{
    for (int g = 0; g < GroupCount; ++g) {
        QAction* action = GetTool(GroupSetting(*FSetting, g).Get());
        // A number that names no tool of this group takes the group's default.
        if (!action || GroupOfAction(action) != g)
            action = GetTool(GroupRows[size_t(g)].Default);
        FGroups[size_t(g)]->SetSelectedTool(action);
    }
}

void TfrmTools::SelectLastTool()
{
    // A group button answers only for its selected tool. LastTool 7 finds btnGrpDraw when grpDraw
    // is 7 too; if the group holds Brush, no button matches and the brush starts.
    QToolButton* button = GetButton(FSetting->LastTool.Get());
    // Only a tool button brings its tool back; anything else starts with the brush.
    if (!button || FToolButtons->id(button) == -1) {
        // This goes through Execute, so it also makes Brush the draw group's selected tool,
        // whatever ReadSettings had put there.
        actBrush->trigger();
        return;
    }
    // Checking the button only changes its look; click() then emits clicked and so runs the
    // action. A checked button in an exclusive group stays checked when clicked.
    button->setChecked(true);
    button->click();
}

void TfrmTools::FormDestroy()
{
    // Without FSetting the panel was never set up by FormCreate, so there are no choices to store.
    if (FDestroyed || !FSetting)
        return;
    FDestroyed = true;
    for (int g = 0; g < GroupCount; ++g)
        if (QAction* action = FGroups[size_t(g)]->SelectedTool())
            GroupSetting(*FSetting, g).Set(action->property("imageIndex").toInt());
    // The first checked button with an action wins. If only the quick mask is checked, 32 is
    // stored, and the next start takes the brush because that button is not in FToolButtons.
    for (QToolButton* button : FSpeedButtons)
        if (button->isChecked())
            if (QAction* action = ButtonAction(button)) {
                FSetting->LastTool.Set(action->property("imageIndex").toInt());
                break;
            }
    // From here on Setting() returns null.
    FSetting.reset();
}

// Finds the row whose field holds this action. NoGroup is the answer both for a tool without a
// group and for an action that is not in the table.
int TfrmTools::GroupOfAction(const QAction* Action) const
{
    for (const TActionRow& row : ActionRows())
        if (this->*row.Field == Action)
            return row.Group;
    return NoGroup;
}

// Number -1 returns actDecBrush, the first of the two actions without an image, so a caller that
// needs a real tool must check the result as ReadSettings does.
QAction* TfrmTools::GetTool(int Number) const
{
    for (QAction* action : FActions)
        if (action->property("imageIndex").toInt() == Number)
            return action;
    return nullptr;
}

QToolButton* TfrmTools::GetButton(int Number) const
{
    for (QToolButton* button : FSpeedButtons)
        if (const QAction* action = ButtonAction(button); action && action->property("imageIndex").toInt() == Number)
            return button;
    return nullptr;
}

// Group buttons are matched first, then the quick mask, and the rest through the property set by
// ActionToButton. A null button, or one without the property such as btnSwitch, gives null.
QAction* TfrmTools::ButtonAction(const QToolButton* Button) const
{
    for (const auto& group : FGroups)
        if (group && group->Button() == Button)
            return group->SelectedTool();
    if (Button == btnQuickMask)
        return actQuickMask;
    const QVariant bound = Button ? Button->property("boundAction") : QVariant();
    return qobject_cast<QAction*>(bound.value<QObject*>());
}

void TfrmTools::ActionToButton(QToolButton* Button, QAction* Action)
{
    Button->setProperty("boundAction", QVariant::fromValue<QObject*>(Action));
    // Removes the mnemonic marker, which a tooltip would show as a plain ampersand.
    Button->setToolTip(Action->text().remove('&'));
    Button->setText(QString());
    ImageToButton(Button, Action);
}

// A null action or index -1 clears the icon, so the list is never asked for image -1.
void TfrmTools::ImageToButton(QToolButton* Button, QAction* Action)
{
    const int index = Action ? Action->property("imageIndex").toInt() : -1;
    Button->setIcon(index == -1 ? QIcon() : FImageList.Icon(index));
}

// Until a theme is loaded, the built-in images from the constructor stay in use. FImageList is
// replaced first because the actions, groups and buttons below all draw from it.
void TfrmTools::ApplyTheme()
{
    if (!ThemeMngr || !ThemeMngr->Loaded())
        return;
    FImageList = ThemeMngr->Tools;
    for (QAction* action : FActions)
        if (const int index = action->property("imageIndex").toInt(); index >= 0)
            action->setIcon(FImageList.Icon(index));
    for (const auto& group : FGroups)
        group->SetImageList(&FImageList);
    for (QToolButton* button : {btnMagicWand, btnCrop, btnMove, btnText, btnColorPicker, btnRuler, btnZoom, btnPan})
        ImageToButton(button, ButtonAction(button));
    btnQuickMask->setIcon(FImageList.Icon(QuickMaskImage));
    btnSwitch->setIcon(ThemeMngr->SmallToolbar.Icon(SwitchImage));
    btnDefault->setIcon(ThemeMngr->SmallToolbar.Icon(DefaultImage));
}

// Two button widths plus a margin of 3 on each side: with 25-pixel buttons the limit is 56, so a
// width of 55 still gives one column.
bool TfrmTools::CanHaveTwoColumns() const
{
    return width() >= 2 * btnGrpSelection->width() + 6;
}

// A one-column panel gets an empty caption. The surrounding dock widget has a title of its own, so
// it is set along with the panel's.
void TfrmTools::UpdateTitle()
{
    const QString caption = CanHaveTwoColumns() ? Lang.Read(QStringLiteral("frmTools"),
                                                            QStringLiteral("frmTools.Caption"), QStringLiteral("Tools"))
                                                : QString();
    setWindowTitle(caption);
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget()))
        dock->setWindowTitle(caption);
}

// Places everything by absolute position from a running top. At the minimum width of 56 the
// columns start at 3 and 28 and the bevels are 50 wide. The first bevel follows two rows: top goes
// from 3 to 53, the line sits at 56 and the next row starts at 61.
void TfrmTools::ArrangeButtonsInTwoColumn()
{
    const int left = 3;
    const int second = btnGrpSelection->width() + 3;
    const int bevelWidth = std::max(0, width() - 6);
    int top = 3;
    auto row = [&](QWidget* a, QWidget* b) {
        a->move(left, top);
        b->move(second, top);
        top += a->height();
    };
    auto bevel = [&](QFrame* frame) {
        top += 3;
        frame->setGeometry(left, top, bevelWidth, BevelHeight);
        top += BevelHeight + 3;
    };
    row(btnGrpSelection, btnMagicWand);
    row(btnCrop, btnMove);
    bevel(Bevel1);
    row(btnGrpDraw, btnGrpLines);
    row(btnGrpShapes, btnText);
    row(btnGrpFill, btnGrpErase);
    row(btnGrpBlur, btnGrpBright);
    bevel(Bevel2);
    row(btnColorPicker, btnRuler);
    row(btnZoom, btnPan);
    bevel(Bevel3);
    row(btnGrpFlip, btnGrpRotate);
    bevel(Bevel5);
    // The swatches overlap: colFG covers x 3 to 32, while colBG starts at 20 and 17 lower. That
    // leaves free corners for the small buttons, Default below colFG (x 3 to 16) and Switch to its
    // right (x 35).
    colFG->setGeometry(left, top, 30, 30);
    colBG->setGeometry(20, top + 17, 30, 30);
    btnDefault->move(left, colFG->y() + colFG->height() + 2);
    btnSwitch->move(colFG->x() + colFG->width() + 2, colFG->y());
    // Puts colBG on top where the two swatches overlap, independent of their creation order.
    colBG->raise();
    top = colBG->y() + colBG->height() + 3;
    Bevel6->setGeometry(left, top, bevelWidth, BevelHeight);
    btnQuickMask->setGeometry(left, top + BevelHeight + 3, 50, ButtonSize);
}

// Uses the same order as the two-column layout, read row by row, in a single column at x 3.
void TfrmTools::ArrangeButtonsInOneColumn()
{
    const int left = 3;
    const int bevelWidth = std::max(0, width() - 6);
    int top = 3;
    auto place = [&](QWidget* widget) {
        widget->move(left, top);
        top += widget->height();
    };
    auto bevel = [&](QFrame* frame) {
        top += 3;
        frame->setGeometry(left, top, bevelWidth, BevelHeight);
        top += BevelHeight + 3;
    };
    for (QWidget* widget : std::initializer_list<QWidget*>{btnGrpSelection, btnMagicWand, btnCrop, btnMove})
        place(widget);
    bevel(Bevel1);
    for (QWidget* widget : std::initializer_list<QWidget*>{btnGrpDraw, btnGrpLines, btnGrpShapes, btnText, btnGrpFill,
                                                           btnGrpErase, btnGrpBlur, btnGrpBright})
        place(widget);
    bevel(Bevel2);
    for (QWidget* widget : std::initializer_list<QWidget*>{btnColorPicker, btnRuler, btnZoom, btnPan})
        place(widget);
    bevel(Bevel3);
    place(btnGrpFlip);
    place(btnGrpRotate);
    bevel(Bevel5);
    // The two 14-pixel buttons stand side by side at x 2 and 16, above the swatches. These shrink
    // to 17 pixels and overlap from x 12, so the pair ends at 29, close to the width of one
    // button.
    btnDefault->move(2, top);
    btnSwitch->move(btnDefault->x() + btnDefault->width(), top);
    colFG->setGeometry(left, btnDefault->y() + btnDefault->height() + 3, 17, 17);
    colBG->setGeometry(12, colFG->y() + 9, 17, 17);
    colBG->raise();
    top = colBG->y() + colBG->height() + 3;
    Bevel6->setGeometry(left, top, bevelWidth, BevelHeight);
    btnQuickMask->setGeometry(left, top + BevelHeight + 3, 25, ButtonSize);
}

void TfrmTools::resizeEvent(QResizeEvent* event)
{
    TfrmBaseDockable::resizeEvent(event);
    if (!btnGrpSelection)
        return;
    if (CanHaveTwoColumns())
        ArrangeButtonsInTwoColumn();
    else
        ArrangeButtonsInOneColumn();
    // The caption depends on the same width test as the layout, so both are renewed together.
    UpdateTitle();
}

void TfrmTools::showEvent(QShowEvent* event)
{
    TfrmBaseDockable::showEvent(event);
    for (const auto& group : FGroups)
        group->RefreshHint();
}

void TfrmTools::OnLanguageChanged()
{
    if (ToolMngr)
        if (TTool* tool = ToolMngr->Tool())
            tool->RefreshLanguage();
    for (const auto& group : FGroups)
        group->ResetHint();
    UpdateTitle();
}

// The subject is ignored: whatever changed, both swatches are read again.
void TfrmTools::UpdateObserver(TSubject*)
{
    ShowColors();
}

void TfrmTools::UpdateAdjustButtons()
{
    const bool available = AppContext && AppContext->AdjustMngr;
    for (QAction* action : {actFlipHoriz, actFlipVert, actRotateLeft, actRotateRight})
        action->setEnabled(available);
    // The group buttons are only linked to their actions by a lookup at click time, so disabling
    // the actions does not grey them out and they are disabled separately.
    btnGrpFlip->setEnabled(available);
    btnGrpRotate->setEnabled(available);
}

void TfrmTools::Execute(const TActionRow& Row, QAction* Action)
{
    switch (Row.Kind) {
    case TRowKind::rkTool:
        // The group learns the new tool first, so ButtonAction already returns it when the tool
        // manager is called.
        if (Row.Group != NoGroup)
            FGroups[size_t(Row.Group)]->SetSelectedTool(Action);
        if (ToolMngr)
            (ToolMngr->*Row.Select)(Action);
        // A shortcut can choose a tool without a click, so the plain button is pressed here; the
        // exclusive group releases the previous one. setChecked does not emit clicked, so the
        // action is not triggered again. Grouped tools pass through this loop unchanged.
        for (QToolButton* button : FSpeedButtons)
            if (Row.Group == NoGroup && ButtonAction(button) == Action)
                button->setChecked(true);
        break;
    case TRowKind::rkAdjust:
        // The choice is kept even with no window open; only the adjustment itself needs one.
        FGroups[size_t(Row.Group)]->SetSelectedTool(Action);
        if (WinMngr && WinMngr->GetCount() > 0 && AppContext && AppContext->AdjustMngr)
            (AppContext->AdjustMngr->*Row.Adjust)();
        break;
    case TRowKind::rkDecrease:
        SizeStep(false);
        break;
    case TRowKind::rkIncrease:
        SizeStep(true);
        break;
    // Does nothing, because CreateActions connects this kind to QuickMaskExecute.
    case TRowKind::rkQuickMask:
        break;
    }
}

void TfrmTools::QuickMaskExecute(bool Checked)
{
    if (!WinMngr || WinMngr->GetCount() == 0) {
        // The action has already toggled itself when triggered arrives, so without a window the
        // check mark is taken back. This does not trigger the action again.
        actQuickMask->setChecked(false);
        return;
    }
    if (ToolMngr)
        ToolMngr->SetQuickMask(Checked);
}

// Steps down to the next multiple of the range's step. 57 goes to 50 and 60 to 50 in tens, 13 goes
// to 10 and 50 to 45 in fives, and 10 goes to 9 in ones. A size of 1 stays as it is.
int TfrmTools::DecreasedSize(int V)
{
    int step = 0;
    if (V >= 51 && V <= 100)
        step = 10;
    else if (V >= 11 && V <= 50)
        step = 5;
    else if (V >= 2 && V <= 10)
        step = 1;
    if (step == 0)
        return V;
    return V % step != 0 ? V - V % step : V - step;
}

// Steps up to the next multiple: 9 goes to 10, 12 to 15, 49 to 50 and 55 to 60. The ranges start
// one lower than in DecreasedSize, so 50 goes up by ten but down by five, and 10 goes up by five
// but down by one.
int TfrmTools::IncreasedSize(int V, int Max)
{
    int step = 0;
    if (V >= 1 && V <= 9)
        step = 1;
    else if (V >= 10 && V <= 49)
        step = 5;
    else if (V >= 50 && V <= Max)
        step = 10;
    if (step == 0)
        return V;
    return V % step != 0 ? V + step - V % step : V + step;
}

// Works on the size bar of the current tool's panel. The cast finds out whether that panel has
// one; with no tool, no such panel or no bar, the step does nothing.
void TfrmTools::SizeStep(bool Increase)
{
    TTool* tool = ToolMngr ? ToolMngr->Tool() : nullptr;
    auto* panel = tool ? dynamic_cast<ISizeBarPanel*>(tool->ToolForm()) : nullptr;
    TGDITrackBarEdit* bar = panel ? panel->SizeBar() : nullptr;
    if (!bar)
        return;
    const int position = bar->GetPosition();
    const int next = Increase ? IncreasedSize(position, bar->GetMax()) : DecreasedSize(position);
    if (next == position)
        return;
    bar->SetPosition(next);
    // Called after SetPosition, so a panel that reads its bar here finds the new size. The
    // selected canvas is repainted last, when both are up to date.
    panel->SizeChanged();
    if (TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr)
        window->imgCanvas->Image()->Repaint();
}

void TfrmTools::SwatchClicked(bool Foreground)
{
    if (!ColorMngr || !DialogService())
        return;
    TColorRequest request;
    // Forces the alpha byte to full, so the dialog starts with an opaque colour: 0x00112233
    // becomes 0xFF112233.
    request.Initial = QColor::fromRgb((Foreground ? ColorMngr->FGColor() : ColorMngr->BGColor()) | 0xFF000000u);
    request.Mode = TColorDialogMode::cmFull;
    const std::optional<QColor> answer = DialogService()->AskColor(request);
    // An empty answer leaves the colour as it was. ColorMngr is tested again because the global
    // may have changed while the dialog was open.
    if (!answer || !answer->isValid() || !ColorMngr)
        return;
    const uint32_t color = TGDIColors::MakeOpaque(answer->rgb());
    if (Foreground)
        ColorMngr->SetFGColor(color);
    else
        ColorMngr->SetBGColor(color);
}

void TfrmTools::ShowColors()
{
    if (!ColorMngr)
        return;
    colFG->SetColorARGB(ColorMngr->FGColor());
    colBG->SetColorARGB(ColorMngr->BGColor());
}

// Takes a pointer to member, so one method serves both small buttons. The Colors panel is searched
// for below the main window at each click, and without it the click has no effect.
void TfrmTools::RunColorsAction(QAction* TfrmColors::*Action)
{
    QWidget* main = AppContext ? AppContext->MainWindow().Form() : nullptr;
    TfrmColors* colors = main ? main->findChild<TfrmColors*>() : nullptr;
    if (colors && colors->*Action)
        (colors->*Action)->trigger();
}

} // namespace velto
