/*
 * Checks that a run of edits to one frame is held back and recorded as a single history step. A
 * real window and history manager run on a virtual clock, so the pause passes when a test advances
 * it. Each test holds a step through Hold() and then ends the hold in its own way: the pause,
 * Undo, a switch of window or layer, or the loss of the window, frame or step. The state counts
 * then tell whether the step was written, and into which history.
 */
#include "Workspace/DelayedHistoryStep.h"

#include "Formats/MultiImageIO.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Services/Core/DialogService.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"
#include "WorkspaceFakes.h"

#include <QTest>

#include <gtest/gtest.h>

namespace velto {

namespace {

// Swallows the manager's view notifications; the tests read the steps from the manager and the
// documents instead.
class NoView : public IHistoryView {
public:
    void StepsChanged(THistoryScroll) override {}
};

class DelayedHistoryStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // On before the fixture and the step are built and off after both are gone, so their
        // timers live under one clock.
        TTimer::UseVirtualClock(true);
        RegisterDocumentFormats();
        Fixture = std::make_unique<test::WorkspaceFixture>();
        Fixture->Main.Form()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fixture->Main.Form()));
        Manager = std::make_unique<THistoryManager>(&View, TThemeManager::BuiltInList(TThemeList::tlTools), Setting);
        HistoryMngr = Manager.get();
        for (TSubject* s : Subjects())
            s->Attach(Manager.get());
        Step = std::make_unique<TDelayedHistoryStep>("frmLayers", "actProperties", htLayerProp);
    }
    void TearDown() override
    {
        // The step goes while the manager still exists, and the manager is detached before it is
        // freed, so no subject is left with a pointer to a dead observer.
        Step.reset();
        for (TSubject* s : Subjects())
            s->Detach(Manager.get());
        HistoryMngr = nullptr;
        Manager.reset();
        Fixture.reset();
        TTimer::UseVirtualClock(false);
    }
    std::vector<TSubject*> Subjects() const
    {
        // SetUp and TearDown both walk this list, which keeps attaching and detaching in pairs.
        return {SubjectMngr->FWindowSelected.get(), SubjectMngr->FWindowClosed.get(), SubjectMngr->FImageSelected.get(),
                SubjectMngr->FWorkspaceChanged.get()};
    }

    // A window over a two-layer document with one recorded state, the top layer selected.
    TfrmCanvas* OpenLayered(const QString& name)
    {
        auto doc = std::make_unique<TVTLayeredImage>();
        doc->AddNewImage(8, 8, bc32Bits);
        doc->AddNewImage(8, 8, bc32Bits);
        doc->Select(0);
        return Open(std::move(doc), name);
    }
    TfrmCanvas* OpenIcon(const QString& name)
    {
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(8, 8, bc32Bits);
        doc->AddNewImage(16, 16, bc32Bits);
        return Open(std::move(doc), name);
    }
    TfrmCanvas* Open(std::unique_ptr<TVTMultiImage> doc, const QString& name)
    {
        EXPECT_TRUE(WinMngr->New(name));
        TfrmCanvas* wnd = WinMngr->Selected();
        wnd->SetImage(std::move(doc));
        wnd->Render(true);
        // Comes after SetImage, so the manager looks at the new document when AddToHistory records
        // its first state.
        Manager->WindowSelected(true);
        Manager->AddToHistory("frmMain", "actBrush", htImage);
        return wnd;
    }
    static TVTImageLayer& Layer(TfrmCanvas& wnd, int index)
    {
        return static_cast<TVTImageLayer&>(*wnd.GetImage()->GetImage(index));
    }
    // One change of a run: the selected layer's opacity, held as a delayed step.
    void ChangeOpacity(TfrmCanvas& wnd, int value)
    {
        // The cast is unchecked: call this for layered documents alone, as icon frames are not
        // layers.
        static_cast<TVTImageLayer&>(*wnd.GetImage()->Selected()).SetOpacity(value);
        Step->Hold(wnd, wnd.GetImage()->Selected());
    }
    static int StateCount(TfrmCanvas& wnd) { return wnd.GetImage()->GetHistory()->GetCount(); }
    static int FrameStates(TVTImage& frame) { return frame.FHistory->GetCount(); }

    std::unique_ptr<test::WorkspaceFixture> Fixture;
    NoView View;
    TFrmHistorySetting Setting;
    std::unique_ptr<THistoryManager> Manager;
    std::unique_ptr<TDelayedHistoryStep> Step;
    TScriptedDialogService Dialogs;
};

TEST_F(DelayedHistoryStepTest, RunOfChangesBecomesOneStepAfterThePause)
{
    TfrmCanvas* wnd = OpenLayered("a.vel");
    // Six changes, 90 down to 40, lie 400 apart. The clock runs 2400 in total, yet nothing is
    // recorded because no single gap is long enough. The further 100 makes 500 since the last
    // change and completes the pause.
    for (int value = 90; value >= 40; value -= 10) {
        ChangeOpacity(*wnd, value);
        TTimer::AdvanceClock(400);
    }
    EXPECT_EQ(StateCount(*wnd), 1) << "every change restarts the pause";
    EXPECT_TRUE(Step->IsHeld());
    TTimer::AdvanceClock(100);
    ASSERT_EQ(StateCount(*wnd), 2);
    EXPECT_EQ(Manager->Steps().back().Key, "actProperties");
    EXPECT_EQ(Manager->Steps().back().Section, "frmLayers");
    EXPECT_FALSE(Step->IsHeld());
    EXPECT_FALSE(Step->Timer().IsRunning());
    // A long wait with nothing held must not add a second copy.
    TTimer::AdvanceClock(5000);
    EXPECT_EQ(StateCount(*wnd), 2);
}

TEST_F(DelayedHistoryStepTest, UndoRecordsTheHeldStepFirstAndThenTakesItBack)
{
    TfrmCanvas* wnd = OpenLayered("a.vel");
    ChangeOpacity(*wnd, 40);
    // The held opacity 40 is written as state 2, then Undo returns to state 1 with opacity 100.
    // The count stays 2 because the undone state is kept for Redo.
    Manager->Undo();
    EXPECT_EQ(StateCount(*wnd), 2);
    EXPECT_EQ(Layer(*wnd, 0).GetOpacity(), 100);
    EXPECT_FALSE(Step->IsHeld());
    Manager->Redo();
    EXPECT_EQ(Layer(*wnd, 0).GetOpacity(), 40);
    TTimer::AdvanceClock(1000);
    EXPECT_EQ(StateCount(*wnd), 2) << "the flushed step is not recorded again";
}

TEST_F(DelayedHistoryStepTest, WindowSwitchRecordsIntoTheHeldWindowAlone)
{
    TfrmCanvas* first = OpenLayered("a.vel");
    ChangeOpacity(*first, 40);
    // Opening b.vel selects another window, which flushes the step into a.vel. The new document
    // has just its own opening state.
    TfrmCanvas* second = OpenLayered("b.vel");
    EXPECT_EQ(StateCount(*first), 2);
    EXPECT_EQ(StateCount(*second), 1);
    EXPECT_EQ(Manager->Image(), second->GetImage());
    EXPECT_EQ(Manager->GetCount(), 1);
    WinMngr->Select(first);
    Manager->Undo();
    EXPECT_EQ(Layer(*first, 0).GetOpacity(), 100);
}

TEST_F(DelayedHistoryStepTest, HoldingForAnotherWindowOrFrameRecordsTheFirst)
{
    TfrmCanvas* first = OpenIcon("a.ico");
    TfrmCanvas* second = OpenIcon("b.ico");
    TVTImage& small = *first->GetImage()->GetImage(0);
    TVTImage& large = *first->GetImage()->GetImage(1);
    // Read as a baseline because the opening step may already sit in this frame's history.
    const int before = FrameStates(small);
    Step->Hold(*first, &small);
    Step->Hold(*first, &large);
    EXPECT_EQ(FrameStates(small), before + 1);
    // Holding for another window flushes the large frame, whose count of 1 is that one step.
    Step->Hold(*second, second->GetImage()->Selected());
    EXPECT_EQ(FrameStates(large), 1);
    EXPECT_EQ(Step->Window(), second);
}

TEST_F(DelayedHistoryStepTest, SelectingAnotherLayerRecordsTheStepFirst)
{
    TfrmCanvas* wnd = OpenLayered("a.vel");
    ChangeOpacity(*wnd, 40);
    // Select() changes the document; the notification after it is what lets the manager react.
    wnd->GetImage()->Select(1);
    SubjectMngr->FImageSelected->Notify();
    EXPECT_EQ(StateCount(*wnd), 2);
    EXPECT_FALSE(Step->IsHeld());
}

TEST_F(DelayedHistoryStepTest, ClosedWindowRecordsNothing)
{
    OpenLayered("a.vel");
    TfrmCanvas* wnd = OpenLayered("b.vel");
    ChangeOpacity(*wnd, 40);
    wnd->SetModified(false);
    WinMngr->Close(wnd);
    // Runs pending deleteLater() calls now, since no event loop is turning, so the checks below
    // see the window really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Step->IsHeld());
    TTimer::AdvanceClock(1000);
    Manager->Undo();
    EXPECT_EQ(WinMngr->GetCount(), 1);
}

TEST_F(DelayedHistoryStepTest, FrameThatLeftTheDocumentRecordsNothing)
{
    TfrmCanvas* wnd = OpenIcon("a.ico");
    TVTImage* frame = wnd->GetImage()->GetImage(1);
    Step->Hold(*wnd, frame);
    wnd->GetImage()->DeleteImage(1);
    // The frame pointer is stale after DeleteImage, so the count is taken from the frame that
    // remains.
    const int before = FrameStates(*wnd->GetImage()->GetImage(0));
    TTimer::AdvanceClock(1000);
    EXPECT_FALSE(Step->IsHeld());
    EXPECT_EQ(FrameStates(*wnd->GetImage()->GetImage(0)), before);
}

TEST_F(DelayedHistoryStepTest, FreedStepLeavesTheManagerClean)
{
    TfrmCanvas* wnd = OpenLayered("a.vel");
    ChangeOpacity(*wnd, 40);
    // Freed while still holding a change: Undo must not reach into the dead step.
    Step.reset();
    Manager->Undo();
    EXPECT_EQ(StateCount(*wnd), 1) << "a freed step records nothing";
}

} // namespace

} // namespace velto
