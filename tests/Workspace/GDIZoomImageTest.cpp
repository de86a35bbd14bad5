/*
 * Checks what the zooming image widget and its grid put on the screen. A typical test copies a
 * small bitmap into a fixture, sets zoom, scroll offsets and grid, shows the widget, and compares
 * ComposedFrame() pixel by pixel with a value worked out from the zoom. GridFixture wraps a
 * ZoomFixture around a black picture, so a pixel that is not black means a grid line. Settings
 * come before ShowExposed because the frame is a result of painting; a few tests then change
 * something and repaint by hand.
 */
#include "Workspace/GDIImage.h"

#include "Platform/GPBrush.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace velto {

namespace {

void ShowExposed(QWidget& widget)
{
    widget.show();
    // A fatal assertion needs a void function and leaves just this helper, so the calling test
    // still runs on after a timeout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

// An opaque 16 x 16 fixture whose every pixel differs from its neighbours.
TGPBitmap OpaqueFixture()
{
    TGPBitmap bitmap(16, 16);
    // The factors keep each channel within its byte: red ends at 15 * 16 + 3 = 243, green at 15 *
    // 15 + 7 = 232. Pixel (2, 1) is 0xFF231603.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            bitmap.SetPixel(x, y,
                            0xFF000000u | uint32_t(x * 16 + 3) << 16 | uint32_t(y * 15 + 7) << 8 | uint32_t(x ^ y));
    return bitmap;
}

// A zoom image showing the bitmap with the grid off, unscrolled.
struct ZoomFixture {
    explicit ZoomFixture(const TGPBitmap& bitmap, int width = 160, int height = 140)
    {
        // The canvas takes the bitmap's size, not the widget's; the widget size set last decides
        // how much of the zoomed picture is visible. The pixels are drawn into the widget's own
        // bitmap, so a temporary may be passed in.
        Image.SetAutoResizeBitmap(false);
        Image.ResizeCanvas(bitmap.GetWidth(), bitmap.GetHeight());
        TGPGraphics(*Image.GetBitmap()).DrawImage(bitmap, 0, 0);
        Image.resize(width, height);
    }
    TGDIZoomImage Image;
};

TEST(GDIZoomImage, SetZoomCutsAndClampsTheValue)
{
    TGDIZoomImage image;
    int zoomed = 0;
    image.OnZoomed = [&](QObject*) { ++zoomed; };
    // Values below 1 become 1, values up to 100 stay as they are, and larger ones are cut down to
    // a whole hundred, so 399 gives 300 and not 400.
    const std::pair<int, int> cases[] = {{0, 1}, {-5, 1}, {37, 37}, {100, 100}, {150, 100}, {250, 200}, {399, 300}};
    for (auto [value, expected] : cases) {
        image.SetZoom(value);
        EXPECT_EQ(image.GetZoom(), expected) << value;
    }
    // One call for each SetZoom, even where the zoom does not change: -5 gives 1 when it is 1
    // already.
    EXPECT_EQ(zoomed, int(std::size(cases)));
}

TEST(GDIZoomImage, ZoomedSizeIsTheBitmapTimesZoomDiv100)
{
    TGDIZoomImage image;
    // Before the canvas has a size the zoomed size is 0.
    EXPECT_EQ(image.GetZoomedWidth(), 0);
    image.SetAutoResizeBitmap(false);
    image.ResizeCanvas(33, 7);
    image.SetZoom(37);
    // The division cuts and does not round: 33 * 37 / 100 = 12.21 gives 12, and 7 * 37 / 100 =
    // 2.59 gives 2.
    EXPECT_EQ(image.GetZoomedWidth(), 12);
    EXPECT_EQ(image.GetZoomedHeight(), 2);
    image.SetZoom(1600);
    EXPECT_EQ(image.GetZoomedWidth(), 528);
}

TEST(GDIZoomImage, OpaquePixelsAreExactBlocksAtTheScrolledOffset)
{
    const TGPBitmap fixture = OpaqueFixture();
    for (int zoom : {200, 800, 1600}) {
        for (auto [ox, oy] : std::vector<std::pair<int, int>>{{0, 0}, {5, 3}, {37, 61}}) {
            ZoomFixture f(fixture);
            f.Image.SetZoom(zoom);
            f.Image.SetOffsetX(ox);
            f.Image.SetOffsetY(oy);
            ShowExposed(f.Image);
            const TGPBitmap& frame = f.Image.ComposedFrame();
            const int s = zoom / 100;
            // The flag ends both loops at the first wrong pixel, so a failure prints one line and
            // not thousands.
            bool exact = true;
            for (int y = 0; y < 140 && exact; ++y)
                for (int x = 0; x < 160 && exact; ++x) {
                    // Screen position plus offset is the position in the zoomed picture; dividing
                    // by the block size gives the image pixel. At 800% with offset 37, x = 0 falls
                    // in pixel 37 / 8 = 4 and x = 3 in pixel 5, so the first block shows just
                    // three columns.
                    const int ix = (x + ox) / s, iy = (y + oy) / s;
                    // Positions past the picture's edge are not compared. At 200% unscrolled the
                    // picture covers 32 x 32 of the 160 x 140 frame.
                    if (ix < 16 && iy < 16)
                        exact = frame.GetPixel(x, y) == fixture.GetPixel(ix, iy);
                }
            EXPECT_TRUE(exact) << zoom << " at " << ox << "," << oy;
        }
    }
}

TEST(GDIZoomImage, At800PercentThePictureEqualsImageMagicksSample)
{
    if (!test::HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    const TGPBitmap fixture = OpaqueFixture();
    const QString folder = test::NewTempFolder();
    ASSERT_TRUE(fixture.Image().save(folder + "/fixture.png"));
    ASSERT_EQ(test::RunTool("convert", {folder + "/fixture.png", "-sample", "800%", folder + "/sample.png"}), 0);
    const TGPBitmap sample(QImage(folder + "/sample.png"));
    // 16 pixels at 800% make 128, the same as the widget below, so the two pictures can be
    // compared whole.
    ASSERT_EQ(sample.GetWidth(), 128);
    ZoomFixture f(fixture, 128, 128);
    f.Image.SetZoom(800);
    ShowExposed(f.Image);
    EXPECT_TRUE(test::SameArgb(f.Image.ComposedFrame(), sample));
}

TEST(GDIZoomImage, TranslucentPixelsAreTheStraightCompositeOverTheChecker)
{
    TGPBitmap fixture(16, 16);
    // Alpha x * 16 + y runs through every value from 0 to 255 exactly once. The row also changes
    // green, by setting bits on top of 0x30.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            fixture.SetPixel(x, y, uint32_t(x * 16 + y) << 24 | 0x00C03010u | uint32_t(y * 9) << 8);
    ZoomFixture f(fixture, 128, 128);
    f.Image.SetZoom(800);
    ShowExposed(f.Image);
    const TGPBitmap& frame = f.Image.ComposedFrame();
    int worst = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const uint32_t src = fixture.GetPixel(x / 8, y / 8);
            // The checker is counted in screen pixels with squares of 8: (0, 0) has colour 1, (8,
            // 0) colour 2, (8, 8) colour 1 again. At 800% one square lies under one image pixel.
            const uint32_t checker =
                (x % 16 < 8) == (y % 16 < 8) ? f.Image.CheckColor1ARGB() : f.Image.CheckColor2ARGB();
            const double a = (src >> 24) / 255.0;
            for (int shift = 0; shift <= 16; shift += 8) {
                // Straight alpha, channel by channel. Image pixel (8, 0) has alpha 128 and red
                // 192; over a checker value of 255 that is 192 * 128 / 255 + 255 * 127 / 255,
                // about 223.4.
                const double expected = ((src >> shift) & 0xFF) * a + ((checker >> shift) & 0xFF) * (1 - a);
                worst = std::max(worst, int(std::abs(double((frame.GetPixel(x, y) >> shift) & 0xFF) - expected) + 0.5));
            }
        }
    // The deviation was rounded to a whole number, so anything below 1.5 passes. This leaves room
    // for integer blending but not for a wrong formula.
    EXPECT_LE(worst, 1);
}

TEST(GDIZoomImage, Below100PercentEveryScreenPixelIsASourcePixel)
{
    const TGPBitmap fixture = test::RandomBitmap(100, 80, 7);
    TGPBitmap opaque = fixture.Clone();
    // With full alpha no checker shows through, so a frame pixel can equal a source pixel exactly.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            opaque.SetPixel(x, y, opaque.GetPixel(x, y) | 0xFF000000u);
    // The zoomed picture is 37 wide and 80 * 37 / 100 = 29 high, so it fills the widget and no
    // background is compared.
    ZoomFixture f(opaque, 37, 29);
    f.Image.SetZoom(37);
    ShowExposed(f.Image);
    const TGPBitmap& frame = f.Image.ComposedFrame();
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 37; ++x) {
            // The search takes a match anywhere in the source. It does not fix which pixel is
            // chosen, but an averaged colour would hardly be found among random ones.
            bool found = false;
            for (int sy = 0; sy < 80 && !found; ++sy)
                for (int sx = 0; sx < 100 && !found; ++sx)
                    found = opaque.GetPixel(sx, sy) == frame.GetPixel(x, y);
            ASSERT_TRUE(found) << x << "," << y;
        }
}

TEST(GDIZoomImage, OnlyPaintAdditionalKeepsPictureAndGrid)
{
    ZoomFixture f(OpaqueFixture(), 64, 64);
    f.Image.SetZoom(400);
    f.Image.Grid().SetShow(true);
    f.Image.Grid().SetStyle(TGridStyle::gsSolid);
    ShowExposed(f.Image);
    // ComposedFrame() gives a reference to the live frame, so the state before the repaint has to
    // be cloned.
    const TGPBitmap before = f.Image.ComposedFrame().Clone();
    std::vector<std::string> log;
    f.Image.OnPaintFinished = [&](QObject*, TGPGraphics&) { log.push_back("finished"); };
    f.Image.OnPaintAdditional = [&](QObject*, TGPGraphics& canvas) {
        log.push_back("additional");
        canvas.FillRectangle(TGPSolidBrush(0xFF00FF00u), {10, 10, 2, 2});
    };
    // The blue bitmap is the trap: if the repaint drew the picture again, blue would turn up where
    // the old frame is expected.
    f.Image.GetBitmap()->Fill(0xFF0000FFu);
    f.Image.SetOnlyPaintAdditional(true);
    f.Image.Repaint();
    f.Image.SetOnlyPaintAdditional(false);
    // In this mode the additional handler runs once and the finished handler not at all.
    EXPECT_EQ(log, std::vector<std::string>{"additional"});
    const TGPBitmap& after = f.Image.ComposedFrame();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The handler's rectangle of 2 x 2 at (10, 10) covers columns and rows 10 and 11;
            // every other pixel must be the old one.
            const bool marked = x >= 10 && x < 12 && y >= 10 && y < 12;
            ASSERT_EQ(after.GetPixel(x, y), marked ? 0xFF00FF00u : before.GetPixel(x, y)) << x << "," << y;
        }
}

TEST(GDIZoomImage, GridLiesOverTheToolPreviews)
{
    ZoomFixture f(OpaqueFixture(), 64, 64);
    f.Image.SetZoom(400);
    f.Image.Grid().SetShow(true);
    f.Image.Grid().SetStyle(TGridStyle::gsSolid);
    f.Image.Grid().SetColor(0x80FF0000u);
    // The handler paints the whole canvas black, so whatever is seen on top of it must have been
    // drawn later.
    f.Image.OnPaintAdditional = [](QObject*, TGPGraphics& canvas) { canvas.Clear(0xFF000000u); };
    ShowExposed(f.Image);
    // At 400% column 4 is the first column of image pixel 1 and carries a line, while column 5
    // lies between lines and keeps the handler's black.
    EXPECT_EQ(f.Image.ComposedFrame().GetPixel(4, 1), BlendSourceOver(0xFF000000u, 0x80FF0000u));
    EXPECT_EQ(f.Image.ComposedFrame().GetPixel(5, 1), 0xFF000000u);
}

// The grid's pixels on a black picture: the grid colour composited where the tile
// has a pixel.
struct GridFixture {
    GridFixture(int zoom, TGridStyle style, int width = 200, int height = 120)
    {
        // 256 pixels are enough to fill the widget at every zoom and offset used here: at 200% the
        // picture is 512 wide, and the farthest column is 101 + 199 = 300.
        TGPBitmap black(256, 256);
        black.Fill(0xFF000000u);
        Zoom = std::make_unique<ZoomFixture>(black, width, height);
        Zoom->Image.SetZoom(zoom);
        TGrid& grid = Zoom->Image.Grid();
        grid.SetShow(true);
        grid.SetStyle(style);
        grid.SetColor(0xFFFFFFFFu);
    }
    // Compares with black and not with white, because the grid stores opaque white with alpha 244
    // and a line is therefore not pure white. Valid once the widget has been painted.
    bool On(int x, int y) const { return Zoom->Image.ComposedFrame().GetPixel(x, y) != 0xFF000000u; }
    std::unique_ptr<ZoomFixture> Zoom;
};

TEST(GDIGrid, NotDrawnBelow200Percent)
{
    GridFixture f(100, TGridStyle::gsSolid);
    ShowExposed(f.Zoom->Image);
    EXPECT_FALSE(f.On(0, 0));
    // Below 200% the tile is not even built, although the grid is switched on.
    EXPECT_EQ(f.Zoom->Image.Grid().GetTile(), nullptr);
}

TEST(GDIGrid, TileIsTheLargestMultipleOfThePixelNotAbove100)
{
    // The side is the block size times the whole number of blocks that fit in 100: at 300% 33 * 3
    // = 99, at 1600% 6 * 16 = 96. A block of 200 is larger than the limit, and the tile is then
    // one block.
    for (auto [zoom, side] : {std::pair{200, 100}, {300, 99}, {1600, 96}, {10000, 100}, {20000, 200}}) {
        GridFixture f(zoom, TGridStyle::gsSolid);
        ShowExposed(f.Zoom->Image);
        ASSERT_NE(f.Zoom->Image.Grid().GetTile(), nullptr);
        EXPECT_EQ(f.Zoom->Image.Grid().GetTile()->GetWidth(), side) << zoom;
        EXPECT_EQ(f.Zoom->Image.Grid().GetLastZoom(), zoom);
    }
}

TEST(GDIGrid, LinesLieOnTheFirstColumnAndRowOfEveryImagePixel)
{
    for (int zoom : {200, 300, 1600}) {
        for (auto [ox, oy] : std::vector<std::pair<int, int>>{{0, 0}, {7, 2}, {101, 250}}) {
            const int s = zoom / 100;
            for (TGridStyle style : {TGridStyle::gsSolid, TGridStyle::gsDashed, TGridStyle::gsDots}) {
                GridFixture f(zoom, style);
                f.Zoom->Image.SetOffsetX(ox);
                f.Zoom->Image.SetOffsetY(oy);
                ShowExposed(f.Zoom->Image);
                const int tile = f.Zoom->Image.Grid().GetTile()->GetWidth();
                for (int y = 0; y < 120; ++y)
                    for (int x = 0; x < 200; ++x) {
                        // Lines are fixed to the picture and scroll with it. At 1600% with offset
                        // 101 the first line column is x = 11, since 112 is a multiple of 16.
                        const int px = x + ox, py = y + oy;
                        const bool column = px % s == 0, row = py % s == 0;
                        bool expected = false;
                        // Dashes light every second pixel counted from the tile's edge, not from
                        // the picture's. At 300% the tile is 99, so py = 100 on a line column is
                        // dark: 100 % 99 = 1. Crossings are lit in every style, also where the
                        // dash count is odd.
                        if (style == TGridStyle::gsSolid)
                            expected = column || row;
                        else if (style == TGridStyle::gsDots)
                            expected = column && row;
                        else
                            expected =
                                (column && row) || (column && (py % tile) % 2 == 0) || (row && (px % tile) % 2 == 0);
                        ASSERT_EQ(f.On(x, y), expected) << zoom << " style " << int(style) << " at " << x << "," << y;
                    }
            }
        }
    }
}

TEST(GDIGrid, OpaqueColoursAreStoredWithAlpha244)
{
    TGrid grid;
    grid.SetColor(0xFF123456u);
    // Alpha 255 is stored as 0xF4; 0x80 and 0 come back unchanged. The helper colour follows the
    // same rule.
    EXPECT_EQ(grid.GetColor(), 0xF4123456u);
    grid.SetColor(0x80123456u);
    EXPECT_EQ(grid.GetColor(), 0x80123456u);
    grid.SetStrongColor(0xFFABCDEFu);
    EXPECT_EQ(grid.GetHelperColor(), 0xF4ABCDEFu);
    grid.SetStrongColor(0x00ABCDEFu);
    EXPECT_EQ(grid.GetHelperColor(), 0x00ABCDEFu);
}

TEST(GDIGrid, SettersRebuildADrawnTileAndShowOffFreesIt)
{
    GridFixture f(400, TGridStyle::gsSolid);
    ShowExposed(f.Zoom->Image);
    TGrid& grid = f.Zoom->Image.Grid();
    ASSERT_NE(grid.GetTile(), nullptr);
    grid.SetColor(0x80102030u);
    // Read without a repaint in between, so the setter itself must have rebuilt the tile. Fetch
    // GetTile() anew after a setter and do not keep the old pointer.
    EXPECT_EQ(grid.GetTile()->GetPixel(0, 1), 0x80102030u);
    grid.SetStyle(TGridStyle::gsDots);
    // (0, 1) lies on the left line but not on a crossing, so it is set for solid lines and empty
    // for dots. (4, 4) is a crossing at 400%.
    EXPECT_EQ(grid.GetTile()->GetPixel(0, 1), 0u);
    EXPECT_EQ(grid.GetTile()->GetPixel(4, 4), 0x80102030u);
    grid.SetShow(false);
    EXPECT_EQ(grid.GetTile(), nullptr);
    grid.SetShow(true);
    // The freed tile comes back at the latest with the next painting.
    f.Zoom->Image.Repaint();
    EXPECT_NE(grid.GetTile(), nullptr);
}

TEST(GDIGrid, HelperLinesLieOnEveryStepthColumnAndRow)
{
    for (int step : {0, 1, 3, 8}) {
        for (auto [ox, oy] : std::vector<std::pair<int, int>>{{0, 0}, {13, 45}}) {
            TGPBitmap black(64, 64);
            black.Fill(0xFF000000u);
            ZoomFixture f(black, 150, 90);
            f.Image.SetZoom(400);
            TGrid& grid = f.Image.Grid();
            grid.SetShow(true);
            // A fully transparent grid colour hides the ordinary lines, so each lit pixel belongs
            // to a helper line.
            grid.SetColor(0u);
            grid.SetShowHelper(true);
            grid.SetStrongStep(step);
            grid.SetStrongColor(0xFF00FF00u);
            f.Image.SetOffsetX(ox);
            f.Image.SetOffsetY(oy);
            ShowExposed(f.Image);
            // Step 0 counts as 1, which puts a helper line on every image pixel.
            const int every = std::max(1, step);
            EXPECT_EQ(grid.GetHelperStep(), every);
            const TGPBitmap& frame = f.Image.ComposedFrame();
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 150; ++x) {
                    const int px = x + ox, py = y + oy;
                    // With step 3 at 400%, px = 12 is a line because 12 / 4 = 3, while px = 8
                    // starts image pixel 2 and stays black.
                    const bool line = (px % 4 == 0 && (px / 4) % every == 0) || (py % 4 == 0 && (py / 4) % every == 0);
                    ASSERT_EQ(frame.GetPixel(x, y) != 0xFF000000u, line)
                        << "step " << step << " at " << x << "," << y << " offset " << ox << "," << oy;
                }
        }
    }
}

TEST(GDIZoomImage, GrabOf800PercentWithGridAndHelperLines)
{
    ZoomFixture f(OpaqueFixture(), 128, 128);
    f.Image.SetZoom(800);
    f.Image.Grid().SetShow(true);
    f.Image.Grid().SetShowHelper(true);
    f.Image.Grid().SetStrongStep(4);
    ShowExposed(f.Image);
    const QImage shot = f.Image.grab().toImage();
    EXPECT_EQ(shot.width(), 128);
    // For a person to look at: the tests run in the build tree.
    QDir().mkpath("shots");
    EXPECT_TRUE(shot.save("shots/zoom-800-grid.png"));
}

} // namespace

} // namespace velto
