/*
 * Edits the icon or cursor resources of a Windows library or program: lists them with thumbnails,
 * adds, replaces, renames and deletes them, and saves the result. Opening a file creates an
 * extractor and a filler that reads through it into the list. Edits touch the list,
 * DeletedResNames and Modified, from which Save gathers one job. Loading, converting and saving go
 * through RunJob, which works on a thread while the window goes on handling events, with
 * FJobRunning holding off new actions. A filler borrows the extractor, so it is closed before the
 * extractor goes.
 */
#include "Batch/Widgets/FormResEditor.h"

#include "Batch/Extractors.h"
#include "Batch/ResourceEditJobs.h"
#include "Batch/Widgets/FormResProperties.h"
#include "Formats/IOManager.h"
#include "MainWindow/DynamicMenu.h"
#include "Model/GDIColors.h"
#include "Services/Core/Language.h"
#include "Services/Widgets/FormSetting.h"
#include "Services/Widgets/RecentFileManager.h"
#include "Services/Widgets/TaskbarProgress.h"
#include "Services/Widgets/ThemeManager.h"
#include "Tools/CursorManager.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <thread>

namespace velto {

namespace {

constexpr int ItemWidth = 75;
constexpr int ItemHeight = 90;

QString Msg(const char* Key, const char* Default)
{
    return Lang.ReadMessage(QString::fromLatin1(Key), QString::fromUtf8(Default));
}

QString NameOnly(const QString& File)
{
    return QFileInfo(File).fileName();
}

// The busy cursor of the program while it exists.
class TBusyCursor {
public:
    TBusyCursor()
    {
        if (CursorMngr)
            CursorMngr->Busy();
    }
    ~TBusyCursor()
    {
        if (CursorMngr)
            CursorMngr->Normal();
    }
    // A copy would call Normal a second time, ending the busy cursor while the first object still
    // stands.
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Groups of the opened file that have no picture yet, by their position in the file;
// the ids of the others are 0, which no item carries.
class TResumeFiller : public TResourceEditorListFiller {
public:
    using TResourceEditorListFiller::TResourceEditorListFiller;

    // Matches items without a picture to the file's groups by resource name and language, then
    // starts a thread for those groups. Items of type TGDIListItemResource are passed over: their
    // pictures come from files on disk, not from the extractor. With no extractor or no match, no
    // thread is started.
    void Fill(TGDIList* Lst) override
    {
        FLst = Lst;
        const int count = FExtractor ? FExtractor->IconNumber() : 0;
        // One entry per group, at the group's own position. With groups A, B and C where only B's
        // item lacks a picture, the result is 0, B's item id, 0.
        std::vector<uint64_t> ids(size_t(std::max(count, 0)), 0);
        QSize picture;
        bool any = false;
        for (int i = 0; i < Lst->GetCount(); ++i) {
            auto* item = dynamic_cast<TGDIListItemExtract*>(Lst->GetItem(i));
            if (!item || dynamic_cast<TGDIListItemResource*>(item) || !item->Picture().IsNull())
                continue;
            for (int g = 0; g < count; ++g)
                if (FExtractor->GetResName(g) == item->FResName && FExtractor->GetLangID(g) == item->LanguageID) {
                    ids[size_t(g)] = item->Id();
                    any = true;
                }
            // The last item found without a picture decides the size that goes to the thread for
            // all of them.
            picture = QSize(item->Bitmap().GetWidth(), item->Bitmap().GetHeight());
        }
        if (any)
            Start(
                std::make_unique<TResourceListFillerThread>(1, FExtractor, 0, ids, picture.width(), picture.height()));
    }
};

} // namespace

// Brings a resource name to the one spelling used for comparing: "#007" becomes "#7" and "main"
// becomes "MAIN". A "#" followed by anything but digits counts as an ordinary name, so "#1a"
// becomes "#1A", and a lone "#" stays as it is.
QString NormalizedResName(const QString& ResName)
{
    if (ResName.startsWith(u'#') && ResName.size() > 1) {
        bool digits = true;
        for (qsizetype i = 1; i < ResName.size() && digits; ++i)
            digits = ResName[i] >= u'0' && ResName[i] <= u'9';
        if (digits) {
            QString value = ResName.mid(1);
            // The last digit is kept even when it is a zero, so "#000" ends as "#0" and not as a
            // bare "#".
            while (value.size() > 1 && value.startsWith(u'0'))
                value.remove(0, 1);
            return QStringLiteral("#") + value;
        }
    }
    return ResName.toUpper();
}

// The engine's progress as the window shows it: calls from the worker are queued to
// the window, which steps its bar and the taskbar.
class TfrmResEditor::TProgressAdaptor : public IProgressWindow {
public:
    explicit TProgressAdaptor(TfrmResEditor* Window) : FWindow(Window) {}

    // The calls run on the window's thread; the window outlives the job.
    void SetMax(int Value) override
    {
        // The lambda takes the window pointer and the value, not the adaptor: the adaptor lives on
        // the stack of Save, and a queued call must not depend on it.
        TfrmResEditor* window = FWindow;
        QMetaObject::invokeMethod(FWindow, [window, Value] {
            // A maximum of 0 is raised to 1, because a QProgressBar with the range 0 to 0 shows an
            // endless busy animation instead of progress.
            window->ProgressBar1->setMaximum(std::max(Value, 1));
            window->ProgressBar1->setValue(0);
            SetTaskbarProgressValue(0, uint64_t(std::max(Value, 1)));
        });
    }
    void StepIt() override
    {
        TfrmResEditor* window = FWindow;
        QMetaObject::invokeMethod(FWindow, [window] {
            QProgressBar* bar = window->ProgressBar1;
            // The step is read and raised on the window's thread, so queued steps cannot overtake
            // one another. More steps than announced leave the bar at its maximum.
            bar->setValue(std::min(bar->value() + 1, bar->maximum()));
            SetTaskbarProgressValue(uint64_t(bar->value()), uint64_t(bar->maximum()));
        });
    }
    bool IsCanceled() const override { return FWindow->FCancel.load(); }
    // The window disables its own controls while a job runs.
    void ShowBlocking() override {}

private:
    TfrmResEditor* FWindow;
};

// Builds the toolbar, the list and the bottom row, then starts as an icon editor with an untitled
// file. The toolbar and the list's context menu share the same QAction objects, so UpdateActions
// switches both at once.
TfrmResEditor::TfrmResEditor() : TfrmBase(QStringLiteral("frmResEditor"))
{
    setWindowTitle(QStringLiteral("Resource Editor"));
    setSizeGripEnabled(true);
    setMinimumSize(360, 260);
    resize(560, 420);
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);

    ActionToolBar1 = new QToolBar(this);
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto action = [this](const char* Name, const char* Caption) {
        auto* a = new QAction(QString::fromLatin1(Caption), this);
        a->setObjectName(QString::fromLatin1(Name));
        a->setToolTip(a->text());
        return a;
    };
    actNew = action("actNew", "New");
    actOpen = action("actOpen", "Open");
    actSave = action("actSave", "Save");
    actAdd = action("actAdd", "Add");
    actDelete = action("actDelete", "Delete");
    actChange = action("actChange", "Change");
    actProperties = action("actProperties", "Properties");
    actNew->setShortcut(QKeySequence::New);
    actOpen->setShortcut(QKeySequence::Open);
    actSave->setShortcut(QKeySequence::Save);
    actAdd->setShortcut(Qt::Key_Insert);
    actDelete->setShortcut(QKeySequence::Delete);
    actProperties->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    // With the window context a shortcut works whichever control of this window has the focus.
    for (QAction* a : {actNew, actOpen, actSave, actAdd, actDelete, actChange, actProperties})
        a->setShortcutContext(Qt::WindowShortcut);
    ActionToolBar1->addAction(actNew);
    mnuRecent = new QMenu(this);
    mnuRecent->setObjectName(QStringLiteral("mnuRecent"));
    btnOpen = new QToolButton(this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setDefaultAction(actOpen);
    btnOpen->setMenu(mnuRecent);
    // The button itself opens the file dialog; only its arrow drops down the recent files.
    btnOpen->setPopupMode(QToolButton::MenuButtonPopup);
    ActionToolBar1->addWidget(btnOpen);
    ActionToolBar1->addAction(actSave);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(actAdd);
    ActionToolBar1->addAction(actDelete);
    ActionToolBar1->addAction(actChange);
    ActionToolBar1->addSeparator();
    ActionToolBar1->addAction(actProperties);
    layout->addWidget(ActionToolBar1);

    lstIcons = new TGDIList(this);
    lstIcons->setObjectName(QStringLiteral("lstIcons"));
    lstIcons->SetItemType(TItemType::itCustom);
    lstIcons->SetCustomItemWidth(ItemWidth);
    lstIcons->SetCustomItemHeight(ItemHeight);
    lstIcons->SetItemDistance(10);
    lstIcons->SetSelectionType(TSelectionType::stMultipple);
    lstIcons->SetShowTextAsHint(true);
    lstIcons->SetBGColor(TGDIColors::Window());
    lstIcons->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(lstIcons, 1);
    popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    popMenu->addAction(actAdd);
    popMenu->addAction(actDelete);
    popMenu->addAction(actChange);
    popMenu->addSeparator();
    popMenu->addAction(actProperties);
    connect(lstIcons, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { popMenu->popup(lstIcons->mapToGlobal(At)); });
    lstIcons->OnItemDblClicked = [this](QObject*) { Properties(); };
    // A click can change the selection, and Delete, Change and Properties are enabled by it, so
    // both click handlers refresh the actions.
    lstIcons->OnItemClicked = [this](QObject*, int, Qt::MouseButton) { UpdateActions(); };
    lstIcons->OnClicked = [this](QObject*) { UpdateActions(); };

    auto* bottom = new QHBoxLayout;
    lblFileName = new QLabel(this);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    // A path is shown letter by letter; with automatic detection, QLabel could take one that looks
    // like markup for rich text.
    lblFileName->setTextFormat(Qt::PlainText);
    lblFileName->setMinimumWidth(40);
    // The label's own width is ignored in the layout, so a long path is cut off instead of
    // widening the window. The full path is in the tool tip.
    lblFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // In a dialog a push button is an automatic default and would answer the Enter key, closing
    // the window.
    btnClose->setAutoDefault(false);
    bottom->addWidget(lblFileName, 1);
    bottom->addWidget(ProgressBar1, 1);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);
    Components().Add(btnClose);

    connect(actNew, &QAction::triggered, this, [this] { New(); });
    connect(actOpen, &QAction::triggered, this, [this] { Open(); });
    connect(actSave, &QAction::triggered, this, [this] { Save(); });
    connect(actAdd, &QAction::triggered, this, [this] { Add(); });
    connect(actDelete, &QAction::triggered, this, [this] { Delete(); });
    connect(actChange, &QAction::triggered, this, [this] { Change(); });
    connect(actProperties, &QAction::triggered, this, [this] { Properties(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });

    ApplyTheme();
    // Comes after the actions and mnuRecent are made: SetResType captions actNew and ties the
    // recent files to that menu.
    SetResType(rtIcon);
    FileName = Untitled();
    UpdateActions();
}

TfrmResEditor::~TfrmResEditor()
{
    // The flag asks a load to stop. The filler then goes before the extractor it reads through,
    // and RecentFiles while mnuRecent, a child widget deleted by the base destructor, still
    // exists.
    FCancel.store(true);
    CloseFillers();
    Extractor.reset();
    RecentFiles.reset();
    SizeSetting.reset();
}

QString TfrmResEditor::Untitled() const
{
    return Msg("msgUntitled", "Untitled");
}

void TfrmResEditor::ApplyTheme()
{
    // Without a theme manager, or before it has loaded a theme, the built-in pictures are used.
    const bool themed = ThemeMngr && ThemeMngr->Loaded();
    const TPngImageList images =
        themed ? ThemeMngr->List(TThemeList::tlToolbar) : TThemeManager::BuiltInList(TThemeList::tlToolbar);
    // The numbers are positions in the toolbar picture list, used alike for the themed and the
    // built-in list, so both must keep the same order.
    const std::pair<QAction*, int> pictures[] = {{actNew, 0},     {actOpen, 3},    {actSave, 4},       {actAdd, 11},
                                                 {actDelete, 12}, {actChange, 22}, {actProperties, 23}};
    for (const auto& [a, index] : pictures)
        a->setIcon(images.Icon(index));
}

// Turns the window into the icon or the cursor editor: file type, captions, recent files and file
// dialogs all follow from Value. The list and the opened file are left alone.
void TfrmResEditor::SetResType(TResType Value)
{
    FResType = Value;
    FFileType = Value == rtCursor ? ftCur : ftIco;
    setWindowTitle(Value == rtCursor ? Msg("msgResCur", "Cursor Resource Editor")
                                     : Msg("msgResIco", "Icon Resource Editor"));
    const QString newCaption =
        Value == rtCursor ? Msg("msgNewCul", "New Cursor Library") : Msg("msgNewIcl", "New Icon Library");
    actNew->setText(newCaption);
    actNew->setToolTip(newCaption);
    // The old manager goes first, so that two of them do not serve mnuRecent at the same time.
    RecentFiles.reset();
    std::unique_ptr<TRecentFilesSetting> setting;
    if (Value == rtCursor)
        setting = std::make_unique<TRecentFilesCulSetting>();
    else
        setting = std::make_unique<TRecentFilesIclSetting>();
    RecentFiles = std::make_unique<TRecentFileManager>(std::move(setting));
    RecentFiles->OnSelected = [this](const QString& File) {
        // The menu's click returns before the file is opened.
        QTimer::singleShot(0, this, [this, File] { OpenRecentFile(File); });
    };
    RecentFiles->SetMenu(std::make_unique<TRecentFilesListDynamicMenu>(mnuRecent, RecentFiles.get()));
    RecentFiles->RefreshMenu();
    // Last step, and it reads FResType, which must already hold the new kind.
    SetDialogs();
}

// Rebuilds the three dialog requests for the current kind. Each is first reset to its defaults, so
// nothing of the previous kind stays behind after a switch. Save offers only the library pattern,
// while Open also takes programs and DLLs.
void TfrmResEditor::SetDialogs()
{
    const bool cursors = FResType == rtCursor;
    const QString library = cursors ? Msg("msgCul", "Cursor Library") : Msg("msgIcl", "Icon Library");
    const QString libraryPattern = cursors ? QStringLiteral("*.cul") : QStringLiteral("*.icl");
    dlgAdd = {};
    dlgAdd.Title = Msg("msgAdd", "Add");
    dlgAdd.Filters = {cursors ? TFileFilter{Msg("msgCur", "Windows Cursor"), {QStringLiteral("*.cur")}}
                              : TFileFilter{Msg("msgIco", "Windows Icon"), {QStringLiteral("*.ico")}}};
    dlgAdd.Kind = TFileDialogKind::fkOpenMultiple;
    dlgSave = {};
    dlgSave.Title = Msg("msgSaveResource", "Save Resource");
    dlgSave.Filters = {{library, {libraryPattern}}};
    dlgSave.DefaultSuffix = cursors ? QStringLiteral("cul") : QStringLiteral("icl");
    dlgSave.Kind = TFileDialogKind::fkSave;
    dlgOpen = {};
    dlgOpen.Title = Msg("msgOpenResource", "Open Resource");
    dlgOpen.Filters = {{Msg("msgWin32Binary", "Windows Binary"),
                        {QStringLiteral("*.exe"), QStringLiteral("*.dll"), QStringLiteral("*.ocx"), libraryPattern}},
                       {Msg("msgExe", "Executable"), {QStringLiteral("*.exe")}},
                       {Msg("msgDll", "Dynamic Link Library"), {QStringLiteral("*.dll")}},
                       {Msg("msgOcx", "OCX Files"), {QStringLiteral("*.ocx")}},
                       {library, {libraryPattern}}};
    dlgOpen.Kind = TFileDialogKind::fkOpen;
}

int TfrmResEditor::ShowModal()
{
    setResult(mrCancel);
    exec();
    return result();
}

void TfrmResEditor::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    if (!SizeSetting)
        SizeSetting = std::make_unique<TFormSetting>(this, false);
    // A window hidden and shown again skips this block, so its first-time work, which starts with
    // an empty list, is done once.
    if (!FActivated) {
        FActivated = true;
        ApplyTheme();
        // Once, after the first show; not on an activation event, which a session
        // without a window manager may never send.
        QMetaObject::invokeMethod(this, &TfrmResEditor::FirstActivation, Qt::QueuedConnection);
    }
}

void TfrmResEditor::FirstActivation()
{
    ProgressBar1->hide();
    // Cleared so that CheckSave inside New has nothing to ask.
    Modified = false;
    New();
    if (!FStartWithFiles.isEmpty()) {
        // The member is emptied before the call, because AddFiles runs an event loop and other
        // events may reach the window before it returns.
        const QStringList files = FStartWithFiles;
        FStartWithFiles.clear();
        AddFiles(files);
    }
    if (!FOpenAtStart.isEmpty()) {
        const QString file = FOpenAtStart;
        FOpenAtStart.clear();
        OpenFile(file);
    }
    FActivationDone = true;
}

// Has to run before Extractor is replaced or dropped, since the filler was given a bare pointer to
// it.
void TfrmResEditor::CloseFillers()
{
    Filler.reset();
}

// Picks up the thumbnails that were still missing when CloseFillers ran. Only items without a
// picture are filled, so the list keeps its edits. A new library has no extractor, and then
// nothing happens.
void TfrmResEditor::ResumeFiller()
{
    if (!Extractor || Filler)
        return;
    Filler = std::make_unique<TResumeFiller>(Extractor.get());
    Filler->Fill(lstIcons);
}

// The one place that enables and disables the controls, to be called after a change of the
// selection, Modified or FJobRunning. During a job everything here is off, because RunJob's event
// loop would otherwise deliver clicks in the middle of it.
void TfrmResEditor::UpdateActions()
{
    const bool idle = !FJobRunning;
    const bool selected = lstIcons->GetSelectedCount() > 0;
    actNew->setEnabled(idle);
    actOpen->setEnabled(idle);
    btnOpen->setEnabled(idle);
    actAdd->setEnabled(idle);
    actSave->setEnabled(idle && Modified);
    actDelete->setEnabled(idle && selected);
    actChange->setEnabled(idle && selected);
    actProperties->setEnabled(idle && selected);
    lstIcons->setEnabled(idle);
    btnClose->setEnabled(idle);
}

void TfrmResEditor::SetJobRunning(bool Value)
{
    FJobRunning = Value;
    UpdateActions();
}

// Runs Job on a thread of its own and returns when it is done, while a local event loop keeps the
// window painting and handling queued progress. Callers can therefore pass lambdas that capture
// their locals by reference. Job must not touch widgets directly, since it is not on the window's
// thread.
void TfrmResEditor::RunJob(const std::function<void()>& Job)
{
    SetJobRunning(true);
    QEventLoop loop;
    std::thread worker([&loop, &Job] {
        Job();
        // Queued, so that the call waits in the loop's event queue. A job that ends before exec
        // starts would lose a direct quit, and the loop would then never end.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Other window events arrive here too, which is why the public actions test FJobRunning before
    // doing anything.
    loop.exec();
    // The thread uses loop and Job by reference, so it has to be finished before they go out of
    // scope.
    worker.join();
    SetJobRunning(false);
}

// Tells whether the current contents may be given up. That holds when nothing changed, when the
// answer is No, or when it is Yes and the save succeeds; Cancel and a failed or abandoned save
// give false.
bool TfrmResEditor::CheckSave()
{
    if (!Modified)
        return true;
    const QString question =
        ReplacePlaceholder(Msg("msgSave", "Save changes to %s1 ?"), QStringLiteral("%s1"), NameOnly(FileName));
    const int answer = ShowMessageDlg(question, TMsgDlgType::mtConfirmation,
                                      TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel, this);
    if (answer == mrYes)
        return Save();
    return answer == mrNo;
}

void TfrmResEditor::New()
{
    // FClosing is true while closeEvent asks its question. A call that comes in then must not
    // empty the list which that question may still save.
    if (FJobRunning || !CheckSave() || FClosing)
        return;
    CloseFillers();
    Extractor.reset();
    // IsNew makes Save ask for a file name, and IsLib gives the items display names apart from
    // their resource names.
    IsNew = true;
    IsLib = true;
    lstIcons->Clear();
    FileName = Untitled();
    // The recorded pairs belong to the previous file and would otherwise be deleted from the next
    // one saved.
    DeletedResNames.clear();
    lblFileName->clear();
    lblFileName->setToolTip(QString());
    Modified = false;
    UpdateActions();
}

void TfrmResEditor::Open()
{
    if (FJobRunning || !CheckSave() || FClosing)
        return;
    IDialogService* dialogs = DialogService();
    if (!dialogs)
        return;
    // The question about unsaved changes came first, so by now the old contents may be dropped;
    // they stay until OpenFile has accepted the new file.
    const std::optional<TFileAnswer> answer = dialogs->AskFile(dlgOpen);
    if (!answer || answer->FileNames.isEmpty())
        return;
    QString file = answer->FileNames.first();
    if (!TIOManager::IsFileOK(file))
        return;
    OpenFile(file);
}

void TfrmResEditor::OpenRecentFile(const QString& File)
{
    // The same tests as in Open are needed, because the menu's choice arrives through a timer and
    // the state may have changed since the click.
    if (FJobRunning || !CheckSave() || FClosing)
        return;
    OpenFile(File);
}

// Works in two stages. First the file's type is checked and a 16 bit library is converted on
// request; a return there leaves the list and the opened file in place. Then the old contents are
// replaced by the new file's. It does not ask about unsaved changes, so the callers do that
// beforehand.
void TfrmResEditor::OpenFile(const QString& File)
{
    QString file = File;
    std::optional<TFileTypes> type = GetFileType(file);
    if (!type) {
        ShowMessageDlg(
            ReplacePlaceholder(Msg("msgErrorOpen", "Cannot open file %s!"), QStringLiteral("%s"), NameOnly(file)),
            TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
        return;
    }
    if (*type == ftWin16Binary) {
        if (ShowMessageDlg(Msg("msgConvert", "16 bit libraries are deprecated. Convert to 32 bit library?"),
                           TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
            return;
        IDialogService* dialogs = DialogService();
        if (!dialogs)
            return;
        // A copy of the save request, so that the suggested folder and name do not stay in
        // dlgSave. "tools.icl" gives the suggestion "tools_32Bit"; the source itself is not the
        // proposed target.
        TFileRequest request = dlgSave;
        const QFileInfo source(file);
        request.Folder = source.absolutePath();
        request.FileName = source.completeBaseName() + QStringLiteral("_32Bit");
        const std::optional<TFileAnswer> answer = dialogs->AskFile(request);
        if (!answer || answer->FileNames.isEmpty())
            return;
        const QString target = answer->FileNames.first();
        if (QFileInfo::exists(target) &&
            ShowMessageDlg(ReplacePlaceholder(Msg("msgSaveFile", "The file %s already exists. Overwrite?"),
                                              QStringLiteral("%s"), NameOnly(target)),
                           TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
            return;
        bool converted = false;
        {
            TBusyCursor busy;
            // No thumbnails of the file still open are read during the conversion. ResumeFiller
            // takes them up again afterwards, which matters when the conversion fails and that
            // file stays in the window.
            CloseFillers();
            const TResType kind = FResType;
            RunJob([&] { converted = ConvertResources(file, target, kind); });
            ResumeFiller();
        }
        if (!converted) {
            ShowMessageDlg(
                ReplacePlaceholder(Msg("msgErrorOpen", "Cannot open file %s!"), QStringLiteral("%s"), NameOnly(file)),
                TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
            return;
        }
        RecentFiles->Add(target);
        // From here on the converted file is the one opened, and its type is set directly without
        // another look at it.
        file = target;
        type = ftWin32Binary;
    }
    if (*type != ftWin32Binary) {
        ShowMessageDlg(ReplacePlaceholder(Msg("msgNo32Bit", "The file %s1 is not a 32 or 64 bit Windows file!"),
                                          QStringLiteral("%s1"), NameOnly(file)),
                       TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
        return;
    }
    // The file is accepted; everything below replaces the state of the previous one.
    TBusyCursor busy;
    IsNew = false;
    lblFileName->setText(file);
    lblFileName->setToolTip(file);
    DeletedResNames.clear();
    Modified = false;
    // Filler before extractor, as the old filler still points at the old extractor.
    CloseFillers();
    Extractor.reset();
    if (FResType == rtCursor)
        Extractor = std::make_unique<TCursorExtract>(file, false);
    else
        Extractor = std::make_unique<TIcoExtract>(file, false);
    const QString extension = QFileInfo(file).suffix().toLower();
    // A library is known by its extension in any letter case, and only by that of the current
    // kind: "Tools.ICL" is one in the icon editor, while "tools.dll" and, there, "tools.cul" are
    // not.
    IsLib = extension == (FResType == rtCursor ? u"cul" : u"icl");
    auto filler = std::make_unique<TResourceEditorListFiller>(Extractor.get());
    // Outside a library there are no display names to edit, so the items show their resource
    // names.
    filler->ShowResName = !IsLib;
    lstIcons->Clear();
    filler->Fill(lstIcons);
    Filler = std::move(filler);
    RecentFiles->Add(file);
    FileName = file;
    UpdateActions();
}

// The names as they are stored, without normalizing; AddFiles uses the set to find free numbers.
QSet<QString> TfrmResEditor::ResNames() const
{
    QSet<QString> names;
    for (int i = 0; i < lstIcons->GetCount(); ++i)
        if (auto* item = dynamic_cast<TGDIListItemExtract*>(lstIcons->GetItem(i)))
            names.insert(item->FResName);
    return names;
}

// Tells whether another item already has this name in this language. Both names are normalized, so
// "#07" clashes with "#7", but the same name in a different language is allowed. Except is the
// item being edited, which must not clash with itself.
bool TfrmResEditor::PairExists(const QString& ResName, uint16_t Language, const TGDIListItem* Except) const
{
    const QString wanted = NormalizedResName(ResName);
    for (int i = 0; i < lstIcons->GetCount(); ++i) {
        auto* item = dynamic_cast<TGDIListItemExtract*>(lstIcons->GetItem(i));
        if (item && item != Except && item->LanguageID == Language && NormalizedResName(item->FResName) == wanted)
            return true;
    }
    return false;
}

// Makes a list item for a picture file, with an id of its own and language 0, the neutral one. A
// null thumbnail leaves the item without a picture. The item is not in the list yet, so the caller
// has to add it.
std::unique_ptr<TGDIListItemResource> TfrmResEditor::MakeItem(const QString& File, const TGPBitmap& Thumbnail,
                                                              const QString& ResName)
{
    auto item = std::make_unique<TGDIListItemResource>(NextListItemId());
    item->FFileName = File;
    item->FResName = ResName;
    item->LanguageID = 0;
    item->SetTextPosition(TTextPosition::tpUnderBitmap);
    if (!Thumbnail.IsNull())
        item->SetPicture(Thumbnail, TGDIListItemPicture::NoBackground, true);
    return item;
}

// Loads the files on the worker and returns one item for each that could be read. The result is
// empty when no file passes the check or the load was cancelled; files that fail are left out
// without a message. The items have no resource names yet: AddFiles and ChangeFile supply them.
std::vector<std::unique_ptr<TGDIListItemResource>> TfrmResEditor::LoadItems(const QStringList& Files)
{
    std::vector<std::unique_ptr<TGDIListItemResource>> items;
    QStringList checked;
    for (QString file : Files)
        if (TIOManager::IsFileOK(file))
            checked.append(file);
    if (checked.isEmpty())
        return items;
    // The picture size of an item of this list.
    auto probe = std::make_unique<TGDIListItemResource>(0);
    probe->SetTextPosition(TTextPosition::tpUnderBitmap);
    TGDIListItemResource* probed = probe.get();
    // The probe joins the list for a moment to take on its item size. The list owns it from here,
    // so probed may be used only until RemoveBatch.
    lstIcons->AddBatch(std::move(probe));
    const QSize picture(probed->Bitmap().GetWidth(), probed->Bitmap().GetHeight());
    lstIcons->RemoveBatch(probed);

    std::vector<TLoadedResourceFile> loaded;
    // A cancel left over from an earlier job would otherwise stop this load at once.
    FCancel.store(false);
    FCloseAfterJob = false;
    // The job gets copies and locals, and the size was measured beforehand, so the worker has no
    // need to read the window's widgets.
    const TResType kind = FResType;
    RunJob([&] { loaded = LoadResourceFiles(checked, kind, picture, FCancel); });
    // After a cancel even the files already loaded are dropped, so a load is taken whole or not at
    // all.
    if (FCancel.load())
        return items;
    for (const TLoadedResourceFile& file : loaded)
        if (file.Loaded)
            items.push_back(MakeItem(file.FileName, file.Thumbnail, QString()));
    return items;
}

// Adds files as new resources under the lowest free numbers. The event loop of LoadItems runs in
// between, so a close may have been asked for by the time it returns; that wish is met at the end.
void TfrmResEditor::AddFiles(const QStringList& Files)
{
    if (FJobRunning || Files.isEmpty())
        return;
    TBusyCursor busy;
    std::vector<std::unique_ptr<TGDIListItemResource>> items = LoadItems(Files);
    // Names are only added here, so one pass over the list serves every new item.
    QSet<QString> taken = ResNames();
    // The counter goes on from item to item. With "#1" and "#3" in the list, two new files become
    // "#2" and "#4".
    qsizetype next = 1;
    for (std::unique_ptr<TGDIListItemResource>& item : items) {
        QString name;
        do
            name = QStringLiteral("#%1").arg(next++);
        while (taken.contains(name));
        taken.insert(name);
        item->FResName = name;
        // In a library the item shows the file's name, so "arrow.ico" appears as "arrow";
        // elsewhere the resource name is the caption.
        item->SetCaption(IsLib ? QFileInfo(item->FFileName).completeBaseName() : item->FResName);
        lstIcons->AddBatch(std::move(item));
    }
    lstIcons->DrawItems();
    lstIcons->update();
    // The loop moved the items out but left the vector's size alone, so this still tells whether
    // something was added.
    if (!items.empty())
        Modified = true;
    UpdateActions();
    // closeEvent refused the close while the job ran and left this flag; the window is closed now
    // that the job is over.
    if (FCloseAfterJob)
        close();
}

void TfrmResEditor::Add()
{
    if (FJobRunning)
        return;
    IDialogService* dialogs = DialogService();
    if (!dialogs)
        return;
    TFileRequest request = dlgAdd;
    request.Kind = TFileDialogKind::fkOpenMultiple;
    const std::optional<TFileAnswer> answer = dialogs->AskFile(request);
    if (answer)
        AddFiles(answer->FileNames);
}

void TfrmResEditor::Change()
{
    if (FJobRunning || lstIcons->GetSelectedCount() == 0)
        return;
    IDialogService* dialogs = DialogService();
    if (!dialogs)
        return;
    TFileRequest request = dlgAdd;
    // Replaces the multiple choice set in dlgAdd, since one file takes the place of one item.
    request.Kind = TFileDialogKind::fkOpen;
    const std::optional<TFileAnswer> answer = dialogs->AskFile(request);
    if (answer && !answer->FileNames.isEmpty())
        ChangeFile(answer->FileNames.first());
}

// Puts the picture of File in place of the first selected item, which passes on its position,
// resource name, language and caption. For the save this is a deletion of the old pair plus an
// addition under the same pair.
void TfrmResEditor::ChangeFile(const QString& File)
{
    if (FJobRunning || lstIcons->GetSelectedCount() == 0)
        return;
    TBusyCursor busy;
    std::vector<std::unique_ptr<TGDIListItemResource>> items = LoadItems({File});
    if (items.empty()) {
        if (FCloseAfterJob)
            close();
        return;
    }
    // Looked up after the load rather than before it, so that no item pointer is held while the
    // event loop runs.
    auto* old = dynamic_cast<TGDIListItemExtract*>(lstIcons->GetSelectedItem(0));
    const int index = old ? lstIcons->IndexOf(old) : -1;
    if (index < 0)
        return;
    std::unique_ptr<TGDIListItemResource> item = std::move(items.front());
    // Everything needed from the old item is taken before DeleteBatch, after which the pointer
    // must not be used.
    DeletedResNames.push_back({old->FResName, old->LanguageID});
    item->FResName = old->FResName;
    item->LanguageID = old->LanguageID;
    item->SetCaption(old->GetText());
    TGDIListItemResource* added = item.get();
    lstIcons->DeleteBatch(index);
    lstIcons->InsertBatch(index, std::move(item));
    // The new item takes over the selection, so a further Change or Properties acts on it and the
    // actions stay enabled.
    lstIcons->UnSelectAll();
    lstIcons->Select(added);
    lstIcons->DrawItems();
    lstIcons->update();
    Modified = true;
    UpdateActions();
}

void TfrmResEditor::Delete()
{
    if (FJobRunning)
        return;
    // A copy of the selection, because removing items changes the list's own selection during the
    // loop.
    const std::vector<TGDIListItem*> selected = lstIcons->Selected();
    if (selected.empty())
        return;
    for (TGDIListItem* entry : selected) {
        // The pair is noted while the item can still be read. The file itself stays untouched
        // until Save passes these pairs on.
        if (auto* item = dynamic_cast<TGDIListItemExtract*>(entry))
            DeletedResNames.push_back({item->FResName, item->LanguageID});
        lstIcons->RemoveBatch(entry);
    }
    lstIcons->DrawItems();
    lstIcons->update();
    Modified = true;
    UpdateActions();
}

// Shows the first selected item's properties and takes over the changes. The display name can be
// changed in a library; resource name and language only for items added from a file and not for
// those read from the opened one.
void TfrmResEditor::Properties()
{
    if (FJobRunning || lstIcons->GetSelectedCount() == 0)
        return;
    auto* item = dynamic_cast<TGDIListItemExtract*>(lstIcons->GetSelectedItem(0));
    if (!item)
        return;
    const bool editable = dynamic_cast<TGDIListItemResource*>(item) != nullptr;
    std::unique_ptr<TfrmResProp> dialog(CreateForm<TfrmResProp>());
    dialog->SetResNameProperty(item->FResName);
    dialog->SetNameProperty(item->GetText());
    dialog->SetLanguageID(item->LanguageID);
    dialog->SetEditable(editable);
    if (!IsLib)
        dialog->HideName();
    if (dialog->ShowModal() != mrOk)
        return;
    // The item may have gone while the dialog was open only if the list changed, which
    // the modal dialog prevents; it is looked up again all the same.
    if (lstIcons->IndexOf(item) < 0)
        return;
    if (IsLib && dialog->GetNameProperty() != item->GetText()) {
        item->SetCaption(dialog->GetNameProperty());
        Modified = true;
    }
    if (editable) {
        // Normalized before it is compared and stored, so a typed "#05" is kept as "#5".
        const QString name = NormalizedResName(dialog->GetResNameProperty());
        const uint16_t language = dialog->GetLanguageID();
        if (name != item->FResName || language != item->LanguageID) {
            // A clash changes neither name nor language. A new display name, taken over above,
            // stays.
            if (!PairExists(name, language, item)) {
                item->FResName = name;
                item->LanguageID = language;
                Modified = true;
                // Outside a library the caption is the resource name and has to follow it.
                if (!IsLib)
                    item->SetCaption(name);
            } else {
                ShowMessageDlg(Msg("msgResNameExists", "The resource name and language pair already exists!"),
                               TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
            }
        }
    }
    const int index = lstIcons->IndexOf(item);
    if (index >= 0)
        lstIcons->DrawItem(index);
    lstIcons->update();
    UpdateActions();
}

// Collects the list and the deletions into one job, runs it and tells whether the file was
// written. False also covers a running job, a dismissed file dialog and a refused overwrite, so
// CheckSave then keeps the contents. After success the window closes itself.
bool TfrmResEditor::Save()
{
    if (FJobRunning)
        return false;
    TResourceSave job;
    job.Kind = FResType;
    // The job carries its own copies of what it needs, so the worker does not have to read the
    // window or its list.
    job.IsNew = IsNew;
    job.IsLib = IsLib;
    job.FileName = FileName;
    if (IsNew) {
        IDialogService* dialogs = DialogService();
        if (!dialogs)
            return false;
        TFileRequest request = dlgSave;
        request.FileName = Untitled();
        const std::optional<TFileAnswer> answer = dialogs->AskFile(request);
        if (!answer || answer->FileNames.isEmpty())
            return false;
        job.FileName = answer->FileNames.first();
        if (QFileInfo::exists(job.FileName) &&
            ShowMessageDlg(ReplacePlaceholder(Msg("msgSaveFile", "The file %s already exists. Overwrite?"),
                                              QStringLiteral("%s"), NameOnly(job.FileName)),
                           TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
            return false;
    }
    job.Deletions = DeletedResNames;
    for (int i = 0; i < lstIcons->GetCount(); ++i) {
        auto* item = dynamic_cast<TGDIListItemExtract*>(lstIcons->GetItem(i));
        if (!item)
            continue;
        // Only items made from picture files are additions. Those read from the opened file are
        // already in it and contribute just their names below.
        if (auto* added = dynamic_cast<TGDIListItemResource*>(item))
            job.Additions.push_back({added->FFileName, QString(), added->FResName, added->LanguageID});
        // A display name of length 0 would end the names resource.
        const QString caption = item->GetText().isEmpty() ? Untitled() : item->GetText();
        job.Names.push_back({QString(), caption, item->FResName, 0});
    }
    // Starts as a failure, so that only a result given by the job can count as success.
    TResourceSaveResult result = TResourceSaveResult::rsFailed;
    {
        TBusyCursor busy;
        // Thumbnails are not read while the file is rewritten.
        CloseFillers();
        lblFileName->hide();
        // One step for each addition and deletion until the job calls SetMax; at least 1, for a
        // save that only changes names.
        ProgressBar1->setMaximum(std::max<int>(1, int(job.Additions.size() + job.Deletions.size())));
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        SetTaskbarProgressState(TTaskBarProgressState::tbpsNormal);
        TProgressAdaptor progress(this);
        RunJob([&] { result = SaveResources(job, &progress); });
        // The adaptor's last queued steps reach the bar before it goes.
        QCoreApplication::sendPostedEvents(this);
        ProgressBar1->hide();
        lblFileName->show();
        SetTaskbarProgressState(TTaskBarProgressState::tbpsNone);
    }
    if (result == TResourceSaveResult::rsSaved) {
        // These deletions are now in the file and must not be asked for again by a later save.
        DeletedResNames.clear();
        ShowMessageDlg(Msg("msgSaveSuccess", "File saved successfully!"), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK,
                       this);
        Modified = false;
        if (IsNew) {
            FileName = job.FileName;
            RecentFiles->Add(FileName);
        }
        UpdateActions();
        // Posted through a timer, so that Save and its caller return before the window closes.
        // When the save came from closeEvent, FClosing is set and that close simply goes on.
        if (!FClosing)
            QTimer::singleShot(0, this, [this] { close(); });
        return true;
    }
    ShowMessageDlg(Msg("msgErrorSaveRes", "Cannot save file. Make sure it is not read-only or compressed."),
                   TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    // The file stays open with its changes: Modified and DeletedResNames are untouched, so the
    // save can be tried again, and the thumbnails stopped above are continued.
    ResumeFiller();
    UpdateActions();
    return false;
}

void TfrmResEditor::closeEvent(QCloseEvent* event)
{
    if (FJobRunning) {
        // A load is given up (nothing is written); a save or conversion runs to its end.
        FCancel.store(true);
        // Remembered for AddFiles and ChangeFile, which close the window once their load has
        // returned.
        FCloseAfterJob = true;
        event->ignore();
        return;
    }
    FCloseAfterJob = false;
    // The question and a save started by it both run event loops. FClosing keeps another close
    // event arriving meanwhile from asking again, and it is cleared before the answer is looked
    // at, so a refused close can be tried later.
    if (!FClosing) {
        FClosing = true;
        const bool close = CheckSave();
        FClosing = false;
        if (!close) {
            event->ignore();
            return;
        }
    }
    TfrmBase::closeEvent(event);
}

void TfrmResEditor::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    // Set after the base class call, so that hiding is the action that counts.
    action = TCloseAction::caHide;
    RecentFiles.reset();
    // Lets go of the opened file, again with the filler ahead of the extractor.
    CloseFillers();
    Extractor.reset();
}

void TfrmResEditor::dragEnterEvent(QDragEnterEvent* event)
{
    // During a job the drag is not accepted, matching the disabled Add action.
    if (!FJobRunning && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmResEditor::dropEvent(QDropEvent* event)
{
    QStringList files;
    // Links that are not files on this computer are skipped, and a drop with nothing else starts
    // no load.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    event->acceptProposedAction();
    // Posted, so that the drop is answered at once and the program the files came from does not
    // wait for the load. AddFiles itself does nothing if a job has started by then.
    if (!files.isEmpty())
        QTimer::singleShot(0, this, [this, files] { AddFiles(files); });
}

} // namespace velto
