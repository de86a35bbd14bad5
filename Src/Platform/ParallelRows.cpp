#include "Platform/ParallelRows.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace velto {

namespace {

std::atomic<int> ThreadLimit{0};

} // namespace

void SetParallelRowsThreads(int Threads)
{
    ThreadLimit = std::max(Threads, 0);
}

int ParallelRowsThreads()
{
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    return std::max(1, ThreadLimit > 0 ? std::min(threads, ThreadLimit.load()) : threads);
}

void ParallelRows(int Rows, int Width, const std::function<void(int First, int Last)>& Body, int MinBandRows)
{
    if (Rows <= 0 || Width <= 0)
        return;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = ParallelRowsThreads();
    // A few bands per thread even out uneven rows and busy cores; beyond one round
    // their number is a whole multiple of the threads, so that no last round is left
    // to a few of them.
    int bands = std::min(Rows / std::max(MinBandRows, 1), threads * 4);
    if (bands > threads)
        bands -= bands % threads;
    if (threads <= 1 || bands <= 1 || (long long)Rows * Width < ParallelRowsMinPixels) {
        Body(0, Rows);
        return;
    }
    std::atomic<int> next{0};
    auto work = [&] {
        for (int band = next++; band < bands; band = next++)
            Body(int((long long)Rows * band / bands), int((long long)Rows * (band + 1) / bands));
    };
    // Helpers that have not started when the caller runs out of bands are taken back
    // from the pool, so a call from inside a pool thread never waits on queued work.
    QSemaphore finished;
    std::vector<std::unique_ptr<QRunnable>> helpers;
    for (int i = 1; i < threads && i < bands; ++i) {
        helpers.emplace_back(QRunnable::create([&] {
            work();
            finished.release();
        }));
        helpers.back()->setAutoDelete(false);
        pool->start(helpers.back().get());
    }
    work();
    int running = 0;
    for (const auto& helper : helpers)
        if (!pool->tryTake(helper.get()))
            ++running;
    finished.acquire(running);
}

} // namespace velto
