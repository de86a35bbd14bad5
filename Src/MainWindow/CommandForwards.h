#pragma once

#include <vector>

class QWidget;

namespace velto {

class TCommandCatalogue;
class TfrmMain;
struct TShortcutSources;

// Each function binds the commands of one target to it. The handlers find their
// target when they run, so a target made later (the History panel's manager) serves
// the commands bound before.
void ConnectFileCommands(TCommandCatalogue& Catalogue, TfrmMain& Main);
void ConnectWindowCommands(TCommandCatalogue& Catalogue);
void ConnectHistoryCommands(TCommandCatalogue& Catalogue);
void ConnectSelectionCommands(TCommandCatalogue& Catalogue);
void ConnectViewCommands(TCommandCatalogue& Catalogue);
void ConnectHelpCommands(TCommandCatalogue& Catalogue);
// The Effects, Colors, filter and Rotate/Flip commands, through the effect and
// adjustment managers.
void ConnectEffectCommands(TCommandCatalogue& Catalogue);
// Select Language...: the language dialog, modal.
void ConnectLanguageCommands(TCommandCatalogue& Catalogue, TfrmMain& Main);
// Preferences...: the Preferences dialog, modeless, on its first page.
void ConnectPreferencesCommands(TCommandCatalogue& Catalogue);
// The windows around the editor, each made once and shown without being modal: Check For
// Updates... (and the hidden check of the start), Welcome Window..., About... and
// Download Language....
void ConnectStartupWindowCommands(TCommandCatalogue& Catalogue, TfrmMain& Main);
// Copy, cut and the paste commands, through the clipboard manager.
void ConnectClipboardCommands(TCommandCatalogue& Catalogue);
// The frame, depth and document-property commands, through the image manager.
void ConnectImageCommands(TCommandCatalogue& Catalogue);
// Bars, panels and workspaces, through the workspace manager.
void ConnectWorkspaceCommands(TCommandCatalogue& Catalogue, TfrmMain& Main);
// The Keyboard Shortcuts editor and the shortcut files of workspaces and of the last run.
void ConnectShortcutCommands(TCommandCatalogue& Catalogue, TfrmMain& Main);
// What shortcut files cover: the main window and its panels in creation order.
std::vector<QWidget*> ShortcutForms(const TfrmMain& Main);
// What the editor and the summary list: the menu bar, the panels and the tool palette.
TShortcutSources ShortcutSources(const TfrmMain& Main);
// The commands that start new documents through the document dialogs: New Icon, New
// Cursor, New Image, New Toolbar Image Strip, Create Cursor From Image, Capture and the
// document's Properties.
void ConnectDocumentCommands(TCommandCatalogue& Catalogue);

} // namespace velto
