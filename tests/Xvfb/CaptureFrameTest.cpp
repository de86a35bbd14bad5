/*
 * Drives the capture frame with a real pointer and keyboard and checks its place, opacity, hiding
 * and modal result. ShowModal blocks until the frame is closed, so each test queues its steps on a
 * zero timer first; they run inside the modal loop and end it with Escape or a click.
 */
#include "MainWindow/FormCapture.h"
#include "Services/Core/DialogService.h"
#include "Support/TestSupport.h"
#include "XvfbSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace velto {
namespace {

bool Xdotool(const QStringList& Arguments)
{
    return test::RunTool("xdotool", Arguments) == 0;
}

// Lets events and the frame's ticks run until Done holds, at most two seconds.
bool WaitFor(const std::function<bool()>& Done)
{
    QDeadlineTimer deadline(2000);
    while (!Done() && !deadline.hasExpired())
        QTest::qWait(10);
    return Done();
}

TEST(CaptureFrame, FollowsThePointerHidesWhileShiftIsHeldAndEscapeCancels)
{
    TfrmCapture frame;
    EXPECT_EQ(frmCapture, &frame);
    frame.SetFrameSize(120, 80);
    bool driven = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(xvfb::MovePointer(400, 300));
        // The pointer lies on the frame's bottom right pixel: 400 - 120 + 1 = 281 and 300 - 80 + 1
        // = 221.
        EXPECT_TRUE(WaitFor([&] { return frame.FrameRect() == QRect(281, 221, 120, 80); }));
        EXPECT_TRUE(WaitFor([&] { return frame.geometry() == QRect(281, 221, 120, 80); }))
            << frame.geometry().x() << "," << frame.geometry().y();
        EXPECT_DOUBLE_EQ(frame.windowOpacity(), 128 / 255.0);
        ASSERT_TRUE(xvfb::MovePointer(700, 500));
        EXPECT_TRUE(WaitFor([&] { return frame.geometry().topLeft() == QPoint(581, 421); }));
        // Keys from xdotool go to the window that has the focus, so the frame has to be active
        // before Shift is pressed.
        EXPECT_TRUE(WaitFor([&] { return frame.isActiveWindow(); }));
        ASSERT_TRUE(Xdotool({"keydown", "shift"}));
        EXPECT_TRUE(WaitFor([&] { return !frame.isVisible(); }));
        ASSERT_TRUE(Xdotool({"keyup", "shift"}));
        EXPECT_TRUE(WaitFor([&] { return frame.isVisible(); }));
        // The release shows the frame again as the active window.
        EXPECT_TRUE(WaitFor([&] { return frame.isActiveWindow(); }));
        EXPECT_TRUE(WaitFor([&] { return frame.geometry().topLeft() == QPoint(581, 421); }));
        xvfb::SaveScreenshot("capture-frame");
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent straight to the frame, so this step does not depend on the keyboard focus.
        QApplication::sendEvent(&frame, &escape);
        driven = true;
    });
    EXPECT_EQ(frame.ShowModal(), mrCancel);
    EXPECT_TRUE(driven);
    EXPECT_FALSE(frame.isVisible());
}

TEST(CaptureFrame, AClickConfirmsTheAreaUnderTheFrame)
{
    TfrmCapture frame;
    frame.SetFrameSize(50, 40);
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(xvfb::MovePointer(300, 200));
        // Here 300 - 50 + 1 = 251 and 200 - 40 + 1 = 161. The click must not come before the frame
        // has arrived there.
        EXPECT_TRUE(WaitFor([&] { return frame.isActiveWindow() && frame.geometry().topLeft() == QPoint(251, 161); }));
        Xdotool({"click", "1"});
        // Ends a run that the click did not end; gone with the frame.
        QTimer::singleShot(2000, &frame, [&] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&frame, &escape);
        });
    });
    EXPECT_EQ(frame.ShowModal(), mrOk);
    // The rectangle can still be read after the frame has closed, and still names the confirmed
    // area.
    EXPECT_EQ(frame.FrameRect(), QRect(251, 161, 50, 40));
}

} // namespace
} // namespace velto
