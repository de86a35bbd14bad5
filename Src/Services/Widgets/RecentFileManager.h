#pragma once

#include "Services/Core/RecentFilesSetting.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace velto {

class TRecentFileManager;

// One menu list of recent files that a manager owns and refills; the menus implement
// it. Fill shows every non-empty entry under its slot number, and a click on an entry
// hands its file name to the manager's Select. A list may be refilled from inside that
// call, so it releases its old entries later, never in the middle of their click.
class IRecentFilesMenuList {
public:
    virtual ~IRecentFilesMenuList() = default;
    virtual void Fill(const TRecentFileManager& Manager) = 0;
};

// A most-recently-used list of ten file names kept in a settings section, shown in a
// pop-up menu of its own and in up to two menu lists. Every added file is also
// announced to the desktop's recent documents. The list is read from the settings once,
// when the manager is made, and written back once, when it goes.
class TRecentFileManager {
public:
    static constexpr int Count = TRecentFilesSetting::Count;
    using TSelectedEvent = std::function<void(const QString& FileName)>;

    explicit TRecentFileManager(std::unique_ptr<TRecentFilesSetting> Setting);
    virtual ~TRecentFileManager();
    TRecentFileManager(const TRecentFileManager&) = delete;
    TRecentFileManager& operator=(const TRecentFileManager&) = delete;

    // FileName to entry 1: an equal entry (compared exactly) moves up, otherwise every
    // entry moves one place down and entry 10 drops out.
    void Add(const QString& FileName);
    // Entry Index (1 to 10) to the top, entries above it one place down.
    void BringToTop(int Index);
    // Empties every entry; the desktop's list keeps what it has.
    void Clear();
    // Entry Index, 1 to 10; empty for an empty slot or an index outside.
    QString GetRecentFile(int Index) const;
    // Refills the menu lists and the pop-up.
    void RefreshMenu();
    // The first and second menu list; the previous one in that place goes.
    void SetMenu(std::unique_ptr<IRecentFilesMenuList> List);
    void SetMenu2(std::unique_ptr<IRecentFilesMenuList> List);
    // Hands FileName to OnSelected when it is set: what a click in a list does.
    void Select(const QString& FileName) const;

    QMenu* PopUp() const { return FPopUp.get(); }

    // A menu caption: the slot number, ": " and the file name with every "&" doubled,
    // so that the name shows as it is.
    static QString Caption(int Index, const QString& FileName);

    TSelectedEvent OnSelected;

protected:
    // A pop-up entry was clicked: its file name goes to OnSelected.
    virtual void OnPopupClick(QAction* Sender);

private:
    std::unique_ptr<TRecentFilesSetting> FSetting;
    std::unique_ptr<QMenu> FPopUp;
    std::unique_ptr<IRecentFilesMenuList> FRecentFileMenu;
    std::unique_ptr<IRecentFilesMenuList> FRecentFileMenu2;
    std::array<QString, Count> FRecentFiles;
};

// The program's document list while the application context exists; none otherwise.
extern TRecentFileManager* RecentFileMngr;

} // namespace velto
