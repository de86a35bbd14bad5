#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QObject;
class QThread;

namespace velto {

// One download on a thread of its own. It starts when made; its report runs on the
// thread that made it, from that thread's event loop, once the work has ended. Cancel
// sets the flag the work looks at and returns at once; a cancelled job never reports.
// Releasing the job cancels it and waits for the thread; the report may release its
// own job.
class TDownloadJob {
public:
    // The work gets the cancel flag and returns its success; an exception counts as a
    // failure.
    using TWork = std::function<bool(const std::atomic<bool>& Cancelled)>;
    using TReport = std::function<void(bool Success)>;

    TDownloadJob(TWork Work, TReport Report);
    ~TDownloadJob();
    TDownloadJob(const TDownloadJob&) = delete;
    TDownloadJob& operator=(const TDownloadJob&) = delete;

    // A job fetching URL into FileName (TWebUtilities::DownloadFile).
    static std::unique_ptr<TDownloadJob> Download(const QString& URL, const QString& FileName, qint64 MaxSize,
                                                  TReport Report, int TimeoutMs = 30000);

    void Cancel();
    bool Cancelled() const { return FCancelled->load(); }
    // Whether the work has not ended yet.
    bool Running() const;
    // Waits for the thread at most TimeoutMs; true when it has ended.
    bool Wait(int TimeoutMs);

private:
    // Shared with the thread, which may outlive nothing of the job but these.
    std::shared_ptr<std::atomic<bool>> FCancelled;
    std::unique_ptr<QObject> FReceiver;
    std::unique_ptr<QThread> FThread;
};

} // namespace velto
