/*
 * Times two operations on live windows: switching the language of a main window with ten
 * documents, and closing the update window while its request is unanswered. Each benchmark works
 * in its own application folder and, after its loop, resets the process-wide folder; the settings
 * store is closed and the web address restored by the one that changed it. Preparation stays
 * outside the figures, either ahead of the loop or while the timer is paused.
 */
#include "Formats/MultiImageIO.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/FormUpdate.h"
#include "Services/Widgets/LanguageManager.h"
#include "Support/LoopbackServer.h"
#include "Support/TestSupport.h"
#include "Workspace/WindowManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace velto {

namespace {

// A language file that names every form of the program's main window and panels with
// a few hundred keys each, as a translated file does.
QByteArray LanguageFile(const QByteArray& Name)
{
    QByteArray text = "[General]\r\nLanguageName=" + Name + "\r\nLocalizedLanguageName=" + Name + "\r\n";
    const char* sections[] = {"frmMain",    "MSG",     "frmHistory", "frmLayers",  "frmColors",    "frmTools",
                              "frmPalette", "frmInfo", "frmPreview", "frmBrushes", "frmGradients", "frmCanvas"};
    for (const char* section : sections) {
        // Twelve sections of 200 keys make 2400 entries. Name is part of each text, as in
        // Key7=First text 7, so two files share their keys but differ in every value.
        text += "[" + QByteArray(section) + "]\r\n";
        for (int key = 0; key < 200; ++key)
            text += "Key" + QByteArray::number(key) + "=" + Name + " text " + QByteArray::number(key) + "\r\n";
    }
    text += "[frmMain]\r\nactOpen.Caption=" + Name + " Open\r\n[MSG]\r\nmsgUntitled=" + Name + "-Untitled\r\n";
    return text;
}

// A language switch of the running program: every panel and ten document windows.
void BM_LanguageSwitch(benchmark::State& state)
{
    const QString appFolder = test::NewTempFolder();
    TPathUtilities::SetApplicationFolder(appFolder);
    QDir().mkpath(TPathUtilities::GetUserLanguagePath());
    test::WriteAll(TPathUtilities::GetUserLanguagePath() + "/First.lng", LanguageFile("First"));
    test::WriteAll(TPathUtilities::GetUserLanguagePath() + "/Second.lng", LanguageFile("Second"));
    QDir().mkpath(TPathUtilities::GetConfigFilePath());
    // Written before the store opens, so the window finds the update check and the tips already
    // turned off at its first activation.
    test::WriteAll(TPathUtilities::GetConfigFileName(), "[Global]\r\nUpdateOnStartup=0\r\nTipsOnStartup=0\r\n");
    if (!OpenSettingsStore()) {
        state.SkipWithError("no settings store");
        return;
    }
    TScriptedDialogService dialogs;
    {
        // The enclosing block ends the window's life before the settings store is closed and the
        // folder reset below.
        TStartParams start;
        start.WorkingFolder = appFolder;
        TfrmMain window(start);
        window.CreatePanels();
        window.FirstActivation();
        QApplication::processEvents();
        for (int i = 0; i < 10; ++i)
            WinMngr->New(QString());
        QApplication::processEvents();
        bool second = false;
        for (auto _ : state) {
            // The first pass applies Second.lng, the next First.lng, so a pass does not reapply
            // the language the previous one left in force.
            second = !second;
            LanguageMngr->ApplyLanguage(second ? QStringLiteral("Second.lng") : QStringLiteral("First.lng"));
        }
        window.close();
    }
    CloseSettingsStore();
    TPathUtilities::SetApplicationFolder(QString());
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond);

// Closing the update window while its check waits on a server that never answers: from
// the close to the window gone and its thread joined.
void BM_UpdateWindowClosedDuringSilentCheck(benchmark::State& state)
{
    const QString appFolder = test::NewTempFolder();
    TPathUtilities::SetApplicationFolder(appFolder);
    test::TLoopbackServer server;
    server.SetSilent(true);
    const QUrl original = TWebUtilities::GetBaseAddress();
    // Set before a window is created, because its check goes out without further prompting.
    TWebUtilities::SetBaseAddress(server.Base());
    for (auto _ : state) {
        state.PauseTiming();
        // An old entry would end the wait below before this window's own request has arrived.
        server.ClearLog();
        frmUpdate = CreateForm<TfrmUpdate>(nullptr);
        QElapsedTimer clock;
        clock.start();
        // Events are run in slices of up to 5 ms until the server has logged the request, so the
        // close falls in the middle of the check. Five seconds bound the wait.
        while (server.Log().isEmpty() && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
        frmUpdate->close();
        // No event loop runs here to carry out deferred deletions, so they are sent by hand;
        // without this the window's destruction would fall outside the timed part.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TWebUtilities::SetBaseAddress(original);
    TPathUtilities::SetApplicationFolder(QString());
}
// With a fixed count, the library does not add passes to fill its minimum time, each of which
// would also pay for untimed set-up.
BENCHMARK(BM_UpdateWindowClosedDuringSilentCheck)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

} // namespace velto
