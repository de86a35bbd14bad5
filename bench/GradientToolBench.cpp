/*
 * Drives the gradient tool with simulated mouse input in a workspace fixture and times one pointer
 * move together with the event processing that follows it. Setup opens a document, loads a
 * one-preset library, activates the tool and sets its panel. Only then is the button pressed, and
 * it stays down for the whole timed loop.
 */
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Processing/Gradient.h"
#include "Processing/Widgets/GradientManager.h"
#include "Tools/FormToolGradient.h"
#include "Tools/ToolGradient.h"
#include "Tools/ToolsFixture.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDIList.h"
#include "Workspace/NumericEdit.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

namespace velto {

namespace {

using test::Mouse;
using test::ToolsFixture;

enum class Geometry { RadialWithFocus, Angle };

// The gradient tool's preview while the pointer drags over a Size x Size frame at 100 %:
// each move paints the working bitmap for the new drag and the canvas repaints it with
// the guide. Five stops; radial with the centre at 30/60 % and focus scales 25/40 %, or
// angle.
void BM_GradientPreviewRepaint(benchmark::State& State)
{
    const int size = int(State.range(0));
    // The second argument is the enum's integer value, reported under the name "angle": 0 for
    // RadialWithFocus, 1 for Angle.
    const auto geometry = Geometry(State.range(1));
    ToolsFixture fixture;
    fixture.Workspace.Main.Form()->resize(1400, 1000);
    auto document = std::make_unique<TVTIcon>();
    document->AddNewImage(size, size, bc32Bits);
    document->Selected()->FBitmap.Fill(0xFFFFFFFFu);
    TfrmCanvas* window = fixture.Open(std::move(document));
    window->SetAutoZoom(false);
    if (QMdiSubWindow* sub = window->SubWindow())
        sub->resize(1300, 900);
    window->Zoom().SetZoom(100);
    QApplication::processEvents();

    // A library of one five-stop preset, which the tool's panel copies.
    QTemporaryDir folder;
    TGDIList list;
    list.resize(200, 200);
    QFile::remove(TGradientMngr::LastFileName());
    TGradientMngr manager(&list);
    GradientMngr = &manager;
    // Drops whatever the manager's construction put into the list, so that item 0 is the preset
    // loaded below.
    list.Clear();
    TGradient preset;
    preset.FName = QStringLiteral("Five");
    const uint32_t colours[] = {0xFF000000u, 0xFFFF0000u, 0x80FFFF00u, 0xFF00FF80u, 0xFFFFFFFFu};
    // The stops sit at 0, 0.25, 0.5, 0.75 and 1; the middle one has alpha 0x80, so the preview has
    // to blend.
    for (int i = 0; i < 5; ++i)
        preset.Add(ctCustom, colours[i], i / 4.0);
    TGradientFile::Save(folder.path() + "/five.grd", {&preset});
    manager.LoadGradients(folder.path() + "/five.grd", false);
    list.Select(list.GetItem(0));
    manager.FGradientSubject.Notify();
    fixture.Palette->actGradient->trigger();
    // The cast is unchecked and relies on the trigger above having made the gradient tool the
    // current one.
    auto* tool = static_cast<TToolGradient*>(fixture.Tools->Tool());
    TfrmToolGradient* panel = tool->Panel();
    if (geometry == Geometry::Angle) {
        panel->btnAngle->click();
    } else {
        panel->btnRadial->click();
        panel->edtX->SetInteger(30);
        panel->edtY->SetInteger(60);
        panel->edtFocusX->SetInteger(25);
        panel->edtFocusY->SetInteger(40);
    }

    Mouse mouse(window->imgCanvas->Image());
    const QPoint start(size / 4, size / 4);
    mouse.Enter(start);
    mouse.Press(start);
    // Handles the events of the press before timing starts, so the first measured move does not
    // pay for them.
    QApplication::processEvents();
    int step = 0;
    for (auto _ : State) {
        ++step;
        // The end point stays within 64 pixels right of and below the centre, and x changes at
        // every step, so no move repeats the one before. On a 1024 frame, step 10 gives (522,
        // 518), since 70 % 64 is 6.
        mouse.Move({size / 2 + step % 64, size / 2 + (step * 7) % 64});
        QApplication::processEvents();
    }
    mouse.Release({size / 2, size / 2});
    QApplication::processEvents();
    // The manager is declared after the fixture and is destroyed before it. The tool is left and
    // the pointer cleared while the manager still exists, so the fixture's teardown cannot reach a
    // dead object.
    fixture.Palette->actZoom->trigger();
    GradientMngr = nullptr;
}
BENCHMARK(BM_GradientPreviewRepaint)
    ->ArgsProduct({{1024, 2048}, {int(Geometry::RadialWithFocus), int(Geometry::Angle)}})
    ->ArgNames({"size", "angle"})
    ->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto
