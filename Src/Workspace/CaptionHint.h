#pragma once

#include "Services/Core/Timer.h"

#include <QPoint>
#include <QString>

#include <memory>
#include <vector>

class QLabel;

namespace velto {

// The small tooltip that shows a document's full path when the pointer rests on its
// window's title bar: 500 ms after the pointer came to rest it shows 20 pixels below
// it, 5 s later it hides by itself and stays away while the pointer stays on that
// title bar; it goes 200 ms after the pointer leaves the title bar or moves over the
// window's canvas, side bar or tool bar. Only one is ever visible.
class TCaptionHint {
public:
    TCaptionHint();
    ~TCaptionHint();
    TCaptionHint(const TCaptionHint&) = delete;
    TCaptionHint& operator=(const TCaptionHint&) = delete;

    // Every live tooltip, in creation order, and the one whose title bar the pointer was
    // last over (none at first and after it was destroyed).
    static const std::vector<TCaptionHint*>& Hints();
    static TCaptionHint* Last();

    // Where the pointer is, in screen coordinates, and whether it is over the title bar.
    void HitTest(bool OnTitleBar, const QPoint& ScreenPos);
    // A mouse press on the window's frame or title bar.
    void NonClientButtonDown();
    void HideHint();
    // Hides every tooltip.
    void ForceHideHint();
    static void HideAllHints();
    // Shows the tooltip with its top-left corner at a screen position.
    void ActivateHintNOW(int X, int Y);

    const QString& GetHint() const { return FHint; }
    void SetHint(const QString& Value) { FHint = Value; }
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    // The visible tooltip window, none while hidden.
    QLabel* HintWindow() const { return HintWnd.get(); }

private:
    static void Restart(TTimer& timer);
    void ShowTimerFired();
    void HideTimerFired();

    TTimer TimerShowHint;
    TTimer TimerHideHint;
    std::unique_ptr<QLabel> HintWnd;
    bool WasHintDisplayed = false;
    int OldX = 0;
    int OldY = 0;
    QString FHint;
    bool FShowHint = true;
};

} // namespace velto
