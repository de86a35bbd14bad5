#pragma once

#include "Services/Widgets/ComponentRegistry.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/PanelSeams.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QDockWidget;
class QMdiArea;
class QStatusBar;
class QToolBar;

namespace velto {

enum class TCrashFileKind;
class TApplicationContext;
class TApplicationEvents;
class TCommandCatalogue;
struct TMainMenus;
class TFileCommands;
class TCusrsorMngr;
class TDocumentDialogs;
class TEffectCommands;
class TDockManager;
class TFormSetting;
class TInstanceHandler;
class TLanguageManager;
class TLanguagesListDynamicMenu;
class TStartupLock;
class TStatusBarManager;
class TToolManager;
class TWorkspaceMngr;
class TfrmBaseDockable;
class TfrmSplash;

// What the program's start hands the main window.
struct TStartParams {
    // The files named on the command line, as given.
    QStringList Params;
    QString WorkingFolder;
    // The instance channel's folder, empty when the program runs without one.
    QString ChannelFolder;
    // Held from the start to the end of the first activation; may be null.
    TStartupLock* StartupLock = nullptr;
    // How long a start with files waits for another instance that is still starting.
    int HandOverWaitMs = 0;
};

// The main window "frmMain": menu bar, the tool bars "ToolBar" and "ToolProperties",
// twelve dock panels around the work space, and the status bar. Creating it runs
// FormCreate; CreatePanels then makes the panel forms and FirstActivation starts the
// program; closing runs the ordered shut-down once.
class TfrmMain : public QMainWindow, public IMainWindow, public ILanguageChanged {
    Q_OBJECT
public:
    static constexpr int PanelCount = 12;
    // Panel names in creation order.
    static const std::array<const char*, PanelCount>& PanelNames();
    // Panel names in the order they go into their docks.
    static const std::array<const char*, PanelCount>& DockOrder();
    static QString PanelCaption(const QString& PanelName);

    explicit TfrmMain(const TStartParams& Start);
    ~TfrmMain() override;

    // A later start handed its files to a running instance: the program ends.
    bool HandedOver() const { return FHandedOver; }
    // Makes the form of a panel whose content a library above this one provides; set
    // before CreatePanels. A panel without one keeps an empty form.
    using TPanelFormFactory = std::function<TfrmBaseDockable*(QWidget* Parent)>;
    void SetPanelFormFactory(const QString& PanelName, TPanelFormFactory Factory);
    void CreatePanels();
    // Steps up to showing the window now, the rest from a zero-delay timer.
    void FirstActivation();

    bool IsClosing = false;
    bool Deinitialized = false;
    bool ShowLangSelect = false;
    bool FirstActivate = true;

    // The commands, by name.
    TCommandCatalogue& Catalogue() const { return *FCatalogue; }
    QAction* Action(const QString& Name) const;
    const TMainMenus& Menus() const { return *FMenus; }
    TFileCommands& FileCommands() const { return *FFileCommands; }
    TComponentRegistry& Components() { return FComponents; }
    TStatusBarManager* StatusBarMngr() const { return FStatusBarMngr.get(); }
    TCusrsorMngr* CursorMngr() const { return FCursorMngr.get(); }
    TInstanceHandler* InstanceHandler1() const { return FInstanceHandler; }
    TfrmBaseDockable* PanelForm(const QString& PanelName) const;
    QDockWidget* DockPanel(const QString& PanelName) const;
    TDockManager* DockManager() const { return LMDDockManager1; }
    TWorkspaceMngr* WorkspaceManager() const { return FWorkspaceMngr.get(); }

    // The work space accepts what the Explorer's file list, the selected window's side
    // bar and a canvas drag onto it.
    bool pnlWorkSpaceDragOver(QObject* Source) const;
    void pnlWorkSpaceDragDrop(QObject* Source);
    // Paints the panels in the dock style of the settings.
    void ApplyDockStyle();
    // The header colours of the two dock styles.
    void FixVS2005StyleColors();
    void FixVS2010StyleColors();
    const TFormSetting* SizeSetting() const { return FSizeSetting.get(); }

    // Opens one file; false stops a list. Replaceable so the file road can supply its
    // own opener.
    using TFileOpener = std::function<bool(const QString&)>;
    void SetFileOpener(TFileOpener Opener) { FOpenFile = std::move(Opener); }
    bool OpenFile(const QString& FileName);
    // Opens the names in order with the busy cursor, stopping at the first failure.
    void OpenFiles(const QStringList& Names);
    // Creates the hidden update-check window of the start.
    void SetUpdateCheck(std::function<QObject*()> Factory) { FCreateUpdate = std::move(Factory); }

    void ApplySettings();
    void ApplyTheme(const QString& FileName);
    void FirstStart();
    // Merges the default shortcuts of D into the saved ones of L.
    static void UpdateShortcuts();
    static bool UpdateShortcuts(const QString& LastFile, const QString& DefaultFile);
    // The splash while it shows; null otherwise.
    TfrmSplash* Splash() const { return FSplash.get(); }
    // The splash's place: centred on the monitor, monitor 0 for an out-of-range number.
    static QPoint SplashPosition(const std::vector<QRect>& Monitors, int MonNum, QSize SplashSize);
    // The crash reporter's name rule: a ZIP report is named after the version first.
    static void CrashReportFileName(TCrashFileKind Kind, QString& FileName);
    void FormCloseQuery(bool& CanClose);
    void Deinitialize();
    // A shut-down step that throws, for the tests of the shut-down's own catches.
    void SetShutdownProbe(std::function<void(const char* Step)> Probe) { FShutdownProbe = std::move(Probe); }

    // IMainWindow.
    QWidget* Form() const override { return const_cast<TfrmMain*>(this); }
    void ExecuteAction(const QString& Name) override;
    void SetCaption(const QString& Caption) override;
    QMdiArea* WorkSpace() const override { return pnlWorkSpace; }
    QWidget* ToolProperties() const override;
    bool WorkSpaceDragOver(QObject* Source, Qt::KeyboardModifiers) override { return pnlWorkSpaceDragOver(Source); }
    void WorkSpaceDragDrop(QObject* Source, Qt::KeyboardModifiers) override { pnlWorkSpaceDragDrop(Source); }
    std::vector<IDockSite*> DockSites() const override;
    void SetVisible(bool Visible) override { setVisible(Visible); }
    QRect DesktopBounds() const override;
    bool IsOnlyInstance() const override;
    void ShowPreferences(const QString& Category) override;
    bool HistogramVisible() const override;

    // Texts built in code follow a new language: the last-effect caption.
    void OnLanguageChanged() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void BuildWindow();
    void CreateActions();
    void ConnectCommands();
    // Hands the recent-files and workspace lists their menus.
    void CreateMenuLists();
    void FinishActivation();
    void FormsToDockPanels();
    void DockFormToPanel(TfrmBaseDockable* Form, QDockWidget* Panel);
    void CreateDocking();
    void PanelStartDock(QDockWidget* Panel);
    void PanelEndDock(QDockWidget* Panel);
    void InstanceHandler1InstanceDenied();
    // After a language switch: the window's own texts, the untitled windows' captions,
    // the tabs, the window list and the commands' captions.
    void LanguageApplied();
    void Probe(const char* Step);

    TStartParams FStart;
    bool FHandedOver = false;
    bool FStartFilesOpen = false;
    QList<QStringList> FPendingHandOvers;
    TComponentRegistry FComponents;
    TFormComponent FLanguageComponent{this, &FComponents};
    std::unique_ptr<TCommandCatalogue> FCatalogue;
    std::unique_ptr<TMainMenus> FMenus;
    std::unique_ptr<TFileCommands> FFileCommands;
    std::unique_ptr<TApplicationEvents> FApplicationEvents;
    QMdiArea* pnlWorkSpace = nullptr;
    QToolBar* FToolBar = nullptr;
    QToolBar* FToolProperties = nullptr;
    QStatusBar* FStatusBar = nullptr;
    std::array<QDockWidget*, PanelCount> FDocks{};
    std::array<TfrmBaseDockable*, PanelCount> FPanels{};
    QHash<QString, TPanelFormFactory> FPanelFactories;
    TInstanceHandler* FInstanceHandler = nullptr;
    // Outlives the context, whose file road asks it.
    std::unique_ptr<TDocumentDialogs> FDocumentDialogs;
    std::unique_ptr<TApplicationContext> FContext;
    std::unique_ptr<TCusrsorMngr> FCursorMngr;
    std::unique_ptr<TLanguageManager> FLanguageMngr;
    std::unique_ptr<TLanguagesListDynamicMenu> FLanguageMenu;
    // The translation of "Untitled" the windows' captions were made with.
    QString FUntitled;
    std::unique_ptr<TToolManager> FToolMngr;
    std::unique_ptr<TWorkspaceMngr> FWorkspaceMngr;
    TDockManager* LMDDockManager1 = nullptr;
    mutable std::vector<std::unique_ptr<IDockSite>> FDockSites;
    std::unique_ptr<TStatusBarManager> FStatusBarMngr;
    std::unique_ptr<TEffectCommands> FEffectCommands;
    std::unique_ptr<TFormSetting> FSizeSetting;
    // The update window made hidden at start-up; it frees itself when closed.
    QPointer<QObject> FHiddenUpdate;
    // Shown from the creation to the first activation when a file "splash" lies beside
    // the program.
    std::unique_ptr<TfrmSplash> FSplash;
    std::function<QObject*()> FCreateUpdate;
    TFileOpener FOpenFile;
    std::function<void(const char*)> FShutdownProbe;
};

// The main window while it exists.
extern TfrmMain* frmMain;

} // namespace velto
