#pragma once

#include "Services/Widgets/DockLayout.h"
#include "Workspace/PanelSeams.h"

#include <QFlags>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QDockWidget;
class QWidget;

namespace velto {

class TDockManager;

enum class TFileExistAction { feOverwrite, feAsk };

enum class TSaveOption { soAll = 0x1, soPanel = 0x2, soShortcut = 0x4 };
Q_DECLARE_FLAGS(TSaveOptions, TSaveOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSaveOptions)

// The list of workspaces in the Window menu.
class IWorkspaceListMenu {
public:
    virtual ~IWorkspaceListMenu() = default;
    virtual void Fill() = 0;
};

// The bars a workspace shows or hides.
struct TWorkspaceBars {
    QWidget* ToolBar = nullptr;
    QWidget* StatusBar = nullptr;
    QWidget* ToolProperties = nullptr;
};

// The workspaces: named arrangements of the main window's dock panels and bars. A
// workspace N of folder P is the layout file N.wrk and the shortcut file N.key there; P
// is the workspace folder unless a caller names another. The current workspace is the
// setting Workspace. The layout files carry a "toolbars" element of the bar flags
// beside their sites.
class TWorkspaceMngr : public IWorkspaceManager {
public:
    TWorkspaceMngr(TDockManager& DockManager, const TWorkspaceBars& Bars);
    ~TWorkspaceMngr() override;

    void SetWorkspaceMenu(std::unique_ptr<IWorkspaceListMenu> Menu);
    void RefreshWorkspaceMenu();

    bool ExistsWorkspace(const QString& Name, const QString& Path = {}) const;
    // False when nothing loaded: no such file, a file that could not be upgraded or read,
    // or one the dock manager refused. Verbose shows "Cannot open file %s!" for a file
    // that exists but was refused.
    bool LoadWorkSpace(const QString& Name, const QString& Path = {}, bool Verbose = false);
    void LoadDefaultWorkspace();
    // Shortcut files load through the shortcut reader once it exists.
    void LoadShortcut(const QString& Name, const QString& Path);
    void LoadDefaultShortcut();
    // The Save Workspace dialog, then Save with its name and choices.
    void Save();
    // False when nothing was written: the overwrite question was answered No, or the
    // layout could not be written ("Cannot save file %s!" when Verbose).
    bool Save(const QString& Name, const QString& Path, TSaveOptions What, bool Verbose = false);
    void Delete();
    bool CanDeleteCurrentWorkspace() const;

    static void CreateDefaultWorkspace(const QString& FileName);
    // The built-in layout: Tools left of the document area, a right column of four tab
    // groups, the Explorer floating and hidden, all bars shown.
    static QByteArray DefaultWorkspaceText();
    // Gives a layout file from before the Histogram panel a hidden floating Histogram;
    // false when the file could not be read. One that cannot be rewritten is loaded from
    // the upgraded text, given back in Text.
    static bool UpdateOldWorkspace(const QString& FileName, QByteArray* Text = nullptr);

    void LoadAdditional(const std::vector<TLayoutElement>& AppInfo);
    void SaveAdditional(std::vector<TLayoutElement>& AppInfo) const;

    TFileExistAction FileExistsAction() const { return FFileExistsAction; }
    void SetFileExistsAction(TFileExistAction Value) { FFileExistsAction = Value; }
    bool GetToolBarVisible() const;
    void SetToolBarVisible(bool Value);
    bool GetStatusBarVisible() const;
    void SetStatusBarVisible(bool Value);
    bool GetToolPropertiesVisible() const;
    void SetToolPropertiesVisible(bool Value);
    bool LocalToolBarVisible() const override { return FLocalToolBarVisible; }
    // Every open document window follows, in window order.
    void SetLocalToolBarVisible(bool Value);

    // Shows a hidden panel, hides one on screen, brings a tab behind another forward;
    // the panel's shown state afterwards.
    bool ShowOrHideForm(QDockWidget* Panel);
    bool ShowOrHideBrushesPanel();
    void ShowBrushesPanel() override;
    bool ShowOrHideColorsPanel();
    bool ShowOrHideExplorerPanel();
    bool ShowOrHideGradientsPanel();
    bool ShowOrHideHistogramPanel();
    bool ShowOrHideHistoryPanel();
    bool ShowOrHideInfoPanel();
    bool ShowOrHideLayersPanel();
    bool ShowOrHidePalettePanel();
    bool ShowOrHidePreviewPanel();
    bool ShowOrHideSwatchesPanel();
    bool ShowOrHideToolsPanel();

    // The shortcut reader and writer of every action on a ".key" file; none until the
    // shortcuts exist.
    std::function<void(const QString& FileName)> OnLoadShortcuts;
    std::function<bool(const QString& FileName)> OnSaveShortcuts;
    // The Save Workspace dialog: the name and choices, none when cancelled. Replaceable
    // for tests; the default shows TfrmSaveWorkspace.
    struct TSaveChoice {
        QString Name;
        TSaveOptions What;
    };
    std::function<std::optional<TSaveChoice>(const QString& Name)> OnSaveDialog;

private:
    bool ShowOrHide(const char* PanelName);
    QString Folder(const QString& Path) const;

    TDockManager& FDockManager;
    TWorkspaceBars FBars;
    std::unique_ptr<IWorkspaceListMenu> FWorkspaceMenu;
    TFileExistAction FFileExistsAction = TFileExistAction::feAsk;
    bool FLocalToolBarVisible = false;
};

// The workspace manager while the main window exists; none before and after.
extern TWorkspaceMngr* WorkspaceMngr;

} // namespace velto
