/*
 * Exercises the window manager through the global WinMngr: where windows are placed, what captions
 * they get, and what selecting, closing and tab mode do to them. The TEST_F cases share a fixture
 * that is rebuilt for each test; they open windows with Open, act through WinMngr, then read
 * geometry, titles or Fixture->Log, the ordered list of calls the fakes received. The log is
 * cleared right before the step under test, so that earlier calls from opening windows do not mix
 * in. Answers to questions are queued in Dialogs before the call that asks. Observers and fakes
 * that live on a test's stack are unhooked at its end, because the fixture outlives them.
 */
#include "Workspace/WindowManager.h"

#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTToolbar.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/RecentFileManager.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/WindowTabs.h"
#include "WorkspaceFakes.h"

#include <QAction>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velto {

using test::WorkspaceFixture;

namespace {

// Counts notifications without looking at the subject. It is attached by plain pointer, so a test
// has to detach it before it goes out of scope.
class CountingObserver : public IObserver {
public:
    void UpdateObserver(TSubject*) override { ++Count; }
    int Count = 0;
};

// Builds a document of the wanted kind behind the base type, since the kind decides the title
// suffix and the tab image. Frame sizes grow by 16, so three frames would be 16x16, 32x32 and
// 48x48; the default is a single 16x16 frame.
template <class TDoc> std::unique_ptr<TVTMultiImage> Document(int frames = 1)
{
    auto doc = std::make_unique<TDoc>();
    for (int i = 0; i < frames; ++i)
        doc->AddNewImage(16 + 16 * i, 16 + 16 * i, bc32Bits);
    return doc;
}

// Opens a window as the open road does: New, then SetImage.
TfrmCanvas* Open(const QString& name, std::unique_ptr<TVTMultiImage> doc = Document<TVTIcon>())
{
    EXPECT_TRUE(WinMngr->New(name));
    // New reports success only as a bool, so the window is fetched as the selected one. This
    // relies on New leaving its window current.
    TfrmCanvas* wnd = WinMngr->Selected();
    // The document moves into the canvas here. The returned pointer does not own the window and
    // must not be used after a Close has removed it.
    wnd->SetImage(std::move(doc));
    return wnd;
}

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fixture = std::make_unique<WorkspaceFixture>();
        Fixture->Main.Form()->show();
        // Activation and geometry need a window that is really on screen. A fatal failure in SetUp
        // makes the framework skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fixture->Main.Form()));
    }
    // Dialogs is declared after Fixture and would be destroyed first, so the fixture is released
    // here, while the dialog service still exists.
    void TearDown() override { Fixture.reset(); }

    QString MainCaption() const { return Fixture->Main.Form()->windowTitle(); }

    std::unique_ptr<WorkspaceFixture> Fixture;
    // Hands out the answers queued with PressButton, one for each question, and keeps the
    // questions in Messages.
    TScriptedDialogService Dialogs;
};

} // namespace

// The grid fills row by row from the left, and a short last row leaves its places empty. Three
// windows use two columns and two rows with the lower right free; five use two columns and three
// rows, each 600 / 3 = 200 high.
TEST(WindowArrangement, TileSplitsIntoColumnsAndRows)
{
    struct Case {
        int count;
        std::vector<QRect> bounds;
    };
    const Case cases[] = {
        {1, {{0, 0, 800, 600}}},
        {2, {{0, 0, 800, 300}, {0, 300, 800, 300}}},
        {3, {{0, 0, 400, 300}, {400, 0, 400, 300}, {0, 300, 400, 300}}},
        {4, {{0, 0, 400, 300}, {400, 0, 400, 300}, {0, 300, 400, 300}, {400, 300, 400, 300}}},
        {5, {{0, 0, 400, 200}, {400, 0, 400, 200}, {0, 200, 400, 200}, {400, 200, 400, 200}, {0, 400, 400, 200}}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(TileBounds(i, c.count, 800, 600), c.bounds[size_t(i)]) << c.count << " " << i;
}

// The size is rounded first and then multiplied by the index: 606 / 4 = 151.5 becomes 152, so
// window 2 starts at 304, not at 303. A tie goes to the even number, which is why 150.5 becomes
// 150.
TEST(WindowArrangement, TilingAlongOneSideRoundsHalvesToEven)
{
    EXPECT_EQ(TileHorizBounds(1, 4, 800, 602), QRect(0, 150, 800, 150)); // 150.5
    EXPECT_EQ(TileHorizBounds(2, 4, 800, 606), QRect(0, 304, 800, 152)); // 151.5
    EXPECT_EQ(TileVertBounds(1, 4, 602, 500), QRect(150, 0, 150, 500));
    // Rounding up adds up along the row: the last of four windows starts at 3 * 152 = 456 and ends
    // at 608, two pixels past the width of 606.
    EXPECT_EQ(TileVertBounds(3, 4, 606, 500), QRect(456, 0, 152, 500));
    // A count of zero has to give an empty rectangle instead of dividing by zero.
    EXPECT_EQ(TileVertBounds(0, 0, 600, 500), QRect());
}

TEST_F(WindowManagerTest, CascadePlacesTenStepsThenStartsAgain)
{
    // Eleven windows are one more than the ten steps, so the last one shows the return to the
    // start.
    for (int i = 0; i < 11; ++i)
        Open({});
    // The step depends on the frame of the running style, so it is asked for instead of being
    // written as a number.
    const int step = TWindowManager::CascadeStep(*WinMngr->GetWindow(0)->SubWindow());
    EXPECT_GT(step, 10);
    ASSERT_EQ(WinMngr->GetCount(), 11);
    for (int i = 0; i < 11; ++i) {
        QMdiSubWindow* sub = WinMngr->GetWindow(i)->SubWindow();
        // Window 9 stands at 9 * step, window 10 is back at 0.
        const int place = (i % 10) * step;
        EXPECT_EQ(sub->geometry(), QRect(place, place, 660, 600)) << i;
        // Numbers start at 1 and follow the order of opening, while the index starts at 0.
        EXPECT_EQ(WinMngr->GetWindow(i)->GetID(), i + 1);
    }
    // Frame metrics: the step is the title bar plus the upper border.
    QMdiSubWindow* first = WinMngr->GetWindow(0)->SubWindow();
    // The origin of the content, measured in the sub-window, lies below the title bar and border,
    // which gives the same height by another way.
    const QPoint content = first->widget()->mapTo(first, QPoint(0, 0));
    EXPECT_EQ(step, content.y());
    EXPECT_EQ(WinMngr->GetWindow(2)->windowTitle(), "Untitled-3 (Icon)");
}

TEST_F(WindowManagerTest, MainCaptionFollowsTheCurrentWindow)
{
    // With no window open the caption is the program name alone, without a separator.
    WinMngr->RefreshCaption();
    EXPECT_EQ(MainCaption(), "Velto");
    TfrmCanvas* flag = Open("/tmp/flag.ico");
    EXPECT_EQ(MainCaption(), "flag.ico - Velto");
    EXPECT_EQ(flag->windowTitle(), "flag.ico (Icon)");
    EXPECT_EQ(flag->SubWindow()->windowTitle(), "flag.ico (Icon)");
    EXPECT_EQ(flag->GetCaptionHint(), "/tmp/flag.ico");

    // The setting is read when a caption is built, so the cursor opened next has no "(Cursor)" in
    // its title.
    Setting->ShowTypeInTitle = false;
    TfrmCanvas* cursor = Open("/tmp/arrow.cur", Document<TVTCursor>());
    EXPECT_EQ(cursor->windowTitle(), "arrow.cur");
    // Rename takes no window and works on the current one. The hint keeps the full path, the
    // titles just the file name.
    WinMngr->Rename("/home/x/renamed.cur");
    EXPECT_EQ(cursor->windowTitle(), "renamed.cur");
    EXPECT_EQ(cursor->GetCaptionHint(), "/home/x/renamed.cur");
    EXPECT_EQ(MainCaption(), "renamed.cur - Velto");
    WinMngr->Select(flag);
    EXPECT_EQ(MainCaption(), "flag.ico - Velto");
}

// The Window menu's list, recording the windows it shows at every fill.
class RecordingWindowMenu : public IWindowListMenu {
public:
    // Holds a reference to the test's list, so that list must live as long as the manager may
    // still call Fill.
    explicit RecordingWindowMenu(QStringList& Fills) : FFills(Fills) {}
    void Fill() override
    {
        QStringList items;
        for (int i = 0; i < WinMngr->GetCount(); ++i)
            items << (WinMngr->GetWindow(i) == WinMngr->Selected() ? "*" : "") +
                         WinMngr->GetWindow(i)->GetCaptionHint();
        FFills << items.join(',');
    }

private:
    QStringList& FFills;
};

TEST_F(WindowManagerTest, TheWindowMenuListIsFilledWhenSetAndFollowsTheWindows)
{
    QStringList fills;
    TfrmCanvas* first = Open("/tmp/a.ico");
    WinMngr->SetMenu(std::make_unique<RecordingWindowMenu>(fills));
    EXPECT_EQ(fills, QStringList({"*/tmp/a.ico"}));
    fills.clear();
    TfrmCanvas* second = Open("/tmp/b.ico");
    // Just the last fill is compared, because one operation may refresh the list more than once
    // while it is under way.
    EXPECT_EQ(fills.last(), "/tmp/a.ico,*/tmp/b.ico");
    WinMngr->Select(first);
    EXPECT_EQ(fills.last(), "*/tmp/a.ico,/tmp/b.ico");
    WinMngr->Rename("/tmp/c.ico");
    EXPECT_EQ(fills.last(), "*/tmp/c.ico,/tmp/b.ico");
    // A freshly opened window counts as modified. Clearing the mark lets Close run without a
    // question, for which no answer is queued.
    second->SetModified(false);
    WinMngr->Close(second);
    EXPECT_EQ(fills.last(), "*/tmp/c.ico");

    // A new list replaces the old one, which is no longer filled; none stops the fills.
    QStringList other;
    WinMngr->SetMenu(std::make_unique<RecordingWindowMenu>(other));
    const qsizetype before = fills.size();
    WinMngr->RefreshWindowMenu();
    EXPECT_EQ(fills.size(), before);
    // One entry comes from the fill inside SetMenu and one from the explicit refresh.
    EXPECT_EQ(other, QStringList({"*/tmp/c.ico", "*/tmp/c.ico"}));
    // This also cuts the tie to the local list, which is gone before TearDown destroys the
    // fixture.
    WinMngr->SetMenu(nullptr);
    WinMngr->RefreshWindowMenu();
    EXPECT_EQ(other.size(), 2);
}

TEST_F(WindowManagerTest, ANewCanvasTakesTheActiveToolsCursor)
{
    // Pairs the tool's cursor number with the expected shape. The last number has no shape of its
    // own and falls back to the arrow.
    const std::pair<int, Qt::CursorShape> cases[] = {
        {0, Qt::ArrowCursor},     {-3, Qt::CrossCursor},         {-4, Qt::IBeamCursor}, {-11, Qt::WaitCursor},
        {-22, Qt::SizeAllCursor}, {-21, Qt::PointingHandCursor}, {999, Qt::ArrowCursor}};
    for (const auto& [number, shape] : cases) {
        // The number has to be set before Open, since the canvas picks up the cursor while it is
        // being created and selected.
        Fixture->Tool.FCursor = number;
        TfrmCanvas* wnd = Open({});
        EXPECT_EQ(wnd->imgCanvas->Image()->cursor().shape(), shape) << number;
    }
    Fixture->ToolManager.Active = nullptr;
    TfrmCanvas* plain = Open({});
    EXPECT_EQ(plain->imgCanvas->Image()->cursor().shape(), Qt::ArrowCursor) << "no tool, the default";
}

TEST_F(WindowManagerTest, TypeSuffixesPerKind)
{
    struct Case {
        std::unique_ptr<TVTMultiImage> doc;
        const char* title;
        int tabImage;
    };
    // The array is not const because the loop moves each document out of its case and into a
    // window.
    Case cases[] = {{Document<TVTLayeredImage>(), "a (Image)", 0},
                    {Document<TVTCursor>(), "a (Cursor)", 2},
                    {Document<TVTIcon>(), "a (Icon)", 1},
                    {Document<TVTAni>(), "a (Animation)", 24},
                    {Document<TVTToolbar>(), "a (ImageStrip)", 69}};
    for (Case& c : cases) {
        TfrmCanvas* wnd = Open("/tmp/a", std::move(c.doc));
        EXPECT_EQ(wnd->windowTitle(), c.title);
        EXPECT_EQ(TabImageIndex(*wnd), c.tabImage);
    }
}

TEST_F(WindowManagerTest, SelectingTheCurrentWindowNotifiesNothingButReactivates)
{
    CountingObserver selected;
    SubjectMngr->FWindowSelected->Attach(&selected);
    TfrmCanvas* first = Open({});
    TfrmCanvas* second = Open({});
    EXPECT_TRUE(second->AntsRunning());
    EXPECT_FALSE(first->AntsRunning());
    // Opening the two windows has already notified the observer, so later checks compare against
    // this count.
    const int notified = selected.Count;
    Fixture->Log.clear();

    // Stopping the ants by hand makes the reactivation visible: if Select simply returned for the
    // current window, they would stay off.
    second->StartAnts(false);
    WinMngr->Select(second);
    EXPECT_EQ(selected.Count, notified);
    EXPECT_TRUE(Fixture->Log.empty());
    EXPECT_TRUE(second->AntsRunning());
    EXPECT_EQ(Fixture->Main.WorkSpace()->activeSubWindow(), second->SubWindow());

    WinMngr->Select(first);
    EXPECT_EQ(selected.Count, notified + 1);
    // The tool is cancelled before it is given the new window, so unfinished work ends while it
    // still belongs to the old one.
    EXPECT_EQ(Fixture->Log, test::TCallLog({"tool Cancel", "tool SetWindow"}));
    EXPECT_EQ(Fixture->Tool.Window, first);
    EXPECT_TRUE(first->AntsRunning());
    EXPECT_FALSE(second->AntsRunning());
    EXPECT_EQ(Fixture->Main.WorkSpace()->activeSubWindow(), first->SubWindow());
    // The observer is a local variable, so the subject must drop it before the test returns.
    SubjectMngr->FWindowSelected->Detach(&selected);
}

TEST_F(WindowManagerTest, AFailedNewLeavesNoWindowAndTheNextOneWorks)
{
    // An observer of the window selection that fails once makes New fail half-way.
    class FailingOnce : public IObserver {
    public:
        void UpdateObserver(TSubject*) override
        {
            if (!Failed) {
                // The mark is set before the throw, so the second New gets past this observer.
                Failed = true;
                throw std::runtime_error("observer failed");
            }
        }
        bool Failed = false;
    } failing;
    SubjectMngr->FWindowSelected->Attach(&failing);

    // The exception does not leave New; it comes back as false, with the half-made window removed
    // from the list and the workspace.
    EXPECT_FALSE(WinMngr->New(QString()));
    EXPECT_TRUE(failing.Failed);
    EXPECT_EQ(WinMngr->GetCount(), 0);
    EXPECT_EQ(WinMngr->Selected(), nullptr);
    EXPECT_TRUE(Fixture->Main.WorkSpace()->subWindowList().isEmpty());
    // The failed attempt keeps its number, so the next window is Untitled-2 although it is the
    // only one open.
    EXPECT_EQ(WinMngr->GetLastWindowNr(), 1);

    ASSERT_TRUE(WinMngr->New(QString()));
    ASSERT_EQ(WinMngr->GetCount(), 1);
    TfrmCanvas* wnd = WinMngr->Selected();
    ASSERT_NE(wnd, nullptr);
    // No SetImage has followed New here, so the title has no type suffix.
    EXPECT_EQ(wnd->windowTitle(), "Untitled-2");
    EXPECT_EQ(Fixture->Main.WorkSpace()->activeSubWindow(), wnd->SubWindow());
    SubjectMngr->FWindowSelected->Detach(&failing);
}

TEST_F(WindowManagerTest, QuickMaskIsReleasedOnlyBetweenWindowsWhoseModesDiffer)
{
    TfrmCanvas* first = Open({});
    TfrmCanvas* second = Open({});
    TfrmCanvas* third = Open({});
    // The modes are set while third is the current window, so the log must be cleared afterwards
    // to keep just the effects of Select.
    first->SetQuickMaskMode(true);
    second->SetQuickMaskMode(true);
    Fixture->Log.clear();
    WinMngr->Select(first);
    EXPECT_EQ(Fixture->Log, test::TCallLog({"UnselectQuickMask", "tool Cancel", "tool SetWindow"}))
        << "third has no quick mask, first has";
    Fixture->Log.clear();
    WinMngr->Select(second);
    // Both windows have the quick mask on, so it stays and only the tool changes window.
    EXPECT_EQ(Fixture->Log, test::TCallLog({"tool Cancel", "tool SetWindow"}));
    Fixture->Log.clear();
    WinMngr->Select(third);
    // Going from on to off releases it as well; the test is for a difference, not for a direction.
    EXPECT_EQ(Fixture->Log, test::TCallLog({"UnselectQuickMask", "tool Cancel", "tool SetWindow"}));
}

TEST_F(WindowManagerTest, ClosingAsksForModifiedWindowsAndKeepsThemOnCancel)
{
    Open({});
    TfrmCanvas* second = Open({});
    // Cancel leaves the window open, and the same window is then asked about again in the steps
    // below.
    Dialogs.PressButton(TMsgDlgBtn::mbCancel);
    WinMngr->Close(second);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Message, "Save changes to Untitled-2 ?");
    EXPECT_EQ(WinMngr->GetCount(), 2);

    // Yes with a save that leaves the mark set keeps the window open.
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    WinMngr->Close(second);
    // Saving goes through the main window's action by name. Whether closing may go on is then
    // judged by the modified mark, not by the action having run.
    EXPECT_EQ(Fixture->Main.Actions, QStringList({"actSave"}));
    EXPECT_EQ(WinMngr->GetCount(), 2);

    // Stands in for a save that succeeds: clearing the mark on the current window is what lets the
    // next Close finish.
    Fixture->Main.OnAction = [](const QString& name) {
        if (name == "actSave")
            WinMngr->Selected()->SetModified(false);
    };
    Dialogs.PressButton(TMsgDlgBtn::mbYes);
    // A QPointer turns null when its object is destroyed, so it can be read after the close where
    // a plain pointer could not.
    QPointer<QMdiSubWindow> sub = second->SubWindow();
    WinMngr->Close(second);
    EXPECT_EQ(WinMngr->GetCount(), 1);
    // The sub-window is deleted later, by a posted event. Such events are sent by hand because no
    // event loop runs between the close and the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub.isNull()) << "the sub-window goes with its window";

    TfrmCanvas* clean = Open({});
    clean->SetModified(false);
    // An unmodified window must close without adding a question, so the number of messages has to
    // stay the same.
    const size_t asked = Dialogs.Messages.size();
    WinMngr->Close(clean);
    EXPECT_EQ(Dialogs.Messages.size(), asked);
    EXPECT_EQ(WinMngr->GetCount(), 1);
}

TEST_F(WindowManagerTest, ClosingRunsItsStepsInOrderAndSelectsTheLastWindow)
{
    TfrmCanvas* first = Open({});
    TfrmCanvas* second = Open({});
    second->SetModified(false);
    Fixture->Log.clear();
    WinMngr->Close(second);
    EXPECT_EQ(Fixture->Log, test::TCallLog({"tool Cancel", "tool Cancel", "tool SetWindow", "WindowClosed"}))
        << "closing cancels the tool, the window that becomes current cancels it again and is "
           "announced, then the tool unit forgets the closed window";
    // The closed window was the current one, so the last one still in the list takes over, and the
    // main caption follows it.
    EXPECT_EQ(WinMngr->Selected(), first);
    EXPECT_EQ(MainCaption(), "Untitled-1 - Velto");
}

TEST_F(WindowManagerTest, CloseAllStopsAtTheFirstRefusal)
{
    Open({});
    Open({});
    Open({});
    // Windows are closed from the last to the first: No drops Untitled-3, Cancel on Untitled-2
    // ends the run, and Untitled-1 is never asked about.
    Dialogs.PressButton(TMsgDlgBtn::mbNo);
    Dialogs.PressButton(TMsgDlgBtn::mbCancel);
    WinMngr->CloseAll();
    EXPECT_EQ(WinMngr->GetCount(), 2);
    ASSERT_EQ(Dialogs.Messages.size(), 2u);
    EXPECT_EQ(Dialogs.Messages[0].Message, "Save changes to Untitled-3 ?");
    EXPECT_EQ(Dialogs.Messages[1].Message, "Save changes to Untitled-2 ?");
    // A null window is ignored: no question is asked, and both remaining windows are still there
    // for the two answers queued next.
    WinMngr->Close(nullptr);
    Dialogs.PressButton(TMsgDlgBtn::mbNo);
    Dialogs.PressButton(TMsgDlgBtn::mbNo);
    WinMngr->CloseAll();
    EXPECT_EQ(WinMngr->GetCount(), 0);
    EXPECT_EQ(MainCaption(), "Velto");
}

TEST_F(WindowManagerTest, TabModeFillsTheWorkSpaceAndRestoresEveryWindow)
{
    TfrmCanvas* first = Open("/tmp/one.ico");
    TfrmCanvas* second = Open("/tmp/two.cur", Document<TVTCursor>());
    // Bounds that differ from the cascade show that each window gets its own place back, not a
    // newly computed one.
    second->SubWindow()->setGeometry(40, 50, 300, 200);
    const QRect firstBounds = first->SubWindow()->geometry();
    WinMngr->SetMaximized(true);
    ASSERT_NE(WinMngr->Tabs(), nullptr);
    EXPECT_EQ(WinMngr->Tabs()->TabCount(), 2);
    // The trailing spaces are part of the tab text and must match exactly.
    EXPECT_EQ(WinMngr->Tabs()->Tab()->tabText(0), "one.ico (Icon)      ");
    EXPECT_EQ(WinMngr->Tabs()->GetTabIndex(), 1);
    const QSize area = Fixture->Main.WorkSpace()->viewport()->size();
    // The tab strip takes the top 20 pixels of the viewport and the current window fills the rest,
    // without a frame.
    EXPECT_EQ(second->SubWindow()->geometry(), QRect(0, 20, area.width(), area.height() - 20));
    EXPECT_TRUE(second->SubWindow()->windowFlags().testFlag(Qt::FramelessWindowHint));

    // Choosing a tab selects its window.
    WinMngr->Tabs()->Tab()->setCurrentIndex(0);
    EXPECT_EQ(WinMngr->Selected(), first);

    QTest::mouseClick(WinMngr->Tabs()->BtnRestore(), Qt::LeftButton);
    // Runs whatever the click has posted before the state is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(WinMngr->Tabs(), nullptr);
    EXPECT_FALSE(WinMngr->GetMaximized());
    EXPECT_EQ(first->SubWindow()->geometry(), firstBounds);
    EXPECT_EQ(second->SubWindow()->geometry(), QRect(40, 50, 300, 200));
    // The window chosen by its tab stays current after tab mode ends.
    EXPECT_EQ(WinMngr->Selected(), first);
}

TEST_F(WindowManagerTest, MaximizingASubWindowSwitchesToTabMode)
{
    TfrmCanvas* wnd = Open({});
    // The window's own maximize request is turned into tab mode for the whole workspace, and the
    // sub-window does not stay maximized itself.
    wnd->SubWindow()->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(WinMngr->GetMaximized());
    EXPECT_FALSE(wnd->SubWindow()->isMaximized());
}

TEST_F(WindowManagerTest, TabTextsCutLongNamesAndTheStripClosesWindows)
{
    // With the extension the name has 60 characters. The tab keeps the first 49 and adds three
    // dots, and the type suffix is appended after the cut, so it stays readable.
    const QString name = QString(56, 'n') + ".ico";
    Open("/tmp/" + name);
    TfrmCanvas* other = Open({});
    WinMngr->SetMaximized(true);
    EXPECT_EQ(WinMngr->Tabs()->Tab()->tabText(0), QString(49, 'n') + "... (Icon)      ");

    // A middle click on a tab closes its window after the question.
    Dialogs.PressButton(TMsgDlgBtn::mbNo);
    const QRect tab = WinMngr->Tabs()->Tab()->tabRect(0);
    QTest::mouseClick(WinMngr->Tabs()->Tab(), Qt::MiddleButton, {}, tab.center());
    EXPECT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(WinMngr->GetCount(), 1);
    // The closed tab was not the current one, so the selection does not move.
    EXPECT_EQ(WinMngr->Selected(), other);

    Dialogs.PressButton(TMsgDlgBtn::mbNo);
    QTest::mouseClick(WinMngr->Tabs()->BtnClose(), Qt::LeftButton);
    EXPECT_EQ(WinMngr->GetCount(), 0);
    // Closing the last window hides the strip but keeps it, so Tabs() can still be used here.
    EXPECT_FALSE(WinMngr->Tabs()->isVisible());
}

TEST(WindowManagerStart, AStoredMaximizedStartsInTabMode)
{
    // The stored settings must be there when the fixture is built, so this test makes its own
    // instead of using the shared one.
    WorkspaceFixture fixture("[Windows]\r\nMaximized=1\r\n");
    EXPECT_TRUE(WinMngr->GetMaximized());
    ASSERT_TRUE(WinMngr->New("/tmp/a.ico"));
    EXPECT_TRUE(WinMngr->Selected()->SubWindow()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(WinMngr->Tabs()->TabCount(), 1);
    WinMngr->SetMaximized(false);
    // A window opened in tab mode has no earlier bounds to return to and lands on the first
    // cascade place.
    EXPECT_EQ(WinMngr->Selected()->SubWindow()->geometry(), QRect(0, 0, 660, 600));
}

TEST(WindowManagerStart, TheContextKeepsTheDocumentListOfRecentFiles)
{
    {
        WorkspaceFixture fixture("[RecentFiles]\r\nRecent2=/tmp/b.ico\r\n");
        ASSERT_NE(RecentFileMngr, nullptr);
        EXPECT_EQ(RecentFileMngr->GetRecentFile(2), "/tmp/b.ico");
        // The new file takes place 1 and pushes the others down, so the entry read from Recent2 is
        // written as Recent3, although place 1 was empty before.
        RecentFileMngr->Add("/tmp/c.cur");
        // The list goes away with the context, and its entries have to reach the settings by then,
        // because UpdateFile writes them to disk only afterwards.
        fixture.Context.reset();
        EXPECT_EQ(RecentFileMngr, nullptr);
        ASSERT_TRUE(UpdateFile());
    }
    const QByteArray cfg = test::ReadAll(QDir::homePath() + "/.config/config.cfg");
    EXPECT_TRUE(cfg.contains("Recent1=/tmp/c.cur")) << cfg.constData();
    EXPECT_TRUE(cfg.contains("Recent3=/tmp/b.ico")) << cfg.constData();
}

TEST_F(WindowManagerTest, FloatingPanelsAreKeptOnTheDesktopAndHiddenWithTheProgram)
{
    // Desktop from -1280 to 1280, 1024 high.
    struct Case {
        QRect bounds;
        QPoint moved;
    };
    // A panel moves just as far as needed to fit. The third is held by its right and lower edges:
    // 1280 - 200 = 1080 and 1024 - 300 = 724.
    const Case cases[] = {
        {{-2000, -50, 200, 300}, {-1280, 0}},
        {{100, 100, 200, 300}, {100, 100}},
        {{1200, 900, 200, 300}, {1080, 724}},
    };
    for (const Case& c : cases) {
        auto site = std::make_unique<test::FakeDockSite>();
        site->Bounds = c.bounds;
        Fixture->Main.Sites.push_back(std::move(site));
    }
    auto docked = std::make_unique<test::FakeDockSite>();
    // A docked site is skipped, so it keeps its place even though that lies far off the desktop.
    docked->Floating = false;
    docked->Bounds = QRect(-5000, 0, 10, 10);
    Fixture->Main.Sites.push_back(std::move(docked));
    WinMngr->MakeFloatingPanelsVisible();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Fixture->Main.Sites[i]->Bounds.topLeft(), cases[i].moved) << i;
    EXPECT_EQ(Fixture->Main.Sites[3]->Bounds.topLeft(), QPoint(-5000, 0));

    auto& panels = Fixture->Main.Sites[0]->Owned;
    // The hidden panel in the middle shows that the later restore does not simply show everything.
    for (bool visible : {true, false, true}) {
        panels.push_back(std::make_unique<test::FakeDockPanel>());
        panels.back()->Visible = visible;
    }
    WinMngr->HideVelto();
    EXPECT_FALSE(Fixture->Main.Shown);
    // Hiding marks the panels that were visible with tag 1. Showing brings back the marked ones
    // and sets the tag to 0 again, ready for the next hide.
    EXPECT_EQ(panels[0]->FTag, 1);
    EXPECT_EQ(panels[1]->FTag, 0);
    EXPECT_FALSE(panels[0]->Visible);
    WinMngr->ShowVelto();
    EXPECT_TRUE(Fixture->Main.Shown);
    EXPECT_TRUE(panels[0]->Visible);
    EXPECT_FALSE(panels[1]->Visible);
    EXPECT_TRUE(panels[2]->Visible);
    EXPECT_EQ(panels[2]->FTag, 0);
}

TEST_F(WindowManagerTest, ActivationShowsTheLocalToolbarAsTheWorkspaceSays)
{
    struct Workspace : IWorkspaceManager {
        bool LocalToolBarVisible() const override { return Visible; }
        bool Visible = false;
    } workspace;
    TfrmCanvas* first = Open({});
    EXPECT_TRUE(first->ActionToolBar1->isVisible()) << "no workspace manager reads as shown";
    // The context keeps a plain pointer to this local object, so it is set back to null at the
    // end, before TearDown runs.
    Fixture->Context->WorkspaceMngr = &workspace;
    TfrmCanvas* second = Open({});
    EXPECT_FALSE(second->ActionToolBar1->isVisible());
    workspace.Visible = true;
    // The answer is read at each activation, so the change reaches a window once it is selected.
    WinMngr->Select(first);
    EXPECT_TRUE(first->ActionToolBar1->isVisible());
    Fixture->Context->WorkspaceMngr = nullptr;
}

TEST_F(WindowManagerTest, ResetPaintersClearsEveryCanvasPainter)
{
    TfrmCanvas* first = Open({});
    TfrmCanvas* second = Open({});
    // Even an empty lambda makes the handler test as set, so a false result afterwards proves it
    // was cleared, in the current window and in the other one.
    for (TfrmCanvas* wnd : {first, second})
        wnd->imgCanvas->Image()->OnPaintFinished = [](QObject*, TGPGraphics&) {};
    WinMngr->ResetPainters();
    EXPECT_FALSE(first->imgCanvas->Image()->OnPaintFinished);
    EXPECT_FALSE(second->imgCanvas->Image()->OnPaintFinished);
}

} // namespace velto
