#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace velto {

// The program's one timer: an interval in milliseconds, an enabled flag and one
// handler. It runs while it is enabled, its interval is positive and it has a handler,
// and it repeats until it is disabled; changing any of the three restarts it. Every
// timer of the program is one of these.
//
// In the program a timer runs on the event loop. Tests switch all timers to a virtual
// clock instead: no timer then runs on the event loop, and AdvanceClock fires, in time
// order, every timer that falls due, a repeating one as often as it falls due.
class TTimer {
public:
    TTimer();
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    int GetInterval() const { return FInterval; }
    void SetInterval(int Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    const std::function<void()>& GetOnTimer() const { return FOnTimer; }
    void SetOnTimer(std::function<void()> Value);

    // True while the timer counts toward its next tick.
    bool IsRunning() const { return FRunning; }

    // Switches every timer, existing and future, to the virtual clock or back; running
    // timers start their interval afresh on the new clock.
    static void UseVirtualClock(bool Value);
    static bool IsVirtualClock();
    // Moves the virtual clock forward, firing the timers that fall due on the way.
    // Does nothing when the virtual clock is off or from inside a timer's handler.
    static void AdvanceClock(int64_t Milliseconds);
    static int64_t VirtualNow();

private:
    void UpdateTimer();
    void Start();
    void Stop();
    void Fire();

    int FInterval = 1000;
    bool FEnabled = false;
    bool FRunning = false;
    bool FFiring = false;
    std::function<void()> FOnTimer;
    std::unique_ptr<QTimer> FQTimer;
    int64_t FDue = 0;
    uint64_t FStartOrder = 0;
    // Cleared by the destructor while the handler runs, so Fire knows not to touch
    // the timer afterwards.
    bool* FAliveFlag = nullptr;

    friend struct TTimerClock;
};

} // namespace velto
