/*
 * Workers claim files by index, run the work function and park the finished item in FDone. Under
 * FLock, whichever worker completes the next file in line publishes it and all finished ones
 * directly behind it, which queues their report events. A timer on the user-interface thread hands
 * these events to the window until nothing is left. The counters keep the order FPublished <=
 * FClaimed <= FSubmitted, and FLock guards them while tasks run.
 */
#include "Batch/BatchRunner.h"

#include "Batch/BatchOutput.h"
#include "Batch/BatchReport.h"
#include "Services/Core/Timer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <csignal>
#include <exception>
#include <iterator>

namespace velto {

namespace {

// How often the queued lines reach the window, and how long one hand-over may take: what
// is left waits for the next tick, so that the window keeps answering.
constexpr int TickMilliseconds = 50;
// This is 20 ms out of a 50 ms tick, which leaves about 30 ms for input and painting.
constexpr qint64 DrainBudgetNanoseconds = 20'000'000;

} // namespace

TBatchItem::TBatchItem(int Index, const QString& FileName, const TBatchOutput& Output,
                       const std::atomic<bool>& Canceled)
    : FIndex(Index), FFileName(FileName), FOutput(Output), FCanceled(Canceled)
{
}

QString TBatchItem::StagingFolder()
{
    // A failed attempt leaves FStaging empty, so the next call tries again, and Publish knows that
    // there is no folder to remove.
    if (FStaging.isEmpty())
        FStaging = FOutput.ItemFolder(FIndex);
    return FStaging;
}

const QString& TBatchItem::OutputDir() const
{
    return FOutput.Dir();
}

void TBatchItem::AddResult(TMsgDlgType ResType, const QString& FileName, const QString& Msg)
{
    // No lock is needed: the item belongs to one worker until it is stored in FDone. The order of
    // the entries is the order of the lines in the log.
    FEntries.push_back({TEntry::ekLine, ResType, FileName, Msg, {}});
}

void TBatchItem::AddOutput(const QString& Staged, const QString& Wanted)
{
    FEntries.push_back({TEntry::ekOutput, TMsgDlgType::mtInformation, Wanted, {}, Staged});
}

void TBatchItem::AddSaveError(const QString& Wanted)
{
    FEntries.push_back({TEntry::ekSaveError, TMsgDlgType::mtError, Wanted, {}, {}});
}

TBatchRunner::TBatchRunner(IBatchReport& Report, TBatchOutput& Output, const TBatchTexts& Texts, int ThreadCount)
    : FReport(Report), FOutput(Output), FTexts(Texts), FThreadCount(std::max(1, ThreadCount)),
      FPool(std::make_unique<QThreadPool>())
{
    // The count is at least 1 here; with 0 the in-flight limit in StartTasks would be 0 and no
    // file would ever start.
    FPool->setMaxThreadCount(FThreadCount);
}

TBatchRunner::~TBatchRunner()
{
    // The flag is set before the wait so that tasks still queued return without claiming a file.
    // The wait is needed because the tasks use this object.
    FCanceled = true;
    FPool->waitForDone();
}

int TBatchRunner::DefaultThreadCount()
{
    return std::max(1, QThread::idealThreadCount());
}

void TBatchRunner::Run(const QStringList& Files, const TBatchWork& Work)
{
    // An output that reaches the file-size limit must fail as a write, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    {
        std::lock_guard<std::mutex> lock(FLock);
        FFiles = Files;
        FWork = Work;
        FDone.clear();
        // There is one slot for each file, and an empty slot means not finished or already
        // published. FCanceled is not reset, so a canceled runner starts nothing in a later Run.
        FDone.resize(size_t(Files.size()));
        FSubmitted = FClaimed = FTasksDone = FPublished = 0;
        FEvents.clear();
    }
    FDraining.clear();
    FReport.SetFileCount(int(Files.size()));
    FReport.ShowBlocking();
    bool aborted = false;
    QEventLoop loop;
    TTimer tick;
    tick.SetInterval(TickMilliseconds);
    tick.SetOnTimer([&] {
        if (aborted)
            return;
        if (FReport.IsCanceled())
            FCanceled = true;
        // Draining comes before the test, since the job counts as finished only when both event
        // queues are empty.
        Drain();
        if (Finished())
            loop.quit();
    });
    FQuit = [&] {
        aborted = true;
        loop.quit();
    };
    {
        // The first task may run before the loop in StartTasks ends and changes the same counters,
        // hence the lock.
        std::lock_guard<std::mutex> lock(FLock);
        StartTasks();
    }
    tick.SetEnabled(true);
    loop.exec();
    tick.SetEnabled(false);
    FQuit = nullptr;
    FPool->waitForDone();
    // After an abort the report is not touched again.
    if (aborted)
        return;
    Drain();
    if (FCanceled || FPublished < int(Files.size()))
        FReport.CancelToClose();
}

void TBatchRunner::Abort()
{
    FCanceled = true;
    // The workers are joined before the event loop is told to quit. FQuit is set only while Run is
    // waiting.
    FPool->waitForDone();
    if (FQuit)
        FQuit();
}

void TBatchRunner::StartTasks()
{
    const int count = int(FFiles.size());
    // With 4 threads at most 8 files are started but unpublished. If the first file is slow, the
    // others wait at that limit, which bounds the staged results that pile up behind it.
    while (!FCanceled && FSubmitted < count && FSubmitted - FPublished < 2 * FThreadCount) {
        ++FSubmitted;
        FPool->start([this] { RunTask(); });
    }
}

void TBatchRunner::RunTask()
{
    int index = 0;
    {
        std::lock_guard<std::mutex> lock(FLock);
        // A task that finds nothing to do must still count as done, or Finished would wait forever
        // for FTasksDone to reach FSubmitted.
        if (FCanceled || FClaimed >= int(FFiles.size())) {
            ++FTasksDone;
            return;
        }
        index = FClaimed++;
    }
    auto item = std::make_unique<TBatchItem>(index, FFiles.at(index), FOutput, FCanceled);
    // An exception must not leave a pool task. It becomes an error line for this file, and lines
    // and outputs recorded before it are kept.
    try {
        FWork(*item);
    } catch (const std::exception&) {
        item->AddResult(TMsgDlgType::mtError, item->FileName(), FTexts.ErrorOpen);
    } catch (...) {
        item->AddResult(TMsgDlgType::mtError, item->FileName(), FTexts.ErrorOpen);
    }
    std::lock_guard<std::mutex> lock(FLock);
    FDone[size_t(index)] = std::move(item);
    // Publishing comes first because it raises FPublished, which makes room for StartTasks to add
    // new tasks.
    PublishReady();
    StartTasks();
    ++FTasksDone;
}

void TBatchRunner::PublishReady()
{
    // If file 2 finishes first it waits; file 0 is then published alone, and when file 1 finishes,
    // 1 and 2 follow together. The first test also keeps the index inside FDone when all files are
    // published.
    while (FPublished < FClaimed && FDone[size_t(FPublished)]) {
        Publish(*FDone[size_t(FPublished)]);
        FDone[size_t(FPublished)].reset();
        ++FPublished;
    }
}

void TBatchRunner::Publish(TBatchItem& Item)
{
    FEvents.push_back({TReportEvent::rkFile, TMsgDlgType::mtInformation, Item.FileName(), {}});
    for (const TBatchItem::TEntry& entry : Item.FEntries) {
        switch (entry.Kind) {
        case TBatchItem::TEntry::ekLine:
            FEvents.push_back({TReportEvent::rkResult, entry.ResType, entry.FileName, entry.Msg});
            break;
        case TBatchItem::TEntry::ekOutput:
            // The lock is held during the move, so outputs take their free names one at a time and
            // in list order. The success line shows the name really given.
            if (const std::optional<QString> name = FOutput.Publish(entry.Staged, entry.FileName))
                FEvents.push_back({TReportEvent::rkResult, TMsgDlgType::mtInformation, *name, FTexts.Success});
            else
                FEvents.push_back({TReportEvent::rkResult, TMsgDlgType::mtError,
                                   TBatchOutput::GetUniqueFileName(entry.FileName), FTexts.ErrorSave});
            break;
        case TBatchItem::TEntry::ekSaveError:
            FEvents.push_back({TReportEvent::rkResult, TMsgDlgType::mtError,
                               TBatchOutput::GetUniqueFileName(entry.FileName), FTexts.ErrorSave});
            break;
        }
    }
    if (!Item.FStaging.isEmpty())
        FOutput.RemoveItemFolder(Item.Index());
    // The bar moves once for each file, however many outputs or errors it had.
    FEvents.push_back({TReportEvent::rkStep, TMsgDlgType::mtInformation, {}, {}});
}

void TBatchRunner::Drain()
{
    {
        // The lock covers only the transfer of events; the window is called without it, so a slow
        // window does not hold up the workers.
        std::lock_guard<std::mutex> lock(FLock);
        if (FDraining.empty()) {
            FDraining.swap(FEvents);
        } else {
            std::move(FEvents.begin(), FEvents.end(), std::back_inserter(FDraining));
            FEvents.clear();
        }
    }
    // What the budget leaves waits in FDraining for the next turn, ahead of newer reports.
    QElapsedTimer clock;
    clock.start();
    while (!FDraining.empty()) {
        // The budget is tested between events, so a single slow one can exceed it.
        if (clock.nsecsElapsed() > DrainBudgetNanoseconds)
            return;
        const TReportEvent event = std::move(FDraining.front());
        FDraining.pop_front();
        switch (event.Kind) {
        case TReportEvent::rkFile:
            FReport.AddFile(event.FileName);
            break;
        case TReportEvent::rkResult:
            FReport.AddResult(event.ResType, event.FileName, event.Msg);
            break;
        case TReportEvent::rkStep:
            FReport.StepIt();
            break;
        }
    }
}

bool TBatchRunner::Finished() const
{
    std::lock_guard<std::mutex> lock(FLock);
    const bool noMore = FCanceled || FClaimed >= int(FFiles.size());
    // After a cancel FClaimed can stay below the number of files, so the end is judged by the
    // claimed files being published and by every started task having returned.
    return noMore && FTasksDone == FSubmitted && FPublished == FClaimed && FEvents.empty() && FDraining.empty();
}

} // namespace velto
