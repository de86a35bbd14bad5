/*
 * Times the preview refreshes of the adjustment dialogs, single steps of mouse drags, the levels
 * computation and the histogram pictures. A dialog benchmark builds a Workbench, opens a painted
 * frame in a canvas, shows the dialog and sets its controls, all before the timed loop. The
 * workbench fills global pointers and the settings store and clears up again when it goes, so two
 * must not be alive at once. Widgets are used throughout, so main creates the QApplication before
 * running the benchmarks.
 */
#include "BenchWorkspace.h"
#include "Model/VTIcon.h"
#include "Processing/Adjustment.h"
#include "Processing/Widgets/FormColBalance.h"
#include "Processing/Widgets/FormContrast.h"
#include "Processing/Widgets/FormCurves.h"
#include "Processing/Widgets/FormHue.h"
#include "Processing/Widgets/FormLevels.h"
#include "Processing/Widgets/FormOpacity.h"
#include "Processing/Widgets/FormTranspCol.h"
#include "Services/Core/Settings.h"
#include "Services/Core/SettingsBase.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormHistogram.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/WindowManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace velto {

namespace {

// The application context over an offscreen main window, on settings of its own.
class Workbench {
public:
    explicit Workbench(bool Preview)
    {
        // Set before the store is opened, so that whatever looks up the data folder from here on
        // lands in the temporary folder and not in the user's own.
        qputenv("XDG_DATA_HOME", Folder.path().toUtf8());
        OpenSettingsStore(Folder.path() + "/config.cfg");
        Context = std::make_unique<TApplicationContext>(Main);
        Setting->PreviewAdjustments = Preview;
        History = std::make_unique<THistoryManager>(nullptr, TPngImageList(16, 16, false), HistorySetting);
        // The global only borrows the manager; History owns it.
        HistoryMngr = History.get();
    }
    ~Workbench()
    {
        // The global is cleared before its object dies, then the parts go in the reverse order of
        // their making, with the store closed last.
        HistoryMngr = nullptr;
        History.reset();
        Context.reset();
        CloseSettingsStore();
    }
    // The canvas belongs to the window manager's window and takes over the document; the caller
    // gets a plain pointer that it must not delete. Rendering and the pending events are dealt
    // with here, so they don't fall into the timed loop.
    TfrmCanvas* Open(int Side)
    {
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(Side, Side, bc32Bits);
        PaintPhoto(doc->Selected()->FBitmap, 7, true);
        WinMngr->New(QStringLiteral("bench"));
        TfrmCanvas* wnd = WinMngr->Selected();
        wnd->SetImage(std::move(doc));
        wnd->resize(1280, 800);
        wnd->Render(true);
        QApplication::processEvents();
        return wnd;
    }

    // The order of the members matters: they are destroyed from the bottom up, so the setting
    // outlives the history manager and the temporary folder is removed last, after the main
    // window.
    QTemporaryDir Folder;
    BenchMainWindow Main;
    std::unique_ptr<TApplicationContext> Context;
    TFrmHistorySetting HistorySetting;
    std::unique_ptr<THistoryManager> History;
};

// The dialog as the command shows it: created, shown, its first preview made.
template <class TDialog> std::unique_ptr<TDialog> Shown()
{
    std::unique_ptr<TDialog> dialog(new TDialog);
    dialog->FormCreate();
    dialog->show();
    QApplication::processEvents();
    return dialog;
}

// Only RefreshPreview is timed; whatever the controls triggered while they were being set is
// already over. The dialog is hidden while the workbench still stands, since the caller destroys
// it before the bench.
template <class TDialog> void RefreshLoop(benchmark::State& state, TDialog& dialog)
{
    for (auto _ : state)
        dialog.RefreshPreview();
    dialog.hide();
}

void BM_RefreshContrast(benchmark::State& state)
{
    Workbench bench(true);
    bench.Open(1024);
    auto dialog = Shown<TfrmContrast>();
    dialog->barBri->SetPosition(20);
    dialog->barCon->SetPosition(30);
    RefreshLoop(state, *dialog);
}
BENCHMARK(BM_RefreshContrast)->Unit(benchmark::kMillisecond);

void BM_RefreshColBalance(benchmark::State& state)
{
    Workbench bench(true);
    bench.Open(1024);
    auto dialog = Shown<TfrmColBalance>();
    dialog->barRed->SetPosition(20);
    dialog->barBlue->SetPosition(-30);
    RefreshLoop(state, *dialog);
}
BENCHMARK(BM_RefreshColBalance)->Unit(benchmark::kMillisecond);

void BM_RefreshOpacity(benchmark::State& state)
{
    Workbench bench(true);
    bench.Open(1024);
    auto dialog = Shown<TfrmOpacity>();
    dialog->barOpacity->SetPosition(-40);
    RefreshLoop(state, *dialog);
}
BENCHMARK(BM_RefreshOpacity)->Unit(benchmark::kMillisecond);

// 0 Master, 1 Colorize.
void BM_RefreshHue(benchmark::State& state)
{
    Workbench bench(true);
    bench.Open(1024);
    auto dialog = Shown<TfrmHue>();
    // The mode is chosen before the bars are moved, so that the positions are set in the mode
    // being measured.
    if (state.range(0))
        dialog->rbColorize->setChecked(true);
    dialog->barHue->SetPosition(60);
    dialog->barSat->SetPosition(20);
    RefreshLoop(state, *dialog);
}
BENCHMARK(BM_RefreshHue)->Arg(0)->Arg(1)->ArgName("colorize")->Unit(benchmark::kMillisecond);

void BM_RefreshTranspCol(benchmark::State& state)
{
    Workbench bench(true);
    bench.Open(1024);
    auto dialog = Shown<TfrmTranspCol>();
    // Opaque middle grey: alpha 255 and 128 in each colour.
    dialog->SetColor(0xFF808080u);
    dialog->barTolerancy->SetPosition(40);
    dialog->barSoft->SetPosition(50);
    RefreshLoop(state, *dialog);
}
BENCHMARK(BM_RefreshTranspCol)->Unit(benchmark::kMillisecond);

// 1: the red channel alone, one pass; 2: red and RGB, two passes.
void BM_RefreshLevels(benchmark::State& state)
{
    Workbench bench(true);
    bench.Open(1024);
    auto dialog = Shown<TfrmLevels>();
    // The edits act on the channel chosen at that moment, so the order counts: red gets shadow 20
    // and mid-tone 35, and with argument 2 the switch to index 0 gives RGB high 230 and mid-tone
    // 60 on top.
    dialog->cmbChannel->setCurrentIndex(1);
    dialog->edtShadow->SetInteger(20);
    dialog->edtMid->SetInteger(35);
    if (state.range(0) == 2) {
        dialog->cmbChannel->setCurrentIndex(0);
        dialog->edtHigh->SetInteger(230);
        dialog->edtMid->SetInteger(60);
    }
    RefreshLoop(state, *dialog);
}
BENCHMARK(BM_RefreshLevels)->Arg(1)->Arg(2)->ArgName("passes")->Unit(benchmark::kMillisecond);

// The levels of one frame, beside the peer's: RGB 20..230, mid-tone 60.
void BM_Levels(benchmark::State& state)
{
    TGPBitmap frame(1024, 1024);
    PaintPhoto(frame, 3, false);
    // Worked out once outside the loop and used for all three colours, so the loop times the pixel
    // work alone.
    const double gamma = TfrmLevels::GetGamma(60);
    for (auto _ : state) {
        // 0x14 is 20 and 0xE6 is 230, the same in red, green and blue. The frame isn't repainted
        // between iterations.
        TAdjustment::Levels(frame, nullptr, 0xFF141414u, 0xFFE6E6E6u, 0xFF000000u, 0xFFFFFFFFu, gamma, gamma, gamma);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_Levels)->Unit(benchmark::kMillisecond);

// Delivers the event at once, without the queue, so its handling falls inside the caller's timing.
// Button is the one that changed and Buttons those held afterwards: left and left for a press,
// none and left for a move, left and none for a release.
void SendMouse(QWidget* Target, QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Buttons)
{
    QMouseEvent event(Type, At, Target->mapToGlobal(At), Button, Buttons, Qt::NoModifier);
    QApplication::sendEvent(Target, &event);
}

void BM_RefreshCurves(benchmark::State& state)
{
    Workbench bench(true);
    bench.Open(1024);
    auto dialog = Shown<TfrmCurves>();
    // Press and release on the same spot, so no drag is left open when the refreshes begin.
    SendMouse(dialog->imgCurves, QEvent::MouseButtonPress, {100, 80}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(dialog->imgCurves, QEvent::MouseButtonRelease, {100, 80}, Qt::LeftButton, Qt::NoButton);
    RefreshLoop(state, *dialog);
}
BENCHMARK(BM_RefreshCurves)->Unit(benchmark::kMillisecond);

// One step of a point drag without the preview: the tables and the area's drawing.
void BM_CurvePointDragStep(benchmark::State& state)
{
    Workbench bench(false);
    bench.Open(256);
    auto dialog = Shown<TfrmCurves>();
    QWidget* area = dialog->imgCurves;
    SendMouse(area, QEvent::MouseButtonPress, {100, 80}, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // Two steps in a row never land on the same point, so each is a real move: x runs through
        // 100..139 and y through 80..96. Step 41, for example, gives 101, 87.
        const QPoint at(100 + step % 40, 80 + step % 17);
        SendMouse(area, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        ++step;
    }
    // Ends the drag before the dialog is hidden.
    SendMouse(area, QEvent::MouseButtonRelease, {100, 80}, Qt::LeftButton, Qt::NoButton);
    dialog->hide();
}
BENCHMARK(BM_CurvePointDragStep)->Unit(benchmark::kMicrosecond);

// One step of a range-marker drag without the preview: both bars drawn.
void BM_RangeMarkerDragStep(benchmark::State& state)
{
    Workbench bench(false);
    bench.Open(256);
    auto dialog = Shown<TfrmHue>();
    dialog->rbRange->setChecked(true);
    QWidget* marker = dialog->pnlStart;
    // Taken once in screen coordinates, before the drag starts; a position relative to the marker
    // would shift along with a marker that follows the mouse.
    const QPoint from = marker->mapToGlobal(QPoint(2, 5));
    SendMouse(marker, QEvent::MouseButtonPress, {2, 5}, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // Even steps go 30 pixels left of the start and odd ones 30 right, so each step after the
        // first is a jump of 60. The point is mapped back into the marker anew each time, wherever
        // the marker then is.
        const QPoint global = from + QPoint(step % 2 ? 30 : -30, 0);
        QMouseEvent event(QEvent::MouseMove, marker->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(marker, &event);
        ++step;
    }
    SendMouse(marker, QEvent::MouseButtonRelease, {2, 5}, Qt::LeftButton, Qt::NoButton);
    dialog->hide();
}
BENCHMARK(BM_RangeMarkerDragStep)->Unit(benchmark::kMicrosecond);

// The four pictures the Levels dialog asks of the Histogram panel for a 1024² frame
// shown at 100 %, the counting included.
void BM_LevelsHistograms(benchmark::State& state)
{
    Workbench bench(false);
    bench.Open(1024)->Zoom().SetZoom(100);
    // Lets the canvas settle at the new zoom before the counting is timed.
    QApplication::processEvents();
    TfrmHistogram histogram;
    histogram.FormCreate();
    for (auto _ : state) {
        histogram.CollectStatistics();
        // The channel number is cast straight to the histogram type, so the two must keep the same
        // order.
        for (int c = 0; c < TfrmLevels::Channels; ++c) {
            TGPBitmap bitmap(256, 112);
            histogram.HistogramToBitmap(bitmap, THistogramType(c));
            benchmark::DoNotOptimize(bitmap);
        }
    }
}
BENCHMARK(BM_LevelsHistograms)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto

int main(int argc, char** argv)
{
    // The last argument 0 keeps a platform already set in the environment, which allows a run on a
    // real display. It must come before the QApplication, which reads it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // Qt has already taken its own options out of argc and argv by now; the benchmark library
    // reads what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
