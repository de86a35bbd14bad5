/*
 * Shows the undo steps as a list with a tool bar and menu of six commands, and leaves the history
 * itself to a THistoryManager that the panel owns. The subjects notify the manager, not the panel;
 * StepsChanged rebuilds the list from the manager's steps, and FOnItemSelected leads to SetAction,
 * which enables the commands. List clicks and the five history commands go the other way, straight
 * into the manager. It lives from FormCreate to FormDestroy, so those commands may run only
 * between the two.
 */
#include "Workspace/FormHistory.h"

#include "Model/ObserverBase.h"
#include "Workspace/AppContext.h"
#include "Workspace/MainWindowSeam.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace velto {

namespace {

// The panel's commands in the small tool-bar images.
constexpr int ImageClear = 1;
constexpr int ImagePreferences = 2;
constexpr int ImageUndoAll = 14;
constexpr int ImageUndo = 15;
constexpr int ImageRedo = 16;
constexpr int ImageRedoAll = 17;
// Preferences' "History" page.
const QString HistoryCategory = QStringLiteral("7");

// What the manager follows: window and frame selection, closing windows, the workspace.
std::vector<TSubject*> HistorySubjects()
{
    if (!SubjectMngr)
        return {};
    return {SubjectMngr->FWindowSelected.get(), SubjectMngr->FWindowClosed.get(), SubjectMngr->FImageSelected.get(),
            SubjectMngr->FWorkspaceChanged.get()};
}

} // namespace

// The image list is kept as a plain pointer and read again at each BitmapRedraw, so it must
// outlive the item. A null one gives an item without an icon.
TGDIListItemHistory::TGDIListItemHistory(int Idx, const TPngImageList* ImgList, QString Section, QString Key)
    : FIdx(Idx), FImgList(ImgList), FSection(std::move(Section)), FKey(std::move(Key))
{
}

void TGDIListItemHistory::BitmapRedraw()
{
    if (FBitmap.IsNull())
        return;
    // Cleared before the icon is looked up, so a step without an image ends up blank instead of
    // keeping the old picture.
    FBitmap.Fill(0);
    const QImage icon = FImgList ? FImgList->Image(FIdx) : QImage();
    if (icon.isNull())
        return;
    const TGPBitmap argb(icon.convertToFormat(QImage::Format_ARGB32));
    TGPGraphics canvas(FBitmap);
    canvas.DrawImage(argb, 1, 1);
}

TfrmHistory::TfrmHistory(QWidget* parent) : TfrmBaseDockable(QStringLiteral("frmHistory"), parent)
{
    setWindowTitle(QStringLiteral("History"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ActionToolBar = new QToolBar(this);
    ActionToolBar->setObjectName(QStringLiteral("ActionToolBar"));
    lstHistory = new TGDIList(this);
    lstHistory->setObjectName(QStringLiteral("lstHistory"));
    lstHistory->SetItemType(TItemType::itSmallList);
    lstHistory->SetScrollDir(TScrollDirection::sdVert);
    popHistory = new QMenu(this);
    popHistory->setObjectName(QStringLiteral("popHistory"));
    actUndo = AddAction("actUndo", QStringLiteral("Undo"), ImageUndo);
    actRedo = AddAction("actRedo", QStringLiteral("Redo"), ImageRedo);
    actUndoAll = AddAction("actUndoAll", QStringLiteral("Undo All"), ImageUndoAll);
    actRedoAll = AddAction("actRedoAll", QStringLiteral("Redo All"), ImageRedoAll);
    actClear = AddAction("actClear", QStringLiteral("Clear History"), ImageClear);
    actPreferences = AddAction("actPreferences", QStringLiteral("Preferences..."), ImagePreferences);
    const std::vector<std::vector<QAction*>> groups = {
        {actUndo, actRedo}, {actUndoAll, actRedoAll}, {actClear}, {actPreferences}};
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) {
            popHistory->addSeparator();
            ActionToolBar->addSeparator();
        }
        for (QAction* action : groups[i]) {
            popHistory->addAction(action);
            ActionToolBar->addAction(action);
        }
    }
    layout->addWidget(ActionToolBar);
    layout->addWidget(lstHistory, 1);
    lstHistory->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstHistory, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popHistory->popup(lstHistory->mapToGlobal(at)); });
    Components().Add(ActionToolBar);
    Components().Add(popHistory);
    connect(actUndo, &QAction::triggered, this, [this] { FManager->Undo(); });
    connect(actRedo, &QAction::triggered, this, [this] { FManager->Redo(); });
    connect(actUndoAll, &QAction::triggered, this, [this] { FManager->UndoAll(); });
    connect(actRedoAll, &QAction::triggered, this, [this] { FManager->RedoAll(); });
    connect(actClear, &QAction::triggered, this, [this] { FManager->Clear(); });
    connect(actPreferences, &QAction::triggered, this, [] {
        if (AppContext)
            AppContext->MainWindow().ShowPreferences(HistoryCategory);
    });
    SetImages(TThemeManager::BuiltInList(TThemeList::tlSmallToolbar));
}

TfrmHistory::~TfrmHistory()
{
    FormDestroy();
}

QAction* TfrmHistory::AddAction(const char* name, const QString& caption, int image)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    // Kept on the action so that SetImages can pick the icon again by index when a theme brings
    // another image list.
    action->setProperty("imageIndex", image);
    Components().Add(action);
    return action;
}

void TfrmHistory::SetImages(const TPngImageList& Images)
{
    for (QAction* action : {actUndo, actRedo, actUndoAll, actRedoAll, actClear, actPreferences})
        action->setIcon(Images.Icon(action->property("imageIndex").toInt()));
}

void TfrmHistory::FormCreate()
{
    TfrmBaseDockable::FormCreate();
    QFont small = ActionToolBar->font();
    small.setPointSize(1);
    ActionToolBar->setFont(small);
    ActionToolBar->setFixedHeight(20);
    // Icon-only buttons without padding, so that every command fits a narrow panel.
    ActionToolBar->setIconSize(QSize(16, 16));
    ActionToolBar->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; margin: 0px; }"));
    FSetting = std::make_unique<TFrmHistorySetting>();
    ActionToolBar->setVisible(FSetting->ShowToolbar);
    // The path must be set before the sweep, which takes no path of its own. The sweep is skipped
    // beside another running instance, which may still be using files there.
    THistoryFolder::SetPath(FSetting->GetPath());
    if (AppContext && AppContext->MainWindow().IsOnlyInstance())
        THistoryFolder::RemoveLeftovers();
    // Needs FSetting to exist already. The panel passes itself as the view, so the manager can
    // call StepsChanged.
    FManager = std::make_unique<THistoryManager>(this, TThemeManager::BuiltInList(TThemeList::tlTools), *FSetting);
    HistoryMngr = FManager.get();
    FManager->FOnItemSelected = [this] { SetAction(); };
    lstHistory->OnItemClicked = [this](QObject*, int Index, Qt::MouseButton Button) {
        // Other buttons do not move in the history, so a right click just opens the menu.
        if (Button == Qt::LeftButton)
            FManager->ItemClicked(Index);
    };
    for (TSubject* subject : HistorySubjects())
        subject->Attach(FManager.get());
    SetAction();
}

void TfrmHistory::FormDestroy()
{
    // The destructor calls this again after an earlier FormDestroy, and a panel that never ran
    // FormCreate has nothing to undo. Past this check FSetting exists too, since FormCreate makes
    // it before the manager.
    if (FDestroyed || !FManager)
        return;
    FDestroyed = true;
    for (TSubject* subject : HistorySubjects())
        subject->Detach(FManager.get());
    lstHistory->OnItemClicked = nullptr;
    if (HistoryMngr == FManager.get())
        HistoryMngr = nullptr;
    // Goes before FSetting, which the manager was built with.
    FManager.reset();
    // isHidden reports the tool bar's own state; isVisible would be false whenever the whole panel
    // is not showing, and the bar would be saved as switched off.
    FSetting->ShowToolbar.Set(!ActionToolBar->isHidden());
    FSetting.reset();
}

void TfrmHistory::SetAction()
{
    // Works without a manager too, and then disables the five history commands. The two All
    // commands copy the state of Undo and Redo, so those are set first.
    const int count = FManager ? FManager->GetCount() : 0;
    actClear->setEnabled(count > 0);
    actUndo->setEnabled(FManager && FManager->HasUndo());
    actRedo->setEnabled(FManager && FManager->HasRedo());
    actUndoAll->setEnabled(actUndo->isEnabled());
    actRedoAll->setEnabled(actRedo->isEnabled());
}

void TfrmHistory::ApplyTheme()
{
    // Until a theme is loaded, the built-in images from the constructor stay.
    if (ThemeMngr && ThemeMngr->Loaded())
        SetImages(ThemeMngr->SmallToolbar);
}

void TfrmHistory::OnLanguageChanged()
{
    if (FManager)
        FManager->UpdateNames();
}

void TfrmHistory::StepsChanged(THistoryScroll Scroll)
{
    // FManager is null while the manager is being constructed and while reset destroys it, so a
    // call from inside either does nothing.
    if (!FManager)
        return;
    lstHistory->ClearBatch();
    const auto& steps = FManager->Steps();
    // Items are added in step order, one for each step, so a list index is also a step index for
    // ItemClicked and SelectedIndex.
    for (size_t i = 0; i < steps.size(); ++i) {
        auto item = std::make_unique<TGDIListItemHistory>(THistoryManager::GetImageIndex(steps[i].Key),
                                                          &FManager->Images(), steps[i].Section, steps[i].Key);
        item->SetCaption(FManager->Caption(int(i)));
        lstHistory->AddBatch(std::move(item));
    }
    lstHistory->ResizeAllItems();
    if (TGDIListItem* selected = lstHistory->GetItem(FManager->SelectedIndex()))
        lstHistory->Select(selected);
    // Scrolling comes after the selection, because hsSelected and hsSelectedEnd look for the
    // selected item.
    switch (Scroll) {
    case THistoryScroll::hsStart:
        lstHistory->ScrollToStart();
        break;
    case THistoryScroll::hsEnd:
        lstHistory->ScrollToEnd();
        break;
    case THistoryScroll::hsSelected:
        lstHistory->ScrollToFirstSelected();
        break;
    case THistoryScroll::hsSelectedEnd:
        lstHistory->ScrollToFirstSelectedEnd();
        break;
    case THistoryScroll::hsNone:
        break;
    }
    lstHistory->DrawItems();
}

} // namespace velto
