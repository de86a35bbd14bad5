#include "Formats/MultiImageIO.h"
#include "Model/ObserverBase.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Tools/FormToolFill.h"
#include "Tools/ToolFill.h"
#include "Tools/ToolsFixture.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/HistoryManager.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace velto {

namespace {

using test::Mouse;
using test::ToolsFixture;

// A window of a Size x Size frame at the zoom, its canvas about 1280 x 800.
TfrmCanvas* OpenLarge(ToolsFixture& Fixture, int Size, int Zoom)
{
    QWidget* main = Fixture.Workspace.Main.Form();
    main->resize(1400, 1000);
    auto document = std::make_unique<TVTIcon>();
    document->AddNewImage(Size, Size, bc32Bits);
    document->Selected()->FBitmap.Fill(0xFFFFFFFFu);
    TfrmCanvas* window = Fixture.Open(std::move(document));
    window->SetAutoZoom(false);
    if (QMdiSubWindow* sub = window->SubWindow())
        sub->resize(1300, 900);
    window->Zoom().SetZoom(Zoom);
    QApplication::processEvents();
    return window;
}

class CountingObserver : public IObserver {
public:
    void UpdateObserver(TSubject*) override { ++Count; }
    int Count = 0;
};

// A press and a release on one pixel, through the window's mouse road; the window
// renders and repaints, and the step is recorded. Arg 0 a uniform frame, 1 a
// checkerboard of two near greys that a 10 % fill spreads over whole.
void BM_FillFromReleaseToRepaint(benchmark::State& state)
{
    ToolsFixture fixture;
    TfrmCanvas* window = OpenLarge(fixture, 1024, 50);
    fixture.Palette->actFill->trigger();
    auto* fill = static_cast<TToolFill*>(fixture.Tools->Tool());
    fill->Panel()->barTolerance->SetPosition(state.range(0) == 0 ? 0 : 10);
    TGPBitmap& frame = window->GetImage()->Selected()->FBitmap;
    TGPBitmap source(1024, 1024);
    for (int y = 0; y < 1024; ++y) {
        uint32_t* line = source.ScanLine(y);
        for (int x = 0; x < 1024; ++x)
            line[x] = (state.range(0) == 1 && (x + y) % 2 != 0) ? 0xFFF0F0F0u : 0xFFFFFFFFu;
    }
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    uint32_t color = 0xFF000000u;
    for (auto _ : state) {
        state.PauseTiming();
        frame = source.Clone();
        ColorMngr->SetFGColor(color ^= 0x00102030u);
        state.ResumeTiming();
        mouse.Press({10, 10});
        mouse.Release({10, 10});
        QApplication::processEvents();
    }
}
BENCHMARK(BM_FillFromReleaseToRepaint)->Arg(0)->Arg(1)->ArgName("checker")->Unit(benchmark::kMillisecond);

// 25 zoom-tool clicks from 2 % to 10000 % on a 256 x 256 frame, each repainted.
void BM_ZoomInSteps(benchmark::State& state)
{
    ToolsFixture fixture;
    TfrmCanvas* window = OpenLarge(fixture, 256, 2);
    fixture.Palette->actZoom->trigger();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    for (auto _ : state) {
        state.PauseTiming();
        window->Zoom().SetZoom(2);
        QApplication::processEvents();
        state.ResumeTiming();
        for (int step = 0; step < 25; ++step) {
            mouse.Press({3, 3});
            mouse.Release({3, 3});
            QApplication::processEvents();
        }
        if (window->imgCanvas->Image()->GetZoom() != 10000)
            state.SkipWithError("the steps did not reach 10000 %");
    }
    state.counters["per_step"] =
        benchmark::Counter(25, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ZoomInSteps)->Unit(benchmark::kMillisecond);

// One move of a hand drag at 800 % on a 1024 x 1024 frame, with its repaint.
void BM_HandDragStep(benchmark::State& state)
{
    ToolsFixture fixture;
    TfrmCanvas* window = OpenLarge(fixture, 1024, 800);
    window->imgCanvas->HorizScroll()->setValue(2000);
    window->imgCanvas->VertScroll()->setValue(2000);
    fixture.Palette->actPan->trigger();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Press({300, 300});
    int step = 0;
    for (auto _ : state) {
        const int d = (step++ % 2 == 0) ? 7 : 0;
        mouse.Move({300 + d, 300 + d});
        QApplication::processEvents();
    }
    mouse.Release({300, 300});
}
BENCHMARK(BM_HandDragStep)->Unit(benchmark::kMillisecond);

// One picker move over the canvas: the colour read, the panel shown, the coordinate
// subject notified.
void BM_PickerHover(benchmark::State& state)
{
    ToolsFixture fixture;
    TfrmCanvas* window = OpenLarge(fixture, 256, 400);
    fixture.Palette->actColPicker->trigger();
    CountingObserver coordinates;
    SubjectMngr->FCoordinateChanged->Attach(&coordinates);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    int step = 0;
    for (auto _ : state) {
        mouse.Move({100 + step % 50, 100});
        ++step;
    }
    SubjectMngr->FCoordinateChanged->Detach(&coordinates);
    if (coordinates.Count < step)
        state.SkipWithError("the coordinate subject was not notified");
}
BENCHMARK(BM_PickerHover)->Unit(benchmark::kMicrosecond);

// A switch between the fill and the zoom tool with the pointer over a canvas.
void BM_SelectToolOverACanvas(benchmark::State& state)
{
    ToolsFixture fixture;
    TfrmCanvas* window = OpenLarge(fixture, 256, 100);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    bool fill = false;
    for (auto _ : state) {
        (fill ? fixture.Palette->actFill : fixture.Palette->actZoom)->trigger();
        fill = !fill;
        ToolsFixture::FlushDeferred();
    }
}
BENCHMARK(BM_SelectToolOverACanvas)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace velto

int main(int argc, char** argv)
{
    // Private folders, so a run touches none of the user's settings.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toUtf8());
    qputenv("TMPDIR", (home.path() + "/tmp").toUtf8());
    QDir(home.path()).mkpath("run");
    QDir(home.path()).mkpath("tmp");
    QFile::setPermissions(home.path() + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    velto::RegisterDocumentFormats();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
