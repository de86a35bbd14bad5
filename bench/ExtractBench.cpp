// Listing and extracting every icon group of a library with 180 groups. The library
// is built once with mingw-w64's windres and linker in the temporary folder, as
// "velto-extract-bench/library.dll", so that the same file can be given to wrestool.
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

constexpr int GroupCount = 180;

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

const QString& Library()
{
    static const QString path = [] {
        const QString folder = QDir::tempPath() + "/velto-extract-bench";
        QDir().mkpath(folder);
        const QString dll = folder + "/library.dll";
        QString script;
        for (int i = 0; i < GroupCount; ++i) {
            // A dozen distinct icons, each compiled into many groups of its own.
            const QString icon = folder + QString("/icon%1.ico").arg(i % 12);
            if (i < 12) {
                QFile file(icon);
                if (!file.open(QIODevice::WriteOnly) || file.write(IconFile(uint32_t(i) * 7919u)) < 0)
                    return QString();
            }
            script += QString("%1 ICON \"%2\"\n").arg(i + 1).arg(icon);
        }
        QFile rc(folder + "/library.rc");
        if (!rc.open(QIODevice::WriteOnly) || rc.write(script.toUtf8()) < 0)
            return QString();
        rc.close();
        if (!Run("x86_64-w64-mingw32-windres", {rc.fileName(), "-O", "coff", "-o", folder + "/library.o"}) ||
            !Run("x86_64-w64-mingw32-gcc", {"-shared", "-nostdlib", "-Wl,-e,0", "-o", dll, folder + "/library.o"}))
            return QString();
        std::fprintf(stderr, "library: %s (%lld bytes)\n", qPrintable(dll), QFile(dll).size());
        return dll;
    }();
    return path;
}

void BM_ListGroups(benchmark::State& state)
{
    const QString& dll = Library();
    if (dll.isEmpty()) {
        state.SkipWithError("could not build the library");
        return;
    }
    for (auto _ : state) {
        TIcoExtract extractor(dll, false);
        if (extractor.IconNumber() != GroupCount) {
            state.SkipWithError("wrong group count");
            return;
        }
        benchmark::DoNotOptimize(extractor.GetResName(GroupCount - 1));
    }
}
BENCHMARK(BM_ListGroups)->Unit(benchmark::kMillisecond);

void BM_ListAndExtractAll(benchmark::State& state)
{
    const QString& dll = Library();
    if (dll.isEmpty()) {
        state.SkipWithError("could not build the library");
        return;
    }
    const QString out = QDir::tempPath() + "/velto-extract-bench/out";
    QDir().mkpath(out);
    for (auto _ : state) {
        TIcoExtract extractor(dll, false);
        for (int i = 0; i < extractor.IconNumber(); ++i)
            if (!extractor.Extract(i, out + QString("/%1.ico").arg(i))) {
                state.SkipWithError("extraction failed");
                return;
            }
    }
    state.counters["groups"] = GroupCount;
}
BENCHMARK(BM_ListAndExtractAll)->Unit(benchmark::kMillisecond);

} // namespace
