#pragma once

namespace velto {

class TCommandCatalogue;
class TfrmMain;

// Gives the main window the Explorer panel as the form of its "pnlExplorer" panel.
void ConnectExplorerCommands(TCommandCatalogue& Catalogue, TfrmMain& Main);

} // namespace velto
