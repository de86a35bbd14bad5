/*
 * Builds small paths and checks their element count, bounds and filled pixels.
 */
#include "Platform/GPPath.h"
#include "Platform/GPGraphics.h"

#include <gtest/gtest.h>

namespace velto {

TEST(GPGraphicsPath, LinesJoinIntoOneFigure)
{
    TGPGraphicsPath path;
    path.AddLine(0, 0, 10, 0);
    path.AddLine(10, 10, 0, 10);
    path.CloseFigure();
    // One move and four lines: a line from (10, 0) to (10, 10) joins the two added ones, and
    // closing adds the line back to (0, 0).
    EXPECT_EQ(path.Path().elementCount(), 5);
    const TGPRectF bounds = path.GetBounds();
    EXPECT_EQ(bounds, (TGPRectF{0, 0, 10, 10}));

    TGPBitmap target(12, 12);
    TGPGraphics graphics(target);
    graphics.FillPath(TGPSolidBrush(0xFFFFFFFFu), path);
    int filled = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            filled += target.GetPixel(x, y) != 0;
    EXPECT_EQ(filled, 100);

    TGPGraphicsPath arc;
    arc.AddArc({0, 0, 10, 10}, 0, 90); // clockwise on screen: from the right to the bottom
    // The quarter runs from (10, 5) to (5, 10), so the bounds cover only that part.
    const TGPRectF arcBounds = arc.GetBounds();
    EXPECT_NEAR(arcBounds.X, 5, 0.01);
    EXPECT_NEAR(arcBounds.Y, 5, 0.01);
    EXPECT_NEAR(arcBounds.Width, 5, 0.01);
}

} // namespace velto
