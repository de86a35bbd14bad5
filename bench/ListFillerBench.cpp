// The list fillers on an offscreen list: the resource filler over libraries of 180 and
// 1,000 icon groups, and the explorer filler over a folder of 2,000 pictures and icons
// (16 to 512 pixels) and 300 copies of small programs, with one decoding thread and
// with one per core. Each run reports, in milliseconds, the time to every caption (or
// to the first 20 items), to the end, and the longest gap of the event loop while the
// list filled, by the wall clock and in the thread's processor time (what a busy machine
// does not stretch); the explorer runs add the process's peak memory. The fixtures are
// built once in the temporary folder ("velto-filler-bench"), the libraries with
// mingw-w64's windres and linker, so that the same files can be given to the peers.
#include "Batch/Extractors.h"
#include "Batch/Widgets/ListFillers.h"
#include "Platform/BmpCodec.h"
#include "Platform/PngCodec.h"
#include "Workspace/GDIList.h"

#include "IconFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace velto;
using velto::bench::IconFile;

namespace {

QString Folder()
{
    const QString folder = QDir::tempPath() + "/velto-filler-bench";
    QDir().mkpath(folder);
    return folder;
}

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool Write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// "library<groups>.dll": groups icon groups over a dozen distinct icons.
QString Library(int groups)
{
    const QString folder = Folder();
    const QString dll = folder + QString("/library%1.dll").arg(groups);
    if (QFile::exists(dll))
        return dll;
    QString script;
    for (int i = 0; i < groups; ++i) {
        const QString icon = folder + QString("/icon%1.ico").arg(i % 12);
        if (i < 12 && !Write(icon, IconFile(uint32_t(i) * 7919u)))
            return {};
        script += QString("%1 ICON \"%2\"\n").arg(i + 1).arg(icon);
    }
    const QString rc = folder + QString("/library%1.rc").arg(groups);
    const QString object = folder + QString("/library%1.o").arg(groups);
    if (!Write(rc, script.toUtf8()) || !Run("x86_64-w64-mingw32-windres", {rc, "-O", "coff", "-o", object}) ||
        !Run("x86_64-w64-mingw32-gcc", {"-shared", "-nostdlib", "-Wl,-e,0", "-o", dll, object}))
        return {};
    return dll;
}

// "explorer": 2,000 pictures and icons of 16 to 512 pixels (PNG, BMP, JPEG and icon
// files in turn) and 300 copies of the two small libraries.
QString ExplorerFolder()
{
    const QString folder = Folder() + "/explorer";
    if (QFile::exists(folder + "/done"))
        return folder;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString small = Library(3);
    if (small.isEmpty())
        return {};
    for (int i = 0; i < 2000; ++i) {
        const int side = 16 << (i % 6); // 16 to 512
        TGPBitmap bitmap(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                bitmap.ScanLine(y)[x] = 0xFF000000u | uint32_t(x * 0x010203 + y * 0x030201 + i);
        QByteArray data;
        QString name;
        switch (i % 4) {
        case 0:
            TPngCodec::Encode(bitmap, data);
            name = "png";
            break;
        case 1:
            TBmpCodec::Encode(bitmap, data);
            name = "bmp";
            break;
        case 2:
            if (!bitmap.Image().save(folder + QString("/picture%1.jpg").arg(i), "JPEG", 90))
                return {};
            continue;
        default:
            data = IconFile(uint32_t(i));
            name = "ico";
            break;
        }
        if (!Write(folder + QString("/picture%1.%2").arg(i).arg(name), data))
            return {};
    }
    for (int i = 0; i < 300; ++i)
        if (!QFile::copy(small, folder + QString("/program%1.dll").arg(i)))
            return {};
    Write(folder + "/done", {});
    // The marker is no picture and is not listed.
    return folder;
}

// The user-interface thread's own processor time, which the machine's load does not
// stretch.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest time between two turns of the event loop while it lives.
class GapWatch {
public:
    GapWatch()
    {
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const qint64 now = FClock.nsecsElapsed();
            FLongest = std::max(FLongest, now - FLast);
            FLast = now;
            const double cpu = ThreadCpuMs();
            FLongestCpu = std::max(FLongestCpu, cpu - FLastCpu);
            FLastCpu = cpu;
        });
        FClock.start();
        FLastCpu = ThreadCpuMs();
        FTimer.start();
    }
    double LongestMs() const { return double(FLongest) / 1e6; }
    // The most processor time the thread spent between two turns: the gap on a machine
    // with a core free for it.
    double LongestCpuMs() const { return FLongestCpu; }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLongest = 0;
    double FLastCpu = 0;
    double FLongestCpu = 0;
};

std::unique_ptr<TGDIList> MakeList()
{
    auto list = std::make_unique<TGDIList>();
    list->resize(800, 600);
    list->SetItemType(TItemType::itLargeThumb);
    list->show();
    QApplication::processEvents();
    return list;
}

void BM_ResourceFiller(benchmark::State& state)
{
    const int groups = int(state.range(0));
    const QString dll = Library(groups);
    if (dll.isEmpty()) {
        state.SkipWithError("could not build the library");
        return;
    }
    // Whole-list repaints: once with the captions, after thumbnails 0, 10, 20, ... and
    // once at the end.
    const int repaints = 1 + (groups + 9) / 10 + 1;
    double captions = 0, captionsCpu = 0, last = 0, gap = 0, gapCpu = 0;
    for (auto _ : state) {
        auto list = MakeList();
        TIcoExtract extractor(dll, false);
        QElapsedTimer clock;
        clock.start();
        const double cpu = ThreadCpuMs();
        int repainted = 0;
        {
            GapWatch watch;
            TResourceListFiller filler(&extractor);
            filler.OnListRepainted = [&] { ++repainted; };
            filler.Fill(list.get());
            captions += double(clock.nsecsElapsed()) / 1e6;
            captionsCpu += ThreadCpuMs() - cpu;
            while (repainted < repaints && clock.elapsed() < 120000)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            last += double(clock.nsecsElapsed()) / 1e6;
            gap = std::max(gap, watch.LongestMs());
            gapCpu = std::max(gapCpu, watch.LongestCpuMs());
        }
        if (list->GetCount() != groups) {
            state.SkipWithError("wrong item count");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    const double n = double(state.iterations());
    state.counters["captions_ms"] = captions / n;
    state.counters["captions_cpu_ms"] = captionsCpu / n;
    state.counters["last_ms"] = last / n;
    state.counters["gap_ms"] = gap;
    state.counters["gap_cpu_ms"] = gapCpu;
}
BENCHMARK(BM_ResourceFiller)->Arg(180)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExplorerFiller(benchmark::State& state)
{
    const QString folder = ExplorerFolder();
    if (folder.isEmpty()) {
        state.SkipWithError("could not build the folder");
        return;
    }
    double first = 0, end = 0, gap = 0, gapCpu = 0;
    for (auto _ : state) {
        auto list = MakeList();
        QElapsedTimer clock;
        clock.start();
        double firstTwenty = -1;
        bool ended = false;
        {
            GapWatch watch;
            TExplorerListFiller filler;
            filler.FPath = folder;
            filler.ShowDir = false;
            filler.ThreadCount = int(state.range(0));
            filler.OnFillEnded = [&](QObject*) { ended = true; };
            filler.Fill(list.get());
            while (!ended && clock.elapsed() < 300000) {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                if (firstTwenty < 0 && list->GetCount() >= 20)
                    firstTwenty = double(clock.nsecsElapsed()) / 1e6;
            }
            end += double(clock.nsecsElapsed()) / 1e6;
            first += firstTwenty;
            gap = std::max(gap, watch.LongestMs());
            gapCpu = std::max(gapCpu, watch.LongestCpuMs());
        }
        if (!ended || list->GetCount() != 2300) {
            state.SkipWithError("the fill did not end with every item");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    const double n = double(state.iterations());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["first20_ms"] = first / n;
    state.counters["end_ms"] = end / n;
    state.counters["gap_ms"] = gap;
    state.counters["gap_cpu_ms"] = gapCpu;
    state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
}
// 1: one decoding thread; 0: one per core. Run each alone for its peak memory.
BENCHMARK(BM_ExplorerFiller)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
