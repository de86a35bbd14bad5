#include "Services/Core/DownloadJob.h"

#include "Services/Core/Utilities.h"

#include <QObject>
#include <QThread>

namespace velto {

TDownloadJob::TDownloadJob(TWork Work, TReport Report)
    : FCancelled(std::make_shared<std::atomic<bool>>(false)), FReceiver(std::make_unique<QObject>())
{
    QObject* receiver = FReceiver.get();
    auto cancelled = FCancelled;
    FThread.reset(QThread::create([work = std::move(Work), report = std::move(Report), receiver, cancelled] {
        bool success = false;
        try {
            success = work && work(*cancelled);
        } catch (...) {
            success = false;
        }
        if (cancelled->load() || !report)
            return;
        // The receiver lives on the thread that made the job and outlives this thread (the
        // job waits for it); a job released before the report arrives drops it with its
        // receiver.
        QMetaObject::invokeMethod(
            receiver,
            [report, cancelled, success] {
                if (!cancelled->load())
                    report(success);
            },
            Qt::QueuedConnection);
    }));
    FThread->start();
}

TDownloadJob::~TDownloadJob()
{
    Cancel();
    FThread->wait();
    // The job may be released from its own report, which runs on the receiver: the
    // receiver goes later. A report still queued sees the cancel flag and does nothing.
    FReceiver.release()->deleteLater();
}

std::unique_ptr<TDownloadJob> TDownloadJob::Download(const QString& URL, const QString& FileName, qint64 MaxSize,
                                                     TReport Report, int TimeoutMs)
{
    return std::make_unique<TDownloadJob>(
        [URL, FileName, MaxSize, TimeoutMs](const std::atomic<bool>& cancelled) {
            return TWebUtilities::DownloadFile(URL, FileName, MaxSize, TimeoutMs, &cancelled);
        },
        std::move(Report));
}

void TDownloadJob::Cancel()
{
    FCancelled->store(true);
}

bool TDownloadJob::Running() const
{
    return !FThread->isFinished();
}

bool TDownloadJob::Wait(int TimeoutMs)
{
    return FThread->wait(QDeadlineTimer(TimeoutMs));
}

} // namespace velto
