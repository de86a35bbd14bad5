#include "BenchWorkspace.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Services/Core/SettingsBase.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/WindowManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace velto {

namespace {

constexpr int CanvasWidth = 1280;
constexpr int CanvasHeight = 800;

// The application context over an offscreen main window, on settings of its own.
class Workbench {
public:
    Workbench()
    {
        OpenSettingsStore(Folder.path() + "/config.cfg");
        Context = std::make_unique<TApplicationContext>(Main);
    }
    ~Workbench()
    {
        Context.reset();
        CloseSettingsStore();
    }
    // A window whose canvas is 1280 x 800, showing Document at Zoom.
    TfrmCanvas* Open(std::unique_ptr<TVTMultiImage> Document, int Zoom)
    {
        WinMngr->New(QStringLiteral("bench"));
        TfrmCanvas* wnd = WinMngr->Selected();
        wnd->SetImage(std::move(Document));
        wnd->SetAutoZoom(false);
        wnd->ShowSidebar(false);
        wnd->ShowLocalToolbar(false);
        wnd->resize(CanvasWidth, CanvasHeight);
        wnd->Zoom().SetZoom(Zoom);
        wnd->ZoomChanged();
        wnd->Render(true);
        QApplication::processEvents();
        return wnd;
    }

    QTemporaryDir Folder;
    BenchMainWindow Main;
    std::unique_ptr<TApplicationContext> Context;
};

std::unique_ptr<TVTMultiImage> Icon(int side)
{
    auto doc = std::make_unique<TVTIcon>();
    doc->AddNewImage(side, side, bc32Bits);
    PaintPhoto(doc->Selected()->FBitmap, 7, false);
    return doc;
}

// Ten layers of 1024 x 1024, partly transparent below an opaque top layer, or all partly
// transparent (Clear). Top selects the top layer (index 0, the nine below it come
// pre-rendered), else the bottom one (the nine above it decide the picture alone where
// the top layer is opaque; where all are partly transparent every pixel is merged
// through all nine at each render).
std::unique_ptr<TVTMultiImage> Layered(bool Top, bool Clear)
{
    auto doc = std::make_unique<TVTLayeredImage>();
    for (int i = 0; i < 10; ++i) {
        doc->AddNewImage(1024, 1024, bc32Bits);
        PaintPhoto(doc->Selected()->FBitmap, uint32_t(i * 37), Clear || i > 0);
    }
    doc->Select(Top ? 0 : doc->GetImageCount() - 1);
    return doc;
}

// kind: an icon's side, or the layered document: 0 with its bottom layer selected, 1
// with its top layer selected, 2 all partly transparent with its bottom layer selected.
std::unique_ptr<TVTMultiImage> MakeDocument(int kind)
{
    return kind <= 2 ? Layered(kind == 1, kind == 2) : Icon(kind);
}

// The whole document composed into the canvas and repainted.
void BM_Render(benchmark::State& state)
{
    Workbench bench;
    TfrmCanvas* wnd = bench.Open(MakeDocument(int(state.range(0))), int(state.range(1)));
    for (auto _ : state)
        wnd->Render(true);
}
BENCHMARK(BM_Render)
    ->Args({256, 800})
    ->Args({1024, 100})
    ->Args({1024, 800})
    ->Args({0, 100})
    ->Args({0, 800})
    ->Args({1, 100})
    ->Args({1, 800})
    ->Args({2, 100})
    ->Args({2, 800})
    ->Unit(benchmark::kMillisecond);

// A brush dab's update: a 64 x 64 rectangle composed and its screen rectangle repainted.
void BM_RenderRect(benchmark::State& state)
{
    Workbench bench;
    TfrmCanvas* wnd = bench.Open(MakeDocument(int(state.range(0))), 800);
    for (auto _ : state)
        wnd->Render(TGPRect{40, 30, 64, 64}, true);
}
BENCHMARK(BM_RenderRect)->Arg(1024)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// Making the other of two such windows current, until its sub-window has repainted.
void BM_Select(benchmark::State& state)
{
    Workbench bench;
    TfrmCanvas* first = bench.Open(MakeDocument(int(state.range(0))), 100);
    TfrmCanvas* second = bench.Open(MakeDocument(int(state.range(0))), 100);
    bool toFirst = true;
    for (auto _ : state) {
        WinMngr->Select(toFirst ? first : second);
        QApplication::processEvents();
        toFirst = !toFirst;
    }
}
BENCHMARK(BM_Select)->Arg(1024)->Arg(0)->Unit(benchmark::kMillisecond);

// Opening a 300-frame animated cursor as the open road does.
void BM_OpenAnimatedCursor(benchmark::State& state)
{
    Workbench bench;
    for (auto _ : state) {
        state.PauseTiming();
        auto ani = std::make_unique<TVTAni>();
        for (int i = 0; i < 300; ++i) {
            ani->AddNewImage(32, 32, bc32Bits);
            PaintPhoto(ani->Selected()->FBitmap, uint32_t(i), true);
        }
        ani->Select(0);
        state.ResumeTiming();
        WinMngr->New(QStringLiteral("bench.ani"));
        TfrmCanvas* wnd = WinMngr->Selected();
        wnd->SetImage(std::move(ani));
        wnd->FillSidebar();
        wnd->ZoomFitAll();
        wnd->Render(true);
        state.PauseTiming();
        WinMngr->DestroyAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAnimatedCursor)->Unit(benchmark::kMillisecond);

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
