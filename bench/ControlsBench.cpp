/*
 * Times the two scrolling controls of the workspace, the zoomable canvas and the item list. Panel
 * and List build a shown, filled control, and each benchmark then drives it through repaint calls,
 * scroll bars or synthetic mouse and wheel events. Except where building the list is itself the
 * subject, that set-up lies outside the timed loop. All of it needs the QApplication made in main.
 */
#include "Workspace/GDIImage.h"
#include "Workspace/GDIList.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>

namespace velto {

namespace {

// The seed fixes the pixels, alpha included, so every run draws the same frame.
TGPBitmap Noise(int w, int h, uint32_t seed)
{
    TGPBitmap bitmap(w, h);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.SetPixel(x, y, uint32_t(random()));
    return bitmap;
}

// A shown scroll panel with a frame at a zoom, scrolled to its middle.
std::unique_ptr<TGDIAdvancedImage> Panel(int width, int height, int frame, int zoom, bool grid)
{
    // The panel is sized and shown, and its events handled, before the canvas is set, so that the
    // later steps work on a laid-out widget.
    auto panel = std::make_unique<TGDIAdvancedImage>();
    panel->resize(width, height);
    panel->show();
    QApplication::processEvents();
    panel->ResizeCanvas(frame, frame);
    TGPGraphics(*panel->Image()->GetBitmap()).DrawImage(Noise(frame, frame, 1), 0, 0);
    panel->Image()->SetZoom(zoom);
    panel->Image()->Grid().SetShow(grid);
    panel->Image()->Grid().SetShowHelper(grid);
    // Scrolling comes after the zoom because the range of the bars depends on the size of the
    // zoomed frame; an earlier middle would no longer be the middle.
    panel->HorizScroll()->setValue(panel->HorizScroll()->maximum() / 2);
    panel->VertScroll()->setValue(panel->VertScroll()->maximum() / 2);
    return panel;
}

// The whole paint pass of a 1920 x 1080 canvas: checkerboard, zoomed frame, grid.
void BM_CanvasPass(benchmark::State& state)
{
    const auto panel = Panel(1920, 1080, 1024, int(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        panel->Image()->Repaint();
}
// Four zooms with the grid off and on make eight runs.
BENCHMARK(BM_CanvasPass)
    ->ArgsProduct({{100, 800, 3200, 10000}, {0, 1}})
    ->ArgNames({"zoom", "grid"})
    ->Unit(benchmark::kMillisecond);

// A tool's partial repaint: 32 x 32 image pixels at 800 %.
void BM_CanvasFlush(benchmark::State& state)
{
    // At 800 % one image pixel covers 8 screen pixels, so the 256 x 256 rectangle flushed below
    // stands for 32 x 32 of the image.
    const auto panel = Panel(1920, 1080, 1024, 800, state.range(0) != 0);
    for (auto _ : state)
        panel->Image()->Flush({400, 300, 256, 256});
}
BENCHMARK(BM_CanvasFlush)->Arg(0)->Arg(1)->ArgName("grid")->Unit(benchmark::kMillisecond);

// The marching-ants pass: only the overlay over the last picture.
void BM_CanvasOnlyAdditional(benchmark::State& state)
{
    const auto panel = Panel(1920, 1080, 1024, 800, true);
    panel->Image()->OnPaintAdditional = [](QObject*, TGPGraphics& canvas) {
        canvas.FillRectangle(TGPSolidBrush(0xFF000000u), {100, 100, 500, 1});
    };
    for (auto _ : state) {
        // The flag is set for one repaint and cleared again, so every pass goes through the same
        // switch on and off as well as the overlay drawing.
        panel->Image()->SetOnlyPaintAdditional(true);
        panel->Image()->Repaint();
        panel->Image()->SetOnlyPaintAdditional(false);
    }
}
BENCHMARK(BM_CanvasOnlyAdditional)->Unit(benchmark::kMillisecond);

// A 256 x 256 frame at 800 % in a 1280 x 800 panel, scrolled by 50 pixels a step.
void BM_CanvasScrollStep(benchmark::State& state)
{
    const auto panel = Panel(1280, 800, 256, 800, state.range(0) != 0);
    QScrollBar* bar = panel->HorizScroll();
    int position = 0;
    for (auto _ : state) {
        // Goes back to the start when the next step would pass the end: with a maximum of 780,
        // position 750 is followed by 0, not 800. That one long jump is timed along with the short
        // steps.
        position = position + 50 > bar->maximum() ? 0 : position + 50;
        bar->setValue(position);
    }
}
BENCHMARK(BM_CanvasScrollStep)->Arg(0)->Arg(1)->ArgName("grid")->Unit(benchmark::kMillisecond);

// A list item that costs more to draw than the plain one: a half-transparent square is laid over
// what the base class has drawn.
class ThumbItem : public TGDIListItem {
public:
    void BitmapRedraw() override
    {
        // The base call comes first, since the square has to lie on top of its result; if there is
        // still no bitmap afterwards, the square is left out.
        TGDIListItem::BitmapRedraw();
        if (!FBitmap.IsNull())
            TGPGraphics(FBitmap).FillRectangle(TGPSolidBrush(0x80C04020u), {2, 2, 20, 20});
    }
    int GetLargeSize() override { return 34; }
};

std::unique_ptr<TGDIList> List(int count, bool grid)
{
    auto list = std::make_unique<TGDIList>();
    list->resize(200, 600);
    list->SetItemType(grid ? TItemType::itLargeThumb : TItemType::itLargeList);
    list->SetItemDistance(2);
    list->show();
    QApplication::processEvents();
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<ThumbItem>();
        item->SetCaption(QString("Frame %1 of the document").arg(i));
        list->AddBatch(std::move(item));
    }
    // One drawing pass after the whole batch, instead of one for each item.
    list->DrawItems();
    return list;
}

void BM_ListAddBatchAndDraw(benchmark::State& state)
{
    for (auto _ : state) {
        // The list is created and destroyed inside the pass, so the time also covers showing the
        // widget, handling its events and freeing 2000 items.
        const auto list = List(2000, state.range(0) != 0);
        benchmark::DoNotOptimize(list->GetCount());
    }
}
BENCHMARK(BM_ListAddBatchAndDraw)->Arg(0)->Arg(1)->ArgName("grid")->Unit(benchmark::kMillisecond);

// DrawItems with 20 or 2000 items, at the start, middle and end of the range.
void BM_ListDrawItems(benchmark::State& state)
{
    const auto list = List(int(state.range(0)), state.range(1) != 0);
    QScrollBar* bar = list->ScrollBar();
    // Place 0, 1 or 2 selects the start, middle or end: with a maximum of 1001 the values are 0,
    // 500 and 1001. The 64-bit product cannot overflow before it is halved.
    bar->setValue(int(int64_t(bar->maximum()) * state.range(2) / 2));
    for (auto _ : state)
        list->DrawItems();
}
BENCHMARK(BM_ListDrawItems)
    ->ArgsProduct({{20, 2000}, {0, 1}, {0, 1, 2}})
    ->ArgNames({"items", "grid", "place"})
    ->Unit(benchmark::kMillisecond);

void BM_ListWheelStep(benchmark::State& state)
{
    const auto list = List(2000, state.range(0) != 0);
    // A negative angle scrolls towards the end, and 120 is one notch of a common wheel.
    int direction = -120;
    for (auto _ : state) {
        // Turns round at either end, so that the steps keep moving the list; between the ends the
        // direction stays as it was.
        if (list->ScrollPosition() >= list->ScrollBar()->maximum())
            direction = 120;
        else if (list->ScrollPosition() == 0)
            direction = -120;
        QWheelEvent wheel(QPointF(5, 5), list->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, direction), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.get(), &wheel);
    }
}
BENCHMARK(BM_ListWheelStep)->Arg(0)->Arg(1)->ArgName("grid")->Unit(benchmark::kMillisecond);

void BM_ListClick(benchmark::State& state)
{
    const auto list = List(2000, state.range(0) != 0);
    int index = 0;
    for (auto _ : state) {
        // Walks through the first eight items, beginning with 1 and returning to 0 after 7, so
        // each click lands on another item than the last.
        index = (index + 1) % 8;
        const TPoint p = list->GetPosition(index, true);
        // Five pixels in from the item's corner, to hit the item and not its edge.
        const QPointF at(p.X + 5, p.Y + 5);
        const QPointF global = list->InnerImage()->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->InnerImage(), &press);
        QApplication::sendEvent(list->InnerImage(), &release);
    }
}
BENCHMARK(BM_ListClick)->Arg(0)->Arg(1)->ArgName("grid")->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto

// The controls need an application object on the offscreen platform.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // A fixed font request keeps the caption drawing from depending on the default font of the
    // machine.
    QApplication::setFont(QFont("DejaVu Sans", 9));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
