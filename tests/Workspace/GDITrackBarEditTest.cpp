/*
 * Checks a track bar joined to a number box: a change to either one moves the other, and OnChange
 * reports it at once or through a delay timer. The fixture shows the pair before a test acts,
 * because changes before the first paint stay silent. It also puts timers on a virtual clock, so a
 * test moves time on itself and can check a delay to the exact tick.
 */
#include "Workspace/GDITrackBarEdit.h"

#include "Model/GDIColors.h"
#include "Services/Core/Timer.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace velto {

namespace {

// A shown pair on the virtual clock, counting its change events.
class TrackBarEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Switched for the timer class as a whole, so TearDown has to switch it back or later
        // tests would keep the virtual clock.
        TTimer::UseVirtualClock(true);
        Pair.OnChange = [this](QObject* sender) {
            EXPECT_EQ(sender, &Pair);
            ++Changes;
        };
        Pair.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Pair));
        QApplication::processEvents();
    }
    void TearDown() override { TTimer::UseVirtualClock(false); }

    // Presses at the first x, moves through the list and releases at the last x, so the list needs
    // at least one value. The first move repeats the press position and adds no change of its own.
    void Drag(std::initializer_list<int> xs)
    {
        TGDITrackBar* track = Pair.Track();
        QTest::mousePress(track, Qt::LeftButton, Qt::NoModifier, QPoint(*xs.begin(), 8));
        for (int x : xs)
            QTest::mouseMove(track, QPoint(x, 8));
        QTest::mouseRelease(track, Qt::LeftButton, Qt::NoModifier, QPoint(*(xs.end() - 1), 8));
    }

    TGDITrackBarEdit Pair;
    int Changes = 0;
};

} // namespace

TEST(GDITrackBarEdit, StartsAsTheDesignedPair)
{
    TGDITrackBarEdit pair;
    EXPECT_EQ(pair.size(), QSize(133, 17));
    EXPECT_EQ(pair.Track()->geometry(), QRect(0, 0, 108, 17));
    EXPECT_EQ(pair.Edit()->geometry(), QRect(111, 0, 22, 17));
    EXPECT_EQ(pair.GetMin(), 0);
    EXPECT_EQ(pair.GetMax(), 255);
    EXPECT_EQ(pair.Edit()->GetMax(), 255);
    EXPECT_EQ(pair.GetPosition(), 0);
    EXPECT_EQ(pair.Edit()->text(), "0");
    EXPECT_TRUE(pair.GetContinousUpdate());
    // Continuous mode needs no timer; switching to delayed mode creates it.
    EXPECT_EQ(pair.DelayTimer(), nullptr);
    EXPECT_EQ(pair.GetBGColor(), TGDIColors::BtnFace());
}

TEST_F(TrackBarEditTest, TrackAndBoxKeepInStep)
{
    Pair.SetPosition(50);
    EXPECT_EQ(Pair.Edit()->text(), "50");
    EXPECT_EQ(Changes, 1);
    Pair.Edit()->selectAll();
    QTest::keyClicks(Pair.Edit(), "12");
    EXPECT_EQ(Pair.GetPosition(), 12);
    // The 1 replaces the selected 50 and the 2 makes it 12, so two keys are two changes.
    EXPECT_EQ(Changes, 3);
    Drag({60, 80});
    // The centre of the 9 pixel thumb travels 108 - 9 = 99 pixels from x = 4. Here 76 * 255 / 99
    // is cut to 195.
    EXPECT_EQ(Pair.GetPosition(), (80 - 4) * 255 / 99);
    EXPECT_EQ(Pair.Edit()->text(), QString::number(Pair.GetPosition()));
    // A value beyond the range is clamped on both sides.
    Pair.SetPosition(300);
    EXPECT_EQ(Pair.GetPosition(), 255);
    EXPECT_EQ(Pair.Edit()->text(), "255");
    Pair.Edit()->setText("abc");
    EXPECT_EQ(Pair.GetPosition(), 0);
}

TEST_F(TrackBarEditTest, ContinuousModeReportsEveryChange)
{
    // These points give 15, 41, 66 and 92; the repeated 30 leaves the value alone, so five points
    // make four changes.
    Drag({10, 20, 30, 30, 40});
    EXPECT_EQ(Changes, 4);
    QTest::mouseClick(Pair.Track(), Qt::RightButton, Qt::NoModifier, QPoint(5, 8));
    EXPECT_EQ(Changes, 5);
    TTimer::AdvanceClock(1000);
    EXPECT_EQ(Changes, 5);
}

TEST_F(TrackBarEditTest, DelayedModeReportsOnceAfterTheDelayOrAtTheRelease)
{
    Pair.SetContinousUpdate(false);
    ASSERT_NE(Pair.DelayTimer(), nullptr);
    EXPECT_EQ(Pair.DelayTimer()->GetInterval(), 500);
    EXPECT_FALSE(Pair.DelayTimer()->GetEnabled());
    Drag({10, 20, 30, 40, 50});
    // The release reports the waiting change and leaves nothing for the timer to report later.
    EXPECT_EQ(Changes, 1);
    TTimer::AdvanceClock(1000);
    EXPECT_EQ(Changes, 1);

    Pair.Edit()->selectAll();
    QTest::keyClick(Pair.Edit(), Qt::Key_1);
    TTimer::AdvanceClock(300);
    QTest::keyClick(Pair.Edit(), Qt::Key_2);
    TTimer::AdvanceClock(300);
    QTest::keyClick(Pair.Edit(), Qt::Key_3);
    // Each key restarts the delay: 1099 have passed since the first key but only 499 since the
    // last, so one more tick reports all three keys as a single change.
    TTimer::AdvanceClock(499);
    EXPECT_EQ(Changes, 1);
    TTimer::AdvanceClock(1);
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(Pair.GetPosition(), 123);
    TTimer::AdvanceClock(5000);
    EXPECT_EQ(Changes, 2);
}

TEST_F(TrackBarEditTest, SwitchingToContinuousDropsThePendingChange)
{
    Pair.SetContinousUpdate(false);
    TTimer* timer = Pair.DelayTimer();
    Pair.SetContinousUpdate(false);
    EXPECT_EQ(Pair.DelayTimer(), timer);
    Pair.SetPosition(40);
    EXPECT_EQ(Changes, 0);
    // The change to 40 is still waiting here and is dropped together with the timer.
    Pair.SetContinousUpdate(true);
    EXPECT_EQ(Pair.DelayTimer(), nullptr);
    TTimer::AdvanceClock(1000);
    EXPECT_EQ(Changes, 0);
    Pair.SetPosition(41);
    EXPECT_EQ(Changes, 1);
}

TEST_F(TrackBarEditTest, OwnScrollEndReplacesTheFlush)
{
    Pair.SetContinousUpdate(false);
    int starts = 0, ends = 0;
    Pair.SetOnScrollStart([&](QObject*) { ++starts; });
    // The handler set here takes the place of the one that reports at the release, so the change
    // waits for the timer instead.
    Pair.SetOnScrollEnd([&](QObject*) { ++ends; });
    EXPECT_TRUE(Pair.GetOnScrollEnd());
    Drag({10, 30});
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Changes, 0);
    TTimer::AdvanceClock(500);
    EXPECT_EQ(Changes, 1);
}

TEST_F(TrackBarEditTest, EditWidthRelaysTheParts)
{
    Pair.SetEditWidth(0);
    Pair.SetEditWidth(-5);
    EXPECT_EQ(Pair.Edit()->geometry(), QRect(111, 0, 22, 17));
    Pair.SetEditWidth(40);
    EXPECT_EQ(Pair.GetEditWidth(), 40);
    // The track gets what the box and a gap of 3 leave over: 133 - 40 - 3 = 90, and after the
    // resize 200 - 40 - 3 = 157.
    EXPECT_EQ(Pair.Track()->geometry(), QRect(0, 0, 90, 17));
    EXPECT_EQ(Pair.Edit()->geometry(), QRect(93, 0, 40, 17));
    Pair.resize(200, 17);
    QApplication::processEvents();
    EXPECT_EQ(Pair.Track()->geometry(), QRect(0, 0, 157, 17));
    EXPECT_EQ(Pair.Edit()->geometry(), QRect(160, 0, 40, 17));
}

TEST_F(TrackBarEditTest, BackgroundColourIsSetWithoutARepaint)
{
    const TGPBitmap before = Pair.Track()->ComposedFrame().Clone();
    Pair.SetBGColor(0xFF112233u);
    EXPECT_EQ(Pair.Track()->GetBGColor(), 0xFF112233u);
    EXPECT_EQ(Pair.palette().color(QPalette::Window), QColor(0x11, 0x22, 0x33));
    EXPECT_TRUE(test::SameArgb(Pair.Track()->ComposedFrame(), before));
    Pair.ForceRepaint();
    // This corner lies outside groove and thumb, so it shows the bare background.
    EXPECT_EQ(Pair.Track()->ComposedFrame().GetPixel(107, 0), 0xFF112233u);
}

TEST_F(TrackBarEditTest, EnabledCoversAllParts)
{
    Pair.SetEnabled(false);
    EXPECT_FALSE(Pair.isEnabled());
    EXPECT_FALSE(Pair.Track()->isEnabled());
    EXPECT_FALSE(Pair.Edit()->isEnabled());
    Pair.SetEnabled(true);
    EXPECT_TRUE(Pair.Track()->isEnabled());
    EXPECT_TRUE(Pair.Edit()->isEnabled());
}

TEST_F(TrackBarEditTest, LimitsStayApartAndReachBothParts)
{
    Pair.SetPosition(100);
    // A Max equal to Min, or a Min equal to Max, is refused, so the range cannot become empty. The
    // track bar on its own accepts such limits.
    Pair.SetMax(0);
    Pair.SetMin(255);
    EXPECT_EQ(Pair.GetMin(), 0);
    EXPECT_EQ(Pair.GetMax(), 255);
    Pair.SetMax(50);
    EXPECT_EQ(Pair.GetMax(), 50);
    EXPECT_EQ(Pair.Edit()->GetMax(), 50);
    EXPECT_EQ(Pair.GetPosition(), 50);
    EXPECT_EQ(Pair.Edit()->text(), "50");
    Pair.SetMin(-20);
    EXPECT_EQ(Pair.Edit()->GetMin(), -20);
    Pair.Edit()->clear();
    QTest::keyClicks(Pair.Edit(), "-7");
    EXPECT_EQ(Pair.GetPosition(), -7);
}

TEST(GDITrackBarEdit, BeforeTheFirstPaintNothingIsReported)
{
    TGDITrackBarEdit pair;
    int changes = 0;
    pair.OnChange = [&](QObject*) { ++changes; };
    pair.SetPosition(70);
    pair.Edit()->setText("20");
    EXPECT_EQ(pair.GetPosition(), 20);
    EXPECT_EQ(changes, 0);
}

TEST(GDITrackBarEdit, CheckerColoursOfTheTrack)
{
    TGDITrackBarEdit pair;
    // This setter takes blue, green, red from the high byte down, while the ARGB one takes alpha,
    // red, green, blue. So 0x00332211 comes back as opaque 0xFF112233.
    pair.SetCheckColor1(0x00332211u);
    EXPECT_EQ(pair.CheckColor1ARGB(), 0xFF112233u);
    EXPECT_EQ(pair.Track()->GetChecker()->GetPixel(0, 0), 0xFF112233u);
    pair.SetCheckColor2ARGB(0x80445566u);
    EXPECT_EQ(pair.CheckColor2(), 0x00665544u);
    EXPECT_NE(pair.Track()->GetChecker()->GetPixel(0, 1) >> 24, 0x80u);
}

} // namespace velto
