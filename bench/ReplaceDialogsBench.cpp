/*
 * Times how long live previews take to refresh in three adjustment dialogs over a 1024 x 1024
 * picture, and times the light mask function by itself. Each dialog benchmark builds a Workbench,
 * opens a painted document in it, creates the dialog, sets its controls and passes it to
 * RefreshLoop, so the preparation stays outside the timed loop. Code here works through the
 * globals Setting, WinMngr and HistoryMngr, so the Workbench has to exist before the dialog and
 * outlive it; declaring it first in each function ensures both.
 */
#include "BenchWorkspace.h"
#include "Model/VTIcon.h"
#include "Processing/PixelOPUnary.h"
#include "Processing/Widgets/FormFadeout.h"
#include "Processing/Widgets/FormReplaceColor.h"
#include "Processing/Widgets/FormReplacePixels.h"
#include "Services/Core/Settings.h"
#include "Services/Core/SettingsBase.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdlib>

#include <memory>

namespace velto {

namespace {

// The application context over an offscreen main window, on settings of its own.
class Workbench {
public:
    Workbench()
    {
        // Set before the store and the context are created, so that a lookup of the data folder
        // through this variable ends in the temporary folder and not in the user's own.
        qputenv("XDG_DATA_HOME", Folder.path().toUtf8());
        OpenSettingsStore(Folder.path() + "/config.cfg");
        Context = std::make_unique<TApplicationContext>(Main);
        Setting->PreviewAdjustments = true;
        History = std::make_unique<THistoryManager>(nullptr, TPngImageList(16, 16, false), HistorySetting);
        HistoryMngr = History.get();
    }
    // Undoes the constructor in reverse. The global pointer is cleared first so that it does not
    // dangle once the manager is freed, and the store closes last, after the context.
    ~Workbench()
    {
        HistoryMngr = nullptr;
        History.reset();
        Context.reset();
        CloseSettingsStore();
    }
    void Open(int Side)
    {
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(Side, Side, bc32Bits);
        PaintPhoto(doc->Selected()->FBitmap, 7, true);
        WinMngr->New(QStringLiteral("bench"));
        TfrmCanvas* wnd = WinMngr->Selected();
        wnd->SetImage(std::move(doc));
        wnd->resize(1280, 800);
        // Rendering and draining the event queue here keeps this first drawing work out of the
        // measured iterations.
        wnd->Render(true);
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the folder is removed last, and HistorySetting
    // outlives the History built on it.
    QTemporaryDir Folder;
    BenchMainWindow Main;
    std::unique_ptr<TApplicationContext> Context;
    TFrmHistorySetting HistorySetting;
    std::unique_ptr<THistoryManager> History;
};

// One refresh of a live preview: restore, apply, render.
template <class TDialog> void RefreshLoop(benchmark::State& state, TDialog& dialog)
{
    for (auto _ : state)
        dialog.RefreshPreview();
}

void BM_RefreshReplaceColor(benchmark::State& state)
{
    Workbench bench;
    bench.Open(1024);
    const std::unique_ptr<TfrmReplaceColor> dialog(CreateForm<TfrmReplaceColor>());
    dialog->SetOldColor(0xFF8080C0u);
    dialog->barToler->SetPosition(40);
    dialog->barHue->SetPosition(90);
    RefreshLoop(state, *dialog);
}
BENCHMARK(BM_RefreshReplaceColor)->Unit(benchmark::kMillisecond);

void BM_RefreshReplacePixels20(benchmark::State& state)
{
    Workbench bench;
    bench.Open(1024);
    const std::unique_ptr<TfrmReplacePixels> dialog(CreateForm<TfrmReplacePixels>());
    // Nineteen additions for twenty entries: the loop below counts on one entry being in the list
    // already.
    for (int i = 1; i < 20; ++i)
        dialog->actAdd->trigger();
    for (int i = 0; i < 20; ++i) {
        dialog->lstColors->UnSelectAll();
        dialog->lstColors->Select(dialog->lstColors->GetItem(i));
        dialog->SetOldColor(0xFF000000u | uint32_t(i * 12) << 16 | uint32_t(255 - i * 12) << 8 | uint32_t(i * 5));
        dialog->barToler->SetPosition(20);
    }
    RefreshLoop(state, *dialog);
}
BENCHMARK(BM_RefreshReplacePixels20)->Unit(benchmark::kMillisecond);

void BM_RefreshFadeout(benchmark::State& state)
{
    Workbench bench;
    bench.Open(1024);
    const std::unique_ptr<TfrmFadeout> dialog(CreateForm<TfrmFadeout>());
    // The benchmark argument is used directly as an index, so the style values must match the
    // order of the buttons.
    dialog->StyleButtons[size_t(state.range(0))]->click();
    RefreshLoop(state, *dialog);
}
BENCHMARK(BM_RefreshFadeout)
    ->Arg(foHorizontal)
    ->Arg(foDiagonalUp)
    ->Arg(foRadial)
    ->ArgName("style")
    ->Unit(benchmark::kMillisecond);

// The light mask of the dialog's picture, 150 x 150, and of a whole 1024 x 1024 frame.
void BM_LightMask(benchmark::State& state)
{
    const int side = int(state.range(0));
    TGPBitmap source(side, side);
    PaintPhoto(source, 5, false);
    TGPBitmap mask;
    for (auto _ : state) {
        ReplaceLightMask(source, mask, 0xFF8080C0u, 40);
        benchmark::DoNotOptimize(mask.ScanLine(0));
    }
}
BENCHMARK(BM_LightMask)->Arg(150)->Arg(1024)->ArgName("side")->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto

int main(int argc, char** argv)
{
    // The final 0 keeps a platform the user has already set. It must come before QApplication,
    // which loads the platform plugin when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
