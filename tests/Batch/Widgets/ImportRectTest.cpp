/*
 * Checks the arithmetic behind selecting a part of a picture, using tables of inputs and expected
 * results and no form. Rectangles are position and size, and the right and bottom edges lie
 * outside them. Handles are numbered 0 to 2 along the top, 3 to 5 along the bottom, 6 at the left
 * and 7 at the right, and -1 means no handle; dragging, hit testing and cursor choice share this
 * numbering.
 */
#include "Batch/Widgets/ImportRect.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

bool Same(const TGPRect& A, const TGPRect& B)
{
    return A.X == B.X && A.Y == B.Y && A.Width == B.Width && A.Height == B.Height;
}

// Puts a rectangle into the failure message, since Same reports just true or false.
std::string Text(const TGPRect& R)
{
    return "(" + std::to_string(R.X) + "," + std::to_string(R.Y) + "," + std::to_string(R.Width) + "," +
           std::to_string(R.Height) + ")";
}

TEST(ImportRect, ViewCoordinatesConvertBothWays)
{
    struct TCase {
        TImportView View;
        TPoint Control;
        TPoint Picture;
        TPoint Back;
    };
    // A view holds the picture size, the zoomed size and the scroll offset. In the scrolled case
    // (10 + 120) / 3 gives 43 and (10 + 60) / 3 gives 23; going back, 43 * 3 - 120 and 23 * 3 - 60
    // both give 9.
    const TCase cases[] = {
        // 300 x 200 fitted at 50 %.
        {{300, 200, 150, 100, 0, 0}, {75, 51}, {150, 102}, {75, 51}},
        // At 300 %: three control pixels a picture pixel, truncated.
        {{300, 200, 900, 600, 0, 0}, {301, 5}, {100, 1}, {300, 3}},
        // Scrolled at 300 %.
        {{300, 200, 900, 600, 120, 60}, {10, 10}, {43, 23}, {9, 9}},
        // A zoomed size of 0 counts as 1.
        {{1, 1, 0, 0, 0, 0}, {0, 0}, {0, 0}, {0, 0}},
    };
    for (const TCase& c : cases) {
        const TPoint picture = c.View.ControlToPicture(c.Control);
        EXPECT_EQ(picture.X, c.Picture.X);
        EXPECT_EQ(picture.Y, c.Picture.Y);
        // Converts the truncated picture point, so the result is the first control pixel of that
        // picture pixel and may lie before the point started from: 301 comes back as 300.
        const TPoint back = c.View.PictureToControl(picture);
        EXPECT_EQ(back.X, c.Back.X);
        EXPECT_EQ(back.Y, c.Back.Y);
    }
}

TEST(ImportRect, MovesAndHandlesFollowTheirRules)
{
    const TGPRect old{20, 10, 50, 40}; // right 70, bottom 50, inside 100 x 60
    struct TCase {
        const char* What;
        int Handle; // -1: the whole rectangle moves
        TPoint Delta;
        TGPRect Expected;
    };
    // A move keeps the size and stops at the picture: 20 + 60 would put the right edge at 130, so
    // X becomes 100 - 50. A handle moves its own edges while the opposite ones stay. Dragged too
    // far, the size stops at 1: the top-left corner ends at 69, 49 against the fixed right 70 and
    // bottom 50.
    const TCase cases[] = {
        {"move", -1, {5, -3}, {25, 7, 50, 40}},
        {"move past the left and top", -1, {-40, -30}, {0, 0, 50, 40}},
        {"move past the right and bottom", -1, {60, 60}, {50, 20, 50, 40}},
        {"top-left", 0, {5, 6}, {25, 16, 45, 34}},
        {"top-centre", 1, {5, 6}, {20, 16, 50, 34}},
        {"top-right", 2, {5, 6}, {20, 16, 55, 34}},
        {"bottom-left", 3, {5, 6}, {25, 10, 45, 46}},
        {"bottom-centre", 4, {5, 6}, {20, 10, 50, 46}},
        {"bottom-right", 5, {5, 6}, {20, 10, 55, 46}},
        {"middle-left", 6, {5, 6}, {25, 10, 45, 40}},
        {"middle-right", 7, {5, 6}, {20, 10, 55, 40}},
        {"right edge past the left", 7, {-80, 0}, {20, 10, 1, 40}},
        {"bottom edge past the top", 4, {0, -90}, {20, 10, 50, 1}},
        {"top-left past bottom-right", 0, {200, 200}, {69, 49, 1, 1}},
        {"left edge past the picture", 6, {-50, 0}, {0, 10, 70, 40}},
        {"right edge past the picture", 5, {90, 90}, {20, 10, 80, 50}},
    };
    for (const TCase& c : cases) {
        const TGPRect made = c.Handle < 0 ? MoveImportRect({old.X, old.Y}, old, c.Delta, 100, 60)
                                          : DragImportHandle(c.Handle, old, c.Delta, 100, 60);
        EXPECT_TRUE(Same(made, c.Expected)) << c.What << ": " << Text(made);
    }
}

TEST(ImportRect, NormalisingKeepsTheRectangleInsideAndNotEmpty)
{
    // A rectangle that sticks out is shifted rather than cut, so 95 with width 10 moves to 90. It
    // is cut where it exceeds the picture, and a zero or negative size becomes 1.
    const std::pair<TGPRect, TGPRect> cases[] = {
        {{-5, -7, 10, 10}, {0, 0, 10, 10}},  {{95, 55, 10, 10}, {90, 50, 10, 10}}, {{3, 4, 0, -2}, {3, 4, 1, 1}},
        {{0, 0, 500, 500}, {0, 0, 100, 60}}, {{99, 59, 0, 0}, {99, 59, 1, 1}},
    };
    for (const auto& [in, out] : cases)
        EXPECT_TRUE(Same(NormalizeRect(in, 100, 60), out)) << Text(in) << " gave " << Text(NormalizeRect(in, 100, 60));
    // Without a picture size this step can correct just negative positions; the next one handles
    // the far edges, where 90 + 20 passes 100 and X becomes 80.
    EXPECT_TRUE(Same(NormalizeRectXY({-1, 5, 2, 2}), {0, 5, 2, 2}));
    EXPECT_TRUE(Same(NormalizeRectXY2({90, 5, 20, 2}, 100, 60), {80, 5, 20, 2}));
}

TEST(ImportRect, HandlesStandAtCornersAndMiddles)
{
    // The arguments are left, top, right and bottom. Middles are truncated: (10 + 31) / 2 is 20
    // and (20 + 61) / 2 is 40.
    const std::array<TPoint, 8> points = ImportHandlePoints(10, 20, 31, 61);
    const TPoint expected[] = {{10, 20}, {20, 20}, {31, 20}, {10, 61}, {20, 61}, {31, 61}, {10, 40}, {31, 40}};
    std::array<TDragPoint, 8> drag{};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(points[i].X, expected[i].X) << i;
        EXPECT_EQ(points[i].Y, expected[i].Y) << i;
        drag[i].pt = points[i];
    }
    // Squares of half-side 4, bounds inclusive; the first in index order wins.
    EXPECT_EQ(ImportHandleAt(drag, {14, 24}), 0);
    // X 16 is 6 away from handle 0 but exactly 4 from handle 1 at 20, which still counts.
    EXPECT_EQ(ImportHandleAt(drag, {16, 24}), 1);
    // One pixel too far from handle 1 in both directions.
    EXPECT_EQ(ImportHandleAt(drag, {25, 25}), -1);
}

TEST(ImportRect, FixedSizesAreCutToThePicture)
{
    // The text gives width and height, placed at the origin and cut to the picture separately, so
    // 64 x 64 in a 100 x 50 picture becomes 64 x 50. Text that does not give two positive numbers
    // yields no rectangle.
    const struct {
        const char* Text;
        int W, H;
        std::optional<TGPRect> Expected;
    } cases[] = {
        {"64 x 64", 100, 50, TGPRect{0, 0, 64, 50}},
        {"92 x 92", 300, 200, TGPRect{0, 0, 92, 92}},
        {"1024 x 1024", 300, 200, TGPRect{0, 0, 300, 200}},
        {"16 x 16", 1, 4000, TGPRect{0, 0, 1, 16}},
        {"", 100, 100, std::nullopt},
        {"64", 100, 100, std::nullopt},
        {"x x y", 100, 100, std::nullopt},
        {"0 x 5", 100, 100, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<TGPRect> made = FixedImportRect(QString::fromLatin1(c.Text), c.W, c.H);
        // An ASSERT, because the expected value is dereferenced below whenever a rectangle was
        // made.
        ASSERT_EQ(made.has_value(), c.Expected.has_value()) << c.Text;
        if (made) {
            EXPECT_TRUE(Same(*made, *c.Expected)) << c.Text << " gave " << Text(*made);
        }
    }
}

TEST(ImportRect, StatusTextsAndCursors)
{
    // The second corner is the last pixel inside, X + width - 1, so width 256 from 0 ends at 255.
    EXPECT_EQ(ImportRectText({0, 0, 256, 256}, "W : ", "H : "), "(0,0)-(255,255) W : 256 H : 256");
    EXPECT_EQ(ImportRectText({5, 7, 1, 2}, "W : ", "H : "), "(5,7)-(5,8) W : 1 H : 2");
    // The top byte, 0x80, is left out; FF, 10 and 02 are red, green and blue.
    EXPECT_EQ(ImportColorText(0x80FF1002u, "R : ", "G : ", "B : "), "R : 255 G : 16 B : 2");
    using C = TImportCursor;
    // Ctrl wins over the rest. Next comes a handle, but just for a custom selection, and it wins
    // over being inside. With neither, the inside shows the move cursor and the outside the
    // default one.
    const struct {
        bool Ctrl, Custom;
        int Handle;
        bool Inside;
        C Expected;
    } cases[] = {
        {true, true, 0, true, C::icHand},       {false, true, 0, false, C::icSizeNWSE},
        {false, true, 5, true, C::icSizeNWSE},  {false, true, 1, false, C::icSizeNS},
        {false, true, 4, false, C::icSizeNS},   {false, true, 2, false, C::icSizeNESW},
        {false, true, 3, false, C::icSizeNESW}, {false, true, 6, false, C::icSizeWE},
        {false, true, 7, false, C::icSizeWE},   {false, true, -1, true, C::icMove},
        {false, true, -1, false, C::icDefault}, {false, false, 0, true, C::icMove},
        {false, false, 0, false, C::icDefault},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportCursorFor(c.Ctrl, c.Custom, c.Handle, c.Inside), c.Expected) << c.Handle;
    EXPECT_TRUE(InImportRect({2, 3, 4, 5}, {2, 3}));
    // Starting at 2 with width 4, the columns are 2 to 5, so 6 is already outside; likewise row 8
    // below.
    EXPECT_FALSE(InImportRect({2, 3, 4, 5}, {6, 3}));
    EXPECT_FALSE(InImportRect({2, 3, 4, 5}, {2, 8}));
}

} // namespace
} // namespace velto
