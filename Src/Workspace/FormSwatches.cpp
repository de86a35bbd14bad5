/*
 * Builds a dockable panel that shows the swatch list and turns tool-bar and menu commands into
 * calls on the swatches manager. The constructor makes the widgets and actions, but the manager
 * and the settings exist only between FormCreate and FormDestroy, so commands must not run outside
 * that time. Commands that add, remove or load swatches finish with SetAction, which greys the
 * commands that need a swatch. Files are chosen through DialogService with the requests built
 * here, and the manager reads and writes them.
 */
#include "Workspace/FormSwatches.h"

#include "Formats/IOManager.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/ColorManager.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/SwatchesManager.h"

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

// True only for an explicit Yes; closing the question in another way counts as a refusal. Key
// selects the message and Text is the English wording passed with it.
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

TfrmSwatches::TfrmSwatches(QWidget* parent) : TfrmBaseDockable(QStringLiteral("frmSwatches"), parent)
{
    setWindowTitle(QStringLiteral("Swatches"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lstSwatches = new TGDIList(this);
    lstSwatches->setObjectName(QStringLiteral("lstSwatches"));
    lstSwatches->SetAlwaysSelected(true);
    lstSwatches->SetShowTextAsHint(true);
    lstSwatches->SetAlwaysShowScrollbar(true);
    lstSwatches->SetAutoChangeChecker(true);
    ActionToolBar1 = new QToolBar(this);
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    popSwatches = new QMenu(this);
    popSwatches->setObjectName(QStringLiteral("popSwatches"));

    // An image index of -1 marks a command without a picture; SetImages leaves those out, so a
    // command given a picture must also join the list there.
    actNew = AddAction("actNew", QStringLiteral("New Swatch"), ImageNew);
    actEdit = AddAction("actEdit", QStringLiteral("Edit Swatch..."), ImageEdit);
    actDelete = AddAction("actDelete", QStringLiteral("Delete Swatch"), ImageDelete);
    actHTML = AddAction("actHTML", QStringLiteral("Copy Color as HTML"), -1);
    actClear = AddAction("actClear", QStringLiteral("Clear Swatches"), -1);
    actDefault = AddAction("actDefault", QStringLiteral("Reset Swatches"), -1);
    actLoad = AddAction("actLoad", QStringLiteral("Load Swatches..."), ImageOpen);
    actSave = AddAction("actSave", QStringLiteral("Save Swatches..."), ImageSave);
    actSmallThumb = AddAction("actSmallThumb", QStringLiteral("Small Thumbnail"), -1);
    actMediumThumb = AddAction("actMediumThumb", QStringLiteral("Medium Thumbnail"), -1);
    actLargeThumb = AddAction("actLargeThumb", QStringLiteral("Large Thumbnail"), -1);
    actSmallList = AddAction("actSmallList", QStringLiteral("Small List"), -1);
    actMediumList = AddAction("actMediumList", QStringLiteral("Medium List"), -1);
    actLargeList = AddAction("actLargeList", QStringLiteral("Large List"), -1);

    for (QAction* action : {actNew, actEdit, actDelete})
        ActionToolBar1->addAction(action);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(actLoad);
    ActionToolBar1->addAction(actSave);
    for (QAction* action : {actNew, actEdit, actDelete})
        popSwatches->addAction(action);
    popSwatches->addSeparator();
    popSwatches->addAction(actHTML);
    popSwatches->addSeparator();
    for (QAction* action : {actClear, actDefault, actLoad, actSave})
        popSwatches->addAction(action);
    popSwatches->addSeparator();
    auto* views = new QActionGroup(this);
    const std::pair<QAction*, TItemType> viewTypes[] = {
        {actSmallThumb, TItemType::itSmallThumb}, {actMediumThumb, TItemType::itMediumThumb},
        {actLargeThumb, TItemType::itLargeThumb}, {actSmallList, TItemType::itSmallList},
        {actMediumList, TItemType::itMediumList}, {actLargeList, TItemType::itLargeList}};
    for (const auto& [action, type] : viewTypes) {
        action->setCheckable(true);
        // The group is exclusive, so checking one view unchecks the one before it.
        views->addAction(action);
        popSwatches->addAction(action);
        // The lambda needs its own copy of the type, because the array it comes from is gone once
        // the constructor returns.
        connect(action, &QAction::triggered, this, [this, type = type] { SetListType(type); });
    }
    layout->addWidget(lstSwatches, 1);
    layout->addWidget(ActionToolBar1);
    Components().Add(ActionToolBar1);
    Components().Add(popSwatches);
    lstSwatches->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstSwatches, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { popSwatches->popup(lstSwatches->mapToGlobal(At)); });

    connect(actNew, &QAction::triggered, this, [this] { NewSwatch(); });
    connect(actEdit, &QAction::triggered, this, [this] { FManager->EditSwatch(); });
    connect(actDelete, &QAction::triggered, this, [this] {
        FManager->DeleteSwatch();
        SetAction();
    });
    connect(actHTML, &QAction::triggered, this, [this] { FManager->CopyColorAsHTML(); });
    connect(actClear, &QAction::triggered, this, [this] { ClearSwatches(); });
    connect(actDefault, &QAction::triggered, this, [this] { ResetSwatches(); });
    connect(actLoad, &QAction::triggered, this, [this] { LoadSwatches(); });
    connect(actSave, &QAction::triggered, this, [this] { SaveSwatches(); });
    lstSwatches->OnMouseLeave = [](QObject*) {
        if (AppContext && AppContext->Info)
            AppContext->Info->ClearAll();
    };
    // Built-in pictures serve until ApplyTheme finds a loaded theme.
    SetImages(TThemeManager::BuiltInList(TThemeList::tlSmallToolbar));
}

TfrmSwatches::~TfrmSwatches()
{
    FormDestroy();
}

// Makes an action owned by the panel. The image index travels on the action as a property, where
// SetImages reads it whenever the picture set changes.
QAction* TfrmSwatches::AddAction(const char* Name, const QString& Caption, int Image)
{
    auto* action = new QAction(Caption, this);
    action->setObjectName(QString::fromLatin1(Name));
    action->setProperty("imageIndex", Image);
    Components().Add(action);
    return action;
}

void TfrmSwatches::SetImages(const TPngImageList& Images)
{
    for (QAction* action : {actNew, actEdit, actDelete, actLoad, actSave})
        action->setIcon(Images.Icon(action->property("imageIndex").toInt()));
}

// The default branch serves small thumbnails and also a value outside the six views, so the result
// names an existing action.
QAction* TfrmSwatches::ListTypeAction(TItemType Type) const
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
    default:
        return actSmallThumb;
    }
}

// Must run after construction and before the commands are used. The view type is set first, then
// the manager takes the list by reference and is published in SwatchesMngr; SetAction comes last
// because it asks the manager for its count.
void TfrmSwatches::FormCreate()
{
    TfrmBaseDockable::FormCreate();
    QFont small = ActionToolBar1->font();
    small.setPointSize(1);
    ActionToolBar1->setFont(small);
    ActionToolBar1->setFixedHeight(20);
    FSetting = std::make_unique<TFrmSwatchesSetting>();
    ActionToolBar1->setVisible(FSetting->ShowToolbar);
    TItemType type = FSetting->ListType;
    // A stored number past the last view falls back to small thumbnails; the test relies on
    // itLargeList being the highest of the six.
    if (int(type) > int(TItemType::itLargeList))
        type = TItemType::itSmallThumb;
    SetListType(type);
    FManager = std::make_unique<TSwatchesMngr>(*lstSwatches);
    SwatchesMngr = FManager.get();
    SetPopupMenu(popSwatches);
    SetAction();
}

// Stores the panel's state and releases the manager. The destructor calls it too, so FDestroyed
// turns a second call into nothing, and a panel whose FormCreate never ran has no manager and
// leaves at once. Afterwards Manager() and Setting() have no object to return and must not be
// called.
void TfrmSwatches::FormDestroy()
{
    if (FDestroyed || !FManager)
        return;
    FDestroyed = true;
    // isHidden reports an explicit hide; isVisible would also be false while the whole panel is
    // hidden, and the tool bar would then be stored as off.
    FSetting->ShowToolbar = !ActionToolBar1->isHidden();
    FSetting->ListType = lstSwatches->GetItemType();
    FSetting.reset();
    // Tested before the reset, while the address can still be compared; a pointer to another
    // panel's manager stays.
    if (SwatchesMngr == FManager.get())
        SwatchesMngr = nullptr;
    FManager.reset();
    lstSwatches->OnMouseLeave = nullptr;
}

void TfrmSwatches::SetListType(TItemType Type)
{
    lstSwatches->SetItemType(Type);
    // setChecked does not emit triggered, so this cannot call SetListType again.
    ListTypeAction(Type)->setChecked(true);
}

// Greys the commands that need at least one swatch. Without a manager, as before FormCreate, they
// are disabled as well.
void TfrmSwatches::SetAction()
{
    const bool any = FManager && FManager->Count() > 0;
    for (QAction* action : {actDelete, actEdit, actSave, actClear, actHTML})
        action->setEnabled(any);
}

void TfrmSwatches::ApplyTheme()
{
    if (ThemeMngr && ThemeMngr->Loaded())
        SetImages(ThemeMngr->SmallToolbar);
}

void TfrmSwatches::OnLanguageChanged()
{
    SetAction();
}

TFileRequest TfrmSwatches::OpenRequest() const
{
    TFileRequest request;
    request.Title = Lang.ReadMessage(QStringLiteral("msgOpenSwatches"), QStringLiteral("Open Swatches"));
    request.Kind = TFileDialogKind::fkOpen;
    request.Folder = TPathUtilities::GetSwatchesPath();
    request.DefaultSuffix = QStringLiteral("aco");
    // The extensions stand twice, in the text the user reads and in the patterns that filter; a
    // new format has to go into both, and into the first entry, which joins them all.
    request.Filters = {
        {Lang.ReadMessage(QStringLiteral("msgAllPal"), QStringLiteral("All supported palette files")) +
             QStringLiteral(" (*.aco; *.act; *.pal)"),
         {QStringLiteral("*.aco"), QStringLiteral("*.act"), QStringLiteral("*.pal")}},
        {Lang.ReadMessage(QStringLiteral("msgAco"), QStringLiteral("Swatches")) + QStringLiteral(" (*.aco)"),
         {QStringLiteral("*.aco")}},
        {Lang.ReadMessage(QStringLiteral("msgAct"), QStringLiteral("Adobe Color Table")) + QStringLiteral(" (*.act)"),
         {QStringLiteral("*.act")}},
        {Lang.ReadMessage(QStringLiteral("msgPal"), QStringLiteral("Microsoft Palette File")) +
             QStringLiteral(" (*.pal)"),
         {QStringLiteral("*.pal")}}};
    request.FilterIndex = 1;
    return request;
}

TFileRequest TfrmSwatches::SaveRequest() const
{
    TFileRequest request;
    request.Title = Lang.ReadMessage(QStringLiteral("msgSaveSwatches"), QStringLiteral("Save Swatches"));
    request.Kind = TFileDialogKind::fkSave;
    request.Folder = TPathUtilities::GetSwatchesPath();
    request.DefaultSuffix = QStringLiteral("aco");
    request.FileName = Lang.ReadMessage(QStringLiteral("msgUntitled"), QStringLiteral("Untitled"));
    request.Filters = {
        {Lang.ReadMessage(QStringLiteral("msgAco"), QStringLiteral("Swatches")) + QStringLiteral(" (*.aco)"),
         {QStringLiteral("*.aco")}}};
    return request;
}

void TfrmSwatches::NewSwatch()
{
    if (ColorMngr)
        FManager->NewSwatch(ColorMngr->FGColor());
    SetAction();
}

void TfrmSwatches::ClearSwatches()
{
    // An empty list returns before the question, as there is nothing to lose.
    if (FManager->Count() == 0)
        return;
    if (Confirm("msgClearSwatches", "Delete all swatches?"))
        FManager->ClearSwatches();
    SetAction();
}

void TfrmSwatches::ResetSwatches()
{
    // With no swatches to lose, the defaults load without a question; otherwise only a Yes loads
    // them, and a No leaves the list alone.
    if (FManager->Count() == 0)
        FManager->LoadDefaultSwatches(true);
    else if (Confirm("msgDefaultLoad", "Existing swatches will be lost. Continue?"))
        FManager->LoadDefaultSwatches(true, true);
    SetAction();
}

void TfrmSwatches::LoadSwatches()
{
    if (!DialogService())
        return;
    const std::optional<TFileAnswer> answer = DialogService()->AskFile(OpenRequest());
    // A cancelled dialog gives no answer; of several names only the first is used.
    if (!answer || answer->FileNames.isEmpty())
        return;
    QString fileName = answer->FileNames.front();
    if (!TIOManager::IsFileOK(fileName))
        return;
    // No does not cancel the load: with 12 swatches and the answer No, clear is false and the file
    // is still loaded. An empty list skips the question and also gives false.
    const bool clear = FManager->Count() > 0 && Confirm("msgClearOnLoad", "Clear existing swatches before load?");
    FManager->LoadSwatch(fileName, true, clear);
    SetAction();
}

void TfrmSwatches::SaveSwatches()
{
    if (!DialogService())
        return;
    const std::optional<TFileAnswer> answer = DialogService()->AskFile(SaveRequest());
    if (!answer || answer->FileNames.isEmpty())
        return;
    const QFileInfo chosen(answer->FileNames.front());
    // The last suffix is replaced by .aco, so Autumn.act becomes Autumn.aco, and a name without a
    // suffix gains it.
    const QString fileName = chosen.dir().filePath(chosen.completeBaseName() + QStringLiteral(".aco"));
    // The name may differ from the one picked in the dialog, so an existing file is looked for
    // under the final name.
    if (QFileInfo::exists(fileName)) {
        const QString question = ReplacePlaceholder(
            Lang.ReadMessage(QStringLiteral("msgSaveFile"), QStringLiteral("The file %s already exists. Overwrite?")),
            QStringLiteral("%s"), FileNamePart(fileName));
        if (ShowMessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
            return;
    }
    if (!FManager->SaveSwatch(fileName, ptAco))
        ShowMessageDlg(
            ReplacePlaceholder(Lang.ReadMessage(QStringLiteral("msgErrorSave"), QStringLiteral("Cannot save file %s!")),
                               QStringLiteral("%s"), FileNamePart(fileName)),
            TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

} // namespace velto
