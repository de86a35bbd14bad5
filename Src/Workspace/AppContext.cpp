/*
 * Builds the program's managers one after another and publishes each through its global as soon as
 * it exists, so a later one can use those before it. The destructor takes them down again,
 * clearing pointers before the objects behind them go. Shut-down steps are a separate list: the
 * destructor does not run them, so RunShutdownSteps has to be called on its own.
 */
#include "Workspace/AppContext.h"

#include "Formats/Exporters.h"
#include "Formats/ExtractSeam.h"
#include "Formats/IOManager.h"
#include "Model/DataType.h"
#include "Model/ObserverBase.h"
#include "Services/Core/Settings.h"
#include "Services/Widgets/FormQuestion.h"
#include "Services/Widgets/RecentFileManager.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/ClipboardManager.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FileRoadSeams.h"
#include "Workspace/ImageManager.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/MarchingAnts.h"
#include "Workspace/SelectionManager.h"
#include "Workspace/WindowManager.h"

namespace velto {

TApplicationContext* AppContext = nullptr;

TApplicationContext::TApplicationContext(IMainWindow& MainWindow) : FMainWindow(MainWindow)
{
    // Set before any manager is made, so code run by their constructors can reach the context,
    // though slots not yet assigned below are still null.
    AppContext = this;
    CreateGlobalSetting();
    FDataTypes = std::make_unique<TDataType>();
    DataTypeMngr = FDataTypes.get();
    FSubjects = std::make_unique<TSubjectManager>();
    SubjectMngr = FSubjects.get();
    FColors = std::make_unique<TColorMngr>();
    ColorMngr = FColors.get();
    // The hook reads the global at each call instead of capturing the manager, and answers
    // Transparent while there is none.
    SetExportBackgroundHook([] { return ColorMngr ? ColorMngr->BGColor() : TColorMngr::Transparent; });
    FWindowManager = std::make_unique<TWindowManager>(MainWindow.WorkSpace());
    WinMngr = FWindowManager.get();
    FRecentFiles = std::make_unique<TRecentFileManager>(std::make_unique<TRecentFilesSetting>());
    RecentFileMngr = FRecentFiles.get();
    FWindowSeam = std::make_unique<TWindowManagerSeam>(*FWindowManager);
    FFileRoad = std::make_unique<TWorkspaceFileRoad>();
    // The seams carry plain pointers to objects this context owns; the one file road object fills
    // four of the roles. Those objects must therefore outlive the file manager that receives them.
    TIOManagerSeams seams;
    seams.Windows = FWindowSeam.get();
    seams.History = FFileRoad.get();
    seams.RecentFiles = FFileRoad.get();
    seams.Cursor = FFileRoad.get();
    seams.Selection = FFileRoad.get();
    FExtraction = CreateExtraction();
    seams.Extraction = FExtraction.get();
    FIOManager = std::make_unique<TIOManager>(seams);
    IOMngr = FIOManager.get();
    TIOManager::SetShowQuestion(RunQuestionForm);
    FRecentFiles->OnSelected = [](const QString& FileName) {
        if (IOMngr)
            IOMngr->ProcessFile(FileName);
    };
    FSelections = std::make_unique<TSelectionManger>();
    // Inside this class the plain name SelMngr means the member slot, so the global needs the
    // namespace in front. The same holds for Ants and ImageMngr; managers without a slot here are
    // reached by their plain names.
    velto::SelMngr = FSelections.get();
    SelMngr = FSelections.get();
    // An existing painter is adopted and FAnts stays empty, which later tells the destructor that
    // the object is not its own.
    if (!velto::Ants) {
        FAnts = std::make_unique<TMarchingAnts>();
        velto::Ants = FAnts.get();
    }
    Ants = velto::Ants;
    FImages = std::make_unique<TImageManager>();
    velto::ImageMngr = FImages.get();
    ImageMngr = FImages.get();
    FClipboard = std::make_unique<TClipboardManager>();
    ClipboardMngr = FClipboard.get();
    FThemes = std::make_unique<TThemeManager>();
    ThemeMngr = FThemes.get();
}

// Numbers start at 1 and count up without reuse after a removal, so an old number cannot remove a
// newer step.
int TApplicationContext::AddShutdownStep(std::function<void()> Step)
{
    const int id = FNextShutdownStep++;
    FShutdownSteps.emplace_back(id, std::move(Step));
    return id;
}

void TApplicationContext::RemoveShutdownStep(int Id)
{
    std::erase_if(FShutdownSteps, [Id](const auto& Entry) { return Entry.first == Id; });
}

void TApplicationContext::RunShutdownSteps()
{
    // A step may remove itself or others while it runs.
    const auto steps = std::exchange(FShutdownSteps, {});
    // The member list is already empty here, so a removal made by a running step does not stop the
    // steps still waiting in this local list. A step added meanwhile waits for the next run.
    for (const auto& [id, step] : steps)
        if (step)
            step();
}

TApplicationContext::~TApplicationContext()
{
    // The windows close while every manager this context owns still exists, so their closing code
    // can still use them.
    FWindowManager->DestroyAll();
    ThemeMngr = nullptr;
    FThemes.reset();
    ClipboardMngr = nullptr;
    FClipboard.reset();
    ImageMngr = nullptr;
    velto::ImageMngr = nullptr;
    FImages.reset();
    Ants = nullptr;
    // The global is cleared only when it points to the context's own painter; one made elsewhere
    // stays in place.
    if (FAnts && velto::Ants == FAnts.get())
        velto::Ants = nullptr;
    FAnts.reset();
    SelMngr = nullptr;
    velto::SelMngr = nullptr;
    FSelections.reset();
    FRecentFiles->OnSelected = nullptr;
    TIOManager::SetShowQuestion(nullptr);
    IOMngr = nullptr;
    // The file manager goes before the extraction, the file road and the window seam, because it
    // was given pointers to them.
    FIOManager.reset();
    FExtraction.reset();
    FFileRoad.reset();
    FWindowSeam.reset();
    RecentFileMngr = nullptr;
    FRecentFiles.reset();
    WinMngr = nullptr;
    FWindowManager.reset();
    SetExportBackgroundHook(nullptr);
    ColorMngr = nullptr;
    FColors.reset();
    SubjectMngr = nullptr;
    FSubjects.reset();
    DataTypeMngr = nullptr;
    FDataTypes.reset();
    FreeGlobalSetting();
    AppContext = nullptr;
}

} // namespace velto
