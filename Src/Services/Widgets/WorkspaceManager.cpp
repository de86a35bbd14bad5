/*
 * Arranges the main window's dock panels in the built-in layout and tells whether a named
 * workspace has a file on disk. Panels are found by object name, and one that does not exist is
 * skipped, so the layout also works with a partial set. Without a main window nothing is arranged.
 */
#include "Services/Widgets/WorkspaceManager.h"

#include "Services/Core/Utilities.h"

#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMainWindow>
#include <algorithm>

namespace velto {

namespace {

// Only direct children of the window are searched, so a dock nested deeper is not found; the
// result is then null.
QDockWidget* Dock(QMainWindow* window, const char* name)
{
    return window->findChild<QDockWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

} // namespace

TWorkspaceMngr::TWorkspaceMngr(QMainWindow* MainWindow) : FMainWindow(MainWindow) {}

bool TWorkspaceMngr::ExistsWorkspace(const QString& Name) const
{
    if (Name.isEmpty() || Name.contains(QLatin1Char('/')) || Name == QLatin1String("..") || Name == QLatin1String("."))
        return false;
    const QDir folder(TPathUtilities::GetWorkspacePath());
    // Either file is enough for the workspace to count as existing.
    return QFileInfo(folder.filePath(Name + ".wrk")).isFile() || QFileInfo(folder.filePath(Name + ".key")).isFile();
}

bool TWorkspaceMngr::LoadWorkSpace(const QString&)
{
    LoadDefaultWorkspace();
    return true;
}

void TWorkspaceMngr::LoadDefaultWorkspace()
{
    if (!FMainWindow)
        return;
    // Tools at the left; at the right one column of four tab groups; Explorer floats
    // hidden.
    static const char* const groups[4][3] = {{"pnlPreview", "pnlInfo", "pnlHistogram"},
                                             {"pnlColors", "pnlSwatches", "pnlPalette"},
                                             {"pnlBrushes", "pnlGradients", nullptr},
                                             {"pnlLayers", "pnlHistory", nullptr}};
    static const int groupHeights[4] = {125, 117, 129, 224};
    // A dock is taken out of its floating state before it is placed, so that it joins the window's
    // layout.
    if (QDockWidget* tools = Dock(FMainWindow, "pnlTools")) {
        tools->setFloating(false);
        FMainWindow->addDockWidget(Qt::LeftDockWidgetArea, tools);
        tools->show();
        // Wide enough for its title and header buttons.
        const int width = std::max(32, tools->fontMetrics().horizontalAdvance(tools->windowTitle()) + 48);
        FMainWindow->resizeDocks({tools}, {width}, Qt::Horizontal);
    }
    QList<QDockWidget*> firsts;
    QList<int> heights;
    for (int g = 0; g < 4; ++g) {
        QDockWidget* first = nullptr;
        for (const char* name : groups[g]) {
            QDockWidget* dock = name ? Dock(FMainWindow, name) : nullptr;
            if (!dock)
                continue;
            dock->setFloating(false);
            // The first panel found opens a new place in the right column, and the later ones
            // become tabs on it. If pnlBrushes is missing, pnlGradients takes that role.
            if (!first) {
                FMainWindow->addDockWidget(Qt::RightDockWidgetArea, dock, Qt::Vertical);
                first = dock;
            } else {
                FMainWindow->tabifyDockWidget(first, dock);
            }
            dock->show();
        }
        if (first) {
            // Raised after the whole group is tabbed, so that its first panel is the visible tab.
            first->raise();
            firsts.append(first);
            // Both lists grow together, so each height stays with its group when another is
            // absent: without the third group they are 125, 117 and 224.
            heights.append(groupHeights[g]);
        }
    }
    if (!firsts.isEmpty()) {
        FMainWindow->resizeDocks(firsts, heights, Qt::Vertical);
        // The groups share one column, so setting the width of one sets it for them all.
        FMainWindow->resizeDocks({firsts.first()}, {220}, Qt::Horizontal);
    }
    if (QDockWidget* explorer = Dock(FMainWindow, "pnlExplorer")) {
        explorer->setFloating(true);
        explorer->setGeometry(66, 119, 212, 486);
        explorer->hide();
    }
}

} // namespace velto
