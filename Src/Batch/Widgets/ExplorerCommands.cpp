#include "Batch/Widgets/ExplorerCommands.h"

#include "Batch/Widgets/DragManager.h"
#include "Batch/Widgets/FormExplorer.h"
#include "MainWindow/FormMain.h"

namespace velto {

void ConnectExplorerCommands(TCommandCatalogue& Catalogue, TfrmMain& Main)
{
    (void)Catalogue;
    // The routes of the program's own drags live as long as the main window.
    new TDragManager(&Main);
    Main.SetPanelFormFactory(QStringLiteral("pnlExplorer"),
                             [](QWidget* Parent) -> TfrmBaseDockable* { return CreateForm<TfrmExplorer>(Parent); });
}

} // namespace velto
