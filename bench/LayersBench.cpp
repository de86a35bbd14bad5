#include "BenchWorkspace.h"
#include "Formats/MultiImageIO.h"
#include "Model/BlendModes.h"
#include "Model/History.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Services/Core/SettingsBase.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormLayers.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/LayerManager.h"
#include "Workspace/WindowManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace velto {

namespace {

// Ten 1024 x 1024 layers in mixed blend modes and opacities; the top one selected.
std::unique_ptr<TVTLayeredImage> TenLayers()
{
    auto doc = std::make_unique<TVTLayeredImage>();
    for (int i = 0; i < 10; ++i) {
        doc->AddNewImage(1024, 1024, bc32Bits);
        TVTImageLayer& layer = *doc->Layer(i);
        PaintPhoto(layer.FBitmap, uint32_t(i * 37), i < 9);
        layer.SetBlendMode(i % 3 == 1 ? bmMultiply : bmNormal);
        layer.SetOpacity(i < 9 ? 60 + 4 * i : 100);
    }
    doc->Select(0);
    return doc;
}

// The application context over an offscreen main window, the history manager over its
// own settings, the Layers panel and one window holding the ten-layer document.
class Workbench {
public:
    Workbench()
    {
        OpenSettingsStore(Folder.path() + "/config.cfg");
        THistoryFolder::SetPath(Folder.path() + "/history");
        Context = std::make_unique<TApplicationContext>(Main);
        Setting = std::make_unique<TFrmHistorySetting>();
        History = std::make_unique<THistoryManager>(nullptr, TPngImageList(16, 16, false), *Setting);
        HistoryMngr = History.get();
        Panel.reset(CreateForm<TfrmLayers>());
        Panel->resize(240, 400);
        Panel->show();
        WinMngr->New(QStringLiteral("bench"));
        Window = WinMngr->Selected();
        Window->SetImage(TenLayers());
        Window->Render(true);
        History->WindowSelected(true);
        SubjectMngr->FWindowSelected->Notify();
        History->AddToHistory("frmMain", "actNew", htLayer);
        QApplication::processEvents();
    }
    ~Workbench()
    {
        Window->SetModified(false);
        WinMngr->Close(Window);
        Panel.reset();
        HistoryMngr = nullptr;
        History.reset();
        Setting.reset();
        Context.reset();
        CloseSettingsStore();
        THistoryFolder::SetPath({});
    }
    TLayerManager& Manager() const { return Panel->Manager(); }

    QTemporaryDir Folder;
    BenchMainWindow Main;
    std::unique_ptr<TApplicationContext> Context;
    std::unique_ptr<TFrmHistorySetting> Setting;
    std::unique_ptr<THistoryManager> History;
    std::unique_ptr<TfrmLayers> Panel;
    TfrmCanvas* Window = nullptr;
};

// One move of the opacity bar: the layer's opacity, the render with flush, the thumbnail
// and the held step.
void BM_OpacityChange(benchmark::State& state)
{
    Workbench bench;
    bench.Manager().Select(4, false);
    int value = 40;
    for (auto _ : state) {
        bench.Manager().SetOpacity(value);
        value = value == 40 ? 41 : 40;
    }
}
BENCHMARK(BM_OpacityChange)->Unit(benchmark::kMillisecond);

// The opacity change with the step it becomes after the pause (the document's snapshot).
void BM_OpacityChangeWithStep(benchmark::State& state)
{
    Workbench bench;
    bench.Manager().Select(4, false);
    int value = 40;
    for (auto _ : state) {
        bench.Manager().SetOpacity(value);
        bench.Manager().FlushPending();
        value = value == 40 ? 41 : 40;
    }
}
BENCHMARK(BM_OpacityChangeWithStep)->Unit(benchmark::kMillisecond)->Iterations(10);

// Merge Down of the selected layer, or Flatten, each with its undo step; the undo that
// brings the ten layers back is not counted.
void RunStructural(benchmark::State& state, QAction* (*Action)(TfrmLayers&), int Selected)
{
    Workbench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.Manager().Select(Selected, false);
        state.ResumeTiming();
        Action(*bench.Panel)->trigger();
        state.PauseTiming();
        bench.History->Undo();
        state.ResumeTiming();
    }
}

void BM_MergeDown(benchmark::State& state)
{
    RunStructural(
        state, [](TfrmLayers& Panel) { return Panel.actMergeDown; }, 4);
}
BENCHMARK(BM_MergeDown)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Flatten(benchmark::State& state)
{
    RunStructural(
        state, [](TfrmLayers& Panel) { return Panel.actFlatten; }, 0);
}
BENCHMARK(BM_Flatten)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

} // namespace velto

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    velto::RegisterDocumentFormats();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
