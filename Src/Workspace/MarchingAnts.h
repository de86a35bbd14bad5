#pragma once

#include "Model/Selection.h"
#include "Workspace/PanelSeams.h"

#include <cstdint>

namespace velto {

class TGPGraphics;

// Paints a selection outline as a moving dotted line, 5 black and 3 white points in
// turn. One phase is shared by every window; only the selected window's timer moves it.
class TMarchingAnts : public IMarchingAnts {
public:
    static constexpr uint32_t BrBlack = 0xFF000000u;
    static constexpr uint32_t BrWhite = 0xFFFFFFFFu;
    static constexpr uint8_t StartPhase = 128;

    // Paints the segments moved by (X, Y) straight into the graphics' target bitmap, within
    // its clip. A segment is drawn when it overlaps the target on both axes; points outside
    // the target or the clip are skipped.
    void March(TGPGraphics& Canvas, const TLines& Lines, int X, int Y) override;
    // Moves the pattern two points on; four ticks make a full cycle.
    void OnTimer();
    void Advance() override { OnTimer(); }

    uint8_t CounterStart() const { return FCounterStart; }

private:
    // The colour of the next point along the walk.
    uint32_t MovingDots();

    uint8_t FCounterStart = StartPhase;
    uint8_t FCounter = StartPhase;
};

// Every point from (X1, Y1) up to, not including, (X2, Y2), on the line between them.
template <typename Visit> void WalkLine(int X1, int Y1, int X2, int Y2, Visit&& visit)
{
    const int64_t dx = int64_t(X2) - X1;
    const int64_t dy = int64_t(Y2) - Y1;
    const int64_t steps = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    for (int64_t i = 0; i < steps; ++i) {
        // Nearest point on the line, halves rounded down, in exact integers.
        const int64_t x = X1 + (2 * i * dx + steps) / (2 * steps) - ((2 * i * dx + steps) % (2 * steps) < 0 ? 1 : 0);
        const int64_t y = Y1 + (2 * i * dy + steps) / (2 * steps) - ((2 * i * dy + steps) % (2 * steps) < 0 ? 1 : 0);
        visit(int(x), int(y));
    }
}

// Made at program start before any window and freed at its end; none outside that time.
extern TMarchingAnts* Ants;

} // namespace velto
