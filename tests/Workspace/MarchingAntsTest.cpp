/*
 * Checks the moving dashed outline pixel by pixel on small bitmaps. March walks a list of segments
 * with WalkLine and colours the points from a pattern eight points long, while OnTimer shifts
 * where that pattern starts. Surfaces begin in a third colour, so points that were not written can
 * be told from black and white ones.
 */
#include "Workspace/MarchingAnts.h"

#include "Platform/GPGraphics.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

constexpr uint32_t Untouched = 0xFF808080u;

TGPBitmap Surface(int w, int h)
{
    TGPBitmap bmp(w, h);
    bmp.Fill(Untouched);
    return bmp;
}

// The colours along a row from x = 0, 'b' black, 'w' white, '.' untouched.
std::string Row(const TGPBitmap& bmp, int y)
{
    std::string s;
    for (int x = 0; x < bmp.GetWidth(); ++x) {
        const uint32_t c = bmp.GetPixel(x, y);
        s += c == TMarchingAnts::BrBlack ? 'b' : c == TMarchingAnts::BrWhite ? 'w' : '.';
    }
    return s;
}

TEST(MarchingAnts, PatternRunsFiveBlackThreeWhiteAcrossSegments)
{
    TMarchingAnts ants;
    TGPBitmap bmp = Surface(20, 1);
    TGPGraphics g(bmp);
    // The count runs on at x = 6, where the second segment starts with the second white point. An
    // end point is left out, so x = 6 is not counted twice.
    ants.March(g, {{0, 0, 6, 0}, {6, 0, 20, 0}}, 0, 0);
    EXPECT_EQ(Row(bmp, 0), "bbbbbwwwbbbbbwwwbbbb");
}

TEST(MarchingAnts, FourTicksReturnThePhase)
{
    TMarchingAnts ants;
    std::vector<int> phases;
    for (int i = 0; i < 4; ++i) {
        ants.OnTimer();
        phases.push_back(ants.CounterStart());
    }
    // Each tick divides the start value by 4, and after 2 it wraps round to 128.
    EXPECT_EQ(phases, (std::vector<int>{32, 8, 2, 128}));
    TGPBitmap bmp = Surface(8, 1);
    TGPGraphics g(bmp);
    // The fifth tick gives 32 again, the same phase as the first.
    ants.OnTimer();
    ants.March(g, {{0, 0, 8, 0}}, 0, 0);
    // One tick on from the start: the walk begins two points before the white run.
    EXPECT_EQ(Row(bmp, 0), "wwbbbbbw");
}

TEST(MarchingAnts, SegmentsOutsideTheViewAreSkippedReversedOnesDrawn)
{
    TMarchingAnts ants;
    TGPBitmap bmp = Surface(10, 3);
    TGPGraphics g(bmp);
    ants.March(g, {}, 0, 0);
    EXPECT_EQ(Row(bmp, 0), "..........");
    ants.March(g, {{-20, 0, -5, 0}}, 0, 0);
    EXPECT_EQ(Row(bmp, 0), "..........");
    // Right to left across the view, moved by the offset.
    ants.March(g, {{15, 0, -3, 0}}, -2, 1);
    // The offset makes the line run from x = 13 to -5 in row 1. Points 13 to 10 are off the
    // surface but still use up four blacks, leaving one for x = 9.
    EXPECT_EQ(Row(bmp, 1), "wbbbbbwwwb");
    EXPECT_EQ(Row(bmp, 0), "..........");
}

TEST(MarchingAnts, PointsBeyondTheSurfaceOrClipAreNotWritten)
{
    TMarchingAnts ants;
    TGPBitmap bmp = Surface(6, 6);
    TGPGraphics g(bmp);
    // Leaves columns and rows 1 to 4 open, so the outer ring of the 6 x 6 surface must stay grey.
    g.SetClip({1, 1, 4, 4});
    ants.March(g, {{-100, 2, 100, 2}, {3, -50, 3, 60}, {-5, -5, 20, 20}}, 0, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            if (x == 0 || y == 0 || x == 5 || y == 5) {
                EXPECT_EQ(bmp.GetPixel(x, y), Untouched) << x << "," << y;
            }
    EXPECT_NE(bmp.GetPixel(2, 2), Untouched);
    EXPECT_NE(bmp.GetPixel(3, 4), Untouched);
}

TEST(MarchingAnts, LineWalkStopsBeforeTheSecondEnd)
{
    std::vector<std::pair<int, int>> points;
    WalkLine(0, 0, 3, -3, [&](int x, int y) { points.emplace_back(x, y); });
    EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{0, 0}, {1, -1}, {2, -2}}));
    points.clear();
    WalkLine(4, 4, 4, 4, [&](int x, int y) { points.emplace_back(x, y); });
    // Equal ends give no point at all, as the second end is excluded.
    EXPECT_TRUE(points.empty());
}

} // namespace
} // namespace velto
