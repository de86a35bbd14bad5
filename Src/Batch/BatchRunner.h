#pragma once

#include "Services/Core/DialogService.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThreadPool;

namespace velto {

class IBatchReport;
class TBatchOutput;
class TTimer;

// The report texts a job's lines are made of, read from the language file on the
// user-interface thread before the workers start.
struct TBatchTexts {
    QString ErrorOpen;
    QString ErrorSave;
    QString Success;
    QString NoIcon;
    QString NoCur;
};

// One file of a job as its work function sees it, on a worker thread. Lines and outputs
// are kept here and reach the log, and the outputs their names, only when every earlier
// file has been reported.
class TBatchItem {
public:
    TBatchItem(int Index, const QString& FileName, const TBatchOutput& Output, const std::atomic<bool>& Canceled);

    int Index() const { return FIndex; }
    const QString& FileName() const { return FFileName; }
    // The user pressed Cancel: the work stops at its next item.
    bool IsCanceled() const { return FCanceled.load(std::memory_order_relaxed); }
    // A staging folder of this file's own (with a trailing separator); empty when it
    // could not be made.
    QString StagingFolder();
    // The output folder with a trailing separator.
    const QString& OutputDir() const;

    void AddResult(TMsgDlgType ResType, const QString& FileName, const QString& Msg);
    // A file written to Staged, published under Wanted or the next free number; a
    // success line names where it went, a failed move gives the save-error line.
    void AddOutput(const QString& Staged, const QString& Wanted);
    // A save that failed: the save-error line with the name the output would have had.
    void AddSaveError(const QString& Wanted);

private:
    friend class TBatchRunner;
    struct TEntry {
        enum TKind { ekLine, ekOutput, ekSaveError } Kind;
        TMsgDlgType ResType;
        QString FileName;
        QString Msg;
        QString Staged;
    };

    int FIndex;
    QString FFileName;
    const TBatchOutput& FOutput;
    const std::atomic<bool>& FCanceled;
    QString FStaging;
    std::vector<TEntry> FEntries;
};

// The work of one file, run on a worker thread. It reads files, calls readers, importers,
// extractors and writers with their messages off, and reports only through the item.
using TBatchWork = std::function<void(TBatchItem& Item)>;

// The job loop: one task per file on a thread pool of the job's own, at most twice as
// many files in flight as there are threads. Results are published and logged in list
// order, so names, bytes and log are the same whatever the number of threads. The
// user-interface thread only appends the lines (on a 50 ms tick), steps the bar and
// takes Cancel; Run waits for the end in a local event loop.
class TBatchRunner {
public:
    TBatchRunner(IBatchReport& Report, TBatchOutput& Output, const TBatchTexts& Texts, int ThreadCount);
    ~TBatchRunner();
    TBatchRunner(const TBatchRunner&) = delete;
    TBatchRunner& operator=(const TBatchRunner&) = delete;

    static int DefaultThreadCount();

    // Runs Work for every file; returns when the last file is reported or, after Cancel,
    // when the files under way are. The report ends in its closable state.
    void Run(const QStringList& Files, const TBatchWork& Work);
    // Cancels from outside (shut-down): no file starts any more, the workers are joined.
    void Abort();

private:
    struct TReportEvent {
        enum TKind { rkFile, rkResult, rkStep } Kind;
        TMsgDlgType ResType = TMsgDlgType::mtInformation;
        QString FileName;
        QString Msg;
    };

    // With the lock held: starts tasks while files remain and the in-flight limit allows.
    void StartTasks();
    void RunTask();
    // With the lock held: publishes and queues the reports of every finished file whose
    // predecessors are reported.
    void PublishReady();
    void Publish(TBatchItem& Item);
    // On the user-interface thread: hands the queued reports to the window.
    void Drain();
    bool Finished() const;

    IBatchReport& FReport;
    TBatchOutput& FOutput;
    TBatchTexts FTexts;
    int FThreadCount;
    std::unique_ptr<QThreadPool> FPool;

    mutable std::mutex FLock;
    QStringList FFiles;
    TBatchWork FWork;
    std::atomic<bool> FCanceled{false};
    int FSubmitted = 0;
    int FClaimed = 0;
    int FTasksDone = 0;
    int FPublished = 0;
    std::vector<std::unique_ptr<TBatchItem>> FDone;
    std::deque<TReportEvent> FEvents;
    // Reports taken from FEvents and not yet handed over (user-interface thread only).
    std::deque<TReportEvent> FDraining;
    std::function<void()> FQuit;
};

} // namespace velto
