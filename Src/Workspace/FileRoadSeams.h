#pragma once

#include "Formats/BusyCursorSeam.h"
#include "Formats/HistorySeam.h"
#include "Formats/RecentFilesSeam.h"
#include "Formats/SelectionSeam.h"
#include "Formats/WindowSeam.h"

namespace velto {

class TWindowManager;

// The window manager as the file road sees it.
class TWindowManagerSeam : public IDocumentWindows {
public:
    explicit TWindowManagerSeam(TWindowManager& Manager) : FManager(Manager) {}
    bool New(const QString& Name) override;
    IDocumentWindow* Selected() const override;
    int GetCount() const override;
    IDocumentWindow* GetWindow(int Index) const override;
    void Select(int Index) override;
    void Rename(const QString& Name) override;
    void HideVelto() override;
    void ShowVelto() override;

private:
    TWindowManager& FManager;
};

// The file road's neighbours in the workspace: the history manager, the recent-files
// list, the cursor manager and the selection manager. Each is looked up when used, since
// the History panel and the cursor manager come and go after the road is made; one that
// does not exist does nothing.
class TWorkspaceFileRoad : public IUndoSteps, public IRecentFiles, public IBusyCursor, public IFloatingSelection {
public:
    void AddToHistory(const QString& SectionName, const QString& KeyName, THistoryType HistType) override;
    void Add(const QString& FileName) override;
    void Busy() override;
    void Normal() override;
    void DropSelection() override;
};

} // namespace velto
