/*
 * Builds a dockable gradient library panel around a list widget and carries out its commands. The
 * constructor makes only the widgets and actions; FormCreate then restores the settings and
 * creates the manager that works on the list, and FormDestroy stores the settings and takes the
 * manager down again. Simple commands go straight to the manager, while loading and resetting pass
 * through ReadInto, which counts list items to undo a failed read or drop the old presets.
 * Commands that can change the number of presets end in SetAction, so the enabled state follows
 * the list.
 */
#include "Processing/Widgets/FormGradients.h"

#include "Formats/IOManager.h"
#include "Processing/Widgets/GradientManager.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/ColorManager.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace velto {

// Stays null while the panel is being built: FormCreate sets it near its end, when the manager
// exists.
TfrmGradients* frmGradients = nullptr;

namespace {

// The commands' pictures in the small tool-bar images.
constexpr int ImageNew = 0;
constexpr int ImageDelete = 1;
constexpr int ImageEdit = 2;
constexpr int ImageOpen = 3;
constexpr int ImageSave = 4;
constexpr int ImageDuplicate = 6;

// Only mrYes counts as consent; every other result of the dialog gives false, so callers can
// simply return or skip.
bool Confirm(const char* Key, const char* Text)
{
    return ShowMessageDlg(Lang.ReadMessage(QString::fromLatin1(Key), QString::fromLatin1(Text)),
                          TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes;
}

// Drops the folder for use in messages: "C:/Presets/My.grd" becomes "My.grd".
QString FileNamePart(const QString& FileName)
{
    return QFileInfo(FileName).fileName();
}

} // namespace

// FManager and FSetting are still null when this returns, so nothing here may use them; FormCreate
// must follow before the panel can work.
TfrmGradients::TfrmGradients(QWidget* parent) : TfrmBaseDockable(QStringLiteral("frmGradients"), parent)
{
    setWindowTitle(QStringLiteral("Gradients"));
    resize(223, 146);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lstGradient = new TGDIList(this);
    lstGradient->setObjectName(QStringLiteral("lstGradient"));
    lstGradient->SetAlwaysSelected(true);
    lstGradient->SetShowTextAsHint(true);
    lstGradient->SetSelectOnMouseDown(false);
    lstGradient->SetAutoChangeChecker(true);
    ActionToolBar1 = new QToolBar(this);
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    popGradient = new QMenu(this);
    popGradient->setObjectName(QStringLiteral("popGradient"));

    actNew = AddAction("actNew", QStringLiteral("New Gradient..."), ImageNew);
    actEdit = AddAction("actEdit", QStringLiteral("Edit Gradient..."), ImageEdit);
    actDuplicate = AddAction("actDuplicate", QStringLiteral("Duplicate Gradient"), ImageDuplicate);
    actDelete = AddAction("actDelete", QStringLiteral("Delete Gradient"), ImageDelete);
    // An index of -1 marks an action without a picture. SetImages leaves these actions out of its
    // list, so the -1 is never used to fetch an icon.
    actClear = AddAction("actClear", QStringLiteral("Clear Gradients"), -1);
    actDefault = AddAction("actDefault", QStringLiteral("Reset Gradients"), -1);
    actLoad = AddAction("actLoad", QStringLiteral("Load Gradients..."), ImageOpen);
    actSave = AddAction("actSave", QStringLiteral("Save Gradients..."), ImageSave);
    actSmallThumb = AddAction("actSmallThumb", QStringLiteral("Small Thumbnail"), -1);
    actMediumThumb = AddAction("actMediumThumb", QStringLiteral("Medium Thumbnail"), -1);
    actLargeThumb = AddAction("actLargeThumb", QStringLiteral("Large Thumbnail"), -1);
    actSmallList = AddAction("actSmallList", QStringLiteral("Small List"), -1);
    actMediumList = AddAction("actMediumList", QStringLiteral("Medium List"), -1);
    actLargeList = AddAction("actLargeList", QStringLiteral("Large List"), -1);
    actTextOnly = AddAction("actTextOnly", QStringLiteral("Text Only"), -1);

    // The tool bar and the menu share the same QAction objects, so enabling or checking one
    // changes both places. Only the order differs: Duplicate comes before Edit here and after it
    // in the menu.
    for (QAction* action : {actNew, actDuplicate, actEdit, actDelete})
        ActionToolBar1->addAction(action);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(actLoad);
    ActionToolBar1->addAction(actSave);
    for (QAction* action : {actNew, actEdit, actDuplicate, actDelete})
        popGradient->addAction(action);
    popGradient->addSeparator();
    for (QAction* action : {actClear, actDefault, actLoad, actSave})
        popGradient->addAction(action);
    popGradient->addSeparator();
    // An action group is exclusive by default, so checking one view unchecks the previous one and
    // SetListType need not clear it.
    auto* views = new QActionGroup(this);
    const std::pair<QAction*, TItemType> viewTypes[] = {
        {actSmallThumb, TItemType::itSmallThumb}, {actMediumThumb, TItemType::itMediumThumb},
        {actLargeThumb, TItemType::itLargeThumb}, {actSmallList, TItemType::itSmallList},
        {actMediumList, TItemType::itMediumList}, {actLargeList, TItemType::itLargeList},
        {actTextOnly, TItemType::itText}};
    for (const auto& [action, type] : viewTypes) {
        action->setCheckable(true);
        views->addAction(action);
        popGradient->addAction(action);
        // The init capture copies the structured binding, which a lambda could not capture
        // directly before C++20. The signal is triggered, not toggled, because SetListType calls
        // setChecked, which emits toggled and would call back into it.
        connect(action, &QAction::triggered, this, [this, type = type] { SetListType(type); });
    }
    layout->addWidget(lstGradient, 1);
    layout->addWidget(ActionToolBar1);
    Components().Add(ActionToolBar1);
    Components().Add(popGradient);
    lstGradient->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstGradient, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { popGradient->popup(lstGradient->mapToGlobal(At)); });

    // Wraps a manager command without arguments in a slot. Both captures are copies of pointers
    // because the slot outlives this constructor. The manager is tested at each call, as it is
    // null before FormCreate and after FormDestroy. SetAction follows because the count may have
    // changed: deleting the last preset must disable Edit.
    const auto forward = [this](void (TGradientMngr::*Command)()) {
        return [this, Command] {
            if (!FManager)
                return;
            (FManager.get()->*Command)();
            SetAction();
        };
    };
    connect(actNew, &QAction::triggered, this, forward(&TGradientMngr::NewGradient));
    connect(actEdit, &QAction::triggered, this, forward(&TGradientMngr::EditGradient));
    connect(actDuplicate, &QAction::triggered, this, forward(&TGradientMngr::DuplicateGradient));
    connect(actDelete, &QAction::triggered, this, forward(&TGradientMngr::DeleteGradient));
    connect(actClear, &QAction::triggered, this, [this] { ClearGradients(); });
    connect(actDefault, &QAction::triggered, this, [this] { ResetGradients(); });
    connect(actLoad, &QAction::triggered, this, [this] { LoadGradients(); });
    connect(actSave, &QAction::triggered, this, [this] { SaveGradients(); });
    // These built-in pictures serve until ApplyTheme finds a loaded theme.
    SetImages(TThemeManager::BuiltInList(TThemeList::tlSmallToolbar));
}

TfrmGradients::~TfrmGradients()
{
    // Must run in the destructor body, while the child widgets still exist: it reads the tool bar
    // and the list, and the manager works on that list. QWidget deletes its children only later.
    FormDestroy();
}

QAction* TfrmGradients::AddAction(const char* Name, const QString& Caption, int Image)
{
    auto* action = new QAction(Caption, this);
    action->setObjectName(QString::fromLatin1(Name));
    // Kept on the action so that SetImages can fetch the icon again whenever the image list
    // changes.
    action->setProperty("imageIndex", Image);
    Components().Add(action);
    return action;
}

void TfrmGradients::SetImages(const TPngImageList& Images)
{
    for (QAction* action : {actNew, actEdit, actDuplicate, actDelete, actLoad, actSave})
        action->setIcon(Images.Icon(action->property("imageIndex").toInt()));
}

QAction* TfrmGradients::ListTypeAction(TItemType Type) const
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
    // Covers itSmallThumb and also a value outside the known types. FormCreate relies on this to
    // recognise an unusable stored type.
    default:
        return actSmallThumb;
    }
}

void TfrmGradients::FormCreate()
{
    TfrmBaseDockable::FormCreate();
    QFont small = ActionToolBar1->font();
    small.setPointSize(1);
    ActionToolBar1->setFont(small);
    ActionToolBar1->setFixedHeight(20);
    ActionToolBar1->setIconSize(QSize(16, 16));
    ActionToolBar1->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; }"));
    FSetting = std::make_unique<TFrmGradientsSetting>();
    ActionToolBar1->setVisible(FSetting->ShowToolbar);
    // A stored type may be none of the seven views. ListTypeAction answers actSmallThumb for such
    // a value, and the type is then set to itSmallThumb, so the list and the checked action agree.
    TItemType type = FSetting->ListType;
    if (ListTypeAction(type) == actSmallThumb)
        type = TItemType::itSmallThumb;
    SetListType(type);
    FManager = std::make_unique<TGradientMngr>(lstGradient);
    // GradientMngr only points to the manager; FManager owns it.
    GradientMngr = FManager.get();
    if (ColorMngr)
        ColorMngr->Attach(FManager.get());
    // Looked up only after the manager has been given the list. A negative index, or one for which
    // GetItem finds nothing, leaves the selection as it is. Otherwise the old selection is cleared
    // first, so that a single preset ends up selected.
    const int last = FSetting->LastGradient;
    if (TGDIListItem* item = last >= 0 ? lstGradient->GetItem(last) : nullptr) {
        lstGradient->UnSelectAll();
        lstGradient->Select(item);
    }
    frmGradients = this;
    SetPopupMenu(popGradient);
    SetAction();
}

void TfrmGradients::FormDestroy()
{
    // Makes a second call harmless, since the destructor calls this too. If FormCreate never ran,
    // the manager is null, and so is FSetting, which is used below.
    if (FDestroyed || !FManager)
        return;
    FDestroyed = true;
    // isHidden gives the tool bar's own state. isVisible would also be false when just the panel
    // is hidden, and the tool bar would then be stored as switched off.
    FSetting->ShowToolbar = !ActionToolBar1->isHidden();
    FSetting->ListType = lstGradient->GetItemType();
    const std::vector<TGDIListItem*> selected = lstGradient->Selected();
    // With nothing selected 0 is stored, the first preset; with several selected, the first of
    // them counts.
    FSetting->LastGradient = selected.empty() ? 0 : lstGradient->IndexOf(selected.front());
    FSetting.reset();
    // Undoes the Attach of FormCreate and must come before the manager is freed, or the colour
    // manager would keep a pointer to a dead observer.
    if (ColorMngr)
        ColorMngr->Detach(FManager.get());
    // An emptied library is kept empty: the manager writes only a list with presets.
    if (lstGradient->GetCount() == 0) {
        QDir().mkpath(TPathUtilities::GetConfigFilePath());
        FManager->SaveGradients(TGradientMngr::LastFileName());
    }
    // From here on the forwarded commands find no manager and do nothing.
    FManager.reset();
    if (frmGradients == this)
        frmGradients = nullptr;
}

void TfrmGradients::SetListType(TItemType Type)
{
    lstGradient->SetItemType(Type);
    ListTypeAction(Type)->setChecked(true);
}

// Looks at the number of presets, not at the selection. New, Load and Reset stay enabled because
// they are the ways to fill an empty list. The list does not call this, so code that changes the
// count must.
void TfrmGradients::SetAction()
{
    const bool any = lstGradient->GetCount() > 0;
    for (QAction* action : {actDelete, actEdit, actSave, actClear, actDuplicate})
        action->setEnabled(any);
}

void TfrmGradients::ApplyTheme()
{
    // Without a loaded theme the present icons stay.
    if (ThemeMngr && ThemeMngr->Loaded())
        SetImages(ThemeMngr->SmallToolbar);
}

void TfrmGradients::OnLanguageChanged()
{
    SetAction();
}

TFileRequest TfrmGradients::OpenRequest() const
{
    TFileRequest request;
    request.Title = Lang.ReadMessage(QStringLiteral("msgOpenGradients"), QStringLiteral("Open Gradients"));
    request.Kind = TFileDialogKind::fkOpen;
    request.Folder = TPathUtilities::GetGradientsPath();
    request.DefaultSuffix = QStringLiteral("grd");
    request.Filters = {
        {Lang.ReadMessage(QStringLiteral("msgGrd"), QStringLiteral("Gradients")) + QStringLiteral(" (*.grd)"),
         {QStringLiteral("*.grd")}}};
    return request;
}

TFileRequest TfrmGradients::SaveRequest() const
{
    // Folder, suffix and filter come from the open request, so a change there applies to saving as
    // well.
    TFileRequest request = OpenRequest();
    request.Title = Lang.ReadMessage(QStringLiteral("msgSaveGradients"), QStringLiteral("Save Gradients"));
    request.Kind = TFileDialogKind::fkSave;
    request.FileName = Lang.ReadMessage(QStringLiteral("msgUntitled"), QStringLiteral("Untitled"));
    return request;
}

// Relies on Load appending at the end of the list, so that indexes below the old count are old
// presets and the rest are new. Loading comes before deleting, so the old presets are still there
// if the read fails.
bool TfrmGradients::ReadInto(const std::function<bool()>& Load, bool Replace)
{
    const int before = lstGradient->GetCount();
    const bool ok = Load();
    const int after = lstGradient->GetCount();
    if (ok && !Replace)
        return true;
    // A failed read takes back what it appended; a replacing one drops the old presets.
    const int first = ok ? 0 : before;
    // With 5 presets before, a good read of 3 and Replace deletes 0 to 4 and keeps the new three.
    // A read that fails after appending 2 has a count of 7 and deletes 5 and 6. If the failed read
    // added nothing, first equals last and the list is left alone.
    const int last = ok ? before : after;
    if (first >= last)
        return ok;
    // Runs from the back so that the indexes still to be deleted do not shift. Layout and drawing
    // wait until the loop is done.
    for (int i = last - 1; i >= first; --i)
        lstGradient->DeleteBatch(i);
    lstGradient->ResizeAllItems();
    // The selected preset may have been among the deleted ones, so the first one left takes its
    // place.
    if (lstGradient->GetCount() > 0 && lstGradient->GetSelectedCount() == 0)
        lstGradient->Select(lstGradient->GetItem(0));
    lstGradient->DrawItems();
    FManager->FGradientSubject.Notify();
    return ok;
}

void TfrmGradients::ResetGradients()
{
    // An empty list has nothing to lose, so the question is skipped and the defaults are simply
    // added.
    const bool replace = lstGradient->GetCount() > 0;
    if (replace && !Confirm("msgDefaultGrdLoad", "Existing gradients will be lost. Continue?"))
        return;
    ReadInto([this] { return FManager->LoadDefaultGradients(); }, replace);
    SetAction();
}

void TfrmGradients::LoadGradients()
{
    if (!DialogService())
        return;
    // A cancelled dialog gives no answer. Of several file names only the first is read.
    const std::optional<TFileAnswer> answer = DialogService()->AskFile(OpenRequest());
    if (!answer || answer->FileNames.isEmpty())
        return;
    QString fileName = answer->FileNames.front();
    if (!TIOManager::IsFileOK(fileName))
        return;
    // Answering No does not cancel the load: the file's presets are then added after the existing
    // ones. An empty list skips the question.
    const bool replace =
        lstGradient->GetCount() > 0 && Confirm("msgClearGrdOnLoad", "Clear existing gradients before load?");
    ReadInto([this, fileName] { return FManager->LoadGradients(fileName, true); }, replace);
    SetAction();
}

void TfrmGradients::SaveGradients()
{
    if (!DialogService())
        return;
    const std::optional<TFileAnswer> answer = DialogService()->AskFile(SaveRequest());
    if (!answer || answer->FileNames.isEmpty())
        return;
    const QString fileName = answer->FileNames.front();
    if (QFileInfo::exists(fileName)) {
        // Only the bare file name goes into the text, as in "The file My.grd already exists.
        // Overwrite?".
        const QString question = ReplacePlaceholder(
            Lang.ReadMessage(QStringLiteral("msgSaveFile"), QStringLiteral("The file %s already exists. Overwrite?")),
            QStringLiteral("%s"), FileNamePart(fileName));
        if (ShowMessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
            return;
    }
    // Failure is reported by the return value. Saving leaves the list unchanged, so SetAction is
    // not needed.
    if (!FManager->SaveGradients(fileName))
        ShowMessageDlg(
            ReplacePlaceholder(Lang.ReadMessage(QStringLiteral("msgErrorSave"), QStringLiteral("Cannot save file %s!")),
                               QStringLiteral("%s"), FileNamePart(fileName)),
            TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

void TfrmGradients::ClearGradients()
{
    if (lstGradient->GetCount() == 0)
        return;
    if (Confirm("msgClearGradients", "Delete all gradients?")) {
        FManager->ClearGradients();
        // Observers are told only after a confirmed clearing, when the list is already empty.
        FManager->FGradientSubject.Notify();
    }
    SetAction();
}

} // namespace velto
