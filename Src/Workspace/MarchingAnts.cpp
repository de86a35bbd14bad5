/*
 * Draws an outline as moving dots by carrying one set bit through a byte, whose position picks the
 * colour of each walked point. March starts every call from the phase in FCounterStart and lets
 * the bit run on from segment to segment. OnTimer moves only that phase, so a tick shows at the
 * next March.
 */
#include "Workspace/MarchingAnts.h"

#include "Platform/GPGraphics.h"

#include <algorithm>

namespace velto {

TMarchingAnts* Ants = nullptr;

namespace {

bool Overlaps(int A, int B, int Extent)
{
    return std::max(A, B) >= 0 && std::min(A, B) <= Extent;
}

} // namespace

// From 128 the shift gives 0, replaced by 1: the values 1 to 16 paint black, then 32, 64 and 128
// white.
uint32_t TMarchingAnts::MovingDots()
{
    FCounter = uint8_t(FCounter << 1);
    if (FCounter == 0)
        FCounter = 1;
    return FCounter >= 32 ? BrWhite : BrBlack;
}

void TMarchingAnts::March(TGPGraphics& Canvas, const TLines& Lines, int X, int Y)
{
    FCounter = FCounterStart;
    if (Lines.empty())
        return;
    TGPBitmap& target = Canvas.Target();
    const int width = target.GetWidth();
    const int height = target.GetHeight();
    const TGPRect clip = Canvas.GetClip();
    const int left = std::max(0, clip.X);
    const int top = std::max(0, clip.Y);
    const int right = std::min(width, clip.X + clip.Width);
    const int bottom = std::min(height, clip.Y + clip.Height);
    if (left >= right || top >= bottom)
        return;
    TBitmapWriteView view = target.WriteView(TGPRect{left, top, right - left, bottom - top});
    if (!view)
        return;
    for (const TLine& line : Lines) {
        const int x1 = line.X1 + X;
        const int y1 = line.Y1 + Y;
        const int x2 = line.X2 + X;
        const int y2 = line.Y2 + Y;
        if (!Overlaps(x1, x2, width) || !Overlaps(y1, y2, height))
            continue;
        // Points outside the clip advance the pattern too, so a partial repaint lines up with the
        // dots around it.
        WalkLine(x1, y1, x2, y2, [&](int px, int py) {
            const uint32_t color = MovingDots();
            if (px >= left && px < right && py >= top && py < bottom)
                view.Row(py - top)[px - left] = color;
        });
    }
}

void TMarchingAnts::OnTimer()
{
    // The phase runs 128, 32, 8, 2, then 0 becomes 128 again.
    FCounterStart = uint8_t(FCounterStart >> 2);
    if (FCounterStart == 0)
        FCounterStart = StartPhase;
}

} // namespace velto
