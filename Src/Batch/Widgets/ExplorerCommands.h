#pragma once

namespace velto {

class TCommandCatalogue;
class TfrmMain;

// Gives the main window the Explorer panel as the form of its "pnlExplorer" panel and
// the application context its drag manager.
void ConnectExplorerCommands(TCommandCatalogue& Catalogue, TfrmMain& Main);

} // namespace velto
