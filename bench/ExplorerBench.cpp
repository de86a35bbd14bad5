// The Explorer panel and the drag routes in the real main window, offscreen: a folder
// switch while a fill of large pictures runs (the user-interface time of the switch),
// the file menu's enabling over 5,000 selected items, a 4000 x 3000 JPEG dropped as
// floating pixels on a 256 x 256 frame, and a side-bar frame dropped into a layered
// image of 10 layers of 1024 x 1024. The fixtures are built once in the temporary
// folder ("velto-explorer-bench"); the JPEG is the one to give `convert -resize 256x256`.
#include "Batch/FileRoadExtraction.h"
#include "Batch/Widgets/BatchWindowCommands.h"
#include "Batch/Widgets/DragManager.h"
#include "Batch/Widgets/FormExplorer.h"
#include "Formats/MultiImageIO.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "Model/ObserverBase.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace velto {

namespace {

QString Folder(const QString& Name)
{
    const QString folder = QDir::tempPath() + "/velto-explorer-bench/" + Name;
    QDir().mkpath(folder);
    return folder;
}

// Large noisy pictures, slow to decode: the fill is still running when the folder changes.
QString PictureFolder(const QString& Name, int Count)
{
    const QString folder = Folder(Name);
    for (int i = 0; i < Count; ++i) {
        const QString file = folder + QString("/p%1.png").arg(i, 4, 10, QChar('0'));
        if (QFile::exists(file))
            continue;
        QImage image(1000, 800, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = 0xFF000000u | uint32_t((x * 2654435761u) ^ (y * 40503u) ^ uint32_t(i * 7919));
        }
        image.save(file, "PNG", 100);
    }
    return folder;
}

QString Jpeg()
{
    const QString file = Folder("jpeg") + "/photo.jpg";
    if (!QFile::exists(file)) {
        QImage image(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = 0xFF000000u | uint32_t((x / 16) << 16 | (y / 12) << 8 | ((x + y) & 0xFF));
        }
        image.save(file, "JPEG", 90);
    }
    return file;
}

// The program's main window with the Explorer shown, over a fresh application folder.
class TBenchWindow {
public:
    explicit TBenchWindow(const QString& ExplorerPath)
    {
        FFolder = FTemp.path();
        TPathUtilities::SetApplicationFolder(FFolder);
        SetDialogService(&FDialogs);
        RegisterDocumentFormats();
        RegisterFileRoadExtraction();
        TIniFile file(TPathUtilities::GetConfigFileName());
        file.WriteString("FormExplorer", "Path", ExplorerPath);
        file.SaveToFile(TPathUtilities::GetConfigFileName());
        Ok = OpenSettingsStore();
        if (!Ok)
            return;
        TStartParams start;
        start.WorkingFolder = FFolder;
        Window = std::make_unique<TfrmMain>(start);
        Window->Catalogue().Connect("actSelectLanguage", [] {});
        Window->Catalogue().Connect("actTip", [] {});
        ConnectBatchWindowCommands(Window->Catalogue(), *Window);
        Window->CreatePanels();
        Window->FirstActivation();
        QApplication::processEvents();
        Window->Catalogue().Execute("actPanelExplorer");
        QApplication::processEvents();
        Explorer = frmExplorer;
        Ok = Explorer && Explorer->isVisible();
    }
    ~TBenchWindow()
    {
        Window.reset();
        CloseSettingsStore();
        SetDialogService(nullptr);
        TPathUtilities::SetApplicationFolder(QString());
    }
    TfrmCanvas* Open(std::unique_ptr<TVTMultiImage> Doc)
    {
        if (!WinMngr->New(QString()))
            return nullptr;
        TfrmCanvas* window = WinMngr->Selected();
        window->SetImage(std::move(Doc));
        window->Render(true);
        // The panels follow the window once it holds its document.
        SubjectMngr->FWindowSelected->Notify();
        return window;
    }
    bool WaitCount(int Count)
    {
        QElapsedTimer timer;
        timer.start();
        while (Explorer->Files()->GetCount() < Count && timer.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return Explorer->Files()->GetCount() >= Count;
    }

    bool Ok = false;
    QTemporaryDir FTemp;
    QString FFolder;
    TScriptedDialogService FDialogs;
    std::unique_ptr<TfrmMain> Window;
    TfrmExplorer* Explorer = nullptr;
};

// From the tree's change to the new fill started, with a fill of large pictures running.
void BM_FolderSwitchDuringFill(benchmark::State& state)
{
    const QString first = PictureFolder("first", 40);
    const QString second = PictureFolder("second", 40);
    TBenchWindow bench(first);
    if (!bench.Ok || !bench.WaitCount(41)) {
        state.SkipWithError("the Explorer did not fill");
        return;
    }
    bool toSecond = true;
    for (auto _ : state) {
        state.PauseTiming();
        // Let the running fill decode a few pictures.
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 100)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
        bench.Explorer->SetPath(toSecond ? second : first);
        state.PauseTiming();
        toSecond = !toSecond;
        bench.WaitCount(41);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FolderSwitchDuringFill)->Unit(benchmark::kMillisecond)->Iterations(20);

// The file menu's enabling with 5,000 items of mixed types selected.
void BM_FilesMenuOver5000Selected(benchmark::State& state)
{
    TBenchWindow bench(Folder("empty"));
    if (!bench.Ok) {
        state.SkipWithError("no Explorer");
        return;
    }
    TGDIList* list = bench.Explorer->Files();
    bench.Explorer->StopShowContent();
    const TFileTypes types[] = {ftPng, ftIco, ftWin32Binary, ftCur, ftDirectory, ftJpg};
    for (int i = 0; i < 5000; ++i) {
        auto item = std::make_unique<TGDIListItemExplorer>(NextListItemId());
        item->FFileName = QString("/x/f%1").arg(i);
        item->FFileType = types[i % 6];
        TGDIListItem* added = item.get();
        list->AddBatch(std::move(item));
        list->Select(added);
    }
    for (auto _ : state)
        bench.Explorer->pmFilesPopup();
}
BENCHMARK(BM_FilesMenuOver5000Selected)->Unit(benchmark::kMillisecond);

// A 4000 x 3000 JPEG from the Explorer as floating pixels on a 256 x 256 frame.
void BM_ExplorerToSelectionJpeg(benchmark::State& state)
{
    const QString jpeg = Jpeg();
    TBenchWindow bench(QFileInfo(jpeg).absolutePath());
    if (!bench.Ok || !bench.WaitCount(2)) {
        state.SkipWithError("the Explorer did not fill");
        return;
    }
    Setting->PasteAction = TResizeAction::raResize;
    auto doc = std::make_unique<TVTIcon>();
    doc->AddNewImage(256, 256, bc32Bits);
    doc->Select(0);
    if (!bench.Open(std::move(doc))) {
        state.SkipWithError("no window");
        return;
    }
    TGDIList* list = bench.Explorer->Files();
    for (int i = 0; i < list->GetCount(); ++i)
        if (static_cast<TGDIListItemExplorer*>(list->GetItem(i))->FFileType == ftJpg)
            list->Select(list->GetItem(i));
    auto* drags = static_cast<TDragManager*>(AppContext->DragMngr);
    for (auto _ : state)
        drags->ExplorerToSelection();
}
BENCHMARK(BM_ExplorerToSelectionJpeg)->Unit(benchmark::kMillisecond);

// A 512 x 512 side-bar frame into a layered image of 10 layers of 1024 x 1024.
void BM_SidebarToSidebarTenLayers(benchmark::State& state)
{
    TBenchWindow bench(Folder("empty"));
    if (!bench.Ok) {
        state.SkipWithError("no Explorer");
        return;
    }
    auto icon = std::make_unique<TVTIcon>();
    icon->AddNewImage(512, 512, bc32Bits);
    icon->GetImage(0)->FBitmap.Fill(0xFF336699u);
    icon->Select(0);
    TfrmCanvas* source = bench.Open(std::move(icon));
    auto* drags = static_cast<TDragManager*>(AppContext->DragMngr);
    for (auto _ : state) {
        state.PauseTiming();
        auto layered = std::make_unique<TVTLayeredImage>();
        for (int i = 0; i < 10; ++i)
            layered->AddNewImage(1024, 1024, bc32Bits);
        layered->Select(0);
        TfrmCanvas* target = bench.Open(std::move(layered));
        state.ResumeTiming();
        drags->SidebarToSidebar(source->SideBar, target->SideBar);
        state.PauseTiming();
        if (target->GetImage()->GetImageCount() != 11) {
            const std::string why = QString("no layer was added (%1, current %2)")
                                        .arg(target->GetImage()->GetImageCount())
                                        .arg(WinMngr->Selected() == target)
                                        .toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        target->SetModified(false);
        target->close();
        QApplication::processEvents();
        WinMngr->Select(source);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SidebarToSidebarTenLayers)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

} // namespace velto

int main(int argc, char** argv)
{
    // Private folders, so a run touches none of the user's settings.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home.path() + "/run").toUtf8());
    qputenv("XDG_DATA_DIRS", VELTO_BUILD_SHARE);
    QDir(home.path()).mkpath("run");
    QFile::setPermissions(home.path() + "/run",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
