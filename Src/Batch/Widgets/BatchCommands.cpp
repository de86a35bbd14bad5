/*
 * Turns a batch job into its dialog, hands that dialog the caller's files one by one and runs it
 * modally. The three catalogue commands take the same path with an empty list and no folder.
 */
#include "Batch/Widgets/BatchCommands.h"

#include "Batch/Widgets/FormBatchExtract.h"
#include "Batch/Widgets/FormBatchIcon.h"
#include "Batch/Widgets/FormBatchImage.h"
#include "MainWindow/CommandCatalogue.h"

#include <memory>

namespace velto {

namespace {

std::unique_ptr<TfrmBatchBase> CreateBatchDialog(TBatchJob Job)
{
    switch (Job) {
    case TBatchJob::bjImage:
        return std::unique_ptr<TfrmBatchBase>(CreateForm<TfrmBatchImage>());
    case TBatchJob::bjExtract:
        return std::unique_ptr<TfrmBatchBase>(CreateForm<TfrmBatchExtract>());
    case TBatchJob::bjIcon:
        // bjIcon leaves the switch and uses the return below, so a value outside the enumerators
        // also gets the icon dialog and not a null pointer.
        break;
    }
    return std::unique_ptr<TfrmBatchBase>(CreateForm<TfrmBatchIcon>());
}

} // namespace

void ShowBatchDialog(TBatchJob Job, const QStringList& Files, const QString& InitialDir)
{
    std::unique_ptr<TfrmBatchBase> dialog = CreateBatchDialog(Job);
    for (const QString& file : Files)
        if (!dialog->AddFile(file))
            break;
    // An empty folder is not passed on, so the dialog keeps the starting folder it already has.
    if (!InitialDir.isEmpty())
        dialog->SetInitialDir(InitialDir);
    dialog->ShowModal();
}

void ConnectBatchCommands(TCommandCatalogue& Catalogue, TfrmMain& Main)
{
    (void)Main;
    Catalogue.Connect(QStringLiteral("actBatchIcon"), [] { ShowBatchDialog(TBatchJob::bjIcon); });
    Catalogue.Connect(QStringLiteral("actBatchImage"), [] { ShowBatchDialog(TBatchJob::bjImage); });
    Catalogue.Connect(QStringLiteral("actBatchExtract"), [] { ShowBatchDialog(TBatchJob::bjExtract); });
}

} // namespace velto
