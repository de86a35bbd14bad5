/*
 * Times image effects at two levels: live preview refreshes and a kernel command, which run in a
 * Workbench window over an application context, and bare pixel routines, which work on bitmaps
 * alone. Each benchmark builds its pictures and dialogs before its loop, so that set-up stays out
 * of the figures. Workbench sets process-wide pointers such as HistoryMngr, so one instance should
 * live at a time, and dialogs are declared after it so that they are destroyed first.
 */
#include "BenchWorkspace.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Processing/Adjustment.h"
#include "Processing/Filters.h"
#include "Processing/Gradient.h"
#include "Processing/PixelOPUnary.h"
#include "Processing/Preview.h"
#include "Processing/Widgets/EffectManager.h"
#include "Processing/Widgets/FormFilter.h"
#include "Processing/Widgets/FormGaussBlur.h"
#include "Processing/Widgets/FormNoise.h"
#include "Processing/Widgets/FormRotate.h"
#include "Services/Core/Settings.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/WindowManager.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace velto {

namespace {

// The application context over an offscreen main window, on settings of its own, with
// a history that records every step.
class Workbench {
public:
    // The store is opened before the context and the history manager are built, and the destructor
    // goes through these steps in reverse. The benchmark library may call a function several times
    // while it settles the iteration count, so a Workbench can be built and torn down repeatedly
    // within one process.
    Workbench()
    {
        qputenv("XDG_DATA_HOME", Folder.path().toUtf8());
        OpenSettingsStore(Folder.path() + "/config.cfg");
        Context = std::make_unique<TApplicationContext>(Main);
        Setting->PreviewAdjustments = true;
        History = std::make_unique<THistoryManager>(nullptr, TPngImageList(16, 16, false), HistorySetting);
        HistoryMngr = History.get();
    }
    ~Workbench()
    {
        // The global only borrows the manager that History owns, so it is cleared before the
        // manager is destroyed.
        HistoryMngr = nullptr;
        History.reset();
        Context.reset();
        CloseSettingsStore();
    }
    // Takes ownership of the document and passes it to the newly selected window. Events are run
    // before returning, so that work queued by the resize and the first render does not fall into
    // the measured loop.
    TfrmCanvas* Open(std::unique_ptr<TVTMultiImage> Document)
    {
        WinMngr->New(QStringLiteral("bench"));
        TfrmCanvas* wnd = WinMngr->Selected();
        wnd->SetImage(std::move(Document));
        wnd->resize(1280, 800);
        wnd->Render(true);
        QApplication::processEvents();
        return wnd;
    }

    // Folder and Main are declared first because the settings file lies in the one and the context
    // is built on the other; both must outlive the context.
    QTemporaryDir Folder;
    BenchMainWindow Main;
    std::unique_ptr<TApplicationContext> Context;
    TFrmHistorySetting HistorySetting;
    std::unique_ptr<THistoryManager> History;
};

std::unique_ptr<TVTMultiImage> Icon(int side)
{
    auto doc = std::make_unique<TVTIcon>();
    doc->AddNewImage(side, side, bc32Bits);
    PaintPhoto(doc->Selected()->FBitmap, 7, true);
    return doc;
}

TGPBitmap Photo(int side)
{
    TGPBitmap bitmap(side, side);
    PaintPhoto(bitmap, 3, true);
    return bitmap;
}

// A shape on a transparent surround, as the shadow and bevel meet it.
TGPBitmap Disc(int side)
{
    // With side 256 the centre is 128 and the limit 102.4: pixel (128, 26) is 102 away, so it
    // stays and gets full alpha, while (128, 25) is 103 away and becomes 0.
    TGPBitmap bitmap = Photo(side);
    const double c = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (std::hypot(x - c, y - c) > side * 0.4)
                bitmap.SetPixel(x, y, 0);
            else
                bitmap.SetPixel(x, y, bitmap.GetPixel(x, y) | 0xFF000000u);
    return bitmap;
}

// One refresh of a live preview: restore, apply, render.
template <class TDialog> void RefreshLoop(benchmark::State& state, TDialog& dialog)
{
    for (auto _ : state)
        dialog.RefreshPreview();
}

void BM_RefreshGaussBlur(benchmark::State& state)
{
    Workbench bench;
    bench.Open(Icon(int(state.range(0))));
    const std::unique_ptr<TfrmGaussBlur> dialog(CreateForm<TfrmGaussBlur>());
    // Set before the loop, so that whatever the change of the slider triggers is not measured.
    dialog->barRadius->SetPosition(int(state.range(1)));
    RefreshLoop(state, *dialog);
}
// Two sides by three radii give six runs; range(0) is the side and range(1) the radius, in the
// order of the lists.
BENCHMARK(BM_RefreshGaussBlur)
    ->ArgsProduct({{256, 1024}, {5, 20, 50}})
    ->ArgNames({"side", "radius"})
    ->Unit(benchmark::kMillisecond);

void BM_RefreshCustomFilter(benchmark::State& state)
{
    Workbench bench;
    bench.Open(Icon(1024));
    // Every coefficient in use: the 5 x 5 case.
    TFilter full;
    // The weights add up to 1 after the division: 25 pixels of value 90 sum to 2250, and 2250 / 25
    // is 90 again.
    for (auto& row : full.Data.Matrix)
        row.fill(1);
    full.Data.Divide = 25;
    // The filter reaches the dialog only through this file, so the folder and the file must exist
    // before the dialog is created.
    QDir().mkpath(TPathUtilities::GetConfigFilePath());
    full.Save(TfrmFilter::LastFilterFile());
    const std::unique_ptr<TfrmFilter> dialog(CreateForm<TfrmFilter>());
    RefreshLoop(state, *dialog);
}
BENCHMARK(BM_RefreshCustomFilter)->Unit(benchmark::kMillisecond);

void BM_RefreshNoise(benchmark::State& state)
{
    Workbench bench;
    bench.Open(Icon(1024));
    const std::unique_ptr<TfrmNoise> dialog(CreateForm<TfrmNoise>());
    dialog->barAmount->SetPosition(100);
    RefreshLoop(state, *dialog);
}
BENCHMARK(BM_RefreshNoise)->Unit(benchmark::kMillisecond);

void BM_RefreshRotate30(benchmark::State& state)
{
    Workbench bench;
    bench.Open(Icon(1024));
    // Built directly rather than through CreateForm, so that the centre range is set before
    // FormCreate runs. The angle is entered once the dialog is shown and its pending events are
    // handled.
    const std::unique_ptr<TfrmRotate> dialog(new TfrmRotate);
    dialog->SetCentreRange(1024, 1024);
    dialog->FormCreate();
    dialog->show();
    QApplication::processEvents();
    dialog->edtAngle->SetInteger(30);
    RefreshLoop(state, *dialog);
    dialog->hide();
}
BENCHMARK(BM_RefreshRotate30)->Unit(benchmark::kMillisecond);

void BM_Shadow(benchmark::State& state)
{
    const TGPBitmap source = Disc(int(state.range(0)));
    const int size = int(state.range(1));
    for (auto _ : state) {
        // Shadow changes the bitmap it is given, so each pass needs a new clone; otherwise it
        // would work on the shadow of the pass before. The cloning is kept out of the time.
        state.PauseTiming();
        TGPBitmap frame = source.Clone();
        state.ResumeTiming();
        TAdjustment::Shadow(frame, nullptr, 0, -30, size, 3, 3);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_Shadow)->ArgsProduct({{256, 512}, {1, 10}})->ArgNames({"side", "size"})->Unit(benchmark::kMillisecond);

void BM_Bevel(benchmark::State& state)
{
    const TGPBitmap source = Disc(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        TGPBitmap frame = source.Clone();
        state.ResumeTiming();
        TAdjustment::Bevel(frame, nullptr, 135, int(state.range(1)), 30, int(state.range(2)), 0xFFFFFFFFu, 0xFF000000u,
                           75, 75);
        benchmark::DoNotOptimize(frame);
    }
}
// Two values for each of three arguments give eight runs.
BENCHMARK(BM_Bevel)
    ->ArgsProduct({{256, 512}, {5, 50}, {0, 10}})
    ->ArgNames({"side", "size", "soften"})
    ->Unit(benchmark::kMillisecond);

void BM_Fadeout(benchmark::State& state)
{
    TGradient gradient;
    // The gradient runs from opaque black at 0 to fully transparent at 1.
    gradient.Add(ctCustom, 0xFF000000u, 0);
    gradient.Add(ctCustom, 0x00000000u, 1);
    const TGPBitmap source = Photo(1024);
    // Benchmark arguments are integers, so the enumerator is cast back here and the report shows
    // its number.
    const auto style = TFadeoutStyle(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TGPBitmap frame = source.Clone();
        state.ResumeTiming();
        TAdjustment::Fadeout(frame, nullptr, gradient, style, {0, 0, 1024, 1024});
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_Fadeout)->Arg(foHorizontal)->Arg(foRadial)->ArgName("style")->Unit(benchmark::kMillisecond);

void BM_Flip(benchmark::State& state)
{
    TGPBitmap frame = Photo(1024);
    // The three functions share one signature, so the argument picks one by index. It must stay
    // within 0 to 2, the bounds of this table.
    void (*const operations[])(TGPBitmap&) = {&TAdjustment::FlipHoriz, &TAdjustment::FlipVert, &TAdjustment::Rotate180};
    const auto operation = operations[state.range(0)];
    // No clone is needed: each pass turns the result of the one before, and the size stays the
    // same.
    for (auto _ : state) {
        operation(frame);
        benchmark::DoNotOptimize(frame);
    }
}
// 0 horizontal, 1 vertical, 2 half turn.
BENCHMARK(BM_Flip)->DenseRange(0, 2)->ArgName("kind")->Unit(benchmark::kMillisecond);

// The quarter turns and Invert, beside the peer's.
void BM_QuarterTurn(benchmark::State& state)
{
    TGPBitmap frame = Photo(1024);
    for (auto _ : state) {
        // The frame is square, so a quarter turn keeps it at 1024 x 1024 for the next pass.
        frame.RotateFlip(TRotateFlipType::Rotate90FlipNone);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_QuarterTurn)->Unit(benchmark::kMillisecond);

void BM_Invert(benchmark::State& state)
{
    TGPBitmap frame = Photo(1024);
    TInvertPixelOp invert;
    for (auto _ : state) {
        TImageProcess::Process(frame, invert);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_Invert)->Unit(benchmark::kMillisecond);

void BM_SnapshotAllImages(benchmark::State& state)
{
    // Twenty layers of 1024 x 1024 at 4 bytes a pixel hold 20 x 4 MiB, or 80 MiB.
    TVTLayeredImage layers;
    for (int i = 0; i < 20; ++i) {
        layers.AddNewImage(1024, 1024, bc32Bits);
        PaintPhoto(layers.Selected()->FBitmap, uint32_t(i), true);
    }
    for (auto _ : state) {
        // The snapshot lives for one pass, so its destruction is timed along with its
        // construction.
        TPreviewAllImages snapshot(layers);
        benchmark::DoNotOptimize(&snapshot);
    }
}
BENCHMARK(BM_SnapshotAllImages)->Unit(benchmark::kMillisecond);

// A kernel command from its action to the recorded step: drop, filter, depth, render.
void BM_KernelCommand(benchmark::State& state)
{
    Workbench bench;
    bench.Open(Icon(int(state.range(0))));
    QAction action(QStringLiteral("Blur"));
    action.setObjectName(QStringLiteral("actBlur"));
    TEffectManager effects(nullptr, nullptr, {});
    // The loop does not restore the picture, so each command starts from what the last one left.
    for (auto _ : state)
        effects.Blur(&action);
}
BENCHMARK(BM_KernelCommand)->Arg(256)->Arg(1024)->ArgName("side")->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto

int main(int argc, char** argv)
{
    // The final 0 keeps a platform already set in the environment. The call must precede
    // QApplication, which picks its platform plugin when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
