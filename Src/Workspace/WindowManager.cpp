/*
 * Keeps the list of open document windows and the current one, and switches them between free
 * sub-windows and a tab mode in which frameless windows fill the work space. Presses, tab changes
 * and sub-window activation lead to Select, which changes FSelected, informs menu and observers
 * and lets Activate bring the window forward; FSelecting refuses the calls this sets off in turn.
 * A tab's index is the window's index in WindowList, so New and Remove rebuild the strip through
 * CreateTabs. SetMaximized is the way into and out of tab mode, with the framed bounds kept in
 * FNormalBounds meanwhile.
 */
#include "Workspace/WindowManager.h"

#include "Model/Selection.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTMultiImage.h"
#include "Model/VTToolbar.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowTabs.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolTip>

#include <cmath>

namespace velto {

TWindowManager* WinMngr = nullptr;

namespace {

constexpr int WindowWidth = 660;
constexpr int WindowHeight = 600;
constexpr int CascadePlaces = 10;
constexpr int TabTextLimit = 50;

// Null without an application context or while that has no tool manager, so callers test the
// result and skip their tool steps.
IToolManager* Tools()
{
    return AppContext ? AppContext->ToolMngr : nullptr;
}

IMainWindow* MainWindow()
{
    return AppContext ? &AppContext->MainWindow() : nullptr;
}

QString FileNamePart(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

int DocumentKindOf(const TfrmCanvas& Wnd)
{
    const TVTMultiImage* doc = Wnd.GetImage();
    if (!doc)
        return -1;
    if (dynamic_cast<const TVTLayeredImage*>(doc))
        return 0;
    // Tested ahead of the icon: an object that passes both tests counts as a cursor, and swapping
    // the two would turn it into an icon.
    if (dynamic_cast<const TVTCursor*>(doc))
        return 2;
    if (dynamic_cast<const TVTIcon*>(doc))
        return 1;
    if (dynamic_cast<const TVTAni*>(doc))
        return 3;
    if (dynamic_cast<const TVTToolbar*>(doc))
        return 4;
    return -1;
}

int TabImageIndex(const TfrmCanvas& Wnd)
{
    switch (DocumentKindOf(Wnd)) {
    case 4:
        return 69;
    case 3:
        return 24;
    case 2:
        return 2;
    case 1:
        return 1;
    case 0:
        return 0;
    default:
        return -1;
    }
}

QString GetTabCaption(const TfrmCanvas& Wnd)
{
    QString text = FileNamePart(Wnd.GetCaptionHint());
    // The cut comes before the type suffix, so the suffix is never shortened. A name of 60
    // characters becomes 49 plus 3 dots, 52 in all; " (Icon)" and the six blanks bring it to 65.
    if (text.size() > TabTextLimit)
        text = text.left(TabTextLimit - 1) + QStringLiteral("...");
    if (WinMngr)
        text = WinMngr->AddTypeName(&Wnd, text);
    return text + QString(6, ' ');
}

// Columns are the square root of Count rounded to nearest, with an extra row when that rounded
// down, so there are always enough cells. Five windows: root 2.24, 2 columns, 3 rows; in a 900 by
// 600 parent each gets 450 by 200 and window 4 lands at (0, 400). Three windows: root 1.73 gives 2
// by 2 with one cell empty. The integer divisions can leave a few pixels free at the right and
// bottom.
QRect TileBounds(int Index, int Count, int ParentWidth, int ParentHeight)
{
    if (Count < 1)
        return {};
    const double root = std::sqrt(double(Count));
    const int columns = std::max(1, int(std::nearbyint(root)));
    const int rows = columns + (root > columns ? 1 : 0);
    const int width = ParentWidth / columns;
    const int height = ParentHeight / rows;
    return QRect(width * (Index % columns), height * (Index / columns), width, height);
}

// The height is rounded rather than cut, so the stack can miss or pass the parent's edge by a few
// pixels: three windows in a height of 500 get 167 each, start at 0, 167 and 334 and end at 501.
QRect TileHorizBounds(int Index, int Count, int ParentWidth, int ParentHeight)
{
    if (Count < 1)
        return {};
    const int height = int(std::nearbyint(double(ParentHeight) / Count));
    return QRect(0, height * Index, ParentWidth, height);
}

QRect TileVertBounds(int Index, int Count, int ParentWidth, int ParentHeight)
{
    if (Count < 1)
        return {};
    const int width = int(std::nearbyint(double(ParentWidth) / Count));
    return QRect(width * Index, 0, width, ParentHeight);
}

TWindowManager::TWindowManager(QMdiArea* Parent) : FParent(Parent)
{
    Setting = std::make_unique<TWindowSetting>();
    if (FParent) {
        FParent->setViewMode(QMdiArea::SubWindowView);
        FParent->setActivationOrder(QMdiArea::CreationOrder);
        connect(FParent, &QMdiArea::subWindowActivated, this, &TWindowManager::SubWindowActivated);
        FParent->viewport()->installEventFilter(this);
    }
    // A filter on the application sees presses on widgets at any depth, which one on the viewport
    // alone would not; eventFilter needs them to find the document window pressed.
    qApp->installEventFilter(this);
    // The pointer's colour readout reads the current canvas's rendered view.
    if (SubjectMngr)
        SubjectMngr->FCoordinateChanged->SetBackBufferSource(
            [this]() -> const TGPBitmap* { return FSelected ? FSelected->BackBuffer() : nullptr; });
    // FMaximized is still false here, so SetMaximized does not return early. With no window open
    // yet, CreateTabs keeps the new strip hidden.
    if (Setting->Maximized)
        SetMaximized(true);
}

TWindowManager::~TWindowManager()
{
    qApp->removeEventFilter(this);
    // The source set in the constructor captures this, so it has to be withdrawn before the
    // manager is gone.
    if (SubjectMngr)
        SubjectMngr->FCoordinateChanged->SetBackBufferSource(nullptr);
    if (FParent)
        FParent->viewport()->removeEventFilter(this);
    delete Tab;
}

TfrmCanvas* TWindowManager::GetWindow(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        return nullptr;
    return WindowList[size_t(Index)];
}

// Compares pointers without following them, so it also serves as a membership test: null or a
// window already removed gives -1.
int TWindowManager::IndexOf(const TfrmCanvas* Wnd) const
{
    const auto it = std::find(WindowList.begin(), WindowList.end(), Wnd);
    return it == WindowList.end() ? -1 : int(it - WindowList.begin());
}

int TWindowManager::CascadeStep(QMdiSubWindow& Sub)
{
    // The frame as the sub-window lays it out: window size minus its widget's size.
    if (QLayout* layout = Sub.layout())
        layout->activate();
    QWidget* content = Sub.widget();
    if (!content)
        return 0;
    // The height difference holds the title bar and both borders, the width difference two side
    // borders, so taking off half the width difference leaves title bar plus one border. A 660 by
    // 600 frame around 652 by 568 content: 32 - 8 / 2 = 28.
    const int vertical = Sub.height() - content->height();
    const int horizontal = Sub.width() - content->width();
    return vertical - horizontal / 2;
}

bool TWindowManager::New(const QString& Name)
{
    QMdiSubWindow* sub = nullptr;
    TfrmCanvas* wnd = nullptr;
    try {
        sub = new QMdiSubWindow;
        sub->setAttribute(Qt::WA_DeleteOnClose);
        wnd = CreateForm<TfrmCanvas>(sub);
        wnd->SetID(ID);
        ++ID;
        // Named windows count too, so after one opened file the first untitled window is number 2.
        ++WindowNo;
        if (!Name.isEmpty()) {
            wnd->setWindowTitle(FileNamePart(Name));
            wnd->SetCaptionHint(Name);
        } else {
            const QString untitled = Lang.ReadMessage(QStringLiteral("msgUntitled"), QStringLiteral("Untitled")) + '-' +
                                     QString::number(WindowNo);
            wnd->setWindowTitle(untitled);
            wnd->SetCaptionHint(untitled);
        }
        sub->setWidget(wnd);
        sub->setWindowTitle(wnd->windowTitle());
        connect(wnd, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
        connect(wnd, &QWidget::windowIconChanged, sub, &QWidget::setWindowIcon);
        connect(sub, &QMdiSubWindow::windowStateChanged, this, [this, sub](Qt::WindowStates, Qt::WindowStates state) {
            // The maximize button, the system menu's Maximize and a double click on
            // the title bar switch to tab mode instead.
            if (!state.testFlag(Qt::WindowMaximized))
                return;
            // Clearing the flag changes the state once more; that nested call finds no maximized
            // flag and returns at once. The switch itself is queued because it alters the flags of
            // the very sub-window whose state change is being handled.
            sub->setWindowState(state & ~Qt::WindowMaximized);
            QMetaObject::invokeMethod(
                this, [this] { SetMaximized(true); }, Qt::QueuedConnection);
        });
        wnd->AttachSubWindow();
        if (FParent)
            FParent->addSubWindow(sub);
        // Must come before Select, which treats a window missing from the list as no selection.
        WindowList.push_back(wnd);
        Select(wnd);
        // The class has a member named Setting as well, so the program-wide settings need the full
        // qualification here and below.
        if (::velto::Setting)
            wnd->SetWindowColor(::velto::Setting->WindowColor);
        SetPosition(wnd);
        if (IToolManager* tools = Tools())
            if (ITool* tool = tools->Tool())
                wnd->imgCanvas->Image()->setCursor(AppContext->CursorMngr
                                                       ? AppContext->CursorMngr->GetCursor(tool->Cursor())
                                                       : ScreenCursor(tool->Cursor()));
        if (FMaximized) {
            // SetPosition has already stored framed bounds, so a window opened in tab mode also
            // has a place to return to.
            MaximizeWindow(wnd);
            CreateTabs();
        }
        // Taken before show() and applied again after it, so that a placement made by the MDI area
        // while showing does not replace the cascade position.
        const QRect placed = sub->geometry();
        sub->show();
        wnd->show();
        if (FMaximized) {
            FitTabWindows();
        } else {
            sub->setGeometry(placed);
        }
        // The window is already FSelected, so this call only repeats activation and focus, now
        // that it is shown.
        Select(wnd);
        RefreshWindowMenu();
        return true;
    } catch (...) {
        if (wnd) {
            // The list and FSelected must let go of the window before its sub-window is deleted,
            // or they would keep a dangling pointer.
            WindowList.erase(std::remove(WindowList.begin(), WindowList.end(), wnd), WindowList.end());
            if (FSelected == wnd)
                FSelected = nullptr;
        }
        delete sub;
        return false;
    }
}

// Resizes first so that CascadeStep measures the frame at its final size, then moves. With a step
// of 28 the windows go to 0, 28, 56 and so on up to 252, and the eleventh starts at 0 again.
// FNormalBounds is what RestoreWindow later applies.
void TWindowManager::SetPosition(TfrmCanvas* Wnd)
{
    QMdiSubWindow* sub = Wnd->SubWindow();
    if (!sub)
        return;
    sub->resize(WindowWidth, WindowHeight);
    const int place = WindowPos * CascadeStep(*sub);
    sub->setGeometry(place, place, WindowWidth, WindowHeight);
    Wnd->FNormalBounds = sub->geometry();
    WindowPos = (WindowPos + 1) % CascadePlaces;
}

// Makes Wnd current; null or an unlisted window means none. The quick-mask comparison and the
// tool's Cancel run while FSelected is still the old window, so a running gesture ends where it
// began. Observers are notified only on a real change, but Activate and the focus step run even
// for the window already current. Calls arriving meanwhile from the tab strip or the MDI area are
// dropped by FSelecting.
void TWindowManager::Select(TfrmCanvas* Wnd)
{
    if (FSelecting)
        return;
    FSelecting = true;
    // A step that throws (an observer, the tool) must not leave every later Select refused.
    struct SelectingReset {
        bool& Flag;
        ~SelectingReset() { Flag = false; }
    } reset{FSelecting};
    if (Wnd != FSelected) {
        if (GetCount() > 1 && FSelected && Wnd && FSelected->GetQuickMaskMode() != Wnd->GetQuickMaskMode())
            if (IToolManager* tools = Tools())
                tools->UnselectQuickMask();
        if (IToolManager* tools = Tools())
            if (ITool* tool = tools->Tool())
                tool->Cancel();
        FSelected = IndexOf(Wnd) >= 0 ? Wnd : nullptr;
        if (Tab && FSelected)
            Tab->SetTabIndex(IndexOf(FSelected));
        RefreshWindowMenu();
        if (SubjectMngr)
            SubjectMngr->FWindowSelected->Notify();
    }
    Activate();
    if (FSelected)
        FSelected->FocusImage();
}

void TWindowManager::Activate()
{
    for (TfrmCanvas* wnd : WindowList) {
        const bool current = wnd == FSelected;
        wnd->StartAnts(current);
        // Without a workspace manager the local tool bar counts as shown.
        if (current)
            wnd->ShowLocalToolbar(!AppContext || !AppContext->WorkspaceMngr ||
                                  AppContext->WorkspaceMngr->LocalToolBarVisible());
        if (current)
            if (QMdiSubWindow* sub = wnd->SubWindow()) {
                // Asking first avoids a needless activation. The signal that setActiveSubWindow
                // can raise comes back to SubWindowActivated, which ignores it while FSelecting is
                // set.
                if (FParent && FParent->activeSubWindow() != sub)
                    FParent->setActiveSubWindow(sub);
                sub->raise();
            }
    }
}

void TWindowManager::SubWindowActivated(QMdiSubWindow* Sub)
{
    // Qt passes null when the area loses its active window; the current document is then kept.
    if (FSelecting || !Sub)
        return;
    for (TfrmCanvas* wnd : WindowList)
        if (wnd->SubWindow() == Sub && !wnd->GetIsClosing()) {
            Select(wnd);
            return;
        }
}

void TWindowManager::SelectLastWindow()
{
    if (!WindowList.empty())
        Select(WindowList.back());
}

void TWindowManager::Close(TfrmCanvas* Wnd)
{
    if (!Wnd || IndexOf(Wnd) < 0)
        return;
    // Closing can run Remove, which changes the list and FSelected. Wnd may be gone afterwards, so
    // the lines below look only at the list, the strip and the new FSelected.
    Wnd->close();
    if (WindowList.empty() && Tab)
        Tab->hide();
    if (FSelected)
        FSelected->show();
}

void TWindowManager::CloseAll()
{
    while (!WindowList.empty()) {
        const int before = GetCount();
        Close(FSelected ? FSelected : WindowList.back());
        // An unchanged count means the window stayed open, for instance because its close was
        // refused. Without this exit the loop would ask forever.
        if (GetCount() == before)
            return;
    }
}

void TWindowManager::Remove(TfrmCanvas* Wnd)
{
    TfrmCanvas* current = FSelected;
    WindowList.erase(std::remove(WindowList.begin(), WindowList.end(), Wnd), WindowList.end());
    if (WindowList.empty())
        WindowPos = 0;
    if (current == Wnd) {
        // Cleared before the next selection so that Select does not touch the closing window
        // through FSelected. With an empty list SelectLastWindow does nothing and the selection
        // stays null.
        FSelected = nullptr;
        SelectLastWindow();
    }
    // Needed even when the current window stays: with A, B, C open and C current at index 2,
    // removing A moves C to index 1.
    CreateTabs();
    RefreshWindowMenu();
}

void TWindowManager::DestroyAll()
{
    // Works on a copy with the members already emptied, so a window that calls back while being
    // destroyed finds nothing left to select or remove. Deleting a sub-window also frees the
    // canvas inside it; a canvas without one is deleted directly.
    const std::vector<TfrmCanvas*> windows = WindowList;
    WindowList.clear();
    FSelected = nullptr;
    for (TfrmCanvas* wnd : windows) {
        if (QMdiSubWindow* sub = wnd->SubWindow())
            delete sub;
        else
            delete wnd;
    }
}

void TWindowManager::Rename(const QString& Name)
{
    if (!FSelected)
        return;
    FSelected->SetCaptionHint(Name);
    // The sub-window's title follows through the windowTitleChanged connection made in New.
    FSelected->setWindowTitle(AddTypeName(FSelected, FileNamePart(Name)));
    if (FMaximized)
        CreateTabs();
    RefreshWindowMenu();
}

QString TWindowManager::AddTypeName(const TfrmCanvas* Wnd, const QString& Caption) const
{
    if (!Wnd || !::velto::Setting || !::velto::Setting->ShowTypeInTitle)
        return Caption;
    QString key;
    QString english;
    switch (DocumentKindOf(*Wnd)) {
    case 0:
        key = QStringLiteral("msgTypeImg"), english = QStringLiteral("Image");
        break;
    case 2:
        key = QStringLiteral("msgTypeCur"), english = QStringLiteral("Cursor");
        break;
    case 1:
        key = QStringLiteral("msgTypeIco"), english = QStringLiteral("Icon");
        break;
    case 3:
        key = QStringLiteral("msgTypeAni"), english = QStringLiteral("Animation");
        break;
    case 4:
        key = QStringLiteral("msgTypeBar"), english = QStringLiteral("ImageStrip");
        break;
    default:
        return Caption;
    }
    return Caption + QStringLiteral(" (") + Lang.ReadMessage(key, english) + ')';
}

void TWindowManager::RefreshCaption()
{
    IMainWindow* main = MainWindow();
    if (!main)
        return;
    if (!FSelected)
        main->SetCaption(QStringLiteral("Velto"));
    else
        main->SetCaption(FileNamePart(FSelected->GetCaptionHint()) + QStringLiteral(" - Velto"));
}

void TWindowManager::RefreshWindowMenu()
{
    RefreshCaption();
    if (FWindowMenu)
        FWindowMenu->Fill();
}

void TWindowManager::SetMenu(std::unique_ptr<IWindowListMenu> Value)
{
    FWindowMenu = std::move(Value);
    if (FWindowMenu)
        FWindowMenu->Fill();
}

void TWindowManager::Cascade()
{
    if (WindowList.empty())
        return;
    // Tab mode has to end first, since Restore puts the old bounds back and would undo the
    // cascade. Raising in list order leaves the last window on top, which is then selected.
    SetMaximized(false);
    WindowPos = 0;
    for (TfrmCanvas* wnd : WindowList) {
        SetPosition(wnd);
        if (QMdiSubWindow* sub = wnd->SubWindow())
            sub->raise();
    }
    SelectLastWindow();
}

void TWindowManager::Arrange(QRect (*Bounds)(int Index, int Count, int ParentWidth, int ParentHeight))
{
    if (WindowList.empty() || !FParent)
        return;
    // Leaving tab mode comes first because RestoreWindow sets its own geometry. The new bounds are
    // not stored here; MaximizeWindow records them on the next switch to tabs.
    SetMaximized(false);
    const QSize area = FParent->viewport()->size();
    for (int i = 0; i < GetCount(); ++i)
        if (QMdiSubWindow* sub = WindowList[size_t(i)]->SubWindow())
            sub->setGeometry(Bounds(i, GetCount(), area.width(), area.height()));
}

void TWindowManager::Tile()
{
    Arrange(TileBounds);
}

void TWindowManager::TileHoriz()
{
    Arrange(TileHorizBounds);
}

void TWindowManager::TileVert()
{
    Arrange(TileVertBounds);
}

void TWindowManager::SetMaximized(bool Value)
{
    // Returns only when flag and strip agree. If tab mode was requested without a parent, the flag
    // is true but Tab is null, and a repeated request still goes through.
    if (Value == FMaximized && (Value ? Tab != nullptr : Tab == nullptr))
        return;
    // Set before the switch because CreateTabs and FitTabWindows read it.
    FMaximized = Value;
    Setting->Maximized = Value;
    if (Value)
        Maximize();
    else
        Restore();
}

void TWindowManager::Maximize()
{
    if (!FParent)
        return;
    if (!Tab) {
        Tab = new TWindowTabs(FParent->viewport());
        Tab->SetFlat(true);
        Tab->OnRestoreClick = [this] {
            // The strip is freed by its own button: leave tab mode once the click is done.
            QMetaObject::invokeMethod(
                this, [this] { SetMaximized(false); }, Qt::QueuedConnection);
        };
        Tab->OnCloseClick = [this] {
            if (FSelected)
                FSelected->close();
        };
        Tab->OnChange = [this](int index) { TabChanged(index); };
        Tab->OnMiddleClick = [this](int index) { TabMiddleClicked(index); };
        Tab->OnHover = [this](int index, QPoint pos) {
            TabHovered(index);
            if (TfrmCanvas* wnd = GetWindow(index))
                QToolTip::showText(pos, wnd->GetCaptionHint(), Tab->Tab());
        };
        ApplyTheme();
    }
    HideAll();
    CreateTabs();
    for (TfrmCanvas* wnd : WindowList)
        MaximizeWindow(wnd);
    ShowAll();
    FitTabWindows();
    if (FSelected) {
        TfrmCanvas* current = FSelected;
        // Clearing FSelected makes Select see a change, so the tab index, menu and observers are
        // brought up to date although the document is the same.
        FSelected = nullptr;
        Select(current);
    }
}

void TWindowManager::MaximizeWindow(TfrmCanvas* Wnd)
{
    QMdiSubWindow* sub = Wnd->SubWindow();
    if (!sub)
        return;
    // Only a framed window has bounds worth keeping. One already frameless fills the work space,
    // and saving that size would lose the place to restore.
    if (!sub->windowFlags().testFlag(Qt::FramelessWindowHint))
        Wnd->FNormalBounds = sub->geometry();
    // Changing the flags hides the widget in Qt, so the callers show the sub-window afterwards.
    sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
}

void TWindowManager::FitTabWindows()
{
    if (!FParent || !FMaximized)
        return;
    const QSize area = FParent->viewport()->size();
    // A hidden strip takes no room. In an 800 by 600 area a visible strip 24 high leaves each
    // window 800 by 576 at y = 24.
    const int top = Tab && Tab->isVisible() ? Tab->height() : 0;
    if (Tab)
        Tab->setGeometry(0, 0, area.width(), Tab->height());
    for (TfrmCanvas* wnd : WindowList)
        if (QMdiSubWindow* sub = wnd->SubWindow())
            sub->setGeometry(0, top, area.width(), std::max(0, area.height() - top));
}

void TWindowManager::Restore()
{
    int index = -1;
    if (Tab) {
        // Read before the strip goes, since it names the window to select again. Tab is cleared at
        // once while the deletion waits for the event loop, so the steps below already see no
        // strip.
        index = Tab->GetTabIndex();
        Tab->deleteLater();
        Tab->hide();
        Tab = nullptr;
    }
    HideAll();
    for (TfrmCanvas* wnd : WindowList)
        RestoreWindow(wnd);
    ShowAll();
    if (TfrmCanvas* wnd = GetWindow(index)) {
        FSelected = nullptr;
        Select(wnd);
    }
}

void TWindowManager::RestoreWindow(TfrmCanvas* Wnd)
{
    QMdiSubWindow* sub = Wnd->SubWindow();
    if (!sub)
        return;
    sub->setWindowFlags(Qt::SubWindow);
    sub->setGeometry(Wnd->FNormalBounds);
}

void TWindowManager::CreateTabs()
{
    if (!Tab)
        return;
    if (FMaximized)
        ShowTab();
    else
        HideTab();
    if (WindowList.empty())
        return;
    // Both lists follow the order of WindowList, which lets TabChanged, TabMiddleClicked and
    // TabHovered pass a tab index straight to GetWindow.
    QStringList texts;
    std::vector<int> images;
    for (TfrmCanvas* wnd : WindowList) {
        texts << GetTabCaption(*wnd);
        images.push_back(TabImageIndex(*wnd));
    }
    Tab->SetTabs(texts, images);
    Tab->SetTabIndex(IndexOf(FSelected));
}

void TWindowManager::ShowTab()
{
    Tab->setVisible(!WindowList.empty());
    if (Tab->isVisible())
        Tab->raise();
}

void TWindowManager::HideTab()
{
    Tab->hide();
}

void TWindowManager::RefreshTab(TfrmCanvas* Wnd)
{
    if (!Tab || WindowList.empty() || !Wnd)
        return;
    Tab->SetTab(IndexOf(Wnd), GetTabCaption(*Wnd), TabImageIndex(*Wnd));
}

void TWindowManager::RefreshTabs()
{
    if (FMaximized)
        CreateTabs();
}

void TWindowManager::TabChanged(int Index)
{
    TfrmCanvas* wnd = GetWindow(Index);
    if (!wnd)
        return;
    if (QMdiSubWindow* sub = wnd->SubWindow(); sub && sub->isHidden())
        sub->show();
    Select(wnd);
}

void TWindowManager::TabMiddleClicked(int Index)
{
    if (TfrmCanvas* wnd = GetWindow(Index))
        Close(wnd);
}

void TWindowManager::TabHovered(int Index)
{
    if (!Tab)
        return;
    TfrmCanvas* wnd = GetWindow(Index);
    Tab->SetHint(wnd ? wnd->GetCaptionHint() : QString());
}

void TWindowManager::SetColorOnAllWindows()
{
    if (!::velto::Setting)
        return;
    for (TfrmCanvas* wnd : WindowList)
        wnd->SetWindowColor(::velto::Setting->WindowColor);
}

void TWindowManager::RefreshGrids()
{
    for (TfrmCanvas* wnd : WindowList)
        wnd->RefreshGrid();
}

void TWindowManager::ResetPainters()
{
    for (TfrmCanvas* wnd : WindowList)
        wnd->imgCanvas->Image()->OnPaintFinished = nullptr;
}

void TWindowManager::RefreshSelections()
{
    for (TfrmCanvas* wnd : WindowList)
        if (wnd->GetImage() && wnd->GetImage()->FSelection && wnd->GetImage()->FSelection->HasSelection())
            wnd->Render(true);
}

void TWindowManager::RefreshAutoZoom()
{
    for (TfrmCanvas* wnd : WindowList)
        if (wnd->GetAutoZoom())
            wnd->SetAutoZoom(true);
}

void TWindowManager::HideAll()
{
    for (TfrmCanvas* wnd : WindowList)
        if (QMdiSubWindow* sub = wnd->SubWindow())
            sub->hide();
}

void TWindowManager::ShowAll()
{
    for (TfrmCanvas* wnd : WindowList)
        if (QMdiSubWindow* sub = wnd->SubWindow())
            sub->show();
}

void TWindowManager::ApplyTheme()
{
    // A theme applied while there is no strip is not lost: Maximize calls this again for each
    // strip it creates.
    if (!Tab)
        return;
    if (ThemeMngr && ThemeMngr->Loaded())
        Tab->SetImageList(ThemeMngr->Toolbar);
    else
        Tab->SetImageList(TThemeManager::BuiltInList(TThemeList::tlToolbar));
}

void TWindowManager::MakeFloatingPanelsVisible()
{
    IMainWindow* main = MainWindow();
    if (!main)
        return;
    const QRect desktop = main->DesktopBounds();
    for (IDockSite* site : main->DockSites()) {
        if (!site->IsFloating())
            continue;
        const QRect bounds = site->FloatingBounds();
        // First pulls the panel in from the left and top, then from the right and bottom, so for
        // one larger than the desktop the later checks win. With a desktop starting at 0 or below,
        // abs(left) + x is the distance from its left edge: desktop left -1920 and width 3840,
        // panel at 1800 and 200 wide give 3920, too far, so the panel moves to 3840 - 2120 = 1720.
        int left = std::max(bounds.left(), desktop.left());
        int top = std::max(bounds.top(), desktop.top());
        if (std::abs(desktop.left()) + left + bounds.width() > desktop.width())
            left = desktop.width() - (std::abs(desktop.left()) + bounds.width());
        if (std::abs(desktop.top()) + top + bounds.height() > desktop.height())
            top = desktop.height() - (std::abs(desktop.top()) + bounds.height());
        site->MoveFloating(left, top);
    }
}

void TWindowManager::HideVelto()
{
    IMainWindow* main = MainWindow();
    if (!main)
        return;
    main->SetVisible(false);
    for (IDockSite* site : main->DockSites())
        if (site->IsFloating())
            for (IDockPanel* panel : site->Panels())
                if (panel->IsVisible()) {
                    panel->SetVisible(false);
                    // Marks panels hidden here; ShowVelto brings back only those and clears the
                    // mark, so a panel that was already hidden stays hidden.
                    panel->SetTag(1);
                }
}

void TWindowManager::ShowVelto()
{
    IMainWindow* main = MainWindow();
    if (!main)
        return;
    main->SetVisible(true);
    for (IDockSite* site : main->DockSites())
        if (site->IsFloating())
            for (IDockPanel* panel : site->Panels())
                if (panel->Tag() == 1) {
                    panel->SetVisible(true);
                    panel->SetTag(0);
                }
}

// Climbs from the pressed widget to the nearest enclosing sub-window and selects its document,
// skipping one that is closing. The event is passed on to the base class, not consumed, so the
// pressed control still receives it.
bool TWindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (FParent && watched == FParent->viewport() && event->type() == QEvent::Resize) {
        FitTabWindows();
    } else if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        // A press anywhere in a document window makes it current before the control
        // under the pointer handles it.
        for (auto* widget = static_cast<QWidget*>(watched); widget; widget = widget->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(widget)) {
                for (TfrmCanvas* wnd : WindowList)
                    if (wnd->SubWindow() == sub && wnd != FSelected && !wnd->GetIsClosing())
                        Select(wnd);
                break;
            }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velto
