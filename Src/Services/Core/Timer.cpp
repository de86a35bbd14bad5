#include "Services/Core/Timer.h"

#include <QTimer>

#include <algorithm>
#include <vector>

namespace velto {

// Every timer in creation order, and the virtual clock they share.
struct TTimerClock {
    std::vector<TTimer*> Timers;
    bool Virtual = false;
    bool Advancing = false;
    int64_t Now = 0;
    uint64_t NextOrder = 0;

    // The running timer due first at or before Limit; ties go to the one scheduled first.
    TTimer* NextDue(int64_t Limit) const
    {
        TTimer* next = nullptr;
        for (TTimer* timer : Timers) {
            if (!timer->FRunning || timer->FDue > Limit)
                continue;
            if (!next || timer->FDue < next->FDue ||
                (timer->FDue == next->FDue && timer->FStartOrder < next->FStartOrder))
                next = timer;
        }
        return next;
    }
};

namespace {

TTimerClock& Clock()
{
    static TTimerClock clock;
    return clock;
}

} // namespace

TTimer::TTimer()
{
    Clock().Timers.push_back(this);
}

TTimer::~TTimer()
{
    if (FAliveFlag)
        *FAliveFlag = false;
    auto& timers = Clock().Timers;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    if (FQTimer) {
        FQTimer->stop();
        FQTimer->disconnect();
        // A timer freed from its own handler is inside the event loop's timer
        // dispatch; its Qt timer goes once that returns.
        if (FFiring)
            FQTimer.release()->deleteLater();
    }
}

void TTimer::SetInterval(int Value)
{
    if (Value == FInterval)
        return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetOnTimer(std::function<void()> Value)
{
    FOnTimer = std::move(Value);
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    Stop();
    if (FEnabled && FInterval > 0 && FOnTimer)
        Start();
}

void TTimer::Start()
{
    FRunning = true;
    TTimerClock& clock = Clock();
    if (clock.Virtual) {
        FDue = clock.Now + FInterval;
        FStartOrder = clock.NextOrder++;
        return;
    }
    if (!FQTimer) {
        FQTimer = std::make_unique<QTimer>();
        QObject::connect(FQTimer.get(), &QTimer::timeout, [this] { Fire(); });
    }
    FQTimer->start(FInterval);
}

void TTimer::Stop()
{
    FRunning = false;
    if (FQTimer)
        FQTimer->stop();
}

void TTimer::Fire()
{
    if (!FRunning)
        return;
    // The handler may replace itself or free this timer: it runs from a copy, and the
    // timer is left alone afterwards when it was freed.
    const std::function<void()> handler = FOnTimer;
    bool alive = true;
    FAliveFlag = &alive;
    FFiring = true;
    handler();
    if (alive) {
        FFiring = false;
        FAliveFlag = nullptr;
    }
}

void TTimer::UseVirtualClock(bool Value)
{
    TTimerClock& clock = Clock();
    if (clock.Virtual == Value)
        return;
    clock.Virtual = Value;
    const std::vector<TTimer*> timers = clock.Timers;
    for (TTimer* timer : timers)
        if (timer->FRunning) {
            timer->Stop();
            timer->Start();
        }
}

bool TTimer::IsVirtualClock()
{
    return Clock().Virtual;
}

void TTimer::AdvanceClock(int64_t Milliseconds)
{
    TTimerClock& clock = Clock();
    if (!clock.Virtual || clock.Advancing || Milliseconds <= 0)
        return;
    clock.Advancing = true;
    const int64_t target = clock.Now + Milliseconds;
    while (TTimer* timer = clock.NextDue(target)) {
        clock.Now = timer->FDue;
        timer->FDue += timer->FInterval;
        timer->FStartOrder = clock.NextOrder++;
        timer->Fire();
    }
    clock.Now = target;
    clock.Advancing = false;
}

int64_t TTimer::VirtualNow()
{
    return Clock().Now;
}

} // namespace velto
