/*
 * Browses folders in a tree and shows the files of the current one as thumbnails, whose selection
 * feeds the open, import, library and batch commands. SetPath moves the tree's current index; that
 * signal reaches lstFoldersChange, which has ShowContent replace the running filler with one for
 * the new folder. Until the first show there is no folder model: the path waits in FPendingPath
 * and ShowContent does nothing. FSetting holds the stored options, while the FShow and FThumb
 * fields hold those last applied, so ApplySettings can tell whether a refill is needed.
 */
#include "Batch/Widgets/FormExplorer.h"

#include "Batch/Widgets/BatchCommands.h"
#include "Batch/Widgets/FormIconCustomization.h"
#include "Batch/Widgets/FormResEditor.h"

#include "Formats/IOManager.h"
#include "Model/GDIColors.h"
#include "Platform/FileManagerLink.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/DragSeam.h"
#include "Workspace/ImageManager.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/SelectionManager.h"

#include <QAction>
#include <QBoxLayout>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>

namespace velto {

// Set by FormCreate and cleared by the destructor, so it is null while no explorer exists.
TfrmExplorer* frmExplorer = nullptr;

namespace {

// The position in the list is appended, giving FavoriteDir0, FavoriteDir1 and so on.
const QString FavoriteKey = QStringLiteral("FavoriteDir");
// Preferences' "Explorer" page.
const QString ExplorerCategory = QStringLiteral("6");

// Types that ImportAs accepts; pmFilesPopup enables the three import actions by the same list, so
// the two stay in step.
const std::vector<TFileTypes> PictureTypes = {ftBmp,       ftJpg,  ftPng, ftGif, ftJpg2000,
                                              ftJpg2000CS, ftTiff, ftXpm, ftApng};
// A selected file of one of these types enables batch extraction.
const std::vector<TFileTypes> BinaryTypes = {ftMacBinary, ftAppleSingle, ftAppleDouble,
                                             ftRawRes,    ftWin16Binary, ftWin32Binary};

bool OneOf(TFileTypes Type, const std::vector<TFileTypes>& Types)
{
    return std::find(Types.begin(), Types.end(), Type) != Types.end();
}

// An unknown name gives -1, the same value AddAction uses for an action without a picture.
int ToolbarImage(const char* Name)
{
    return TThemeManager::Names(TThemeList::tlToolbar).indexOf(QString::fromLatin1(Name));
}

} // namespace

TFrmExplorerSetting::TFrmExplorerSetting()
    : TSetting(QStringLiteral("FormExplorer")), Path(this, "Path", TPathUtilities::GetImageObjectsPath())
{
    // The ordinary keys were read as they were declared.
    LoadFavorites();
}

TFrmExplorerSetting::~TFrmExplorerSetting()
{
    // Favourites added or removed during the session are plain list changes; they are written to
    // the store here.
    StoreFavorites();
    Save();
    UpdateFile();
}

// The stored size may lie outside the limits. The list uses this clamped value, while Options
// hands out the stored one.
int TFrmExplorerSetting::ClampedThumbSize() const
{
    return std::clamp<int>(ThumbSize, MinThumbSize, MaxThumbSize);
}

void TFrmExplorerSetting::LoadFavorites()
{
    const TIniFile* store = Store();
    if (!store)
        return;
    for (int i = 0; i < MaxFavorites; ++i) {
        const QString value = store->ReadString(SectionName(), FavoriteKey + QString::number(i), QString());
        // The first empty entry ends the list, so with keys 0, 1 and 3 present only two favourites
        // are read. StoreFavorites therefore numbers them without gaps.
        if (value.isEmpty())
            break;
        Favorites.append(value);
    }
}

void TFrmExplorerSetting::StoreFavorites()
{
    TIniFile* store = Store();
    if (!store)
        return;
    // The section is written anew: its other keys first, then the list, so that no
    // higher-numbered favourite of an earlier run is left behind.
    static const QRegularExpression numbered(QStringLiteral("^FavoriteDir\\d+$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The other keys must be copied before EraseSection, which removes them too. The pattern
    // ignores case and needs at least one digit, so a key named just "FavoriteDir" is kept.
    std::vector<std::pair<QString, QString>> kept;
    for (const QString& key : store->ReadSection(SectionName()))
        if (!numbered.match(key).hasMatch())
            kept.emplace_back(key, store->ReadString(SectionName(), key, QString()));
    store->EraseSection(SectionName());
    for (const auto& [key, value] : kept)
        store->WriteString(SectionName(), key, value);
    for (int i = 0; i < Favorites.size(); ++i)
        store->WriteString(SectionName(), FavoriteKey + QString::number(i), Favorites[i]);
}

// Builds the widgets, actions and menus only. FormCreate adds the settings and the first show adds
// the folder model, so code here must not rely on either.
TfrmExplorer::TfrmExplorer(QWidget* Parent) : TfrmBaseDockable(QStringLiteral("frmExplorer"), Parent)
{
    setWindowTitle(QStringLiteral("Explorer"));
    FLayout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->setSpacing(0);
    ActionToolBar1 = new QToolBar(this);
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ActionToolBar1->setIconSize(QSize(16, 16));
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    lstFolders = new QTreeView(Splitter1);
    lstFolders->setObjectName(QStringLiteral("lstFolders"));
    lstFolders->setHeaderHidden(true);
    lstFolders->setMinimumSize(1, 1);
    lstFolders->setAutoScroll(true);
    // Deep folders scroll sideways rather than lose their names.
    lstFolders->header()->setStretchLastSection(false);
    lstFolders->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lstFiles = new TGDIList(Splitter1);
    lstFiles->setObjectName(ExplorerFileListName);
    lstFiles->setMinimumSize(1, 1);
    Splitter1->addWidget(lstFolders);
    Splitter1->addWidget(lstFiles);
    Splitter1->setStretchFactor(1, 1);
    // The label is a child of the file list and lies over it outside any layout, so resizeEvent
    // and EndFill have to set its geometry by hand.
    pnlEmpty = new QLabel(QStringLiteral("No images in folder"), lstFiles);
    pnlEmpty->setObjectName(QStringLiteral("pnlEmpty"));
    pnlEmpty->setAlignment(Qt::AlignCenter);
    pnlEmpty->hide();
    FLayout->addWidget(ActionToolBar1);
    FLayout->addWidget(Splitter1, 1);

    actUp = AddAction("actUp", QStringLiteral("Up"), QStringLiteral("Up"), "FOLDERUP");
    actRefresh = AddAction("actRefresh", QStringLiteral("Refresh"), QStringLiteral("Refresh"), "REFRESH");
    actNames = AddAction("actNames", QStringLiteral("Names"), QStringLiteral("Show/hide file names"), "FILENAME");
    actNames->setCheckable(true);
    actFavorites =
        AddAction("actFavorites", QStringLiteral("Favorites"), QStringLiteral("Favorite folders"), "FAVORITE");
    actAddFavorite = AddAction("actAddFavorite", QStringLiteral("Add current folder to favorites"), QString(), nullptr);
    actDelFavorite =
        AddAction("actDelFavorite", QStringLiteral("Delete current folder from favorites"), QString(), nullptr);
    actObjectPacks = AddAction("actObjectPacks", QStringLiteral("Purchase Image Objects"),
                               QStringLiteral("Purchase Image Objects"), "DOWNLOAD");
    actHome = AddAction("actHome", QStringLiteral("Home"), QStringLiteral("Home"), "HOME");
    actOpen = AddAction("actOpen", QStringLiteral("Open"), QString(), "OPEN");
    // The file manager is the desktop's, reached without building a command line.
    actOpenInExplorer = AddAction("actOpenInExplorer", QStringLiteral("Open In File Manager"), QString(), nullptr);
    actBatchIcon = AddAction("actBatchIcon", QStringLiteral("Batch Create Icons or Cursors..."), QString(), nullptr);
    actBatchImage = AddAction("actBatchImage", QStringLiteral("Batch Create Images..."), QString(), nullptr);
    actBatchExtract =
        AddAction("actBatchExtract", QStringLiteral("Batch Extract  Icons or Cursors..."), QString(), nullptr);
    actCreateIcl = AddAction("actCreateIcl", QStringLiteral("Create icon library from icons..."), QString(), nullptr);
    actCreateCul =
        AddAction("actCreateCul", QStringLiteral("Create cursor library from cursors..."), QString(), nullptr);
    actImgToWinIco =
        AddAction("actImgToWinIco", QStringLiteral("Create Windows icon from image"), QString(), "WINDOWS");
    actImgToMacIco =
        AddAction("actImgToMacIco", QStringLiteral("Create Macintosh icon from image"), QString(), "MACINTOSH");
    actImgToCur = AddAction("actImgToCur", QStringLiteral("Create cursor from image"), QString(), "CURSOR");
    actCustomize = AddAction("actCustomize", QStringLiteral("Customize Folder Icon..."), QString(), "CUSTOMIZE");
    actPreferences = AddAction("actPreferences", QStringLiteral("Preferences..."), QString(), "PREFERENCES");

    for (QAction* action : {actUp, actRefresh, actNames})
        ActionToolBar1->addAction(action);
    ActionToolBar1->addSeparator();
    for (QAction* action : {actObjectPacks, actHome, actFavorites})
        ActionToolBar1->addAction(action);

    pmFavorites = new QMenu(this);
    pmFavorites->setObjectName(QStringLiteral("pmFavorites"));
    // These two actions and the separator are the fixed head of the menu. FillFavoritesMenu
    // deletes everything from index 3 on, so another fixed entry here needs that index raised.
    pmFavorites->addAction(actAddFavorite);
    pmFavorites->addAction(actDelFavorite);
    pmFavorites->addSeparator();

    pmFiles = new QMenu(this);
    pmFiles->setObjectName(QStringLiteral("pmFiles"));
    const std::vector<std::vector<QAction*>> groups = {{actOpen, actOpenInExplorer},
                                                       {actBatchIcon, actBatchImage, actBatchExtract},
                                                       {actCreateIcl, actCreateCul},
                                                       {actImgToWinIco, actImgToMacIco, actImgToCur},
                                                       {actCustomize},
                                                       {actPreferences}};
    for (size_t i = 0; i < groups.size(); ++i) {
        if (i > 0)
            pmFiles->addSeparator();
        for (QAction* action : groups[i])
            pmFiles->addAction(action);
    }
    Components().Add(ActionToolBar1);
    Components().Add(pmFavorites);
    Components().Add(pmFiles);
    // The built-in pictures serve until ApplyTheme finds a loaded theme.
    SetImages(TThemeManager::BuiltInList(TThemeList::tlToolbar));

    connect(actUp, &QAction::triggered, this, [this] {
        const QString current = GetPath();
        if (!current.isEmpty())
            SelectFolder(TPathUtilities::GetParentDirectory(current));
    });
    connect(actHome, &QAction::triggered, this, [this] {
        SelectFolder(TPathUtilities::GetImageObjectsPath());
        if (lstFolders->currentIndex().isValid())
            lstFolders->expand(lstFolders->currentIndex());
    });
    connect(actRefresh, &QAction::triggered, this, [this] {
        // The path is read first because the rebuilt tree starts without a current folder.
        const QString current = GetPath();
        if (FActivated) {
            // With AllowFill off, the selection signals raised by the rebuild start no fills; the
            // single ShowContent below loads the folder. If that folder has disappeared, SetPath
            // selects nothing and the list is emptied.
            const bool allow = std::exchange(AllowFill, false);
            BuildTree();
            SetPath(current);
            AllowFill = allow;
        }
        ShowContent(GetPath());
    });
    connect(actNames, &QAction::triggered, this, [this] {
        FShowNames = !FShowNames;
        FSetting->ShowText = FShowNames;
        // A click has already toggled the checkable action, so its mark is set again from
        // FShowNames, which is the value that counts.
        actNames->setChecked(FShowNames);
        TCustomItemHelper(lstFiles).ShowText(FShowNames);
    });
    connect(actFavorites, &QAction::triggered, this, [this] {
        // The entries are made anew before each popup, so changes to the favourites need no menu
        // update of their own.
        FillFavoritesMenu();
        pmFavorites->popup(QCursor::pos());
    });
    connect(actAddFavorite, &QAction::triggered, this, [this] { AddFavorite(GetPath()); });
    connect(actDelFavorite, &QAction::triggered, this, [this] { DelFavorite(GetPath()); });
    connect(actObjectPacks, &QAction::triggered, this, [] {
        if (AppContext)
            AppContext->MainWindow().ExecuteAction(QStringLiteral("actObjectPacks"));
    });
    connect(actOpen, &QAction::triggered, this, [this] { lstFilesDblClick(); });
    connect(actOpenInExplorer, &QAction::triggered, this, [this] { OpenInFileManager(); });
    connect(actImgToWinIco, &QAction::triggered, this, [this] { ImportAs(0); });
    connect(actImgToMacIco, &QAction::triggered, this, [this] { ImportAs(1); });
    connect(actImgToCur, &QAction::triggered, this, [this] { ImportAs(2); });
    connect(actPreferences, &QAction::triggered, this, [] {
        if (AppContext)
            AppContext->MainWindow().ShowPreferences(ExplorerCategory);
    });
    connect(actCreateIcl, &QAction::triggered, this, [this] { CreateLibrary(rtIcon); });
    connect(actCreateCul, &QAction::triggered, this, [this] { CreateLibrary(rtCursor); });
    // The batch jobs start with the selected files, their open dialog in this folder.
    const std::pair<QAction*, TBatchJob> jobs[] = {{actBatchIcon, TBatchJob::bjIcon},
                                                   {actBatchImage, TBatchJob::bjImage},
                                                   {actBatchExtract, TBatchJob::bjExtract}};
    for (const auto& [action, job] : jobs)
        connect(action, &QAction::triggered, this,
                [this, job = job] { ShowBatchDialog(job, SelectedFiles(), GetPath()); });
    connect(actCustomize, &QAction::triggered, this, [this] {
        const QString folder = CustomizeFolder();
        // An empty folder means that the first selected item is a file, which has no folder icon
        // to customize.
        if (folder.isEmpty())
            return;
        std::unique_ptr<TfrmIconCustomization> dialog(CreateForm<TfrmIconCustomization>());
        dialog->SetFolder(folder);
        dialog->ShowModal();
    });

    lstFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        // The actions are enabled for the current selection before the menu appears.
        pmFilesPopup();
        pmFiles->popup(lstFiles->mapToGlobal(At));
    });
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });
}

TfrmExplorer::~TfrmExplorer()
{
    if (!FDestroyed) {
        FDestroyed = true;
        StopShowContent();
        // Stopped workers may still be running. The form waits for them here, so that no thread
        // object is destroyed while its thread runs.
        ReapStopped(true);
        if (FSetting) {
            // Before the first show the path may be empty because the stored folder could not be
            // found; the stored value is then left as it is.
            if (FActivated)
                FSetting->Path = GetPath();
            StoreTreeSize();
            FSetting->ShowText = FShowNames;
        }
        // Destroying the settings writes them out, so every value above has to be set before this.
        FSetting.reset();
    }
    // The pointers are cleared only while they name this form, so one registered later keeps its
    // place.
    if (AppContext && AppContext->Explorer == this)
        AppContext->Explorer = nullptr;
    if (frmExplorer == this)
        frmExplorer = nullptr;
}

QAction* TfrmExplorer::AddAction(const char* Name, const QString& Caption, const QString& Hint, const char* Image)
{
    auto* action = new QAction(Caption, this);
    action->setObjectName(QString::fromLatin1(Name));
    if (!Hint.isEmpty())
        action->setToolTip(Hint);
    // The index is kept on the action so that SetImages can fetch its icon again from another
    // image list.
    action->setProperty("imageIndex", Image ? ToolbarImage(Image) : -1);
    Components().Add(action);
    return action;
}

QAction* TfrmExplorer::FindAction(const QString& Name) const
{
    // Only direct children are searched. The favourites in the menu belong to pmFavorites and are
    // not found here.
    return findChild<QAction*>(Name, Qt::FindDirectChildrenOnly);
}

void TfrmExplorer::SetImages(const TPngImageList& Images)
{
    for (QAction* action : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int index = action->property("imageIndex").toInt();
        if (index >= 0)
            action->setIcon(Images.Icon(index));
    }
}

void TfrmExplorer::ApplyTheme()
{
    // Without a loaded theme the icons already set stay in place.
    if (ThemeMngr && ThemeMngr->Loaded())
        SetImages(ThemeMngr->Toolbar);
}

void TfrmExplorer::FormCreate()
{
    TfrmBaseDockable::FormCreate();
    frmExplorer = this;
    if (AppContext)
        AppContext->Explorer = this;
    lstFiles->SetItemType(TItemType::itCustom);
    lstFiles->SetSelectionType(TSelectionType::stMultipple);
    lstFiles->SetItemDistance(10);
    lstFiles->SetBGColor(TGDIColors::Window());
    lstFiles->SetShowTextAsHint(false);
    lstFiles->SetCanDrag(false);
    lstFiles->SetCanDragExternal(true);
    lstFiles->SetAlwaysShowScrollbar(true);
    lstFiles->OnItemDblClicked = [this](QObject*) { lstFilesDblClick(); };
    FSetting = std::make_unique<TFrmExplorerSetting>();
    // No model exists yet, so this only fills FPendingPath, and the ShowContent that ApplySettings
    // may call returns at once. Reading the folder is left to showEvent.
    SetPath(FSetting->Path);
    lstFolders->setVisible(FSetting->ShowTreeView);
    ActionToolBar1->setVisible(FSetting->ShowToolbar);
    ApplySettings(false);
}

void TfrmExplorer::FormClose(TCloseAction& Action)
{
    TfrmBaseDockable::FormClose(Action);
    // This does not wait for the worker; if it is still running it stays in FStopped until a later
    // reap or the destructor.
    StopShowContent();
}

void TfrmExplorer::BuildTree()
{
    auto* model = new QFileSystemModel(this);
    // Changes on disk are not followed, which is why actRefresh builds a whole new model.
    model->setOption(QFileSystemModel::DontWatchForChanges);
    model->setReadOnly(true);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model->setRootPath(QStringLiteral("/"));
    // FFolderModel has to name the new model before any selection signal, because GetPath reads
    // it. The old model is deleted at the end, when the view no longer uses it.
    QFileSystemModel* old = std::exchange(FFolderModel, model);
    lstFolders->setModel(model);
    // Of the model's columns only the name is shown; size, type and date are hidden.
    for (int column = 1; column < model->columnCount(); ++column)
        lstFolders->setColumnHidden(column, true);
    // Setting a model gives the view a new selection model, so this connection is needed after
    // every rebuild.
    connect(lstFolders->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { lstFoldersChange(); });
    // Folders are read and sorted in the background: the selected one is kept in view
    // as they come and once they are in order.
    connect(model, &QFileSystemModel::directoryLoaded, this, [this] { ScrollToCurrentFolder(); });
    connect(model, &QFileSystemModel::layoutChanged, this, [this] { ScrollToCurrentFolder(); });
    delete old;
}

void TfrmExplorer::showEvent(QShowEvent* Event)
{
    TfrmBaseDockable::showEvent(Event);
    Layout();
    // A show that comes before FormCreate finds no settings; the tree is then built on a later
    // show.
    if (FActivated || !FSetting)
        return;
    FActivated = true;
    BuildTree();
    SetPath(FSetting->Path);
    // Fills are allowed once the path is set. The direct ShowContent call loads the folder without
    // depending on a change signal.
    AllowFill = true;
    ShowContent(GetPath());
}

void TfrmExplorer::resizeEvent(QResizeEvent* Event)
{
    TfrmBaseDockable::resizeEvent(Event);
    Layout();
    // The label takes the top of the list, at most 40 pixels: a list 300 high gives 40, one 25
    // high gives 25.
    pnlEmpty->setGeometry(0, 0, lstFiles->width(), std::min(lstFiles->height(), 40));
}

// Empty when a model exists but no folder is current. Callers have to expect that.
QString TfrmExplorer::GetPath() const
{
    if (FFolderModel) {
        const QModelIndex current = lstFolders->currentIndex();
        return current.isValid() ? FFolderModel->filePath(current) : QString();
    }
    return FPendingPath;
}

void TfrmExplorer::SetPath(const QString& Path)
{
    // An empty path, a missing folder or a plain file changes nothing, so the current folder stays
    // selected.
    if (Path.isEmpty() || !QFileInfo(Path).isDir())
        return;
    // The path becomes absolute and clean, so "/a/b/../c/" is looked up as "/a/c".
    const QString folder = QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
    if (!FFolderModel) {
        FPendingPath = folder;
        return;
    }
    const QModelIndex index = FFolderModel->index(folder);
    if (!index.isValid())
        return;
    // The parents are opened first so that the row exists on screen when it is scrolled to.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        lstFolders->expand(parent);
    // This is what loads the folder: the change signal runs lstFoldersChange before the call
    // returns.
    lstFolders->setCurrentIndex(index);
    ScrollToCurrentFolder();
}

void TfrmExplorer::ScrollToCurrentFolder()
{
    const QModelIndex index = lstFolders->currentIndex();
    if (!index.isValid())
        return;
    // Vertical scrolling comes first, as the row's rectangle is measured afterwards and relative
    // to the viewport.
    lstFolders->scrollTo(index);
    // Sideways, the folder's name is brought into view, its start first.
    const QRect row = lstFolders->visualRect(index);
    const int width = lstFolders->viewport()->width();
    const int right = row.left() + lstFolders->sizeHintForIndex(index).width();
    // In a viewport 200 wide, a name from 150 to 290 gives a shift of 90. One from 50 to 350 would
    // need 150 but is held to 50, which puts its start at the left edge. One starting at -30 gives
    // -30 and scrolls back.
    int shift = std::max(0, right - width);
    shift = std::min(shift, row.left());
    if (row.left() < 0)
        shift = row.left();
    QScrollBar* bar = lstFolders->horizontalScrollBar();
    bar->setValue(bar->value() + shift);
}

void TfrmExplorer::SelectFolder(const QString& Folder)
{
    SetPath(Folder);
}

QObject* TfrmExplorer::FileList() const
{
    return lstFiles;
}

void TfrmExplorer::lstFoldersChange()
{
    if (FIgnoreChange) {
        // The flag is cleared before SetPath, which raises this signal again. The second pass then
        // finds the path equal to OldPath and starts no fill.
        FIgnoreChange = false;
        SetPath(OldPath);
        return;
    }
    const QString path = GetPath();
    // OldPath is the folder last given to ShowContent, so returning to it does not load it again.
    if (path != OldPath)
        ShowContent(path);
}

// Erasing an entry frees its thread object, so only finished ones are erased. Without Wait the
// call never blocks and leaves running workers for a later pass; with Wait the list ends up empty.
void TfrmExplorer::ReapStopped(bool Wait)
{
    for (auto it = FStopped.begin(); it != FStopped.end();) {
        if (Wait)
            (*it)->wait();
        if ((*it)->isFinished())
            it = FStopped.erase(it);
        else
            ++it;
    }
}

void TfrmExplorer::StopShowContent()
{
    if (!FFiller)
        return;
    // The worker's results are queued to the filler, so it can go before the worker
    // ends; the worker is freed once it finished.
    if (std::unique_ptr<TListFillerThread> thread = FFiller->Release())
        FStopped.push_back(std::move(thread));
    FFiller.reset();
    ReapStopped(false);
}

void TfrmExplorer::ShowContent(const QString& Path)
{
    // This gate keeps the tree's signals from starting fills before the first show and during a
    // refresh.
    if (!FActivated || !AllowFill)
        return;
    try {
        // The old filler goes before the list is cleared, or its late results could land among the
        // new folder's items.
        StopShowContent();
        pnlEmpty->hide();
        lstFiles->Clear();
        // Recorded for an empty path too, so choosing the previous folder again counts as a
        // change.
        OldPath = Path;
        if (Path.isEmpty())
            return;
        auto filler = std::make_unique<TExplorerListFiller>();
        filler->FPath = Path;
        // The filler gets its own copy of the applied options, so later changes to the settings do
        // not reach a fill under way.
        filler->FShowText = FShowNames;
        filler->ShowDir = FShowDir;
        filler->ShowImg = FShowImg;
        filler->ShowRes = FShowRes;
        filler->FBGColor = FThumbColor;
        // The handler is set and the filler stored before Fill starts, so a fill that ends at once
        // is still reported and StopShowContent can reach it.
        filler->OnFillEnded = [this](QObject*) { EndFill(); };
        FFiller = std::move(filler);
        FFiller->Fill(lstFiles);
    } catch (...) {
    }
}

void TfrmExplorer::EndFill()
{
    // The list may have been resized since the last resizeEvent of the form, for instance by the
    // splitter, so the geometry is taken afresh.
    pnlEmpty->setGeometry(0, 0, lstFiles->width(), std::min(lstFiles->height(), 40));
    pnlEmpty->setVisible(lstFiles->GetCount() == 0);
    if (pnlEmpty->isVisible())
        pnlEmpty->raise();
}

TExplorerOptions TfrmExplorer::Options() const
{
    TExplorerOptions options;
    if (!FSetting)
        return options;
    options.ShowDir = FSetting->ShowDir;
    options.ShowImg = FSetting->ShowImg;
    options.ShowRes = FSetting->ShowRes;
    options.ThumbSize = FSetting->ThumbSize;
    options.ShowText = FSetting->ShowText;
    options.ThumbBKColor = FSetting->ThumbBKColor;
    return options;
}

// Writes the settings only. The view follows when ApplySettings compares them with the applied
// values.
void TfrmExplorer::SetOptions(const TExplorerOptions& Options)
{
    if (!FSetting)
        return;
    FSetting->ShowDir = Options.ShowDir;
    FSetting->ShowImg = Options.ShowImg;
    FSetting->ShowRes = Options.ShowRes;
    FSetting->ThumbSize = Options.ThumbSize;
    FSetting->ShowText = Options.ShowText;
    FSetting->ThumbBKColor = Options.ThumbBKColor;
}

void TfrmExplorer::ApplySettings(bool Force)
{
    if (!FSetting)
        return;
    const int size = FSetting->ClampedThumbSize();
    // The comparison has to come before the assignments below, which make both sides equal. The
    // names option is left out on purpose of the test, since showing or hiding text needs no new
    // thumbnails.
    const bool changed = size != FThumbSize || FSetting->ShowDir != FShowDir || FSetting->ShowImg != FShowImg ||
                         FSetting->ShowRes != FShowRes || FSetting->ThumbBKColor != FThumbColor;
    FThumbSize = size;
    FShowDir = FSetting->ShowDir;
    FShowImg = FSetting->ShowImg;
    FShowRes = FSetting->ShowRes;
    FThumbColor = FSetting->ThumbBKColor;
    FShowNames = FSetting->ShowText;
    actNames->setChecked(FShowNames);
    lstFiles->SetCustomItemWidth(FThumbSize);
    // Names need 15 more pixels: a size of 64 gives items of 64 by 79 with names and 64 by 64
    // without.
    lstFiles->SetCustomItemHeight(FShowNames ? FThumbSize + 15 : FThumbSize);
    if (Force || changed)
        ShowContent(GetPath());
    else
        TCustomItemHelper(lstFiles).ShowText(FShowNames);
}

bool TfrmExplorer::IsVertical() const
{
    // A square form counts as horizontal, because 300 < 300 is false.
    return width() < height();
}

void TfrmExplorer::Layout()
{
    if (!FSetting)
        return;
    const bool vertical = IsVertical();
    // Every resize comes here, but the parts are rearranged only when the orientation flips.
    // Otherwise the stored size would override the splitter during ordinary resizing.
    if (FLaidOut && vertical == FLayoutVertical)
        return;
    FLaidOut = true;
    FLayoutVertical = vertical;
    // While the parts are rearranged, splitterMoved must not reach Splitter1Moved, which would
    // store a passing size as the user's choice.
    const QSignalBlocker block(Splitter1);
    if (vertical) {
        FLayout->setDirection(QBoxLayout::TopToBottom);
        ActionToolBar1->setOrientation(Qt::Horizontal);
        // The other orientation left the toolbar with a fixed width of 27. Both limits are
        // released before the height is fixed, or the bar would stay that narrow. The branch below
        // does the same for the height.
        ActionToolBar1->setMinimumSize(0, 0);
        ActionToolBar1->setMaximumSize(QWIDGETSIZE_MAX, 26);
        ActionToolBar1->setFixedHeight(26);
        Splitter1->setOrientation(Qt::Vertical);
    } else {
        FLayout->setDirection(QBoxLayout::LeftToRight);
        ActionToolBar1->setOrientation(Qt::Vertical);
        ActionToolBar1->setMinimumSize(0, 0);
        ActionToolBar1->setMaximumSize(27, QWIDGETSIZE_MAX);
        ActionToolBar1->setFixedWidth(27);
        Splitter1->setOrientation(Qt::Horizontal);
    }
    const int client = vertical ? height() : width();
    const int stored = vertical ? FSetting->TreeHeight : FSetting->TreeWidth;
    // The tree leaves at least 50 pixels to the rest: with a height of 400 and 500 stored it gets
    // 350. In a form less than 50 high the limit turns negative and the tree gets 0.
    const int tree = std::max(0, std::min(std::max(1, stored), client - 50));
    const int total =
        vertical ? height() - (ActionToolBar1->isHidden() ? 0 : 26) : width() - (ActionToolBar1->isHidden() ? 0 : 27);
    // The list gets what remains. At a height of 400 with the toolbar shown, total is 374; a tree
    // of 350 and a handle of 5 leave 19.
    Splitter1->setSizes({tree, std::max(1, total - tree - Splitter1->handleWidth())});
}

void TfrmExplorer::StoreTreeSize()
{
    // A hidden tree, or one that was never laid out, has no meaningful size and must not replace
    // the stored one.
    if (!FSetting || !FLaidOut || lstFolders->isHidden())
        return;
    // The orientation last laid out decides, not the present shape of the form, as the tree was
    // sized under that layout.
    if (FLayoutVertical)
        FSetting->TreeHeight = lstFolders->height();
    else
        FSetting->TreeWidth = lstFolders->width();
}

void TfrmExplorer::Splitter1Moved()
{
    if (!FSetting)
        return;
    const QList<int> sizes = Splitter1->sizes();
    if (sizes.isEmpty())
        return;
    // The tree is the splitter's first widget, so sizes[0] is its extent in the current direction.
    if (FLayoutVertical)
        FSetting->TreeHeight = sizes[0];
    else
        FSetting->TreeWidth = sizes[0];
}

// Folders are included, in the order of the selection. Items of another class are skipped by the
// cast.
QStringList TfrmExplorer::SelectedFiles() const
{
    QStringList files;
    for (int i = 0; i < lstFiles->GetSelectedCount(); ++i)
        if (const auto* item = dynamic_cast<const TGDIListItemExplorer*>(lstFiles->GetSelectedItem(i)))
            files.append(item->FFileName);
    return files;
}

// Folders drop out unless Types names ftDirectory, so callers that pass file types get files
// alone.
QStringList TfrmExplorer::SelectedFiles(const std::vector<TFileTypes>& Types) const
{
    QStringList files;
    for (int i = 0; i < lstFiles->GetSelectedCount(); ++i)
        if (const auto* item = dynamic_cast<const TGDIListItemExplorer*>(lstFiles->GetSelectedItem(i)))
            if (OneOf(item->FFileType, Types))
                files.append(item->FFileName);
    return files;
}

void TfrmExplorer::lstFilesDblClick()
{
    if (lstFiles->GetSelectedCount() == 0)
        return;
    // The first selected item decides for all: a folder is entered and the rest ignored, while a
    // file opens every selected file and skips the folders among them.
    const auto* first = dynamic_cast<const TGDIListItemExplorer*>(lstFiles->GetSelectedItem(0));
    if (first && first->FFileType == ftDirectory)
        SelectFolder(first->FFileName);
    else
        OpenSelectedFiles();
}

void TfrmExplorer::OpenSelectedFiles()
{
    if (!IOMngr)
        return;
    for (int i = 0; i < lstFiles->GetSelectedCount(); ++i) {
        const auto* item = dynamic_cast<const TGDIListItemExplorer*>(lstFiles->GetSelectedItem(i));
        if (item && item->FFileType != ftDirectory)
            IOMngr->ProcessFile(item->FFileName);
    }
}

void TfrmExplorer::ImportSelectedFiles()
{
    QStringList files;
    for (int i = 0; i < lstFiles->GetSelectedCount(); ++i) {
        const auto* item = dynamic_cast<const TGDIListItemExplorer*>(lstFiles->GetSelectedItem(i));
        if (item && item->FFileType != ftDirectory)
            files.append(item->FFileName);
    }
    // The files go over in a single call, and an empty selection makes none.
    if (ImageMngr && !files.isEmpty())
        ImageMngr->ImportImage(files);
}

void TfrmExplorer::ImportSelectedFileAsMask()
{
    const QStringList files = SelectedFiles();
    // A selection can be loaded from one file only, so the rest are ignored.
    if (SelMngr && !files.isEmpty())
        SelMngr->LoadSelection(files.first());
}

void TfrmExplorer::AddFilesToBatch(const std::function<bool(const QString&)>& AddFile)
{
    for (const QString& file : SelectedFiles())
        if (!AddFile(file))
            break;
}

// Kind 0 makes a Windows icon, 1 a Macintosh icon and any other value a cursor. Selected files
// that are not pictures are passed over, so a mixed selection is allowed.
void TfrmExplorer::ImportAs(int Kind)
{
    if (!IOMngr)
        return;
    for (const QString& file : SelectedFiles(PictureTypes)) {
        if (Kind == 0)
            IOMngr->ImportAsIcon(file, true);
        else if (Kind == 1)
            IOMngr->ImportAsIcon(file, false);
        else
            IOMngr->ImportAsIconOrCur(file, false);
    }
}

void TfrmExplorer::CreateLibrary(TResType Kind)
{
    // Only .ico files go into an icon library and only .cur files into a cursor library. The
    // editor also opens when none are selected and then starts with an empty list.
    const QStringList files = SelectedFiles({Kind == rtIcon ? ftIco : ftCur});
    std::unique_ptr<TfrmResEditor> editor(CreateForm<TfrmResEditor>());
    editor->SetResType(Kind);
    editor->SetStartWithFiles(files);
    editor->ShowModal();
}

void TfrmExplorer::OpenInFileManager()
{
    const QStringList files = SelectedFiles();
    // The first selected item is shown, or the current folder when nothing is selected.
    TFileManagerLink::Show(files.isEmpty() ? GetPath() : files.first());
}

QString TfrmExplorer::CustomizeFolder() const
{
    if (lstFiles->GetSelectedCount() == 0)
        return GetPath();
    const auto* first = dynamic_cast<const TGDIListItemExplorer*>(lstFiles->GetSelectedItem(0));
    // An empty result means "not possible": pmFilesPopup disables the action on it and the
    // action's handler returns.
    return first && first->FFileType == ftDirectory ? first->FFileName : QString();
}

void TfrmExplorer::pmFilesPopup()
{
    static const std::vector<TFileTypes> documents = {ftIco, ftCur, ftAni, ftMacIcon, ftVel};
    // One matching item is enough to enable an action. An .ico beside a .png sets document, ico
    // and picture, so icon, image, import and library actions are all enabled.
    bool picture = false, binary = false, document = false, ico = false, cur = false;
    for (int i = 0; i < lstFiles->GetSelectedCount(); ++i) {
        const auto* item = dynamic_cast<const TGDIListItemExplorer*>(lstFiles->GetSelectedItem(i));
        if (!item)
            continue;
        const TFileTypes type = item->FFileType;
        picture = picture || OneOf(type, PictureTypes);
        binary = binary || OneOf(type, BinaryTypes);
        document = document || OneOf(type, documents);
        ico = ico || type == ftIco;
        cur = cur || type == ftCur;
    }
    for (QAction* action : {actImgToWinIco, actImgToMacIco, actImgToCur})
        action->setEnabled(picture);
    actBatchExtract->setEnabled(binary);
    actBatchIcon->setEnabled(document || picture);
    actBatchImage->setEnabled(document);
    actCreateIcl->setEnabled(ico);
    actCreateCul->setEnabled(cur);
    actCustomize->setEnabled(!CustomizeFolder().isEmpty());
}

void TfrmExplorer::AddFavorite(const QString& Folder)
{
    // The comparison is exact, so "/Art" and "/art" are two favourites, while adding the same
    // folder twice has no effect.
    if (!FSetting || Folder.isEmpty() || FSetting->Favorites.contains(Folder, Qt::CaseSensitive))
        return;
    FSetting->Favorites.append(Folder);
}

void TfrmExplorer::DelFavorite(const QString& Folder)
{
    if (FSetting)
        FSetting->Favorites.removeAll(Folder);
}

void TfrmExplorer::FavoriteClick(const QString& Folder)
{
    // A favourite may point to a folder that has since been removed. It is kept unless the user
    // agrees to drop it.
    if (QFileInfo(Folder).isDir()) {
        SelectFolder(Folder);
        return;
    }
    QString message = Lang.ReadMessage(QStringLiteral("msgDelFavorite"),
                                       QStringLiteral("The folder \"%s1\" does not exist. Remove it from favorites?"));
    message.replace(QStringLiteral("%s1"), Folder);
    if (ShowMessageDlg(message, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes)
        DelFavorite(Folder);
}

void TfrmExplorer::FillFavoritesMenu()
{
    const QList<QAction*> items = pmFavorites->actions();
    // The loop runs over a copy of the action list, so removing entries does not shift the
    // indexes. The first three items are the fixed ones added in the constructor.
    for (int i = 3; i < items.size(); ++i) {
        pmFavorites->removeAction(items[i]);
        delete items[i];
    }
    if (!FSetting)
        return;
    for (const QString& folder : FSetting->Favorites) {
        QString caption = folder;
        // A single "&" in a menu caption marks a shortcut letter, so "R&D" is written "R&&D" to be
        // shown as it is.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = pmFavorites->addAction(caption);
        // The lambda keeps its own copy of the unescaped path, so it stays valid when
        // FavoriteClick removes the entry from the list.
        connect(item, &QAction::triggered, this, [this, folder] { FavoriteClick(folder); });
    }
}

} // namespace velto
