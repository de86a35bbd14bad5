/*
 * Times opening the Preferences dialog and accepting it unchanged, in a real main window. The
 * fixture first writes language and theme files into a temporary application folder, then opens
 * the settings, installs a scripted dialog service and starts the window, which needs all of these
 * in place. The benchmarks open the dialog through the command catalogue and reach it through the
 * global frmPreferences. Between iterations the dialog is closed and its pending deletion carried
 * out, so that the next opening builds it anew.
 */
#include "Formats/MultiImageIO.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "MainWindow/FormPreferences.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <memory>

namespace velto {

namespace {

// An installation with 30 languages, each with its flag, and 5 themes with their
// pictures, and a main window started over it.
class TPreferencesFixture {
public:
    TPreferencesFixture()
    {
        const QString appFolder = test::NewTempFolder();
        // Comes before the language and theme paths are asked for, so that the files land in the
        // temporary folder.
        TPathUtilities::SetApplicationFolder(appFolder);
        QDir().mkpath(TPathUtilities::GetLanguagePath());
        QImage flag(18, 12, QImage::Format_RGB32);
        for (int i = 0; i < 30; ++i) {
            // Pads the number to two digits: 7 gives Language07, with the .lng text and the .jpg
            // flag sharing that base name.
            const QString name =
                TPathUtilities::GetLanguagePath() + QStringLiteral("/Language%1").arg(i, 2, 10, QChar('0'));
            test::WriteAll(name + ".lng", QStringLiteral("[General]\r\nLanguageName=Language %1\r\n"
                                                         "LocalizedLanguageName=Nyelv %1\r\nVersion=1.0\r\n")
                                              .arg(i)
                                              .toUtf8());
            // Hues are 12 degrees apart, ending at 29 * 12 = 348, so the flags differ in colour
            // and stay within the valid range below 360.
            flag.fill(QColor::fromHsv(i * 12, 200, 220));
            flag.save(name + ".jpg", "JPEG");
        }
        QDir().mkpath(TPathUtilities::GetThemePath());
        QImage picture(240, 80, QImage::Format_RGB32);
        for (int i = 0; i < 5; ++i) {
            const QString name = TPathUtilities::GetThemePath() + QStringLiteral("/Theme%1").arg(i);
            // MZ is the signature at the start of a Windows executable; these files hold nothing
            // more.
            test::WriteAll(name + "Dark.dll", "MZ");
            test::WriteAll(name + "Light.dll", "MZ");
            picture.fill(QColor::fromHsv(i * 60, 120, 200));
            picture.save(name + ".png", "PNG");
        }
        OpenSettingsStore();
        // Installed before the window exists, so that dialogs requested during start-up already go
        // to the scripted service.
        SetDialogService(&FDialogs);
        TStartParams start;
        start.WorkingFolder = appFolder;
        FWindow = std::make_unique<TfrmMain>(start);
        FWindow->CreatePanels();
        // The first run's language question and the welcome window wait for a person.
        FWindow->Catalogue().Connect("actSelectLanguage", [] {});
        FWindow->Catalogue().Connect("actTip", [] {});
        FWindow->FirstActivation();
        QApplication::processEvents();
        // A second pass handles events that the first one may have queued.
        QApplication::processEvents();
    }
    ~TPreferencesFixture()
    {
        // The window goes first, while the dialog service, the settings and the application folder
        // are still set; the global pointer is then cleared before FDialogs is destroyed.
        FWindow.reset();
        SetDialogService(nullptr);
        CloseSettingsStore();
        TPathUtilities::SetApplicationFolder(QString());
    }

    TfrmMain& Window() const { return *FWindow; }

private:
    // Declared before FWindow, so it is destroyed after it.
    TScriptedDialogService FDialogs;
    std::unique_ptr<TfrmMain> FWindow;
};

// Closes the dialog if there is one and then delivers deferred deletions explicitly, because
// processEvents does not reliably handle them when no event loop is running.
void Dispose()
{
    if (frmPreferences)
        frmPreferences->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Options > Preferences... until the dialog shows: every page filled, 30 languages with
// their flags, 5 themes, the association rows.
void BM_OpenPreferences(benchmark::State& state)
{
    TPreferencesFixture fixture;
    for (auto _ : state) {
        fixture.Window().Catalogue().Execute("actPreferences");
        QApplication::processEvents();
        state.PauseTiming();
        // Checked while the clock is stopped; a dialog with missing languages would make the
        // timing meaningless.
        if (!frmPreferences || frmPreferences->lstLang->count() != 30)
            state.SkipWithError("the dialog did not list the 30 languages");
        Dispose();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPreferences)->Unit(benchmark::kMillisecond);

// OK without a change: every option written back and applied, the dialog closed.
void BM_PreferencesOkUnchanged(benchmark::State& state)
{
    TPreferencesFixture fixture;
    for (auto _ : state) {
        // Opening the dialog is preparation here, so the clock runs only from the click on OK.
        state.PauseTiming();
        fixture.Window().Catalogue().Execute("actPreferences");
        QApplication::processEvents();
        if (!frmPreferences) {
            state.SkipWithError("no dialog");
            // Leaves the loop, since the click below would go through a null pointer.
            break;
        }
        state.ResumeTiming();
        frmPreferences->btnOK->click();
        // Runs inside the timing, so destroying the closed dialog is part of the result.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_PreferencesOkUnchanged)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto
