/*
 * Turns a fixed table of commands into Qt actions and keeps their enabled and checked states in
 * step with the program. Subject notifications and show or hide events only request an update; a
 * zero-length timer then takes one state snapshot and applies each row's rule to its action.
 * Triggering an action leads to Execute, which checks the rule again on a fresh snapshot before it
 * runs the handler registered through Connect. After SetClosing, updates and commands do nothing.
 */
#include "MainWindow/CommandCatalogue.h"

#include "Services/Core/DialogService.h"
#include "Services/Widgets/ComponentRegistry.h"
#include "Services/Widgets/ThemeManager.h"

#include <QAction>
#include <QEvent>
#include <QWidget>

#include <exception>

namespace velto {

namespace {

using R = TCommandRule;

// One row per command: object name, group, caption, hint, image index and the rule that decides
// its state. The constructor makes the actions in this order, and UpdateAll and SetImages pair row
// i with FOrder[i], so the table must stay unchanged at run time. Names have to be unique, because
// handlers and actions are looked up by them. An image index of -1 means no icon. A new panel
// command also needs its entry in PanelCommands below.
const std::vector<TCommandRow> CommandRows = {
    {"actExit", "File", "Exit", "", -1, R::None},
    {"actClose", "File", "Close", "", -1, R::ThereIsAWindow},
    {"actCloseAll", "File", "Close All", "", -1, R::ThereIsAWindow},
    {"actOpen", "File", "Open...", "Open...", 3, R::None},
    {"actSave", "File", "Save", "Save", 4, R::Save},
    {"actSaveAs", "File", "Save As...", "", -1, R::ThereIsAWindow},
    {"actCapture", "File", "Capture...", "", 35, R::None},
    {"actExtract", "File", "Extract...", "", -1, R::None},
    {"actNewIcon", "New", "New Icon...", "New Icon...", 1, R::None},
    {"actNewImage", "New", "New Image...", "New Image...", 0, R::None},
    {"actNewCursor", "New", "New Cursor...", "New Cursor...", 2, R::None},
    {"actNewToolbar", "New", "New Toolbar Image Strip...", "New Toolbar Image Strip...", 69, R::None},
    {"actNewIcl", "New", "New Icon Library...", "New Icon Library...", -1, R::None},
    {"actNewCul", "New", "New Cursor Library...", "New Cursor Library...", -1, R::None},
    {"actClear", "Recent Files", "Clear", "", -1, R::None},
    {"actUndo", "Edit", "Undo", "Undo", 14, R::Undo},
    {"actRedo", "Edit", "Redo", "Redo", 15, R::Redo},
    {"actDelete", "Edit", "Delete", "", 12, R::ThereIsASelection},
    {"actCut", "Edit", "Cut", "Cut", 26, R::ThereIsASelection},
    {"actCopy", "Edit", "Copy", "Copy", 27, R::ThereIsASelection},
    {"actCopyMerged", "Edit", "Copy Merged", "", 27, R::IsAnImage},
    {"actPaste", "Edit", "Paste", "Paste", 28, R::Paste},
    {"actPasteNew", "Edit", "Paste As New Image", "", -1, R::PasteNew},
    {"actPasteLayer", "Edit", "Paste As New Layer", "", -1, R::PasteLayer},
    {"actSelAll", "Edit", "Select All", "", 48, R::ThereIsAWindow},
    {"actSelNone", "Edit", "Deselect", "Deselect", 73, R::ThereIsASelection},
    {"actSelInvert", "Edit", "Invert Selection", "", -1, R::ThereIsASelection},
    {"actSelFit", "Edit", "Fit To Canvas", "", -1, R::SelFit},
    {"actSelOrig", "Edit", "Original Size", "", -1, R::SelOrig},
    {"actSelToFront", "Edit", "Bring To Front", "", 40, R::SelToFront},
    {"actSelToBack", "Edit", "Send To Back", "", 33, R::SelToBack},
    {"actSaveSelection", "Edit", "Save Selection...", "", 4, R::ThereIsASelection},
    {"actLoadSelection", "Edit", "Load Selection...", "", 3, R::ThereIsAWindow},
    {"actUndoAll", "Edit", "Undo On All Layers/Images", "", -1, R::ThereIsAWindow},
    {"actRedoAll", "Edit", "Redo On All Layers/Images", "", -1, R::ThereIsAWindow},
    {"actGrid", "View", "Grid", "Show/Hide Grid", 16, R::None},
    {"actZoomIn", "View", "Zoom In", "Zoom In", 10, R::ThereIsAWindow},
    {"actZoomOut", "View", "Zoom Out", "Zoom Out", 9, R::ThereIsAWindow},
    {"actFitScreen", "View", "Fit To Window", "", -1, R::ThereIsAWindow},
    {"actActualPixels", "View", "Actual Pixels", "", -1, R::ThereIsAWindow},
    {"actSideBar", "View", "Side Bar", "Show/Hide Side Bar", 17, R::None},
    {"actAutoZoom", "View", "Automatic Zoom", "", 57, R::None},
    {"actLast", "Effects", "Last Effect (None)", "", -1, R::Last},
    {"actCustomFilter", "Effects", "Custom Filter...", "", 37, R::ThereIsAWindow},
    {"actGlow", "Effects", "Glow", "", -1, R::ThereIsAWindow},
    {"actWaggle", "Effects", "Waggle", "", -1, R::ThereIsAWindow},
    {"actPattern", "Effects", "Pattern", "", -1, R::ThereIsAWindow},
    {"actPaintDark", "Effects", "Paint Dark", "", -1, R::ThereIsAWindow},
    {"actPaintBright", "Effects", "Paint Bright", "", -1, R::ThereIsAWindow},
    {"actShake", "Effects", "Shake", "", -1, R::ThereIsAWindow},
    {"actShakeLess", "Effects", "Shake Less", "", -1, R::ThereIsAWindow},
    {"actPale", "Effects", "Pale", "", -1, R::ThereIsAWindow},
    {"actScene", "Effects", "Scene", "", -1, R::ThereIsAWindow},
    {"actDropShadow", "Effects", "Drop Shadow", "", -1, R::ThereIsAWindowNoQM},
    {"actNoise", "Effects", "Add Noise...", "", -1, R::ThereIsAWindowNoQM},
    {"actGrayscale", "Colors", "Grayscale", "", -1, R::ThereIsAWindowNoQM},
    {"actInvert", "Colors", "Invert", "", -1, R::ThereIsAWindowNoQM},
    {"actRed", "Colors", "Red", "", -1, R::ThereIsAWindowNoQM},
    {"actGreen", "Colors", "Green", "", -1, R::ThereIsAWindowNoQM},
    {"actBlue", "Colors", "Blue", "", -1, R::ThereIsAWindowNoQM},
    {"actYellow", "Colors", "Yellow", "", -1, R::ThereIsAWindowNoQM},
    {"actCyan", "Colors", "Cyan", "", -1, R::ThereIsAWindowNoQM},
    {"actMagenta", "Colors", "Magenta", "", -1, R::ThereIsAWindowNoQM},
    {"actSwapRG", "Colors", "Swap Red-Green", "", -1, R::ThereIsAWindowNoQM},
    {"actSwapRB", "Colors", "Swap Red-Blue", "", -1, R::ThereIsAWindowNoQM},
    {"actSwapGB", "Colors", "Swap Green-Blue", "", -1, R::ThereIsAWindowNoQM},
    {"actEmbossColor", "Emboss", "Emboss Color", "", -1, R::ThereIsAWindow},
    {"actEmbossLight", "Emboss", "Emboss Light", "", -1, R::ThereIsAWindow},
    {"actEmboss", "Emboss", "Emboss", "", -1, R::ThereIsAWindow},
    {"actEmbossDark", "Emboss", "Emboss Dark", "", -1, R::ThereIsAWindow},
    {"actAverage", "Blur", "Average", "", -1, R::ThereIsAWindow},
    {"actBlur", "Blur", "Blur", "", -1, R::ThereIsAWindow},
    {"actBlurSoft", "Blur", "Blur Soft", "", -1, R::ThereIsAWindow},
    {"actBlurMore", "Blur", "Blur More", "", -1, R::ThereIsAWindow},
    {"actMotionBlur", "Blur", "Motion Blur", "", -1, R::ThereIsAWindow},
    {"actGaussBlur", "Blur", "Gaussian Blur...", "", -1, R::ThereIsAWindow},
    {"actSharpen", "Sharpen", "Sharpen", "", -1, R::ThereIsAWindow},
    {"actSharpenLess", "Sharpen", "Sharpen Less", "", -1, R::ThereIsAWindow},
    {"actSharpenMore", "Sharpen", "Sharpen More", "", -1, R::ThereIsAWindow},
    {"actSharpenDir", "Sharpen", "Sharpen Directional", "", -1, R::ThereIsAWindow},
    {"actFindEdgesVert", "Edges", "Find Edges (Vertical)", "", -1, R::ThereIsAWindow},
    {"actFindEdgesHoriz", "Edges", "Find Edges (Horizontal)", "", -1, R::ThereIsAWindow},
    {"actEnhanceEdges", "Edges", "Enhance Edges", "", -1, R::ThereIsAWindow},
    {"actDetectEdges", "Edges", "Detect Edges", "", -1, R::ThereIsAWindow},
    {"actEdgesStrong", "Edges", "Edges Strong", "", -1, R::ThereIsAWindow},
    {"actEdgesWeak", "Edges", "Edges Weak", "", -1, R::ThereIsAWindow},
    {"actContour", "Edges", "Contour", "", -1, R::ThereIsAWindow},
    {"actHue", "Adjustments", "Hue and Saturation...", "", 43, R::ThereIsAWindowNoQM},
    {"actContrast", "Adjustments", "Brightness and Contrast...", "", 36, R::ThereIsAWindowNoQM},
    {"actColBalance", "Adjustments", "Color Balance...", "", 34, R::ThereIsAWindowNoQM},
    {"actLevels", "Adjustments", "Levels...", "", 60, R::ThereIsAWindowNoQM},
    {"actCurves", "Adjustments", "Curves...", "", 59, R::ThereIsAWindowNoQM},
    {"actBevel", "Adjustments", "Bevel...", "", -1, R::ThereIsAWindowNoQM},
    {"actOpacity", "Adjustments", "Opacity...", "", -1, R::ThereIsAWindowNoQM},
    {"actFade", "Adjustments", "Fadeout...", "", -1, R::ThereIsAWindowNoQM},
    {"actShadow", "Adjustments", "Shadow...", "", -1, R::ThereIsAWindowNoQM},
    {"actTransp", "Adjustments", "Transparent Color...", "", -1, R::ThereIsAWindowNoQM},
    {"actSize", "Adjustments", "Image Size...", "", 54, R::ThereIsAWindowNoQM},
    {"actCanvasSize", "Adjustments", "Canvas Size...", "", -1, R::ThereIsAWindowNoQM},
    {"actExpand", "Adjustments", "Expand Canvas...", "", -1, R::ThereIsAWindowNoQM},
    {"actTrim", "Adjustments", "Trim...", "", -1, R::ThereIsAWindowNoQM},
    {"actReplace", "Adjustments", "Replace Color...", "", -1, R::ThereIsAWindowNoQM},
    {"actReplacePixels", "Adjustments", "Replace Pixels...", "", -1, R::ThereIsAWindowNoQM},
    {"actRotate", "Rotate/Flip", "Rotate...", "", 49, R::ThereIsAWindowNoQM},
    {"actRotateLeft", "Rotate/Flip", "Rotate Left 90°", "", 50, R::ThereIsAWindow},
    {"actRotateRight", "Rotate/Flip", "Rotate Right 90°", "", 51, R::ThereIsAWindow},
    {"actRotate180", "Rotate/Flip", "Rotate 180°", "", -1, R::ThereIsAWindow},
    {"actFlipHoriz", "Rotate/Flip", "Flip Horizontal", "", 52, R::ThereIsAWindow},
    {"actFlipVert", "Rotate/Flip", "Flip Vertical", "", 53, R::ThereIsAWindow},
    {"act32Bits", "Data Type", "True Colors + Alpha (32 bits)", "", -1, R::IsNotAnImage},
    {"act24Bits", "Data Type", "True Colors (24 bits)", "", -1, R::IsNotAnImage},
    {"act8Bits", "Data Type", "Optimized 256 Colors (8 bits)", "", -1, R::IsNotAnImage},
    {"act4Bits", "Data Type", "Optimized 16 Colors (4 bits)", "", -1, R::IsNotAnImage},
    {"actWin4Bits", "Data Type", "16 Colors (4 bits)", "", -1, R::IsNotAnImage},
    {"actWin1Bit", "Data Type", "2 Colors (1 bit)", "", -1, R::IsNotAnImage},
    {"actNew", "Image", "Add New Image...", "Add New Image...", 11, R::ThereIsAWindow},
    {"actDel", "Image", "Delete Image", "Delete Image", 12, R::CanDelete},
    {"actDelMore", "Image", "Delete More Images...", "", -1, R::CanDelete},
    {"actImportImage", "Image", "Import Image...", "Import Image...", 13, R::ThereIsAWindow},
    {"actNext", "Image", "Next Image", "", 44, R::Next},
    {"actPrev", "Image", "Previous Image", "", 46, R::Prev},
    {"actDuplicate", "Image", "Duplicate", "", 38, R::ThereIsAWindow},
    {"actCreateWinIco", "Image", "Create Windows Icon From Image...", "Create Windows Icon From Image...", 30,
     R::ThereIsAWindow},
    {"actCreateMacIco", "Image", "Create Macintosh Icon From Image...", "Create Macintosh Icon From Image...", 31,
     R::ThereIsAWindow},
    {"actCreateCur", "Image", "Create Cursor From Image...", "Create Cursor From Image...", 55, R::ThereIsAWindow},
    {"actSnapshot", "Image", "Create Snapshot...", "", 47, R::ThereIsAWindow},
    {"actProperties", "Image", "Properties...", "", 23, R::ThereIsAWindow},
    {"actCreateAndroidIco", "Image", "Create Android Icon From Image...", "Create Android Icon From Image...", 66,
     R::ThereIsAWindow},
    {"actCreateiPhoneIco", "Image", "Create iOS Icon From Image...", "Create iOS Icon From Image...", 67,
     R::ThereIsAWindow},
    {"actHotSpot", "Cursor", "Hot Spot...", "", 18, R::IsCursor},
    {"actTestCursor", "Cursor", "Test Cursor...", "", 19, R::IsCursor},
    {"actAuthor", "Animation", "Author and Name...", "", 21, R::IsAnimation},
    {"actFrameRate", "Animation", "Frame Rate...", "", 20, R::IsAnimation},
    {"actDuplicateFrame", "Animation", "Duplicate Frame", "", -1, R::IsAnimation},
    {"actFrameUp", "Animation", "Move Frame Up", "", -1, R::FrameUp},
    {"actFrameDown", "Animation", "Move Frame Down", "", -1, R::FrameDown},
    {"actFrameReverse", "Animation", "Reverse Frames", "", -1, R::IsAnimation},
    {"actToolbarTranspCol", "Image Strip", "Transparent Color...", "", 70, R::IsToolbar},
    {"actDuplicateImage", "Image Strip", "Duplicate Image", "", -1, R::IsToolbar},
    {"actImageUp", "Image Strip", "Move Image Up", "", -1, R::ImageUp},
    {"actImageDown", "Image Strip", "Move Image Down", "", -1, R::ImageDown},
    {"actReverseImages", "Image Strip", "Reverse Images", "", -1, R::IsToolbar},
    {"actBatchIcon", "Tools", "Batch Create Icons or Cursors...", "", -1, R::None},
    {"actBatchImage", "Tools", "Batch Create Images...", "", -1, R::None},
    {"actBatchExtract", "Tools", "Batch Extract Icons or Cursors...", "", -1, R::None},
    {"actResEditIcl", "Tools", "Icon Resource Editor...", "", -1, R::None},
    {"actResEditCul", "Tools", "Cursor Resource Editor...", "", -1, R::None},
    {"actIconCustomization", "Tools", "Icon Customization...", "Icon Customization...", 58, R::None},
    {"actPreferences", "Options", "Preferences...", "", 45, R::None},
    {"actSelectLanguage", "Languages", "Select Language...", "", -1, R::None},
    {"actDownloadLanguage", "Languages", "Download Language...", "", -1, R::None},
    {"actArrangeCascade", "Arrange", "Cascade", "", 5, R::ThereIsAWindow},
    {"actArrangeTileHoriz", "Arrange", "Tile Horizontally", "", 7, R::ThereIsAWindow},
    {"actArrangeTileVert", "Arrange", "Tile Vertically", "", 8, R::ThereIsAWindow},
    {"actArrangeTile", "Arrange", "Tile", "", 6, R::ThereIsAWindow},
    {"actToolbar", "Toolbars And Panels", "Main Toolbar", "", -1, R::MarkToolbar},
    {"actLocalToolbar", "Toolbars And Panels", "Local Toolbar", "", -1, R::MarkLocalToolbar},
    {"actStatusbar", "Toolbars And Panels", "Status Bar", "", -1, R::MarkStatusbar},
    {"actPanelToolProperties", "Toolbars And Panels", "Tool Properties", "", -1, R::MarkToolProperties},
    {"actPanelColors", "Toolbars And Panels", "Colors", "", -1, R::MarkPanel},
    {"actPanelPalette", "Toolbars And Panels", "Palette", "", -1, R::MarkPanel},
    {"actPanelSwatches", "Toolbars And Panels", "Swatches", "", -1, R::MarkPanel},
    {"actPanelPreview", "Toolbars And Panels", "Preview", "", -1, R::MarkPanel},
    {"actPanelInfo", "Toolbars And Panels", "Info", "", -1, R::MarkPanel},
    {"actPanelTools", "Toolbars And Panels", "Tools", "", -1, R::MarkPanel},
    {"actPanelLayers", "Toolbars And Panels", "Layers", "", -1, R::MarkPanel},
    {"actPanelHistory", "Toolbars And Panels", "History", "", -1, R::MarkPanel},
    {"actPanelGradients", "Toolbars And Panels", "Gradients", "", -1, R::MarkPanel},
    {"actPanelBrushes", "Toolbars And Panels", "Brushes", "", -1, R::MarkPanel},
    {"actPanelExplorer", "Toolbars And Panels", "Explorer", "", -1, R::MarkPanel},
    {"actPanelHistogram", "Toolbars And Panels", "Histogram", "", -1, R::MarkPanel},
    {"actSaveWorkspace", "Workspace", "Save Workspace...", "", -1, R::None},
    {"actDeleteWorkspace", "Workspace", "Delete Workspace", "", -1, R::DeleteWorkspace},
    {"actDefaultWorkspace", "Workspace", "Default", "", -1, R::MarkDefaultWorkspace},
    {"actShortcuts", "Workspace", "Keyboard Shortcuts...", "", -1, R::None},
    {"actHelp", "Help", "Velto Help", "", 42, R::None},
    {"actTutorials", "Help", "Tutorials", "", -1, R::None},
    {"actForum", "Help", "Forum", "", 41, R::None},
    {"actTip", "Help", "Welcome Window...", "", -1, R::None},
    {"actHomePage", "Help", "Velto Home Page", "", -1, R::None},
    {"actObjectPacks", "Help", "Purchase Image Objects", "", 72, R::None},
    {"actUpdate", "Help", "Check For Updates...", "", -1, R::None},
    {"actAbout", "Help", "About...", "", 32, R::None},
    {"actAntialiasing", "", "Antialiasing On/Off", "Antialiasing On/Off", 25, R::MarkAntialiasing},
    {"actSelTrans", "", "Transparent Selection", "Preserve the transparency of the selection", 29, R::MarkSelTrans},
    {"actFilterAlpha", "", "Apply Filter to Alpha Channel", "Apply filter to alpha channel", 56, R::MarkFilterAlpha},
    {"actAdjustAll", "", "Apply Adjustments to All Layers/Images", "Apply adjustments to all layers/images", 68,
     R::MarkAdjustAll},
};

// The panel commands in table order; their index is the panel's in TCommandState.
constexpr const char* PanelCommands[TCommandState::PanelCount] = {
    "actPanelColors",    "actPanelPalette", "actPanelSwatches", "actPanelPreview",
    "actPanelInfo",      "actPanelTools",   "actPanelLayers",   "actPanelHistory",
    "actPanelGradients", "actPanelBrushes", "actPanelExplorer", "actPanelHistogram"};

// The comparison relies on the order of the rule enumeration: a rule declared at or after
// MarkDefaultWorkspace makes its command checkable, so an enabling-only rule belongs before it.
// The three commands tested by name have the rule None, from which nothing could be told.
bool IsCheckable(const TCommandRow& Row)
{
    const QLatin1String name(Row.Name);
    return Row.Rule >= R::MarkDefaultWorkspace || name == QLatin1String("actGrid") ||
           name == QLatin1String("actSideBar") || name == QLatin1String("actAutoZoom");
}

// The commands no menu shows.
bool IsHidden(const TCommandRow& Row)
{
    const QLatin1String name(Row.Name);
    return name == QLatin1String("actUndoAll") || name == QLatin1String("actRedoAll") ||
           name == QLatin1String("actDownloadLanguage");
}

} // namespace

TCommandCatalogue::TCommandCatalogue(QWidget* Owner, TComponentRegistry& Registry) : QObject(Owner)
{
    // Single shot with no delay: however many requests arrive while one event is handled,
    // UpdateAll runs once when control returns to the event loop.
    FUpdateTimer.setSingleShot(true);
    FUpdateTimer.setInterval(0);
    connect(&FUpdateTimer, &QTimer::timeout, this, &TCommandCatalogue::UpdateAll);
    FOrder.reserve(CommandRows.size());
    for (const TCommandRow& row : CommandRows) {
        // Owner is the parent of the actions and of the catalogue itself, so Qt deletes them with
        // it. Captions are read as UTF-8 because some contain the degree sign.
        auto* action = new QAction(QString::fromUtf8(row.Caption), Owner);
        const QString name = QString::fromLatin1(row.Name);
        action->setObjectName(name);
        action->setToolTip(QString::fromUtf8(row.Hint));
        action->setStatusTip(QString::fromUtf8(row.Hint));
        action->setCheckable(IsCheckable(row));
        action->setVisible(!IsHidden(row));
        // No handler exists yet. The first update after Connect enables the action if its rule
        // allows.
        action->setEnabled(false);
        // Menus, buttons and direct triggers all come through Execute and so meet the same checks.
        // Passing this as the context ends the connection when the catalogue goes, even if the
        // action lives on under Owner.
        connect(action, &QAction::triggered, this, [this, name] { Execute(name); });
        // The same action is kept twice: by name for lookups and by position for walking it
        // alongside the table.
        FActions.insert(name, action);
        FOrder.push_back(action);
        Registry.Add(action);
    }
}

TCommandCatalogue::~TCommandCatalogue()
{
    // A subject must not keep a pointer to a destroyed observer. Subjects still being watched have
    // to be alive here; after SetClosing the list is already empty.
    Unwatch();
}

void TCommandCatalogue::Watch(TSubjectManager& Subjects)
{
    // Dropping the earlier subjects first lets Watch be called again without attaching twice.
    // FWatched holds plain pointers, so the subjects must outlive the watching.
    Unwatch();
    // Pointer moves and zoom steps change nothing a rule reads.
    FWatched = {Subjects.FWindowSelected.get(),   Subjects.FWindowClosed.get(),  Subjects.FImageChanged.get(),
                Subjects.FAllLayersChanged.get(), Subjects.FImageSelected.get(), Subjects.FPaletteChanged.get(),
                Subjects.FWorkspaceChanged.get()};
    for (TSubject* subject : FWatched)
        subject->Attach(this);
}

void TCommandCatalogue::Unwatch()
{
    // The exchange empties FWatched before the first Detach, so a repeated call finds nothing left
    // to detach.
    for (TSubject* subject : std::exchange(FWatched, {}))
        subject->Detach(this);
}

void TCommandCatalogue::SetClosing()
{
    // The flag goes up first, so a request arriving during the next two steps cannot start the
    // timer again. Nothing in the catalogue lowers it, so closing is final.
    FClosing = true;
    FUpdateTimer.stop();
    Unwatch();
}

void TCommandCatalogue::UpdateObserver(TSubject*)
{
    // Which subject called does not matter, since an update evaluates the whole table.
    RequestUpdate();
}

bool TCommandCatalogue::eventFilter(QObject* Watched, QEvent* Event)
{
    // For widgets that have the catalogue installed as their event filter, a change of visibility
    // may change a check mark. The update runs later from the event loop, after this event has
    // been dealt with, and the event itself is passed on untouched.
    if (Event->type() == QEvent::Show || Event->type() == QEvent::Hide)
        RequestUpdate();
    return QObject::eventFilter(Watched, Event);
}

const std::vector<TCommandRow>& TCommandCatalogue::Rows()
{
    return CommandRows;
}

const TCommandRow* TCommandCatalogue::Row(const QString& Name)
{
    // The returned pointer leads into the constant table, so callers may keep it while the program
    // runs. An unknown name gives null.
    for (const TCommandRow& row : CommandRows)
        if (Name == QLatin1String(row.Name))
            return &row;
    return nullptr;
}

// Gives the index a panel has in TCommandState, or -1 for any other command. That includes
// actPanelToolProperties, which has a rule of its own and is not listed in PanelCommands.
int TCommandCatalogue::PanelOf(const QString& Name)
{
    for (int i = 0; i < TCommandState::PanelCount; ++i)
        if (Name == QLatin1String(PanelCommands[i]))
            return i;
    return -1;
}

QString TCommandCatalogue::PanelName(int Panel)
{
    if (Panel < 0 || Panel >= TCommandState::PanelCount)
        return {};
    // Cuts the eight characters of "actPanel" and puts "pnl" in their place: panel 0,
    // actPanelColors, gives pnlColors. An index out of range gives an empty name.
    return QStringLiteral("pnl") + QLatin1String(PanelCommands[Panel]).mid(8);
}

void TCommandCatalogue::Connect(const QString& Name, THandler Handler)
{
    // An unknown name or an empty handler is ignored without a message, and a handler set earlier
    // stays. A mistyped name therefore shows up only as a command that remains disabled.
    if (!FActions.contains(Name) || !Handler)
        return;
    // A second Connect for the same name replaces the first handler.
    FHandlers.insert(Name, std::move(Handler));
    RequestUpdate();
}

void TCommandCatalogue::Apply(QAction* Action, const TCommandRow& Row, const TCommandState& State) const
{
    const QString name = Action->objectName();
    // A command needs both a handler and a rule that allows it, so one that nobody connected stays
    // disabled in every state.
    Action->setEnabled(FHandlers.contains(name) && RuleEnables(Row.Rule, State));
    // A rule with no opinion on the check mark returns nothing, and the mark stays as it is.
    // setChecked does not emit triggered, so this cannot start the command.
    if (const std::optional<bool> checked = RuleChecks(Row.Rule, PanelOf(name), State))
        Action->setChecked(*checked);
}

namespace {

// Gives no state when no snapshot function is set or when it throws. Callers then keep the states
// the actions already have. Exceptions end here because UpdateAll is called from a timer, and they
// must not travel through Qt's event loop.
std::optional<TCommandState> Take(const TCommandCatalogue::TSnapshot& Snapshot)
{
    if (!Snapshot)
        return std::nullopt;
    try {
        return Snapshot();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

void TCommandCatalogue::UpdateAll()
{
    // A direct call also settles a pending request, which would otherwise evaluate the same table
    // again.
    FUpdateTimer.stop();
    if (FClosing)
        return;
    // One snapshot serves every row, so the commands cannot contradict each other within an
    // update.
    const std::optional<TCommandState> state = Take(FSnapshot);
    if (!state)
        return;
    for (size_t i = 0; i < CommandRows.size(); ++i)
        Apply(FOrder[i], CommandRows[i], *state);
}

void TCommandCatalogue::RequestUpdate()
{
    // Starting a timer that is already running only restarts it, so requests do not pile up.
    if (!FClosing)
        FUpdateTimer.start();
}

// Runs a command by name, whether from its action or from a direct call such as the key handling
// makes. It returns quietly if the command is unknown, disabled or unconnected, or if the
// catalogue is closing.
void TCommandCatalogue::Execute(const QString& Name)
{
    QAction* action = Action(Name);
    const TCommandRow* row = Row(Name);
    if (!action || !row || FClosing)
        return;
    // A requested update may still be waiting for the event loop, so the action's state can be out
    // of date. Applying fresh state here stops a command that has just become invalid. It also
    // resets the check mark that Qt toggled on the click, where the rule decides one, so the mark
    // follows the program's state and not the click.
    const std::optional<TCommandState> state = Take(FSnapshot);
    if (state)
        Apply(action, *row, *state);
    // A copy, so the function stays alive while it runs even if it connects another handler to its
    // own name. A name without a handler gives an empty function.
    const THandler handler = FHandlers.value(Name);
    // Qt disables an action it hides; a command no menu shows still runs when executed,
    // by its rule.
    const bool enabled = action->isVisible() || !state ? action->isEnabled() : RuleEnables(row->Rule, *state);
    // Without a snapshot the decision above rests on the action's last enabled flag. With one, a
    // hidden command such as actUndoAll is judged by its rule, here whether there is a window.
    if (!enabled || !handler)
        return;
    // The call usually comes from a Qt signal, which exceptions must not cross, so a failure is
    // logged and shown to the user instead. An exception derived from std::exception supplies its
    // own message.
    try {
        handler();
    } catch (const std::exception& error) {
        qWarning("Command %s failed: %s", qPrintable(Name), error.what());
        ShowMessageDlg(QString::fromUtf8(error.what()), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    } catch (...) {
        qWarning("Command %s failed", qPrintable(Name));
        // With no message to show, the caption names the command: a failing actGlow reports "Glow
        // failed." The ampersand, which marks a menu mnemonic, is removed from a copy of the text
        // and the action keeps its own.
        ShowMessageDlg(QStringLiteral("%1 failed.").arg(action->text().remove(QLatin1Char('&'))), TMsgDlgType::mtError,
                       TMsgDlgBtn::mbOK);
    }
    // Runs after failures too, since a handler may have changed something before it threw. It also
    // covers changes that no watched subject reports. If the handler led to SetClosing, the
    // request does nothing.
    RequestUpdate();
}

void TCommandCatalogue::SetImages(const TPngImageList& Images)
{
    // Rows with a negative index get an empty icon, which also clears one set earlier, so the
    // method can be called again with another image list.
    for (size_t i = 0; i < CommandRows.size(); ++i)
        FOrder[i]->setIcon(CommandRows[i].Image >= 0 ? Images.Icon(CommandRows[i].Image) : QIcon());
}

} // namespace velto
