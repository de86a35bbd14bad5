/*
 * Saves, loads and deletes named workspaces and switches the panels and bars they describe. The
 * dock manager reads and writes the panel layout, and the hooks installed on it carry the bar
 * flags in the same file; shortcut files go through separate callbacks. A load checks the name,
 * upgrades the file's text if needed and gives it to the dock manager. Only after success does it
 * record the name in the settings, refresh the menu and notify the observers. The setting
 * Workspace is the shared record of the current workspace, which saving and deleting also change.
 */
#include "Workspace/WorkspaceManager.h"

#include "Model/ObserverBase.h"
#include "Platform/SafeFile.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/DockManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormSaveWorkspace.h"
#include "Workspace/NameEdit.h"
#include "Workspace/WindowManager.h"

#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>

namespace velto {

TWorkspaceMngr* WorkspaceMngr = nullptr;

namespace {

// Found anywhere in a layout's text, this tells UpdateOldWorkspace that the file needs no upgrade.
const QString HistogramMark = QStringLiteral("pnlHistogram");

// A workspace name is a plain file name without its extension.
bool IsPlainName(const QString& name)
{
    // The name is joined to a folder and an extension. A slash could point into another folder,
    // and an empty name would leave only the extension.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

QString WithoutExtension(const QString& name)
{
    // "Photo.wrk" becomes "Photo"; a name without a dot comes back whole.
    const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
    return point < 0 ? name : name.left(point);
}

TDockZone Panel(const char* name, int floatWidth, int floatHeight, bool visible = true)
{
    TDockZone zone;
    // ShowOrHide looks panels up with the same prefix, so the two must agree.
    zone.Id = QStringLiteral("frmMain.") + QLatin1String(name);
    zone.Visible = visible;
    zone.FloatWidth = floatWidth;
    zone.FloatHeight = floatHeight;
    return zone;
}

TDockZone Split(TZoneKind kind, int size, double share, std::vector<TDockZone> children)
{
    TDockZone zone;
    zone.Kind = kind;
    zone.Size = size;
    zone.DSize = share;
    zone.Children = std::move(children);
    return zone;
}

// Works on its own copy of the zone, so a panel can be built, sized and placed in a Split within
// one expression.
TDockZone Sized(TDockZone zone, int size, double share)
{
    zone.Size = size;
    zone.DSize = share;
    return zone;
}

void ShowMessage(const char* key, const char* text, const QString& fileName, TMsgDlgType type)
{
    ShowMessageDlg(ReplacePlaceholder(Lang.ReadMessage(key, text), "%s", fileName), type,
                   TMsgDlgButtons(TMsgDlgBtn::mbOK));
}

} // namespace

TWorkspaceMngr::TWorkspaceMngr(TDockManager& DockManager, const TWorkspaceBars& Bars)
    : FDockManager(DockManager), FBars(Bars)
{
    // Both hooks capture this object, so they must be taken off again before it goes; the
    // destructor does so.
    FDockManager.OnWriteAppInfo = [this](std::vector<TLayoutElement>& info) { SaveAdditional(info); };
    FDockManager.OnReadAppInfo = [this](const std::vector<TLayoutElement>& info) { LoadAdditional(info); };
    OnSaveDialog = [](const QString& name) -> std::optional<TSaveChoice> {
        std::unique_ptr<TfrmSaveWorkspace> dialog(CreateForm<TfrmSaveWorkspace>(MainForm()));
        dialog->edtName->setText(name);
        // An empty result means cancelled, and Save then writes nothing.
        if (dialog->exec() != QDialog::Accepted)
            return std::nullopt;
        TSaveOptions what;
        if (dialog->cbPanel->isChecked())
            what |= TSaveOption::soPanel;
        if (dialog->cbShortcuts->isChecked())
            what |= TSaveOption::soShortcut;
        return TSaveChoice{dialog->edtName->text(), what};
    };
}

TWorkspaceMngr::~TWorkspaceMngr()
{
    // The dock manager is held by reference and not owned, so it can outlive this object. Hooks
    // left in place would then call into a destroyed manager.
    FDockManager.OnWriteAppInfo = nullptr;
    FDockManager.OnReadAppInfo = nullptr;
}

void TWorkspaceMngr::SetWorkspaceMenu(std::unique_ptr<IWorkspaceListMenu> Menu)
{
    // Takes ownership of the menu and fills it at once. A null menu is allowed and turns later
    // refreshes into no-ops.
    FWorkspaceMenu = std::move(Menu);
    RefreshWorkspaceMenu();
}

void TWorkspaceMngr::RefreshWorkspaceMenu()
{
    if (FWorkspaceMenu)
        FWorkspaceMenu->Fill();
}

QString TWorkspaceMngr::Folder(const QString& Path) const
{
    return Path.isEmpty() ? TPathUtilities::GetWorkspacePath() : Path;
}

bool TWorkspaceMngr::ExistsWorkspace(const QString& Name, const QString& Path) const
{
    if (!IsPlainName(Name))
        return false;
    const QDir folder(Folder(Path));
    // Either file is enough. A workspace saved with shortcuts only therefore exists here, though
    // LoadWorkSpace returns false for it because it needs the layout file.
    return QFileInfo(folder.filePath(Name + ".wrk")).isFile() || QFileInfo(folder.filePath(Name + ".key")).isFile();
}

bool TWorkspaceMngr::LoadWorkSpace(const QString& Name, const QString& Path, bool Verbose)
{
    if (!IsPlainName(Name))
        return false;
    const QString fileName = QDir(Folder(Path)).filePath(Name + ".wrk");
    QByteArray text;
    // The layout is loaded from the text handed back here, not from a second read of the file.
    if (!QFileInfo(fileName).isFile() || !UpdateOldWorkspace(fileName, &text))
        return false;
    QWidget* window = FDockManager.Window();
    IExplorerPanel* explorer = AppContext ? AppContext->Explorer : nullptr;
    QString explorerPath;
    if (explorer) {
        // The explorer's folder is carried across the load: its path is read first, changes are
        // ignored meanwhile, and the path is put back before changes count again.
        explorerPath = explorer->GetPath();
        explorer->SetIgnoreChange(true);
        explorer->StopShowContent();
    }
    window->setEnabled(false);
    bool loaded = false;
    // An exception counts as a refused layout. Letting it pass would skip the steps below that
    // enable the window and make the explorer listen again.
    try {
        loaded = FDockManager.LoadFromText(text);
    } catch (...) {
        loaded = false;
    }
    window->setEnabled(true);
    if (explorer) {
        explorer->SetPath(explorerPath);
        explorer->SetIgnoreChange(false);
    }
    if (!loaded) {
        if (Verbose)
            ShowMessage("CannotOpenFile", "Cannot open file %s!", QFileInfo(fileName).fileName(), TMsgDlgType::mtError);
        return false;
    }
    // Reached only after a successful load, so a failed one keeps the previous name. The name is
    // set before the menu is filled and the observers are told, so that both can find the new one.
    if (Setting)
        Setting->Workspace = Name;
    if (WinMngr)
        WinMngr->MakeFloatingPanelsVisible();
    RefreshWorkspaceMenu();
    if (SubjectMngr && SubjectMngr->FWorkspaceChanged)
        SubjectMngr->FWorkspaceChanged->Notify();
    return true;
}

void TWorkspaceMngr::LoadDefaultWorkspace()
{
    // The default layout has a subfolder of its own, so its path has to be passed along; the name
    // alone would be looked up in the workspace folder.
    const QString folder = TPathUtilities::GetWorkspacePath() + "/Default";
    const QString fileName = folder + "/Default.wrk";
    if (QFileInfo(fileName).isFile() && LoadWorkSpace("Default", folder))
        return;
    // A missing or refused default layout is written anew from the built-in one.
    QDir().mkpath(folder);
    CreateDefaultWorkspace(fileName);
    ShowMessageDlg(Lang.ReadMessage("msgInvalidInstall", "Velto was not correctly installed. Please install it again."),
                   TMsgDlgType::mtWarning, TMsgDlgButtons(TMsgDlgBtn::mbOK));
    // Reading the new file back through LoadWorkSpace updates the setting, the menu and the
    // observers as for any other workspace.
    if (!LoadWorkSpace("Default", folder)) {
        // An unwritable folder still gets the built-in arrangement.
        FDockManager.LoadFromText(DefaultWorkspaceText());
        if (Setting)
            Setting->Workspace = QStringLiteral("Default");
    }
}

void TWorkspaceMngr::LoadShortcut(const QString& Name, const QString& Path)
{
    // Only a missing file gives way to the default one: anything else under the name is
    // the reader's to refuse.
    QString fileName = QDir(Folder(Path)).filePath(Name + ".key");
    if (!IsPlainName(Name) || !QFileInfo::exists(fileName))
        fileName = TPathUtilities::GetWorkspacePath() + "/Default/Default.key";
    // When the default file is missing too, or no reader is set, the call does nothing.
    if (QFileInfo::exists(fileName) && OnLoadShortcuts)
        OnLoadShortcuts(fileName);
}

void TWorkspaceMngr::LoadDefaultShortcut()
{
    LoadShortcut("Default", TPathUtilities::GetWorkspacePath() + "/Default");
}

void TWorkspaceMngr::Save()
{
    const QString current = Setting ? Setting->Workspace.Get() : QString();
    // The name Default is not proposed for saving, so that the user's arrangement gets a name of
    // its own. A current name of "Photo.wrk" is proposed as "Photo".
    const QString proposed =
        current == QLatin1String("Default") ? Lang.ReadMessage("msgUntitled", "Untitled") : WithoutExtension(current);
    // Without a dialog callback the result is the same as a cancelled dialog. The empty path below
    // stands for the workspace folder.
    const std::optional<TSaveChoice> choice = OnSaveDialog ? OnSaveDialog(proposed) : std::nullopt;
    if (choice)
        Save(choice->Name, QString(), choice->What, true);
}

bool TWorkspaceMngr::Save(const QString& Name, const QString& Path, TSaveOptions What, bool Verbose)
{
    if (!IsPlainName(Name))
        return false;
    // An empty set counts as everything. The dialog returns one when neither box is ticked.
    if (!What)
        What = TSaveOption::soAll;
    const QDir folder(Folder(Path));
    // The question is asked if either file exists and comes before any write, so answering No
    // leaves both files as they were.
    if (FFileExistsAction == TFileExistAction::feAsk && ExistsWorkspace(Name, Path)) {
        const QString question = ReplacePlaceholder(
            Lang.ReadMessage("msgSaveWorkspace", "Workspace %s already exists. Overwrite?"), "%s", Name);
        if (ShowMessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
            return false;
    }
    // soAll is a bit of its own (0x1), not the sum of soPanel (0x2) and soShortcut (0x4), so each
    // test has to name it as well.
    if (What & (TSaveOption::soAll | TSaveOption::soPanel)) {
        const QString fileName = folder.filePath(Name + ".wrk");
        // mkpath also succeeds for a folder that already exists. If it fails, no write is tried,
        // and a failure of either leaves the shortcuts and the setting untouched.
        if (!QDir().mkpath(folder.path()) || !FDockManager.SaveToFile(fileName)) {
            if (Verbose)
                ShowMessage("CannotSaveFile", "Cannot save file %s!", QFileInfo(fileName).fileName(),
                            TMsgDlgType::mtError);
            return false;
        }
    }
    if ((What & (TSaveOption::soAll | TSaveOption::soShortcut)) && OnSaveShortcuts)
        OnSaveShortcuts(folder.filePath(Name + ".key"));
    if (Setting)
        Setting->Workspace = Name;
    RefreshWorkspaceMenu();
    return true;
}

bool TWorkspaceMngr::CanDeleteCurrentWorkspace() const
{
    // The built-in Default and an empty setting cannot be deleted.
    return Setting && !Setting->Workspace.Get().isEmpty() && Setting->Workspace.Get() != QLatin1String("Default");
}

void TWorkspaceMngr::Delete()
{
    if (!CanDeleteCurrentWorkspace())
        return;
    const QString name = WithoutExtension(Setting->Workspace);
    const QString question =
        ReplacePlaceholder(Lang.ReadMessage("msgDelWorkspace", "Delete workspace %s ?"), "%s", name);
    if (ShowMessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
        return;
    // The name comes from a setting, which can hold any text, so it is checked again before it
    // becomes part of a path to remove.
    if (IsPlainName(name)) {
        const QDir folder(TPathUtilities::GetWorkspacePath());
        // A workspace may have only one of the two files; removing a missing one just returns
        // false, which is ignored.
        QFile::remove(folder.filePath(name + ".wrk"));
        QFile::remove(folder.filePath(name + ".key"));
    }
    // The arrangement on screen stays, but it no longer has a name, so CanDeleteCurrentWorkspace
    // answers false until another workspace is loaded or saved.
    Setting->Workspace = QString();
    RefreshWorkspaceMenu();
}

QByteArray TWorkspaceMngr::DefaultWorkspaceText()
{
    using enum TZoneKind;
    TDockLayout layout;
    TDockSiteLayout docked;
    docked.Id = TDockLayoutFile::DockSiteId;
    // The document area is built apart from the others because it alone needs IsSpace set before
    // it is moved into the split.
    TDockZone work = Sized(Panel("pnlWork", 382, 450), 1106, 0.814432989690722);
    work.IsSpace = true;
    // Each share is a zone's part of its parent's length. The widths 32, 1106 and 220 add up to
    // 1358, and 32 / 1358 gives 0.02356, 1106 / 1358 gives 0.81443 and 220 / 1358 gives 0.16200.
    // The four shares of the right column also add up to 1, so a changed size needs its share, and
    // those of its neighbours, changed with it.
    docked.Zone = Split(
        zkHorz, 0, 0,
        {Sized(Panel("pnlTools", 66, 336), 32, 0.0235640648011782), std::move(work),
         Split(
             zkVert, 220, 0.1620029455081,
             {Split(zkTabs, 125, 0.210293072263738,
                    {Panel("pnlPreview", 216, 128), Panel("pnlInfo", 240, 120), Panel("pnlHistogram", 240, 120)}),
              Split(zkTabs, 117, 0.196429616811893,
                    {Panel("pnlColors", 216, 111), Panel("pnlSwatches", 226, 139), Panel("pnlPalette", 246, 147)}),
              Split(zkTabs, 129, 0.216806722689076, {Panel("pnlBrushes", 226, 181), Panel("pnlGradients", 228, 185)}),
              Split(zkTabs, 224, 0.376470588235294, {Panel("pnlLayers", 242, 322), Panel("pnlHistory", 150, 316)})})});
    layout.Sites.push_back(std::move(docked));
    TDockSiteLayout explorer;
    // The hidden Explorer is still listed, so that it has a position and size when it is first
    // shown.
    explorer.Floating = true;
    explorer.Left = 66;
    explorer.Top = 119;
    explorer.Width = 212;
    explorer.Height = 486;
    explorer.Zone = Panel("pnlExplorer", 212, 486, false);
    layout.Sites.push_back(std::move(explorer));
    TLayoutElement bars;
    bars.Name = QStringLiteral("toolbars");
    // The keys must match those that LoadAdditional reads and SaveAdditional writes.
    for (const char* key : {"MainToolbarVisible", "LocalToolbarVisible", "StatusbarVisible", "ToolPropertiesVisible"})
        bars.SetAttribute(key, "1");
    layout.AppInfo.push_back(std::move(bars));
    return TDockLayoutFile::Write(layout);
}

void TWorkspaceMngr::CreateDefaultWorkspace(const QString& FileName)
{
    // The outcome of the write is not reported; LoadDefaultWorkspace finds out by loading the
    // file.
    WriteFileAtomically(FileName, DefaultWorkspaceText());
}

bool TWorkspaceMngr::UpdateOldWorkspace(const QString& FileName, QByteArray* Text)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte over the cap is enough for the reader to refuse the file.
    QByteArray text = file.read(TDockLayoutFile::MaxFileSize + 1);
    // A read that breaks off could leave half a layout, so it fails here, with Text untouched.
    if (file.error() != QFileDevice::NoError)
        return false;
    // Closed before the same file is written below, since some platforms refuse to replace a file
    // that is open.
    file.close();
    // A file over the cap keeps its text, which is still too long for the reader to accept.
    if (text.size() <= TDockLayoutFile::MaxFileSize && !text.contains(HistogramMark.toLatin1())) {
        // Splitting at '\n' leaves any '\r' at the end of its line. The copied lines thus keep
        // their endings, and trimmed() drops the '\r' for the comparisons.
        QList<QByteArray> lines = text.split('\n');
        // The closing tag is the last line that holds anything.
        qsizetype last = lines.size() - 1;
        while (last >= 0 && lines[last].trimmed().isEmpty())
            --last;
        // The new site has to go just before the closing tag. When the text ends in anything else,
        // it is passed on unchanged.
        if (last >= 0 && lines[last].trimmed() == "</sitelist>") {
            const QByteArray end = text.contains("\r\n") ? "\r\n" : "\n";
            QByteArray upgraded;
            // Copies the lines before the closing tag; the tag itself follows again after the new
            // site. For "<sitelist>", "</sitelist>" and an empty line, last moves from 2 to 1, so
            // one line is copied and four are added.
            for (qsizetype i = 0; i < last; ++i)
                upgraded += lines[i] + '\n';
            for (const char* line : {" <site floating=\"1\" left=\"44\" top=\"123\" width=\"206\" height=\"136\">",
                                     "     <zone kind=\"PANEL\" id=\"frmMain.pnlHistogram\" visible=\"0\" "
                                     "floatwidth=\"206\" floatheight=\"136\"/>",
                                     " </site>", "</sitelist>"})
                upgraded += QByteArray(line) + end;
            text = upgraded;
            WriteFileAtomically(FileName, text);
        }
    }
    if (Text)
        *Text = text;
    return true;
}

void TWorkspaceMngr::LoadAdditional(const std::vector<TLayoutElement>& AppInfo)
{
    const TLayoutElement* bars = nullptr;
    // If several elements have this name, the first one counts.
    for (const TLayoutElement& element : AppInfo)
        if (element.Name == QLatin1String("toolbars") && !bars)
            bars = &element;
    // Only the value "0" hides a bar. A layout without the element therefore shows all four.
    const auto flag = [bars](const char* key) { return !bars || bars->Attribute(key) != QLatin1String("0"); };
    SetToolBarVisible(flag("MainToolbarVisible"));
    SetLocalToolBarVisible(flag("LocalToolbarVisible"));
    SetStatusBarVisible(flag("StatusbarVisible"));
    SetToolPropertiesVisible(flag("ToolPropertiesVisible"));
}

void TWorkspaceMngr::SaveAdditional(std::vector<TLayoutElement>& AppInfo) const
{
    TLayoutElement bars;
    bars.Name = QStringLiteral("toolbars");
    const auto flag = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
    bars.SetAttribute("MainToolbarVisible", flag(GetToolBarVisible()));
    // The local toolbars belong to the document windows, so this flag comes from the stored field
    // and not from a widget in FBars.
    bars.SetAttribute("LocalToolbarVisible", flag(FLocalToolBarVisible));
    bars.SetAttribute("StatusbarVisible", flag(GetStatusBarVisible()));
    bars.SetAttribute("ToolPropertiesVisible", flag(GetToolPropertiesVisible()));
    // The element is appended, so whatever AppInfo already holds stays in front of it.
    AppInfo.push_back(std::move(bars));
}

// A bar's own shown state, also while the main window itself is hidden.
bool TWorkspaceMngr::GetToolBarVisible() const
{
    // A bar that was not supplied counts as hidden and is saved as "0".
    return FBars.ToolBar && !FBars.ToolBar->isHidden();
}
void TWorkspaceMngr::SetToolBarVisible(bool Value)
{
    if (FBars.ToolBar)
        FBars.ToolBar->setVisible(Value);
}
bool TWorkspaceMngr::GetStatusBarVisible() const
{
    return FBars.StatusBar && !FBars.StatusBar->isHidden();
}
void TWorkspaceMngr::SetStatusBarVisible(bool Value)
{
    if (FBars.StatusBar)
        FBars.StatusBar->setVisible(Value);
}
bool TWorkspaceMngr::GetToolPropertiesVisible() const
{
    return FBars.ToolProperties && !FBars.ToolProperties->isHidden();
}
void TWorkspaceMngr::SetToolPropertiesVisible(bool Value)
{
    if (FBars.ToolProperties)
        FBars.ToolProperties->setVisible(Value);
}

void TWorkspaceMngr::SetLocalToolBarVisible(bool Value)
{
    // Stored even when there is no window manager, because SaveAdditional writes this field and
    // LocalToolBarVisible returns it.
    FLocalToolBarVisible = Value;
    if (!WinMngr)
        return;
    for (int i = 0; i < WinMngr->GetCount(); ++i)
        if (TfrmCanvas* window = WinMngr->GetWindow(i))
            window->ShowLocalToolbar(Value);
}

bool TWorkspaceMngr::ShowOrHideForm(QDockWidget* Panel)
{
    if (!Panel)
        return false;
    // Visible and on screen are separate questions: a panel behind another tab is visible but not
    // on screen, and it is raised instead of hidden.
    if (!TDockManager::PanelVisible(Panel)) {
        Panel->show();
        // Showing alone could leave a tabbed panel behind its neighbours.
        Panel->raise();
    } else if (FDockManager.IsOnScreen(Panel)) {
        Panel->hide();
    } else {
        Panel->raise();
    }
    return TDockManager::PanelVisible(Panel);
}

bool TWorkspaceMngr::ShowOrHide(const char* PanelName)
{
    // A null panel is dealt with in ShowOrHideForm, which returns false for it.
    return ShowOrHideForm(FDockManager.PanelById(QStringLiteral("frmMain.") + QLatin1String(PanelName)));
}

bool TWorkspaceMngr::ShowOrHideBrushesPanel()
{
    return ShowOrHide("pnlBrushes");
}
void TWorkspaceMngr::ShowBrushesPanel()
{
    QDockWidget* panel = FDockManager.PanelById(QStringLiteral("frmMain.pnlBrushes"));
    // ShowOrHideForm toggles and would hide a panel that is on screen, so it is called only for a
    // hidden one.
    if (panel && !TDockManager::PanelVisible(panel))
        ShowOrHideForm(panel);
}

bool TWorkspaceMngr::ShowOrHideColorsPanel()
{
    return ShowOrHide("pnlColors");
}
bool TWorkspaceMngr::ShowOrHideExplorerPanel()
{
    return ShowOrHide("pnlExplorer");
}
bool TWorkspaceMngr::ShowOrHideGradientsPanel()
{
    return ShowOrHide("pnlGradients");
}
bool TWorkspaceMngr::ShowOrHideHistogramPanel()
{
    return ShowOrHide("pnlHistogram");
}
bool TWorkspaceMngr::ShowOrHideHistoryPanel()
{
    return ShowOrHide("pnlHistory");
}
bool TWorkspaceMngr::ShowOrHideInfoPanel()
{
    return ShowOrHide("pnlInfo");
}
bool TWorkspaceMngr::ShowOrHideLayersPanel()
{
    return ShowOrHide("pnlLayers");
}
bool TWorkspaceMngr::ShowOrHidePalettePanel()
{
    return ShowOrHide("pnlPalette");
}
bool TWorkspaceMngr::ShowOrHidePreviewPanel()
{
    return ShowOrHide("pnlPreview");
}
bool TWorkspaceMngr::ShowOrHideSwatchesPanel()
{
    return ShowOrHide("pnlSwatches");
}
bool TWorkspaceMngr::ShowOrHideToolsPanel()
{
    return ShowOrHide("pnlTools");
}

} // namespace velto
