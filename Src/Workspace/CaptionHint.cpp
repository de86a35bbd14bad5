/*
 * Shows and hides a window's title-bar tooltip with two timers, one counting down to showing and
 * one to removal. HitTest feeds in pointer positions, the show timer creates the label, and hiding
 * only shortens the remaining time, so the hide timer is what finally destroys it. All instances
 * share a list and a last-used pointer, which let one tooltip dismiss the others.
 */
#include "Workspace/CaptionHint.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>

namespace velto {

namespace {

// The list lives inside the function so that it is built at first use, whatever the order in which
// static objects are set up.
std::vector<TCaptionHint*>& HintList()
{
    static std::vector<TCaptionHint*> hints;
    return hints;
}

TCaptionHint*& LastHint()
{
    static TCaptionHint* last = nullptr;
    return last;
}

constexpr int ShowDelay = 500;
constexpr int HideAfterShown = 5000;
constexpr int HideDelay = 200;
constexpr int BelowPointer = 20;

} // namespace

TCaptionHint::TCaptionHint()
{
    TimerShowHint.SetInterval(ShowDelay);
    TimerShowHint.SetOnTimer([this] { ShowTimerFired(); });
    TimerHideHint.SetInterval(HideAfterShown);
    TimerHideHint.SetOnTimer([this] { HideTimerFired(); });
    HintList().push_back(this);
}

TCaptionHint::~TCaptionHint()
{
    auto& hints = HintList();
    hints.erase(std::remove(hints.begin(), hints.end(), this), hints.end());
    // Without this, Last would hand out a pointer to a destroyed object.
    if (LastHint() == this)
        LastHint() = nullptr;
}

const std::vector<TCaptionHint*>& TCaptionHint::Hints()
{
    return HintList();
}

TCaptionHint* TCaptionHint::Last()
{
    return LastHint();
}

void TCaptionHint::Restart(TTimer& timer)
{
    timer.SetEnabled(false);
    timer.SetEnabled(true);
}

void TCaptionHint::HitTest(bool OnTitleBar, const QPoint& ScreenPos)
{
    if (OnTitleBar) {
        // A repeated report of the same position leaves the countdown running, while a real move
        // starts it over: with moves at 0 and 300 ms the tooltip is due at 800 ms.
        if (ScreenPos.x() != OldX || ScreenPos.y() != OldY) {
            if (LastHint() != this) {
                // This also stops the show timer of this object, so it has to come before the
                // restart below.
                HideAllHints();
                LastHint() = this;
            }
            Restart(TimerShowHint);
        }
    } else {
        TimerShowHint.SetEnabled(false);
        // Leaving the title bar clears the flag, which allows the tooltip to show again on the
        // next visit.
        WasHintDisplayed = false;
        HideHint();
    }
    OldX = ScreenPos.x();
    OldY = ScreenPos.y();
}

void TCaptionHint::NonClientButtonDown()
{
    TimerShowHint.SetEnabled(false);
    HideHint();
}

void TCaptionHint::ShowTimerFired()
{
    TimerShowHint.SetEnabled(false);
    ActivateHintNOW(OldX, OldY + BelowPointer);
}

void TCaptionHint::ActivateHintNOW(int X, int Y)
{
    // A label that is still waiting out its hide delay also counts as present and blocks a new
    // one.
    if (!FShowHint || WasHintDisplayed || HintWnd || FHint.isEmpty())
        return;
    HideAllHints();
    // Set after HideAllHints, which clears the flag on every instance, this one included.
    WasHintDisplayed = true;
    HintWnd = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    HintWnd->setObjectName(QStringLiteral("CaptionHint"));
    HintWnd->setForegroundRole(QPalette::ToolTipText);
    HintWnd->setBackgroundRole(QPalette::ToolTipBase);
    HintWnd->setAutoFillBackground(true);
    HintWnd->setMargin(2);
    HintWnd->setTextFormat(Qt::PlainText);
    HintWnd->setText(FHint);
    QScreen* screen = QGuiApplication::screenAt(QPoint(X, Y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        HintWnd->setMaximumWidth(screen->geometry().width());
    HintWnd->adjustSize();
    HintWnd->move(X, Y);
    HintWnd->show();
    // HideHint may have left the short delay in this timer, so the full 5 seconds are put back
    // each time.
    TimerHideHint.SetInterval(HideAfterShown);
    Restart(TimerHideHint);
}

void TCaptionHint::HideHint()
{
    if (!HintWnd)
        return;
    // The label stays up until the timer fires; nothing is destroyed here.
    TimerHideHint.SetInterval(HideDelay);
    Restart(TimerHideHint);
}

void TCaptionHint::HideTimerFired()
{
    TimerShowHint.SetEnabled(false);
    TimerHideHint.SetEnabled(false);
    // WasHintDisplayed is left set, and that keeps the tooltip from coming back while the pointer
    // stays on the title bar.
    HintWnd.reset();
}

void TCaptionHint::ForceHideHint()
{
    HideAllHints();
}

void TCaptionHint::HideAllHints()
{
    // The loop walks a copy, so a change to the shared list during it would not upset the
    // iteration.
    for (TCaptionHint* hint : std::vector<TCaptionHint*>(HintList())) {
        hint->HideHint();
        hint->TimerShowHint.SetEnabled(false);
        hint->WasHintDisplayed = false;
    }
}

} // namespace velto
