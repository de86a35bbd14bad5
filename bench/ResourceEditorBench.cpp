// The resource editor's long steps on an offscreen window: adding 1,000 ".ico" files
// (the loader on one thread and on every core, and the window's Add on every core),
// beside a loop of "icotool -x" over the same files; saving a new library of 500 groups;
// changing one group of a copy of a 180-group library; and the Extract dialog's
// captions on that library, from the command to the list. Each run reports its time in
// milliseconds, the longest gap of the event loop while the job ran and the process's
// peak memory. Fixtures are built once in the temporary folder ("velto-resedit-bench").
#include "Batch/Extractors.h"
#include "Batch/ResourceEditJobs.h"
#include "Batch/Widgets/FormExtract.h"
#include "Batch/Widgets/FormResEditor.h"
#include "Batch/Widgets/ResourceCommands.h"
#include "Formats/MultiImageIO.h"
#include "Services/Core/DialogService.h"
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

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

using namespace velto;
using velto::bench::IconFile;

namespace {

// Creates the folder if it is missing and leaves its contents alone, which is what lets a later
// run find the fixtures of an earlier one.
QString Folder()
{
    const QString folder = QDir::tempPath() + "/velto-resedit-bench";
    QDir().mkpath(folder);
    return folder;
}

// True only for a program that started, ended by itself within ten minutes (600,000 ms) and
// returned 0. A program that is not installed gives false, so callers report it like any other
// failure.
bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Comparing the byte count makes a short write count as a failure too.
bool Write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// "icons/icon<n>.ico", n = 0 .. 999, each different.
QStringList IconFiles()
{
    const QString folder = Folder() + "/icons";
    QDir().mkpath(folder);
    QStringList files;
    for (int i = 0; i < 1000; ++i) {
        const QString file = folder + QString("/icon%1.ico").arg(i);
        // A file already there is kept as it is; only missing ones are written. The seeds differ
        // for all 1,000 files, from 1 for the first to 7,911,082 for the last. One failed write
        // gives an empty list, which callers can test for.
        if (!QFile::exists(file) && !Write(file, IconFile(uint32_t(i) * 7919u + 1)))
            return {};
        files << file;
    }
    return files;
}

// "library180.dll": 180 icon groups, built with mingw-w64.
QString Library180()
{
    const QString folder = Folder();
    const QString dll = folder + "/library180.dll";
    if (QFile::exists(dll))
        return dll;
    const QStringList icons = IconFiles();
    if (icons.isEmpty())
        return {};
    // Writes one script line per group, with the identifiers 1 to 180. The pictures repeat after
    // twelve files, so group 1 and group 13 both use icon0.ico, and each of the twelve files
    // serves 15 groups.
    QString script;
    for (int i = 0; i < 180; ++i)
        script += QString("%1 ICON \"%2\"\n").arg(i + 1).arg(icons[i % 12]);
    const QString rc = folder + "/library180.rc";
    const QString object = folder + "/library180.o";
    // The script is compiled to an object file and linked into a DLL without the standard
    // libraries and with entry point 0, as it carries resources and no code. If any step fails,
    // the result is an empty string.
    if (!Write(rc, script.toUtf8()) || !Run("x86_64-w64-mingw32-windres", {rc, "-O", "coff", "-o", object}) ||
        !Run("x86_64-w64-mingw32-gcc", {"-shared", "-nostdlib", "-Wl,-e,0", "-o", dll, object}))
        return {};
    return dll;
}

// Measures how long the event loop was kept from running. A timer of interval 0 ticks whenever the
// loop comes round, so the time between two ticks is the time something else held the thread:
// ticks at 2, 5 and 48 ms give a longest gap of 43 ms. It must be created on the thread it
// watches, and a blocked stretch counts once a tick has followed it.
class GapWatch {
public:
    GapWatch()
    {
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const qint64 now = FClock.nsecsElapsed();
            FLongest = std::max(FLongest, now - FLast);
            FLast = now;
        });
        // FLast starts at 0, so the wait from here to the first tick counts as a gap as well.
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

// Linux gives ru_maxrss in KiB, hence the single division. It is the peak of the whole process and
// does not fall again, so a benchmark's figure also reflects those that ran before it.
double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

std::unique_ptr<TfrmResEditor> ShownEditor()
{
    std::unique_ptr<TfrmResEditor> editor(CreateForm<TfrmResEditor>());
    editor->SetResType(rtIcon);
    editor->show();
    // Lets the window finish its first activation before anything is measured. The loop is bounded
    // at 200 rounds of about 5 ms, so an activation that does not come delays the run by roughly a
    // second instead of hanging it.
    for (int i = 0; i < 200 && !editor->FirstActivationDone(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return editor;
}

void BM_LoadFiles(benchmark::State& state)
{
    const QStringList files = IconFiles();
    if (files.isEmpty()) {
        state.SkipWithError("could not write the icons");
        return;
    }
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        const auto loaded = LoadResourceFiles(files, rtIcon, QSize(75, 75), cancel, int(state.range(0)));
        // Checks that all 1,000 files were loaded, since a run that failed early would otherwise
        // appear as a fast one.
        if (std::count_if(loaded.begin(), loaded.end(), [](const auto& f) { return f.Loaded; }) != 1000) {
            state.SkipWithError("not every file loaded");
            return;
        }
    }
}
// 1: one thread; 0: one per core.
BENCHMARK(BM_LoadFiles)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Starts one process per file, so process start-up is part of what is compared. Real time is
// needed because the work is done in child processes, whose processor time is not counted for this
// one.
void BM_IcotoolExtractLoop(benchmark::State& state)
{
    const QStringList files = IconFiles();
    const QString out = Folder() + "/icotool-out";
    QDir().mkpath(out);
    for (auto _ : state)
        for (const QString& file : files)
            if (!Run("icotool", {"-x", "-o", out, file})) {
                state.SkipWithError("icotool failed");
                return;
            }
}
BENCHMARK(BM_IcotoolExtractLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_EditorAddFiles(benchmark::State& state)
{
    const QStringList files = IconFiles();
    double gap = 0;
    for (auto _ : state) {
        auto editor = ShownEditor();
        // Created after the window is shown, so the gap covers AddFiles alone, while the
        // benchmark's own time also includes building the window.
        GapWatch watch;
        editor->AddFiles(files);
        gap = std::max(gap, watch.LongestMs());
        if (editor->lstIcons->GetCount() != 1000) {
            state.SkipWithError("wrong item count");
            return;
        }
        // Clears the flag before the editor is destroyed at the end of the pass.
        editor->Modified = false;
    }
    state.counters["gap_ms"] = gap;
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_EditorAddFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Times the saving of a library that does not exist yet. Filling the editor happens while timing
// is paused. A separate clock around Save gives save_ms, because the benchmark's own time also
// takes in the editor's destruction at the end of each pass.
void BM_SaveNewLibrary500(benchmark::State& state)
{
    const QStringList files = IconFiles().mid(0, 500);
    TScriptedDialogService dialogs;
    double gap = 0, ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = Folder() + "/new500.icl";
        QFile::remove(target);
        auto editor = ShownEditor();
        editor->AddFiles(files);
        // Saving a new library asks for a file name; the answer is queued beforehand, once per
        // pass, so that no dialog waits for a user.
        dialogs.AnswerFile(TFileAnswer{{target}});
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        GapWatch watch;
        if (!editor->Save()) {
            state.SkipWithError("the save failed");
            return;
        }
        ms += double(clock.nsecsElapsed()) / 1e6;
        gap = std::max(gap, watch.LongestMs());
    }
    state.counters["save_ms"] = ms / double(state.iterations());
    state.counters["gap_ms"] = gap;
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_SaveNewLibrary500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ChangeOneGroupOf180(benchmark::State& state)
{
    const QString library = Library180();
    const QStringList icons = IconFiles();
    if (library.isEmpty() || icons.isEmpty()) {
        state.SkipWithError("could not build the library");
        return;
    }
    TScriptedDialogService dialogs;
    double gap = 0, ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = Folder() + "/copy180.dll";
        // QFile::copy does not overwrite, so the copy from the previous pass has to go first. Its
        // backup goes too, so that each pass starts from the same state.
        QFile::remove(copy);
        QFile::remove(copy + ".bak");
        QFile::copy(library, copy);
        // The copy takes over the permissions of its source, so the owner's write permission is
        // added in case the source lacks it.
        QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner);
        auto editor = ShownEditor();
        editor->OpenFile(copy);
        editor->lstIcons->Select(editor->lstIcons->GetItem(90));
        // File 500 is not among the twelve the library was built from, so the group really
        // receives a different picture.
        editor->ChangeFile(icons[500]);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        GapWatch watch;
        if (!editor->Save()) {
            state.SkipWithError("the save failed");
            return;
        }
        ms += double(clock.nsecsElapsed()) / 1e6;
        gap = std::max(gap, watch.LongestMs());
    }
    state.counters["save_ms"] = ms / double(state.iterations());
    state.counters["gap_ms"] = gap;
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_ChangeOneGroupOf180)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Measures from the Extract command to the filled list. Extract returns after its dialog has
// closed, so the reading and the closing are done by a timer that runs in the event loop
// meanwhile.
void BM_ExtractCaptions180(benchmark::State& state)
{
    const QString library = Library180();
    if (library.isEmpty()) {
        state.SkipWithError("could not build the library");
        return;
    }
    double captions = 0;
    for (auto _ : state) {
        TIcoExtract icons(library, false);
        TCursorExtract cursors(library, false);
        TResourceWindows windows;
        QElapsedTimer clock;
        clock.start();
        int listed = 0;
        double at = 0;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Waits until the dialog exists and has finished its first activation. The test on
            // listed keeps later ticks from overwriting the count and the time once they are
            // taken.
            if (frmExtract && frmExtract->FirstActivationDone() && listed == 0) {
                listed = frmExtract->lstRes->GetCount();
                at = double(clock.nsecsElapsed()) / 1e6;
                frmExtract->close();
            }
        });
        poll.start();
        windows.Extract(library, &icons, &cursors, false);
        // The library has one caption per group, so any other count means the time belongs to an
        // incomplete list.
        if (listed != 180) {
            state.SkipWithError("wrong caption count");
            return;
        }
        captions += at;
    }
    state.counters["captions_ms"] = captions / double(state.iterations());
}
BENCHMARK(BM_ExtractCaptions180)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterDocumentFormats();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
