/*
 * Times the HSB colour sliders in two ways: a colour set from code, and a pointer drag sent as
 * mouse events. Both show the widget and let it settle first, then alternate between two values so
 * that each pass brings a real change.
 */
#include "Workspace/ColorSliders.h"
#include "Workspace/GDITrackBarEdit.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <cstdlib>

namespace velto {

namespace {

// Handling one event can post others, so several rounds are run to get showing and first painting
// done before timing starts.
void ShowAndPaint(QWidget& widget)
{
    widget.show();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

// A move reports no button of its own and names the held ones in buttons; a release passes
// NoButton there, as nothing is held any more. sendEvent delivers before it returns, so the local
// event is enough.
void SendMouse(QWidget* target, QEvent::Type type, int x, Qt::MouseButtons buttons)
{
    const QPointF at(x, 8);
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Every call moves all three rows, so each redraws its gradient and raises the change.
void BM_HSBSetColor(benchmark::State& state)
{
    THSBColorSliders sliders;
    int changes = 0;
    sliders.SetChange([&](QObject*) { ++changes; });
    ShowAndPaint(sliders);
    const uint32_t colors[2] = {0xFFC86432u, 0xFF3264C8u};
    int i = 0;
    for (auto _ : state) {
        sliders.SetcolorARGB(colors[i]);
        i ^= 1;
    }
    // Average number of change notifications per SetcolorARGB call.
    state.counters["changes/call"] = benchmark::Counter(double(changes) / double(state.iterations()));
}
BENCHMARK(BM_HSBSetColor)->Unit(benchmark::kMicrosecond);

// One pointer step of a drag on the hue row.
void BM_HSBHueDragStep(benchmark::State& state)
{
    THSBColorSliders sliders;
    ShowAndPaint(sliders);
    TGDITrackBar* track = sliders.Sliders()[0]->Track();
    SendMouse(track, QEvent::MouseButtonPress, 30, Qt::LeftButton);
    int x = 30;
    for (auto _ : state) {
        // The press was at 30, so the first move goes to 70 and each later one jumps back or forth
        // by 40.
        x = x == 30 ? 70 : 30;
        SendMouse(track, QEvent::MouseMove, x, Qt::LeftButton);
    }
    SendMouse(track, QEvent::MouseButtonRelease, x, Qt::NoButton);
}
BENCHMARK(BM_HSBHueDragStep)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace velto

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
