/*
 * Times the drawing tools for six shapes: repainting the canvas while a shape is previewed,
 * committing the shape into the frame, and both again with extreme shapes. Each run builds its own
 * ToolsFixture, opens a white frame with OpenLarge, and lets Prepare select the tool and set its
 * options. The benchmark then drives the tool with simulated mouse input or direct calls, and Star
 * supplies the points where a polygon or curve is needed. A shape must be begun before it can be
 * repainted or committed, so these steps always come in that order.
 */
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Services/Core/Settings.h"
#include "Tools/FormToolLine.h"
#include "Tools/FormToolRect.h"
#include "Tools/FormToolText.h"
#include "Tools/ToolCurve.h"
#include "Tools/ToolCustomShape.h"
#include "Tools/ToolLine.h"
#include "Tools/ToolRect.h"
#include "Tools/ToolText.h"
#include "Tools/ToolsFixture.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/NumericEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace velto {

namespace {

using test::Mouse;
using test::ToolsFixture;

// A window of a Size x Size frame at 100 %, its canvas about 1280 x 880.
TfrmCanvas* OpenLarge(ToolsFixture& Fixture, int Size)
{
    QWidget* main = Fixture.Workspace.Main.Form();
    main->resize(1400, 1000);
    auto document = std::make_unique<TVTIcon>();
    document->AddNewImage(Size, Size, bc32Bits);
    document->Selected()->FBitmap.Fill(0xFFFFFFFFu);
    TfrmCanvas* window = Fixture.Open(std::move(document));
    // Automatic zoom is switched off so that the 100 % set below stays the zoom that is measured.
    window->SetAutoZoom(false);
    if (QMdiSubWindow* sub = window->SubWindow())
        sub->resize(1300, 900);
    window->Zoom().SetZoom(100);
    // Carries out the pending resizes now, so that they do not fall into the timed loop.
    QApplication::processEvents();
    return window;
}

// Points around a circle over most of the frame, every second one pulled in: a star.
std::vector<TPoint> Star(int Size, int Count)
{
    // Even points lie at 0.45 of the size from the centre and odd ones at 0.2. With Size 1024 and
    // Count 50, point 0 is (972, 512) and point 1 is (715, 537), fractions being cut off. Count
    // should be even: with an odd one the last point and the first are both outer points, and the
    // star has a flat side.
    std::vector<TPoint> points;
    for (int i = 0; i < Count; ++i) {
        const double angle = 2 * std::numbers::pi * i / Count;
        const double radius = Size * (i % 2 ? 0.2 : 0.45);
        points.push_back({int(Size / 2 + radius * std::cos(angle)), int(Size / 2 + radius * std::sin(angle))});
    }
    return points;
}

// The values serve as benchmark arguments and as indices into the action array in Prepare, and
// BM_ShapePreviewRepaint relies on the two rectangle shapes coming before shCustom. Keep the order
// in step with both.
enum TShape { shEllipse, shRoundRect, shCustom, shLine, shCurve, shText };

// Selects the tool with its options for the shape; the caller drives it.
TTool* Prepare(ToolsFixture& Fixture, TShape Shape)
{
    // Must list the actions in the order of TShape, as the shape is the index.
    QAction* actions[] = {Fixture.Palette->actEllipse, Fixture.Palette->actRoundRect, Fixture.Palette->actCustom,
                          Fixture.Palette->actLine,    Fixture.Palette->actCurve,     Fixture.Palette->actText};
    actions[Shape]->trigger();
    // Fetched after the trigger, because the action is what changes the current tool. The casts
    // below then find out which panel has to be set.
    TTool* tool = Fixture.Tools->Tool();
    if (auto* rect = dynamic_cast<TToolRect*>(tool)) {
        TfrmToolRect& panel = *rect->Panel();
        panel.btnOutlineFill->click();
        panel.barWidth->SetPosition(3);
        // TToolRect serves both shapes, so the shape decides here: the ellipse gets a linear
        // gradient at an angle, the rounded rectangle a radial one with a moved focus.
        if (Shape == shEllipse) {
            panel.btnLinear->click();
            panel.edtAngle->SetInteger(30);
        } else {
            panel.btnRadial->click();
            panel.edtFocusX->SetInteger(30);
            panel.edtFocusY->SetInteger(40);
            panel.edtX->SetInteger(40);
        }
    } else if (auto* custom = dynamic_cast<TToolCustomShape*>(tool)) {
        custom->Panel()->btnOutlineFill->click();
        custom->Panel()->btnLinear->click();
    } else if (auto* line = dynamic_cast<TToolLine*>(tool)) {
        line->Panel()->barWidth->SetPosition(9);
        line->Panel()->cmbStyle->setCurrentIndex(TfrmToolLine::dsDashDot);
        line->Panel()->cmbStart->setCurrentIndex(6);
        line->Panel()->cmbEnd->setCurrentIndex(6);
    } else if (auto* curve = dynamic_cast<TToolCurve*>(tool)) {
        curve->Panel()->barWidth->SetPosition(3);
    } else if (auto* text = dynamic_cast<TToolText*>(tool)) {
        TfrmToolText& panel = *text->Panel();
        // findText gives -1 if the font is not installed, which leaves the box without a current
        // item.
        panel.cmbFont->setCurrentIndex(panel.cmbFont->findText(QStringLiteral("DejaVu Sans")));
        panel.cmbSize->setEditText(QStringLiteral("200"));
        panel.edtAngle->SetInteger(30);
        panel.edtText->setText(QStringLiteral("Velto"));
    }
    return tool;
}

// One repaint of the canvas while the shape is previewed, the shape drawn anew.
void BM_ShapePreviewRepaint(benchmark::State& state)
{
    const int size = int(state.range(1));
    const auto shape = TShape(state.range(0));
    ToolsFixture fixture;
    Setting->Antialiasing = true;
    TfrmCanvas* window = OpenLarge(fixture, size);
    TTool* tool = Prepare(fixture, shape);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    // Brings the shape into its previewed state without finishing it. For a polygon or a curve one
    // click starts the shape, and SetPoints then replaces its points with the 50 of the star. A
    // text is placed by one click.
    if (auto* custom = dynamic_cast<TToolCustomShape*>(tool)) {
        mouse.Press({100, 100});
        mouse.Release({100, 100});
        custom->SetPoints(Star(size, 50));
    } else if (auto* curve = dynamic_cast<TToolCurve*>(tool)) {
        mouse.Press({100, 100});
        mouse.Release({100, 100});
        curve->SetPoints(Star(size, 50));
    } else if (shape == shText) {
        mouse.Press({100, 300});
        mouse.Release({100, 300});
    } else {
        // The button stays down, which keeps the ellipse, rectangle or line in preview during the
        // loop. On a 1024 frame the drag runs from (40, 40) to (964, 944).
        mouse.Press({40, 40});
        mouse.Move({size - 60, size - 80});
    }
    TGDIZoomImage* canvas = window->imgCanvas->Image();
    for (auto _ : state)
        canvas->Repaint();
    // Only the shapes drawn by dragging still hold the button here; the others had their release
    // before the loop.
    if (shape < shCustom || shape == shLine)
        mouse.Release({size - 60, size - 80});
    // Marks the window unmodified before the fixture is torn down.
    window->SetModified(false);
}
BENCHMARK(BM_ShapePreviewRepaint)
    ->ArgsProduct({{shEllipse, shRoundRect, shCustom, shLine, shCurve, shText}, {1024, 2048}})
    ->ArgNames({"shape", "size"})
    ->Unit(benchmark::kMillisecond);

// The commit of one shape into the frame: the release (the right click, Apply) up to
// the rendered frame; the undo step the window records afterwards is not included.
void BM_ShapeCommit(benchmark::State& state)
{
    const int size = int(state.range(1));
    const auto shape = TShape(state.range(0));
    ToolsFixture fixture;
    Setting->Antialiasing = true;
    TfrmCanvas* window = OpenLarge(fixture, size);
    TTool* tool = Prepare(fixture, shape);
    // The tool's handlers are called directly here, not through the canvas, so it has to be told
    // its window.
    tool->SetWindow(window);
    for (auto _ : state) {
        // Building the shape is not timed. Each branch resumes the timing just before the call
        // that commits, and a new branch must do the same, since the pass has to end with the
        // timer running.
        state.PauseTiming();
        if (auto* custom = dynamic_cast<TToolCustomShape*>(tool)) {
            custom->MouseDown(Qt::LeftButton, {}, 100, 100);
            custom->MouseUp(Qt::LeftButton, {}, 100, 100);
            custom->SetPoints(Star(size, 50));
            state.ResumeTiming();
            // For polygon and curve the right click is what finishes the shape, so it is the part
            // being timed.
            custom->MouseDown(Qt::RightButton, {}, 300, 300);
            custom->MouseUp(Qt::RightButton, {}, 300, 300);
        } else if (auto* curve = dynamic_cast<TToolCurve*>(tool)) {
            curve->MouseDown(Qt::LeftButton, {}, 100, 100);
            curve->MouseUp(Qt::LeftButton, {}, 100, 100);
            curve->SetPoints(Star(size, 50));
            state.ResumeTiming();
            curve->MouseDown(Qt::RightButton, {}, 300, 300);
            curve->MouseUp(Qt::RightButton, {}, 300, 300);
        } else if (auto* text = dynamic_cast<TToolText*>(tool)) {
            text->Place({100, 300});
            state.ResumeTiming();
            text->Apply();
        } else {
            // A dragged shape is committed by the release alone; press and move belong to the
            // preparation.
            tool->MouseDown(Qt::LeftButton, {}, 40, 40);
            tool->MouseMove(TShiftFlag::ssLeft, size - 60, size - 80);
            state.ResumeTiming();
            tool->MouseUp(Qt::LeftButton, {}, size - 60, size - 80);
        }
    }
    window->SetModified(false);
}
BENCHMARK(BM_ShapeCommit)
    ->ArgsProduct({{shEllipse, shRoundRect, shCustom, shLine, shCurve, shText}, {1024, 2048}})
    ->ArgNames({"shape", "size"})
    ->Unit(benchmark::kMillisecond);

// The same shapes taken to their extremes on a 1024 x 1024 frame. Arg "case" 0: a
// polygon and a curve of 5,000 points along a spiral, as clicks a few pixels apart
// give, and a text of 5,000 characters; 1: a polygon and a curve whose points lie up
// to 50 frames beyond the frame; 2: a star of 5,000 points, its spikes under a pixel
// apart, every pixel of its ring an edge pixel. Arg "commit" 0 times one preview
// repaint, 1 the commit with its undo step.
void BM_ShapeExtremes(benchmark::State& state)
{
    const int size = 1024;
    const auto shape = TShape(state.range(0));
    const int extreme = int(state.range(1));
    const bool commit = state.range(2) != 0;
    ToolsFixture fixture;
    Setting->Antialiasing = true;
    TfrmCanvas* window = OpenLarge(fixture, size);
    TTool* tool = Prepare(fixture, shape);
    tool->SetWindow(window);
    std::vector<TPoint> points;
    if (extreme == 0) {
        // Twenty turns of 250 points each, the radius growing from 20 to almost 460, so the spiral
        // stays within the frame. Halfway, at i = 2500, it has made ten turns and reached radius
        // 240.
        for (int i = 0; i < 5000; ++i) {
            const double turn = 20.0 * i / 5000;
            const double radius = 20 + 440.0 * i / 5000;
            points.push_back({int(size / 2 + radius * std::cos(2 * std::numbers::pi * turn)),
                              int(size / 2 + radius * std::sin(2 * std::numbers::pi * turn))});
        }
    } else if (extreme == 1) {
        points = Star(size, 50);
        // Moves the outer points far away and leaves the inner ones, so the edges keep crossing
        // the frame. The offset from the centre is multiplied by 100 and the centre is not added
        // back: (972, 512) becomes (46000, 0), about 45 frame widths out.
        for (size_t i = 0; i < points.size(); i += 2)
            points[i] = {(points[i].X - size / 2) * 100, (points[i].Y - size / 2) * 100};
    } else {
        points = Star(size, 5000);
    }
    auto* text = dynamic_cast<TToolText*>(tool);
    // Replaces the short word set by Prepare. Numbered words are appended until there are at least
    // 5,000 characters, then the line is cut to exactly that length.
    if (text) {
        QString line;
        for (int i = 0; line.size() < 5000; ++i)
            line += QStringLiteral("Velto %1 ").arg(i);
        line.truncate(5000);
        text->Panel()->edtText->setText(line);
    }
    // Starts the shape and leaves it uncommitted. The last branch uses text without a test, which
    // holds because the benchmark is registered for polygon, curve and text alone; another shape
    // would need a branch of its own here and in end.
    const auto begin = [&] {
        if (auto* custom = dynamic_cast<TToolCustomShape*>(tool)) {
            custom->MouseDown(Qt::LeftButton, {}, 100, 100);
            custom->MouseUp(Qt::LeftButton, {}, 100, 100);
            custom->SetPoints(points);
        } else if (auto* curve = dynamic_cast<TToolCurve*>(tool)) {
            curve->MouseDown(Qt::LeftButton, {}, 100, 100);
            curve->MouseUp(Qt::LeftButton, {}, 100, 100);
            curve->SetPoints(points);
        } else {
            text->Place({10, 300});
        }
    };
    const auto end = [&] {
        if (text) {
            text->Apply();
        } else {
            tool->MouseDown(Qt::RightButton, {}, 300, 300);
            tool->MouseUp(Qt::RightButton, {}, 300, 300);
        }
    };
    TGDIZoomImage* canvas = window->imgCanvas->Image();
    // For the preview the shape is begun once and repainted many times, then finished after the
    // loop. For the commit every pass needs a fresh shape, so it is begun again with the timer
    // paused.
    if (!commit) {
        begin();
        for (auto _ : state)
            canvas->Repaint();
        end();
    } else {
        for (auto _ : state) {
            state.PauseTiming();
            begin();
            state.ResumeTiming();
            end();
        }
    }
    window->SetModified(false);
}
// The text is registered for case 0 alone, as the other two cases vary the points, which a text
// does not use. That makes 12 runs for polygon and curve and 2 for the text.
BENCHMARK(BM_ShapeExtremes)
    ->ArgsProduct({{shCustom, shCurve}, {0, 1, 2}, {0, 1}})
    ->Args({shText, 0, 0})
    ->Args({shText, 0, 1})
    ->ArgNames({"shape", "case", "commit"})
    ->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto
