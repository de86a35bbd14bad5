/*
 * Checks the colour box pixel by pixel: its frame rings, solid and gradient fills, transparency,
 * resizing and clicks. Tests set properties on a box and read two results: GetBitmap, the box's
 * own drawing with its alpha kept, and ComposedFrame, where that drawing lies over the
 * checkerboard. The bitmap is null until the first paint, so a box must be shown before its pixels
 * are read. Over works out the expected blend independently of the control.
 */
#include "Workspace/GDIColor.h"

#include "Model/GDIColors.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

namespace velto {

using test::Channel;
using test::ShowExposed;

namespace {

// The straight-alpha composite of a colour over an opaque one.
uint32_t Over(uint32_t top, uint32_t bottom)
{
    // Each colour channel is top * a + bottom * (1 - a). For 0x80FF0000 over white, a is 128 /
    // 255, so red stays 255 and green and blue become 127, giving 0xFFFF7F7F.
    const double a = Channel(top, 24) / 255.0;
    // The bottom colour is opaque, so the result is opaque too and alpha needs no blending.
    uint32_t result = 0xFF000000u;
    for (int shift : {16, 8, 0})
        result |= uint32_t(std::nearbyint(Channel(top, shift) * a + Channel(bottom, shift) * (1 - a))) << shift;
    return result;
}

} // namespace

TEST(GDIColor, FramesAndFill)
{
    TGDIColor box;
    EXPECT_EQ(box.size(), QSize(50, 50));
    EXPECT_EQ(box.ColorARGB(), 0xFF000000u);
    ShowExposed(box);
    box.SetColorARGB(0xFF2080C0u);
    const TGPBitmap& buffer = *box.GetBitmap();
    const uint32_t shadow = TGDIColors::BtnShadow();
    const uint32_t highlight = TGDIColors::BtnHighlight();
    // The outermost ring lies on rows and columns 0 and 49 of the 50 x 50 box, corners included.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(buffer.GetPixel(i, 0), shadow) << i;
        EXPECT_EQ(buffer.GetPixel(i, 49), shadow) << i;
        EXPECT_EQ(buffer.GetPixel(0, i), shadow) << i;
        EXPECT_EQ(buffer.GetPixel(49, i), shadow) << i;
    }
    // The second ring runs from 1 to 48; starting at 0 would hit the outer ring's pixels.
    for (int i = 1; i < 49; ++i) {
        EXPECT_EQ(buffer.GetPixel(i, 1), highlight) << i;
        EXPECT_EQ(buffer.GetPixel(i, 48), highlight) << i;
        EXPECT_EQ(buffer.GetPixel(1, i), highlight) << i;
        EXPECT_EQ(buffer.GetPixel(48, i), highlight) << i;
    }
    // The fill covers 2 to 47. Steps of 5 from 2 end exactly at 47, so both edges of the fill are
    // sampled.
    for (int y = 2; y < 48; y += 5)
        for (int x = 2; x < 48; x += 5)
            EXPECT_EQ(buffer.GetPixel(x, y), 0xFF2080C0u) << x << "," << y;
    EXPECT_EQ(buffer.GetPixel(47, 47), 0xFF2080C0u);
    EXPECT_EQ(box.ComposedFrame().GetPixel(20, 20), 0xFF2080C0u);

    box.SetIsSelected(true);
    // Selection recolours the outer ring only; the highlight ring inside it stays as it was.
    EXPECT_EQ(box.GetBitmap()->GetPixel(10, 0), TGDIColors::Background());
    EXPECT_EQ(box.GetBitmap()->GetPixel(49, 30), TGDIColors::Background());
    EXPECT_EQ(box.GetBitmap()->GetPixel(10, 1), highlight);
}

TEST(GDIColor, ShowFrameDrawsTheOpaqueColourInside)
{
    TGDIColor box;
    ShowExposed(box);
    box.SetShowFrame(true);
    box.SetColorARGB(0x40FF0000u);
    const TGPBitmap& buffer = *box.GetBitmap();
    for (int i = 2; i < 48; ++i) {
        // The extra frame takes rows and columns 2 and 47 and uses the colour with its alpha
        // raised to 255, so 0x40FF0000 becomes 0xFFFF0000. The fill then starts at 3 and keeps the
        // translucent value.
        EXPECT_EQ(buffer.GetPixel(i, 2), 0xFFFF0000u) << i;
        EXPECT_EQ(buffer.GetPixel(i, 47), 0xFFFF0000u) << i;
        EXPECT_EQ(buffer.GetPixel(2, i), 0xFFFF0000u) << i;
        EXPECT_EQ(buffer.GetPixel(47, i), 0xFFFF0000u) << i;
    }
    EXPECT_EQ(buffer.GetPixel(3, 3), 0x40FF0000u);
    EXPECT_EQ(buffer.GetPixel(46, 46), 0x40FF0000u);
}

TEST(GDIColor, TranslucentColourShowsTheCheckerboard)
{
    TGDIColor box;
    ShowExposed(box);
    box.SetColorARGB(0x80FF0000u);
    // GetColor uses $00BBGGRR order and drops alpha, so red is 0x0000FF here, while ColorARGB
    // still holds the 0x80.
    EXPECT_EQ(box.GetColor(), 0x000000FFu);
    EXPECT_EQ(box.ColorARGB(), 0x80FF0000u);
    const TGPBitmap& frame = box.ComposedFrame();
    const TGPBitmap& tile = *box.GetChecker();
    const int size = tile.GetWidth();
    for (int y = 2; y < 48; y += 3)
        for (int x = 2; x < 48; x += 3) {
            // The tile repeats from the box's top left corner, not from the inside of the frame,
            // hence x % size without subtracting 2. Channels may differ by 1 because the two
            // blends can round differently.
            const uint32_t expected = Over(0x80FF0000u, tile.GetPixel(x % size, y % size));
            for (int shift : {24, 16, 8, 0})
                EXPECT_NEAR(Channel(frame.GetPixel(x, y), shift), Channel(expected, shift), 1) << x << "," << y;
        }
    // Writing a $00BBGGRR colour makes it opaque.
    box.SetColor(0x00563412u);
    // The bytes swap places: 0x563412 is blue 56, green 34 and red 12, which reads 0x123456 in
    // ARGB order.
    EXPECT_EQ(box.ColorARGB(), 0xFF123456u);
}

TEST(GDIColor, GradientRunsFromOpaqueToTheColoursAlpha)
{
    TGDIColor box;
    ShowExposed(box);
    box.SetDrawAsGradient(true);
    box.SetColorARGB(0x2000FF00u);
    const TGPBitmap& buffer = *box.GetBitmap();
    EXPECT_EQ(buffer.GetPixel(20, 2), 0xFF00FF00u);
    // This starts above the highest alpha of 255 so that the first row passes; after that, alpha
    // may stay level or fall from row to row but never rise.
    int last = 256;
    for (int y = 2; y < 48; ++y) {
        const uint32_t p = buffer.GetPixel(20, y);
        // The gradient changes alpha alone; the colour channels stay pure green from top to
        // bottom.
        EXPECT_EQ(p & 0xFFFFFFu, 0x00FF00u) << y;
        EXPECT_LE(Channel(p, 24), last) << y;
        last = Channel(p, 24);
    }
    // One row of the 46-row gradient is about 5 alpha steps.
    EXPECT_NEAR(last, 0x20, 5);
}

TEST(GDIColor, NoBufferBeforeTheFirstPaintWhichDrawsTheCurrentColour)
{
    TGDIColor box;
    box.SetColorARGB(0xFF0000FFu);
    box.SetIsSelected(true);
    // Setting the colour and selection draws nothing yet. Both must be remembered, because the
    // first paint has to show them.
    EXPECT_EQ(box.GetBitmap(), nullptr);
    ShowExposed(box);
    ASSERT_NE(box.GetBitmap(), nullptr);
    EXPECT_EQ(box.GetBitmap()->GetPixel(25, 25), 0xFF0000FFu);
    EXPECT_EQ(box.GetBitmap()->GetPixel(25, 0), TGDIColors::Background());
}

TEST(GDIColor, ResizeRedrawsTheBox)
{
    TGDIColor box;
    ShowExposed(box);
    box.SetColorARGB(0xFFAA5500u);
    box.resize(20, 30);
    QApplication::processEvents();
    // Pending resize and paint events are handled first, then the box is repainted, so the pixels
    // read below belong to the new size.
    box.Repaint();
    // This check is fatal because the reads below address the far corner, such as (19, 29), which
    // is meaningful only in a 20 x 30 bitmap.
    ASSERT_EQ(box.GetBitmap()->GetWidth(), 20);
    EXPECT_EQ(box.GetBitmap()->GetPixel(19, 29), TGDIColors::BtnShadow());
    EXPECT_EQ(box.GetBitmap()->GetPixel(18, 28), TGDIColors::BtnHighlight());
    EXPECT_EQ(box.GetBitmap()->GetPixel(17, 27), 0xFFAA5500u);
    EXPECT_EQ(box.ComposedFrame().GetPixel(10, 15), 0xFFAA5500u);
}

TEST(GDIColor, PressAndReleaseInsideRaiseOnClick)
{
    TGDIColor box;
    ShowExposed(box);
    int clicks = 0;
    box.OnClick = [&](QObject* sender) {
        EXPECT_EQ(sender, &box);
        ++clicks;
    };
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    QTest::mousePress(&box, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The release at x = 80 is outside the 50-pixel-wide box, so the press that began inside must
    // not become a click.
    QTest::mouseRelease(&box, Qt::LeftButton, Qt::NoModifier, QPoint(80, 10));
    EXPECT_EQ(clicks, 1);
    // The right button is pressed and released inside, yet the count stays at 1: only the left
    // button clicks.
    QTest::mouseClick(&box, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
}

TEST(GDIColor, Grabs)
{
    struct Shot {
        const char* name;
        uint32_t color;
        bool gradient;
        bool selected;
    };
    const Shot shots[] = {{"colorbox-solid", 0xFF2080C0u, false, false},
                          {"colorbox-gradient", 0x2000A000u, true, false},
                          {"colorbox-selected", 0xFFE0C020u, false, true},
                          {"colorbox-translucent", 0x80FF0000u, false, false}};
    QDir().mkpath("shots");
    for (const Shot& shot : shots) {
        // Each picture gets a new box with its properties set before showing, so nothing carries
        // over from the previous one and the first paint draws the final state.
        TGDIColor box;
        box.SetDrawAsGradient(shot.gradient);
        box.SetColorARGB(shot.color);
        box.SetIsSelected(shot.selected);
        ShowExposed(box);
        // The test confirms that the file was written; how the box looks is left to whoever opens
        // the picture.
        EXPECT_TRUE(box.grab().toImage().save(QString("shots/%1.png").arg(shot.name)));
    }
}

} // namespace velto
