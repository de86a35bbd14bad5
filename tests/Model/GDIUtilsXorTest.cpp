/*
 * Checks the GDI drawing functions that invert pixels instead of painting them. Inverted compares
 * a bitmap before and after a drawing and returns the changed positions, also verifying that each
 * change flips the three colour bytes and keeps alpha. The tests use that set to compare exact
 * dash patterns and extents, to confirm that a second identical drawing undoes the first, and to
 * measure how far an ellipse strays from its outline.
 */
#include "Model/GDIUtils.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace velto {

namespace {

// The pixels a drawing inverted: colour bytes flipped, alpha kept.
std::set<std::pair<int, int>> Inverted(const TGPBitmap& before, const TGPBitmap& after)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < before.GetHeight(); ++y)
        for (int x = 0; x < before.GetWidth(); ++x) {
            const uint32_t b = before.GetPixel(x, y), a = after.GetPixel(x, y);
            // Flipping the colour bits never gives the same value back, so no inverted pixel is
            // missed.
            if (a != b) {
                EXPECT_EQ(a, b ^ 0x00FFFFFFu) << x << "," << y;
                out.insert({x, y});
            }
        }
    return out;
}

} // namespace

TEST(GDIXor, DrawingTwiceRestores)
{
    // Includes corners in reversed order and figures that reach outside the 20 by 20 bitmap:
    // clipping must drop the same pixels both times.
    const std::function<void(TGPBitmap&)> figures[] = {
        [](TGPBitmap& t) { GDI::XorRect(t, 2, 3, 17, 12); },
        [](TGPBitmap& t) { GDI::XorRect(t, 17, 12, 2, 3); },
        [](TGPBitmap& t) { GDI::XorRect(t, 5, 5, 6, 14); },
        [](TGPBitmap& t) { GDI::XorEllipse(t, -4, 1, 15, 19); },
        [](TGPBitmap& t) { GDI::XorLine(t, -3, 2, 30, 13); },
        [](TGPBitmap& t) {
            GDI::XorPoly(t, {{1, 1}, {18, 1}, {18, 18}, {1, 1}, {10, 5}});
        },
        [](TGPBitmap& t) { GDI::XorSolidLine(t, 0, 19, 19, 0); },
        [](TGPBitmap& t) { GDI::XorFillRect(t, -5, 4, 8, 40); },
    };
    const TGPBitmap before = test::RandomBitmap(20, 20, 51);
    for (size_t i = 0; i < std::size(figures); ++i) {
        TGPBitmap target = before.Clone();
        figures[i](target);
        // Without this, a function that drew nothing would pass the restore check.
        EXPECT_FALSE(Inverted(before, target).empty()) << i;
        figures[i](target);
        EXPECT_TRUE(test::SameArgb(target, before)) << i;
    }
}

TEST(GDIXor, PatternsAndExtents)
{
    const TGPBitmap before = test::RandomBitmap(14, 8, 52);
    TGPBitmap t = before.Clone();
    // Three pixels are skipped, then three inverted, and the end point is excluded: 3 to 5 and 9
    // to 11 of the 12.
    GDI::XorLine(t, 0, 0, 12, 0);
    EXPECT_EQ(Inverted(before, t), (std::set<std::pair<int, int>>{{3, 0}, {4, 0}, {5, 0}, {9, 0}, {10, 0}, {11, 0}}));

    t = before.Clone();
    // Two pixels thick, on row 2 and the row below; column 4, the end, is excluded.
    GDI::XorSolidLine(t, 1, 2, 4, 2);
    EXPECT_EQ(Inverted(before, t), (std::set<std::pair<int, int>>{{1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}));

    t = before.Clone();
    GDI::XorFillRect(t, 12, 6, 20, 20);
    EXPECT_EQ(Inverted(before, t), (std::set<std::pair<int, int>>{{12, 6}, {13, 6}, {12, 7}, {13, 7}}));

    // The outline runs clockwise from the top-left corner, right and bottom exclusive.
    t = before.Clone();
    // The dash count carries on round the corners. (0, 0) to (2, 0) are skipped; (3, 0), (4, 0)
    // and (4, 1) inverted; (4, 2), (4, 3) and (3, 3) skipped; then (2, 3) to (0, 3) inverted.
    GDI::XorRect(t, 0, 0, 5, 4);
    EXPECT_EQ(Inverted(before, t), (std::set<std::pair<int, int>>{{3, 0}, {4, 0}, {4, 1}, {2, 3}, {1, 3}, {0, 3}}));

    t = before.Clone();
    GDI::XorPoly(t, {{3, 3}});
    GDI::XorPoly(t, {});
    GDI::XorLine(t, 5, 5, 5, 5);
    GDI::XorRect(t, 2, 2, 2, 6);
    GDI::XorRect(t, -2147483647, -2147483647, 2147483647, 2147483647); // outline far outside
    EXPECT_TRUE(test::SameArgb(t, before)) << "nothing to draw";

    TGPBitmap none;
    GDI::XorFillRect(none, 0, 0, 5, 5);
    GDI::XorEllipse(none, 0, 0, 5, 5);
    EXPECT_TRUE(none.IsNull());
}

TEST(GDIXor, EllipseStaysOnItsOutline)
{
    const TGPBitmap before = test::RandomBitmap(31, 21, 53);
    TGPBitmap t = before.Clone();
    GDI::XorEllipse(t, 0, 0, 31, 21);
    for (const auto& [x, y] : Inverted(before, t)) {
        // Right and bottom are exclusive, so columns 0 to 30 give centre and radius 15, and rows 0
        // to 20 give 10. On the short axis one pixel is 0.1, so 0.12 allows (15, 1) at 0.9 but not
        // (15, 2) at 0.8.
        const double u = (x - 15.0) / 15.0, v = (y - 10.0) / 10.0;
        const double r = std::sqrt(u * u + v * v);
        EXPECT_NEAR(r, 1.0, 0.12) << x << "," << y;
    }
}

} // namespace velto
