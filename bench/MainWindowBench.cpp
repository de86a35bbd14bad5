/*
 * Times five things in the main window: a whole start and shut-down, a status bar refresh,
 * building and translating the commands, updating them all, and opening the Edit menu. The helpers
 * at the top write pictures, icons, language files and a theme library, and one of them prepares
 * an application folder with its settings store. The application folder, settings store, dialog
 * service, subject manager and language are shared by the whole process, so a benchmark sets those
 * it needs before its loop and resets them after it. The last two benchmarks share a fixture class
 * that does this in its constructor and destructor.
 */
#include "Formats/MultiImageIO.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "MainWindow/MainMenus.h"
#include "MainWindow/StatusBarManager.h"
#include "Model/ObserverBase.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Platform/GPBitmap.h"
#include "Platform/PngCodec.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/IniFile.h"
#include "Services/Core/Language.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/ComponentRegistry.h"
#include "Services/Widgets/ThemeManager.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <benchmark/benchmark.h>

namespace velto {

namespace {

QByteArray Png(int size, uint32_t argb)
{
    TGPBitmap bitmap(size, size);
    bitmap.Fill(argb);
    QByteArray png;
    TPngCodec::Encode(bitmap, png);
    return png;
}

// An icon file with one PNG-compressed image.
QByteArray IcoFile(int size, uint32_t argb)
{
    const QByteArray png = Png(size, argb);
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, while icon files are little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    // A 6-byte header and one 16-byte directory entry, so the picture starts at offset 22. Width
    // and height have one byte each; a size of 256 is stored as 0, which the icon format reads as
    // 256.
    out << quint16(0) << quint16(1) << quint16(1) << quint8(size & 0xFF) << quint8(size & 0xFF) << quint8(0)
        << quint8(0) << quint16(1) << quint16(32) << quint32(png.size()) << quint32(22);
    // Appended directly, because streaming a QByteArray would put its length in front of the data.
    ico.append(png);
    return ico;
}

// A language file of about 2000 keys over the program's form sections.
void WriteLanguageFile(const QString& path)
{
    QByteArray text;
    const char* sections[] = {"frmMain", "MSG", "frmHistory", "frmLayers", "frmColors", "frmTools", "frmOptions"};
    for (const char* section : sections) {
        text += "[" + QByteArray(section) + "]\r\n";
        // Seven sections of 290 keys make 2,030.
        for (int key = 0; key < 290; ++key)
            text += "Key" + QByteArray::number(key) + "=Translated text number " + QByteArray::number(key) + "\r\n";
    }
    QFileInfo(path).dir().mkpath(".");
    test::WriteAll(path, text);
}

// A theme library holding every picture of the theme's lists, built with mingw-w64;
// false when its tools are missing.
bool WriteTheme(const QString& folder, const QString& name)
{
    const QString work = test::NewTempFolder();
    QString script;
    QSet<QString> done;
    const TThemeList lists[] = {TThemeList::tlToolbar, TThemeList::tlTools, TThemeList::tlPanels,
                                TThemeList::tlSmallToolbar, TThemeList::tlFormImages};
    for (TThemeList which : lists)
        for (const QString& resource : TThemeManager::Names(which)) {
            // A name may occur in more than one list, but the library can hold it only once as a
            // resource of this type.
            if (done.contains(resource))
                continue;
            done.insert(resource);
            const QString file = work + "/" + resource + ".png";
            // The name is already in the set here, so the count starts at 1 and each picture gets
            // a colour of its own.
            test::WriteAll(file, Png(16, 0xFF204080u + uint32_t(done.size())));
            script += "LANGUAGE 0, 0\n\"" + resource + "\" RCDATA \"" + file + "\"\n";
        }
    const QString ico = work + "/theme.ico";
    test::WriteAll(ico, IcoFile(16, 0xFF3366CCu));
    // Every icon name refers to the same small file; only the names have to exist.
    for (const QString& icon : TThemeManager::IconNames())
        script += "LANGUAGE 0, 0\n\"" + icon + "\" ICON \"" + ico + "\"\n";
    const QString dll = test::BuildResourceDll(work, name, script, true);
    if (dll.isEmpty())
        return false;
    QDir(folder).mkpath(".");
    const QString target = folder + "/" + name + ".dll";
    // QFile::copy does not overwrite, so a theme left from before must go first.
    QFile::remove(target);
    return QFile::copy(dll, target);
}

// A fresh application folder with a settings store that says the language is chosen
// (no first-start question); "full" adds a large language file and a theme.
bool PrepareFolder(const QString& appFolder, bool full)
{
    // The application folder is set before the path getters are called, because the two folders
    // they return are deleted with all their contents.
    TPathUtilities::SetApplicationFolder(appFolder);
    QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
    QDir(TPathUtilities::GetDataFolder()).removeRecursively();
    CloseSettingsStore();
    if (!OpenSettingsStore())
        return false;
    if (full) {
        WriteLanguageFile(TPathUtilities::GetLanguagePath() + "/Bench.lng");
        SettingsStore()->WriteString("Global", "LanguageFile", "Bench.lng");
        if (!WriteTheme(TPathUtilities::GetThemePath(), "Bench"))
            return false;
        SettingsStore()->WriteString("Global", "Theme", "Bench");
    }
    // Language and theme are named in the store before it is written out, and their files already
    // exist by then. A false result means the store did not open, the theme was not built or the
    // settings were not saved.
    return SettingsStore()->UpdateFile();
}

// One start in the process, from the window's creation through its first activation and
// back through shut-down. Arguments: data folder (0 empty, 1 full), icons named.
void BM_StartAndShutDown(benchmark::State& state)
{
    const bool full = state.range(0) != 0;
    const int icons = int(state.range(1));
    const QString appFolder = test::NewTempFolder();
    if (!PrepareFolder(appFolder, full)) {
        state.SkipWithError("the data folder could not be prepared (mingw-w64 missing?)");
        return;
    }
    QStringList params;
    // The icons are written ahead of the loop, so a start is timed with opening them but not with
    // making them.
    for (int i = 0; i < icons; ++i) {
        const QString name = appFolder + QStringLiteral("/icon%1.ico").arg(i);
        test::WriteAll(name, IcoFile(32, 0xFF000000u + uint32_t(i * 4099)));
        params.append(name);
    }
    TScriptedDialogService dialogs;
    // The service is a local object handed over by pointer, so it is taken out again after the
    // loop, before it goes out of scope.
    SetDialogService(&dialogs);
    for (auto _ : state) {
        // The first pass uses the store opened by PrepareFolder; a later pass opens it again if
        // the shut-down before it left none.
        if (!SettingsStore() && !OpenSettingsStore()) {
            state.SkipWithError("no settings store");
            break;
        }
        TStartParams start;
        start.Params = params;
        start.WorkingFolder = appFolder;
        TfrmMain window(start);
        window.CreatePanels();
        // The first run's language dialog waits for a person; it is not timed.
        window.Catalogue().Connect("actSelectLanguage", [] {});
        // The empty handler must be connected before this call, or the language dialog could stop
        // the run.
        window.FirstActivation();
        QApplication::processEvents();
        // The second round handles work that the first one queued.
        QApplication::processEvents();
        window.close();
    }
    SetDialogService(nullptr);
    CloseSettingsStore();
    TPathUtilities::SetApplicationFolder(QString());
}
BENCHMARK(BM_StartAndShutDown)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 20})
    ->ArgNames({"full", "icons"})
    ->Unit(benchmark::kMillisecond);

// The status bar's refresh: one coordinate notification as a pointer move sends it.
void BM_StatusBarRefresh(benchmark::State& state)
{
    TSubjectManager subjects;
    TSubjectManager* old = SubjectMngr;
    // The replacement is in place before the status bar manager is built. The inner block destroys
    // bar and manager while it is still the current one; only then does the old pointer return.
    SubjectMngr = &subjects;
    {
        QStatusBar bar;
        bar.resize(400, 22);
        bar.show();
        TStatusBarManager manager;
        manager.SetBar(&bar);
        const TPngImageList images = TThemeManager::BuiltInList(TThemeList::tlSmallToolbar);
        manager.SetImages(&images);
        auto& subject = *subjects.FCoordinateChanged;
        int i = 0;
        for (auto _ : state) {
            // The point moves along a row of 1024 and then down one, so i = 1025 gives (1, 1).
            // Each notification therefore carries a different position from the one before.
            subject.SetStop(TPoint{i % 1024, (i / 1024) % 1024});
            subject.Notify();
            ++i;
        }
        state.SetItemsProcessed(state.iterations());
    }
    SubjectMngr = old;
}
BENCHMARK(BM_StatusBarRefresh)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// A language file of about 2000 keys whose main-window part names every command's
// caption and hint and the menus, as a full translation does.
void WriteCommandLanguageFile(const QString& path)
{
    QByteArray text = "[frmMain]\r\n";
    for (const TCommandRow& row : TCommandCatalogue::Rows()) {
        // Each command contributes two keys, built from the same row names the catalogue uses, so
        // the file follows the command table when that changes.
        text += QByteArray(row.Name) + ".Caption=Befehl " + row.Name + "\r\n";
        text += QByteArray(row.Name) + ".Hint=Hinweis zu " + row.Name + "\r\n";
    }
    text += "[Menu]\r\n";
    for (int menu = 0; menu < 30; ++menu)
        for (int item = 0; item < 20; ++item)
            text += QByteArray::number(menu) + "-" + QByteArray::number(item) + ".Menu=Eintrag " +
                    QByteArray::number(item) + "\r\n";
    text += "[MSG]\r\n";
    // With the 600 menu texts above, these messages make 1,626 keys; the commands supply the rest.
    for (int key = 0; key < 1026; ++key)
        text += "msgKey" + QByteArray::number(key) + "=Meldung " + QByteArray::number(key) + "\r\n";
    QFileInfo(path).dir().mkpath(".");
    test::WriteAll(path, text);
}

// Builds the catalogue, the menu bar and the tool bar of a main window and translates
// them with a 2000-key language file.
void BM_BuildAndTranslateCommands(benchmark::State& state)
{
    const QString folder = test::NewTempFolder();
    const QString language = folder + "/Bench.lng";
    WriteCommandLanguageFile(language);
    Lang.SetFileName(language);
    for (auto _ : state) {
        QMainWindow window;
        // The same name as the [frmMain] section that holds the command texts in the language
        // file.
        window.setObjectName(QStringLiteral("frmMain"));
        // The window owns the tool bar and deletes it at the end of each pass.
        auto* bar = new QToolBar(QStringLiteral("ToolBar"), &window);
        window.addToolBar(bar);
        TComponentRegistry registry;
        TCommandCatalogue catalogue(&window, registry);
        const TMainMenus menus = BuildMainMenus(window, *bar, catalogue);
        // The bars are registered before the language is applied, since the form component gets at
        // them only through this registry.
        registry.AddActionManager(QStringLiteral("ActionManager1"), {menus.MenuBar, bar});
        catalogue.SetImages(TThemeManager::BuiltInList(TThemeList::tlToolbar));
        TFormComponent form(&window, &registry);
        Lang.ApplyLanguageToForm(form);
        benchmark::DoNotOptimize(menus.MenuBar);
    }
    Lang.SetFileName(QString());
}
BENCHMARK(BM_BuildAndTranslateCommands)->Unit(benchmark::kMillisecond);

// A main window with 20 open icons, the selected one holding a 1024 x 1024 selection.
class TBusyMainWindow {
public:
    // Each step runs only if the ones before it succeeded, and FReady keeps the result. After an
    // early failure there is no window at all, so callers must check Ready() first.
    TBusyMainWindow()
    {
        FAppFolder = test::NewTempFolder();
        FReady = PrepareFolder(FAppFolder, false);
        if (!FReady)
            return;
        SetDialogService(&FDialogs);
        TStartParams start;
        start.WorkingFolder = FAppFolder;
        FWindow = std::make_unique<TfrmMain>(start);
        FWindow->CreatePanels();
        FWindow->Catalogue().Connect("actSelectLanguage", [] {});
        FWindow->FirstActivation();
        QApplication::processEvents();
        for (int i = 0; i < 20 && FReady; ++i) {
            FReady = WinMngr && WinMngr->New(QStringLiteral("icon%1.ico").arg(i));
            if (!FReady)
                break;
            auto icon = std::make_unique<TVTIcon>();
            icon->AddNewImage(1024, 1024, bc32Bits);
            icon->Select(0);
            // Relies on New leaving the new window selected; otherwise the icon would replace the
            // image of another window.
            WinMngr->Selected()->SetImage(std::move(icon));
        }
        if (FReady) {
            // The selection is made once, in the document that is selected after the loop, and
            // covers its whole 1024 x 1024 image.
            TVTMultiImage* document = WinMngr->Selected()->GetImage();
            FReady = document && document->FSelection;
            if (FReady)
                document->FSelection->SelectAll(1024, 1024);
        }
        // Pending events are handled here so that they do not fall into the first timed pass.
        QApplication::processEvents();
    }
    // The window is closed and destroyed first, while the dialog service and the settings store it
    // may still use are in place. It is null when the folder could not be prepared.
    ~TBusyMainWindow()
    {
        if (FWindow)
            FWindow->close();
        FWindow.reset();
        SetDialogService(nullptr);
        CloseSettingsStore();
        TPathUtilities::SetApplicationFolder(QString());
    }
    bool Ready() const { return FReady; }
    // Valid only when Ready() is true, as the pointer is not checked.
    TfrmMain& Window() { return *FWindow; }

private:
    QString FAppFolder;
    TScriptedDialogService FDialogs;
    std::unique_ptr<TfrmMain> FWindow;
    bool FReady = false;
};

// One update of every command from a fresh snapshot.
void BM_CommandUpdateAll(benchmark::State& state)
{
    TBusyMainWindow busy;
    if (!busy.Ready()) {
        state.SkipWithError("the main window could not open its documents");
        return;
    }
    for (auto _ : state)
        busy.Window().Catalogue().UpdateAll();
}
BENCHMARK(BM_CommandUpdateAll)->Unit(benchmark::kMicrosecond);

// The Edit menu opened as a click opens it: the commands update, the menu shows, then
// closes again.
void BM_OpenEditMenu(benchmark::State& state)
{
    TBusyMainWindow busy;
    if (!busy.Ready()) {
        state.SkipWithError("the main window could not open its documents");
        return;
    }
    // The menu is found by position, counting from 0, so it must stay second in the menu bar for
    // this to time the Edit menu.
    QMenu* edit = busy.Window().Menus().MenuBar->actions().at(1)->menu();
    for (auto _ : state) {
        // popup returns at once, unlike exec, so the events must be processed for the menu to be
        // shown before it is hidden.
        edit->popup(QPoint(10, 30));
        QApplication::processEvents();
        edit->hide();
    }
}
BENCHMARK(BM_OpenEditMenu)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace velto
