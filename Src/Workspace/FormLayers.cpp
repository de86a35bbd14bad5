/*
 * Wires a layer list, a blend and opacity header and a set of actions to a TLayerManager, which
 * does the actual work on the layers. The constructor only builds the widgets; FormCreate restores
 * the settings, creates the manager and connects the controls, so commands have no effect before
 * it. Most commands go through RunCommand, which runs a manager method, records it in the history
 * and refreshes the actions. In the other direction the manager reports selection and enabling
 * through callbacks that lead to SetAction, FillHeader and EnableControls. FormDestroy must run
 * while the widgets still exist, since it saves settings read from them.
 */
#include "Workspace/FormLayers.h"

#include "Model/BlendModes.h"
#include "Model/History.h"
#include "Model/VTImage.h"
#include "Workspace/AppContext.h"
#include "Workspace/DragSeam.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/LayerManager.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace velto {

// Set by FormCreate and cleared by FormDestroy, so it is null while a panel is only constructed.
TfrmLayers* frmLayers = nullptr;

namespace {

// The panel's commands in the small tool-bar images.
constexpr int ImageNew = 0;
constexpr int ImageDelete = 1;
constexpr int ImageProperties = 2;
constexpr int ImageImport = 5;
constexpr int ImageDuplicate = 6;
constexpr int ImageMoveDown = 7;
constexpr int ImageMoveUp = 8;
constexpr int ImageMerge = 9;
constexpr int ImageFlatten = 10;

// LayoutHeader places the header's controls by hand within this height: the lowest, the opacity
// bar, ends at 18 + 19 = 37. Changing one means checking the other.
constexpr int HeaderHeight = 38;
constexpr int ToolBarHeight = 20;

// Accepts just the four kinds that the panel has an action for.
bool IsListKind(TItemType Type)
{
    return Type == TItemType::itSmallList || Type == TItemType::itMediumList || Type == TItemType::itLargeList ||
           Type == TItemType::itText;
}

} // namespace

// A stored kind that the panel cannot offer falls back to the medium list, so that one of the four
// list actions can always be checked.
TItemType TFrmLayersSetting::GetListType() const
{
    const TItemType type = ListType.Get();
    return IsListKind(type) ? type : TItemType::itMediumList;
}

TfrmLayers::TfrmLayers(QWidget* parent) : TfrmBaseDockable(QStringLiteral("frmLayers"), parent)
{
    setWindowTitle(QStringLiteral("Layers"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setFixedHeight(HeaderHeight);
    lblMode = new QLabel(QStringLiteral("Mode"), pnlHeader);
    lblMode->setObjectName(QStringLiteral("lblMode"));
    cmbBlendModes = new QComboBox(pnlHeader);
    cmbBlendModes->setObjectName(QStringLiteral("cmbBlendModes"));
    lblOpacity = new QLabel(QStringLiteral("Opacity"), pnlHeader);
    lblOpacity->setObjectName(QStringLiteral("lblOpacity"));
    barOpac = new TGDITrackBarEdit(pnlHeader);
    barOpac->setObjectName(QStringLiteral("barOpac"));
    barOpac->SetMin(0);
    barOpac->SetMax(100);
    barOpac->SetPosition(100);
    barOpac->SetEditWidth(22);
    barOpac->SetContinousUpdate(true);
    lblPercent = new QLabel(QStringLiteral("%"), pnlHeader);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    // Installed once the header's controls exist, because a resize runs LayoutHeader, which
    // touches all of them.
    pnlHeader->installEventFilter(this);

    lstLayers = new TGDIList(this);
    lstLayers->setObjectName(QStringLiteral("lstLayers"));
    lstLayers->SetAlwaysSelected(true);
    lstLayers->SetAllowReorder(true);
    lstLayers->SetReorderPreviewDirection(TScrollDirection::sdHoriz);
    lstLayers->SetShowTextAsHint(true);
    lstLayers->SetAutoChangeChecker(true);
    lstLayers->SetCanDrag(true);
    lstLayers->SetSelectOnMouseDown(true);
    lstLayers->SetScrollDir(TScrollDirection::sdVert);

    ActionToolBar1 = new QToolBar(this);
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    popLayers = new QMenu(this);
    popLayers->setObjectName(QStringLiteral("popLayers"));

    actNewLayer = AddAction("actNewLayer", QStringLiteral("New Layer"), ImageNew);
    actNewLayer->setToolTip(QStringLiteral("Add New Layer"));
    actImport = AddAction("actImport", QStringLiteral("Import From File..."), ImageImport);
    actDuplicateLayer = AddAction("actDuplicateLayer", QStringLiteral("Duplicate Layer"), ImageDuplicate);
    actProperties = AddAction("actProperties", QStringLiteral("Layer Properties..."), ImageProperties);
    actDeleteLayer = AddAction("actDeleteLayer", QStringLiteral("Delete Layer"), ImageDelete);
    actMoveUp = AddAction("actMoveUp", QStringLiteral("Move Layer Up"), ImageMoveUp);
    actMoveDown = AddAction("actMoveDown", QStringLiteral("Move Layer Down"), ImageMoveDown);
    actMergeDown = AddAction("actMergeDown", QStringLiteral("Merge Down"), ImageMerge);
    actFlatten = AddAction("actFlatten", QStringLiteral("Flatten Image"), ImageFlatten);
    actSmall = AddAction("actSmall", QStringLiteral("Small List"), -1);
    actMedium = AddAction("actMedium", QStringLiteral("Medium List"), -1);
    actLarge = AddAction("actLarge", QStringLiteral("Large List"), -1);
    actNoThumb = AddAction("actNoThumb", QStringLiteral("Text Only List"), -1);
    // An action group is exclusive by default, so choosing one list kind unchecks the one before.
    auto* listKinds = new QActionGroup(this);
    for (QAction* action : {actSmall, actMedium, actLarge, actNoThumb}) {
        action->setCheckable(true);
        listKinds->addAction(action);
    }

    for (QAction* action : {actNewLayer, actImport, actDuplicateLayer, actProperties, actDeleteLayer})
        ActionToolBar1->addAction(action);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(actMoveDown);
    ActionToolBar1->addAction(actMoveUp);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(actMergeDown);
    ActionToolBar1->addAction(actFlatten);
    for (QAction* action : {actNewLayer, actImport, actDuplicateLayer, actProperties, actDeleteLayer})
        popLayers->addAction(action);
    popLayers->addSeparator();
    for (QAction* action : {actMoveUp, actMoveDown, actMergeDown, actFlatten})
        popLayers->addAction(action);
    popLayers->addSeparator();
    for (QAction* action : {actSmall, actMedium, actLarge, actNoThumb})
        popLayers->addAction(action);

    layout->addWidget(pnlHeader);
    layout->addWidget(lstLayers, 1);
    layout->addWidget(ActionToolBar1);
    lstLayers->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the point in the list's own coordinates, while a menu opens at screen
    // coordinates, hence the mapping.
    connect(lstLayers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popLayers->popup(lstLayers->mapToGlobal(at)); });
    for (QObject* component : std::initializer_list<QObject*>{lblMode, lblOpacity, ActionToolBar1, popLayers})
        Components().Add(component);
    // Filled here so that FillHeader can select a mode by index as soon as the manager reports a
    // layer.
    TBlendUtility::FillBlendCombo(*cmbBlendModes);
    SetImages(TThemeManager::BuiltInList(TThemeList::tlSmallToolbar));
}

// The child widgets are deleted later, by the base class, so FormDestroy can still read the list
// and the tool bar here.
TfrmLayers::~TfrmLayers()
{
    FormDestroy();
}

// The object name does more than identify the action: RunCommand passes it to the history as the
// name of the step. Renaming an action therefore changes what is recorded.
QAction* TfrmLayers::AddAction(const char* name, const QString& caption, int image)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    // Keeps the image number with the action, so SetImages can fetch the icon again from another
    // list when the theme changes. The value -1 marks the list kinds, which SetImages leaves out.
    action->setProperty("imageIndex", image);
    Components().Add(action);
    return action;
}

void TfrmLayers::SetImages(const TPngImageList& Images)
{
    for (QAction* action : {actNewLayer, actImport, actDuplicateLayer, actProperties, actDeleteLayer, actMoveUp,
                            actMoveDown, actMergeDown, actFlatten})
        action->setIcon(Images.Icon(action->property("imageIndex").toInt()));
}

void TfrmLayers::FormCreate()
{
    TfrmBaseDockable::FormCreate();
    QFont small = ActionToolBar1->font();
    small.setPointSize(1);
    ActionToolBar1->setFont(small);
    ActionToolBar1->setFixedHeight(ToolBarHeight);
    // Icon-only buttons just wide enough for their icons, without gaps, so that every
    // command fits a narrow panel.
    ActionToolBar1->setIconSize(QSize(16, 16));
    ActionToolBar1->setStyleSheet(
        QStringLiteral("QToolButton { padding: 0px; margin: 0px; width: 14px; } QToolBar::separator { width: 3px; }"));
    ActionToolBar1->layout()->setContentsMargins(0, 0, 0, 0);
    ActionToolBar1->layout()->setSpacing(0);
    FSetting = std::make_unique<TFrmLayersSetting>();
    ActionToolBar1->setVisible(FSetting->ShowToolbar);
    pnlHeader->setVisible(FSetting->ShowHeader);
    // The manager does not exist yet, so SetListType only sets the list and the check marks;
    // RefreshList below does the first fill.
    SetListType(FSetting->GetListType());

    // The manager works on lstLayers by reference, so it has to be released before the list is.
    FManager = std::make_unique<TLayerManager>(*lstLayers);
    LayerMngr = FManager.get();
    frmLayers = this;
    if (AppContext)
        AppContext->LayerMngr = FManager.get();
    // The callbacks are set before RefreshList, so that a selection or enabling it reports already
    // reaches the panel. They capture this, which is sound because the panel owns the manager.
    FManager->FOnItemSelected = [this] {
        SetAction();
        FillHeader();
    };
    // Goes through the action, so a double click does nothing while the properties are disabled.
    FManager->FOnItemDoubleClicked = [this] { actProperties->trigger(); };
    FManager->FOnEnable = [this](bool Enabled) { EnableControls(Enabled); };
    FManager->RefreshList();

    connect(actNewLayer, &QAction::triggered, this, [this] { RunCommand(&TLayerManager::New, actNewLayer, htLayer); });
    connect(actDuplicateLayer, &QAction::triggered, this,
            [this] { RunCommand(&TLayerManager::Duplicate, actDuplicateLayer, htLayer); });
    connect(actDeleteLayer, &QAction::triggered, this,
            [this] { RunCommand(&TLayerManager::Delete, actDeleteLayer, htLayer); });
    connect(actMergeDown, &QAction::triggered, this,
            [this] { RunCommand(&TLayerManager::MergeDown, actMergeDown, htLayer); });
    connect(actFlatten, &QAction::triggered, this,
            [this] { RunCommand(&TLayerManager::Flatten, actFlatten, htLayer); });
    connect(actMoveUp, &QAction::triggered, this, [this] { RunCommand(&TLayerManager::MoveUp, actMoveUp, htLayer); });
    connect(actMoveDown, &QAction::triggered, this,
            [this] { RunCommand(&TLayerManager::MoveDown, actMoveDown, htLayer); });
    // Does not use RunCommand, so nothing is recorded here. The header is filled again because the
    // mode or opacity may have been changed in the meantime.
    connect(actProperties, &QAction::triggered, this, [this] {
        if (!actProperties->isEnabled())
            return;
        FManager->Properties();
        FillHeader();
    });
    connect(actImport, &QAction::triggered, this, [this] { ImportFromFile(); });
    connect(actSmall, &QAction::triggered, this, [this] { SetListType(TItemType::itSmallList); });
    connect(actMedium, &QAction::triggered, this, [this] { SetListType(TItemType::itMediumList); });
    connect(actLarge, &QAction::triggered, this, [this] { SetListType(TItemType::itLargeList); });
    connect(actNoThumb, &QAction::triggered, this, [this] { SetListType(TItemType::itText); });

    // The activated signal is sent only for a user's choice, not when code sets the index. The
    // flag also covers the time while the header is being filled.
    connect(cmbBlendModes, &QComboBox::activated, this, [this](int Index) {
        if (!FFillingHeader)
            FManager->SetBlendMode(Index);
    });
    // Without the flag, a position set by FillHeader could come back as an edit and be applied to
    // the layer just selected.
    barOpac->OnChange = [this](QObject*) {
        if (!FFillingHeader)
            FManager->SetOpacity(barOpac->GetPosition());
    };
    lstLayers->OnDragOver = [this](QObject*, QObject* Source, int, int, TDragState) { return ListDragOver(Source); };
    lstLayers->OnDragDrop = [this](QObject*, QObject* Source, int, int) { ListDragDrop(Source); };
}

// Runs once, and not at all if FormCreate never ran, since then there are no settings to save.
void TfrmLayers::FormDestroy()
{
    if (FDestroyed || !FManager)
        return;
    FDestroyed = true;
    // Comes first, while the manager and its links are whole, so that a step it still holds is not
    // lost.
    FManager->FlushPending();
    // The handlers use the manager, so they are removed before it is released.
    barOpac->OnChange = nullptr;
    lstLayers->OnDragOver = nullptr;
    lstLayers->OnDragDrop = nullptr;
    if (AppContext && AppContext->LayerMngr == FManager.get())
        AppContext->LayerMngr = nullptr;
    if (LayerMngr == FManager.get())
        LayerMngr = nullptr;
    if (frmLayers == this)
        frmLayers = nullptr;
    FManager.reset();
    // Uses isHidden, not isVisible: a tool bar inside a closed panel is not visible, yet it was
    // not hidden itself and must be saved as shown.
    FSetting->ShowToolbar.Set(!ActionToolBar1->isHidden());
    FSetting->ListType.Set(lstLayers->GetItemType());
    FSetting->ShowHeader.Set(!pnlHeader->isHidden());
    FSetting.reset();
}

// Takes the manager method as a member pointer, so the layer commands share one sequence. The
// command runs before Record, so the step is recorded after the change, and SetAction comes last
// because the number of layers or the selection may have changed.
void TfrmLayers::RunCommand(void (TLayerManager::*Command)(), QAction* Action, THistoryType HistType)
{
    if (!FManager || !Action->isEnabled() || !FManager->Window())
        return;
    (FManager.get()->*Command)();
    FManager->Record(Action->objectName(), HistType);
    SetAction();
    ScrollSidebar();
}

// Does nothing without a manager or an open window, so callers need not check.
void TfrmLayers::ScrollSidebar()
{
    if (TfrmCanvas* window = FManager ? FManager->Window() : nullptr)
        window->SideBar->ScrollToFirstSelected();
}

// Nothing is imported if no dialog service exists, the dialog is cancelled or no file is chosen.
// Several files may be picked, and they go to the manager in one call. Unlike RunCommand, this
// method makes no Record call of its own.
void TfrmLayers::ImportFromFile()
{
    if (!FManager || !actImport->isEnabled() || !FManager->Window())
        return;
    // A held step is completed before the dialog opens, so it comes ahead of the import.
    FManager->FlushPending();
    IDialogService* dialogs = DialogService();
    if (!dialogs)
        return;
    TFileRequest request;
    request.Title = Lang.Read(objectName(), QStringLiteral("dlgOpen.Title"), QStringLiteral("Import Image"));
    request.Filters = ImportFilters();
    request.Kind = TFileDialogKind::fkOpenMultiple;
    const std::optional<TFileAnswer> answer = dialogs->AskFile(request);
    if (!answer || answer->FileNames.isEmpty())
        return;
    FManager->Import(answer->FileNames);
    SetAction();
    ScrollSidebar();
}

// Looks up a caption for each row and splits its patterns at the semicolons: "*.jpg;*.jpeg"
// becomes a filter with two patterns. The first row repeats the patterns of the others, so a new
// format has to be added there as well as in a row of its own.
std::vector<TFileFilter> TfrmLayers::ImportFilters()
{
    struct TRow {
        const char* Key;
        const char* Default;
        const char* Patterns;
    };
    static constexpr TRow rows[] = {
        {"msgAllImg", "All Image Formats",
         "*.vel;*.bmp;*.jpg;*.jpeg;*.png;*.gif;*.xpm;*.pm;*.jp2;*.j2k;*.tif;*.tiff;*.apng"},
        {"msgVel", "Velto Image", "*.vel"},
        {"msgBmp", "Bitmap Image", "*.bmp"},
        {"msgJpg", "Jpg Image", "*.jpg;*.jpeg"},
        {"msgPng", "Portable Network Graphic", "*.png"},
        {"msgGif", "Gif Image", "*.gif"},
        {"msgXpm", "Xpm Image", "*.xpm;*.pm"},
        {"msgJpg2000", "Jpeg 2000 Image", "*.jp2;*.j2k"},
        {"msgTiff", "Tagged Image File Format", "*.tif;*.tiff"},
        {"msgApng", "Animated Portable Network Graphic", "*.png;*.apng"},
    };
    std::vector<TFileFilter> filters;
    for (const TRow& row : rows)
        filters.push_back({Lang.ReadMessage(QString::fromLatin1(row.Key), QString::fromLatin1(row.Default)),
                           QString::fromLatin1(row.Patterns).split(';')});
    return filters;
}

// Accepts a drag only from the explorer's file list, told by its object name, and only while a
// window is open to receive the files.
bool TfrmLayers::ListDragOver(QObject* Source)
{
    return FManager && FManager->Window() && Source && Source->objectName() == ExplorerFileListName;
}

void TfrmLayers::ListDragDrop(QObject* Source)
{
    // The drop repeats the test made during the drag, since the window may have gone in between.
    if (!ListDragOver(Source) || !AppContext || !AppContext->DragMngr)
        return;
    // Ctrl is read at the drop, not at the start of the drag, so the user can still decide on the
    // way. With it the files go to the mask, without it to the sidebar.
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
        AppContext->DragMngr->ExplorerToMask();
    else
        AppContext->DragMngr->ExplorerToSidebar();
}

void TfrmLayers::SetListType(TItemType Type)
{
    lstLayers->SetItemType(Type);
    // Setting the check marks from code emits toggled but not triggered, so this does not call
    // itself through the list actions.
    actSmall->setChecked(Type == TItemType::itSmallList);
    actMedium->setChecked(Type == TItemType::itMediumList);
    actLarge->setChecked(Type == TItemType::itLargeList);
    actNoThumb->setChecked(Type == TItemType::itText);
    // Items of another kind need other pictures, so the manager is told that all of them are out
    // of date.
    if (FManager)
        FManager->AllImagesChanged();
}

// Only New and Import follow the flag directly, as they make sense with an empty list. The other
// commands depend on the number of layers and the selection, so SetAction decides them.
void TfrmLayers::EnableControls(bool Enabled)
{
    for (QAction* action : {actNewLayer, actImport})
        action->setEnabled(Enabled);
    for (QWidget* widget : std::initializer_list<QWidget*>{cmbBlendModes, lblMode, lblOpacity, lstLayers})
        widget->setEnabled(Enabled);
    barOpac->SetEnabled(Enabled);
    SetAction();
}

// Enables all layer commands first and then takes away those that do not fit. Row 0 is the top.
// With three layers and row 2 selected, Move Down and Merge Down go off; with a single layer only
// Properties and Duplicate remain.
void TfrmLayers::SetAction()
{
    const int count = lstLayers->GetCount();
    const int selected = FManager ? FManager->SelectedIndex() : -1;
    const bool any = count > 0;
    for (QAction* action :
         {actDeleteLayer, actProperties, actDuplicateLayer, actMoveUp, actMoveDown, actMergeDown, actFlatten})
        action->setEnabled(any);
    if (!any)
        return;
    // The last layer can be neither deleted nor flattened into anything.
    if (count == 1) {
        actDeleteLayer->setEnabled(false);
        actFlatten->setEnabled(false);
    }
    if (selected == count - 1) {
        actMoveDown->setEnabled(false);
        actMergeDown->setEnabled(false);
    }
    if (selected == 0)
        actMoveUp->setEnabled(false);
}

// Copies the selected layer's mode and opacity into the header. Without a selected layer the
// controls keep what they showed.
void TfrmLayers::FillHeader()
{
    if (!FManager)
        return;
    // A step still held belongs to the layer shown so far.
    FManager->FlushPending();
    const TVTImageLayer* layer = FManager->SelectedLayer();
    // Marks the changes below as coming from code, so that the handlers set in FormCreate do not
    // send them back to the layer.
    FFillingHeader = true;
    if (layer) {
        cmbBlendModes->setCurrentIndex(int(layer->GetBlendMode()));
        barOpac->SetPosition(layer->GetOpacity());
    }
    FFillingHeader = false;
}

// The opacity part keeps its size at the right edge, and the mode part takes the rest. At a width
// of 250 the "%" starts at 235 and the bar at 130, while the combo box runs from 6 to 126, 4
// pixels short of the bar. Below 130 its width would be negative, so it is held at 0.
void TfrmLayers::LayoutHeader()
{
    const int w = pnlHeader->width();
    const int percentLeft = w - 15;
    const int barLeft = percentLeft - 105;
    lblPercent->setGeometry(percentLeft, 20, 14, 16);
    barOpac->setGeometry(barLeft, 18, 103, 19);
    lblOpacity->setGeometry(barLeft, 0, 103, 16);
    lblMode->setGeometry(8, 0, std::max(0, barLeft - 8), 16);
    cmbBlendModes->setGeometry(6, 14, std::max(0, w - 130), 22);
}

// The resize is only observed: the event still goes to the base, whose answer decides whether the
// header receives it.
bool TfrmLayers::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pnlHeader && event->type() == QEvent::Resize)
        LayoutHeader();
    return TfrmBaseDockable::eventFilter(watched, event);
}

void TfrmLayers::ApplyTheme()
{
    if (ThemeMngr && ThemeMngr->Loaded())
        SetImages(ThemeMngr->SmallToolbar);
}

// Refilling the combo box changes its contents and may move its index, so the flag is set to keep
// this from counting as a new blend mode for the layer.
void TfrmLayers::OnLanguageChanged()
{
    FFillingHeader = true;
    TBlendUtility::FillBlendCombo(*cmbBlendModes);
    FFillingHeader = false;
}

} // namespace velto
