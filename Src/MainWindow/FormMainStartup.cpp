/*
 * Takes the main window from construction to a running program, and holds the settings, theme,
 * language and file-opening code that the start uses. FormCreate first tries to hand the files to
 * a running instance; if that does not happen, it makes the context and the managers and connects
 * the commands. FirstActivation applies the settings, docks the panels and shows the window, then
 * leaves dialogs and start files to FinishActivation on a timer. FStartFilesOpen makes files from
 * later starts wait until this start's own have been dealt with.
 */
#include "MainWindow/FormMain.h"

#include "Formats/IOManager.h"
#include "MainWindow/ApplicationEvents.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/CommandForwards.h"
#include "MainWindow/DefaultShortcuts.h"
#include "MainWindow/DocumentDialogs.h"
#include "MainWindow/DynamicMenu.h"
#include "MainWindow/EffectCommands.h"
#include "MainWindow/FileCommands.h"
#include "MainWindow/MainMenus.h"
#include "MainWindow/StatusBarManager.h"
#include "Model/ObserverBase.h"
#include "Platform/CrashReport.h"
#include "Platform/InstanceChannel.h"
#include "Processing/Widgets/FormBrushes.h"
#include "Processing/Widgets/FormGradients.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/IniFile.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/DockManager.h"
#include "Services/Widgets/FormSetting.h"
#include "Services/Widgets/FormSplash.h"
#include "Services/Widgets/InstanceHandler.h"
#include "Services/Widgets/LanguageManager.h"
#include "Services/Widgets/RecentFileManager.h"
#include "Services/Widgets/ScreenForms.h"
#include "Services/Widgets/ShortcutIO.h"
#include "Services/Widgets/TaskbarProgress.h"
#include "Services/Widgets/ThemeManager.h"
#include "Tools/CursorManager.h"
#include "Tools/FormTools.h"
#include "Tools/ToolManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormColors.h"
#include "Workspace/FormHistory.h"
#include "Workspace/FormInfo.h"
#include "Workspace/FormLayers.h"
#include "Workspace/FormPalette.h"
#include "Workspace/FormSwatches.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"
#include "Workspace/WorkspaceManager.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <memory>

namespace velto {

namespace {

// The small tool-bar images the status bar draws until a theme loads.
const TPngImageList& BuiltInSmallToolbar()
{
    // Static because the status bar manager is given the list's address and not a temporary.
    static const TPngImageList list = TThemeManager::BuiltInList(TThemeList::tlSmallToolbar);
    return list;
}

// Shortcut values are decimal numbers of at most six characters.
std::optional<int32_t> ShortcutValue(const QString& text)
{
    // The text is cut before it is trimmed, so leading spaces count towards the six characters:
    // "1234567" reaches the parser as "123456". Text that is no number gives an empty optional,
    // which callers skip.
    return TIniFile::ParseInteger(text.left(6).trimmed());
}

const QHash<QString, QString>& SetupLanguages()
{
    // The keys are not all ISO 639 codes: Japanese is "jp" here and not "ja". They have to match
    // what lang.ini contains, so they cannot be tidied up on this side alone.
    static const QHash<QString, QString> map = {
        {"en", "English.lng"},         {"de", "German.lng"},    {"jp", "Japanese.lng"}, {"fr", "French.lng"},
        {"sp", "Spanish.lng"},         {"hu", "Hungarian.lng"}, {"it", "Italian.lng"},  {"dk", "Danish.lng"},
        {"br", "PortuguesBrasil.lng"}, {"ch", "Chinese.lng"}};
    return map;
}

// The version in crash report names; the ZIP report's name carries it in front.
void CrashFileName(TCrashFileKind Kind, QString& FileName)
{
    if (Kind != TCrashFileKind::Zip)
        return;
    const QFileInfo info(FileName);
    // If VELTO_VERSION were "1.2", "reports/crash.zip" would become "reports/1.2_crash.zip". The
    // folder is split off first so that the version lands before the name and not before the path.
    FileName = info.path() + "/" + QStringLiteral(VELTO_VERSION) + "_" + info.fileName();
}

// The constant exists for its initialiser, which registers both hooks during static
// initialisation, before main runs.
const bool CrashHooksRegistered = [] {
    TCrashReport::AddCustomDataHook([](QStringList& lines) {
        lines.append(QStringLiteral("Portable=") +
                     (TVersionUtilities::isPortable() ? QStringLiteral("True") : QStringLiteral("False")));
    });
    TCrashReport::AddFileNameHook(CrashFileName);
    return true;
}();

// The result tells whether the form is of this type, which lets ApplyThemeToPanel stop its chain
// at the first match. A null form matches no type, so a panel that was not made is passed over.
template <class TPanel> bool ApplyThemeIf(QWidget* Form)
{
    auto* panel = dynamic_cast<TPanel*>(Form);
    if (panel)
        panel->ApplyTheme();
    return panel != nullptr;
}

// A built panel takes the loaded theme's images.
void ApplyThemeToPanel(QWidget* Form)
{
    (void)(ApplyThemeIf<TfrmColors>(Form) || ApplyThemeIf<TfrmPalette>(Form) || ApplyThemeIf<TfrmSwatches>(Form) ||
           ApplyThemeIf<TfrmInfo>(Form) || ApplyThemeIf<TfrmLayers>(Form) || ApplyThemeIf<TfrmHistory>(Form) ||
           ApplyThemeIf<TfrmBrushes>(Form) || ApplyThemeIf<TfrmGradients>(Form) || ApplyThemeIf<TfrmTools>(Form));
}

} // namespace

void TfrmMain::CrashReportFileName(TCrashFileKind Kind, QString& FileName)
{
    CrashFileName(Kind, FileName);
}

// The bars, docks, dock manager, command catalogue, menus and file commands must exist before this
// runs, because the managers made here refer to them. After a hand-over it returns early, and the
// context and the managers stay null.
void TfrmMain::FormCreate()
{
    setWindowTitle(QStringLiteral("Velto"));
    IsClosing = false;
    Deinitialized = false;
    FInstanceHandler = new TInstanceHandler(this);
    FInstanceHandler->SetFolder(FStart.ChannelFolder);
    FInstanceHandler->SetParams(FStart.Params, FStart.WorkingFolder);
    FInstanceHandler->SetOnInstanceDenied([this] { InstanceHandler1InstanceDenied(); });
    if (FInstanceHandler->Check(FStart.HandOverWaitMs) == TInstanceHandler::TCheckResult::HandedOver) {
        FHandedOver = true;
        // Nothing has been built yet, so the window counts as shut down already and Deinitialize
        // will do nothing.
        Deinitialized = true;
        return;
    }
    // A missing configuration file counts as a first run and leads to the language dialog, unless
    // ApplySettings finds a known language in lang.ini.
    ShowLangSelect = !QFileInfo::exists(TPathUtilities::GetConfigFileName());
    FirstActivate = true;
    // A second instance shows the splash only when it was started without files.
    if (TSplashUtilities::ShowSlpash() && (FInstanceHandler->FirstInstance() || FStart.Params.isEmpty())) {
        FSplash = std::make_unique<TfrmSplash>();
        frmSplash = FSplash.get();
        // The monitor number is read straight from the store, since the object that handles the
        // window's placement is not made until FirstActivation.
        const TIniFile* store = SettingsStore();
        const int monNum = store ? store->ReadInteger(objectName(), QStringLiteral("MonNum"), 0) : 0;
        FSplash->move(SplashPosition(TFormSetting::Monitors(), monNum,
                                     QSize(TfrmSplash::PictureWidth, TfrmSplash::PictureHeight)));
        FSplash->Execute();
    }
    // Runs before the context and the workspace manager are made, so the default files are
    // prepared by the time those start. An update repeats it even when the files exist.
    if (!TVersionUtilities::isPortable()) {
        const QString workspaces = TPathUtilities::GetWorkspacePath();
        if (!QFileInfo::exists(workspaces + "/Default/Default.wrk") ||
            !QFileInfo::exists(TPathUtilities::GetBrushesPath() + "/Default/Default.brs") ||
            TVersionUtilities::WasUpdated())
            FirstStart();
    }
    FContext = std::make_unique<TApplicationContext>(*this);
    FDocumentDialogs = std::make_unique<TDocumentDialogs>();
    FContext->IOManager().SetDocumentDialogs(FDocumentDialogs.get());
    FCursorMngr = std::make_unique<TCusrsorMngr>();
    FContext->CursorMngr = FCursorMngr.get();
    FLanguageMngr = std::make_unique<TLanguageManager>();
    FLanguageMngr->SetOnApplied([this] { LanguageApplied(); });
    LanguageMngr = FLanguageMngr.get();
    FWorkspaceMngr =
        std::make_unique<TWorkspaceMngr>(*LMDDockManager1, TWorkspaceBars{FToolBar, FStatusBar, FToolProperties});
    WorkspaceMngr = FWorkspaceMngr.get();
    FContext->WorkspaceMngr = FWorkspaceMngr.get();
    FToolMngr = std::make_unique<TToolManager>();
    FContext->ToolMngr = FToolMngr.get();
    FStatusBarMngr = std::make_unique<TStatusBarManager>();
    FStatusBarMngr->SetImages(&BuiltInSmallToolbar());
    FStatusBarMngr->SetBar(FStatusBar);
    FEffectCommands = std::make_unique<TEffectCommands>(*FCatalogue, *FContext);
    // Has to come after the tool manager is made, because ConnectCommands leaves out the tool
    // callback when FToolMngr is null.
    ConnectCommands();
    ApplyDefaultShortcuts(*FCatalogue);
    ScreenForms().Add(this, &FComponents);
    FApplicationEvents = std::make_unique<TApplicationEvents>(*this);
    CreateMenuLists();
    FFileCommands->SetDropTarget(true);
    // The default opener goes through the context, so it must not be called once Deinitialize has
    // freed it. SetFileOpener can put another one in its place later.
    if (!FOpenFile)
        FOpenFile = [this](const QString& fileName) { return FContext->IOManager().ProcessFile(fileName); };
}

void TfrmMain::ConnectCommands()
{
    FCatalogue->SetSnapshot([this] { return std::optional<TCommandState>(TakeCommandState(*this)); });
    if (SubjectMngr)
        FCatalogue->Watch(*SubjectMngr);
    // A dock can be hidden without any command, for example by its own close button, so its signal
    // also asks for a refresh of the commands.
    for (QDockWidget* dock : FDocks)
        connect(dock, &QDockWidget::visibilityChanged, FCatalogue.get(), &TCommandCatalogue::RequestUpdate);
    // The plain pointer is enough here: Deinitialize frees the tool manager, while the catalogue
    // lives until the window itself is destroyed.
    if (FToolMngr)
        FToolMngr->SetOnChange([catalogue = FCatalogue.get()] { catalogue->RequestUpdate(); });
    // QStatusBar has no visibility signal to connect to, so the catalogue watches the events of
    // all three bars through a filter.
    const std::array<QWidget*, 3> bars = {FToolBar, FToolProperties, FStatusBar};
    for (QWidget* bar : bars)
        bar->installEventFilter(FCatalogue.get());
    ConnectFileCommands(*FCatalogue, *this);
    FFileCommands->Connect(*FCatalogue);
    ConnectWindowCommands(*FCatalogue);
    ConnectHistoryCommands(*FCatalogue);
    ConnectSelectionCommands(*FCatalogue);
    ConnectViewCommands(*FCatalogue);
    ConnectHelpCommands(*FCatalogue);
    ConnectLanguageCommands(*FCatalogue, *this);
    ConnectPreferencesCommands(*FCatalogue);
    ConnectStartupWindowCommands(*FCatalogue, *this);
    ConnectWorkspaceCommands(*FCatalogue, *this);
    ConnectShortcutCommands(*FCatalogue, *this);
    ConnectDocumentCommands(*FCatalogue);
    ConnectEffectCommands(*FCatalogue);
    ConnectClipboardCommands(*FCatalogue);
    ConnectImageCommands(*FCatalogue);
}

void TfrmMain::CreateMenuLists()
{
    if (RecentFileMngr) {
        // The same list appears in two places, the recent-files menu and the drop-down of the open
        // button, and each needs a menu object of its own.
        RecentFileMngr->SetMenu(std::make_unique<TRecentFilesListDynamicMenu>(FMenus->RecentFiles, RecentFileMngr));
        RecentFileMngr->SetMenu2(std::make_unique<TRecentFilesListDynamicMenu>(FMenus->OpenDropDown, RecentFileMngr));
        // Goes through OpenFile, so an opener set with SetFileOpener is used for recent files too.
        RecentFileMngr->OnSelected = [this](const QString& fileName) { OpenFile(fileName); };
    }
    if (WinMngr)
        WinMngr->SetMenu(std::make_unique<TWindowListDynamicMenu>(FMenus->Window));
    FLanguageMenu = std::make_unique<TLanguagesListDynamicMenu>(FMenus->Languages);
    // The manager gets a plain pointer and the window keeps the menu, so the shut-down frees the
    // manager before the menu.
    FLanguageMngr->SetMenu(FLanguageMenu.get());
    // A workspace chosen from the list that cannot be read is reported.
    FWorkspaceMngr->SetWorkspaceMenu(std::make_unique<TWorkspaceListDynamicMenu>(
        FMenus->Workspaces, TPathUtilities::GetWorkspacePath(),
        [this](const QString& name) { FWorkspaceMngr->LoadWorkSpace(name, {}, true); }));
}

void TfrmMain::FirstStart()
{
    // The folders come first because UpdateShortcuts reads Default.key from the workspace folder
    // and gives up if the file is not there.
    TVersionUtilities::FirstRunFolderInitialization();
    UpdateShortcuts();
}

void TfrmMain::UpdateShortcuts()
{
    UpdateShortcuts(TPathUtilities::GetConfigFilePath() + "/Last.key",
                    TPathUtilities::GetWorkspacePath() + "/Default/Default.key");
}

// Only entries missing from the last file are added; one that is present keeps its value, even 0.
// The result is false when a file is missing, too large, unreadable or cannot be saved, and true
// when there was nothing to add.
bool TfrmMain::UpdateShortcuts(const QString& LastFile, const QString& DefaultFile)
{
    // A last file the shortcut reader refuses stays as it is.
    if (!QFileInfo(LastFile).isFile() || !QFileInfo(DefaultFile).isFile() ||
        QFileInfo(LastFile).size() > TShortcutIO::MaxFileSize)
        return false;
    TIniFile last(LastFile);
    TIniFile defaults(DefaultFile);
    if (!last.LoadFromFile(LastFile) || !defaults.LoadFromFile(DefaultFile))
        return false;
    // Collects the shortcuts taken in any section. Zero is left out because it may stand for any
    // number of commands at once.
    QSet<int32_t> used;
    for (const QString& section : last.ReadSections())
        for (const QString& key : last.ReadSection(section))
            if (const auto value = ShortcutValue(last.ReadString(section, key, QString())); value && *value != 0)
                used.insert(*value);
    bool changed = false;
    for (const QString& section : defaults.ReadSections())
        for (const QString& key : defaults.ReadSection(section)) {
            const auto value = ShortcutValue(defaults.ReadString(section, key, QString()));
            if (!value || last.ValueExists(section, key))
                continue;
            // If the last file already has 112 for some command, a missing entry with the default
            // 112 is not written, so the saved command keeps its key. An unused 113, or 0, is
            // written.
            if (*value == 0 || !used.contains(*value)) {
                last.WriteInteger(section, key, *value);
                changed = true;
            }
        }
    // With nothing added the file is not touched.
    return !changed || last.SaveToFile(LastFile);
}

QPoint TfrmMain::SplashPosition(const std::vector<QRect>& Monitors, int MonNum, QSize SplashSize)
{
    // With no monitors known, the result is the point (0, 0).
    if (Monitors.empty())
        return {};
    if (MonNum < 0 || MonNum >= int(Monitors.size()))
        MonNum = 0;
    const QRect& monitor = Monitors[size_t(MonNum)];
    // For a monitor at (1920, 0) of 1920 by 1080 and a splash of 400 by 300, this gives x = 1920 +
    // 960 - 200 = 2680 and y = 0 + 540 - 150 = 390.
    return {monitor.left() + monitor.width() / 2 - SplashSize.width() / 2,
            monitor.top() + monitor.height() / 2 - SplashSize.height() / 2};
}

// Works once, and not at all after a hand-over. CreatePanels has to run before it, because a panel
// form that is missing now is passed over by both the theme and the docking.
void TfrmMain::FirstActivation()
{
    if (!FirstActivate || FHandedOver)
        return;
    try {
        // Cleared first, so another activation that arrives while the steps below run returns at
        // once.
        FirstActivate = false;
        FSizeSetting = std::make_unique<TFormSetting>(this, true);
        ApplySettings();
        FormsToDockPanels();
        if (FSizeSetting->InvalidMonitor())
            move(0, 0);
        // Position and state are set before show, so the window does not appear in one place and
        // then jump to another.
        if (FSizeSetting->IsMaximized())
            setWindowState(windowState() | Qt::WindowMaximized);
        FSplash.reset();
        show();
        InitializeTaskbarAPI();
    } catch (...) {
        // FinishActivation will not be reached after an exception, so the lock has to be released
        // here or other starts would go on waiting for it.
        if (FStart.StartupLock)
            FStart.StartupLock->Unlock();
        throw;
    }
    // The timer lets the event loop run first, so the window can be painted before a dialog or a
    // long load holds things up. With this as context, the call is dropped if the window is
    // destroyed before.
    QTimer::singleShot(0, this, [this] { FinishActivation(); });
}

void TfrmMain::FinishActivation()
{
    // Several paths call this, and a first run calls it twice, so Unlock has to accept a repeated
    // call.
    const auto release = [this] {
        if (FStart.StartupLock)
            FStart.StartupLock->Unlock();
    };
    try {
        if (ShowLangSelect) {
            // The dialog waits for a person: later starts hand their files over meanwhile,
            // and they open after this start's own.
            release();
            ExecuteAction(QStringLiteral("actSelectLanguage"));
            // The program may have been closed while the dialog was open.
            if (IsClosing || Deinitialized) {
                // This start's files are not opened after all. Setting the flag keeps later
                // hand-overs from being queued for a step that will not come.
                FStartFilesOpen = true;
                release();
                return;
            }
        } else if (Setting && Setting->UpdateOnStartup && FCreateUpdate) {
            // The update check is not essential to the start, so a failure to create it ends here.
            try {
                FHiddenUpdate = FCreateUpdate();
            } catch (...) {
                FHiddenUpdate = nullptr;
            }
        }
        // Tips are shown only when the program was started without files.
        if (FStart.Params.isEmpty() && Setting && Setting->TipsOnStartup)
            ExecuteAction(QStringLiteral("actTip"));
        update();
        // Names on the command line may be relative, so they are resolved against the folder the
        // start was made from.
        OpenFiles(TInstanceHandler::AbsolutePaths(FStart.Params, FStart.WorkingFolder));
        FStartFilesOpen = true;
        release();
        // The queue is emptied before its files are opened. A hand-over that arrives meanwhile
        // finds the flag set and opens at once, so the list being walked does not change.
        const QList<QStringList> pending = std::exchange(FPendingHandOvers, {});
        for (const QStringList& names : pending)
            OpenFiles(names);
    } catch (...) {
        // Without the flag, an exception here would leave the files of later starts in the queue
        // for good.
        FStartFilesOpen = true;
        release();
        throw;
    }
}

void TfrmMain::ApplySettings()
{
    if (!Setting)
        return;
    const QString langIni = TPathUtilities::GetApplicationFolder() + "/lang.ini";
    // lang.ini counts only on a first run. The code "de" selects "German.lng" and cancels the
    // language dialog; an unknown code changes nothing, and the dialog still appears.
    if (ShowLangSelect && QFileInfo(langIni).isFile()) {
        TIniFile ini(langIni);
        ini.LoadFromFile(langIni);
        const QString code = ini.ReadString("Language", "SetupLanguage", QString());
        if (const auto found = SetupLanguages().find(code); found != SetupLanguages().end()) {
            Setting->LanguageFile = *found;
            ShowLangSelect = false;
        }
    }
    Lang.SetFileName(TPathUtilities::ResolveLanguageFile(Setting->LanguageFile));
    Lang.ApplyLanguageToForm(FLanguageComponent);
    // Kept because LanguageApplied recognises untitled windows by the word their captions were
    // made with.
    FUntitled = Lang.ReadMessage(QStringLiteral("msgUntitled"), QStringLiteral("Untitled"));
    FLanguageMngr->RefreshLanguageMenu();
    ApplyDockStyle();
    if (FWorkspaceMngr) {
        // A workspace of only a shortcut file loads no layout; a layout file that is
        // refused gives the default workspace.
        const QString name = Setting->Workspace;
        if (!FWorkspaceMngr->ExistsWorkspace(name))
            FWorkspaceMngr->LoadDefaultWorkspace();
        else if (!FWorkspaceMngr->LoadWorkSpace(name) &&
                 QFileInfo(TPathUtilities::GetWorkspacePath() + "/" + name + ".wrk").isFile())
            FWorkspaceMngr->LoadDefaultWorkspace();
        // Loaded after the workspace, so the shortcuts saved at the last shut-down take precedence
        // over those the workspace brought along.
        FWorkspaceMngr->LoadShortcut("Last", TPathUtilities::GetConfigFilePath());
    }
    // setChecked emits toggled but not triggered, so a handler bound to triggered does not run for
    // these three.
    Action("actSideBar")->setChecked(Setting->ShowSidebar);
    Action("actGrid")->setChecked(Setting->ShowGrid);
    Action("actAutoZoom")->setChecked(Setting->AutoZoom);
    TGDIImage::SetCheckerAll(Setting->CheckColor1, Setting->CheckColor2, csMedium);
    ApplyTheme(TThemeManager::ChooseThemeFile(TPathUtilities::GetThemePath(), Setting->Theme,
                                              QApplication::palette().color(QPalette::Button)));
}

void TfrmMain::LanguageApplied()
{
    Lang.ApplyLanguageToForm(FLanguageComponent);
    const QString untitled = Lang.ReadMessage(QStringLiteral("msgUntitled"), QStringLiteral("Untitled"));
    if (WinMngr) {
        // A window without a file is captioned "Untitled-n" in caption and hint alike; a
        // file's window has its full path as hint, and its name is never retranslated.
        for (int i = 0; i < WinMngr->GetCount(); ++i) {
            TfrmCanvas* wnd = WinMngr->GetWindow(i);
            const QString caption = wnd->windowTitle();
            // Both tests are needed: a file's window is told apart by its hint, and the prefix
            // check guarantees that the cut below removes exactly the old word.
            if (wnd->GetCaptionHint() != caption || !caption.startsWith(FUntitled + '-'))
                continue;
            // Keeps everything after the old word: with "Untitled" replaced by "Unbenannt",
            // "Untitled-3" loses its first eight characters and becomes "Unbenannt-3".
            const QString renamed = untitled + caption.mid(FUntitled.size());
            wnd->setWindowTitle(renamed);
            wnd->SetCaptionHint(renamed);
        }
        // Tabs, menu and caption are refreshed after the loop, when the windows have their new
        // names.
        WinMngr->RefreshTabs();
        WinMngr->RefreshWindowMenu();
        WinMngr->RefreshCaption();
    }
    // Changed only after the loop, which still needs the old word; the next language switch will
    // look for this one.
    FUntitled = untitled;
    FCatalogue->RequestUpdate();
}

void TfrmMain::ApplyTheme(const QString& FileName)
{
    // When the theme cannot be loaded, the window, docks and panels keep the images they have.
    if (!ThemeMngr || FileName.isEmpty() || !ThemeMngr->LoadTheme(FileName))
        return;
    FCatalogue->SetImages(ThemeMngr->Toolbar);
    if (FStatusBarMngr)
        FStatusBarMngr->SetImages(&ThemeMngr->SmallToolbar);
    // The dock manager and the status bar are given the addresses of ThemeMngr's lists in place of
    // the built-in ones, so those lists have to stay alive while they are in use.
    LMDDockManager1->SetImages(&ThemeMngr->Panels);
    if (WinMngr)
        WinMngr->ApplyTheme();
    for (const char* name : PanelNames())
        ApplyThemeToPanel(PanelForm(QString::fromLatin1(name)));
    if (HistoryMngr)
        HistoryMngr->SetImages(ThemeMngr->Tools);
}

bool TfrmMain::OpenFile(const QString& FileName)
{
    // Without an opener the file counts as failed, which also ends a list in OpenFiles.
    return FOpenFile && FOpenFile(FileName);
}

void TfrmMain::OpenFiles(const QStringList& Names)
{
    if (Names.isEmpty())
        return;
    // Each Busy is matched by one Normal, after the loop or in the catch, so an exception does not
    // leave the busy cursor behind.
    if (FCursorMngr)
        FCursorMngr->Busy();
    try {
        for (const QString& name : Names)
            if (!OpenFile(name))
                break;
    } catch (...) {
        if (FCursorMngr)
            FCursorMngr->Normal();
        throw;
    }
    if (FCursorMngr)
        FCursorMngr->Normal();
}

void TfrmMain::InstanceHandler1InstanceDenied()
{
    // During or after the shut-down the context may be gone, and the default opener needs it.
    if (IsClosing || Deinitialized)
        return;
    const QStringList names = FInstanceHandler->DeniedInstanceParams();
    // FinishActivation opens the queued names after this start's own files, in the order they
    // arrived.
    if (!FStartFilesOpen) {
        FPendingHandOvers.append(names);
        return;
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    OpenFiles(names);
}

} // namespace velto
