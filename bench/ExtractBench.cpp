// Listing and extracting every icon group of libraries of 10, 180 and 1,000 groups,
// each into a fresh folder (new files, made durable once at the end). The libraries are
// built once with mingw-w64's windres and linker in the temporary folder, as
// "velto-extract-bench/library<groups>.dll", so that the same files can be given to
// wrestool.
#include "Batch/Extractors.h"

#include "IconFiles.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>

using namespace velto;
using velto::bench::IconFile;

namespace {

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString Library(int groups)
{
    const QString folder = QDir::tempPath() + "/velto-extract-bench";
    const QString dll = folder + QString("/library%1.dll").arg(groups);
    if (QFile::exists(dll))
        return dll;
    QDir().mkpath(folder);
    QString script;
    for (int i = 0; i < groups; ++i) {
        // A dozen distinct icons, each compiled into many groups of its own.
        const QString icon = folder + QString("/icon%1.ico").arg(i % 12);
        if (i < 12) {
            QFile file(icon);
            if (!file.open(QIODevice::WriteOnly) || file.write(IconFile(uint32_t(i) * 7919u)) < 0)
                return QString();
        }
        script += QString("%1 ICON \"%2\"\n").arg(i + 1).arg(icon);
    }
    const QString rc = folder + QString("/library%1.rc").arg(groups);
    const QString object = folder + QString("/library%1.o").arg(groups);
    QFile file(rc);
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
        return QString();
    file.close();
    if (!Run("x86_64-w64-mingw32-windres", {rc, "-O", "coff", "-o", object}) ||
        !Run("x86_64-w64-mingw32-gcc", {"-shared", "-nostdlib", "-Wl,-e,0", "-o", dll, object}))
        return QString();
    std::fprintf(stderr, "library: %s (%lld bytes)\n", qPrintable(dll), QFile(dll).size());
    return dll;
}

void BM_ListGroups(benchmark::State& state)
{
    const int groups = int(state.range(0));
    const QString dll = Library(groups);
    if (dll.isEmpty()) {
        state.SkipWithError("could not build the library");
        return;
    }
    for (auto _ : state) {
        TIcoExtract extractor(dll, false);
        if (extractor.IconNumber() != groups) {
            state.SkipWithError("wrong group count");
            return;
        }
        benchmark::DoNotOptimize(extractor.GetResName(groups - 1));
    }
}
BENCHMARK(BM_ListGroups)->Arg(180)->Unit(benchmark::kMillisecond);

// Time per group is the figure to compare between the sizes: it stays flat when the
// extraction is linear.
void BM_ListAndExtractAll(benchmark::State& state)
{
    const int groups = int(state.range(0));
    const QString dll = Library(groups);
    if (dll.isEmpty()) {
        state.SkipWithError("could not build the library");
        return;
    }
    const QString out = QDir::tempPath() + QString("/velto-extract-bench/out%1").arg(groups);
    for (auto _ : state) {
        state.PauseTiming();
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        state.ResumeTiming();
        TIcoExtract extractor(dll, false);
        for (int i = 0; i < extractor.IconNumber(); ++i)
            if (!extractor.Extract(i, out + QString("/%1.ico").arg(i))) {
                state.SkipWithError("extraction failed");
                return;
            }
    }
    state.counters["groups"] = groups;
    state.counters["per_group"] =
        benchmark::Counter(double(groups), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListAndExtractAll)->Arg(10)->Arg(180)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
