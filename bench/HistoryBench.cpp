/*
 * Times recording, undoing and redoing document states through THistoryManager, and one tick of
 * the moving selection outline. Workbench puts together the window, settings and global pointers
 * that these need, and each benchmark builds one before its timed loop. An integer argument
 * chooses between a single icon image and a document of ten layers.
 */
#include "BenchWorkspace.h"
#include "Formats/MultiImageIO.h"
#include "Model/History.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Services/Core/SettingsBase.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/MarchingAnts.h"
#include "Workspace/WindowManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace velto {

namespace {

// The application context over an offscreen main window, one document window, and the
// history manager over its own settings.
class Workbench {
public:
    // The order matters: the settings store and history path are set before the objects built on
    // them, HistoryMngr is set before the window is opened, and the manager is told of the window
    // only once it holds the document.
    explicit Workbench(std::unique_ptr<TVTMultiImage> Document)
    {
        OpenSettingsStore(Folder.path() + "/config.cfg");
        THistoryFolder::SetPath(Folder.path() + "/history");
        Context = std::make_unique<TApplicationContext>(Main);
        Setting = std::make_unique<TFrmHistorySetting>();
        Manager = std::make_unique<THistoryManager>(nullptr, TPngImageList(16, 16, false), *Setting);
        HistoryMngr = Manager.get();
        WinMngr->New(QStringLiteral("bench"));
        Window = WinMngr->Selected();
        Window->SetImage(std::move(Document));
        Window->Render(true);
        Manager->WindowSelected(true);
    }
    // Clears the global pointer first, so nothing can reach the manager through it during
    // teardown. The manager goes before Setting, which was passed to its constructor, and the
    // store is closed only after the context is gone.
    ~Workbench()
    {
        HistoryMngr = nullptr;
        Manager.reset();
        Setting.reset();
        Context.reset();
        CloseSettingsStore();
        THistoryFolder::SetPath({});
    }
    // Size on disk of the newest step's file, or 0 when no step has been recorded.
    qint64 LastSnapshotBytes() const
    {
        const auto& steps = Manager->Steps();
        return steps.empty() ? 0 : QFileInfo(steps.back().Memento->FFileName).size();
    }

    // Declared first and therefore destroyed last, so the folder outlives the members that may use
    // files in it.
    QTemporaryDir Folder;
    BenchMainWindow Main;
    std::unique_ptr<TApplicationContext> Context;
    std::unique_ptr<TFrmHistorySetting> Setting;
    std::unique_ptr<THistoryManager> Manager;
    TfrmCanvas* Window = nullptr;
};

std::unique_ptr<TVTMultiImage> Icon(int side)
{
    auto doc = std::make_unique<TVTIcon>();
    doc->AddNewImage(side, side, bc32Bits);
    PaintPhoto(doc->Selected()->FBitmap, 7, false);
    return doc;
}

std::unique_ptr<TVTMultiImage> Layered()
{
    auto doc = std::make_unique<TVTLayeredImage>();
    // Painting through Selected() relies on AddNewImage making the new layer the selected one.
    for (int i = 0; i < 10; ++i) {
        doc->AddNewImage(1024, 1024, bc32Bits);
        PaintPhoto(doc->Selected()->FBitmap, uint32_t(i * 37), i > 0);
    }
    return doc;
}

// No icon has side 0, so that value is free to mean the layered document; 256 gives a 256 x 256
// icon.
std::unique_ptr<TVTMultiImage> MakeDocument(int kind)
{
    return kind == 0 ? Layered() : Icon(kind);
}

// kind: the icon's side, or 0 for the layered document.
void BM_AddToHistory(benchmark::State& state)
{
    Workbench bench(MakeDocument(int(state.range(0))));
    for (auto _ : state)
        bench.Manager->AddToHistory("frmMain", "actBrush", htImage);
    state.counters["snapshot_bytes"] = double(bench.LastSnapshotBytes());
}
// The fixed count makes each run add ten steps, instead of a number that depends on how fast the
// machine is.
BENCHMARK(BM_AddToHistory)->Arg(256)->Arg(1024)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_UndoRedo(benchmark::State& state)
{
    Workbench bench(MakeDocument(int(state.range(0))));
    // Two states are recorded with a repaint between them, so the loop has one to go back to and
    // one to return to.
    bench.Manager->AddToHistory("frmMain", "actNew", htImage);
    PaintPhoto(bench.Window->GetImage()->Selected()->FBitmap, 99, false);
    bench.Manager->AddToHistory("frmMain", "actBrush", htImage);
    // Undo and redo take turns, so the history position is restored after each pair and neither
    // runs out of steps. The ten iterations average five of each.
    bool undo = true;
    for (auto _ : state) {
        if (undo)
            bench.Manager->Undo();
        else
            bench.Manager->Redo();
        undo = !undo;
    }
    state.counters["snapshot_bytes"] = double(bench.LastSnapshotBytes());
}
BENCHMARK(BM_UndoRedo)->Arg(256)->Arg(1024)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

// One ant tick on a 1280 x 800 canvas: the phase step and the repaint of the view.
void BM_AntsTick(benchmark::State& state)
{
    // Lives outside the inner block so that the bench and its window are destroyed while Ants
    // still points to a live object.
    TMarchingAnts ants;
    Ants = &ants;
    {
        Workbench bench(Icon(512));
        bench.Window->resize(1280, 800);
        QApplication::processEvents();
        TVTMultiImage& doc = *bench.Window->GetImage();
        const int cell = int(state.range(0));
        doc.FSelection->CreateEmptyMask(512, 512);
        {
            // The view has a block of its own, so it is gone before the mask is used for rendering
            // and for the region.
            TBitmapWriteView mask = doc.FSelection->FMask.WriteView();
            // Builds a checkerboard. With cell 8, pixel (8, 0) gives (1 + 0) % 2 = 1 and turns
            // white, while (8, 8) gives 2 % 2 = 0 and turns black. Cell 1 puts an edge between all
            // neighbouring pixels.
            for (int y = 0; y < 512; ++y)
                for (int x = 0; x < 512; ++x)
                    mask.Row(y)[x] = ((x / cell + y / cell) % 2) ? 0xFFFFFFFFu : 0xFF000000u;
        }
        doc.SetZoom(int(state.range(1)));
        bench.Window->Render(true);
        // Uses the same zoom as the document and must follow the filling of the mask.
        doc.FSelection->CreateMaskRegion(int(state.range(1)));
        TGDIZoomImage& canvas = *bench.Window->imgCanvas->Image();
        for (auto _ : state) {
            ants.OnTimer();
            canvas.Repaint();
        }
        state.counters["segments"] = double(doc.FSelection->Lines.size());
    }
    Ants = nullptr;
}
BENCHMARK(BM_AntsTick)->Args({1, 100})->Args({8, 100})->Args({1, 400})->Args({8, 400})->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto

int main(int argc, char** argv)
{
    // Has to come before QApplication is constructed, which picks the platform. The final 0 keeps
    // a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    velto::RegisterDocumentFormats();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
