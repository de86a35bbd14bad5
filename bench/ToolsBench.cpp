/*
 * Times the editing tools as a user drives them: a document opens in a canvas window, a palette
 * action selects the tool, and simulated mouse events on the canvas image do the work, with the
 * event queue run afterwards where the repaint is to count. Each benchmark builds its own fixture.
 * Those that alter pixels, zoom or selection restore the starting state while the timer is paused,
 * so passes are comparable. Mouse positions are canvas pixels and depend on the zoom: at 50 %,
 * canvas (256, 256) is image pixel (512, 512).
 */
#include "Model/ObserverBase.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Tools/FormToolCrop.h"
#include "Tools/FormToolFill.h"
#include "Tools/FormToolMagicWand.h"
#include "Tools/FormToolMovePix.h"
#include "Tools/FormToolSel.h"
#include "Tools/ToolCrop.h"
#include "Tools/ToolFill.h"
#include "Tools/ToolMagicWand.h"
#include "Tools/ToolMovePix.h"
#include "Tools/ToolSelEllipse.h"
#include "Tools/ToolSelLasso.h"
#include "Tools/ToolsFixture.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/HistoryManager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velto {

namespace {

using test::Mouse;
using test::ToolsFixture;

// A window of a Size x Size frame at the zoom, its canvas about 1280 x 800.
TfrmCanvas* OpenLarge(ToolsFixture& Fixture, int Size, int Zoom)
{
    QWidget* main = Fixture.Workspace.Main.Form();
    // The main window is enlarged first, so the 1300 x 900 subwindow below fits inside it.
    main->resize(1400, 1000);
    auto document = std::make_unique<TVTIcon>();
    document->AddNewImage(Size, Size, bc32Bits);
    document->Selected()->FBitmap.Fill(0xFFFFFFFFu);
    TfrmCanvas* window = Fixture.Open(std::move(document));
    // Automatic zoom goes off before the zoom is set, as it could otherwise replace the percentage
    // the benchmark asked for.
    window->SetAutoZoom(false);
    if (QMdiSubWindow* sub = window->SubWindow())
        sub->resize(1300, 900);
    window->Zoom().SetZoom(Zoom);
    // Layout and the first paint are done here, so the first timed pass is not charged for them.
    QApplication::processEvents();
    return window;
}

// Only counts notifications. It is used as a local object, so it has to be detached from its
// subject before it goes out of scope.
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
    // The cast is unchecked and relies on the action above having made the fill tool current.
    auto* fill = static_cast<TToolFill*>(fixture.Tools->Tool());
    // The two greys differ by 15 of 255, about 6 %, so a tolerance of 10 joins them into one
    // region, while the uniform frame needs none.
    fill->Panel()->barTolerance->SetPosition(state.range(0) == 0 ? 0 : 10);
    TGPBitmap& frame = window->GetImage()->Selected()->FBitmap;
    TGPBitmap source(1024, 1024);
    for (int y = 0; y < 1024; ++y) {
        uint32_t* line = source.ScanLine(y);
        // With the checkerboard, (3, 4) has an odd sum and turns grey, while (4, 4) stays white.
        for (int x = 0; x < 1024; ++x)
            line[x] = (state.range(0) == 1 && (x + y) % 2 != 0) ? 0xFFF0F0F0u : 0xFFFFFFFFu;
    }
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    uint32_t color = 0xFF000000u;
    for (auto _ : state) {
        state.PauseTiming();
        // The last fill changed the frame, so it gets the source picture again. Cloning keeps the
        // source itself out of the fill's reach.
        frame = source.Clone();
        // The XOR switches between FF102030 and FF000000, so each fill uses another colour than
        // the one before.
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
        // Each click starts from the zoom the previous one left, and events are run in between, so
        // every step gets its own repaint.
        for (int step = 0; step < 25; ++step) {
            mouse.Press({3, 3});
            mouse.Release({3, 3});
            QApplication::processEvents();
        }
        // Falling short means that some clicks did not zoom, and the time would then cover fewer
        // than 25 steps.
        if (window->imgCanvas->Image()->GetZoom() != 10000)
            state.SkipWithError("the steps did not reach 10000 %");
    }
    // The inverted rate divides the measured time by 25 steps per pass: a pass of 50 ms is
    // reported as 2 ms.
    state.counters["per_step"] =
        benchmark::Counter(25, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ZoomInSteps)->Unit(benchmark::kMillisecond);

// One move of a hand drag at 800 % on a 1024 x 1024 frame, with its repaint.
void BM_HandDragStep(benchmark::State& state)
{
    ToolsFixture fixture;
    TfrmCanvas* window = OpenLarge(fixture, 1024, 800);
    // At 800 % the frame is 8192 pixels wide and high, far more than the canvas shows, so starting
    // at 2000 leaves room to scroll both ways.
    window->imgCanvas->HorizScroll()->setValue(2000);
    window->imgCanvas->VertScroll()->setValue(2000);
    fixture.Palette->actPan->trigger();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    // The button stays down through the whole loop, so a pass holds one move and no press or
    // release.
    mouse.Press({300, 300});
    int step = 0;
    for (auto _ : state) {
        // The pointer goes to 307 and back to 300 in turn. Each pass is a real move of 7 pixels,
        // and the view does not drift towards the end of its scroll range.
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
        // x runs from 100 to 149 and starts again, so consecutive moves never repeat a position;
        // at 400 % this covers image columns 25 to 37.
        mouse.Move({100 + step % 50, 100});
        ++step;
    }
    SubjectMngr->FCoordinateChanged->Detach(&coordinates);
    // Extra notifications are accepted, since entering the canvas may cause one before the loop;
    // fewer than one per move means the path was not exercised.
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
        // Flushed inside the timed part, so work the switch defers counts towards it and does not
        // pile up over the passes.
        ToolsFixture::FlushDeferred();
    }
}
BENCHMARK(BM_SelectToolOverACanvas)->Unit(benchmark::kMicrosecond);

// A photo-like frame made in code: smooth colour waves with a little noise, so a 30 %
// wand spreads over irregular regions.
TGPBitmap PhotoLike(int Size)
{
    TGPBitmap bitmap(Size, Size);
    // The fixed seed gives the same noise in every run, so the regions a wand finds do not vary
    // between runs.
    uint32_t seed = 12345;
    for (int y = 0; y < Size; ++y) {
        uint32_t* line = bitmap.ScanLine(y);
        for (int x = 0; x < Size; ++x) {
            seed = seed * 1103515245u + 12345u;
            // The remainder is 0 to 16, which gives noise from -8 to 8. The higher bits are used
            // because the low bits of such a generator repeat after short periods.
            const int noise = int((seed >> 16) % 17) - 8;
            auto channel = [&](double value) { return uint32_t(std::clamp(int(value) + noise, 0, 255)); };
            const uint32_t r = channel(128 + 100 * std::sin(x / 37.0) * std::cos(y / 53.0));
            const uint32_t g = channel(128 + 90 * std::sin((x + y) / 71.0));
            // Blue has the widest wave, 18 to 238, so with the noise it stays within 10 to 246 and
            // the clamp does not flatten it.
            const uint32_t b = channel(128 + 110 * std::cos(x / 23.0 - y / 41.0));
            line[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    return bitmap;
}

TfrmCanvas* OpenPhoto(ToolsFixture& Fixture, int Zoom)
{
    TfrmCanvas* window = OpenLarge(Fixture, 1024, Zoom);
    window->GetImage()->Selected()->FBitmap = PhotoLike(1024);
    // The pixels were assigned straight to the frame, so the window has to be told to render them.
    window->Render(true);
    return window;
}

// A magic-wand click at tolerance 30 on the photo-like frame, from the press to the
// repainted canvas with the outline rebuilt.
void BM_MagicWandTolerance30(benchmark::State& state)
{
    ToolsFixture fixture;
    TfrmCanvas* window = OpenPhoto(fixture, 50);
    fixture.Palette->actMagicWand->trigger();
    auto* wand = static_cast<TToolMagicWand*>(fixture.Tools->Tool());
    wand->Panel()->barTolerance->SetPosition(30);
    wand->Panel()->Modes.Click(stNew);
    // Taken once by reference, so the loop relies on the image keeping this same selection object.
    TSelection& selection = *window->GetImage()->FSelection;
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    int64_t selected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous pass left its selection behind; it is removed and the outline rebuilt
        // untimed, so every click starts with nothing selected.
        selection.Deselect();
        selection.CreateMaskRegion(50, true);
        state.ResumeTiming();
        mouse.Move({256, 256});
        mouse.Press({256, 256});
        mouse.Release({256, 256});
        QApplication::processEvents();
        // This is the area of the bounding rectangle, not the number of selected pixels. It shows
        // whether two runs selected a region of similar extent.
        selected = selection.FBRect.Width * int64_t(selection.FBRect.Height);
    }
    state.counters["bounds_pixels"] = double(selected);
}
BENCHMARK(BM_MagicWandTolerance30)->Unit(benchmark::kMillisecond);

// A lasso of 2000 vertices closed on its first vertex, added (0) to or subtracted (1)
// from a selection, from the closing click to the repainted canvas.
void BM_LassoOf2000Vertices(benchmark::State& state)
{
    ToolsFixture fixture;
    TfrmCanvas* window = OpenPhoto(fixture, 50);
    fixture.Palette->actSelLasso->trigger();
    auto* lasso = static_cast<TToolSelLasso*>(fixture.Tools->Tool());
    lasso->Panel()->Modes.Click(state.range(0) == 0 ? stAdd : stSubtract);
    lasso->Panel()->cbAntiAlias->setChecked(true);
    TSelection& selection = *window->GetImage()->FSelection;
    std::vector<TPoint> vertices;
    for (int i = 0; i < 2000; ++i) {
        const double angle = i * 2 * 3.14159265358979 / 2000;
        // The radius swings between 150 and 450 in 17 waves around (512, 512), so the outline
        // stays within 62 to 962 and inside the 1024-pixel frame.
        const double radius = 300 + 150 * std::sin(angle * 17);
        vertices.push_back({512 + int(radius * std::cos(angle)), 512 + int(radius * std::sin(angle))});
    }
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    // The first vertex is (812, 512), which lies at (406, 256) on the canvas at 50 %; a click
    // there closes the lasso.
    const QPoint first(vertices.front().X / 2, vertices.front().Y / 2);
    for (auto _ : state) {
        state.PauseTiming();
        selection.SelectAll(1024, 1024);
        selection.CreateMaskRegion(50, true);
        // Drops any lasso still open, so the click below begins a new one instead of adding a
        // vertex.
        lasso->Cancel();
        mouse.Move(first);
        mouse.Press(first);
        mouse.Release(first);
        // A real click has started the lasso, and its points are now replaced by the prepared
        // ones, which saves simulating the other 1999 clicks. Doing this before the click would
        // let the click alter the list.
        lasso->FPoints = vertices;
        state.ResumeTiming();
        mouse.Move(first);
        mouse.Press(first);
        mouse.Release(first);
        QApplication::processEvents();
        // Still being started means the last click was taken as one more vertex, so no selection
        // was combined.
        if (lasso->Started)
            state.SkipWithError("the lasso did not close");
    }
}
BENCHMARK(BM_LassoOf2000Vertices)->Arg(0)->Arg(1)->ArgName("subtract")->Unit(benchmark::kMillisecond);

// An anti-aliased ellipse of 900 x 700 pixels added (0) to or subtracted (1) from a
// selection, from the release to the repainted canvas.
void BM_AntiAliasedEllipse(benchmark::State& state)
{
    ToolsFixture fixture;
    TfrmCanvas* window = OpenPhoto(fixture, 50);
    fixture.Palette->actSelEllipse->trigger();
    auto* ellipse = static_cast<TToolSelEllipse*>(fixture.Tools->Tool());
    ellipse->Panel()->Modes.Click(state.range(0) == 0 ? stAdd : stSubtract);
    ellipse->Panel()->cbAntiAlias->setChecked(true);
    // With a fixed size switched off, the drag alone decides how large the ellipse is.
    ellipse->Panel()->cbFixed->setChecked(false);
    TSelection& selection = *window->GetImage()->FSelection;
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    for (auto _ : state) {
        state.PauseTiming();
        selection.CreateEmptyMask(1024, 1024);
        // Adding starts from an all-black mask with nothing selected, subtracting from an
        // all-white one, so in both cases the ellipse has pixels to change.
        selection.FMask.Fill(state.range(0) == 0 ? 0xFF000000u : 0xFFFFFFFFu);
        selection.CreateMaskRegion(50, true);
        mouse.Move({30, 50});
        mouse.Press({30, 50});
        // The drag spans 450 x 350 canvas pixels, which is 900 x 700 in the image at 50 %. It is
        // done untimed, so only the release is measured.
        mouse.Move({480, 400});
        state.ResumeTiming();
        mouse.Release({480, 400});
        QApplication::processEvents();
    }
}
BENCHMARK(BM_AntiAliasedEllipse)->Arg(0)->Arg(1)->ArgName("subtract")->Unit(benchmark::kMillisecond);

// A 512 x 512 floating selection resized by its SE handle: one move event each (0), or
// the release with the mask refresh and the outline (1).
void BM_MoveToolCornerHandle(benchmark::State& state)
{
    ToolsFixture fixture;
    TfrmCanvas* window = OpenPhoto(fixture, 50);
    TSelection& selection = *window->GetImage()->FSelection;
    fixture.Palette->actMove->trigger();
    auto* move = static_cast<TToolMovePix*>(fixture.Tools->Tool());
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    // Selects rows and columns 100 to 611, a square of 512. Reset comes last, once mask and region
    // are in place, so the tool starts over with the new selection.
    auto lift = [&] {
        selection.CreateEmptyMask(1024, 1024);
        for (int y = 100; y < 612; ++y)
            std::fill_n(selection.FMask.ScanLine(y) + 100, 512, 0xFFFFFFFFu);
        selection.CreateMaskRegion(50, true);
        move->Reset();
    };
    // The SE handle of (100, 100, 512, 512) at 50 %.
    const QPoint handle(306, 306);
    if (state.range(0) == 0) {
        lift();
        mouse.Move(handle);
        mouse.Press(handle);
        int step = 0;
        for (auto _ : state) {
            // Offsets of 20 and 0 alternate, 40 image pixels apart at 50 %, so every move resizes
            // the selection but its size does not grow with the passes.
            const int d = (step++ % 2 == 0) ? 20 : 0;
            mouse.Move(handle + QPoint(d, d));
            QApplication::processEvents();
        }
        mouse.Release(handle);
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // From the second pass on, the resized selection of the previous one is still there and is
        // removed before the square is selected again.
        if (selection.HasSelection())
            selection.DeleteSelection();
        lift();
        mouse.Move(handle);
        mouse.Press(handle);
        // The resize itself happens here with the timer stopped, which leaves the release and its
        // repaint to be measured.
        mouse.Move(handle + QPoint(40, 30));
        state.ResumeTiming();
        mouse.Release(handle + QPoint(40, 30));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_MoveToolCornerHandle)->Arg(0)->Arg(1)->ArgName("release")->Unit(benchmark::kMillisecond);

// A crop of a 10-layer 1024 x 1024 document to 700 x 600, with its undo step.
void BM_CropTenLayers(benchmark::State& state)
{
    ToolsFixture fixture;
    QWidget* main = fixture.Workspace.Main.Form();
    main->resize(1400, 1000);
    const TGPBitmap photo = PhotoLike(1024);
    // A crop cannot be repeated on the same document, so every pass opens a new one. Each layer
    // gets its own clone of the photo, so no two share a bitmap.
    auto make = [&] {
        auto document = std::make_unique<TVTLayeredImage>();
        for (int i = 0; i < 10; ++i) {
            document->AddNewImage(1024, 1024, bc32Bits);
            document->GetImage(i)->FBitmap = photo.Clone();
        }
        return document;
    };
    for (auto _ : state) {
        state.PauseTiming();
        TfrmCanvas* window = fixture.Open(make());
        window->SetAutoZoom(false);
        window->Zoom().SetZoom(50);
        fixture.Palette->actCrop->trigger();
        auto* crop = static_cast<TToolCrop*>(fixture.Tools->Tool());
        // Left 100, top 200, width 700 and height 600 end at (800, 800), inside the 1024 x 1024
        // layers.
        crop->Panel()->SetRect({100, 200, 700, 600});
        QApplication::processEvents();
        state.ResumeTiming();
        crop->Panel()->btnCrop->click();
        QApplication::processEvents();
        state.PauseTiming();
        // The last of the ten layers is checked, so a crop that reached only the first or the
        // current layer is noticed.
        if (window->GetImage()->GetImage(9)->GetWidth() != 700)
            state.SkipWithError("the layers were not cropped");
        // With the modified flag cleared, closing has no unsaved changes to ask about.
        window->SetModified(false);
        window->close();
        ToolsFixture::FlushDeferred();
        // The library stops the timer itself after the last pass, so it has to be running again
        // here.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CropTenLayers)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto
