// The file road: a 4000 x 3000 JPEG opened as a layered image (decode, fit into
// 1024 x 1024, window, undo step) and made into a Windows icon set; an Apple icon of
// 16 to 1024 pixels opened with one undo snapshot per frame; a recent file added
// against a 5 MB recently-used list. Fixtures are made once in the temporary folder.
#include "BenchWorkspace.h"
#include "Formats/IOManager.h"
#include "Formats/MultiImageIO.h"
#include "Model/History.h"
#include "Model/VTIcon.h"
#include "Services/Core/Settings.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/RecentFileManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace velto {

namespace {

QString FixtureFolder()
{
    const QString folder = QDir::tempPath() + "/velto-fileroad-bench";
    QDir().mkpath(folder);
    return folder;
}

QString Photo()
{
    const QString path = FixtureFolder() + "/photo-4000x3000.jpg";
    if (!QFile::exists(path))
        QProcess::execute("convert", {"-size", "4000x3000", "plasma:fractal", "-seed", "7", "-quality", "90", path});
    return path;
}

QString AppleIcon()
{
    const QString path = FixtureFolder() + "/sizes-16-1024.icns";
    if (!QFile::exists(path)) {
        TVTIcon icon;
        for (const int side : {16, 32, 48, 128, 256, 512, 1024}) {
            icon.AddNewImage(side, side, bc32Bits);
            PaintPhoto(icon.Selected()->FBitmap, uint32_t(side), true);
        }
        icon.SaveToFile(path);
    }
    return path;
}

// The application context over an offscreen main window with the history manager, on
// settings of their own; pictures open as layered images, larger ones resized.
class Workbench {
public:
    Workbench()
    {
        OpenSettingsStore(Folder.path() + "/config.cfg");
        THistoryFolder::SetPath(Folder.path() + "/history");
        Context = std::make_unique<TApplicationContext>(Main);
        HistorySetting = std::make_unique<TFrmHistorySetting>();
        History = std::make_unique<THistoryManager>(nullptr, TPngImageList(16, 16, false), *HistorySetting);
        HistoryMngr = History.get();
        Setting->OpenAction = TOpenAction::oaImage;
        Setting->ImportAction = TResizeAction::raResize;
    }
    ~Workbench()
    {
        WinMngr->DestroyAll();
        HistoryMngr = nullptr;
        History.reset();
        HistorySetting.reset();
        Context.reset();
        CloseSettingsStore();
        THistoryFolder::SetPath({});
    }

    QTemporaryDir Folder;
    BenchMainWindow Main;
    std::unique_ptr<TApplicationContext> Context;
    std::unique_ptr<TFrmHistorySetting> HistorySetting;
    std::unique_ptr<THistoryManager> History;
};

// Runs Open once per iteration and closes its windows outside the measured time.
template <typename TOpen> void MeasureOpen(benchmark::State& state, TOpen open)
{
    Workbench bench;
    for (auto _ : state) {
        if (!open()) {
            state.SkipWithError("the file did not open");
            return;
        }
        state.PauseTiming();
        WinMngr->DestroyAll();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_ProcessJpegAsImage(benchmark::State& state)
{
    const QString path = Photo();
    MeasureOpen(state, [&] { return IOMngr->ProcessFile(path); });
}
BENCHMARK(BM_ProcessJpegAsImage)->Unit(benchmark::kMillisecond);

void BM_ImportJpegToWindowsIcon(benchmark::State& state)
{
    const QString path = Photo();
    MeasureOpen(state, [&] { return IOMngr->ImportAsIcon(path, true); });
}
BENCHMARK(BM_ImportJpegToWindowsIcon)->Unit(benchmark::kMillisecond);

void BM_OpenAppleIcon16To1024(benchmark::State& state)
{
    const QString path = AppleIcon();
    MeasureOpen(state, [&] { return IOMngr->ProcessFile(path); });
}
BENCHMARK(BM_OpenAppleIcon16To1024)->Unit(benchmark::kMillisecond);

// A recently-used list of about 5 MB of other programs' entries.
void WriteRecentlyUsed(const QString& path)
{
    QByteArray xbel = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"\n"
                      "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
                      "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n>\n";
    for (int i = 0; xbel.size() < 5 * 1024 * 1024; ++i)
        xbel += QStringLiteral("  <bookmark href=\"file:///home/user/Documents/report-%1.odt\" "
                               "added=\"2026-01-01T10:00:00Z\" modified=\"2026-01-01T10:00:00Z\" "
                               "visited=\"2026-01-01T10:00:00Z\">\n    <info>\n      <metadata "
                               "owner=\"http://freedesktop.org\">\n        <mime:mime-type "
                               "type=\"application/vnd.oasis.opendocument.text\"/>\n        "
                               "<bookmark:applications>\n          <bookmark:application name=\"Writer\" "
                               "exec=\"&apos;writer %u&apos;\" modified=\"2026-01-01T10:00:00Z\" count=\"1\"/>\n"
                               "        </bookmark:applications>\n      </metadata>\n    </info>\n  </bookmark>\n")
                    .arg(i)
                    .toUtf8();
    xbel += "</xbel>\n";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(xbel);
}

void BM_RecentAddAgainst5MB(benchmark::State& state)
{
    Workbench bench;
    const QString list = qEnvironmentVariable("XDG_DATA_HOME") + "/recently-used.xbel";
    const QString icon = AppleIcon();
    for (auto _ : state) {
        state.PauseTiming();
        WriteRecentlyUsed(list);
        state.ResumeTiming();
        RecentFileMngr->Add(icon);
    }
    state.counters["list_bytes"] = double(QFileInfo(list).size());
}
BENCHMARK(BM_RecentAddAgainst5MB)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The desktop's recent list of the benchmarks stays in a folder of their own.
    QTemporaryDir data;
    setenv("XDG_DATA_HOME", data.path().toUtf8().constData(), 1);
    QApplication app(argc, argv);
    velto::RegisterDocumentFormats();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
