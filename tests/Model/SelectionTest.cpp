/*
 * Checks how a mask bitmap, whose grey level is the strength of the selection, is turned into a
 * region, an outline and a lifted piece of picture. Tests set or paint a mask, call
 * CreateMaskRegion with a zoom in percent, and then read the bounding rectangles, row rectangles,
 * outline segments and overlay derived from it. The helpers build masks from text, join outline
 * segments in a slow but simple way for comparison, and supply a flood fill for the magic wand.
 * The settings pointer and the fill factory are shared by the whole process, so the tests that
 * replace them put them back before they end.
 */
#include "Model/Selection.h"
#include "Services/Core/Settings.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace velto {

namespace {

constexpr uint32_t Selected = 0xFFFFFFFFu;
constexpr uint32_t Unselected = 0xFF000000u;

// An opaque pixel with the same level in all three colour channels, so Grey(128) is 0xFF808080.
// The level must stay within 0 to 255, since a larger one would spill into the neighbouring
// channel.
uint32_t Grey(int level)
{
    return 0xFF000000u | uint32_t(level) << 16 | uint32_t(level) << 8 | uint32_t(level);
}

// Draws a mask from text, '#' for selected and any other character for unselected. The width is
// taken from the first row, so there must be at least one row and no later row may be shorter.
TGPBitmap MaskOf(const std::vector<const char*>& rows)
{
    TGPBitmap mask(int(strlen(rows[0])), int(rows.size()));
    for (int y = 0; y < mask.GetHeight(); ++y)
        for (int x = 0; x < mask.GetWidth(); ++x)
            mask.SetPixel(x, y, rows[size_t(y)][x] == '#' ? Selected : Unselected);
    return mask;
}

// The join exactly as described: for each end of each horizontal segment, the first
// later free start (else end) at the same X. Quadratic, as a reference.
TLines ReferenceJoin(TLines lines)
{
    // The count is fixed before any vertical is added. Appended segments therefore have no entry
    // in checks and are never joined themselves.
    const int count = int(lines.size());
    std::vector<LineCheck> checks(static_cast<size_t>(count));
    // The last segment has no later one to join with, so the loop stops before it. Its ends can
    // still be taken by earlier segments.
    for (int i = 0; i < count - 1; ++i) {
        for (int side = 0; side < 2; ++side) {
            // This reference stays valid while lines grows, because checks keeps its size. The
            // coordinates and the other segment are copied for the same reason: push_back may move
            // the elements of lines.
            bool& mine = side == 0 ? checks[size_t(i)].Start : checks[size_t(i)].End;
            if (mine)
                continue;
            const int x = side == 0 ? lines[size_t(i)].X1 : lines[size_t(i)].X2;
            const int y = side == 0 ? lines[size_t(i)].Y1 : lines[size_t(i)].Y2;
            for (int j = i + 1; j < count; ++j) {
                const TLine other = lines[size_t(j)];
                bool* found = nullptr;
                int foundY = 0;
                // The start is tried before the end, and the order matters because the result is
                // compared segment by segment. With {1,1,3,1} and {1,2,3,2}, the start at X 1
                // meets the later start and gives {1,1,1,2}; the end at X 3 meets the later end
                // and gives {3,1,3,2}.
                if (other.X1 == x && !checks[size_t(j)].Start) {
                    found = &checks[size_t(j)].Start;
                    foundY = other.Y1;
                } else if (other.X2 == x && !checks[size_t(j)].End) {
                    found = &checks[size_t(j)].End;
                    foundY = other.Y2;
                }
                if (!found)
                    continue;
                mine = true;
                *found = true;
                // Ends that meet in the same point need no vertical, yet both are already marked
                // as used, so neither can be joined a second time.
                if (y != foundY)
                    lines.push_back({x, y, x, foundY});
                break;
            }
        }
    }
    return lines;
}

// Keeps the order of the input, which the join depends on.
TLines HorizontalOnly(const TLines& lines)
{
    TLines result;
    for (const TLine& line : lines)
        if (line.Y1 == line.Y2)
            result.push_back(line);
    return result;
}

// A plain 4-connected exact-colour fill, standing in for the image-processing fill.
class TTestFill : public IMaskFloodFill {
public:
    // Paints Color into Mask for the area connected to the seed pixel and leaves the other mask
    // pixels as they were. The unnamed tolerance argument is ignored, so only pixels equal to the
    // seed match. It returns false, with nothing painted, when the sizes differ or the seed lies
    // outside the picture.
    bool MaskFloodFill(const TGPBitmap& Img, TGPBitmap& Mask, int X, int Y, int, uint32_t Color) override
    {
        if (Img.GetWidth() != Mask.GetWidth() || Img.GetHeight() != Mask.GetHeight() || X < 0 || Y < 0 ||
            X >= Img.GetWidth() || Y >= Img.GetHeight())
            return false;
        const uint32_t seed = Img.GetPixel(X, Y);
        std::vector<uint8_t> seen(size_t(Img.GetWidth()) * size_t(Img.GetHeight()));
        // An explicit queue instead of recursion, because an area of millions of pixels would
        // exhaust the call stack.
        std::deque<std::pair<int, int>> pending{{X, Y}};
        while (!pending.empty()) {
            const auto [x, y] = pending.front();
            pending.pop_front();
            // Neighbours are queued unchecked, so positions outside the picture are dropped here,
            // before they are used as an index into seen.
            if (x < 0 || y < 0 || x >= Img.GetWidth() || y >= Img.GetHeight())
                continue;
            uint8_t& mark = seen[size_t(y) * size_t(Img.GetWidth()) + size_t(x)];
            // A pixel can be queued by several of its neighbours. The mark lets the first visit
            // count and ends the loop.
            if (mark || Img.GetPixel(x, y) != seed)
                continue;
            mark = 1;
            Mask.SetPixel(x, y, Color);
            pending.push_back({x + 1, y});
            pending.push_back({x - 1, y});
            pending.push_back({x, y + 1});
            pending.push_back({x, y - 1});
        }
        return true;
    }
};

} // namespace

TEST(Selection, SelectAllGivesRowRectanglesAndFourSegments)
{
    TSelection selection;
    selection.SelectAll(16, 16);
    selection.CreateMaskRegion(100, true);
    EXPECT_EQ(selection.FBRect, (TGPRect{0, 0, 16, 16}));
    // Rows are not merged, even when they are identical: 16 selected rows give 16 rectangles, each
    // one pixel high. Right and bottom are exclusive.
    ASSERT_EQ(selection.FRgn.Rects().size(), 16u);
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(selection.FRgn.Rects()[size_t(y)], (TRect{0, y, 16, y + 1}));
    EXPECT_EQ(selection.FZoomedBRect, (TGPRect{0, 0, 16, 16}));
    // The frame of a full selection runs along the last column and row, 15, not 16. The two
    // horizontals come first, then the left and right verticals.
    const TLines expected = {{0, 0, 15, 0}, {0, 15, 15, 15}, {0, 0, 0, 15}, {15, 0, 15, 15}};
    EXPECT_EQ(selection.Lines, expected);
}

TEST(Selection, ZoomScalesRegionAndOutline)
{
    TSelection selection;
    selection.SetMask(MaskOf({"....", ".##.", ".##.", "...."}));
    selection.CreateMaskRegion(100);
    EXPECT_EQ(selection.FBRect, (TGPRect{1, 1, 2, 2}));
    // The right edge lies at the exclusive X, 1 + 2 = 3, but the bottom edge lies on the last
    // selected row, 2.
    const TLines at100 = {{1, 1, 3, 1}, {1, 2, 3, 2}, {1, 1, 1, 2}, {3, 1, 3, 2}};
    EXPECT_EQ(selection.Lines, at100);

    selection.CreateMaskRegion(200);
    // FBRect stays in mask pixels at any zoom, and only FZoomedBRect is scaled.
    EXPECT_EQ(selection.FBRect, (TGPRect{1, 1, 2, 2}));
    EXPECT_EQ(selection.FZoomedBRect, (TGPRect{2, 2, 4, 4}));
    ASSERT_EQ(selection.FRgn.Rects().size(), 2u);
    // Still one rectangle per mask row, now two pixels high: row 1 from X 1 to 3 becomes
    // {2,2,6,4}. The bottom outline is computed after scaling, hence 6 - 1 = 5 below and not 2 * 2
    // = 4.
    EXPECT_EQ(selection.FRgn.Rects()[0], (TRect{2, 2, 6, 4}));
    const TLines at200 = {{2, 2, 6, 2}, {2, 5, 6, 5}, {2, 2, 2, 5}, {6, 2, 6, 5}};
    EXPECT_EQ(selection.Lines, at200);
    // The region is in zoomed coordinates. Mask pixel (1,1) covers 2 to 3 at 200 percent, so (3,3)
    // is inside and (1,1) is not.
    EXPECT_TRUE(selection.FRgn.Contains(3, 3));
    EXPECT_FALSE(selection.FRgn.Contains(1, 1));
}

TEST(Selection, NothingSelectedGivesEmptyResults)
{
    TSelection selection;
    // This mask exists but selects nothing, unlike the selection further down that has no mask at
    // all. Both must give empty results.
    selection.CreateEmptyMask(8, 8);
    selection.CreateMaskRegion(100);
    EXPECT_EQ(selection.FBRect, TGPRect());
    EXPECT_TRUE(selection.FRgn.IsEmpty());
    EXPECT_TRUE(selection.Lines.empty());

    // Nothing to lift: no floating bitmap, the frame untouched.
    TGPBitmap frame = test::RandomBitmap(8, 8, 1);
    const TGPBitmap before = frame.Clone();
    selection.GetSelection(frame, true, 0x00FFFFFFu);
    EXPECT_FALSE(selection.HasSelection());
    EXPECT_TRUE(selection.GetSelectionAsBmp(frame).IsNull());
    selection.StoreOrigMask();
    EXPECT_TRUE(selection.getOrigMask().IsNull());
    EXPECT_TRUE(test::SameArgb(frame, before));

    TSelection none;
    none.CreateMaskRegion(100);
    EXPECT_TRUE(none.FRgn.IsEmpty());
    EXPECT_FALSE(none.IsPTInRgn(0, 0));
}

TEST(Selection, IndexedJoinEqualsTheDescribedJoin)
{
    // A fixed seed keeps the masks the same in every run, so a failing round can be repeated.
    std::mt19937 random(11);
    for (int round = 0; round < 60; ++round) {
        const int w = 1 + int(random() % 24);
        const int h = 1 + int(random() % 24);
        TGPBitmap mask(w, h);
        const int density = int(random() % 100);
        // Selected pixels get a level from 1 to 255, so weakly selected pixels take part too. The
        // density runs from 0 to 99 percent, which covers empty as well as nearly full masks.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mask.SetPixel(x, y, int(random() % 100) < density ? Grey(1 + int(random() % 255)) : Unselected);
        TSelection selection;
        selection.SetMask(mask);
        for (int zoom : {100, 300, 50}) {
            selection.CreateMaskRegion(zoom);
            // The reference gets the horizontals of the selection itself. The test therefore
            // judges how they are joined, not whether they were traced correctly.
            const TLines horizontal = HorizontalOnly(selection.Lines);
            // Vertical segments come after every horizontal one.
            ASSERT_EQ(TLines(selection.Lines.begin(), selection.Lines.begin() + ptrdiff_t(horizontal.size())),
                      horizontal);
            EXPECT_EQ(selection.Lines, ReferenceJoin(horizontal)) << round << " zoom " << zoom;
        }
    }
}

TEST(Selection, OutlineBelowFullZoomStaysInsideTheZoomedPicture)
{
    TSelection selection;
    TGPBitmap mask(200, 120);
    // A chequerboard of cells 3 wide and 5 high. At the low zooms a cell is smaller than one
    // zoomed pixel, so many cells fall onto the same pixel.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            mask.SetPixel(x, y, ((x / 3) + (y / 5)) % 2 ? Selected : Unselected);
    selection.SetMask(mask);
    for (int zoom : {2, 10, 25, 33, 50, 66}) {
        selection.CreateMaskRegion(zoom);
        // The width is rounded to nearest while the height is cut off: at 33 percent 200 gives 66,
        // and 120 gives 39 from 39.6.
        const int w = std::max(1, int(std::nearbyint(200.0 * zoom / 100)));
        const int h = std::max(1, 120 * zoom / 100);
        // Never more segments than the zoomed picture has pixel edges.
        EXPECT_LE(selection.Lines.size(), size_t(2 * (w + 1) * (h + 1))) << zoom;
        EXPECT_FALSE(selection.Lines.empty()) << zoom;
        for (const TLine& line : selection.Lines) {
            EXPECT_TRUE(line.X1 == line.X2 || line.Y1 == line.Y2);
            for (int x : {line.X1, line.X2})
                EXPECT_TRUE(x >= 0 && x <= w) << zoom;
            // The bottom edge is drawn one row above the exclusive end, so -1 is accepted for rows
            // that shrink to nothing at the top.
            for (int y : {line.Y1, line.Y2})
                EXPECT_TRUE(y >= -1 && y <= h) << zoom;
        }
    }
    // A full selection keeps a closed frame of four segments at any zoom.
    selection.SelectAll(200, 120);
    selection.CreateMaskRegion(25);
    EXPECT_EQ(selection.Lines.size(), 4u);
}

TEST(Selection, DeleteClearsBySelectionLevel)
{
    TSelection selection;
    selection.CreateEmptyMask(3, 1);
    selection.FMask.SetPixel(0, 0, Grey(255));
    selection.FMask.SetPixel(1, 0, Grey(128));
    TGPBitmap frame(3, 1);
    frame.Fill(0xFF336699u);
    selection.SetSelOffset({4, 5});
    // A fill colour with alpha 0 erases. Level 255 leaves 0, colour included; level 128 lowers the
    // alpha to 255 - 128 = 127, or 0x7F, and keeps the colour; level 0 changes nothing. The
    // selection offset is reset as well.
    selection.Delete(frame, 0x00FFFFFFu);
    EXPECT_EQ(frame.GetPixel(0, 0), 0u);
    EXPECT_EQ(frame.GetPixel(1, 0), 0x7F336699u);
    EXPECT_EQ(frame.GetPixel(2, 0), 0xFF336699u);
    EXPECT_EQ(selection.FSelOffset, (TPoint{0, 0}));

    frame.Fill(0xFF336699u);
    // With an opaque colour the fully selected pixel takes that colour instead of becoming
    // transparent.
    selection.Delete(frame, 0xFF00FF00u);
    EXPECT_EQ(frame.GetPixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(frame.GetPixel(2, 0), 0xFF336699u);

    // A frame of another size than the mask is left alone.
    TGPBitmap other(4, 1);
    other.Fill(0xFF336699u);
    selection.Delete(other, 0x00FFFFFFu);
    EXPECT_EQ(other.GetPixel(0, 0), 0xFF336699u);
}

TEST(Selection, LiftingTheSelection)
{
    TSelection selection;
    selection.SetMask(MaskOf({"....", ".##.", ".#..", "...."}));
    // A partly selected pixel: level 51 is 0x33, a fifth of full strength.
    selection.FMask.SetPixel(2, 1, Grey(51));
    selection.CreateMaskRegion(100);
    TGPBitmap frame(4, 4);
    frame.Fill(0xFF102030u);
    // Taken before the lift, because GetSelection changes the frame when its second argument is
    // true. The copy covers just the 2 x 2 bounding rectangle, so its (1,0) is frame pixel (2,1),
    // with the mask level as alpha. The unselected corner keeps its colour at alpha 0.
    const TGPBitmap asBmp = selection.GetSelectionAsBmp(frame);
    ASSERT_EQ(asBmp.GetWidth(), 2);
    EXPECT_EQ(asBmp.GetPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(asBmp.GetPixel(1, 0), 0x33102030u);
    EXPECT_EQ(asBmp.GetPixel(1, 1), 0x00102030u);

    selection.GetSelection(frame, true, 0x00FFFFFFu);
    ASSERT_TRUE(selection.HasSelection());
    EXPECT_TRUE(test::SameArgb(selection.FSel, asBmp));
    EXPECT_EQ(selection.FSelRect, (TGPRect{1, 1, 2, 2}));
    EXPECT_EQ(frame.GetPixel(1, 1), 0u);
    // What is lifted and what stays add up to the old alpha: 0x33 went to the floating bitmap, and
    // 255 - 51 = 204, or 0xCC, remains.
    EXPECT_EQ(frame.GetPixel(2, 1), 0xCC102030u);
    EXPECT_EQ(frame.GetPixel(2, 2), 0xFF102030u);
    EXPECT_EQ(frame.GetPixel(0, 0), 0xFF102030u);

    selection.StoreOrigMask();
    EXPECT_TRUE(test::SameArgb(selection.getOrigMask(), selection.FMask.Clone({1, 1, 2, 2})));
    // Drops the floating bitmap and the stored mask, but the mask itself stays, so the area is
    // still selected.
    selection.DeleteSelection();
    EXPECT_FALSE(selection.HasSelection());
    EXPECT_TRUE(selection.getOrigMask().IsNull());
    EXPECT_TRUE(selection.HasMask());
}

TEST(Selection, MaskEdits)
{
    TSelection selection;
    selection.SetMask(MaskOf({"#..", "..."}));
    // An alpha of 0x80 shows that inverting touches the colour channels alone: 255 - 100 = 155, or
    // 0x9B, while the alpha stays.
    selection.FMask.SetPixel(1, 0, Grey(100) & 0x80FFFFFFu);
    selection.InvertMask();
    EXPECT_EQ(selection.FMask.GetPixel(0, 0), Unselected);
    EXPECT_EQ(selection.FMask.GetPixel(1, 0), 0x809B9B9Bu);
    EXPECT_EQ(selection.FMask.GetPixel(2, 1), Selected);

    selection.SetMask(MaskOf({"#..", ".#."}));
    // The pixel at (1,1) moves to (2,0), and the one at (0,0) leaves through the top. Places that
    // nothing moves into become unselected.
    selection.ShiftMask(1, -1);
    EXPECT_EQ(selection.FMask.GetPixel(2, 0), Selected);
    EXPECT_EQ(selection.FMask.GetPixel(1, 0), Unselected);
    EXPECT_EQ(selection.FMask.GetPixel(1, 1), Unselected);
    // A shift wider than the mask empties it.
    selection.ShiftMask(-5, 0);
    EXPECT_EQ(selection.FMask.GetPixel(2, 0), Unselected);

    // A mask of another size replaces the old one whole.
    selection.SetMask(MaskOf({"##", "##", "##"}));
    EXPECT_EQ(selection.FMask.GetWidth(), 2);
    EXPECT_EQ(selection.FMask.GetHeight(), 3);
    // IsPTInRgn answers from the new mask although CreateMaskRegion was not called in between.
    // Points outside the mask, negative ones too, count as not selected.
    EXPECT_TRUE(selection.IsPTInRgn(1, 2));
    EXPECT_FALSE(selection.IsPTInRgn(2, 0));
    EXPECT_FALSE(selection.IsPTInRgn(-1, 0));

    selection.CreateEmptyMask(9, 9);
    EXPECT_EQ(selection.FMask.GetWidth(), 2) << "an existing mask is only cleared";
    EXPECT_FALSE(selection.IsPTInRgn(0, 0));
}

TEST(Selection, CopyOwnsItsRegionAndBitmaps)
{
    TSelection a;
    a.SelectAll(5, 5);
    a.CreateMaskRegion(100);
    TGPBitmap frame = test::RandomBitmap(5, 5, 2);
    a.GetSelection(frame, false, 0x00FFFFFFu);
    TSelection b;
    b.Copy(a);
    a.Deselect();
    EXPECT_FALSE(a.HasMask());
    EXPECT_TRUE(a.FRgn.IsEmpty());
    EXPECT_EQ(b.FRgn.Rects().size(), 5u);
    EXPECT_TRUE(b.HasMask());
    EXPECT_TRUE(b.HasSelection());
    EXPECT_EQ(b.FBRect, (TGPRect{0, 0, 5, 5}));
    // The region is a snapshot of the mask. Changing a mask pixel does not alter it until
    // CreateMaskRegion runs again.
    b.FMask.SetPixel(0, 0, Unselected);
    EXPECT_TRUE(b.FRgn.Contains(0, 0));
}

TEST(Selection, QuickMaskOverlayFollowsTheSettings)
{
    TGlobalSetting settings;
    TGlobalSetting* saved = Setting;
    // The global pointer now refers to a local object, so it must be restored before the test
    // returns. The checks use EXPECT rather than ASSERT because a failed ASSERT would return early
    // and skip that.
    Setting = &settings;
    settings.QuickMaskColor = 0xFF00FF00u;
    settings.QuickMaskOpacity = 50;
    settings.QuickMaskColIsMask = true;

    TSelection selection;
    selection.CreateEmptyMask(2, 1);
    selection.FMask.SetPixel(1, 0, Grey(255));
    selection.CreateMaskRegion(100);
    // With QuickMaskColIsMask on, the colour covers what is not selected: level 0 at 50 percent
    // gives alpha 127, or 0x7F, and level 255 gives 0. CreateMaskRegion has built the overlay
    // here.
    EXPECT_EQ(selection.FOverlay.GetPixel(0, 0), 0x7F00FF00u);
    EXPECT_EQ(selection.FOverlay.GetPixel(1, 0), 0x0000FF00u);

    settings.QuickMaskColIsMask = false;
    settings.QuickMaskOpacity = 100;
    selection.FMask.SetPixel(0, 0, Grey(10));
    // The setting is now reversed, so the alpha follows the level itself. The rectangle reaches
    // beyond the 2 x 1 mask and only its overlap is redone, so pixel 0 keeps its old value until
    // the full rebuild gives it 10, or 0x0A.
    selection.CreateMaskOverlay({1, 0, 5, 5}, false);
    EXPECT_EQ(selection.FOverlay.GetPixel(0, 0), 0x7F00FF00u) << "outside the rectangle";
    EXPECT_EQ(selection.FOverlay.GetPixel(1, 0), 0xFF00FF00u);
    selection.CreateMaskOverlay(true);
    EXPECT_EQ(selection.FOverlay.GetPixel(0, 0), 0x0A00FF00u);

    settings.QuickMaskOpacity = 900;
    selection.CreateMaskOverlay(true);
    EXPECT_EQ(selection.FOverlay.GetPixel(1, 0), 0xFF00FF00u) << "opacity beyond 100 is capped";
    Setting = saved;
}

TEST(Selection, PastedBitmapBecomesTheFloatingSelection)
{
    TSelection selection;
    TGPBitmap frame(10, 8);
    const TGPBitmap pasted = test::RandomBitmap(3, 2, 5);
    selection.SetSelection(frame, pasted, 100, 4, 5);
    EXPECT_TRUE(test::SameArgb(selection.FSel, pasted));
    EXPECT_EQ(selection.FMask.GetWidth(), 10);
    // The mask takes the size of the frame, with the pasted rectangle selected. X runs from 4 to
    // 6, so (6,6) is the last point inside.
    EXPECT_EQ(selection.FBRect, (TGPRect{4, 5, 3, 2}));
    EXPECT_EQ(selection.FSelRect, selection.FBRect);
    EXPECT_TRUE(selection.IsPTInRgn(6, 6));
    EXPECT_FALSE(selection.IsPTInRgn(7, 6));

    selection.SetSelOffset({2, 2});
    // With false the rectangle keeps its corner and only changes size; with true it moves to 0, 0
    // and the offset is cleared.
    selection.ResizeSelRect(6, 4, false);
    EXPECT_EQ(selection.FSelRect, (TGPRect{4, 5, 6, 4}));
    selection.ResizeSelRect(7, 7, true);
    EXPECT_EQ(selection.FSelRect, (TGPRect{0, 0, 7, 7}));
    EXPECT_EQ(selection.FSelOffset, (TPoint{0, 0}));
}

TEST(Selection, MagicWandOnALargeFrame)
{
    // The factory is static and outlives this test, so it is set back to nullptr below.
    TSelection::SetFloodFillFactory([] { return std::make_unique<TTestFill>(); });
    const int size = 2000;
    TGPBitmap frame(size, size);
    frame.Fill(0xFF0000FFu);
    for (int y = 500; y < 1500; ++y)
        for (int x = 500; x < 1500; ++x)
            frame.SetPixel(x, y, 0xFFFF0000u);

    TSelection selection;
    selection.MagicWand(frame, 1000, 1000, 0, stNew, size, size);
    selection.CreateMaskRegion(100);
    EXPECT_EQ(selection.FBRect, (TGPRect{500, 500, 1000, 1000}));
    EXPECT_EQ(selection.Lines.size(), 4u);

    // The seed lies in the blue surround, which joins the red square already selected, and
    // together they cover the whole frame. Subtracting at (600,600) then takes the square out
    // again.
    selection.MagicWand(frame, 0, 0, 0, stAdd, size, size);
    selection.CreateMaskRegion(100);
    EXPECT_EQ(selection.FBRect, (TGPRect{0, 0, size, size}));

    selection.MagicWand(frame, 600, 600, 0, stSubtract, size, size);
    EXPECT_FALSE(selection.IsPTInRgn(600, 600));
    EXPECT_TRUE(selection.IsPTInRgn(0, 0));

    // Outside the frame nothing is painted, but stNew still starts from an empty mask.
    selection.MagicWand(frame, -1, size, 0, stNew, size, size);
    selection.CreateMaskRegion(100);
    EXPECT_EQ(selection.FBRect, TGPRect());
    TSelection::SetFloodFillFactory(nullptr);

    // Without a fill the wand only prepares the mask.
    selection.MagicWand(frame, 0, 0, 0, stNew, 4, 4);
    EXPECT_EQ(selection.FMask.GetWidth(), 4);
    EXPECT_FALSE(selection.IsPTInRgn(0, 0));
}

TEST(Selection, DeselectLeavesNothing)
{
    TSelection selection;
    selection.SelectAll(4, 4);
    selection.CreateMaskRegion(100);
    TGPBitmap frame(4, 4);
    // Together with the calls before and after it, this fills every piece of state, so that
    // Deselect has something to clear in each check below.
    selection.GetSelection(frame, false, 0);
    selection.StoreOrigMask();
    selection.Deselect();
    EXPECT_FALSE(selection.HasMask());
    EXPECT_FALSE(selection.HasSelection());
    EXPECT_TRUE(selection.FOverlay.IsNull());
    EXPECT_TRUE(selection.getOrigMask().IsNull());
    EXPECT_TRUE(selection.Lines.empty());
    EXPECT_EQ(selection.FZoomedBRect.Width, 0);
    EXPECT_EQ(selection.FZoomedBRect.Height, 0);
}

} // namespace velto
