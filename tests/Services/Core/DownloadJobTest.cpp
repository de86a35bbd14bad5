/*
 * Tests background downloads against a loopback server: who gets the report, how cancelling
 * behaves and what is left on disk. A TDownloadJob runs its work on a thread of its own and queues
 * the result to the thread that made it, so the tests must keep the event loop running to receive
 * it. The last test calls the blocking download function directly, with a cancel flag set from a
 * second thread.
 */
#include "Services/Core/DownloadJob.h"
#include "Services/Core/Utilities.h"
#include "Support/LoopbackServer.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <optional>
#include <thread>

using namespace velto;

namespace {

// The base address is global to the process, so SetUp points it at the loopback server and
// TearDown puts the old one back. Without that, later tests would ask a server that no longer
// exists.
class DownloadJob : public ::testing::Test {
public:
    void SetUp() override
    {
        FOriginal = TWebUtilities::GetBaseAddress();
        TWebUtilities::SetBaseAddress(FServer.Base());
        FFolder = test::NewTempFolder();
    }
    void TearDown() override { TWebUtilities::SetBaseAddress(FOriginal); }

    // Runs the event loop until the report came or TimeoutMs passed.
    static void WaitFor(const std::optional<bool>& report, int TimeoutMs)
    {
        // The report is delivered as an event of this thread, so merely sleeping would never let
        // it in. A timeout returns silently, which is why callers check that the report has a
        // value before reading it.
        QElapsedTimer clock;
        clock.start();
        while (!report && clock.elapsed() < TimeoutMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    test::TLoopbackServer FServer;
    QUrl FOriginal;
    QString FFolder;
};

} // namespace

TEST_F(DownloadJob, ReportsOnTheThreadThatMadeIt)
{
    FServer.SetRoute("/a.txt", 200, "body");
    FServer.SetRoute("/gone.txt", 404, "no");
    struct Case {
        const char* Path;
        bool Success;
    };
    for (const Case& c : {Case{"a.txt", true}, Case{"gone.txt", false}}) {
        const QString file = FFolder + "/" + c.Path;
        std::optional<bool> report;
        QThread* reportThread = nullptr;
        auto job = TDownloadJob::Download(c.Path, file, 1024, [&](bool success) {
            // Runs on the waiting thread from inside WaitFor, so these locals need no lock. They
            // must live as long as the report can still come.
            report = success;
            reportThread = QThread::currentThread();
        });
        WaitFor(report, 10000);
        ASSERT_TRUE(report.has_value()) << c.Path;
        EXPECT_EQ(*report, c.Success) << c.Path;
        EXPECT_EQ(reportThread, QThread::currentThread()) << c.Path;
        EXPECT_EQ(QFileInfo::exists(file), c.Success) << c.Path;
        // The report is queued just before the thread ends: it finishes soon after.
        EXPECT_TRUE(job->Wait(2000)) << c.Path;
        EXPECT_FALSE(job->Running()) << c.Path;
    }
    // One request for each job, so the failed download was not tried again.
    EXPECT_EQ(FServer.Log(), (QStringList{"/a.txt", "/gone.txt"}));
}

TEST_F(DownloadJob, CancelReturnsAtOnceAndReleaseEndsTheThreadSoon)
{
    // A silent server never answers, so nothing but the cancel can end this download early.
    FServer.SetSilent(true);
    const QString file = FFolder + "/silent.txt";
    bool reported = false;
    auto job = TDownloadJob::Download("silent.txt", file, 1024, [&](bool) { reported = true; });
    // Let the request reach the server.
    QElapsedTimer clock;
    clock.start();
    while (FServer.Log().isEmpty() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Makes sure that the cancel hits a request already under way, not one still to be sent.
    ASSERT_EQ(FServer.Log(), QStringList{"/silent.txt"});
    clock.restart();
    job->Cancel();
    // Cancel only asks the thread to stop and does not wait for it. Ending the thread is bounded
    // separately, by the 2000 ms below.
    EXPECT_LT(clock.elapsed(), 50);
    EXPECT_TRUE(job->Wait(2000));
    job.reset();
    EXPECT_LT(clock.elapsed(), 2000);
    // Gives a report that was already queued the chance to arrive, so the check after it means
    // something.
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
    EXPECT_FALSE(QFileInfo::exists(file));
    // Lists hidden entries too, so a partial file under another name would be noticed.
    EXPECT_EQ(QDir(FFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList{});
}

TEST_F(DownloadJob, AJobReleasedFromItsOwnReportIsSafe)
{
    FServer.SetRoute("/a.txt", 200, "body");
    std::unique_ptr<TDownloadJob> job;
    std::optional<bool> report;
    job = TDownloadJob::Download("a.txt", FFolder + "/a.txt", 1024, [&](bool success) {
        // Destroys the job while its own callback is running. The closure still uses report
        // afterwards, so the callable must stay alive until it returns, even though its job is
        // gone.
        job.reset();
        report = success;
    });
    WaitFor(report, 10000);
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(*report);
    EXPECT_EQ(job, nullptr);
    QCoreApplication::processEvents();
}

TEST_F(DownloadJob, WorkThatThrowsIsAFailure)
{
    std::optional<bool> report;
    // An exception that leaves a thread function ends the whole process, so the job has to catch
    // it and report false.
    TDownloadJob job([](const std::atomic<bool>&) -> bool { throw std::runtime_error("boom"); },
                     [&](bool success) { report = success; });
    WaitFor(report, 5000);
    ASSERT_TRUE(report.has_value());
    EXPECT_FALSE(*report);
}

TEST(WebUtilities, ACancelledDownloadFailsSoonAndLeavesNoFile)
{
    test::TLoopbackServer server;
    server.SetSilent(true);
    const QString folder = test::NewTempFolder();
    std::atomic<bool> cancel{false};
    QElapsedTimer clock;
    std::thread canceller([&] {
        while (server.Log().isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The clock starts before the flag is set, so a download that has seen the flag is
        // measured from a started clock.
        clock.start();
        cancel = true;
    });
    const bool result = TWebUtilities::DownloadFile(server.Base().resolved(QUrl("x.lng")).toString(), folder + "/x.lng",
                                                    TWebUtilities::DefaultMaxDownloadSize, 30000, &cancel);
    // Read before the join, so that waiting for the helper thread is not counted. The bound of 500
    // ms is far below the 30000 ms timeout, which shows that the flag ended the download.
    const qint64 afterCancel = clock.elapsed();
    canceller.join();
    EXPECT_FALSE(result);
    EXPECT_LT(afterCancel, 500);
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList{});
    // Set before the start: nothing is asked at all.
    server.ClearLog();
    // The flag is still true from the first call.
    EXPECT_FALSE(TWebUtilities::DownloadFile(server.Base().resolved(QUrl("y.lng")).toString(), folder + "/y.lng",
                                             TWebUtilities::DefaultMaxDownloadSize, 30000, &cancel));
    EXPECT_TRUE(server.Log().isEmpty());
}
