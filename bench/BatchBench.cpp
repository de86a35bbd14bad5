// The batch jobs over many files, on one thread and on every thread: pictures into
// icons, icons into PNG pictures, icon groups out of libraries, the publishing of many
// outputs under one name and how long the user-interface thread is kept busy. The
// fixture files are made once in the temporary folder ("velto-batch-bench/"), so that
// the peers (ImageMagick's convert and mogrify, icotool, wrestool) can run on the same
// files; the thread count is the benchmark's argument (0: every thread).
#include "Batch/BatchOutput.h"
#include "Batch/BatchProcess.h"
#include "Batch/BatchReport.h"
#include "Batch/Widgets/FormBatchResult.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTIcon.h"
#include "Platform/PngCodec.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

using namespace velto;

namespace {

// Counts what a job reports and measures the longest time the user-interface thread
// spent in one hand-over of lines.
class TQuietReport : public IBatchReport {
public:
    void SetMax(int) override {}
    // The counts are never reset; RunJob makes a new report for each iteration.
    void StepIt() override { ++Steps; }
    // Never cancelled, so a job runs through all its files.
    bool IsCanceled() const override { return false; }
    void ShowBlocking() override {}
    void AddFile(const QString&) override { ++Lines; }
    void AddResult(TMsgDlgType, const QString&, const QString&) override { ++Lines; }
    void CancelToClose() override {}
    int Steps = 0;
    int Lines = 0;
};

// Makes the folder with its parents if needed and returns it without a trailing slash; callers add
// their own.
QString Folder(const QString& Name)
{
    const QString folder = QDir::tempPath() + "/velto-batch-bench/" + Name;
    QDir().mkpath(folder);
    return folder;
}

// A smooth picture with fine noise, as photographs are, reproducible from the seed.
TGPBitmap PhotoLike(int Side, uint32_t Seed)
{
    TGPBitmap bitmap(Side, Side);
    // Unsigned arithmetic wraps by definition, so a seed gives the same picture on every machine
    // as far as the noise goes; seed 0 starts from 1.
    uint32_t state = Seed * 2654435761u + 1;
    for (int y = 0; y < Side; ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < Side; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top four bits, 0..15, shifted to -8..7.
            const int noise = int(state >> 28) - 8;
            // The wave alone stays within 7..247; with the noise it can reach -1, hence the clamp.
            const int r = std::clamp(int(127 + 120 * std::sin((x + Seed) * 0.013)) + noise, 0, 255);
            const int g = std::clamp(int(127 + 120 * std::cos((y + Seed) * 0.017)) + noise, 0, 255);
            // A diagonal ramp that rises by one every four pixels and starts over after 255: at x
            // 100, y 100 and seed 0 it is 50 before the noise.
            const int b = std::clamp((x + y + int(Seed)) / 4 % 256 + noise, 0, 255);
            row[x] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    }
    return bitmap;
}

// Unset, not a number, zero and negative all lead to 1000.
int FileCount()
{
    const int count = qEnvironmentVariableIntValue("VELTO_BATCH_FILES");
    return count > 0 ? count : 1000;
}

// The list is built on the first call, before that benchmark's timing starts, and kept for the
// process. Files already on disk are taken as they are, so after a change to PhotoLike the folder
// must be emptied for it to show. A file that can't be opened or written makes the whole list
// empty.
const QStringList& Pictures()
{
    static const QStringList files = [] {
        QStringList list;
        const QString folder = Folder("pictures");
        for (int i = 0; i < FileCount(); ++i) {
            // Padded to four digits, photo0000.png to photo0999.png for the default count.
            const QString path = folder + QString("/photo%1.png").arg(i, 4, 10, QChar('0'));
            if (!QFile::exists(path)) {
                QByteArray data;
                TPngCodec::Encode(PhotoLike(512, uint32_t(i)), data);
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(data) < 0)
                    return QStringList();
            }
            list << path;
        }
        return list;
    }();
    return files;
}

// Kept and reused like the pictures. Each icon has three sizes in three colour depths, nine frames
// in all.
const QStringList& NineFrameIcons()
{
    static const QStringList files = [] {
        QStringList list;
        const QString folder = Folder("icons");
        for (int i = 0; i < FileCount(); ++i) {
            const QString path = folder + QString("/icon%1.ico").arg(i, 4, 10, QChar('0'));
            if (!QFile::exists(path)) {
                TVTIcon icon;
                icon.FVerbose = false;
                const TGPBitmap source = PhotoLike(48, uint32_t(i));
                for (const int side : {16, 32, 48})
                    for (const TBitCount bits : {bc32Bits, bc8Bits, bc4Bits}) {
                        icon.InsertNewImage(side, side, bits);
                        TGPBitmap& frame = icon.Selected()->FBitmap;
                        // Copies the top left corner of the 48-pixel picture without scaling, so
                        // the 16-pixel frame holds its first 16 rows and columns. The frames of 8
                        // and 4 bits are given the same full-colour pixels.
                        for (int y = 0; y < side; ++y)
                            for (int x = 0; x < side; ++x)
                                frame.ScanLine(y)[x] = source.ScanLine(y)[x];
                    }
                if (!icon.SaveToFile(path))
                    return QStringList();
            }
            list << path;
        }
        return list;
    }();
    return files;
}

// True only when the program started, ended by itself within ten minutes and returned 0; a missing
// program answers false too.
bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// One library is built with the MinGW tools and copied 50 times, whatever FileCount says. Without
// those tools the list is empty. The presence of library.dll stands for all the steps before it,
// which are skipped when it is there.
const QStringList& Libraries()
{
    static const QStringList files = [] {
        const QString folder = Folder("libraries");
        const QString dll = folder + "/library.dll";
        if (!QFile::exists(dll)) {
            QString script;
            for (int i = 0; i < 180; ++i) {
                // 180 resources share 12 icon files, each written in one of the first 12 rounds.
                // Round 13 writes none and adds resource 14, which points to group1.ico.
                const QString icon = folder + QString("/group%1.ico").arg(i % 12);
                if (i < 12) {
                    TVTIcon doc;
                    doc.FVerbose = false;
                    for (const int side : {16, 32, 48}) {
                        doc.InsertNewImage(side, side, bc32Bits);
                        doc.Selected()->FBitmap = PhotoLike(side, uint32_t(i));
                    }
                    if (!doc.SaveToFile(icon))
                        return QStringList();
                }
                script += QString("%1 ICON \"%2\"\n").arg(i + 1).arg(icon);
            }
            QFile rc(folder + "/library.rc");
            if (!rc.open(QIODevice::WriteOnly) || rc.write(script.toUtf8()) < 0)
                return QStringList();
            // Closed so that the script is fully on disk before the resource compiler reads it.
            rc.close();
            // The second command needs the object file of the first and runs only if that
            // succeeded. The result holds resources alone: no standard libraries and no entry
            // point.
            if (!Run("x86_64-w64-mingw32-windres", {rc.fileName(), "-O", "coff", "-o", folder + "/library.o"}) ||
                !Run("x86_64-w64-mingw32-gcc", {"-shared", "-nostdlib", "-Wl,-e,0", "-o", dll, folder + "/library.o"}))
                return QStringList();
        }
        QStringList list;
        for (int i = 0; i < 50; ++i) {
            const QString copy = folder + QString("/lib%1.dll").arg(i, 2, 10, QChar('0'));
            // The copy is made only when missing, as QFile::copy doesn't overwrite.
            if (!QFile::exists(copy))
                QFile::copy(dll, copy);
            list << copy;
        }
        return list;
    }();
    return files;
}

int Threads(const benchmark::State& State)
{
    return State.range(0) > 0 ? int(State.range(0)) : TBatchRunner::DefaultThreadCount();
}

// Linux gives ru_maxrss in kilobytes. It is the highest mark since the process began and never
// falls, so a later benchmark reports at least the peak of the earlier ones; run one alone to get
// its own figure.
long PeakMemoryMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Calls Job once per iteration with a new process object and an empty output folder, both made
// while the timing is paused. Job receives the folder's path and must have finished its work when
// it returns.
template <class TJob> void RunJob(benchmark::State& State, int Files, const TJob& Job)
{
    double seconds = 0;
    for (auto _ : State) {
        State.PauseTiming();
        QTemporaryDir out(QDir::tempPath() + "/velto-batch-bench/out-XXXXXX");
        TQuietReport report;
        // The process gets the report by address, so the report is declared first and outlives it.
        TBatchProcess process([&] { return &report; });
        process.ThreadCount = Threads(State);
        QElapsedTimer clock;
        clock.start();
        State.ResumeTiming();
        Job(process, out.path());
        // Read right after the job, so the removal of the output folder at the end of the
        // iteration is not part of ms_per_file.
        seconds += double(clock.nsecsElapsed()) / 1e9;
        benchmark::DoNotOptimize(report.Steps);
    }
    State.counters["files"] = Files;
    // The mean per input file: 20 seconds for 1000 files in one iteration give 20 ms.
    State.counters["ms_per_file"] = seconds * 1000.0 / double(Files) / double(State.iterations());
    State.counters["threads"] = Threads(State);
    State.counters["peak_MB"] = double(PeakMemoryMB());
}

// Eight sizes, all in 32 bits, from each 512-pixel picture.
void BM_IconJob(benchmark::State& State)
{
    const QStringList& files = Pictures();
    const TImageFormats formats = {{16, 16, bc32Bits}, {20, 20, bc32Bits}, {24, 24, bc32Bits}, {32, 32, bc32Bits},
                                   {40, 40, bc32Bits}, {48, 48, bc32Bits}, {64, 64, bc32Bits}, {256, 256, bc32Bits}};
    RunJob(State, int(files.size()), [&](TBatchProcess& Process, const QString& Out) {
        Process.BatchIcon(files, formats, uPixel, {0, 0}, ftIco, Out, slNone, {}, {});
    });
}
// Real time, because the processor time of the calling thread would leave out the workers. One
// iteration is enough, as it already covers all the files.
BENCHMARK(BM_IconJob)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The same pictures and sizes as BM_IconJob plus five frames of 8 or 4 bits, 13 in all, so the
// difference between the two is the cost of the low-colour frames.
void BM_IconJobWindowsPreset(benchmark::State& State)
{
    const QStringList& files = Pictures();
    // The dialog's "Windows Icon" preset, in grid order.
    const TImageFormats formats = {{16, 16, bc32Bits},  {16, 16, bc8Bits},  {16, 16, bc4Bits}, {20, 20, bc32Bits},
                                   {24, 24, bc32Bits},  {32, 32, bc32Bits}, {32, 32, bc8Bits}, {32, 32, bc4Bits},
                                   {40, 40, bc32Bits},  {48, 48, bc32Bits}, {48, 48, bc8Bits}, {64, 64, bc32Bits},
                                   {256, 256, bc32Bits}};
    RunJob(State, int(files.size()), [&](TBatchProcess& Process, const QString& Out) {
        Process.BatchIcon(files, formats, uPixel, {0, 0}, ftIco, Out, slNone, {}, {});
    });
}
BENCHMARK(BM_IconJobWindowsPreset)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The files counter is the number of icons, so ms_per_file covers all nine frames of one icon.
void BM_ImageJob(benchmark::State& State)
{
    const QStringList& files = NineFrameIcons();
    RunJob(State, int(files.size()),
           [&](TBatchProcess& Process, const QString& Out) { Process.BatchImage(files, ftPng, Out); });
}
BENCHMARK(BM_ImageJob)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Each of the 50 libraries holds 180 icon groups, so ms_per_file here is the time for 180 groups.
void BM_ExtractJob(benchmark::State& State)
{
    const QStringList& files = Libraries();
    RunJob(State, int(files.size()),
           [&](TBatchProcess& Process, const QString& Out) { Process.BatchExtract(files, 0, Out); });
}
BENCHMARK(BM_ExtractJob)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// 2,000 outputs that all want star.ico, published one after the other as a job does.
void BM_PublishOneName(benchmark::State& State)
{
    for (auto _ : State) {
        State.PauseTiming();
        // Held by pointer so that both can be destroyed while the timing is paused, and not at the
        // end of the block.
        auto out = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/velto-batch-bench/names-XXXXXX");
        auto output = std::make_unique<TBatchOutput>(out->path());
        QStringList staged;
        for (int i = 0; i < 2000; ++i) {
            // Each item has a folder of its own, so 2,000 files of the same name can wait side by
            // side.
            const QString name = output->ItemFolder(i) + "star.ico";
            QFile file(name);
            if (file.open(QIODevice::WriteOnly))
                file.write("icon");
            staged << name;
        }
        State.ResumeTiming();
        for (const QString& name : staged)
            benchmark::DoNotOptimize(output->Publish(name, out->path() + "/star.ico"));
        // Removing the staging and the published files is no part of publishing.
        State.PauseTiming();
        // Before the folder it was built on.
        output.reset();
        out.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_PublishOneName)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10,000 files of trivial work into the real result window: the longest time between two
// turns of the user-interface thread's event loop while the workers run, lines, bar and
// log layout included.
class TGapWatch {
public:
    TGapWatch()
    {
        // Interval 0 fires once per turn of the event loop, so the time between two firings is the
        // length of a turn.
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const qint64 now = FClock.nsecsElapsed();
            // Firings at 5, 6 and 31 ms give a longest gap of 25. The first gap counts from the
            // start of the clock, where FLast is 0; time after the last firing isn't counted.
            FLongest = std::max(FLongest, now - FLast);
            FLast = now;
        });
        FClock.start();
        FTimer.start();
    }
    double LongestMs() const { return double(FLongest) / 1e6; }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLongest = 0;
};

void BM_WindowStaysLive(benchmark::State& State)
{
    // Names only: no such files exist, and the work below reads nothing but the name.
    QStringList files;
    for (int i = 0; i < 10000; ++i)
        files << QString("/in/file%1.png").arg(i);
    double longest = 0;
    for (auto _ : State) {
        QTemporaryDir out(QDir::tempPath() + "/velto-batch-bench/live-XXXXXX");
        auto* report = CreateForm<TfrmBatchProcess>();
        TBatchOutput output(out.path());
        TBatchRunner runner(*report, output, {"open", "save", "ok", "", ""}, TBatchRunner::DefaultThreadCount());
        // Made last, right before the run, so that building the window isn't measured.
        TGapWatch watch;
        runner.Run(files, [](TBatchItem& Item) { Item.AddResult(TMsgDlgType::mtInformation, Item.FileName(), "ok"); });
        // The worst turn over all iterations, not a mean.
        longest = std::max(longest, watch.LongestMs());
        report->close();
        delete report;
    }
    State.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_WindowStaysLive)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Must precede the benchmarks, since the fixture icons are saved from within them.
    RegisterDocumentFormats();
    // Goes to stderr and leaves stdout to the benchmark's own report.
    std::fprintf(stderr, "threads: %d, files: %d\n", TBatchRunner::DefaultThreadCount(), FileCount());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
