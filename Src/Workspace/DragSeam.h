#pragma once

#include <QString>

class QObject;

namespace velto {

class TfrmCanvas;

// The name of the Explorer panel's file list, by which drops from it are recognised.
inline const QString ExplorerFileListName = QStringLiteral("lstFiles");

// What a drop onto a document window hands to the drag manager. Sources are the
// controls the drag started in.
class IDragManager {
public:
    virtual ~IDragManager() = default;
    virtual void ExplorerToSelection() = 0;
    virtual void ExplorerToMask() = 0;
    virtual void ExplorerToSidebar() = 0;
    virtual void SelectionToSelection(QObject* Source, TfrmCanvas* ToWindow, int X, int Y) = 0;
    virtual void SidebarToSelection(QObject* FromSidebar, TfrmCanvas* Win) = 0;
    virtual void SidebarToSidebar(QObject* FromSidebar, QObject* ToSidebar) = 0;
    // Drops on the empty work space: files of the Explorer open, frames of a side bar
    // and a canvas's selection become new documents.
    virtual void ExplorerToWorkspace() = 0;
    virtual void SidebarToWorkspace(QObject* FromSidebar) = 0;
    virtual void SelectionToWorkspace(TfrmCanvas* FromWindow) = 0;
};

} // namespace velto
