/*
 * Checks the checkered background, the paint pass and the mouse events of TGDIImage by comparing
 * pixels and logs of raised events with expected values. Tests that look at painted output show
 * the widget, change its bitmap, offsets or checker, and then read ComposedFrame, where checker,
 * bitmap and handler drawing come together. The checker defaults belong to the class and are
 * shared by the images of the whole process, so a test that changes them has to put them back.
 * Handlers append to a local log, and the order of its entries is what the event tests compare.
 */
#include "Workspace/GDIImage.h"

#include "Support/TestSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velto {

namespace {

// Restores the class-wide checker defaults a test changes.
class CheckerDefaults {
public:
    // Reads the defaults at construction, so the object has to exist before the test calls
    // SetCheckerAll for the first time.
    CheckerDefaults()
        : FColor1(TGDIImage::DefCheckColor1()), FColor2(TGDIImage::DefCheckColor2()), FSize(TGDIImage::DefCheckSize())
    {
    }
    // SetCheckerAll also reaches images that are still alive, so restoring is itself a broadcast
    // and can raise their events.
    ~CheckerDefaults() { TGDIImage::SetCheckerAll(FColor1, FColor2, FSize); }

private:
    uint32_t FColor1;
    uint32_t FColor2;
    TCheckSize FSize;
};

// A failed ASSERT leaves only this helper, not the calling test, which then goes on with a window
// that was not exposed.
void ShowExposed(QWidget& widget)
{
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

// Computes the expected colour independently of the image code. With size 8 the tile repeats after
// 16 pixels: (9, 0) lies in the right half and the upper half, so it has color2, while (-7, 13)
// wraps to (9, 13), right and lower, and has color1.
uint32_t TilePixel(uint32_t color1, uint32_t color2, int size, int x, int y)
{
    const int t = 2 * size;
    // The % operator keeps the sign of x, so -7 % 16 is -7. Adding t and taking the remainder
    // again gives 9, inside 0..t-1.
    const int tx = ((x % t) + t) % t;
    const int ty = ((y % t) + t) % t;
    return (tx < size) == (ty < size) ? color1 : color2;
}

// An offset moves the view over the tile and not the tile over the view: with offset 3, client
// pixel 0 shows tile pixel 3, hence x + ox in the comparison.
TEST(GDIImageChecker, ClientPixelsShowTheTileMovedByTheOffsets)
{
    const uint32_t color1 = 0xFF102030u;
    const uint32_t color2 = 0xFFF0E0D0u;
    for (TCheckSize size : {csSmall, csMedium, csLarge}) {
        // Besides zero, the offsets cover a small shift, shifts beyond one tile and a negative
        // one, which needs the wrap in TilePixel.
        for (auto [ox, oy] : std::vector<std::pair<int, int>>{{0, 0}, {3, 5}, {17, 40}, {-7, 13}}) {
            TGDIImage image;
            // Both sides are odd and a tile side is even, so the right and lower edges cut through
            // a tile.
            image.resize(45, 37);
            ShowExposed(image);
            image.SetChecker(color1, color2, size);
            image.SetOffsetX(ox);
            image.SetOffsetY(oy);
            const TGPBitmap& frame = image.ComposedFrame();
            ASSERT_EQ(frame.GetWidth(), 45);
            // The loops stop at the first wrong pixel, which gives one failure per size and offset
            // instead of up to 45 * 37 = 1665.
            bool same = true;
            for (int y = 0; y < 37 && same; ++y)
                for (int x = 0; x < 45 && same; ++x)
                    same = frame.GetPixel(x, y) == TilePixel(color1, color2, size, x + ox, y + oy);
            EXPECT_TRUE(same) << "size " << int(size) << " offset " << ox << "," << oy;
        }
    }
}

TEST(GDIImageChecker, DefaultTileIsWhiteWithLightGraySquares)
{
    TGDIImage image;
    // The tile is available from an image that has not been shown.
    const TGPBitmap* tile = image.GetChecker();
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(tile->GetWidth(), 2 * int(TGDIImage::DefCheckSize()));
    const int s = TGDIImage::DefCheckSize();
    // One pixel from each of the four squares: those on the diagonal share the first colour, the
    // other two the second. They are compared with the class defaults, not with fixed values.
    EXPECT_EQ(tile->GetPixel(0, 0), TGDIImage::DefCheckColor1());
    EXPECT_EQ(tile->GetPixel(s, s), TGDIImage::DefCheckColor1());
    EXPECT_EQ(tile->GetPixel(s, 0), TGDIImage::DefCheckColor2());
    EXPECT_EQ(tile->GetPixel(0, s), TGDIImage::DefCheckColor2());
}

TEST(GDIImageChecker, RenderCheckedWithAZeroSideFillsTheClientArea)
{
    TGDIImage image;
    image.resize(30, 20);
    // The checks below take 0 as the value of a pixel that was not painted, so the target has to
    // start out empty.
    TGPBitmap target(40, 40);
    TGPGraphics graphics(target);
    // One zero side is enough to select the client area of 30 x 20. The height of 10 is then set
    // aside as well, since (29, 19) is painted. The next pixel to the right and the next one below
    // stay 0.
    image.RenderChecked(graphics, 0, 10);
    EXPECT_NE(target.GetPixel(29, 19), 0u);
    EXPECT_EQ(target.GetPixel(30, 19), 0u);
    EXPECT_EQ(target.GetPixel(29, 20), 0u);
    TGPBitmap strip(40, 40);
    TGPGraphics stripGraphics(strip);
    // With both sides above zero the given size counts and the client area does not: columns 0..4
    // and rows 0..9 are painted.
    image.RenderChecked(stripGraphics, 5, 10);
    EXPECT_NE(strip.GetPixel(4, 9), 0u);
    EXPECT_EQ(strip.GetPixel(5, 9), 0u);
    EXPECT_EQ(strip.GetPixel(4, 10), 0u);
}

// The two property forms differ in byte order, so each value is written in one form and read in
// the other.
TEST(GDIImageChecker, TColorPropertiesSwapRedAndBlueAndWriteOpaque)
{
    TGDIImage image;
    // Red 11 and blue 33 change places and the alpha of 80 is dropped: 0x80112233 reads back as
    // 0x00332211.
    image.SetCheckColor1ARGB(0x80112233u);
    EXPECT_EQ(image.CheckColor1(), 0x00332211u);
    // In the other direction the alpha becomes FF whatever the value held, so 0x00445566 gives
    // 0xFF665544.
    image.SetCheckColor2(0x00445566u);
    EXPECT_EQ(image.CheckColor2ARGB(), 0xFF665544u);
    // Column CheckSize in row 0 is the first pixel of the second square, so this shows that the
    // tile itself took the new colour.
    EXPECT_EQ(image.GetChecker()->GetPixel(image.CheckSize(), 0), 0xFF665544u);
}

// Records the virtual call next to the event handlers, so that one log shows the order of both.
class CheckerProbe : public TGDIImage {
public:
    using TGDIImage::TGDIImage;
    // Writes through Log without testing it, so Log must be set before anything can change the
    // checker. The base method is not called.
    void CheckerChanged() override { Log->push_back(Name + ".CheckerChanged"); }
    // Not owned. The log has to outlive the broadcasts that reach the probe.
    std::vector<std::string>* Log = nullptr;
    std::string Name;
};

TEST(GDIImageChecker, SetCheckerRaisesNothing)
{
    std::vector<std::string> log;
    CheckerProbe image;
    image.Log = &log;
    image.OnCheckerChanged = [&](QObject*) { log.push_back("event"); };
    image.SetChecker(1, 2, csLarge);
    EXPECT_TRUE(log.empty());
    // Silent does not mean without effect: the tile is already the new one, two squares of 16
    // pixels wide.
    EXPECT_EQ(image.GetChecker()->GetWidth(), 32);
}

// Four images cover the cases of one broadcast: a is visible, b does not follow, c is destroyed
// while the broadcast runs, and d is hidden.
TEST(GDIImageChecker, SetCheckerAllReachesFollowersInRegistrationOrder)
{
    // Declared first and so destroyed last, when the probes are gone. Restoring the defaults then
    // cannot call handlers that write to the destroyed log.
    CheckerDefaults restore;
    std::vector<std::string> log;
    auto a = std::make_unique<CheckerProbe>();
    auto b = std::make_unique<CheckerProbe>();
    auto c = std::make_unique<CheckerProbe>();
    auto d = std::make_unique<CheckerProbe>();
    for (auto [probe, name] : {std::pair{a.get(), "a"}, {b.get(), "b"}, {c.get(), "c"}, {d.get(), "d"}}) {
        probe->Log = &log;
        probe->Name = name;
        probe->resize(10, 10);
        probe->OnPaintFinished = [&log, name](QObject*, TGPGraphics&) { log.push_back(std::string(name) + ".paint"); };
    }
    a->show();
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c.get()));
    // From here b keeps its own colours. It stays alive during the broadcast and must be passed
    // over.
    b->SetAutoChangeChecker(false);
    const uint32_t bColor = b->CheckColor1ARGB();
    // Destroys an image that the running broadcast has not reached yet. The walk has to notice
    // this and go on to d without touching c.
    a->OnCheckerChanged = [&](QObject*) {
        log.push_back("a.event");
        c.reset();
    };
    d->OnCheckerChanged = [&](QObject*) { log.push_back("d.event"); };
    // Drops the paint entries that came from showing a and c.
    log.clear();
    // For a visible follower the order is the virtual call, the repaint and then the event, all
    // before the next follower gets its turn. No entry of b or c may appear.
    TGDIImage::SetCheckerAll(0xFF000001u, 0xFF000002u, csSmall);
    // d is hidden: its repaint waits for the expose.
    EXPECT_EQ(log, (std::vector<std::string>{"a.CheckerChanged", "a.paint", "a.event", "d.CheckerChanged", "d.event"}));
    EXPECT_EQ(b->CheckColor1ARGB(), bColor);
    EXPECT_EQ(d->CheckColor1ARGB(), 0xFF000001u);
    EXPECT_EQ(d->CheckSize(), csSmall);
    // An image created after the broadcast starts with the new values, so the defaults changed and
    // not just the living images.
    TGDIImage later;
    EXPECT_EQ(later.CheckColor1ARGB(), 0xFF000001u);
    EXPECT_EQ(later.CheckColor2ARGB(), 0xFF000002u);
    EXPECT_EQ(later.CheckSize(), csSmall);
}

TEST(GDIImagePaint, EventsRunInOrderAfterTheBitmap)
{
    TGDIImage image;
    image.resize(20, 20);
    std::vector<std::string> log;
    image.OnBeforePaintFinished = [&](QObject*, TGPGraphics&) { log.push_back("before"); };
    image.OnPaintFinished = [&](QObject*, TGPGraphics&) { log.push_back("finished"); };
    image.OnPaintAdditional = [&](QObject*, TGPGraphics& canvas) {
        log.push_back("additional");
        canvas.Clear(0xFF00FF00u);
    };
    // The buffer is made by the first paint, so there is none before the widget is shown.
    EXPECT_EQ(image.GetBitmap(), nullptr);
    ShowExposed(image);
    ASSERT_NE(image.GetBitmap(), nullptr);
    // The exact comparison also shows that showing the image ran a single paint pass.
    EXPECT_EQ(log, (std::vector<std::string>{"before", "finished", "additional"}));
    // The last handler fills its canvas with green, and that green is in the composed frame, so
    // nothing is drawn over it afterwards.
    EXPECT_EQ(image.ComposedFrame().GetPixel(5, 5), 0xFF00FF00u);
}

TEST(GDIImagePaint, BitmapIsDrawnUnscaledAtMinusTheOffsets)
{
    TGDIImage image;
    image.resize(20, 20);
    ShowExposed(image);
    // Bitmap pixel (7, 4) less the offsets (2, 1) has to appear at client pixel (5, 3).
    image.GetBitmap()->SetPixel(7, 4, 0xFFAA0000u);
    image.SetOffsetX(2);
    image.SetOffsetY(1);
    EXPECT_EQ(image.ComposedFrame().GetPixel(5, 3), 0xFFAA0000u);
}

TEST(GDIImagePaint, FlushChangesOnlyItsRectangle)
{
    TGDIImage image;
    image.resize(30, 30);
    ShowExposed(image);
    // ComposedFrame returns a reference to the frame that Flush changes, so the earlier state has
    // to be cloned.
    const TGPBitmap before = image.ComposedFrame().Clone();
    // The whole buffer turns blue, but only the flushed part of it may reach the frame.
    image.GetBitmap()->Fill(0xFF0000FFu);
    image.Flush({4, 5, 6, 7});
    const TGPBitmap& after = image.ComposedFrame();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // The rectangle is x, y, width, height, so {4, 5, 6, 7} covers columns 4..9 and rows
            // 5..11.
            const bool inside = x >= 4 && x < 10 && y >= 5 && y < 12;
            ASSERT_EQ(after.GetPixel(x, y), inside ? 0xFF0000FFu : before.GetPixel(x, y)) << x << "," << y;
        }
    // Flush narrows the drawing for its own use only: afterwards the clip is the full client area
    // again.
    EXPECT_EQ(image.GetClipRect(), (TGPRect{0, 0, 30, 30}));
    // The paint event shows the composed frame as it is.
    const QImage shown = image.grab().toImage();
    EXPECT_EQ(shown.pixel(5, 6), 0xFF0000FFu);
    EXPECT_EQ(shown.pixel(20, 20), before.GetPixel(20, 20));
}

TEST(GDIImagePaint, NothingChangesWhileRepaintIsSuspended)
{
    TGDIImage image;
    image.resize(16, 16);
    ShowExposed(image);
    const TGPBitmap before = image.ComposedFrame().Clone();
    int passes = 0;
    // Set after the first paint, so that paint is not counted.
    image.OnPaintFinished = [&](QObject*, TGPGraphics&) { ++passes; };
    image.SetAllowRepaint(false);
    image.GetBitmap()->Fill(0xFFFF0000u);
    // Three different ways to cause a repaint, none of which may run a pass or alter the frame
    // while repainting is off.
    image.Repaint();
    image.Flush({0, 0, 4, 4});
    image.SetOffsetX(3);
    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(test::SameArgb(image.ComposedFrame(), before));
    // Allowing repaints again runs one pass for everything that was held back, without a further
    // call.
    image.SetAllowRepaint(true);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(image.ComposedFrame().GetPixel(0, 0), 0xFFFF0000u);
}

TEST(GDIImagePaint, AutoResizeRecreatesTheBufferAtTheNextPaint)
{
    TGDIImage image;
    image.resize(16, 16);
    ShowExposed(image);
    int resized = 0;
    // Installed after the first paint, so the creation of the first buffer is not counted.
    image.OnCanvasResized = [&](QObject*) { ++resized; };
    // The resize alone leaves the 16 pixel buffer in place and raises nothing. The exchange
    // happens in the Repaint below.
    image.resize(24, 10);
    EXPECT_EQ(resized, 0);
    EXPECT_EQ(image.GetBitmap()->GetWidth(), 16);
    image.Repaint();
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(image.GetBitmap()->GetWidth(), 24);
    EXPECT_EQ(image.GetBitmap()->GetHeight(), 10);
    EXPECT_EQ(image.ComposedFrame().GetWidth(), 24);
}

TEST(GDIImagePaint, ZoomImageBufferChangesOnlyThroughResizeCanvas)
{
    TGDIZoomImage image;
    image.SetAutoResizeBitmap(false);
    // ResizeCanvas takes effect only while automatic resizing is off, so the switch above has to
    // come first.
    image.ResizeCanvas(5, 6);
    image.resize(40, 40);
    ShowExposed(image);
    image.Repaint();
    // Neither the larger widget nor two paints stretch the buffer to 40.
    EXPECT_EQ(image.GetBitmap()->GetWidth(), 5);
    image.ResizeCanvas(7, 8);
    EXPECT_EQ(image.GetBitmap()->GetWidth(), 7);
    EXPECT_EQ(image.GetBitmap()->GetHeight(), 8);
    image.SetAutoResizeBitmap(true);
    image.ResizeCanvas(9, 9);
    // With automatic resizing on, the call for 9 x 9 is ignored. The width is still 7 and not 40,
    // since no paint has run since the switch.
    EXPECT_EQ(image.GetBitmap()->GetWidth(), 7);
}

TEST(GDIImagePaint, BitmapSideOfZeroGivesNoBufferAndDrawsNothing)
{
    TGDIImage image;
    image.ResizeBitmap(0, 5);
    EXPECT_EQ(image.GetBitmap(), nullptr);
    EXPECT_EQ(image.GetCanvas(), nullptr);
    image.ResizeBitmap(-3, -3);
    EXPECT_EQ(image.GetBitmap(), nullptr);
    // Without a buffer both calls have to return quietly. There is no value to compare: getting
    // through them is the check.
    image.Repaint();
    image.Flush({0, 0, 3, 3});
}

TEST(GDIImageMouse, DisabledImageLetsAClickGoToItsParent)
{
    class Parent : public QWidget {
    public:
        int Presses = 0;

    protected:
        void mousePressEvent(QMouseEvent*) override { ++Presses; }
    };
    Parent parent;
    parent.resize(50, 50);
    // The parent widget owns the image and deletes it.
    auto* image = new TGDIImage(&parent);
    image->setGeometry(10, 10, 20, 20);
    int imagePresses = 0;
    image->OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++imagePresses; };
    ShowExposed(parent);
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // An enabled image keeps the press to itself, so the parent counts nothing.
    EXPECT_EQ(imagePresses, 1);
    EXPECT_EQ(parent.Presses, 0);
    // Once disabled, the image must neither call its handler nor swallow the press: its own count
    // stays 1 and the parent's rises to 1.
    image->setEnabled(false);
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(imagePresses, 1);
    EXPECT_EQ(parent.Presses, 1);
}

TEST(GDIImageMouse, HandlersGetButtonModifiersAndClientPosition)
{
    TGDIImage image;
    image.resize(40, 40);
    ShowExposed(image);
    std::vector<std::string> log;
    image.OnMouseDown = [&](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        // The button is logged as its Qt number, 2 for right and 1 for left, followed by 1 if Ctrl
        // was the only modifier.
        log.push_back("down " + std::to_string(int(b)) + " " + std::to_string(int(m == Qt::ControlModifier)) + " " +
                      std::to_string(x) + "," + std::to_string(y));
    };
    image.OnDblClick = [&](QObject*) { log.push_back("dbl"); };
    QTest::mousePress(&image, Qt::RightButton, Qt::ControlModifier, QPoint(3, 4));
    QTest::mouseRelease(&image, Qt::RightButton, Qt::ControlModifier, QPoint(3, 4));
    QTest::mouseDClick(&image, Qt::LeftButton, Qt::NoModifier, QPoint(6, 7));
    // Guards the indexing below. How many presses a simulated double click brings is left open, so
    // only the first entry and the last two are checked.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "down 2 1 3,4");
    // The double click handler runs before the mouse down handler for the same event.
    EXPECT_EQ(log[log.size() - 2], "dbl");
    EXPECT_EQ(log.back(), "down 1 0 6,7");
}

} // namespace

} // namespace velto
