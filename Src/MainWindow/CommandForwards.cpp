/*
 * Binds commands of the catalogue to the objects that carry them out, by storing a small lambda
 * under each command's name. The Connect functions only register; the work happens later, when the
 * catalogue runs a handler. Handlers read global pointers such as WinMngr or Setting at that
 * moment and test them for null first, so a command whose target does not exist does nothing.
 * Commands that differ only in the method called are kept in tables of name and member pointer and
 * bound in a loop. View and option commands share two helpers that flip a stored setting and then
 * pass the change on.
 */
#include "MainWindow/CommandForwards.h"

#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/FormLanguageSelect.h"
#include "Services/Widgets/RecentFileManager.h"
#include "Tools/ToolManager.h"
#include "Tools/ToolMovePix.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormPreview.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/SelectionManager.h"
#include "Workspace/WindowManager.h"
#include "Workspace/WorkspaceManager.h"

#include <QAction>
#include <QDockWidget>

#include <memory>

namespace velto {

namespace {

// Calls one bool setter, given as a member pointer, on each open canvas window. Null entries are
// skipped, and the count is read again on every pass, so the index stays within the current list.
void ForEachWindow(void (TfrmCanvas::*Apply)(bool), bool Value)
{
    if (!WinMngr)
        return;
    for (int i = 0; i < WinMngr->GetCount(); ++i)
        if (TfrmCanvas* window = WinMngr->GetWindow(i))
            (window->*Apply)(Value);
}

// Inverts a view setting, marks the command from it and passes it to every window.
void ConnectViewSwitch(TCommandCatalogue& Catalogue, const char* Name, TSettingProperty<bool> TGlobalSetting::*Property,
                       void (TfrmCanvas::*Apply)(bool))
{
    // The lambda outlives this call, so it keeps its own QString copy of the name. Catalogue is
    // held by reference, which works because the catalogue itself stores the handler.
    const QString name = QString::fromLatin1(Name);
    Catalogue.Connect(name, [&Catalogue, name, Property, Apply] {
        if (!Setting)
            return;
        // The new value is computed once and handed on, so windows are set to it instead of each
        // flipping its own state, and cannot drift apart. With ShowGrid off, value is true: the
        // setting becomes true, the action is checked and each window gets ShowGrid(true).
        const bool value = !(Setting->*Property).Get();
        (Setting->*Property) = value;
        // Name must be a command in the catalogue, since Action returns null for an unknown one.
        Catalogue.Action(name)->setChecked(value);
        ForEachWindow(Apply, value);
    });
}

// Inverts a setting whose check mark its rule reads.
void ConnectToggle(TCommandCatalogue& Catalogue, const char* Name, TSettingProperty<bool> TGlobalSetting::*Property,
                   void (*After)())
{
    Catalogue.Connect(QString::fromLatin1(Name), [Property, After] {
        if (!Setting)
            return;
        (Setting->*Property) = !(Setting->*Property).Get();
        // Runs after the setting is written, so a redraw started here already sees the new value.
        // Pass nullptr when nothing has to follow.
        if (After)
            After();
    });
}

} // namespace

void ConnectFileCommands(TCommandCatalogue& Catalogue, TfrmMain& Main)
{
    // Asks the window to close instead of quitting the application, so its close event can still
    // refuse.
    Catalogue.Connect(QStringLiteral("actExit"), [&Main] { Main.close(); });
    Catalogue.Connect(QStringLiteral("actClose"), [] {
        if (WinMngr && WinMngr->Selected())
            WinMngr->Close(WinMngr->Selected());
    });
    Catalogue.Connect(QStringLiteral("actCloseAll"), [] {
        if (WinMngr)
            WinMngr->CloseAll();
    });
    // Despite its general name, this command clears the recent file manager and leaves the open
    // documents alone.
    Catalogue.Connect(QStringLiteral("actClear"), [] {
        if (RecentFileMngr)
            RecentFileMngr->Clear();
    });
}

void ConnectWindowCommands(TCommandCatalogue& Catalogue)
{
    const std::pair<const char*, void (TWindowManager::*)()> arrange[] = {
        {"actArrangeCascade", &TWindowManager::Cascade},
        {"actArrangeTile", &TWindowManager::Tile},
        {"actArrangeTileHoriz", &TWindowManager::TileHoriz},
        {"actArrangeTileVert", &TWindowManager::TileVert}};
    // The init-capture copies the member pointer: C++17 lambdas cannot capture a structured
    // binding by name, and the table is gone once this function returns.
    for (const auto& [name, operation] : arrange)
        Catalogue.Connect(QString::fromLatin1(name), [operation = operation] {
            if (WinMngr)
                (WinMngr->*operation)();
        });
}

void ConnectHistoryCommands(TCommandCatalogue& Catalogue)
{
    const std::pair<const char*, void (THistoryManager::*)()> steps[] = {
        {"actUndo", &THistoryManager::Undo},
        {"actRedo", &THistoryManager::Redo},
        {"actUndoAll", &THistoryManager::UndoAllImages},
        {"actRedoAll", &THistoryManager::RedoAllImages}};
    for (const auto& [name, operation] : steps)
        Catalogue.Connect(QString::fromLatin1(name), [operation = operation] {
            if (HistoryMngr)
                (HistoryMngr->*operation)();
        });
}

// Binds three groups that differ in what happens before the operation. The cast on Deselect picks
// its overload without parameters, as the address alone would be ambiguous.
void ConnectSelectionCommands(TCommandCatalogue& Catalogue)
{
    // The commands that drop a floating selection into its frame first.
    const std::pair<const char*, void (TSelectionManger::*)()> dropping[] = {
        {"actSelAll", &TSelectionManger::SelectAll},
        {"actSelNone", static_cast<void (TSelectionManger::*)()>(&TSelectionManger::Deselect)},
        {"actSelInvert", &TSelectionManger::InvertSelection}};
    for (const auto& [name, operation] : dropping)
        Catalogue.Connect(QString::fromLatin1(name), [operation = operation] {
            if (!SelMngr)
                return;
            // Must come before the operation, so that it starts from the selection as it is after
            // the drop.
            SelMngr->DropSelection();
            (SelMngr->*operation)();
        });
    // These skip DropSelection and so act on the selection as it stands, floating or not.
    const std::pair<const char*, void (TSelectionManger::*)()> direct[] = {
        {"actDelete", &TSelectionManger::Delete},
        {"actSelToFront", &TSelectionManger::BringToFront},
        {"actSelToBack", &TSelectionManger::SendToBack}};
    for (const auto& [name, operation] : direct)
        Catalogue.Connect(QString::fromLatin1(name), [operation = operation] {
            if (SelMngr)
                (SelMngr->*operation)();
        });
    // The move tool's own two; with another tool active they do nothing.
    const std::pair<const char*, void (TToolMovePix::*)()> moving[] = {{"actSelFit", &TToolMovePix::FitToScreen},
                                                                       {"actSelOrig", &TToolMovePix::OriginalSize}};
    for (const auto& [name, operation] : moving)
        Catalogue.Connect(QString::fromLatin1(name), [operation = operation] {
            // The cast yields null when the active tool is of another type, which covers that case
            // and a missing tool manager with one test.
            if (auto* tool = ToolMngr ? dynamic_cast<TToolMovePix*>(ToolMngr->Tool()) : nullptr)
                (tool->*operation)();
        });
}

void ConnectViewCommands(TCommandCatalogue& Catalogue)
{
    // The zoom commands act through the Preview panel's zoom object.
    const std::pair<const char*, void (TfrmPreview::*)()> zooms[] = {{"actZoomIn", &TfrmPreview::ZoomIn},
                                                                     {"actZoomOut", &TfrmPreview::ZoomOut},
                                                                     {"actFitScreen", &TfrmPreview::FitScreen},
                                                                     {"actActualPixels", &TfrmPreview::ActualPixel}};
    for (const auto& [name, operation] : zooms)
        Catalogue.Connect(QString::fromLatin1(name), [operation = operation] {
            if (frmPreview)
                (frmPreview->*operation)();
        });
    ConnectViewSwitch(Catalogue, "actGrid", &TGlobalSetting::ShowGrid, &TfrmCanvas::ShowGrid);
    ConnectViewSwitch(Catalogue, "actSideBar", &TGlobalSetting::ShowSidebar, &TfrmCanvas::ShowSidebar);
    ConnectViewSwitch(Catalogue, "actAutoZoom", &TGlobalSetting::AutoZoom, &TfrmCanvas::SetAutoZoom);
    // A lambda without captures converts to the plain function pointer ConnectToggle expects; one
    // with captures would not compile here. Only the selected window is rendered again.
    ConnectToggle(Catalogue, "actAntialiasing", &TGlobalSetting::Antialiasing, [] {
        if (WinMngr && WinMngr->Selected())
            WinMngr->Selected()->Render();
    });
    ConnectToggle(Catalogue, "actSelTrans", &TGlobalSetting::TransSel, [] {
        if (WinMngr)
            WinMngr->RefreshSelections();
    });
    // These two only store the flag; no window is told about it.
    ConnectToggle(Catalogue, "actFilterAlpha", &TGlobalSetting::FilterOnAlpha, nullptr);
    ConnectToggle(Catalogue, "actAdjustAll", &TGlobalSetting::AdjustAll, nullptr);
}

namespace {

// A page of the program's web site.
QString Site(const char* Page)
{
    return TWebUtilities::ResolveAddress(QString::fromLatin1(Page)).toString();
}

} // namespace

void ConnectHelpCommands(TCommandCatalogue& Catalogue)
{
    Catalogue.Connect(QStringLiteral("actHelp"), [] { TWebUtilities::OpenHelp(QStringLiteral("index.html")); });
    Catalogue.Connect(QStringLiteral("actTutorials"),
                      [] { TWebUtilities::OpenTutorial(QStringLiteral("index.html")); });
    // Site is called inside the handler, so the address is resolved at each use and not at
    // start-up.
    Catalogue.Connect(QStringLiteral("actForum"), [] { TWebUtilities::GoToSite(Site("forum/")); });
    Catalogue.Connect(QStringLiteral("actHomePage"), [] { TWebUtilities::GoToSite(Site("")); });
    Catalogue.Connect(QStringLiteral("actObjectPacks"), [] { TWebUtilities::GoToSite(Site("objects/")); });
}

void ConnectLanguageCommands(TCommandCatalogue& Catalogue, TfrmMain& Main)
{
    Catalogue.Connect(QStringLiteral("actSelectLanguage"), [&Main] {
        // exec blocks until the dialog is closed; the unique_ptr then deletes it, also when an
        // exception leaves the handler.
        std::unique_ptr<TfrmLanguageSelect> dialog(CreateForm<TfrmLanguageSelect>(&Main));
        dialog->exec();
    });
}

} // namespace velto

namespace velto {

// Binds the bar switches, then the panel switches, then the workspace commands. Main is held by
// reference in the panel handlers, so it must outlive them.
void ConnectWorkspaceCommands(TCommandCatalogue& Catalogue, TfrmMain& Main)
{
    const std::pair<const char*, bool (TWorkspaceMngr::*)() const> bars[] = {
        {"actToolbar", &TWorkspaceMngr::GetToolBarVisible},
        {"actStatusbar", &TWorkspaceMngr::GetStatusBarVisible},
        {"actPanelToolProperties", &TWorkspaceMngr::GetToolPropertiesVisible},
        {"actLocalToolbar", &TWorkspaceMngr::LocalToolBarVisible}};
    // Paired with bars by index: entry i must set what getter i reads. A new row needs an entry in
    // both tables and a larger array size.
    const std::array<void (TWorkspaceMngr::*)(bool), 4> setters = {
        &TWorkspaceMngr::SetToolBarVisible, &TWorkspaceMngr::SetStatusBarVisible,
        &TWorkspaceMngr::SetToolPropertiesVisible, &TWorkspaceMngr::SetLocalToolBarVisible};
    for (size_t i = 0; i < std::size(bars); ++i) {
        const auto getter = bars[i].second;
        const auto setter = setters[i];
        Catalogue.Connect(QString::fromLatin1(bars[i].first), [getter, setter] {
            // The state is read from the manager at each run, not remembered here: a visible tool
            // bar gives true, so the setter receives false.
            if (WorkspaceMngr)
                (WorkspaceMngr->*setter)(!(WorkspaceMngr->*getter)());
        });
    }
    for (int panel = 0; panel < TCommandState::PanelCount; ++panel) {
        const QString name = TCommandCatalogue::PanelName(panel);
        // Looks through all rows for the commands of this panel, so several commands may serve one
        // panel. Other commands give -1, which never matches because panel starts at 0.
        for (const TCommandRow& row : TCommandCatalogue::Rows())
            if (TCommandCatalogue::PanelOf(QString::fromLatin1(row.Name)) == panel)
                Catalogue.Connect(QString::fromLatin1(row.Name), [name, &Main] {
                    // The dock is looked up by object name at each run, so it may be created after
                    // this binding. The captured name is the panel's, such as "pnlColors", not the
                    // command's.
                    if (WorkspaceMngr)
                        WorkspaceMngr->ShowOrHideForm(Main.findChild<QDockWidget*>(name));
                });
    }
    Catalogue.Connect(QStringLiteral("actSaveWorkspace"), [] {
        if (WorkspaceMngr)
            WorkspaceMngr->Save();
    });
    Catalogue.Connect(QStringLiteral("actDeleteWorkspace"), [] {
        if (WorkspaceMngr)
            WorkspaceMngr->Delete();
    });
    Catalogue.Connect(QStringLiteral("actDefaultWorkspace"), [] {
        if (WorkspaceMngr)
            WorkspaceMngr->LoadDefaultWorkspace();
    });
}

} // namespace velto
