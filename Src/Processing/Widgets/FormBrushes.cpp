/*
 * Runs the dockable brush panel: a list, a tool bar and a context menu that share one set of
 * actions. The constructor builds the controls and wiring, but the manager that works on the list
 * comes only with FormCreate, so no command may be triggered before that. Commands go to the
 * manager or through a dialog first, and SetAction then adjusts which of them are enabled. Loading
 * and resetting share ReadInto, which undoes a failed read. FormDestroy stores the view state and
 * releases the manager while the list still exists.
 */
#include "Processing/Widgets/FormBrushes.h"

#include "Formats/IOManager.h"
#include "Processing/Widgets/BrushManager.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/ThemeManager.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace velto {

namespace {

// The commands' pictures in the small tool-bar images.
constexpr int ImageNew = 0;
constexpr int ImageDelete = 1;
constexpr int ImageEdit = 2;
constexpr int ImageOpen = 3;
constexpr int ImageSave = 4;
constexpr int ImageDuplicate = 5;

// Asks a translated yes or no question; Text is the wording handed over with the key. Anything but
// an explicit Yes counts as No.
bool Confirm(const char* Key, const char* Text)
{
    return ShowMessageDlg(Lang.ReadMessage(QString::fromLatin1(Key), QString::fromLatin1(Text)),
                          TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes;
}

QString FileNamePart(const QString& FileName)
{
    return QFileInfo(FileName).fileName();
}

} // namespace

TfrmBrushes::TfrmBrushes(QWidget* parent) : TfrmBaseDockable(QStringLiteral("frmBrushes"), parent)
{
    setWindowTitle(QStringLiteral("Brushes"));
    resize(209, 155);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lstBrushes = new TGDIList(this);
    lstBrushes->setObjectName(QStringLiteral("lstBrushes"));
    lstBrushes->SetAlwaysSelected(true);
    lstBrushes->SetShowTextAsHint(true);
    ActionToolBar1 = new QToolBar(this);
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    popBrushes = new QMenu(this);
    popBrushes->setObjectName(QStringLiteral("popBrushes"));

    actNew = AddAction("actNew", QStringLiteral("New Brush..."), ImageNew);
    actEdit = AddAction("actEdit", QStringLiteral("Edit Brush..."), ImageEdit);
    actDuplicate = AddAction("actDuplicate", QStringLiteral("Duplicate Brush"), ImageDuplicate);
    actDelete = AddAction("actDelete", QStringLiteral("Delete Brush"), ImageDelete);
    // An image index of -1 marks a command without a picture.
    actClear = AddAction("actClear", QStringLiteral("Clear Brushes"), -1);
    actDefault = AddAction("actDefault", QStringLiteral("Reset Brushes"), -1);
    actLoad = AddAction("actLoad", QStringLiteral("Load Brushes..."), ImageOpen);
    actSave = AddAction("actSave", QStringLiteral("Save Brushes..."), ImageSave);
    actSmallThumb = AddAction("actSmallThumb", QStringLiteral("Small Thumbnail"), -1);
    actMediumThumb = AddAction("actMediumThumb", QStringLiteral("Medium Thumbnail"), -1);
    actLargeThumb = AddAction("actLargeThumb", QStringLiteral("Large Thumbnail"), -1);
    actSmallList = AddAction("actSmallList", QStringLiteral("Small List"), -1);
    actMediumList = AddAction("actMediumList", QStringLiteral("Medium List"), -1);
    actLargeList = AddAction("actLargeList", QStringLiteral("Large List"), -1);
    actTextOnly = AddAction("actTextOnly", QStringLiteral("Text Only"), -1);

    for (QAction* action : {actNew, actDuplicate, actEdit, actDelete})
        ActionToolBar1->addAction(action);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(actLoad);
    ActionToolBar1->addAction(actSave);
    for (QAction* action : {actNew, actEdit, actDuplicate, actDelete})
        popBrushes->addAction(action);
    popBrushes->addSeparator();
    for (QAction* action : {actClear, actDefault, actLoad, actSave})
        popBrushes->addAction(action);
    popBrushes->addSeparator();
    // The group is exclusive, so checking one view unchecks the one before it.
    auto* views = new QActionGroup(this);
    const std::pair<QAction*, TItemType> viewTypes[] = {
        {actSmallThumb, TItemType::itSmallThumb}, {actMediumThumb, TItemType::itMediumThumb},
        {actLargeThumb, TItemType::itLargeThumb}, {actSmallList, TItemType::itSmallList},
        {actMediumList, TItemType::itMediumList}, {actLargeList, TItemType::itLargeList},
        {actTextOnly, TItemType::itText}};
    for (const auto& [action, type] : viewTypes) {
        action->setCheckable(true);
        views->addAction(action);
        popBrushes->addAction(action);
        // The type is captured through an initialiser because a structured binding cannot be
        // captured directly before C++20.
        connect(action, &QAction::triggered, this, [this, type = type] { SetListType(type); });
    }
    layout->addWidget(lstBrushes, 1);
    layout->addWidget(ActionToolBar1);
    Components().Add(ActionToolBar1);
    Components().Add(popBrushes);
    lstBrushes->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the point in the list's own coordinates, while the menu opens at a screen
    // position.
    connect(lstBrushes, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { popBrushes->popup(lstBrushes->mapToGlobal(At)); });

    // Wraps a manager operation as a handler. FManager is still null here, so the handler looks it
    // up when triggered rather than capturing the manager now. SetAction follows because the
    // operation may have emptied the list or added its first brush.
    const auto forward = [this](void (TBrushMngr::*Operation)()) {
        return [this, Operation] {
            (FManager.get()->*Operation)();
            SetAction();
        };
    };
    connect(actNew, &QAction::triggered, this, forward(&TBrushMngr::New));
    connect(actEdit, &QAction::triggered, this, forward(&TBrushMngr::Edit));
    connect(actDuplicate, &QAction::triggered, this, forward(&TBrushMngr::Duplicate));
    connect(actDelete, &QAction::triggered, this, forward(&TBrushMngr::Delete));
    // These four go through the panel's own methods, since they ask the user something before the
    // manager acts.
    connect(actClear, &QAction::triggered, this, [this] { ClearBrushes(); });
    connect(actDefault, &QAction::triggered, this, [this] { ResetBrushes(); });
    connect(actLoad, &QAction::triggered, this, [this] { LoadBrushes(); });
    connect(actSave, &QAction::triggered, this, [this] { SaveBrushes(); });
    // The built-in pictures serve until ApplyTheme replaces them. The actions must exist by now.
    SetImages(TThemeManager::BuiltInList(TThemeList::tlSmallToolbar));
}

// Child widgets are deleted only after this body, so FormDestroy can still read the list and the
// tool bar. If it has already run, the call does nothing.
TfrmBrushes::~TfrmBrushes()
{
    FormDestroy();
}

QAction* TfrmBrushes::AddAction(const char* Name, const QString& Caption, int Image)
{
    auto* action = new QAction(Caption, this);
    action->setObjectName(QString::fromLatin1(Name));
    // Kept on the action so that SetImages can fetch the icon again from another image list.
    action->setProperty("imageIndex", Image);
    Components().Add(action);
    return action;
}

// Names the six actions that have a picture; a new command with an image index must be added here
// too, or it stays without an icon. Each list passed in must use the same picture order.
void TfrmBrushes::SetImages(const TPngImageList& Images)
{
    for (QAction* action : {actNew, actEdit, actDuplicate, actDelete, actLoad, actSave})
        action->setIcon(Images.Icon(action->property("imageIndex").toInt()));
}

QAction* TfrmBrushes::ListTypeAction(TItemType Type) const
{
    switch (Type) {
    case TItemType::itMediumThumb:
        return actMediumThumb;
    case TItemType::itLargeThumb:
        return actLargeThumb;
    case TItemType::itSmallList:
        return actSmallList;
    case TItemType::itMediumList:
        return actMediumList;
    case TItemType::itLargeList:
        return actLargeList;
    case TItemType::itText:
        return actTextOnly;
    // Covers itSmallThumb and any value without a case, so the result is not null once the
    // constructor has run.
    default:
        return actSmallThumb;
    }
}

// Finishes the panel in a fixed order: the settings first, then the view they name, then the
// manager on the prepared list, and last the selection and the enabled state, which depend on the
// list's contents.
void TfrmBrushes::FormCreate()
{
    TfrmBaseDockable::FormCreate();
    QFont small = ActionToolBar1->font();
    small.setPointSize(1);
    ActionToolBar1->setFont(small);
    ActionToolBar1->setFixedHeight(20);
    ActionToolBar1->setIconSize(QSize(16, 16));
    ActionToolBar1->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; }"));
    FSetting = std::make_unique<TFrmBrushesSetting>();
    ActionToolBar1->setVisible(FSetting->ShowToolbar);
    TItemType type = FSetting->ListType;
    // A stored number above the last known type falls back to small thumbnails; otherwise the list
    // would get a type it does not know while the menu marks Small Thumbnail.
    if (int(type) > int(TItemType::itText))
        type = TItemType::itSmallThumb;
    SetListType(type);
    // Brush thumbnails keep their own white background.
    lstBrushes->SetAutoChangeChecker(false);
    FManager = std::make_unique<TBrushMngr>(lstBrushes);
    // Publishes the manager for code outside the panel; the panel keeps ownership.
    BrushMngr = FManager.get();
    const int last = FSetting->LastBrush;
    // The list may have shrunk since the index was stored: with 5 brushes, a stored 7 is ignored
    // and the selection stays as it is.
    if (last >= 0 && last < lstBrushes->GetCount()) {
        // Clears the current selection first, so the remembered brush ends up as the only one
        // selected.
        lstBrushes->UnSelectAll();
        lstBrushes->Select(lstBrushes->GetItem(last));
    }
    SetPopupMenu(popBrushes);
    SetAction();
    OnLanguageChanged();
}

// Runs its work once. A missing manager means FormCreate did not get that far, so there is no
// state to store. All values go into FSetting before it is released, and the list is read before
// the manager goes.
void TfrmBrushes::FormDestroy()
{
    if (FDestroyed || !FManager)
        return;
    FDestroyed = true;
    // isHidden tells whether the bar itself was hidden. isVisible would also be false when merely
    // the panel is closed, and the bar would then be stored as switched off.
    FSetting->ShowToolbar = !ActionToolBar1->isHidden();
    FSetting->ListType = lstBrushes->GetItemType();
    const std::vector<TGDIListItem*> selected = lstBrushes->Selected();
    // With several brushes selected the first one is remembered, with none index 0.
    FSetting->LastBrush = selected.empty() ? 0 : lstBrushes->IndexOf(selected.front());
    FSetting.reset();
    // An emptied library is kept as empty; the manager itself writes only a list that
    // holds presets.
    if (lstBrushes->GetCount() == 0) {
        // Creates missing parent folders as well and accepts a folder that already exists.
        QDir().mkpath(TPathUtilities::GetConfigFilePath());
        FManager->Save(TBrushMngr::LastFileName());
    }
    // Must come before the reset, or the global would point to a deleted manager. The comparison
    // leaves it alone if it refers to another one.
    if (BrushMngr == FManager.get())
        BrushMngr = nullptr;
    FManager.reset();
}

// Disables the commands that need at least one brush. New, Load and Reset stay enabled, as they
// are the ways to fill an empty list. Call it after each change to the number of brushes.
void TfrmBrushes::SetAction()
{
    const bool any = lstBrushes->GetCount() > 0;
    for (QAction* action : {actDelete, actEdit, actSave, actClear, actDuplicate})
        action->setEnabled(any);
}

void TfrmBrushes::ApplyTheme()
{
    // Without a loaded theme the present icons stay.
    if (ThemeMngr && ThemeMngr->Loaded())
        SetImages(ThemeMngr->SmallToolbar);
}

void TfrmBrushes::OnLanguageChanged()
{
    SetAction();
}

TFileRequest TfrmBrushes::OpenRequest() const
{
    TFileRequest request;
    request.Title = Lang.ReadMessage(QStringLiteral("msgOpenBrushes"), QStringLiteral("Open Brushes"));
    request.Kind = TFileDialogKind::fkOpen;
    request.Folder = TPathUtilities::GetBrushesPath();
    request.DefaultSuffix = QStringLiteral("brs");
    request.Filters = {
        {Lang.ReadMessage(QStringLiteral("msgBrs"), QStringLiteral("Brushes")) + QStringLiteral(" (*.brs)"),
         {QStringLiteral("*.brs")}}};
    return request;
}

// Takes folder, suffix and filter from the open request, so both dialogs agree on them, and
// changes only what differs for saving.
TFileRequest TfrmBrushes::SaveRequest() const
{
    TFileRequest request = OpenRequest();
    request.Title = Lang.ReadMessage(QStringLiteral("msgSaveBrushes"), QStringLiteral("Save Brushes"));
    request.Kind = TFileDialogKind::fkSave;
    request.FileName = Lang.ReadMessage(QStringLiteral("msgUntitled"), QStringLiteral("Untitled"));
    return request;
}

void TfrmBrushes::ClearBrushes()
{
    if (lstBrushes->GetCount() == 0)
        return;
    if (Confirm("msgClearBrushes", "Delete all brushes?"))
        FManager->Clear();
    SetAction();
}

// Reads a brush file, or the default set when FileName is empty, and then removes either the old
// or the partly read items. With 8 brushes and a file of 5, the list grows to 13 and Replace
// leaves the 5 new ones. A read that fails after 3 is cut back from 11 to 8.
void TfrmBrushes::ReadInto(const QString& FileName, bool Replace)
{
    // The manager appends; the old items go only once the file read whole, and
    // whatever a failed read appended goes instead.
    const int before = lstBrushes->GetCount();
    const bool ok = FileName.isEmpty() ? FManager->LoadDefault() : FManager->Load(FileName, true);
    if (ok && Replace) {
        // The rest move up after each deletion, so index 0 is the next old item each time.
        for (int i = 0; i < before; ++i)
            lstBrushes->Delete(0);
    } else if (!ok) {
        while (lstBrushes->GetCount() > before)
            lstBrushes->Delete(lstBrushes->GetCount() - 1);
    }
    // Removing the old items may have taken the selection with them; the first brush then takes
    // its place.
    if (lstBrushes->GetCount() > 0 && lstBrushes->GetSelectedCount() == 0)
        lstBrushes->Select(lstBrushes->GetItem(0));
    lstBrushes->DrawItems();
    // Reached after a failed read too, once the list is back to its former items.
    FManager->Notify();
}

void TfrmBrushes::ResetBrushes()
{
    // An empty list has nothing to lose, so the defaults are read without asking.
    if (lstBrushes->GetCount() > 0 && !Confirm("msgDefaultBrLoad", "Existing brushes will be lost. Continue?")) {
        SetAction();
        return;
    }
    ReadInto(QString(), true);
    SetAction();
}

void TfrmBrushes::LoadBrushes()
{
    if (!DialogService())
        return;
    const std::optional<TFileAnswer> answer = DialogService()->AskFile(OpenRequest());
    if (!answer || answer->FileNames.isEmpty())
        return;
    QString fileName = answer->FileNames.front();
    if (!TIOManager::IsFileOK(fileName))
        return;
    // The question is asked only when there are brushes to replace, and it is answered before the
    // file is read. No means append, not cancel.
    ReadInto(fileName,
             lstBrushes->GetCount() > 0 && Confirm("msgClearBrOnLoad", "Clear existing brushes before load?"));
    SetAction();
}

void TfrmBrushes::SaveBrushes()
{
    if (!DialogService())
        return;
    const std::optional<TFileAnswer> answer = DialogService()->AskFile(SaveRequest());
    if (!answer || answer->FileNames.isEmpty())
        return;
    const QFileInfo chosen(answer->FileNames.front());
    // The suffix is added before the check for an existing file, so the question concerns the file
    // really written: "set" becomes "set.brs", while "set.old" keeps its own ending.
    const QString fileName = chosen.suffix().isEmpty() ? chosen.filePath() + QStringLiteral(".brs") : chosen.filePath();
    if (QFileInfo::exists(fileName)) {
        const QString question = ReplacePlaceholder(
            Lang.ReadMessage(QStringLiteral("msgSaveFile"), QStringLiteral("The file %s already exists. Overwrite?")),
            QStringLiteral("%s"), FileNamePart(fileName));
        if (ShowMessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
            return;
    }
    if (!FManager->Save(fileName))
        ShowMessageDlg(
            ReplacePlaceholder(Lang.ReadMessage(QStringLiteral("msgErrorSave"), QStringLiteral("Cannot save file %s!")),
                               QStringLiteral("%s"), FileNamePart(fileName)),
            TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

// Keeps the list and the menu's check mark in step, for a click as well as for the stored type at
// start. setChecked does not emit triggered, so this does not call itself again.
void TfrmBrushes::SetListType(TItemType Type)
{
    lstBrushes->SetItemType(Type);
    ListTypeAction(Type)->setChecked(true);
}

} // namespace velto
