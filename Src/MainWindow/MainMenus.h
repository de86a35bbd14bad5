#pragma once

#include <QString>

class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;

namespace velto {

class TCommandCatalogue;

// The main window's menu bar "ActionMainMenuBar1" and the items of its tool bar, built
// from the catalogue's commands. The lists filled at run time (recent files, languages,
// workspaces, open documents) follow the fixed items of their menus.
struct TMainMenus {
    QMenuBar* MenuBar = nullptr;
    QMenu* RecentFiles = nullptr;
    QMenu* Languages = nullptr;
    QMenu* Workspaces = nullptr;
    QMenu* Window = nullptr;
    // The tool bar's drop-downs: the New sub-menu and the recent files after one
    // invisible placeholder item.
    QToolButton* NewButton = nullptr;
    QToolButton* OpenButton = nullptr;
    QMenu* NewDropDown = nullptr;
    QMenu* OpenDropDown = nullptr;
};

// Builds the menu bar into Window and fills ToolBar. Every menu updates the commands
// before it shows.
TMainMenus BuildMainMenus(QMainWindow& Window, QToolBar& ToolBar, TCommandCatalogue& Catalogue);

} // namespace velto
