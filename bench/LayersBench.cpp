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
#include "Workspace/MainWindowSeam.h"
#include "Workspace/WindowManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace velto {

namespace {

class BenchMainWindow : public IMainWindow {
public:
    BenchMainWindow() : FArea(new QMdiArea(&FForm))
    {
        FForm.setCentralWidget(FArea);
        FForm.resize(1400, 900);
        FForm.show();
    }
    QWidget* Form() const override { return const_cast<QMainWindow*>(&FForm); }
    void ExecuteAction(const QString&) override {}
    void SetCaption(const QString&) override {}
    QMdiArea* WorkSpace() const override { return FArea; }
    bool WorkSpaceDragOver(QObject*, Qt::KeyboardModifiers) override { return false; }
    void WorkSpaceDragDrop(QObject*, Qt::KeyboardModifiers) override {}
    std::vector<IDockSite*> DockSites() const override { return {}; }
    void SetVisible(bool) override {}
    QRect DesktopBounds() const override { return {0, 0, 1920, 1080}; }
    bool IsOnlyInstance() const override { return true; }
    void ShowPreferences(const QString&) override {}

private:
    QMainWindow FForm;
    QMdiArea* FArea;
};

// Smooth gradients with fine noise, partly transparent above the bottom layer.
void PaintLayer(TGPBitmap& bitmap, uint32_t seed, bool transparent)
{
    TBitmapWriteView view = bitmap.WriteView();
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < view.Height(); ++y) {
        uint32_t* row = view.Row(y);
        for (int x = 0; x < view.Width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 28) - 8;
            const int r = std::clamp(int(127 + 120 * std::sin((x + seed) * 0.013)) + noise, 0, 255);
            const int g = std::clamp(int(127 + 120 * std::cos((y + seed) * 0.017)) + noise, 0, 255);
            const int b = std::clamp((x + y) * 255 / (view.Width() + view.Height()) + noise, 0, 255);
            const int a = transparent ? std::clamp(255 - x * 255 / std::max(1, view.Width()), 0, 255) : 255;
            row[x] = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    }
}

// Ten 1024 x 1024 layers in mixed blend modes and opacities; the top one selected.
std::unique_ptr<TVTLayeredImage> TenLayers()
{
    auto doc = std::make_unique<TVTLayeredImage>();
    for (int i = 0; i < 10; ++i) {
        doc->AddNewImage(1024, 1024, bc32Bits);
        TVTImageLayer& layer = *doc->Layer(i);
        PaintLayer(layer.FBitmap, uint32_t(i * 37), i < 9);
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
