#pragma once

#include "Services/Widgets/LanguageManager.h"
#include "Services/Widgets/RecentFileManager.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/WorkspaceManager.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;

namespace velto {

// A run of generated commands after the fixed items of one menu. The items the menu has
// when the list is made are never touched; Fill rebuilds the run from the program's
// state. A generated command keeps what it stands for in its data, never only in its
// caption, and a caption shows every "&" as it is.
class TDynamicMenu : public QObject {
public:
    explicit TDynamicMenu(QMenu* MenuItem);
    ~TDynamicMenu() override;
    TDynamicMenu(const TDynamicMenu&) = delete;
    TDynamicMenu& operator=(const TDynamicMenu&) = delete;

    // Appends a command captioned Caption (shown literally) and ticked when Checked.
    QAction* Add(const QString& Caption, bool Checked);
    // Removes the generated commands. They are freed once control is back in the event
    // loop, so a list may be refilled from the click of one of its own commands.
    void Clear();

    QMenu* MenuItem() const { return FMenuItem; }
    int FirstItemIndex() const { return FFirstItemIndex; }

protected:
    virtual void OnItemClick(QAction* Sender) = 0;

private:
    QPointer<QMenu> FMenuItem;
    int FFirstItemIndex;
};

// The open documents in the window manager's order: the file-name part of each
// window's caption hint, the selected window ticked. A click shows and selects its
// window; once that window is gone the command does nothing.
class TWindowListDynamicMenu : public TDynamicMenu, public IWindowListMenu {
public:
    explicit TWindowListDynamicMenu(QMenu* MenuItem);

    void Fill() override;

protected:
    void OnItemClick(QAction* Sender) override;
};

// The recent files of one manager: "n: file name" for each filled position, with the
// file name as data; a click hands the file name to the manager's OnSelected.
class TRecentFilesListDynamicMenu : public TDynamicMenu, public IRecentFilesMenuList {
public:
    // Manager null: the program's recent-files manager.
    TRecentFilesListDynamicMenu(QMenu* MenuItem, TRecentFileManager* Manager);

    void Fill(const TRecentFileManager& Source) override;
    TRecentFileManager* Manager() const;

protected:
    void OnItemClick(QAction* Sender) override;

private:
    TRecentFileManager* FManager;
};

// The saved workspaces: every ".wrk" and ".key" file of the workspace folder by name
// (one entry per name), in name order without regard to case, the current one ticked;
// a click loads the workspace of that name.
class TWorkspaceListDynamicMenu : public TDynamicMenu, public IWorkspaceListMenu {
public:
    using TLoadEvent = std::function<void(const QString& Name)>;

    TWorkspaceListDynamicMenu(QMenu* MenuItem, QString Folder, TLoadEvent Load);

    void Fill() override;
    // The workspace names of Folder as the list shows them.
    static QStringList WorkspaceNames(const QString& Folder);

protected:
    void OnItemClick(QAction* Sender) override;

private:
    QString FFolder;
    TLoadEvent FLoad;
};

// The installed languages: "Localized (Name)" with the file name as hint and data, the
// current language ticked; a click switches the program to that file.
class TLanguagesListDynamicMenu : public TDynamicMenu, public ILanguageListMenu {
public:
    explicit TLanguagesListDynamicMenu(QMenu* MenuItem);

    void Fill() override;

protected:
    void OnItemClick(QAction* Sender) override;
};

} // namespace velto
