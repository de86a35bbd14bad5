#pragma once

#include <QString>
#include <QStringList>

namespace velto {

class TCommandCatalogue;
class TfrmMain;

enum class TBatchJob { bjIcon, bjImage, bjExtract };

// Opens the job's dialog modally without an owner: Files are offered to its list in
// order (stopping at the first refused), InitialDir is where its open dialog starts
// (none: where it was last). The dialog is freed when it closes; a job it started keeps
// its result window open. What the main window's batch commands and the Explorer's
// "add files to batch" call.
void ShowBatchDialog(TBatchJob Job, const QStringList& Files = {}, const QString& InitialDir = {});

// Binds actBatchIcon, actBatchImage and actBatchExtract.
void ConnectBatchCommands(TCommandCatalogue& Catalogue, TfrmMain& Main);

} // namespace velto
