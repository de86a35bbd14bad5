/*
 * Runs the windows' binding functions one after another on the same catalogue and main window. A
 * window whose function is not called in this list gets no binding from here, even if its code is
 * linked in.
 */
#include "Batch/Widgets/BatchWindowCommands.h"

#include "Batch/Widgets/BatchCommands.h"
#include "Batch/Widgets/ExplorerCommands.h"
#include "Batch/Widgets/FormIconCustomization.h"
#include "Batch/Widgets/ResourceCommands.h"
#include "Batch/Widgets/WizardCommands.h"

#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"

namespace velto {

void ConnectBatchWindowCommands(TCommandCatalogue& Catalogue, TfrmMain& Main)
{
    // Each window of this library adds its own binding function here.
    ConnectResourceCommands(Catalogue, Main);
    ConnectExplorerCommands(Catalogue, Main);
    ConnectIconCustomizationCommands(Catalogue, Main);
    ConnectWizardCommands(Catalogue, Main);
    ConnectBatchCommands(Catalogue, Main);
}

} // namespace velto
