/*
 * Renders previews into a host widget and compares the pixels with what each file should show.
 * Show drives one preview object from set-up to Unload and returns a grab of the pane; Painted
 * then finds the area that is not background, so an empty rectangle means that nothing was drawn.
 * The placement and empty-pane tests run in two call orders, since the result must not depend on
 * whether the colours, the window or the file come first.
 */
#include "ShellpaneHost.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

namespace velto {

using test::PreviewObject;

namespace {

// ColorRef has red in the low byte, so its digits read blue, green, red. Both constants must stay
// the same colour, as one is set on the object and the other is compared with.
constexpr ColorRef Background = 0x00402010; // R 0x10, G 0x20, B 0x40
const QColor BackgroundColor(0x10, 0x20, 0x40);

QImage Grab(QWidget& host)
{
    return host.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The rectangle of pixels that differ from the background.
QRect Painted(const QImage& image)
{
    // Starts null and grows by each differing pixel: (5, 7) and (9, 8) give a box of 5 x 2, and an
    // image of pure background leaves it empty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != BackgroundColor.rgba())
                box |= QRect(x, y, 1, 1);
    return box;
}

// Shows the file in a host of that size, in the host's order or with the settings
// before the window and the file.
QImage Show(const QString& path, QSize pane, bool scrambled)
{
    // Declared before object so that it outlives it: the preview is released while its parent
    // window still exists.
    QWidget host;
    host.resize(pane);
    PreviewObject object;
    Rect bounds{0, 0, pane.width(), pane.height()};
    // The scrambled order sends colours and rectangle before there is a window, so the object has
    // to remember them until it has one.
    if (scrambled) {
        object.Visuals->SetBackgroundColor(Background);
        object.Visuals->SetTextColor(0x00FFFFFF);
        object.Handler->SetRect(&bounds);
        object.Handler->SetWindow(WindowHandle{&host}, &bounds);
        object.Initialize(path);
    } else {
        object.Initialize(path);
        object.Handler->SetWindow(WindowHandle{&host}, &bounds);
        object.Visuals->SetBackgroundColor(Background);
        object.Visuals->SetTextColor(0x00FFFFFF);
    }
    EXPECT_EQ(object.Handler->DoPreview(), S_OK);
    const QImage shot = Grab(host);
    EXPECT_EQ(object.Handler->Unload(), S_OK);
    return shot;
}

} // namespace

TEST(ShellpaneHost, SmallPreviewIsCentredAtItsOwnSizeOverTheBackground)
{
    const auto fixtures = test::GoodFixtures(test::NewTempFolder());
    const QImage& picture = fixtures.front().Picture;
    QImage expected(100, 80, QImage::Format_ARGB32);
    expected.fill(BackgroundColor);
    {
        QPainter painter(&expected);
        // Centred: (100 - 16) / 2 = 42 and (80 - 16) / 2 = 32. The picture has varied alpha, so it
        // is blended over the fill; the block ends the painter before expected is read.
        painter.drawImage(QPoint(42, 32), picture);
    }
    for (bool scrambled : {false, true}) {
        const QImage shot = Show(fixtures.front().Path, {100, 80}, scrambled);
        ASSERT_EQ(shot.size(), expected.size());
        // Around the picture the background is exact; on it the blend may round
        // differently by one step in the window's own surface.
        const QRect place(42, 32, 16, 16);
        int differing = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb got = shot.pixel(x, y);
                const QRgb want = expected.pixel(x, y);
                const int tolerance = place.contains(x, y) ? 1 : 0;
                // Each pixel must be opaque. The increment runs for every mismatch, but only the
                // first five are printed.
                if ((std::abs(qRed(got) - qRed(want)) > tolerance || std::abs(qGreen(got) - qGreen(want)) > tolerance ||
                     std::abs(qBlue(got) - qBlue(want)) > tolerance || qAlpha(got) != 255) &&
                    differing++ < 5)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << got << " instead of " << want;
            }
        }
        EXPECT_EQ(differing, 0) << scrambled;
    }
}

TEST(ShellpaneHost, LargePreviewsFillThePaneWithTheirAspectKept)
{
    const auto fixtures = test::GoodFixtures(test::NewTempFolder());
    struct Case {
        const char* Name;
        QRect Expected;
    };
    // The square scales by 300 / 1024 to 300 x 300, leaving (400 - 300) / 2 = 50 at the left; wide
    // scales by 0.1 to 400 x 10, leaving (300 - 10) / 2 = 145 above.
    const Case cases[] = {{"square", QRect(50, 0, 300, 300)}, {"wide", QRect(0, 145, 400, 10)}};
    for (const Case& c : cases) {
        const auto& fixture =
            *std::find_if(fixtures.begin(), fixtures.end(), [&](const auto& f) { return f.Name == c.Name; });
        for (bool scrambled : {false, true}) {
            const QRect box = Painted(Show(fixture.Path, {400, 300}, scrambled));
            EXPECT_LE(std::abs(box.left() - c.Expected.left()), 1) << c.Name;
            EXPECT_LE(std::abs(box.top() - c.Expected.top()), 1) << c.Name;
            EXPECT_LE(std::abs(box.right() - c.Expected.right()), 1) << c.Name;
            EXPECT_LE(std::abs(box.bottom() - c.Expected.bottom()), 1) << c.Name;
        }
    }
    for (const auto& fixture : fixtures)
        EXPECT_FALSE(Painted(Show(fixture.Path, {400, 300}, false)).isEmpty()) << fixture.Name.toStdString();
}

TEST(ShellpaneHost, FilesWithoutAUsablePreviewLeaveThePaneEmpty)
{
    for (const auto& fixture : test::BadFixtures(test::NewTempFolder()))
        for (bool scrambled : {false, true})
            EXPECT_TRUE(Painted(Show(fixture.Path, {64, 48}, scrambled)).isEmpty()) << fixture.Name.toStdString();
}

TEST(ShellpaneHost, ASecondPreviewReplacesOrEmptiesThePicture)
{
    const QString folder = test::NewTempFolder();
    const auto good = test::GoodFixtures(folder);
    const auto bad = test::BadFixtures(folder);
    QWidget host;
    host.resize(64, 48);
    PreviewObject object;
    Rect bounds{0, 0, 64, 48};
    object.Handler->SetWindow(WindowHandle{&host}, &bounds);
    object.Visuals->SetBackgroundColor(Background);
    object.Initialize(good.front().Path);
    object.Handler->DoPreview();
    EXPECT_FALSE(Painted(Grab(host)).isEmpty());
    // Window and background are not set again, so they must survive Unload; a lost background
    // would make the empty pane count as painted.
    object.Handler->Unload();
    object.Initialize(bad.front().Path);
    object.Handler->DoPreview();
    EXPECT_TRUE(Painted(Grab(host)).isEmpty());
}

TEST(ShellpaneHost, FontRectAndParent)
{
    const auto fixtures = test::GoodFixtures(test::NewTempFolder());
    QWidget host;
    host.resize(200, 200);
    PreviewObject object;
    Rect bounds{0, 0, 100, 100};
    object.Initialize(fixtures.front().Path);
    object.Handler->SetWindow(WindowHandle{&host}, &bounds);
    object.Handler->DoPreview();
    WindowHandle window{};
    ASSERT_EQ(object.Window->GetWindow(&window), S_OK);
    // Used to the end of the test, so later calls must alter this widget and not replace it.
    auto* container = static_cast<QWidget*>(window.Widget);

    LogFontW font{};
    // A negative height asks for that many pixels of character height, here 15.
    font.lfHeight = -15;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfPitchAndFamily = 1;
    // The name fills all 32 places without a terminator, so reading must stop at the array's end.
    for (int i = 0; i < 32; ++i)
        font.lfFaceName[i] = 'A';
    object.Visuals->SetFont(&font);
    EXPECT_TRUE(container->font().bold());
    EXPECT_TRUE(container->font().italic());
    EXPECT_TRUE(container->font().fixedPitch());
    EXPECT_EQ(container->font().pixelSize(), 15);
    EXPECT_EQ(container->font().family(), QString(32, 'A'));
    font.lfWeight = 400;
    font.lfItalic = 0;
    // Height 0 names no size, and the font is expected to keep its 15 pixels.
    font.lfHeight = 0;
    const char16_t face[] = u"DejaVu Sans";
    // std::end includes the terminator: 12 units are copied, and the 20 old letters behind them
    // must be ignored.
    std::copy(std::begin(face), std::end(face), font.lfFaceName);
    object.Visuals->SetFont(&font);
    EXPECT_FALSE(container->font().bold());
    EXPECT_FALSE(container->font().italic());
    EXPECT_EQ(container->font().family(), "DejaVu Sans");
    EXPECT_EQ(container->font().pixelSize(), 15);

    Rect moved{10, 20, 70, 60};
    object.Handler->SetRect(&moved);
    // Rect holds edges, not sizes: 70 - 10 = 60 wide and 60 - 20 = 40 high.
    EXPECT_EQ(container->geometry(), QRect(10, 20, 60, 40));
    QWidget other;
    object.Handler->SetWindow(WindowHandle{&other}, &bounds);
    EXPECT_EQ(container->parentWidget(), &other);
    EXPECT_EQ(container->geometry(), QRect(0, 0, 100, 100));
    // The size the container asks for is the picture's own.
    EXPECT_EQ(container->sizeHint(), QSize(16, 16));
}

} // namespace velto
