#pragma once

#include <QString>

class QMainWindow;

namespace velto {

// The workspaces: named arrangements of the main window's dock panels, stored as
// ".wrk" files (with their shortcuts in ".key" files) in the workspace folder. This
// form arranges the panels of the built-in default layout in code and never changes
// the Workspace setting.
class TWorkspaceMngr {
public:
    explicit TWorkspaceMngr(QMainWindow* MainWindow);

    bool ExistsWorkspace(const QString& Name) const;
    bool LoadWorkSpace(const QString& Name);
    void LoadDefaultWorkspace();

    bool LocalToolBarVisible() const { return FLocalToolBarVisible; }

private:
    QMainWindow* FMainWindow;
    bool FLocalToolBarVisible = true;
};

} // namespace velto
