/*
 * Checks how the scrolling image panel lays out its image, bars and corner, and how zoom,
 * scrolling and mouse presses act on them. Most tests show a panel, size its canvas, change the
 * zoom or a bar, and then read back geometry, ranges and offsets. The panel starts with a 300 x
 * 300 view; a visible bar takes its style-dependent thickness from that, so expected values are
 * computed from BarExtent. The last test saves a picture and checks only that saving worked.
 */
#include "Workspace/GDIImage.h"

#include <QDir>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

namespace {

void ShowExposed(QWidget& widget)
{
    // The assertion below returns from this helper alone, so a calling test continues even if the
    // window is never exposed.
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

int BarExtent(const TGDIAdvancedImage& panel)
{
    // The thickness is asked of the style in use, because it differs between styles and a fixed
    // number would tie the tests to one of them.
    return panel.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, panel.VertScroll());
}

TEST(GDIAdvancedImage, AnImageThatFitsIsCentredWithoutBars)
{
    TGDIAdvancedImage panel;
    ShowExposed(panel);
    panel.ResizeCanvas(50, 40);
    // isHidden reports the widget's own hidden state, so the result does not depend on whether its
    // parents are on screen.
    EXPECT_TRUE(panel.VertScroll()->isHidden());
    EXPECT_TRUE(panel.HorizScroll()->isHidden());
    EXPECT_TRUE(panel.GetBottomCont()->isHidden());
    EXPECT_TRUE(panel.GetCorner()->isHidden());
    EXPECT_EQ(panel.GetCenterCont()->size(), QSize(300, 300));
    // The spare room is halved on each side: (300 - 50) / 2 = 125 across and (300 - 40) / 2 = 130
    // down.
    EXPECT_EQ(panel.Image()->geometry(), QRect(125, 130, 50, 40));
}

TEST(GDIAdvancedImage, ALargeImageGetsBarsWithTheMappedRanges)
{
    TGDIAdvancedImage panel;
    ShowExposed(panel);
    panel.ResizeCanvas(100, 80);
    // Zoom is in percent, so 1000 turns the 100 x 80 canvas into 1000 x 800, too large in both
    // directions.
    panel.Image()->SetZoom(1000);
    const int e = BarExtent(panel);
    ASSERT_FALSE(panel.VertScroll()->isHidden());
    ASSERT_FALSE(panel.HorizScroll()->isHidden());
    EXPECT_FALSE(panel.GetBottomCont()->isHidden());
    EXPECT_FALSE(panel.GetCorner()->isHidden());
    const QSize view(300 - e, 300 - e);
    EXPECT_EQ(panel.GetCenterCont()->size(), view);
    EXPECT_EQ(panel.Image()->geometry(), QRect(QPoint(0, 0), view));
    // Maximum M = zoomed extent, page P = view + 1: positions 0 .. M - P + 1.
    EXPECT_EQ(panel.HorizScroll()->maximum(), 1000 - view.width());
    // With bars 20 pixels thick, for example, the view is 280 wide, the page step 281 and the
    // highest position 1000 - 281 + 1 = 720, which puts the image's last column at the view's
    // right edge.
    EXPECT_EQ(panel.HorizScroll()->pageStep(), view.width() + 1);
    EXPECT_EQ(panel.VertScroll()->maximum(), 800 - view.height());
    EXPECT_EQ(panel.VertScroll()->pageStep(), view.height() + 1);
}

TEST(GDIAdvancedImage, ScrollingSetsTheOffsetsAndRaisesOnScrolled)
{
    TGDIAdvancedImage panel;
    ShowExposed(panel);
    panel.ResizeCanvas(100, 80);
    panel.Image()->SetZoom(1000);
    int scrolled = 0;
    // The handler is attached after the zoom, so the count covers just the two setValue calls, one
    // for each bar.
    panel.OnScrolled = [&](QObject*) { ++scrolled; };
    panel.HorizScroll()->setValue(123);
    panel.VertScroll()->setValue(45);
    EXPECT_EQ(panel.Image()->GetImageOffsetX(), 123);
    EXPECT_EQ(panel.Image()->GetImageOffsetY(), 45);
    EXPECT_EQ(scrolled, 2);
    // Shrinking the zoom pulls the positions back into the new range.
    panel.Image()->SetZoom(400);
    // At 400 % the image is 400 x 320. With 20-pixel bars the highest positions are 120 and 40, so
    // the earlier 123 and 45 are both out of range and must drop to the maximum.
    EXPECT_EQ(panel.HorizScroll()->value(), panel.HorizScroll()->maximum());
    EXPECT_EQ(panel.Image()->GetImageOffsetX(), 400 - panel.Image()->width());
    EXPECT_EQ(panel.VertScroll()->value(), panel.VertScroll()->maximum());
    EXPECT_EQ(panel.Image()->GetImageOffsetY(), 320 - panel.Image()->height());
    // At 100 % the 100 x 80 image fits again, so the bars go and the offsets must return to 0; a
    // leftover offset would shift an image that can no longer be scrolled.
    panel.Image()->SetZoom(100);
    EXPECT_EQ(panel.Image()->GetImageOffsetX(), 0);
    EXPECT_EQ(panel.Image()->GetImageOffsetY(), 0);
    EXPECT_TRUE(panel.HorizScroll()->isHidden());
}

TEST(GDIAdvancedImage, ASizeWhereOneBarForcesTheOtherSettles)
{
    TGDIAdvancedImage panel;
    ShowExposed(panel);
    const int e = BarExtent(panel);
    // Fits across until the vertical bar takes its width.
    panel.ResizeCanvas(300 - e / 2, 600);
    // The height of 600 needs the vertical bar. With e = 20 the width is 290, which fits in 300
    // but not in the remaining 280, so the horizontal bar must follow.
    EXPECT_FALSE(panel.VertScroll()->isHidden());
    EXPECT_FALSE(panel.HorizScroll()->isHidden());
    EXPECT_EQ(panel.GetCenterCont()->size(), QSize(300 - e, 300 - e));
    // Fits exactly in both directions when no bar takes room.
    TGDIAdvancedImage fresh;
    ShowExposed(fresh);
    // A second panel is used so that this exact fit is judged with no bars showing from an earlier
    // size.
    fresh.ResizeCanvas(300, 300);
    EXPECT_TRUE(fresh.VertScroll()->isHidden());
    EXPECT_TRUE(fresh.HorizScroll()->isHidden());
    EXPECT_EQ(fresh.Image()->geometry(), QRect(0, 0, 300, 300));
    // Wider, it needs a bar across, which takes height and brings the other.
    fresh.ResizeCanvas(310, 300);
    EXPECT_FALSE(fresh.VertScroll()->isHidden());
    EXPECT_FALSE(fresh.HorizScroll()->isHidden());
}

TEST(GDIAdvancedImage, ZoomFitAndOriginal)
{
    TGDIAdvancedImage panel;
    ShowExposed(panel);
    // A zero or negative extent gives 10000 instead of a division by zero.
    EXPECT_EQ(panel.GetZoomFit(0, 0), 10000);
    EXPECT_EQ(panel.GetZoomFit(-4, 1), 10000);
    // The tighter direction decides: 300 * 100 / 600 = 50 beats 200 for the height. In the next
    // case 30000 / 9 is cut to 3333, below the 4285 for the width.
    EXPECT_EQ(panel.GetZoomFit(600, 150), 50);
    EXPECT_EQ(panel.GetZoomFit(7, 9), 3333);
    panel.ResizeCanvas(16, 16);
    panel.SetZoomFit();
    // The plain fit would be 30000 / 16 = 1875, but the zoom applied is the whole hundred below
    // it. The last case shows that a fit below 100 is not cut to hundreds: with 20-pixel bars it
    // is 28.
    EXPECT_EQ(panel.Image()->GetZoom(), 1800);
    panel.SetZoomOriginal();
    EXPECT_EQ(panel.Image()->GetZoom(), 100);
    panel.ResizeCanvas(1000, 900);
    panel.SetZoomFit();
    // Fitted within the area the bars of the 100 % view left.
    EXPECT_EQ(panel.Image()->GetZoom(), (300 - BarExtent(panel)) * 100 / 1000);
}

TEST(GDIAdvancedImage, BorderPressRaisesOnBorderClickedAndRightReleaseOpensPopup)
{
    TGDIAdvancedImage panel;
    QMenu menu;
    menu.addAction("Item");
    panel.SetPopup(&menu);
    ShowExposed(panel);
    panel.ResizeCanvas(20, 20);
    int border = 0;
    panel.OnBorderClicked = [&](QObject*) { ++border; };
    QWidget* centre = panel.GetCenterCont();
    // The 20 x 20 image sits in the middle from 140 to 159, so (5, 5) on the centre container is
    // border. The same point on the image itself must not count.
    QTest::mousePress(centre, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(centre, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(border, 1);
    EXPECT_FALSE(menu.isVisible());
    QTest::mousePress(panel.Image(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(panel.Image(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(border, 1);
    QTest::mousePress(centre, Qt::RightButton, Qt::NoModifier, QPoint(7, 9));
    QTest::mouseRelease(centre, Qt::RightButton, Qt::NoModifier, QPoint(7, 9));
    // The right press counts as a border click as well; the menu belongs to the release and opens
    // at the release point.
    EXPECT_EQ(border, 2);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.pos(), centre->mapToGlobal(QPoint(7, 9)));
    menu.hide();
}

TEST(GDIAdvancedImage, GrabWithBothBars)
{
    TGDIAdvancedImage panel;
    panel.resize(200, 150);
    ShowExposed(panel);
    panel.ResizeCanvas(32, 32);
    TGPBitmap* bitmap = panel.Image()->GetBitmap();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            bitmap->SetPixel(x, y, (x + y) % 2 ? 0xFF3060C0u : 0x80C03030u);
    // At 800 % the canvas is 256 x 256, larger than the 200 x 150 panel both ways, so both bars
    // appear in the picture.
    panel.Image()->SetZoom(800);
    panel.Image()->Grid().SetShow(true);
    // An offset of 20 is two and a half canvas pixels at this zoom, so the left edge cuts through
    // a pixel and its grid cell.
    panel.HorizScroll()->setValue(20);
    const QImage shot = panel.grab().toImage();
    QDir().mkpath("shots");
    EXPECT_TRUE(shot.save("shots/scroll-panel.png"));
}

} // namespace

} // namespace velto
