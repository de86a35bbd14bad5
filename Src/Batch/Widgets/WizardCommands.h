#pragma once

namespace velto {

class TCommandCatalogue;
class TfrmMain;

// Binds the four icon-from-image commands to the file road's conversions of the
// current document, and installs the wizards and the Import dialog as the file road's
// dialogs for as long as the main window lives.
void ConnectWizardCommands(TCommandCatalogue& Catalogue, TfrmMain& Main);

} // namespace velto
