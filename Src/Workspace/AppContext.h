#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velto {

class IAdjustmentManager;
class ICursorManager;
class IDragManager;
class IExplorerPanel;
class IHistogramPanel;
class IImageManager;
class IInfoPanel;
class ILayerManager;
class IMainWindow;
class IMarchingAnts;
class TMarchingAnts;
class IPalettePanel;
class IPreviewPanel;
class IToolManager;
class IWindowSelectionManager;
class IExtraction;
class IWorkspaceManager;
class TClipboardManager;
class TColorMngr;
class TDataType;
class TImageManager;
class TIOManager;
class TRecentFileManager;
class TSelectionManger;
class TSubjectManager;
class TThemeManager;
class TWindowManager;
class TWindowManagerSeam;
class TWorkspaceFileRoad;

// The one owner of the program's single managers. Created after the settings store
// opened, it creates the global settings and then, in this order, the data-type
// manager, the subjects, the colour manager (installed as the exporters' background
// colour), the window manager (over the main window's work space), the document list
// of recent files (a chosen entry opens through the file road), the file road (with the
// registered extraction), the selection manager, the image and clipboard managers and the
// theme manager, and sets their globals. The marching ants are made before it, at program start, and it uses them
// while they exist. Managers of the layers above the workspace fill their slots when
// they exist; every slot may be empty. Freeing it closes the windows still open without
// asking, then frees the managers in reverse order, each global cleared before its
// object goes.
class TApplicationContext {
public:
    explicit TApplicationContext(IMainWindow& MainWindow);
    ~TApplicationContext();
    TApplicationContext(const TApplicationContext&) = delete;
    TApplicationContext& operator=(const TApplicationContext&) = delete;

    IMainWindow& MainWindow() const { return FMainWindow; }
    TWindowManager& WindowManager() const { return *FWindowManager; }
    TIOManager& IOManager() const { return *FIOManager; }

    IToolManager* ToolMngr = nullptr;
    ICursorManager* CursorMngr = nullptr;
    IWindowSelectionManager* SelMngr = nullptr;
    IMarchingAnts* Ants = nullptr;
    IDragManager* DragMngr = nullptr;
    ILayerManager* LayerMngr = nullptr;
    IPreviewPanel* Preview = nullptr;
    IWorkspaceManager* WorkspaceMngr = nullptr;
    IExplorerPanel* Explorer = nullptr;
    IHistogramPanel* Histogram = nullptr;
    IInfoPanel* Info = nullptr;
    IAdjustmentManager* AdjustMngr = nullptr;
    IPalettePanel* Palette = nullptr;
    IImageManager* ImageMngr = nullptr;

    // Steps the shut-down runs before anything else, in the order added (a running
    // batch job cancels, joins its workers and removes its staging folder). The number a
    // step gets removes it again.
    int AddShutdownStep(std::function<void()> Step);
    void RemoveShutdownStep(int Id);
    void RunShutdownSteps();

private:
    IMainWindow& FMainWindow;
    std::vector<std::pair<int, std::function<void()>>> FShutdownSteps;
    int FNextShutdownStep = 1;
    std::unique_ptr<TDataType> FDataTypes;
    std::unique_ptr<TSubjectManager> FSubjects;
    std::unique_ptr<TColorMngr> FColors;
    std::unique_ptr<TWindowManager> FWindowManager;
    std::unique_ptr<TRecentFileManager> FRecentFiles;
    std::unique_ptr<TWindowManagerSeam> FWindowSeam;
    std::unique_ptr<TWorkspaceFileRoad> FFileRoad;
    std::unique_ptr<IExtraction> FExtraction;
    std::unique_ptr<TIOManager> FIOManager;
    std::unique_ptr<TSelectionManger> FSelections;
    // The selection outline's painter, when no one else made the program's one.
    std::unique_ptr<TMarchingAnts> FAnts;
    std::unique_ptr<TImageManager> FImages;
    std::unique_ptr<TClipboardManager> FClipboard;
    std::unique_ptr<TThemeManager> FThemes;
};

// The context while it exists; none before and after.
extern TApplicationContext* AppContext;

} // namespace velto
