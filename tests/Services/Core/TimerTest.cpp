/*
 * Tests TTimer under two sources of time: a virtual clock that moves only through AdvanceClock,
 * and the Qt event loop. The clock is a static switch that affects all timers, so whoever turns it
 * on must turn it off again. Most tests use it to get exact tick counts without waiting; the last
 * two pump real events.
 */
#include "Services/Core/Timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <string>
#include <vector>

namespace velto {

namespace {

class VirtualClockTest : public ::testing::Test {
protected:
    // Runs before the test body, so the timers created there start on virtual time.
    void SetUp() override { TTimer::UseVirtualClock(true); }
    void TearDown() override { TTimer::UseVirtualClock(false); }
};

} // namespace

TEST_F(VirtualClockTest, RepeatingTimerFiresAsOftenAsItFallsDue)
{
    TTimer timer;
    int ticks = 0;
    timer.SetInterval(200);
    timer.SetOnTimer([&] { ++ticks; });
    timer.SetEnabled(true);
    TTimer::AdvanceClock(199);
    EXPECT_EQ(ticks, 0);
    // One advance delivers each tick that falls due within it: from 199 to 1000 these are 200,
    // 400, 600, 800 and 1000.
    TTimer::AdvanceClock(801);
    EXPECT_EQ(ticks, 5);
    TTimer::AdvanceClock(199);
    EXPECT_EQ(ticks, 5);
    TTimer::AdvanceClock(1);
    EXPECT_EQ(ticks, 6);
}

TEST_F(VirtualClockTest, RunsOnlyEnabledWithIntervalAndHandler)
{
    // Each timer lacks exactly one of the three conditions, so a tick or a true IsRunning points
    // to the condition that was ignored.
    int ticks = 0;
    TTimer disabled;
    disabled.SetInterval(100);
    disabled.SetOnTimer([&] { ++ticks; });
    TTimer noInterval;
    noInterval.SetInterval(0);
    noInterval.SetOnTimer([&] { ++ticks; });
    noInterval.SetEnabled(true);
    TTimer noHandler;
    noHandler.SetInterval(100);
    noHandler.SetEnabled(true);
    TTimer::AdvanceClock(1000);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(disabled.IsRunning());
    EXPECT_FALSE(noInterval.IsRunning());
    EXPECT_FALSE(noHandler.IsRunning());
}

TEST_F(VirtualClockTest, ReenablingRestartsTheInterval)
{
    TTimer timer;
    int ticks = 0;
    timer.SetInterval(500);
    timer.SetOnTimer([&] { ++ticks; });
    timer.SetEnabled(true);
    TTimer::AdvanceClock(400);
    // Switching off drops the 400 already elapsed. The restart at 400 makes the timer due at 900,
    // so it is still silent at 800.
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    TTimer::AdvanceClock(400);
    EXPECT_EQ(ticks, 0);
    TTimer::AdvanceClock(100);
    EXPECT_EQ(ticks, 1);
    // Enabling an enabled timer changes nothing; a new interval restarts it.
    TTimer::AdvanceClock(400);
    timer.SetEnabled(true);
    TTimer::AdvanceClock(100);
    EXPECT_EQ(ticks, 2);
    TTimer::AdvanceClock(200);
    // The second tick came at 1400. At 1600 the new interval starts from zero, which makes the
    // timer due at 1900 and not at 1700.
    timer.SetInterval(300);
    TTimer::AdvanceClock(299);
    EXPECT_EQ(ticks, 2);
    TTimer::AdvanceClock(1);
    EXPECT_EQ(ticks, 3);
}

TEST_F(VirtualClockTest, TimersFireInTimeOrder)
{
    std::string order;
    TTimer a, b, c;
    a.SetInterval(300);
    a.SetOnTimer([&] { order += 'a'; });
    b.SetInterval(200);
    b.SetOnTimer([&] { order += 'b'; });
    c.SetInterval(450);
    c.SetOnTimer([&] { order += 'c'; });
    a.SetEnabled(true);
    b.SetEnabled(true);
    c.SetEnabled(true);
    // A single advance has to walk from one due time to the next across all timers. Handling one
    // timer after the other would group the letters.
    TTimer::AdvanceClock(900);
    // b 200, a 300, b 400, c 450, a and b at 600 (a was scheduled first, at 300), b 800,
    // c and a at 900 (c was scheduled at 450, a at 600).
    EXPECT_EQ(order, "babcabbca");
}

TEST_F(VirtualClockTest, TimerFreedInsideItsOwnHandlerDoesNotFireAgain)
{
    int ticks = 0;
    auto timer = std::make_unique<TTimer>();
    timer->SetInterval(100);
    timer->SetOnTimer([&] {
        ++ticks;
        // Destroys the timer while its handler is still running, so the clock must not touch the
        // timer once the handler returns. Nine more ticks would fit into the advance.
        timer.reset();
    });
    timer->SetEnabled(true);
    TTimer::AdvanceClock(1000);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer, nullptr);
}

TEST_F(VirtualClockTest, HandlerThatStopsItselfIsAOneShot)
{
    TTimer timer;
    int ticks = 0;
    timer.SetInterval(500);
    timer.SetOnTimer([&] {
        // The timer must not be scheduled again after a handler that has disabled it, or ten ticks
        // would come.
        timer.SetEnabled(false);
        ++ticks;
    });
    timer.SetEnabled(true);
    TTimer::AdvanceClock(5000);
    EXPECT_EQ(ticks, 1);
}

TEST_F(VirtualClockTest, HandlerMayFreeAnotherTimerThatIsDueToo)
{
    int ticksB = 0;
    auto b = std::make_unique<TTimer>();
    TTimer a;
    a.SetInterval(100);
    a.SetOnTimer([&] { b.reset(); });
    // Enabled before b, so a goes first when both fall due at 100. The clock must then drop b
    // although its tick was already pending.
    a.SetEnabled(true);
    b->SetInterval(100);
    b->SetOnTimer([&] { ++ticksB; });
    b->SetEnabled(true);
    TTimer::AdvanceClock(300);
    EXPECT_EQ(ticksB, 0);
}

TEST(Timer, NothingRunsOnTheEventLoopUnderTheVirtualClock)
{
    TTimer timer;
    int ticks = 0;
    timer.SetInterval(1);
    timer.SetOnTimer([&] { ++ticks; });
    // Started on the event loop on purpose: turning on the virtual clock has to take over timers
    // that are already running, and turning it off has to hand them back.
    timer.SetEnabled(true);
    TTimer::UseVirtualClock(true);
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < 30)
        QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 0);
    TTimer::AdvanceClock(3);
    EXPECT_EQ(ticks, 3);
    TTimer::UseVirtualClock(false);
    wall.restart();
    // Ends at the first real tick; the five seconds only bound the wait on a slow machine.
    while (ticks == 3 && wall.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_GT(ticks, 3);
}

TEST(Timer, FreedInsideItsHandlerOnTheEventLoop)
{
    int ticks = 0;
    auto timer = std::make_unique<TTimer>();
    timer->SetInterval(1);
    timer->SetOnTimer([&] {
        ++ticks;
        timer.reset();
    });
    timer->SetEnabled(true);
    QElapsedTimer wall;
    wall.start();
    // Keeps pumping long after the first tick, so a late event for the freed timer would show up.
    while (wall.elapsed() < 50)
        QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 1);
}

} // namespace velto
