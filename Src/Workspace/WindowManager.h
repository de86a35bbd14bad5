#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class QMdiArea;
class QMdiSubWindow;

namespace velto {

class IWindowListMenu;
class TfrmCanvas;
class TWindowSetting;
class TWindowTabs;

// The document type a window's tab and caption name: 0 layered image, 1 icon, 2 cursor,
// 3 animated cursor, 4 image strip, -1 none.
int DocumentKindOf(const TfrmCanvas& Wnd);

// The tab-strip picture of a window's document (into the tool-bar image list): image
// strip 69, animated cursor 24, cursor 2, icon 1, layered image 0; -1 without one.
int TabImageIndex(const TfrmCanvas& Wnd);

// A window's tab text: the file name of its full path, cut to 49 characters and "..."
// when longer than 50, with the type suffix and six blanks for the icon.
QString GetTabCaption(const TfrmCanvas& Wnd);

// The bounds the arrangements give window i of n in a parent of the given size.
QRect TileBounds(int Index, int Count, int ParentWidth, int ParentHeight);
QRect TileHorizBounds(int Index, int Count, int ParentWidth, int ParentHeight);
QRect TileVertBounds(int Index, int Count, int ParentWidth, int ParentHeight);

// The one owner of the list of open document windows and of the current window every
// command, tool and panel works on. The windows live in sub-windows of the main
// window's work space; in tab mode they fill it without a frame under a tab strip.
class TWindowManager : public QObject {
    Q_OBJECT
public:
    explicit TWindowManager(QMdiArea* Parent);
    ~TWindowManager() override;

    TfrmCanvas* Selected() const { return FSelected; }
    int GetCount() const { return int(WindowList.size()); }
    // None for an index outside the list.
    TfrmCanvas* GetWindow(int Index) const;
    int IndexOf(const TfrmCanvas* Wnd) const;
    int GetLastWindowNr() const { return WindowNo; }
    QMdiArea* Parent() const { return FParent; }

    // Opens a new empty window for a full path, or untitled when Name is empty. A window
    // that cannot be made leaves nothing behind; the counters stay advanced.
    bool New(const QString& Name);
    void Select(TfrmCanvas* Wnd);
    void SelectLastWindow();
    void Close(TfrmCanvas* Wnd);
    void CloseAll();
    // Called by a closing window.
    void Remove(TfrmCanvas* Wnd);
    // Frees every window without asking (the end of the program).
    void DestroyAll();
    void Rename(const QString& Name);

    void Cascade();
    void Tile();
    void TileHoriz();
    void TileVert();

    bool GetMaximized() const { return FMaximized; }
    void SetMaximized(bool Value);
    TWindowTabs* Tabs() const { return Tab; }
    void RefreshTab(TfrmCanvas* Wnd);
    void RefreshTabs();

    void RefreshCaption();
    // The main caption, and the Window menu's list refilled when there is one.
    void RefreshWindowMenu();
    // Replaces the Window menu's list of windows (none: no list) and fills it.
    void SetMenu(std::unique_ptr<IWindowListMenu> Value);
    IWindowListMenu* WindowMenu() const { return FWindowMenu.get(); }
    QString AddTypeName(const TfrmCanvas* Wnd, const QString& Caption) const;

    void SetColorOnAllWindows();
    void RefreshGrids();
    // Clears the tool painter of every canvas.
    void ResetPainters();
    // Re-renders every window whose selection holds floating pixels.
    void RefreshSelections();
    void RefreshAutoZoom();
    void HideAll();
    void ShowAll();
    void ApplyTheme();

    void MakeFloatingPanelsVisible();
    void HideVelto();
    void ShowVelto();

    // The cascade step of a sub-window: its title bar plus its upper border.
    static int CascadeStep(QMdiSubWindow& Sub);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetPosition(TfrmCanvas* Wnd);
    // Leaves tab mode and gives window i of n the bounds the rule gives it.
    void Arrange(QRect (*Bounds)(int Index, int Count, int ParentWidth, int ParentHeight));
    void Maximize();
    void Restore();
    void MaximizeWindow(TfrmCanvas* Wnd);
    void RestoreWindow(TfrmCanvas* Wnd);
    void FitTabWindows();
    void CreateTabs();
    void ShowTab();
    void HideTab();
    void TabChanged(int Index);
    void TabMiddleClicked(int Index);
    void TabHovered(int Index);
    void SubWindowActivated(QMdiSubWindow* Sub);
    void Activate();

    std::unique_ptr<TWindowSetting> Setting;
    std::unique_ptr<IWindowListMenu> FWindowMenu;
    std::vector<TfrmCanvas*> WindowList;
    TfrmCanvas* FSelected = nullptr;
    int WindowPos = 0;
    QMdiArea* FParent;
    TWindowTabs* Tab = nullptr;
    bool FMaximized = false;
    int WindowNo = 0;
    int ID = 1;
    bool FSelecting = false;
};

// The program's window manager while the application context exists.
extern TWindowManager* WinMngr;

} // namespace velto
