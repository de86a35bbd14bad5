/*
 * Times the shortcut machinery on a live main window: delivering keys with and without a matching
 * command, filling the shortcut editor, checking one key for conflicts, and loading and saving
 * shortcut files. The benchmarks share one program object, created on first use, so a key or
 * command handler changed by one of them stays changed for the next unless it is put back. Window
 * set-up and the gathering of forms or sources happen before the timed loops.
 */
#include "MainWindow/ApplicationEvents.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/CommandForwards.h"
#include "MainWindow/FormMain.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/FormShortcuts.h"
#include "Services/Widgets/ScreenForms.h"
#include "Services/Widgets/ShortcutIO.h"
#include "Support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace velto {

namespace {

// The real main window with its panels, plus forms enough for 15 forms and at least 400
// actions, each extra action with a key of its own.
class TProgram {
public:
    TProgram()
    {
        const QString folder = test::NewTempFolder();
        // The folder is set, and old configuration and data are deleted, before the store opens,
        // so the window starts as on a first run.
        TPathUtilities::SetApplicationFolder(folder);
        QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
        QDir(TPathUtilities::GetDataFolder()).removeRecursively();
        OpenSettingsStore();
        // Registered before the window exists, so a dialog raised while it is being built already
        // goes to the scripted service.
        SetDialogService(&Dialogs);
        TStartParams start;
        start.WorkingFolder = folder;
        Window = std::make_unique<TfrmMain>(start);
        Window->CreatePanels();
        // The first run's language dialog and welcome window wait for a person.
        Window->Catalogue().Connect("actSelectLanguage", [] {});
        Window->Catalogue().Connect("actTip", [] {});
        Window->FirstActivation();
        QApplication::processEvents();
        // The second pass picks up events that handling the first batch may have queued.
        QApplication::processEvents();
        int actions = 0;
        for (QWidget* form : ShortcutForms(*Window))
            actions += int(TShortcutIO::FormActions(form).size());
        int forms = int(ScreenForms().Forms().size());
        // Both limits must be met before the padding stops. From 9 forms and 310 actions, six
        // forms are added: three would bring the actions to 400, but the forms only reach 15 with
        // the sixth.
        for (int f = 0; forms < 15 || actions < 400; ++f, ++forms) {
            auto form = std::make_unique<TfrmBase>(QStringLiteral("frmExtra%1").arg(f));
            for (int a = 0; a < 30; ++a, ++actions) {
                // The form is the action's parent and deletes it, so clearing Extra also frees the
                // added actions.
                auto* action = new QAction(form.get());
                action->setObjectName(QStringLiteral("actExtra%1").arg(a));
                form->Components().Add(action);
                SetActionShortCut(action, ShortCutFromKey(Qt::Key_F1 + a % 24, Qt::AltModifier | Qt::ShiftModifier));
            }
            Extra.push_back(std::move(form));
        }
        Actions = actions;
    }
    ~TProgram()
    {
        // The forms and the window go first, while the settings store is open and the dialog
        // service registered, because their destructors may still use either.
        Extra.clear();
        Window.reset();
        CloseSettingsStore();
        SetDialogService(nullptr);
    }
    TScriptedDialogService Dialogs;
    std::unique_ptr<TfrmMain> Window;
    std::vector<std::unique_ptr<TfrmBase>> Extra;
    int Actions = 0;
};

TProgram& Program()
{
    static TProgram program;
    return program;
}

// A key press as a widget gets it, through the application's filters.
void Press(QWidget* Target, int Key, Qt::KeyboardModifiers Modifiers)
{
    QKeyEvent press(QEvent::KeyPress, Key, Modifiers);
    // sendEvent returns only after the event has been handled, so the event can live on the stack
    // and the caller's timing covers the handling.
    QApplication::sendEvent(Target, &press);
}

void BM_KeyNoCommandHolds(benchmark::State& state)
{
    TProgram& program = Program();
    QWidget* target = program.Window->WorkSpace();
    for (auto _ : state)
        Press(target, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    // Read after the loop, so the counters describe the program the key was tried against without
    // adding to the time.
    state.counters["forms"] = double(ScreenForms().Forms().size());
    state.counters["actions"] = program.Actions;
}
BENCHMARK(BM_KeyNoCommandHolds)->Unit(benchmark::kMicrosecond);

void BM_HeldKeyUntilItsCommandRuns(benchmark::State& state)
{
    TProgram& program = Program();
    int runs = 0;
    program.Window->Catalogue().Connect("actNewIcon", [&runs] { ++runs; });
    QWidget* target = program.Window->WorkSpace();
    for (auto _ : state)
        Press(target, Qt::Key_N, Qt::ControlModifier);
    // One key must give exactly one run; a missed or a doubled command makes the counts differ and
    // voids the figure.
    if (runs != int(state.iterations()))
        state.SkipWithError("the command did not run on every key");
}
BENCHMARK(BM_HeldKeyUntilItsCommandRuns)->Unit(benchmark::kMicrosecond);

void BM_FillTheEditor(benchmark::State& state)
{
    TProgram& program = Program();
    const TShortcutSources sources = ShortcutSources(*program.Window);
    QTableWidget grid;
    // Declared after the grid, the editor is destroyed before its parent, which therefore does not
    // try to delete a stack object.
    THotKey edit(grid.viewport());
    for (auto _ : state) {
        // The extension is built and destroyed in each pass, so the figure holds both; the sources
        // are gathered once, outside it.
        TGridExtension extension(&grid, &edit, sources);
        benchmark::DoNotOptimize(extension.Items().size());
    }
}
BENCHMARK(BM_FillTheEditor)->Unit(benchmark::kMillisecond);

void BM_OneConflictCheck(benchmark::State& state)
{
    TProgram& program = Program();
    TScriptedDialogService dialogs;
    QTableWidget grid;
    THotKey edit(grid.viewport());
    TGridExtension extension(&grid, &edit, ShortcutSources(*program.Window));
    grid.setCurrentCell(2, 1);
    // A free key: the check walks every row of every group.
    const TShortCut free = ShortCutFromKey(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    for (auto _ : state) {
        edit.SetHotKey(free);
        state.PauseTiming();
        // Clearing the key while the timer is stopped makes the next SetHotKey(free) a change
        // again; otherwise the second pass would set a key that is already there.
        edit.SetHotKey(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OneConflictCheck)->Unit(benchmark::kMicrosecond);

void BM_LoadAndSaveTheProgramsShortcuts(benchmark::State& state)
{
    TProgram& program = Program();
    const QString file = test::NewTempFolder() + "/Bench.key";
    const std::vector<QWidget*> forms = ShortcutForms(*program.Window);
    // This save creates the file, so the first Load in the loop has something to read.
    TShortcutIO(file, forms).Save();
    for (auto _ : state) {
        TShortcutIO io(file, forms);
        // A failed Load skips the Save, so a file that could not be read is not written over in
        // that pass.
        if (!io.Load() || !io.Save())
            state.SkipWithError("the shortcut file could not be loaded or saved");
    }
}
BENCHMARK(BM_LoadAndSaveTheProgramsShortcuts)->Unit(benchmark::kMillisecond);

// A save after the user changed a key: the file is written through a temporary file,
// whose commit waits for the disk.
void BM_SaveAChangedShortcut(benchmark::State& state)
{
    TProgram& program = Program();
    const QString file = test::NewTempFolder() + "/Bench.key";
    const std::vector<QWidget*> forms = ShortcutForms(*program.Window);
    QAction* action = program.Window->Action("actClose");
    const TShortCut kept = ActionShortCut(action);
    bool flip = false;
    for (auto _ : state) {
        // The first pass sets Alt+F12, the second the kept key, and so on, so successive saves
        // have different shortcuts to write.
        flip = !flip;
        SetActionShortCut(action, flip ? ShortCutFromKey(Qt::Key_F12, Qt::AltModifier) : kept);
        if (!TShortcutIO(file, forms).Save())
            state.SkipWithError("the shortcut file could not be saved");
    }
    // An odd number of passes ends on Alt+F12. The program is shared, so the original key is put
    // back for later benchmarks.
    SetActionShortCut(action, kept);
}
BENCHMARK(BM_SaveAChangedShortcut)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto
