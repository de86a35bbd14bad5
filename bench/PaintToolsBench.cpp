#include "BenchWorkspace.h"
#include "Model/BlendModes.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Processing/Brush.h"
#include "Processing/Widgets/BrushManager.h"
#include "Tools/FormToolBlur.h"
#include "Tools/FormToolBrush.h"
#include "Tools/FormToolEraser.h"
#include "Tools/FormToolPencil.h"
#include "Tools/ToolBlur.h"
#include "Tools/ToolBrush.h"
#include "Tools/ToolEraser.h"
#include "Tools/ToolPencil.h"
#include "Tools/ToolsFixture.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDIList.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velto {

namespace {

using test::Mouse;
using test::ToolsFixture;

// A 100 x 100 mask whose alpha falls smoothly from the centre to nothing at the rim.
TGPBitmap SoftMask()
{
    TGPBitmap mask(TBrush::MaskSide, TBrush::MaskSide);
    for (int y = 0; y < mask.GetHeight(); ++y)
        for (int x = 0; x < mask.GetWidth(); ++x) {
            const double t = std::clamp(1 - std::hypot(x + 0.5 - 50, y + 0.5 - 50) / 48, 0.0, 1.0);
            mask.SetPixel(x, y, uint32_t(std::lrint(255 * t * t * (3 - 2 * t))) << 24);
        }
    return mask;
}

void MakeSoft(TBrush& Brush, int Size, int Spacing)
{
    Brush.LoadMask(SoftMask());
    Brush.SetSize(Size);
    Brush.SetSpacing(Spacing);
}

// A window of a Size x Size document at the zoom: one photo-like frame, or that many
// layers.
TfrmCanvas* OpenLarge(ToolsFixture& Fixture, int Size, int Layers = 0, int Zoom = 100)
{
    QWidget* main = Fixture.Workspace.Main.Form();
    main->resize(1400, 1000);
    std::unique_ptr<TVTMultiImage> document;
    if (Layers > 0)
        document = std::make_unique<TVTLayeredImage>();
    else
        document = std::make_unique<TVTIcon>();
    for (int i = 0; i < std::max(1, Layers); ++i) {
        document->AddNewImage(Size, Size, bc32Bits);
        PaintPhoto(document->GetImage(i)->FBitmap, uint32_t(i + 1), i > 0);
    }
    TfrmCanvas* window = Fixture.Open(std::move(document));
    window->SetAutoZoom(false);
    if (QMdiSubWindow* sub = window->SubWindow())
        sub->resize(1300, 900);
    window->Zoom().SetZoom(Zoom);
    QApplication::processEvents();
    return window;
}

// The path of the stroke: Moves moves of Step pixels, right along a row and back.
std::vector<QPoint> ZigZag(QPoint Start, int Moves, int Step, int PerRow)
{
    std::vector<QPoint> points;
    QPoint at = Start;
    for (int i = 0; i < Moves; ++i) {
        at.rx() += ((i / PerRow) % 2 == 0 ? Step : -Step);
        points.push_back(at);
    }
    return points;
}

// One stroke through the window's mouse road, each move rendered and repainted; the
// release (with its undo step) counts when Release is set. The frame is put back
// between strokes outside the timing.
void RunStrokes(benchmark::State& State, TfrmCanvas* Window, QPoint Start, const std::vector<QPoint>& Path,
                bool Release)
{
    TGPBitmap& frame = Window->GetImage()->Selected()->FBitmap;
    const TGPBitmap source = frame.Clone();
    Mouse mouse(Window->imgCanvas->Image());
    mouse.Enter(Start);
    for (auto _ : State) {
        mouse.Press(Start);
        for (const QPoint& point : Path) {
            mouse.Move(point);
            QApplication::processEvents();
        }
        if (!Release)
            State.PauseTiming();
        mouse.Release(Path.back());
        QApplication::processEvents();
        if (Release)
            State.PauseTiming();
        if (frame.Image() == source.Image()) {
            State.SkipWithError("the stroke painted nothing");
            break;
        }
        frame = source.Clone();
        Window->Render(true);
        QApplication::processEvents();
        State.ResumeTiming();
    }
}

// 200 dabs of a 64-pixel soft brush at 25 % (16 path points apart) in 20 moves of 160
// points over a 1024 x 1024 frame, normal or multiply; Arg 1 of "layers" paints the
// top layer of a 5-layer document of that size.
void BM_BrushStroke(benchmark::State& State)
{
    ToolsFixture fixture;
    TfrmCanvas* window = OpenLarge(fixture, 1024, State.range(1) ? 5 : 0);
    fixture.Palette->actBrush->trigger();
    auto* brush = static_cast<TToolBrush*>(fixture.Tools->Tool());
    MakeSoft(brush->Panel()->Brush(), 64, 25);
    brush->Panel()->barSize->SetPosition(64);
    brush->Panel()->SizeChanged();
    brush->Panel()->cmbBlendModes->setCurrentIndex(State.range(0) ? int(bmMultiply) : int(bmNormal));
    ColorMngr->SetFGColor(0xC0305090u);
    RunStrokes(State, window, {100, 300}, ZigZag({100, 300}, 20, 160, 5), State.range(2) != 0);
}
BENCHMARK(BM_BrushStroke)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->ArgNames({"multiply", "layers", "release"})
    ->Unit(benchmark::kMillisecond);

// One move of 2000 path points with a 100-pixel brush at 25 % on a 2048 x 2048 frame
// (the segment needs a frame that long) shown at 50 %, so the canvas holds the move.
void BM_BrushOneLongMove(benchmark::State& State)
{
    ToolsFixture fixture;
    TfrmCanvas* window = OpenLarge(fixture, 2048, 0, 50);
    fixture.Palette->actBrush->trigger();
    auto* brush = static_cast<TToolBrush*>(fixture.Tools->Tool());
    MakeSoft(brush->Panel()->Brush(), 100, 25);
    brush->Panel()->barSize->SetPosition(100);
    brush->Panel()->SizeChanged();
    RunStrokes(State, window, {10, 30}, {{1009, 450}}, false);
}
BENCHMARK(BM_BrushOneLongMove)->Unit(benchmark::kMillisecond);

// The brush stroke's 200 dabs with the eraser (hardness 50) and with brighten.
void BM_EraserFamilyStroke(benchmark::State& State)
{
    ToolsFixture fixture;
    TfrmCanvas* window = OpenLarge(fixture, 1024);
    (State.range(0) ? fixture.Palette->actBrighten : fixture.Palette->actEraser)->trigger();
    auto* eraser = static_cast<TToolEraser*>(fixture.Tools->Tool());
    TfrmToolEraser* panel = eraser->Panel();
    panel->barSize->SetPosition(64);
    panel->SizeChanged();
    panel->barHardness->SetPosition(50);
    panel->Brush().SetSpacing(25);
    panel->RefreshBrush();
    RunStrokes(State, window, {100, 300}, ZigZag({100, 300}, 20, 160, 5), false);
}
BENCHMARK(BM_EraserFamilyStroke)->Arg(0)->Arg(1)->ArgName("brighten")->Unit(benchmark::kMillisecond);

// 100 dabs of a 50-pixel blur at level 3: 25 % spacing lays a dab every 12 points, so
// 1200 path points in 10 moves.
void BM_BlurStroke(benchmark::State& State)
{
    ToolsFixture fixture;
    TfrmCanvas* window = OpenLarge(fixture, 1024);
    fixture.Palette->actBlur->trigger();
    auto* blur = static_cast<TToolBlur*>(fixture.Tools->Tool());
    blur->Panel()->barSize->SetPosition(50);
    blur->Panel()->SizeChanged();
    blur->Panel()->barLevel->SetPosition(3);
    blur->Panel()->Brush().SetSpacing(25);
    blur->Panel()->RefreshBrush();
    RunStrokes(State, window, {100, 300}, ZigZag({100, 300}, 10, 120, 5), false);
}
BENCHMARK(BM_BlurStroke)->Unit(benchmark::kMillisecond);

// One pencil move of 1000 points at size 1 or 9.
void BM_PencilMove(benchmark::State& State)
{
    ToolsFixture fixture;
    TfrmCanvas* window = OpenLarge(fixture, 1024);
    fixture.Palette->actPencil->trigger();
    auto* pencil = static_cast<TToolPencil*>(fixture.Tools->Tool());
    pencil->Panel()->barSize->SetPosition(int(State.range(0)));
    pencil->Panel()->SizeChanged();
    RunStrokes(State, window, {10, 10}, {{1009, 500}}, false);
}
BENCHMARK(BM_PencilMove)->Arg(1)->Arg(9)->ArgName("size")->Unit(benchmark::kMillisecond);

// MakeBrush of a 100-pixel brush whose size, angle, shape and colour jitter: one dab.
void BM_MakeDynamicBrush(benchmark::State& State)
{
    TBrush brush;
    MakeSoft(brush, 100, 25);
    brush.SetColor(0xFF3366CCu);
    brush.SetSizeJitter(30);
    brush.SetAngleJitter(100);
    brush.SetWidthJitter(20);
    brush.SetHeightJitter(20);
    brush.SetHueJitter(20);
    brush.SetOpacityJitter(20);
    for (auto _ : State) {
        brush.MakeBrush(false);
        benchmark::DoNotOptimize(brush.Brush().GetWidth());
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_MakeDynamicBrush)->Unit(benchmark::kMicrosecond);

// A 100-preset library (soft masks, sizes 1 to 100) loaded into the Brushes panel's list
// with its thumbnails drawn, and saved.
void BM_BrushLibrary(benchmark::State& State)
{
    ToolsFixture fixture;
    QTemporaryDir folder;
    const QString path = folder.path() + "/hundred.brs";
    {
        std::vector<std::unique_ptr<TBrush>> brushes;
        std::vector<const TBrush*> list;
        for (int i = 0; i < 100; ++i) {
            brushes.push_back(std::make_unique<TBrush>());
            MakeSoft(*brushes.back(), 1 + i, 25);
            brushes.back()->SetName(QStringLiteral("Soft %1").arg(i + 1));
            list.push_back(brushes.back().get());
        }
        TBrushFile::Save(path, list);
    }
    TGDIList view;
    view.resize(220, 400);
    view.show();
    TBrushMngr manager(&view);
    const bool save = State.range(0) != 0;
    manager.Clear();
    manager.Load(path, false);
    for (auto _ : State) {
        if (save) {
            benchmark::DoNotOptimize(manager.Save(folder.path() + "/saved.brs"));
            continue;
        }
        State.PauseTiming();
        manager.Clear();
        QApplication::processEvents();
        State.ResumeTiming();
        manager.Load(path, false);
        view.repaint();
    }
}
BENCHMARK(BM_BrushLibrary)->Arg(0)->Arg(1)->ArgName("save")->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto
