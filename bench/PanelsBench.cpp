/*
 * Measures how long the Preview and Histogram panels take to refresh for a 1024 x 1024 image, and
 * holds the program's entry point. Workbench builds the settings store, the application context,
 * both panels and one canvas window, and takes them down in the opposite order. The benchmarks
 * then call the panels' own methods directly, without going through change notifications. The
 * entry point creates the Qt application before any benchmark runs, because the fixtures create
 * widgets.
 */
#include "BenchWorkspace.h"

#include "Formats/MultiImageIO.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Services/Core/SettingsBase.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormHistogram.h"
#include "Workspace/FormPreview.h"
#include "Workspace/WindowManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace velto {

namespace {

// The Preview and Histogram panels over one window showing a 1024 x 1024 frame.
class Workbench {
public:
    Workbench()
    {
        // The store is opened before the context and the forms, and closed after them.
        OpenSettingsStore(Folder.path() + "/config.cfg");
        Context = std::make_unique<TApplicationContext>(Main);
        Preview.reset(CreateForm<TfrmPreview>());
        Preview->resize(245, 166);
        Preview->show();
        Histogram.reset(CreateForm<TfrmHistogram>());
        Histogram->resize(250, 133);
        Histogram->show();
        WinMngr->New(QStringLiteral("bench"));
        // New is followed by Selected to get hold of the window just made.
        Window = WinMngr->Selected();
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(1024, 1024, bc32Bits);
        PaintPhoto(doc->Selected()->FBitmap, 7, true);
        Window->SetImage(std::move(doc));
        Window->Render(true);
        SubjectMngr->FWindowSelected->Notify();
        QApplication::processEvents();
    }
    ~Workbench()
    {
        // Clears the modified flag first, so the window is closed as an unchanged document.
        Window->SetModified(false);
        WinMngr->Close(Window);
        Histogram.reset();
        Preview.reset();
        Context.reset();
        CloseSettingsStore();
    }

    // Declared first and therefore destroyed last, so the folder outlives everything that was set
    // up over its settings file.
    QTemporaryDir Folder;
    BenchMainWindow Main;
    std::unique_ptr<TApplicationContext> Context;
    std::unique_ptr<TfrmPreview> Preview;
    std::unique_ptr<TfrmHistogram> Histogram;
    // Not owned here: the destructor closes it through WinMngr.
    TfrmCanvas* Window = nullptr;
};

// What an image change costs the Preview panel: the shrunk picture and the view box.
void BM_DrawPreview(benchmark::State& state)
{
    Workbench bench;
    for (auto _ : state) {
        bench.Preview->DrawPreview();
        bench.Preview->UpdateRect();
    }
}
BENCHMARK(BM_DrawPreview)->Unit(benchmark::kMillisecond);

// What an image change costs the Histogram panel: the count and the picture.
void BM_Histogram(benchmark::State& state)
{
    Workbench bench;
    for (auto _ : state) {
        bench.Histogram->CollectStatistics();
        bench.Histogram->CreateHistogramImage();
    }
}
BENCHMARK(BM_Histogram)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto

int main(int argc, char** argv)
{
    // The final 0 keeps a platform already chosen in the environment; otherwise Qt runs without a
    // display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    velto::RegisterDocumentFormats();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
