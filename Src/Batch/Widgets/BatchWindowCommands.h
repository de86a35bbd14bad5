#pragma once

namespace velto {

class TCommandCatalogue;
class TfrmMain;

// Binds the main window's commands that open the windows of this library (the resource
// editor, the Extract dialog, the batch jobs, the icon wizards, the Explorer's menu).
// Called once, after the main window is made and before its panels are.
void ConnectBatchWindowCommands(TCommandCatalogue& Catalogue, TfrmMain& Main);

} // namespace velto
