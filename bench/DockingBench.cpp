/*
 * Times the docking system of the full main window: loading a layout from text and writing the
 * current one back. TBenchWindow sets up process-wide state, namely the application folder, dialog
 * service and settings store, then builds the window on it and takes everything down again in its
 * destructor. Both benchmarks compare the default layout with one that places every panel
 * elsewhere. They must check Ok first, because there is no window without a settings store.
 */
#include "MainWindow/FormMain.h"

#include "MainWindow/CommandCatalogue.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/DockManager.h"
#include "Support/TestSupport.h"
#include "Workspace/WorkspaceManager.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

namespace velto {

namespace {

// Every panel away from the default place: splits on all four sides, a tab group, a
// floating tab group and floating panels.
const QByteArray ElsewhereLayout =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<sitelist>\r\n"
    "<site id=\"frmMain.LMDDockSite1\"><zone kind=\"HORZ\">"
    "<zone kind=\"VERT\" size=\"200\" dsize=\"0.15\">"
    "<zone kind=\"PANEL\" id=\"frmMain.pnlTools\" size=\"300\" dsize=\"0.5\"/>"
    "<zone kind=\"PANEL\" id=\"frmMain.pnlInfo\" size=\"300\" dsize=\"0.5\"/></zone>"
    "<zone kind=\"VERT\" size=\"1000\" dsize=\"0.7\">"
    "<zone kind=\"PANEL\" id=\"frmMain.pnlPreview\" size=\"150\" dsize=\"0.2\"/>"
    "<zone kind=\"PANEL\" id=\"frmMain.pnlWork\" isspace=\"1\" size=\"450\" dsize=\"0.6\"/>"
    "<zone kind=\"TABS\" activetab=\"1\" size=\"150\" dsize=\"0.2\">"
    "<zone kind=\"PANEL\" id=\"frmMain.pnlColors\"/><zone kind=\"PANEL\" id=\"frmMain.pnlSwatches\"/></zone></zone>"
    "<zone kind=\"HORZ\" size=\"300\" dsize=\"0.15\">"
    "<zone kind=\"PANEL\" id=\"frmMain.pnlLayers\" size=\"150\" dsize=\"0.5\"/>"
    "<zone kind=\"VERT\" size=\"150\" dsize=\"0.5\">"
    "<zone kind=\"PANEL\" id=\"frmMain.pnlHistory\" size=\"300\" dsize=\"0.5\"/>"
    "<zone kind=\"PANEL\" id=\"frmMain.pnlBrushes\" size=\"300\" dsize=\"0.5\"/>"
    "</zone></zone></zone></site>"
    "<site floating=\"1\" left=\"100\" top=\"120\" width=\"300\" height=\"400\">"
    "<zone kind=\"TABS\"><zone kind=\"PANEL\" id=\"frmMain.pnlExplorer\"/>"
    "<zone kind=\"PANEL\" id=\"frmMain.pnlPalette\"/></zone></site>"
    "<site floating=\"1\" left=\"500\" top=\"300\" width=\"200\" height=\"150\">"
    "<zone kind=\"PANEL\" id=\"frmMain.pnlGradients\"/></site>"
    "<site floating=\"1\" left=\"700\" top=\"300\" width=\"200\" height=\"150\">"
    "<zone kind=\"PANEL\" id=\"frmMain.pnlHistogram\"/></site>"
    "</sitelist>";

// The full main window at 1600 x 1000 over a fresh application folder.
class TBenchWindow {
public:
    // Folder and dialog service are installed before the store is opened and the window built, as
    // both of these may depend on them. On failure the constructor stops early, leaving Ok false
    // and Window null.
    TBenchWindow()
    {
        FFolder = test::NewTempFolder();
        TPathUtilities::SetApplicationFolder(FFolder);
        SetDialogService(&FDialogs);
        Ok = OpenSettingsStore();
        if (!Ok)
            return;
        TStartParams start;
        start.WorkingFolder = FFolder;
        Window = std::make_unique<TfrmMain>(start);
        Window->CreatePanels();
        // The command gets a handler that does nothing.
        Window->Catalogue().Connect("actSelectLanguage", [] {});
        Window->FirstActivation();
        // A maximised or full-screen window would not keep the size set next, so its state is
        // cleared first.
        Window->setWindowState(Qt::WindowNoState);
        Window->resize(1600, 1000);
        QApplication::processEvents();
    }
    ~TBenchWindow()
    {
        // The window is destroyed while the settings, the dialog service and the folder are still
        // in place. The steps also hold after a failed start, when Window is null.
        Window.reset();
        CloseSettingsStore();
        // The service was registered as a pointer to the FDialogs member, so it must be withdrawn
        // before that member is destroyed.
        SetDialogService(nullptr);
        TPathUtilities::SetApplicationFolder(QString());
    }

    bool Ok = false;
    // Null when Ok is false.
    std::unique_ptr<TfrmMain> Window;

private:
    QString FFolder;
    TScriptedDialogService FDialogs;
};

// One layout read, checked and applied to the window, with the shares sized and the
// window laid out. Argument: 0 the default template, 1 every panel elsewhere.
void BM_LoadLayout(benchmark::State& state)
{
    TBenchWindow bench;
    if (!bench.Ok) {
        state.SkipWithError("no settings store");
        return;
    }
    // The layout being timed; the loop loads the opposite one before each pass. With argument 0
    // the default is timed and the scattered layout is the untimed start.
    const QByteArray text = state.range(0) == 0 ? TWorkspaceMngr::DefaultWorkspaceText() : ElsewhereLayout;
    TDockManager& dock = *bench.Window->DockManager();
    for (auto _ : state) {
        // Back to the other arrangement first, so each load moves every panel.
        state.PauseTiming();
        dock.LoadFromText(state.range(0) == 0 ? ElsewhereLayout : TWorkspaceMngr::DefaultWorkspaceText());
        // Leftover events of the untimed load are handled while the clock is stopped, so that they
        // don't count towards the timed one.
        QApplication::processEvents();
        state.ResumeTiming();
        if (!dock.LoadFromText(text)) {
            // After SkipWithError the loop has to be left by hand; going on would measure a layout
            // that wasn't applied.
            state.SkipWithError("the layout was refused");
            break;
        }
        dock.ApplyShares();
        // Handles the layout and paint events that the load has posted, so they count as part of
        // its cost.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_LoadLayout)->Arg(0)->Arg(1)->ArgName("elsewhere")->Unit(benchmark::kMillisecond);

// The live window walked back into a layout file's text.
void BM_SaveLayout(benchmark::State& state)
{
    TBenchWindow bench;
    if (!bench.Ok) {
        state.SkipWithError("no settings store");
        return;
    }
    TDockManager& dock = *bench.Window->DockManager();
    // The arrangement is loaded and settled once. Saving is then repeated on an unchanged window,
    // so each pass walks the same panels.
    dock.LoadFromText(state.range(0) == 0 ? TWorkspaceMngr::DefaultWorkspaceText() : ElsewhereLayout);
    dock.ApplyShares();
    QApplication::processEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(dock.SaveToText());
}
BENCHMARK(BM_SaveLayout)->Arg(0)->Arg(1)->ArgName("elsewhere")->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto
