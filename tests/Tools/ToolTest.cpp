/*
 * Checks the behaviour that tools have in common: turning pointer positions into window, scrolled
 * and image coordinates, holding a gesture to squares or directions with Shift, cancelling on
 * Escape, and deciding whether a release records a history step. A RecordingTool is registered and
 * selected through the tool manager, mouse events go to the canvas widget, and the test reads the
 * tool's fields, the shared log or the history count. Held keys are noticed on timer ticks, so key
 * tests advance the clock between press and release. The last tests cover windows and tools that
 * go away while still in use.
 */
#include "Tools/Tool.h"

#include "Model/ObserverBase.h"
#include "Services/Core/Timer.h"
#include "Services/Core/Utilities.h"
#include "Tools/ToolZoom.h"
#include "ToolsFixture.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

using test::Mouse;
using test::RecordingTool;
using test::ToolsFixture;

namespace {

// Holds the log that recording tools write to and the fixture that owns the tool manager and the
// windows.
class ToolTest : public ::testing::Test {
protected:
    // Makes the recording tool the current one through the tool manager.
    RecordingTool* Select(const QString& Name = QStringLiteral("rec"))
    {
        // Takes the place of the brush, so that an ordinary SelectTool call builds the recording
        // tool. The static_cast below relies on this factory having been used.
        Fixture.Tools->RegisterTool(TToolClass::tcBrush,
                                    [this, Name] { return std::make_unique<RecordingTool>(Log, Name); });
        Fixture.Tools->SelectTool(TToolClass::tcBrush, nullptr);
        return static_cast<RecordingTool*>(Fixture.Tools->Tool());
    }
    static QWidget* Canvas(TfrmCanvas* Window) { return Window->imgCanvas->Image(); }
    // Gives -1 when there is no history manager, so that counts can still be compared.
    static int Steps() { return HistoryMngr ? HistoryMngr->GetCount() : -1; }

    // Before the fixture: the tools it frees still write to it.
    QStringList Log;
    ToolsFixture Fixture;
};

// Records what the coordinate subject holds at each notification.
class CoordinateRecorder : public IObserver {
public:
    // Attached for exactly the recorder's lifetime; the destructor detaches it so that the subject
    // is not left with a dangling pointer.
    CoordinateRecorder() { SubjectMngr->FCoordinateChanged->Attach(this); }
    ~CoordinateRecorder() override { SubjectMngr->FCoordinateChanged->Detach(this); }
    void UpdateObserver(TSubject*) override
    {
        // Reads the subject from the manager and ignores the argument, since this is the only
        // subject it is attached to.
        const TCoordinateChangedSubject& s = *SubjectMngr->FCoordinateChanged;
        Seen << QStringLiteral("%1,%2 %3,%4 down %5 out %6")
                    .arg(s.FStart.X)
                    .arg(s.FStart.Y)
                    .arg(s.FStop.X)
                    .arg(s.FStop.Y)
                    .arg(s.FIsMouseDown)
                    .arg(s.FOutOfScope);
    }
    QStringList Seen;
};

} // namespace

// Follows one press and one move through the coordinate forms. At 300 % with scroll (40, 25), a
// press at (17, 23) is (57, 48) on the scrolled image; against a zoomed side of 768 that is image
// pixel (19, 16).
TEST_F(ToolTest, PointsFollowTheScrolledAndZoomedCanvasAtEveryZoom)
{
    struct Row {
        int Zoom, ScrollX, ScrollY;
    };
    for (const Row& row : {Row{33, 0, 0}, Row{100, 0, 0}, Row{300, 40, 25}, Row{400, 100, 61}}) {
        SCOPED_TRACE(row.Zoom);
        TfrmCanvas* window = Fixture.OpenIcon(256, 256);
        window->Zoom().SetZoom(row.Zoom);
        window->imgCanvas->HorizScroll()->setValue(row.ScrollX);
        window->imgCanvas->VertScroll()->setValue(row.ScrollY);
        const int sx = window->imgCanvas->HorizScroll()->value();
        const int sy = window->imgCanvas->VertScroll()->value();
        // The scroll bars limit what they are given, so the row's values are confirmed before
        // anything is derived from them.
        EXPECT_EQ(sx, row.ScrollX);
        EXPECT_EQ(sy, row.ScrollY);
        RecordingTool* tool = Select();
        Mouse mouse(Canvas(window));
        mouse.Enter();
        mouse.Press({17, 23});
        mouse.Move({41, 30});
        const int64_t zw = window->imgCanvas->Image()->GetZoomedWidth();
        const int64_t zh = window->imgCanvas->Image()->GetZoomedHeight();
        EXPECT_EQ(tool->Start, TPoint(17, 23));
        EXPECT_EQ(tool->AbsStart, TPoint(17 + sx, 23 + sy));
        EXPECT_EQ(tool->ImgStart, TPoint(int((17 + sx) * 256 / zw), int((23 + sy) * 256 / zh)));
        EXPECT_EQ(tool->Prev, TPoint(17, 23));
        EXPECT_EQ(tool->Stop, TPoint(41, 30));
        EXPECT_EQ(tool->AbsStop, TPoint(41 + sx, 30 + sy));
        const TPoint image{int((41 + sx) * 256 / zw), int((30 + sy) * 256 / zh)};
        EXPECT_EQ(tool->ImgStop, image);
        // The way back gives the start of the pixel's zoomed square, not the original point. At
        // 300 % a scrolled y of 55 is image row 18, which returns as 54.
        EXPECT_EQ(tool->GetCoordinate(image.X, image.Y), TPoint(int(image.X * zw / 256), int(image.Y * zh / 256)));
        EXPECT_EQ(tool->GetRealCoordinate(tool->AbsStop.X, tool->AbsStop.Y), tool->Stop);
        mouse.Release({41, 30});
        // The flag is cleared so that the window closes as an unchanged one.
        window->SetModified(false);
        window->close();
    }
}

TEST_F(ToolTest, TheCoordinateSubjectHearsStartStopTheButtonAndTheLeave)
{
    TfrmCanvas* window = Fixture.OpenIcon(64, 64);
    window->Zoom().SetZoom(100);
    Select();
    // Made after the window and the tool, so that the list starts with this gesture.
    CoordinateRecorder recorder;
    Mouse mouse(Canvas(window));
    mouse.Enter();
    mouse.Press({5, 6});
    mouse.Move({9, 12});
    mouse.Release({9, 12});
    mouse.Leave();
    // Five events leave four entries, as entering the canvas notifies nothing. Leaving keeps the
    // last two points and changes only the final flag.
    EXPECT_EQ(recorder.Seen, QStringList({"5,6 5,6 down 1 out 0", "5,6 9,12 down 1 out 0", "5,6 9,12 down 0 out 0",
                                          "5,6 9,12 down 0 out 1"}));
}

// Each row moves to one pointer position twice, with Shift and without. The second move must give
// the raw pointer again, so the correction may not build up from the corrected point.
TEST_F(ToolTest, ShiftMakesSquaresAndSnapsDirections)
{
    struct Row {
        const char* Name;
        int Zoom;
        bool Width, Angle;
        QPoint Press, Pointer, Expected;
    };
    // Width rows use the longer distance for both sides and keep each direction: from (100, 100)
    // to (90, 60) the distances are -10 and -40, giving (60, 60). Angle rows choose between level,
    // upright and diagonal: 30 by 8 becomes level, 30 by 20 becomes 30 by 30.
    const Row rows[] = {
        // 3 right, 10 down at 400 %: ten image pixels both ways.
        {"rectangle 400", 400, true, false, {40, 40}, {52, 80}, {80, 80}},
        {"line flat", 100, false, true, {100, 100}, {130, 108}, {130, 100}},
        {"line steep", 100, false, true, {100, 100}, {104, 130}, {100, 130}},
        {"line diagonal", 100, false, true, {100, 100}, {130, 120}, {130, 130}},
        {"rectangle 50", 50, true, false, {20, 20}, {26, 40}, {40, 40}},
        {"rectangle up left", 100, true, false, {100, 100}, {90, 60}, {60, 60}},
    };
    TfrmCanvas* window = Fixture.OpenIcon(256, 256);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        window->Zoom().SetZoom(row.Zoom);
        RecordingTool* tool = Select();
        tool->SetShape(row.Width, row.Angle);
        Mouse mouse(Canvas(window));
        mouse.Enter();
        mouse.Press(row.Press);
        mouse.Move(row.Pointer, Qt::ShiftModifier);
        EXPECT_EQ(tool->Stop, TPoint(row.Expected.x(), row.Expected.y()));
        mouse.Move(row.Pointer);
        EXPECT_EQ(tool->Stop, TPoint(row.Pointer.x(), row.Pointer.y())) << "without Shift the gesture is free";
        mouse.Release(row.Pointer);
    }
}

TEST_F(ToolTest, ShiftPressedOrReleasedWithoutAMoveIsSentAgainOnTheNextTick)
{
    TfrmCanvas* window = Fixture.OpenIcon(64, 64);
    Select();
    Mouse mouse(Canvas(window));
    mouse.Enter();
    mouse.Press({10, 10});
    mouse.Move({20, 15});
    // Drops the entries of the press and the move, so that what follows comes from the ticks
    // alone.
    Log.clear();
    QTest::keyPress(Fixture.Workspace.Main.Form(), Qt::Key_Shift, Qt::ShiftModifier);
    ASSERT_TRUE(TKeyUtilities::IsShiftDown());
    TTimer::AdvanceClock(100);
    const int leftShift = (TShiftFlag::ssLeft | TShiftFlag::ssShift).toInt();
    // The last position, (20, 15), is sent again with Shift added to the button state, although
    // the mouse did not move.
    EXPECT_EQ(Log, QStringList({QStringLiteral("rec MouseMove %1 20 15").arg(leftShift)}));
    TTimer::AdvanceClock(100);
    EXPECT_EQ(Log.size(), 1) << "an unchanged Shift sends nothing";
    QTest::keyRelease(Fixture.Workspace.Main.Form(), Qt::Key_Shift, Qt::NoModifier);
    TTimer::AdvanceClock(100);
    // Letting Shift go is a change as well, so another move is sent, now with the left button
    // alone.
    EXPECT_EQ(Log.last(), QStringLiteral("rec MouseMove %1 20 15").arg(TShiftState(TShiftFlag::ssLeft).toInt()));
    mouse.Release({20, 15});
}

TEST_F(ToolTest, EscapeCancelsAZoomRectangleAndLeavesAPaintStrokeAlone)
{
    TfrmCanvas* window = Fixture.OpenIcon(64, 64);
    window->Zoom().SetZoom(100);
    Fixture.Palette->actZoom->trigger();
    auto* zoom = dynamic_cast<TToolZoom*>(Fixture.Tools->Tool());
    ASSERT_NE(zoom, nullptr);
    const int steps = Steps();
    Mouse mouse(Canvas(window));
    mouse.Enter();
    mouse.Press({5, 5});
    mouse.Move({40, 40});
    EXPECT_TRUE(zoom->IsRectZoom());
    QTest::keyPress(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    TTimer::AdvanceClock(100);
    QTest::keyRelease(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    EXPECT_TRUE(zoom->CanceledByEsc);
    EXPECT_TRUE(zoom->WasCanceled());
    // The button is still down after Escape, so moves and a release keep coming; they must not
    // bring the rectangle back to life.
    mouse.Move({50, 50});
    mouse.Release({50, 50});
    EXPECT_EQ(window->imgCanvas->Image()->GetZoom(), 100) << "the release after Escape zooms nothing";
    EXPECT_EQ(Steps(), steps);

    RecordingTool* stroke = Select();
    // The third argument is false here, and Escape does not stop the stroke. The table in the next
    // test leaves it at its default, and there the same key prevents the step.
    stroke->Set(true, htImage, false);
    mouse.Enter();
    mouse.Press({5, 5});
    QTest::keyPress(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    TTimer::AdvanceClock(100);
    QTest::keyRelease(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    EXPECT_FALSE(Log.contains("rec Cancel"));
    EXPECT_TRUE(stroke->IsDown);
    mouse.Release({6, 6});
    EXPECT_EQ(Steps(), steps + 1) << "the stroke records its step";
}

TEST_F(ToolTest, AfterPaintRecordsOnlyAFinishedGestureThatNamesAStep)
{
    struct Row {
        const char* Name;
        bool ChangesImage;
        THistoryType Type;
        bool QuickMask, Escape, IgnoreOnce;
        int Recorded;
    };
    // The history type decides: htNone records nothing even for a tool that changes the image,
    // while htImage records a step even for one that does not.
    const Row rows[] = {
        {"plain stroke", true, htImage, false, false, false, 1},
        {"cancelled", true, htImage, false, true, false, 0},
        {"ignored once", true, htImage, false, false, true, 0},
        {"quick mask", true, htSelection, true, false, false, 1},
        {"no image change", false, htImage, false, false, false, 1},
        {"no step", true, htNone, false, false, false, 0},
    };
    TfrmCanvas* window = Fixture.OpenIcon(32, 32);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        window->SetQuickMaskMode(row.QuickMask);
        RecordingTool* tool = Select();
        tool->Set(row.ChangesImage, row.Type);
        Mouse mouse(Canvas(window));
        mouse.Enter();
        const int before = Steps();
        mouse.Press({3, 3});
        // Set after the press on purpose, because a press clears this flag, as the next test
        // shows.
        tool->SetIgnoreNextAfterPaint(row.IgnoreOnce);
        if (row.Escape) {
            QTest::keyPress(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
            TTimer::AdvanceClock(100);
            QTest::keyRelease(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
        }
        mouse.Release({4, 4});
        EXPECT_EQ(Steps() - before, row.Recorded);
        // The flag lasts for one gesture, so it must be down again after the release in each row.
        EXPECT_FALSE(tool->IgnoreNextAfterPaint());
    }
    window->SetQuickMaskMode(false);
}

TEST_F(ToolTest, APressClearsTheSkipLeftByASwitchWithoutARelease)
{
    TfrmCanvas* window = Fixture.OpenIcon(32, 32);
    RecordingTool* tool = Select();
    tool->Set(true, htImage);
    // Raised with no gesture running, as happens when a switch of tools is not followed by a
    // release. If the press kept it, the next real stroke would lose its step.
    tool->SetIgnoreNextAfterPaint(true);
    const int before = Steps();
    Mouse mouse(Canvas(window));
    mouse.Enter();
    mouse.Drag({3, 3}, {5, 5});
    EXPECT_EQ(Steps(), before + 1);
}

TEST_F(ToolTest, AToolMadeBeforeAnyEnterWorksOnTheSelectedWindow)
{
    Fixture.OpenIcon(32, 32);
    TfrmCanvas* second = Fixture.OpenIcon(64, 64);
    second->Zoom().SetZoom(200);
    // As at start-up: no pointer has entered a canvas yet.
    LastWindow = nullptr;
    ActiveWindow = nullptr;
    RecordingTool tool(Log, "loose");
    EXPECT_EQ(GetLastWindow(), second);
    EXPECT_EQ(tool.GetImage(), &second->GetImage()->Selected()->FBitmap);
    // At 200 % the halves are cut off: 101 becomes 50 and 51 becomes 25.
    EXPECT_EQ(tool.GetImageCoordinate(101, 51), TPoint(50, 25));
    EXPECT_EQ(tool.GetMask(), nullptr);
}

TEST_F(ToolTest, BadInputEndsWithoutHarm)
{
    // A 16-pixel frame far out has no zoomed pixels: no division by them.
    TfrmCanvas* window = Fixture.OpenIcon(16, 16);
    window->Zoom().SetZoom(2);
    RecordingTool* tool = Select();
    // 2 % of 16 is 0.32, which is cut to no pixels at all, and the zoomed size is the divisor in
    // the conversion.
    EXPECT_EQ(window->imgCanvas->Image()->GetZoomedWidth(), 0);
    EXPECT_EQ(tool->GetImageCoordinate(5, 5), TPoint(0, 0));

    // A release with no press before it reaches no tool.
    window->Zoom().SetZoom(100);
    Mouse mouse(Canvas(window));
    mouse.Enter();
    Log.clear();
    mouse.Release({3, 3});
    EXPECT_TRUE(Log.isEmpty());

    // A tool that switches from inside its own release is released afterwards.
    tool->OnMouseUp = [this] { Fixture.Tools->SelectTool(TToolClass::tcPan, nullptr); };
    mouse.Drag({3, 3}, {4, 4});
    EXPECT_FALSE(Log.contains("rec destroyed"));
    ToolsFixture::FlushDeferred();
    EXPECT_TRUE(Log.contains("rec destroyed"));

    // A window that closes mid-drag cancels the gesture and is forgotten.
    tool = Select("second");
    mouse.Enter();
    mouse.Press({3, 3});
    window->SetModified(false);
    window->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Log.contains("second Cancel"));
    // The tool outlives the window, so it can still be asked; its gesture must have ended along
    // with the window.
    EXPECT_FALSE(tool->IsDown);
    EXPECT_EQ(LastWindow, nullptr);
    EXPECT_EQ(ActiveWindow, nullptr);
}

} // namespace velto
