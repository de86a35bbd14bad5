/*
 * Checks a track bar on its own by sending mouse events and reading pixels. Painting has two
 * stages: groove and thumb are drawn into a back buffer whose background may be transparent, and
 * the composed frame then shows the button face behind it. Many checks rest on one geometry: the
 * thumb is 9 pixels wide and its centre runs from 4 to width - 5, so positions and x values
 * convert into each other over width - 9 pixels. Until the first paint, or an explicit
 * AllocateCanvas, the bar reports no changes.
 */
#include "Workspace/GDITrackBarEdit.h"

#include "Model/GDIColors.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace velto {

using test::Channel;
using test::ShowExposed;

namespace {

// A shown 108 x 17 track bar with its back buffer, counting its events.
struct Bar {
    TGDITrackBar Track;
    int Changes = 0;
    int Starts = 0;
    int Ends = 0;

    // The handlers hold this, so a Bar has to stay where it was built. ShowExposed comes last
    // because it brings the first paint, which creates the buffer that Pixel reads.
    explicit Bar(int min = 0, int max = 100, int width = 108)
    {
        Track.resize(width, 17);
        Track.SetMin(min);
        Track.SetMax(max);
        Track.OnChange = [this](QObject* sender) {
            EXPECT_EQ(sender, &Track);
            ++Changes;
        };
        Track.OnScrollStart = [this](QObject*) { ++Starts; };
        Track.OnScrollEnd = [this](QObject*) { ++Ends; };
        ShowExposed(Track);
    }

    // Reads the back buffer, not the composed frame, so places where nothing is drawn give 0 under
    // the default background. The buffer must exist by then.
    uint32_t Pixel(int x, int y) const { return Track.GetBitmap()->GetPixel(x, y); }
};

uint32_t WithAlpha(uint32_t color, uint8_t alpha)
{
    return TGDIColors::MakeColor(alpha, color);
}

} // namespace

TEST(GDITrackBar, FirstPaintClearsWithTheButtonFace)
{
    TGDITrackBar track;
    EXPECT_EQ(track.width(), 108);
    EXPECT_EQ(track.height(), 14);
    EXPECT_EQ(track.GetMin(), 0);
    EXPECT_EQ(track.GetMax(), 100);
    EXPECT_EQ(track.GetBitmap(), nullptr);
    ShowExposed(track);
    ASSERT_NE(track.GetBitmap(), nullptr);
    // The buffer keeps the transparent background colour where nothing is drawn; the
    // paint pass shows the button face there instead of the checkerboard.
    EXPECT_EQ(track.GetBitmap()->GetPixel(107, 0), 0u);
    EXPECT_EQ(track.ComposedFrame().GetPixel(107, 0), TGDIColors::BtnFace());
    // An opaque background fills the buffer itself, so both stages now show the same colour.
    track.SetBGColor(0xFF102030u);
    track.ForceRepaint();
    EXPECT_EQ(track.GetBitmap()->GetPixel(107, 0), 0xFF102030u);
    EXPECT_EQ(track.ComposedFrame().GetPixel(107, 0), 0xFF102030u);
}

TEST(GDITrackBar, GrooveEdges)
{
    Bar bar;
    bar.Track.SetPosition(50); // thumb at 50..58
    const uint32_t face = TGDIColors::BtnFace();
    const uint32_t shadow = TGDIColors::BtnShadow();
    const uint32_t highlight = TGDIColors::BtnHighlight();
    // At this width the groove spans x 3..104 and y 5..11. The points 49 and 59 are the nearest
    // ones the thumb leaves uncovered.
    for (int x : {3, 20, 49, 59, 103})
        EXPECT_EQ(bar.Pixel(x, 5), x == 104 ? highlight : shadow) << x;
    for (int y = 5; y <= 10; ++y)
        EXPECT_EQ(bar.Pixel(3, y), shadow) << y;
    for (int x : {3, 20, 49, 59, 104})
        EXPECT_EQ(bar.Pixel(x, 11), highlight) << x;
    // The light right and bottom lines own the corners they share with the dark ones, so (104, 5)
    // and (3, 11) are both highlight.
    for (int y = 5; y <= 11; ++y)
        EXPECT_EQ(bar.Pixel(104, y), highlight) << y;
    for (int y = 6; y <= 10; ++y)
        for (int x : {4, 30, 103})
            EXPECT_EQ(bar.Pixel(x, y), face) << x << "," << y;
    for (int x : {2, 105})
        EXPECT_EQ(bar.Pixel(x, 8), 0u) << x;
    EXPECT_EQ(bar.Pixel(30, 4), 0u);
    EXPECT_EQ(bar.Pixel(30, 12), 0u);
}

TEST(GDITrackBar, ZeroMarkOnlyForRangesAcrossZero)
{
    Bar across(-100, 100);
    // The thumb goes to the far left because its face-coloured body would hide the mark. Zero is
    // halfway, at 4 + 49.5, which comes to 54, and the mark is one pixel wide.
    across.Track.SetPosition(-100);
    for (int y = 6; y <= 10; ++y) {
        EXPECT_EQ(across.Pixel(54, y), TGDIColors::BtnShadow()) << y;
        EXPECT_EQ(across.Pixel(53, y), TGDIColors::BtnFace()) << y;
        EXPECT_EQ(across.Pixel(55, y), TGDIColors::BtnFace()) << y;
    }
    // Zero at an end of the range does not count as crossing it, so the middle of the groove stays
    // plain.
    Bar positive(0, 100);
    positive.Track.SetPosition(100);
    for (int y = 6; y <= 10; ++y)
        EXPECT_EQ(positive.Pixel(54, y), TGDIColors::BtnFace()) << y;
    Bar negative(-100, 0);
    for (int y = 6; y <= 10; ++y)
        EXPECT_EQ(negative.Pixel(54, y), TGDIColors::BtnFace()) << y;
}

TEST(GDITrackBar, ThumbEdgesSitAtItsCentre)
{
    struct Case {
        int min, max, position, width, centre;
    };
    // The centre is 4 + (position - min) * (width - 9) / (max - min), rounded. Position 120 of
    // 0..360 at width 133 gives 41.3, hence 45. Halves go to the even number: 50 of 0..100 gives
    // 49.5, taken as 50, hence 54, while 1 of 0..6 gives 16.5, taken as 16, hence 20.
    const Case cases[] = {
        {0, 100, 0, 108, 4}, {0, 100, 100, 108, 103}, {0, 100, 50, 108, 54}, {-100, 100, 0, 108, 54},
        {1, 100, 1, 108, 4}, {0, 255, 128, 108, 54},  {0, 2, 1, 108, 54},    {0, 6, 1, 108, 20},
        {0, 6, 3, 108, 54},  {0, 360, 120, 133, 45},  {0, 100, 37, 60, 23},
    };
    const uint32_t face = TGDIColors::BtnFace();
    const uint32_t shadow = TGDIColors::BtnShadow();
    const uint32_t highlight = TGDIColors::BtnHighlight();
    for (const Case& c : cases) {
        Bar bar(c.min, c.max, c.width);
        bar.Track.SetPosition(c.position);
        // Ends the test when the centre is off, since the pixel checks below are placed from it.
        ASSERT_EQ(bar.Track.ThumbCenter(), c.centre) << c.position << " of " << c.min << ".." << c.max;
        const int x = c.centre;
        for (int y = 0; y < 17; ++y) {
            EXPECT_EQ(bar.Pixel(x - 4, y), highlight) << y;
            // The top line wins the right corner; below it the right edge is dark down to the last
            // row.
            EXPECT_EQ(bar.Pixel(x + 4, y), y == 0 ? highlight : shadow) << y;
        }
        for (int dx = -3; dx <= 3; ++dx) {
            EXPECT_EQ(bar.Pixel(x + dx, 0), highlight) << dx;
            EXPECT_EQ(bar.Pixel(x + dx, 16), shadow) << dx;
            for (int y = 1; y < 16; ++y)
                EXPECT_EQ(bar.Pixel(x + dx, y), face) << dx << "," << y;
        }
    }
}

TEST(GDITrackBar, ThumbIsHalfTransparentOverAnOwnerTrackWhenHoveredOrDragged)
{
    Bar bar;
    bar.Track.SetPosition(50);
    // Even an empty handler makes this an owner-drawn track; its presence is what counts.
    bar.Track.OnDraw = [](QObject*, TGPGraphics&, int, int) {};
    bar.Track.ForceRepaint();
    EXPECT_EQ(bar.Pixel(54, 3), TGDIColors::BtnFace());
    QTest::mouseMove(&bar.Track, QPoint(54, 3));
    ASSERT_TRUE(bar.Track.IsOverThumb());
    // Above the groove the thumb lies on the transparent background: its alphas show.
    EXPECT_EQ(bar.Pixel(54, 3), WithAlpha(TGDIColors::BtnFace(), 128));
    EXPECT_EQ(bar.Pixel(58, 3), WithAlpha(TGDIColors::BtnShadow(), 200));
    EXPECT_EQ(bar.Pixel(50, 3), WithAlpha(TGDIColors::BtnHighlight(), 200));
    QTest::mouseMove(&bar.Track, QPoint(80, 3));
    EXPECT_FALSE(bar.Track.IsOverThumb());
    EXPECT_EQ(bar.Pixel(54, 3), TGDIColors::BtnFace());
    // Hovering without an owner track keeps the thumb opaque.
    bar.Track.OnDraw = nullptr;
    QTest::mouseMove(&bar.Track, QPoint(54, 3));
    EXPECT_EQ(bar.Pixel(54, 3), TGDIColors::BtnFace());
}

TEST(GDITrackBar, ThumbTakesTheSelectionColourWhileDraggedOrDisabled)
{
    Bar bar;
    bar.Track.SetPosition(50);
    // The press leaves the thumb in place, as (54 - 4) * 100 / 99 is cut to 50, the position
    // already set. The same pixel therefore stays on the thumb throughout.
    QTest::mousePress(&bar.Track, Qt::LeftButton, Qt::NoModifier, QPoint(54, 8));
    EXPECT_TRUE(bar.Track.IsDragging());
    EXPECT_EQ(bar.Pixel(54, 3), TGDIColors::BtnSelected());
    QTest::mouseRelease(&bar.Track, Qt::LeftButton, Qt::NoModifier, QPoint(54, 8));
    EXPECT_EQ(bar.Pixel(54, 3), TGDIColors::BtnFace());
    bar.Track.setEnabled(false);
    EXPECT_EQ(bar.Pixel(54, 3), TGDIColors::BtnSelected());
    bar.Track.setEnabled(true);
    EXPECT_EQ(bar.Pixel(54, 3), TGDIColors::BtnFace());
}

TEST(GDITrackBar, OwnerTrackIsPaintedOverTheCheckerboard)
{
    Bar bar;
    bar.Track.SetPosition(100); // thumb at 99..107
    int width = 0, height = 0;
    // The canvas has its origin at (4, 6) of the bar and covers the inside of the groove, 108 - 8
    // = 100 by 5. The strip of 10 pixels thus fills x 4..13, and 14 is the first column with the
    // checkerboard alone.
    bar.Track.OnDraw = [&](QObject* sender, TGPGraphics& canvas, int w, int h) {
        EXPECT_EQ(sender, &bar.Track);
        width = w;
        height = h;
        canvas.FillRectangle(TGPSolidBrush(0x80FF0000u), {0, 0, 10, float(h)});
    };
    bar.Track.ForceRepaint();
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 5);
    const TGPBitmap& tile = *bar.Track.GetChecker();
    const int size = tile.GetWidth();
    for (int y = 6; y <= 10; ++y)
        for (int x : {14, 15, 40, 77, 98}) {
            // The tile repeats from the inner corner of the groove, not from the corner of the
            // bar.
            const uint32_t checker = tile.GetPixel((x - 4) % size, (y - 6) % size);
            EXPECT_EQ(bar.Pixel(x, y), checker) << x << "," << y;
        }
    // The owner's half-transparent red lies over the checkerboard.
    const uint32_t red = bar.Pixel(4, 6);
    const uint32_t under = tile.GetPixel(0, 0);
    EXPECT_EQ(red >> 24, 255u);
    for (int shift : {16, 8, 0}) {
        const double over = shift == 16 ? 255 : 0;
        // Alpha 128 over an opaque pixel: with 255 underneath, red gives 255 and green 127. The
        // tolerance of 1 allows for rounding while drawing.
        const double composite = (over * 128 + ((under >> shift) & 0xFF) * 127) / 255;
        EXPECT_NEAR(int((red >> shift) & 0xFF), composite, 1) << shift;
    }
    EXPECT_EQ(bar.Pixel(3, 6), TGDIColors::BtnShadow());
    EXPECT_EQ(bar.Pixel(40, 5), TGDIColors::BtnShadow());
    EXPECT_EQ(bar.Pixel(40, 11), TGDIColors::BtnHighlight());
}

TEST(GDITrackBar, RightClickSetsZeroClamped)
{
    // The expected results are 0, 1, 0 and -10, the allowed values nearest to zero. Starting at
    // min + 7 keeps the start different from each of them, so exactly one change must come.
    const std::pair<int, int> ranges[] = {{0, 100}, {1, 100}, {-100, 100}, {-50, -10}};
    for (const auto& [min, max] : ranges) {
        Bar bar(min, max);
        bar.Track.SetPosition(min + 7);
        bar.Changes = 0;
        QTest::mouseClick(&bar.Track, Qt::RightButton, Qt::NoModifier, QPoint(90, 8));
        EXPECT_EQ(bar.Track.GetPosition(), std::clamp(0, min, max)) << min;
        EXPECT_EQ(bar.Changes, 1);
        EXPECT_EQ(bar.Starts + bar.Ends, 0);
    }
}

TEST(GDITrackBar, LeftDragsFollowThePointer)
{
    struct Case {
        int min, max, x, position;
    };
    // The position is min + (x - 4) * (max - min) / 99, cut rather than rounded. On 0..100, x =
    // 102 gives 98.98 and so 98; on -100..100, x = 53 gives 98.99, so -100 + 98 = -2. Points left
    // of 4 or right of 103 end at the limits, even far outside the bar.
    const Case cases[] = {
        {0, 100, 4, 0},    {0, 100, 53, 49},   {0, 100, 102, 98},    {0, 100, 103, 100},  {0, 100, 0, 0},
        {0, 100, -50, 0},  {0, 100, 500, 100}, {-100, 100, 4, -100}, {-100, 100, 53, -2}, {-100, 100, 55, 3},
        {0, 255, 54, 128}, {1, 100, 4, 1},     {0, 3, 37, 1},
    };
    for (const Case& c : cases) {
        Bar bar(c.min, c.max);
        bar.Track.SetPosition(c.min == 0 && c.x == 4 ? 5 : c.min);
        // The press already sets a value for x = 80, so the move has to replace it.
        QTest::mousePress(&bar.Track, Qt::LeftButton, Qt::NoModifier, QPoint(80, 8));
        QTest::mouseMove(&bar.Track, QPoint(c.x, 8));
        EXPECT_EQ(bar.Track.GetPosition(), c.position) << c.x << " on " << c.min << ".." << c.max;
        QTest::mouseRelease(&bar.Track, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 8));
        EXPECT_EQ(bar.Starts, 1);
        EXPECT_EQ(bar.Ends, 1);
        EXPECT_FALSE(bar.Track.IsDragging());
    }
}

TEST(GDITrackBar, PressJumpsTheThumbAndScrollEventsComeForTheLeftButtonOnly)
{
    Bar bar;
    QTest::mousePress(&bar.Track, Qt::LeftButton, Qt::NoModifier, QPoint(53, 8));
    EXPECT_EQ(bar.Track.GetPosition(), 49);
    EXPECT_EQ(bar.Starts, 1);
    EXPECT_EQ(bar.Ends, 0);
    QTest::mouseRelease(&bar.Track, Qt::LeftButton, Qt::NoModifier, QPoint(53, 8));
    EXPECT_EQ(bar.Ends, 1);
    // The right press sets zero, and neither button starts a drag: if the move to 30 were
    // followed, the position would end at 26.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(&bar.Track, button, Qt::NoModifier, QPoint(20, 8));
        QTest::mouseMove(&bar.Track, QPoint(30, 8));
        QTest::mouseRelease(&bar.Track, button, Qt::NoModifier, QPoint(30, 8));
    }
    EXPECT_EQ(bar.Starts, 1);
    EXPECT_EQ(bar.Ends, 1);
    EXPECT_EQ(bar.Track.GetPosition(), 0);
}

TEST(GDITrackBar, LeavingClearsTheHover)
{
    Bar bar;
    // At position 0 the thumb covers x 0..8, so this point is its centre.
    QTest::mouseMove(&bar.Track, QPoint(4, 8));
    ASSERT_TRUE(bar.Track.IsOverThumb());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&bar.Track, &leave);
    EXPECT_FALSE(bar.Track.IsOverThumb());
}

TEST(GDITrackBar, DegenerateTracksIgnoreDrags)
{
    // Width 9 leaves the thumb no room to travel, and the smaller widths even less, so an x cannot
    // be turned into a position and the value has to stay.
    for (int width : {9, 5, 1}) {
        Bar bar(0, 100, width);
        bar.Track.SetPosition(10);
        bar.Changes = 0;
        QTest::mousePress(&bar.Track, Qt::LeftButton, Qt::NoModifier, QPoint(0, 8));
        QTest::mouseMove(&bar.Track, QPoint(width, 8));
        QTest::mouseRelease(&bar.Track, Qt::LeftButton, Qt::NoModifier, QPoint(width, 8));
        EXPECT_EQ(bar.Track.GetPosition(), 10) << width;
        EXPECT_EQ(bar.Changes, 0);
    }
    // Max at or below Min, between two limit changes: thumb at the left end, drags do
    // nothing and positions give Min.
    Bar bar(0, 100);
    bar.Track.SetPosition(40);
    bar.Track.SetMax(0);
    EXPECT_EQ(bar.Track.GetPosition(), 0);
    bar.Track.SetMax(-20);
    bar.Track.ForceRepaint();
    EXPECT_EQ(bar.Track.ThumbCenter(), 4);
    QTest::mousePress(&bar.Track, Qt::LeftButton, Qt::NoModifier, QPoint(50, 8));
    QTest::mouseMove(&bar.Track, QPoint(90, 8));
    QTest::mouseRelease(&bar.Track, Qt::LeftButton, Qt::NoModifier, QPoint(90, 8));
    bar.Track.SetPosition(70);
    EXPECT_EQ(bar.Track.GetPosition(), 0);
    // The thumb is still painted: its left edge lies in column 4 - 4 = 0.
    EXPECT_EQ(bar.Pixel(0, 3), TGDIColors::BtnHighlight());
}

TEST(GDITrackBar, PositionsBeforeTheFirstPaintAreSilent)
{
    TGDITrackBar track;
    int changes = 0;
    track.OnChange = [&](QObject*) { ++changes; };
    track.SetPosition(30);
    track.SetPosition(300);
    EXPECT_EQ(track.GetPosition(), 100);
    EXPECT_EQ(changes, 0);
    ShowExposed(track);
    // The position is already 100 and 500 is clamped to it, so neither call is a change. The later
    // 20 and -5, clamped to 0, are two.
    track.SetPosition(100);
    track.SetPosition(500);
    EXPECT_EQ(changes, 0);
    track.SetPosition(20);
    track.SetPosition(-5);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(track.GetPosition(), 0);
    // An explicit AllocateCanvas counts as the first paint.
    TGDITrackBar hidden;
    // Adds to the same counter, which stands at 2, so a single report makes 3.
    hidden.OnChange = [&](QObject*) { ++changes; };
    hidden.AllocateCanvas();
    hidden.SetPosition(5);
    EXPECT_EQ(changes, 3);
}

TEST(GDITrackBar, ResizeRedrawsIntoTheNewBuffer)
{
    Bar bar;
    bar.Track.SetPosition(100);
    bar.Track.resize(60, 17);
    QApplication::processEvents();
    bar.Track.Repaint();
    ASSERT_EQ(bar.Track.GetBitmap()->GetWidth(), 60);
    // The centre comes to 60 - 5 = 55, so the thumb covers 51..59. It also hides the right edge of
    // the groove at 56, where its own face shows.
    EXPECT_EQ(bar.Track.ThumbCenter(), 55);
    EXPECT_EQ(bar.Pixel(51, 5), TGDIColors::BtnHighlight());
    EXPECT_EQ(bar.Pixel(20, 11), TGDIColors::BtnHighlight());
    EXPECT_EQ(bar.Pixel(56, 5), TGDIColors::BtnFace());
}

} // namespace velto
