/*
 * Checks when a title bar tooltip appears, where it stands and what makes it go, using a virtual
 * clock that the tests advance by hand. Hit tests report whether the pointer is on the title bar
 * and start or end the waiting periods; advancing the clock then lets them elapse. Most checks
 * come in pairs, one millisecond before a limit and exactly on it. The list of tooltips and the
 * last one shown are static, so they are shared between instances.
 */
#include "Workspace/CaptionHint.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace velto {

namespace {

class CaptionHintTest : public ::testing::Test {
protected:
    // Runs before the test body creates its tooltips, and those locals are gone again before
    // TearDown returns to the real clock.
    void SetUp() override { TTimer::UseVirtualClock(true); }
    void TearDown() override { TTimer::UseVirtualClock(false); }
    static void Advance(int ms) { TTimer::AdvanceClock(ms); }
};

} // namespace

TEST_F(CaptionHintTest, ShowsBelowTheRestingPointerAndHidesAfterFiveSeconds)
{
    TCaptionHint hint;
    hint.SetHint("/home/user/flag.ico");
    hint.HitTest(true, QPoint(100, 50));
    // The delay is 500 ms: nothing at 499, visible one millisecond later.
    Advance(499);
    EXPECT_EQ(hint.HintWindow(), nullptr);
    Advance(1);
    ASSERT_NE(hint.HintWindow(), nullptr);
    EXPECT_TRUE(hint.HintWindow()->isVisible());
    EXPECT_EQ(hint.HintWindow()->text(), "/home/user/flag.ico");
    // The tooltip keeps the pointer's x and stands 20 pixels lower: 50 + 20 = 70.
    EXPECT_EQ(hint.HintWindow()->pos(), QPoint(100, 70));
    EXPECT_EQ(TCaptionHint::Last(), &hint);

    Advance(4999);
    EXPECT_NE(hint.HintWindow(), nullptr);
    Advance(1);
    EXPECT_EQ(hint.HintWindow(), nullptr);

    // It stays away while the pointer stays on the title bar...
    hint.HitTest(true, QPoint(120, 52));
    // Four times the show delay, so a restarted wait would have shown the tooltip by now.
    Advance(2000);
    EXPECT_EQ(hint.HintWindow(), nullptr);
    // ...and comes back once the pointer left and returned.
    hint.HitTest(false, QPoint(120, 200));
    hint.HitTest(true, QPoint(121, 52));
    Advance(500);
    EXPECT_NE(hint.HintWindow(), nullptr);
}

TEST_F(CaptionHintTest, GoesShortlyAfterThePointerLeavesOrMovesOverTheWindow)
{
    TCaptionHint hint;
    hint.SetHint("a.ico");
    hint.HitTest(true, QPoint(10, 10));
    Advance(500);
    ASSERT_NE(hint.HintWindow(), nullptr);
    // Leaving does not hide at once; the window stays for 199 ms and is gone at 200.
    hint.HitTest(false, QPoint(10, 300));
    Advance(199);
    EXPECT_NE(hint.HintWindow(), nullptr);
    Advance(1);
    EXPECT_EQ(hint.HintWindow(), nullptr);

    hint.HitTest(true, QPoint(11, 10));
    Advance(500);
    ASSERT_NE(hint.HintWindow(), nullptr);
    hint.ForceHideHint();
    Advance(200);
    EXPECT_EQ(hint.HintWindow(), nullptr);

    // A press on the title bar stops a pending show.
    hint.HitTest(true, QPoint(12, 10));
    hint.NonClientButtonDown();
    // Twice the show delay, which proves the wait was cancelled and not merely restarted.
    Advance(1000);
    EXPECT_EQ(hint.HintWindow(), nullptr);
}

TEST_F(CaptionHintTest, OnlyOneIsVisibleAndEmptyOrSwitchedOffTextsShowNothing)
{
    TCaptionHint first;
    TCaptionHint second;
    first.SetHint("first.ico");
    second.SetHint("second.ico");
    first.HitTest(true, QPoint(10, 10));
    Advance(500);
    ASSERT_NE(first.HintWindow(), nullptr);
    // The first tooltip gets no leave message of its own; the second one's hit test is what sends
    // it away. After 200 ms the first is gone while the second still has 300 of its 500 ms to
    // wait.
    second.HitTest(true, QPoint(400, 10));
    Advance(200);
    EXPECT_EQ(first.HintWindow(), nullptr);
    EXPECT_EQ(second.HintWindow(), nullptr);
    Advance(300);
    EXPECT_NE(second.HintWindow(), nullptr);
    EXPECT_EQ(TCaptionHint::Last(), &second);

    TCaptionHint empty;
    empty.HitTest(true, QPoint(5, 5));
    Advance(500);
    EXPECT_EQ(empty.HintWindow(), nullptr);
    TCaptionHint off;
    off.SetHint("x");
    off.SetShowHint(false);
    // Asks for the tooltip directly, without hit test or delay, and the switch still prevails.
    off.ActivateHintNOW(0, 0);
    EXPECT_EQ(off.HintWindow(), nullptr);
}

TEST_F(CaptionHintTest, ADestroyedTooltipLeavesTheListAndIsNoLongerLast)
{
    // Compares against the count at the start, so the test does not rely on an empty list.
    const size_t before = TCaptionHint::Hints().size();
    {
        TCaptionHint hint;
        hint.SetHint("x");
        hint.HitTest(true, QPoint(1, 1));
        Advance(500);
        EXPECT_EQ(TCaptionHint::Hints().size(), before + 1);
        EXPECT_EQ(TCaptionHint::Last(), &hint);
    }
    // The tooltip was destroyed while visible, so its destructor has to take it off the list and
    // clear the last pointer.
    EXPECT_EQ(TCaptionHint::Hints().size(), before);
    EXPECT_EQ(TCaptionHint::Last(), nullptr);
    // No expectation follows: hiding all and running the clock on must simply work with the
    // destroyed tooltip gone from the list.
    TCaptionHint::HideAllHints();
    Advance(1000);
}

} // namespace velto
