/*
 * Checks the capture frame's grey level and its modal run. The static step functions are tried as
 * plain arithmetic, then the same steps are reached through wheel events sent to a real frame, and
 * last an Escape key ends a modal run with a cancel result.
 */
#include "MainWindow/FormCapture.h"
#include "Services/Core/DialogService.h"

#include <QApplication>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(CaptureFrameGrey, WheelStepsFollowTheTable)
{
    const std::pair<int, int> ups[] = {{0, 32}, {32, 64}, {192, 224}, {223, 255}, {224, 255}, {255, 255}};
    for (const auto& [from, to] : ups)
        EXPECT_EQ(TfrmCapture::WheelUp(from), to) << from;
    const std::pair<int, int> downs[] = {{255, 223}, {32, 0}, {31, 0}, {20, 0}, {0, 0}, {64, 32}};
    for (const auto& [from, to] : downs)
        EXPECT_EQ(TfrmCapture::WheelDown(from), to) << from;
}

TEST(CaptureFrameGrey, EightWheelNotchesTakeTheFrameFromBlackToWhite)
{
    TfrmCapture frame;
    EXPECT_EQ(frame.GrayLevel(), 0);
    // Seven notches reach 224; the eighth would give 256 and is held at 255. The notch down
    // therefore starts from 255 and lands on 223, not back on 224.
    for (int i = 0; i < 8; ++i) {
        QWheelEvent notch(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&frame, &notch);
    }
    EXPECT_EQ(frame.GrayLevel(), 255);
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&frame, &down);
    EXPECT_EQ(frame.GrayLevel(), 223);
    EXPECT_TRUE(frame.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(frame.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(CaptureFrameGrey, EscapeCancelsAndTheFrameIsHiddenWhenTheRunReturns)
{
    TfrmCapture frame;
    frame.SetFrameSize(30, 20);
    // Queued before ShowModal so that it fires inside the modal event loop; the call would
    // otherwise block with nothing to send the key.
    QTimer::singleShot(0, [&] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&frame, &escape);
    });
    EXPECT_EQ(frame.ShowModal(), mrCancel);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(frame.FrameRect().size(), QSize(30, 20));
}

} // namespace
} // namespace velto
