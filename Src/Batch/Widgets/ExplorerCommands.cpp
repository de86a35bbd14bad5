#include "Batch/Widgets/ExplorerCommands.h"

#include "Batch/Widgets/FormExplorer.h"
#include "MainWindow/FormMain.h"

namespace velto {

void ConnectExplorerCommands(TCommandCatalogue& Catalogue, TfrmMain& Main)
{
    (void)Catalogue;
    Main.SetPanelFormFactory(QStringLiteral("pnlExplorer"),
                             [](QWidget* Parent) -> TfrmBaseDockable* { return CreateForm<TfrmExplorer>(Parent); });
}

} // namespace velto
