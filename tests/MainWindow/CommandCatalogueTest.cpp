/*
 * Checks the command table, the rules that enable and tick commands, the menus and tool bar built
 * from them, and their behaviour in the running main window. The first tests need no main window:
 * they compare the static rows with literal expectations and feed hand-made TCommandState values
 * to RuleEnables and RuleChecks. TCatalogueFixture then puts a live catalogue over such a state,
 * so a test changes State and looks at what the next update or Execute makes of it. The later
 * tests start the real window, bind commands to handlers that record what ran, and drive it by
 * key, mouse or Execute. The expected tables are written out by hand, so a change to the command
 * set has to be made here as well.
 */
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/CommandState.h"
#include "MainWindow/MainMenus.h"
#include "MainWindow/MainWindowFixture.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Services/Core/Settings.h"
#include "Services/Widgets/ComponentRegistry.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <map>
#include <set>

namespace velto {

namespace {

using R = TCommandRule;

// The menu tree as text: a sub-menu is its caption with its items in parentheses, a
// separator "-", a command its name; hidden commands are shown too.
QString ItemsText(const QList<QAction*>& Actions)
{
    // Recurses through sub-menus, so one string describes a whole menu bar and a single comparison
    // covers names, order, nesting and separators.
    QStringList items;
    for (QAction* action : Actions) {
        if (action->isSeparator())
            items.append("-");
        else if (QMenu* menu = action->menu())
            items.append(menu->title() + "(" + ItemsText(menu->actions()) + ")");
        else if (auto* widget = qobject_cast<QWidgetAction*>(action)) {
            // A button with a drop-down is written as its own command followed by the drop-down in
            // square brackets, which tells it from a sub-menu: the New button gives
            // "actNewImage[actNewImage,actNewIcon,...]". A widget that is not a tool button gives
            // "?". The button must have both a default action and a menu, since both are
            // dereferenced.
            auto* button = qobject_cast<QToolButton*>(widget->defaultWidget());
            items.append(button
                             ? button->defaultAction()->objectName() + "[" + ItemsText(button->menu()->actions()) + "]"
                             : QString("?"));
        } else
            items.append(action->objectName().isEmpty() ? QString("(placeholder)") : action->objectName());
    }
    // An empty list of actions gives an empty string, so an empty sub-menu would read as its
    // caption followed by "()".
    return items.join(",");
}

TEST(CommandCatalogue, TheTableHoldsTheDesignedCommandsByCategory)
{
    // Rows is static, so the table can be read without a catalogue, a window or a registry.
    const auto& rows = TCommandCatalogue::Rows();
    ASSERT_EQ(rows.size(), 187u);
    std::map<QString, int> categories;
    std::set<QString> names;
    for (const TCommandRow& row : rows) {
        ++categories[QString::fromUtf8(row.Category)];
        // insert reports false in second when the name is already there, so a duplicate name fails
        // here and is printed.
        EXPECT_TRUE(names.insert(QString::fromLatin1(row.Name)).second) << row.Name;
    }
    // The counts add up to the 187 asserted above, so adding a command changes both numbers. The
    // four rows with an empty category are counted like the others, and comparing whole maps also
    // catches a category that is new, missing or misspelt.
    const std::map<QString, int> designed = {{"File", 8},
                                             {"New", 6},
                                             {"Recent Files", 1},
                                             {"Edit", 20},
                                             {"View", 7},
                                             {"Effects", 13},
                                             {"Colors", 11},
                                             {"Emboss", 4},
                                             {"Blur", 6},
                                             {"Sharpen", 4},
                                             {"Edges", 7},
                                             {"Adjustments", 16},
                                             {"Rotate/Flip", 6},
                                             {"Data Type", 6},
                                             {"Image", 14},
                                             {"Cursor", 2},
                                             {"Animation", 6},
                                             {"Image Strip", 5},
                                             {"Tools", 6},
                                             {"Options", 1},
                                             {"Languages", 2},
                                             {"Arrange", 4},
                                             {"Toolbars And Panels", 16},
                                             {"Workspace", 4},
                                             {"Help", 8},
                                             {"", 4}};
    EXPECT_EQ(categories, designed);

    struct TCase {
        const char* Name;
        const char* Caption;
        const char* Hint;
        int Image;
    };
    // A sample of rows, picked to cover the different shapes: a hint equal to the caption, a hint
    // of its own, an empty hint, a caption with a non-ASCII degree sign, and a row whose image is
    // -1.
    const TCase cases[] = {
        {"actOpen", "Open...", "Open...", 3},
        {"actGrid", "Grid", "Show/Hide Grid", 16},
        {"actSideBar", "Side Bar", "Show/Hide Side Bar", 17},
        {"actRotateLeft", "Rotate Left 90°", "", 50},
        {"actNewToolbar", "New Toolbar Image Strip...", "New Toolbar Image Strip...", 69},
        {"actSelTrans", "Transparent Selection", "Preserve the transparency of the selection", 29},
        {"actAntialiasing", "Antialiasing On/Off", "Antialiasing On/Off", 25},
        {"actLast", "Last Effect (None)", "", -1},
        {"actSelNone", "Deselect", "Deselect", 73},
        {"actAbout", "About...", "", 32},
    };
    for (const TCase& c : cases) {
        const TCommandRow* row = TCommandCatalogue::Row(c.Name);
        // The assertion leaves the test on a null row, which the lines below would otherwise
        // dereference.
        ASSERT_NE(row, nullptr) << c.Name;
        // Both sides are decoded as UTF-8 before comparing, so the text is compared and not the
        // pointers, and the degree sign of actRotateLeft survives.
        EXPECT_EQ(QString::fromUtf8(row->Caption), QString::fromUtf8(c.Caption)) << c.Name;
        EXPECT_EQ(QString::fromUtf8(row->Hint), QString::fromUtf8(c.Hint)) << c.Name;
        EXPECT_EQ(row->Image, c.Image) << c.Name;
    }
}

// The commands of each update rule, as designed.
TEST(CommandCatalogue, EachCommandFollowsItsDesignedRule)
{
    // Grouped by rule for reading. Names are separated by one space, and a literal that continues
    // on the next line has to end with that space: without it the last name of one line and the
    // first of the next would fuse into a name that matches no row.
    const std::map<R, QString> designed = {
        {R::ThereIsAWindow,
         "actArrangeCascade actArrangeTileHoriz actArrangeTileVert actArrangeTile actClose actCloseAll actSaveAs "
         "actSelAll actZoomIn actZoomOut actFitScreen actActualPixels actCustomFilter actEmbossColor actEmbossLight "
         "actEmboss actEmbossDark actAverage actBlur actBlurSoft actBlurMore actMotionBlur actGaussBlur actSharpen "
         "actSharpenLess actSharpenMore actSharpenDir actFindEdgesVert actFindEdgesHoriz actEnhanceEdges "
         "actDetectEdges actEdgesStrong actEdgesWeak actContour actGlow actWaggle actPattern actPaintDark "
         "actPaintBright actShake actShakeLess actPale actScene actNew actImportImage actDuplicate actCreateWinIco "
         "actCreateMacIco actCreateCur actCreateAndroidIco actCreateiPhoneIco actSnapshot actProperties "
         "actRotateLeft actRotateRight actRotate180 actFlipHoriz actFlipVert actLoadSelection actUndoAll actRedoAll"},
        {R::ThereIsAWindowNoQM,
         "actHue actContrast actColBalance actLevels actCurves actBevel actOpacity actFade actShadow actTransp actSize "
         "actCanvasSize actExpand actTrim actReplace actReplacePixels actRotate actGrayscale actInvert actRed actGreen "
         "actBlue actYellow actCyan actMagenta actSwapRG actSwapRB actSwapGB actDropShadow actNoise"},
        {R::ThereIsASelection, "actDelete actCut actCopy actSelNone actSelInvert actSaveSelection"},
        {R::IsAnImage, "actCopyMerged"},
        {R::IsAnimation, "actAuthor actFrameRate actDuplicateFrame actFrameReverse"},
        {R::IsCursor, "actHotSpot actTestCursor"},
        {R::IsNotAnImage, "act32Bits act24Bits act8Bits act4Bits actWin4Bits actWin1Bit"},
        {R::IsToolbar, "actToolbarTranspCol actDuplicateImage actReverseImages"},
        {R::CanDelete, "actDel actDelMore"},
        {R::Save, "actSave"},
        {R::FrameUp, "actFrameUp"},
        {R::ImageUp, "actImageUp"},
        {R::FrameDown, "actFrameDown"},
        {R::ImageDown, "actImageDown"},
        {R::Paste, "actPaste"},
        {R::PasteNew, "actPasteNew"},
        {R::PasteLayer, "actPasteLayer"},
        {R::SelFit, "actSelFit"},
        {R::SelOrig, "actSelOrig"},
        {R::SelToFront, "actSelToFront"},
        {R::SelToBack, "actSelToBack"},
        {R::Last, "actLast"},
        {R::Next, "actNext"},
        {R::Prev, "actPrev"},
        {R::Undo, "actUndo"},
        {R::Redo, "actRedo"},
        {R::DeleteWorkspace, "actDeleteWorkspace"},
        {R::MarkDefaultWorkspace, "actDefaultWorkspace"},
        {R::MarkPanel,
         "actPanelColors actPanelPalette actPanelSwatches actPanelPreview actPanelInfo actPanelTools actPanelLayers "
         "actPanelHistory actPanelGradients actPanelBrushes actPanelExplorer actPanelHistogram"},
        {R::MarkToolbar, "actToolbar"},
        {R::MarkStatusbar, "actStatusbar"},
        {R::MarkToolProperties, "actPanelToolProperties"},
        {R::MarkLocalToolbar, "actLocalToolbar"},
        {R::MarkAntialiasing, "actAntialiasing"},
        {R::MarkSelTrans, "actSelTrans"},
        {R::MarkFilterAlpha, "actFilterAlpha"},
        {R::MarkAdjustAll, "actAdjustAll"},
    };
    // Turns the groups round into a lookup from name to rule. A name entered under two rules would
    // silently keep the one visited last, which is the rule that comes later in the enumeration.
    std::map<QString, R> expected;
    for (const auto& [rule, names] : designed)
        for (const QString& name : names.split(' '))
            expected[name] = rule;
    for (const TCommandRow& row : TCommandCatalogue::Rows()) {
        const auto found = expected.find(QString::fromLatin1(row.Name));
        // A command that stands in no group is expected to have R::None, so a new row with a rule
        // fails until it is entered above. actAbout, for example, is in no group and must be None.
        EXPECT_EQ(row.Rule, found == expected.end() ? R::None : found->second) << row.Name;
    }
}

// One scripted situation: Set is applied to a freshly constructed state, so it names only the
// fields that differ from the defaults, and Enabled is the complete answer, not a selection from
// it.
struct TStateCase {
    const char* Name;
    std::function<void(TCommandState&)> Set;
    std::set<R> Enabled; // besides None and the marks, which always enable
};

// Puts an open document into the state. Index counts from 0, so (3, 2) is the last of three
// frames. Only these five fields are written; masks, clipboard, undo and the rest stay as they
// were and are set by the case itself.
void Document(TCommandState& S, TDocumentKind Kind, int Frames, int Index)
{
    S.HasWindow = true;
    S.Kind = Kind;
    S.FrameCount = Frames;
    S.FrameIndex = Index;
}

TEST(CommandRules, EnableFromTheState)
{
    using K = TDocumentKind;
    // What an open, unlayered document enables outside quick mask, with nothing else set. Cases in
    // quick mask or with a layered document cannot build on this set, because one of these rules
    // falls away there.
    const std::set<R> window = {R::ThereIsAWindow, R::ThereIsAWindowNoQM, R::IsNotAnImage};
    // Takes its argument by value and adds the base set to that copy, so window itself stays the
    // same from case to case.
    const auto with = [&](std::set<R> more) {
        more.insert(window.begin(), window.end());
        return more;
    };
    // In the cases without a document, undo, last effect and a deletable workspace enable nothing
    // by themselves, while PasteNew needs only a clipboard picture and Next and Prev only their
    // own flags.
    const TStateCase cases[] = {
        {"no document", [](TCommandState&) {}, {}},
        {"no document, picture on the clipboard",
         [](TCommandState& S) { S.ClipboardHasPicture = true; },
         {R::PasteNew}},
        {"no document, undo kept",
         [](TCommandState& S) { S.HasUndo = S.HasLastEffect = S.CanDeleteWorkspace = true; },
         {}},
        {"image manager has more",
         [](TCommandState& S) { S.HasNextImage = S.HasPrevImage = true; },
         {R::Next, R::Prev}},
        {"icon of one frame", [](TCommandState& S) { Document(S, K::Icon, 1, 0); }, window},
        {"icon of two frames, modified",
         [](TCommandState& S) {
             // Index 1 of 2 would allow a move up in an animation, but an icon gets neither
             // FrameUp nor ImageUp. CanDelete comes from having more than one frame and Save from
             // Modified.
             Document(S, K::Icon, 2, 1);
             S.Modified = true;
         },
         with({R::CanDelete, R::Save})},
        {"icon with a mask",
         [](TCommandState& S) {
             // Outside quick mask HasMask alone counts as a selection; the clipboard cases below
             // leave MaskWidth at its default and still expect ThereIsASelection.
             Document(S, K::Icon, 1, 0);
             S.HasMask = true;
             S.MaskWidth = 4;
         },
         with({R::ThereIsASelection})},
        {"quick mask, empty mask",
         [](TCommandState& S) {
             // Quick mask takes ThereIsAWindowNoQM away, and the mask counts as a selection only
             // once it has a width. MaskWidth is left at its default here, so ThereIsASelection is
             // missing.
             Document(S, K::Icon, 1, 0);
             S.QuickMask = S.HasMask = true;
         },
         {R::ThereIsAWindow, R::IsNotAnImage}},
        {"quick mask, mask drawn",
         [](TCommandState& S) {
             // Differs from the case before only by a mask width of 3, which is what brings
             // ThereIsASelection back. ThereIsAWindowNoQM stays off.
             Document(S, K::Icon, 1, 0);
             S.QuickMask = S.HasMask = true;
             S.MaskWidth = 3;
         },
         {R::ThereIsAWindow, R::IsNotAnImage, R::ThereIsASelection}},
        {"icon with a mask and a clipboard picture",
         [](TCommandState& S) {
             // Paste needs a document as well as the picture, whereas PasteNew was already enabled
             // without one. PasteLayer stays off because the document is not layered.
             Document(S, K::Icon, 1, 0);
             S.HasMask = S.ClipboardHasPicture = true;
         },
         with({R::ThereIsASelection, R::Paste, R::PasteNew})},
        {"layered with a mask and a clipboard picture",
         [](TCommandState& S) {
             // A layered document exchanges IsNotAnImage for IsAnImage and adds PasteLayer. The
             // set is written out in full because the helper would put IsNotAnImage back.
             Document(S, K::Layered, 1, 0);
             S.HasMask = S.ClipboardHasPicture = true;
         },
         {R::ThereIsAWindow, R::ThereIsAWindowNoQM, R::ThereIsASelection, R::IsAnImage, R::Paste, R::PasteNew,
          R::PasteLayer}},
        {"cursor", [](TCommandState& S) { Document(S, K::Cursor, 1, 0); }, with({R::IsCursor})},
        {"animated cursor, first of three", [](TCommandState& S) { Document(S, K::AnimatedCursor, 3, 0); },
         with({R::IsCursor, R::IsAnimation, R::CanDelete, R::FrameDown})},
        {"animated cursor, middle of three", [](TCommandState& S) { Document(S, K::AnimatedCursor, 3, 1); },
         with({R::IsCursor, R::IsAnimation, R::CanDelete, R::FrameUp, R::FrameDown})},
        {"animated cursor, last of three", [](TCommandState& S) { Document(S, K::AnimatedCursor, 3, 2); },
         with({R::IsCursor, R::IsAnimation, R::CanDelete, R::FrameUp})},
        {"animated cursor of one frame", [](TCommandState& S) { Document(S, K::AnimatedCursor, 1, 0); },
         with({R::IsCursor, R::IsAnimation})},
        {"strip, middle of three", [](TCommandState& S) { Document(S, K::Strip, 3, 1); },
         with({R::IsToolbar, R::CanDelete, R::ImageUp, R::ImageDown})},
        {"icon, middle of three (no frame moves)", [](TCommandState& S) { Document(S, K::Icon, 3, 1); },
         with({R::CanDelete})},
        {"pixels in front, move tool, unscaled mask differs",
         [](TCommandState& S) {
             // SelForeground is left at its default, which counts as being in front, so only
             // SelToBack is offered. HasSelection does not stand for a mask: ThereIsASelection
             // stays off because HasMask is not set.
             Document(S, K::Icon, 1, 0);
             S.HasSelection = S.MoveToolActive = S.HasOrigMask = S.SelSizeDiffersFromOrig = true;
         },
         with({R::SelFit, R::SelOrig, R::SelToBack})},
        {"pixels behind, other tool",
         [](TCommandState& S) {
             // With the pixels behind, SelToFront takes the place of SelToBack. SelFit and SelOrig
             // are both off although an unscaled mask exists and differs, because the move tool is
             // not active.
             Document(S, K::Icon, 1, 0);
             S.HasSelection = true;
             S.SelForeground = false;
             S.HasOrigMask = S.SelSizeDiffersFromOrig = true;
         },
         with({R::SelToFront})},
        {"move tool, unscaled mask equal",
         [](TCommandState& S) {
             // The same as the first of these three cases except that the sizes agree, so SelOrig
             // has nothing to restore and drops out while SelFit stays.
             Document(S, K::Icon, 1, 0);
             S.HasSelection = S.MoveToolActive = S.HasOrigMask = true;
         },
         with({R::SelFit, R::SelToBack})},
        {"undo, redo, last effect, deletable workspace",
         [](TCommandState& S) {
             // Three of these flags enabled nothing in the case without a document; with one open
             // each of the four enables its rule, so both the flag and the window are needed.
             Document(S, K::Icon, 1, 0);
             S.HasUndo = S.HasRedo = S.HasLastEffect = S.CanDeleteWorkspace = true;
         },
         with({R::Undo, R::Redo, R::Last, R::DeleteWorkspace})},
    };
    for (const TStateCase& c : cases) {
        TCommandState state;
        c.Set(state);
        // Walks the enumeration by number, so disabled rules are checked as strictly as enabled
        // ones. This rests on the order of R: None first, the marks in one run from
        // MarkDefaultWorkspace on, and MarkAdjustAll last. A rule added behind MarkAdjustAll would
        // not be visited.
        for (int rule = int(R::None); rule <= int(R::MarkAdjustAll); ++rule) {
            const R r = R(rule);
            const bool expected = r == R::None || r >= R::MarkDefaultWorkspace || c.Enabled.count(r) != 0;
            EXPECT_EQ(RuleEnables(r, state), expected) << c.Name << ", rule " << rule;
        }
    }
}

TEST(CommandRules, MarksFollowTheWorkspacePanelsBarsAndSettings)
{
    TCommandState state;
    // The name has to match exactly: "default" in lower case is not ticked, nor is an empty name.
    for (const auto& [workspace, checked] :
         {std::pair<QString, bool>{"Default", true}, {"Last", false}, {"", false}, {"default", false}}) {
        state.Workspace = workspace;
        EXPECT_EQ(RuleChecks(R::MarkDefaultWorkspace, -1, state), checked) << workspace.toStdString();
    }
    state.PanelVisible[3] = true;
    // The second argument picks the panel and is -1 for rules that have none. Only panel 3 is set,
    // so 4 shows that the index is really used, and 12 must answer false instead of reading past
    // the panels: twelve commands carry MarkPanel.
    EXPECT_EQ(RuleChecks(R::MarkPanel, 3, state), true);
    EXPECT_EQ(RuleChecks(R::MarkPanel, 4, state), false);
    EXPECT_EQ(RuleChecks(R::MarkPanel, 12, state), false);
    state.StatusbarVisible = state.TransSel = true;
    EXPECT_EQ(RuleChecks(R::MarkStatusbar, -1, state), true);
    EXPECT_EQ(RuleChecks(R::MarkToolbar, -1, state), false);
    EXPECT_EQ(RuleChecks(R::MarkSelTrans, -1, state), true);
    EXPECT_EQ(RuleChecks(R::MarkAdjustAll, -1, state), false);
    // A rule that is no mark gives no value at all, which is different from false: false means a
    // tick that is off.
    EXPECT_EQ(RuleChecks(R::ThereIsAWindow, -1, state), std::nullopt);
}

// A catalogue over a plain window with a scripted state.
struct TCatalogueFixture {
    // Members are constructed from top to bottom and destroyed in reverse, so Owner and Registry
    // exist for the whole life of the Catalogue that is built from them. Moving Catalogue above
    // them would break that.
    QWidget Owner;
    TComponentRegistry Registry;
    TCommandCatalogue Catalogue{&Owner, Registry};
    TCommandState State;
    int Snapshots = 0;
    TCatalogueFixture()
    {
        // The catalogue gets a copy of State as it is at the moment of asking, so a test only
        // assigns to State and the next refresh sees it. The lambda keeps this, so the fixture has
        // to stay where it was constructed.
        Catalogue.SetSnapshot([this] {
            ++Snapshots;
            return std::optional<TCommandState>(State);
        });
    }
};

TEST(CommandCatalogue, OnlyConnectedCommandsEnableAndRunThroughExecute)
{
    TCatalogueFixture f;
    EXPECT_EQ(f.Registry.Components().size(), 187u);
    // No command has a handler yet, so even those with the rule None must stay disabled.
    f.Catalogue.UpdateAll();
    for (QAction* action : f.Catalogue.Actions())
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    int runs = 0;
    f.Catalogue.Connect("actAbout", [&runs] { ++runs; });
    f.Catalogue.Connect("actClose", [&runs] { ++runs; });
    f.Catalogue.UpdateAll();
    // The two handlers separate the conditions: actAbout has the rule None and needs only its
    // handler, while actClose also needs a window.
    EXPECT_TRUE(f.Catalogue.Action("actAbout")->isEnabled());
    EXPECT_FALSE(f.Catalogue.Action("actClose")->isEnabled()) << "no window";
    f.Catalogue.Execute("actClose");
    EXPECT_EQ(runs, 0);
    // State changes without an UpdateAll, so the action is still disabled from the last update.
    // Execute has to take a new snapshot before it decides, or the count would stay at 0.
    f.State.HasWindow = true;
    f.Catalogue.Execute("actClose");
    EXPECT_EQ(runs, 1) << "Execute refreshes the command first";
    f.Catalogue.Action("actAbout")->trigger();
    EXPECT_EQ(runs, 2);
    // An unknown name must be ignored quietly. Neither this call nor the one after SetClosing may
    // raise the count, so the check below covers both.
    f.Catalogue.Execute("actNoSuchCommand");
    f.Catalogue.SetClosing();
    f.Catalogue.Execute("actAbout");
    EXPECT_EQ(runs, 2) << "nothing runs during shut-down";
}

TEST(CommandCatalogue, AThrowingHandlerIsReportedAndTheProgramGoesOn)
{
    TScriptedDialogService dialogs;
    // Has to be in place before the handler throws, because the error is delivered through this
    // service.
    SetDialogService(&dialogs);
    TCatalogueFixture f;
    f.Catalogue.Connect("actAbout", [] { throw std::runtime_error("The about box is broken."); });
    int runs = 0;
    f.Catalogue.Connect("actHelp", [&runs] { ++runs; });
    f.Catalogue.Execute("actAbout");
    // Runs after the failure to show that the exception did not leave Execute and that later
    // commands still work.
    f.Catalogue.Execute("actHelp");
    // Taken out before the assertions: ASSERT_EQ returns from the test when it fails, and the
    // global service would then point at a local object that no longer exists.
    SetDialogService(nullptr);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].Message, "The about box is broken.");
    EXPECT_EQ(dialogs.Messages[0].DlgType, TMsgDlgType::mtError);
    EXPECT_EQ(runs, 1);
}

TEST(CommandCatalogue, UpdatesAreCoalescedAndAFailedSnapshotKeepsTheStates)
{
    TCatalogueFixture f;
    f.Catalogue.Connect("actClose", [] {});
    f.State.HasWindow = true;
    // Lets updates that are already waiting run first, so that the counter set to 0 below sees
    // only the fifty requests.
    QCoreApplication::processEvents();
    f.Snapshots = 0;
    for (int i = 0; i < 50; ++i)
        f.Catalogue.RequestUpdate();
    QCoreApplication::processEvents();
    // Fifty requests and one snapshot: RequestUpdate only marks an update as due, and the event
    // loop does it once.
    EXPECT_EQ(f.Snapshots, 1);
    EXPECT_TRUE(f.Catalogue.Action("actClose")->isEnabled());
    // The return type is spelt out because a lambda that only throws would be deduced to return
    // void and would not fit. The update must swallow the exception and leave actClose enabled as
    // before, not disable it for want of a state.
    f.Catalogue.SetSnapshot([]() -> std::optional<TCommandState> { throw std::runtime_error("no state"); });
    f.Catalogue.UpdateAll();
    EXPECT_TRUE(f.Catalogue.Action("actClose")->isEnabled());
}

TEST(MainMenus, TheMenuBarAndToolBarHoldTheDesignedItems)
{
    QMainWindow window;
    TComponentRegistry registry;
    TCommandCatalogue catalogue(&window, registry);
    QToolBar bar;
    const TMainMenus menus = BuildMainMenus(window, bar, catalogue);
    EXPECT_EQ(menus.MenuBar->objectName(), "ActionMainMenuBar1");
    const QString tree = ItemsText(menus.MenuBar->actions());
    // Compared as one string, so moving a single separator fails the test. The lists filled at run
    // time are empty here, which is why Recent Files, Languages and Workspace end in a separator
    // with nothing after it.
    EXPECT_EQ(
        tree,
        "&File(&New(actNewImage,actNewIcon,actNewCursor,actNewToolbar,-,actNewIcl,actNewCul),actOpen,actSave,"
        "actSaveAs,actClose,actCloseAll,-,actCapture,actExtract,-,&Recent Files(actClear,-),-,actExit),"
        "&Edit(actUndo,actUndoAll,actRedo,actRedoAll,-,actDelete,actCut,actCopy,actCopyMerged,actPaste,actPasteNew,"
        "actPasteLayer,-,actSelAll,actSelNone,actSelInvert,-,actLoadSelection,actSaveSelection,-,actSelFit,"
        "actSelOrig,actSelToFront,actSelToBack),"
        "&View(actZoomIn,actZoomOut,actFitScreen,actActualPixels,-,actAutoZoom,actGrid,actSideBar),"
        "Effe&cts(actLast,-,C&olors(actGrayscale,actInvert,-,actRed,actGreen,actBlue,actYellow,actCyan,actMagenta,-,"
        "actSwapRG,actSwapRB,actSwapGB),&Emboss(actEmbossColor,actEmbossDark,actEmboss,actEmbossLight),"
        "&Blur(actAverage,actBlur,actBlurSoft,actBlurMore,actMotionBlur,actGaussBlur),&Sharpen(actSharpen,"
        "actSharpenLess,actSharpenMore,actSharpenDir),E&dges(actFindEdgesVert,actFindEdgesHoriz,actEnhanceEdges,"
        "actDetectEdges,actEdgesStrong,actEdgesWeak,actContour),actNoise,actGlow,actWaggle,actPattern,actPaintDark,"
        "actPaintBright,actShake,actShakeLess,actPale,actScene,actDropShadow,-,actCustomFilter),"
        "&Adjustments(actContrast,actHue,actColBalance,actLevels,actCurves,actBevel,actOpacity,actFade,actShadow,"
        "actReplace,actReplacePixels,actTransp,-,actSize,actCanvasSize,actExpand,actTrim,-,&Rotate/Flip(actRotate,"
        "actRotateLeft,actRotateRight,actRotate180,actFlipHoriz,actFlipVert),-,&Data Type(act32Bits,act24Bits,"
        "act8Bits,act4Bits,actWin4Bits,actWin1Bit)),"
        "&Image(actNew,actDel,actDelMore,actImportImage,-,actDuplicate,actPrev,actNext,-,&Cursor(actHotSpot,"
        "actTestCursor),&Animation(actAuthor,actFrameRate,-,actDuplicateFrame,actFrameUp,actFrameDown,"
        "actFrameReverse),Ima&ge Strip(actToolbarTranspCol,actDuplicateImage,actImageUp,actImageDown,"
        "actReverseImages),-,actCreateWinIco,actCreateMacIco,actCreateCur,actCreateAndroidIco,actCreateiPhoneIco,-,"
        "actSnapshot,actProperties),"
        "&Options(actPreferences,-,&Languages(actSelectLanguage,-),-,actFilterAlpha,actAntialiasing,actSelTrans,"
        "actAdjustAll),"
        "&Tools(actBatchIcon,actBatchImage,actBatchExtract,-,actResEditIcl,actResEditCul,-,actIconCustomization),"
        "&Window(&Arrange(actArrangeCascade,actArrangeTile,actArrangeTileHoriz,actArrangeTileVert),"
        "&Toolbars And Panels(actToolbar,actLocalToolbar,actPanelToolProperties,actStatusbar,-,actPanelBrushes,"
        "actPanelColors,actPanelExplorer,actPanelGradients,actPanelHistogram,actPanelHistory,actPanelInfo,"
        "actPanelLayers,actPanelPalette,actPanelPreview,actPanelSwatches,actPanelTools),&Workspace("
        "actSaveWorkspace,actDeleteWorkspace,-,actShortcuts,-,actDefaultWorkspace,-),-),"
        "&Help(actHelp,actTutorials,actForum,actTip,actHomePage,actObjectPacks,-,actUpdate,-,actAbout)");
    EXPECT_EQ(ItemsText(bar.actions()),
              "actNewImage[actNewImage,actNewIcon,actNewCursor,actNewToolbar,-,actNewIcl,actNewCul],"
              "actOpen[(placeholder)],actSave,-,actCut,actCopy,actPaste,-,actUndo,actRedo,-,actCreateWinIco,"
              "actCreateMacIco,actCreateCur,actCreateAndroidIco,actCreateiPhoneIco,-,actIconCustomization,-,"
              "actFilterAlpha,actAntialiasing,actSelTrans,actAdjustAll");
    // The nameless entry keeps the Open drop-down from being empty and is not shown to the user.
    EXPECT_FALSE(menus.OpenDropDown->actions().front()->isVisible());
    // Every command stands in a menu; three of them are hidden there.
    std::set<QString> hidden;
    for (const TCommandRow& row : TCommandCatalogue::Rows()) {
        const QString name = QString::fromLatin1(row.Name);
        // The name must stand between delimiters, otherwise actNew would be found inside
        // actNewImage. actDownloadLanguage is excused from the search, as it does not occur in the
        // tree above.
        EXPECT_TRUE(tree.contains(QRegularExpression("[(,]" + name + "[,)]")) || name == "actDownloadLanguage")
            << row.Name;
        if (!catalogue.Action(name)->isVisible())
            hidden.insert(name);
    }
    EXPECT_EQ(hidden, std::set<QString>({"actUndoAll", "actRedoAll", "actDownloadLanguage"}));
    EXPECT_EQ(menus.RecentFiles->title(), "&Recent Files");
    EXPECT_EQ(menus.Languages->title(), "&Languages");
    EXPECT_EQ(menus.Workspaces->title(), "&Workspace");
    EXPECT_EQ(menus.Window->title(), "&Window");
}

using CommandsInTheMainWindow = test::MainWindowFixture;

TEST_F(CommandsInTheMainWindow, AltFDownEnterRunsOpen)
{
    Start();
    int opened = 0;
    FWindow->Catalogue().Connect("actOpen", [&opened] { ++opened; });
    FWindow->activateWindow();
    // Activation goes through the event loop, and the shortcut below is only delivered properly
    // once the window is active.
    QCoreApplication::processEvents();
    QTest::keyClick(FWindow.get(), Qt::Key_F, Qt::AltModifier);
    QMenu* file = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title(), "&File");
    // The File menu begins with the New sub-menu, which is highlighted when the menu opens from
    // the keyboard, so one Down reaches Open.
    QTest::keyClick(file, Qt::Key_Down);
    QTest::keyClick(file, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 1);
}

// The walk to a command from the keyboard: Down until an enabled command of Menu is
// active, then Enter; the name of the command that should run, or the caption of a
// generated list entry, which runs no catalogue command.
QString WalkAndRun(QMenu& Menu)
{
    // The bound ends the walk in a menu where nothing is enabled; the result is then an empty
    // string, which the callers treat as a failure.
    for (int i = 0; i < 60; ++i) {
        // Looked at before the first Down, since opening a menu by keyboard may already highlight
        // an item that can run.
        QAction* active = Menu.activeAction();
        if (active && !active->menu() && !active->isSeparator() && active->isEnabled()) {
            // The name is read before Enter is sent, because the command may rebuild a generated
            // list and with it delete this action.
            const QString name = active->objectName().isEmpty() ? "list:" + active->text() : active->objectName();
            QTest::keyClick(&Menu, Qt::Key_Return);
            return name;
        }
        QTest::keyClick(&Menu, Qt::Key_Down);
    }
    return {};
}

// The letter that opens a menu together with Alt, in upper case: "Effe&cts" gives C. A caption
// without an ampersand, or with one at the very end, gives a null QChar.
QChar Mnemonic(const QString& Caption)
{
    const qsizetype amp = Caption.indexOf('&');
    return amp >= 0 && amp + 1 < Caption.size() ? Caption[amp + 1].toUpper() : QChar();
}

TEST_F(CommandsInTheMainWindow, EveryMenuAndSubMenuRunsACommandFromTheKeyboard)
{
    Start();
    ASSERT_TRUE(WinMngr->New("/k/walk.ico"));
    auto icon = std::make_unique<TVTIcon>();
    icon->AddNewImage(16, 16, bc32Bits);
    // An open icon enables the document commands, so more of the menus have something to run.
    WinMngr->Selected()->SetImage(std::move(icon));
    QString ran;
    for (const TCommandRow& row : TCommandCatalogue::Rows()) {
        const QString name = QString::fromLatin1(row.Name);
        // Each command now only notes its name, so the walk can land on actExit, actClose or a
        // command with a dialog without any effect on the window. The name is captured by value
        // because it is local to this loop.
        FWindow->Catalogue().Connect(name, [&ran, name] { ran = name; });
    }
    FWindow->activateWindow();
    QCoreApplication::processEvents();
    int walks = 0;
    for (QAction* top : FWindow->Menus().MenuBar->actions()) {
        QMenu* menu = top->menu();
        ASSERT_NE(menu, nullptr);
        const QChar key = Mnemonic(top->text());
        ASSERT_FALSE(key.isNull()) << top->text().toStdString();
        // Starts each walk from the same point: the loop closes nested popups one after another,
        // the window becomes active again, and Alt with the letter must bring up exactly this
        // menu. Two menus sharing a letter would show up here.
        const auto open = [&] {
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            FWindow->activateWindow();
            QCoreApplication::processEvents();
            QTest::keyClick(FWindow.get(), key.toLatin1(), Qt::AltModifier);
            return QApplication::activePopupWidget() == menu;
        };
        ran.clear();
        ASSERT_TRUE(open()) << top->text().toStdString();
        const QString expected = WalkAndRun(*menu);
        QCoreApplication::processEvents();
        EXPECT_FALSE(expected.isEmpty()) << top->text().toStdString();
        // A generated entry runs no catalogue command, so ran must then still be empty; otherwise
        // it must be the very command that was highlighted.
        EXPECT_EQ(ran, expected.startsWith("list:") ? QString() : expected) << top->text().toStdString();
        ++walks;
        // The sub-menus, taken first: a walk may refill a generated list of this menu.
        QList<QAction*> subMenus;
        for (QAction* item : menu->actions())
            if (item->menu())
                subMenus.append(item);
        for (QAction* item : subMenus) {
            QMenu* sub = item->menu();
            const QList<QAction*> items = sub->actions();
            // A sub-menu with nothing to run is passed over, because WalkAndRun would find no
            // command in it. With an icon open this concerns Cursor, for instance, whose two
            // commands need a cursor document.
            const bool runnable = std::any_of(items.begin(), items.end(), [](QAction* a) {
                return !a->menu() && !a->isSeparator() && a->isVisible() && a->isEnabled();
            });
            if (!runnable)
                continue;
            ran.clear();
            ASSERT_TRUE(open()) << item->text().toStdString();
            // Steps down until the sub-menu's own entry is highlighted; the assertion after the
            // loop tells success from running out of steps.
            for (int i = 0; i < 60 && menu->activeAction() != item; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            ASSERT_EQ(menu->activeAction(), item) << item->text().toStdString();
            QTest::keyClick(menu, Qt::Key_Right);
            ASSERT_EQ(QApplication::activePopupWidget(), sub) << item->text().toStdString();
            const QString inSub = WalkAndRun(*sub);
            QCoreApplication::processEvents();
            // Unlike in the top menus, a "list:" result is not accepted: in a sub-menu the first
            // item that can run has to be a catalogue command, as actClear is in Recent Files.
            EXPECT_EQ(ran, inSub) << item->text().toStdString();
            EXPECT_FALSE(inSub.isEmpty()) << item->text().toStdString();
            ++walks;
        }
        if (QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
    }
    // The bar alone gives ten walks and the sub-menus the rest. The lower limit stops the test
    // from passing when most sub-menus are skipped as not runnable.
    EXPECT_GE(walks, 20);
}

// Every command item of the menus, clicked with the mouse where its menu shows it, and
// every button of the tool bar: each runs its own command once.
TEST_F(CommandsInTheMainWindow, EveryMenuItemAndToolBarButtonClickedRunsItsCommandOnce)
{
    Start();
    FWindow->show();
    ASSERT_TRUE(WinMngr->New("/k/click.ico"));
    auto icon = std::make_unique<TVTIcon>();
    icon->AddNewImage(16, 16, bc32Bits);
    WinMngr->Selected()->SetImage(std::move(icon));
    QStringList ran;
    for (const TCommandRow& row : TCommandCatalogue::Rows()) {
        const QString name = QString::fromLatin1(row.Name);
        // Names are appended, not assigned, so a command that runs twice for one click shows as
        // two entries.
        FWindow->Catalogue().Connect(name, [&ran, name] { ran.append(name); });
    }
    FWindow->activateWindow();
    QCoreApplication::processEvents();
    std::vector<QMenu*> menus;
    for (QAction* top : FWindow->Menus().MenuBar->actions())
        menus.push_back(top->menu());
    int clicked = 0;
    // The list grows while it is walked, as the sub-menus found are put at the end, so every level
    // is reached without recursion. An index is needed because push_back may invalidate iterators.
    for (size_t m = 0; m < menus.size(); ++m) {
        QMenu* menu = menus[m];
        ASSERT_NE(menu, nullptr);
        // Recent Files is left out, so actClear is not clicked here; the keyboard test above does
        // walk into that sub-menu.
        for (QAction* item : menu->actions())
            if (item->menu() && item->menu() != FWindow->Menus().RecentFiles)
                menus.push_back(item->menu());
        for (QAction* item : menu->actions()) {
            const QString name = item->objectName();
            // Generated entries do not carry a name beginning with "act" and are skipped along
            // with separators and sub-menus.
            if (item->menu() || item->isSeparator() || !name.startsWith("act"))
                continue;
            menu->popup(FWindow->mapToGlobal(QPoint(20, 20)));
            // The geometry of an item and the delivery of mouse events depend on the popup really
            // being on screen.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << menu->title().toStdString();
            // Asked only after the menu has come up, so the answer is the state in which the user
            // would meet the item.
            if (!item->isVisible() || !item->isEnabled()) {
                menu->close();
                continue;
            }
            ran.clear();
            const QRect where = menu->actionGeometry(item);
            // The pointer is moved first so that the item under it becomes the current one, as it
            // would with a real mouse, before the click arrives.
            QTest::mouseMove(menu, where.center());
            QTest::mouseClick(menu, Qt::LeftButton, {}, where.center());
            QCoreApplication::processEvents();
            // Compares the whole list with a list of one, so a wrong command, a second run and no
            // run at all each fail.
            EXPECT_EQ(ran, QStringList{name}) << menu->title().toStdString();
            EXPECT_FALSE(menu->isVisible()) << name.toStdString();
            ++clicked;
        }
    }
    EXPECT_GE(clicked, 140);

    const auto* bar = FWindow->findChild<QToolBar*>("ToolBar");
    ASSERT_NE(bar, nullptr);
    int buttons = 0;
    for (QAction* item : bar->actions()) {
        // A button that did not fit on the bar is not visible and cannot be clicked, so it is
        // skipped together with separators.
        QWidget* button = bar->widgetForAction(item);
        if (item->isSeparator() || !button || !button->isVisible())
            continue;
        // The New and Open buttons hold their command and, at their arrow, the drop-down.
        auto* tool = qobject_cast<QToolButton*>(button);
        // For New and Open the bar's item only wraps the button, and the command is the button's
        // default action; the item's own name would be the wrong thing to expect.
        QAction* command = tool && tool->defaultAction() ? tool->defaultAction() : item;
        if (!command->isEnabled())
            continue;
        ran.clear();
        // Clicks 6 pixels from the left edge, at half height, to hit the command part of the
        // button and not the arrow at its right, which would open the drop-down.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, QStringList{command->objectName()}) << command->objectName().toStdString();
        ++buttons;
    }
    // The bar holds eighteen commands. The limit leaves room for disabled ones, such as a redo
    // with nothing to redo, and still fails if the loop skips most of them.
    EXPECT_GE(buttons, 12);
}

TEST_F(CommandsInTheMainWindow, BarAndPanelCommandsShowAndHideThemAndTickFromWhatShows)
{
    Start();
    // A child widget is visible only while its window is, so without this the first visibility
    // check below would fail.
    FWindow->show();
    QCoreApplication::processEvents();
    // Each command twice: what shows afterwards. A panel in a tab behind another comes
    // forward first and hides the second time.
    const struct {
        const char* Command;
        QWidget* Target;
        bool First, Second;
    } cases[] = {{"actToolbar", FWindow->findChild<QToolBar*>("ToolBar"), false, true},
                 {"actStatusbar", FWindow->findChild<QStatusBar*>("StatusBar"), false, true},
                 {"actPanelToolProperties", FWindow->findChild<QToolBar*>("ToolProperties"), false, true},
                 {"actPanelColors", FWindow->findChild<QDockWidget*>("pnlColors"), false, true},
                 {"actPanelHistory", FWindow->findChild<QDockWidget*>("pnlHistory"), true, false}};
    for (const auto& c : cases) {
        ASSERT_NE(c.Target, nullptr) << c.Command;
        // This holds for the History panel too, although its tab lies behind another: Qt does not
        // hide such a dock widget. Its first run therefore leaves it visible and the second hides
        // it, while Colors goes from visible to hidden and back.
        ASSERT_TRUE(c.Target->isVisible()) << c.Command;
        QAction* action = FWindow->Action(c.Command);
        for (const bool shown : {c.First, c.Second}) {
            FWindow->Catalogue().Execute(c.Command);
            QCoreApplication::processEvents();
            EXPECT_EQ(c.Target->isVisible(), shown) << c.Command;
            // The tick must agree with the widget after each run, including the first run on
            // History, where the panel comes forward and the tick has to be on.
            EXPECT_EQ(action->isChecked(), shown) << c.Command;
        }
    }
}

TEST_F(CommandsInTheMainWindow, ALanguageFileRenamesMenusCaptionsAndHints)
{
    // The language is chosen in the settings before Start, and the store is written and closed
    // again, so the window reads it from the file while it starts up.
    ASSERT_TRUE(OpenSettingsStore());
    SettingsStore()->WriteString("Global", "LanguageFile", "Fixture.lng");
    ASSERT_TRUE(SettingsStore()->UpdateFile());
    CloseSettingsStore();
    const QString file = TPathUtilities::GetLanguagePath() + "/Fixture.lng";
    QDir().mkpath(TPathUtilities::GetLanguagePath());
    // The file has two kinds of key: menus go by a pair of numbers under [Menu], commands by name
    // and property under [frmMain]. Only some of the texts are given, so the test can also see
    // what happens to the others.
    ASSERT_TRUE(test::WriteAll(file,
                               "[Menu]\r\n1-0.Menu=&Datei\r\n3-10.Menu=&Letzte Dateien\r\n4-1.Menu=&Bearbeiten\r\n"
                               "13-18.Menu=&Drehen\r\n20-2.Menu=&Sprachen\r\n25-2.Menu=&Arbeitsbereich\r\n"
                               "[frmMain]\r\nactOpen.Caption=Öffnen...\r\nactOpen.Hint=Eine Datei öffnen\r\n"));
    Start();
    const TMainMenus& menus = FWindow->Menus();
    const QList<QAction*> top = menus.MenuBar->actions();
    EXPECT_EQ(top[0]->text(), "&Datei");
    EXPECT_EQ(top[1]->text(), "&Bearbeiten");
    EXPECT_EQ(menus.RecentFiles->title(), "&Letzte Dateien");
    EXPECT_EQ(menus.Languages->title(), "&Sprachen");
    EXPECT_EQ(menus.Workspaces->title(), "&Arbeitsbereich");
    QMenu* rotate = FWindow->findChild<QMenu*>("mnuRotateFlip");
    ASSERT_NE(rotate, nullptr);
    EXPECT_EQ(rotate->title(), "&Drehen");
    EXPECT_EQ(FWindow->Action("actOpen")->text(), "Öffnen...");
    EXPECT_EQ(FWindow->Action("actOpen")->toolTip(), "Eine Datei öffnen");
    // No entry for this command exists in the file, so it keeps the caption from the catalogue.
    EXPECT_EQ(FWindow->Action("actSave")->text(), "Save");
}

TEST_F(CommandsInTheMainWindow, DocumentCommandsFollowTheOpenWindowsByTheTimer)
{
    Start();
    QAction* close = FWindow->Action("actClose");
    EXPECT_FALSE(close->isEnabled());
    ASSERT_TRUE(WinMngr->New("a"));
    auto doc = std::make_unique<TVTAni>();
    for (int i = 0; i < 3; ++i)
        doc->AddNewImage(16, 16, bc32Bits);
    // Fixes the first frame as the selected one, which the two checks on frame moves below depend
    // on.
    doc->Select(0);
    WinMngr->Selected()->SetImage(std::move(doc));
    // Nothing asks for an update here; running the event loop must be enough for the commands to
    // notice the new document.
    QCoreApplication::processEvents();
    EXPECT_TRUE(close->isEnabled());
    // The frame moves follow the selected frame: the first of three moves down only.
    EXPECT_TRUE(FWindow->Action("actFrameDown")->isEnabled());
    EXPECT_FALSE(FWindow->Action("actFrameUp")->isEnabled());
    // Marked as unmodified so that no unsaved changes stand in the way of closing.
    WinMngr->Selected()->SetModified(false);
    FWindow->Action("actClose")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(WinMngr->GetCount(), 0);
    EXPECT_FALSE(close->isEnabled());
}

TEST_F(CommandsInTheMainWindow, ViewSwitchesInvertTheirSettingReachEveryWindowAndAreSaved)
{
    Start();
    ASSERT_TRUE(WinMngr->New("a"));
    WinMngr->Selected()->SetImage(std::make_unique<TVTIcon>());
    ASSERT_TRUE(WinMngr->New("b"));
    WinMngr->Selected()->SetImage(std::make_unique<TVTIcon>());
    // The expected values are worked out from the setting as found, so the test does not depend on
    // whether the grid starts on or off.
    const bool before = Setting->ShowGrid;
    QAction* grid = FWindow->Action("actGrid");
    // Triggering a checkable action makes Qt flip its tick before the handler runs, whereas
    // Execute below is the catalogue's own route. Both must end with the tick equal to the
    // setting; a handler that flipped the tick once more would fail one of them.
    grid->trigger();
    EXPECT_EQ(Setting->ShowGrid.Get(), !before);
    EXPECT_EQ(grid->isChecked(), !before);
    FWindow->Catalogue().Execute("actGrid");
    EXPECT_EQ(Setting->ShowGrid.Get(), before);
    EXPECT_EQ(grid->isChecked(), before) << "mark and setting agree however the command ran";
    FWindow->Catalogue().Execute("actSelTrans");
    // Read after the command ran, so this part checks that the tick follows the setting and gives
    // the value expected in the store at the end.
    const bool transSel = Setting->TransSel;
    FWindow->Catalogue().UpdateAll();
    EXPECT_EQ(FWindow->Action("actSelTrans")->isChecked(), transSel);
    FWindow->Catalogue().Execute("actSideBar");
    const bool sidebar = Setting->ShowSidebar;
    // Both documents are marked as unmodified so that closing the main window is not held up by
    // them.
    for (int i = 0; i < WinMngr->GetCount(); ++i)
        WinMngr->GetWindow(i)->SetModified(false);
    FWindow->close();
    ASSERT_NE(SettingsStore(), nullptr);
    // The default passed is the opposite of the expected value, so a key that was never written
    // fails: with sidebar true, a missing key would read as false.
    EXPECT_EQ(SettingsStore()->ReadBool("Global", "ShowSidebar", !sidebar), sidebar);
    EXPECT_EQ(SettingsStore()->ReadBool("Global", "TransSel", !transSel), transSel);
}

} // namespace

} // namespace velto
