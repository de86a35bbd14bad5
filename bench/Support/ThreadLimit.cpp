#include "Platform/ParallelRows.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

// VELTO_BENCH_THREADS=N limits the row bands of every benchmark program to N threads
// (1: the calling thread only), so a single-thread figure means one core.
const bool ThreadLimitApplied = [] {
    const int threads = qEnvironmentVariableIntValue("VELTO_BENCH_THREADS");
    velto::SetParallelRowsThreads(threads);
    return threads > 0;
}();

} // namespace
