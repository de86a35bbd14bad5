// The clipboard: Copy of a 1024 x 1024 selection (composite and private copy; and with
// the PNG another program asks for), pasting it back in the program, and pasting a foreign
// 1024 x 1024 PNG (bounded decode, fitting, floating selection), each into a real window
// of the application context.
#include "BenchWorkspace.h"
#include "Formats/MultiImageIO.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Platform/PngCodec.h"
#include "Services/Core/SettingsBase.h"
#include "Workspace/AppContext.h"
#include "Workspace/ClipboardManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace velto {

namespace {

constexpr int Side = 1024;

// The context over an offscreen main window with one 1024 x 1024 icon frame of
// photograph-like, partly transparent pixels, all selected.
class Workbench {
public:
    Workbench()
    {
        OpenSettingsStore(Folder.path() + "/config.cfg");
        Context = std::make_unique<TApplicationContext>(Main);
        WinMngr->New({});
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(Side, Side, bc32Bits);
        PaintPhoto(doc->Selected()->FBitmap, 3, true);
        doc->FSelection->SelectAll(Side, Side);
        doc->FSelection->CreateMaskRegion(100);
        WinMngr->Selected()->SetImage(std::move(doc));
    }
    ~Workbench()
    {
        WinMngr->DestroyAll();
        Context.reset();
        CloseSettingsStore();
    }
    TVTMultiImage& Doc() const { return *WinMngr->Selected()->GetImage(); }

    QTemporaryDir Folder;
    BenchMainWindow Main;
    std::unique_ptr<TApplicationContext> Context;
};

// The command: the composite and the private copy handed to the clipboard.
void BM_Copy1024(benchmark::State& state)
{
    Workbench bench;
    for (auto _ : state) {
        ClipboardMngr->Copy(bench.Doc());
        benchmark::DoNotOptimize(QGuiApplication::clipboard()->mimeData());
    }
}
BENCHMARK(BM_Copy1024)->Unit(benchmark::kMillisecond);

// The command and what another program's request makes of it later: the PNG of the
// composite.
void BM_CopyAndProgramRequest1024(benchmark::State& state)
{
    Workbench bench;
    for (auto _ : state) {
        ClipboardMngr->Copy(bench.Doc());
        benchmark::DoNotOptimize(QGuiApplication::clipboard()->mimeData()->data("image/png").size());
    }
}
BENCHMARK(BM_CopyAndProgramRequest1024)->Unit(benchmark::kMillisecond);

void BM_PasteOwnCopy1024(benchmark::State& state)
{
    Workbench bench;
    ClipboardMngr->Copy(bench.Doc());
    for (auto _ : state) {
        ClipboardMngr->Paste(bench.Doc());
        state.PauseTiming();
        bench.Doc().FSelection->Deselect();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteOwnCopy1024)->Unit(benchmark::kMillisecond);

void BM_PasteForeignPng1024(benchmark::State& state)
{
    Workbench bench;
    TGPBitmap picture(Side, Side);
    PaintPhoto(picture, 11, true);
    QByteArray png;
    TPngCodec::Encode(picture, png);
    auto* data = new QMimeData;
    data->setData("image/png", png);
    QGuiApplication::clipboard()->setMimeData(data);
    for (auto _ : state) {
        ClipboardMngr->Paste(bench.Doc());
        state.PauseTiming();
        bench.Doc().FSelection->Deselect();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteForeignPng1024)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir data;
    setenv("XDG_DATA_HOME", data.path().toUtf8().constData(), 1);
    QApplication app(argc, argv);
    velto::RegisterDocumentFormats();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
