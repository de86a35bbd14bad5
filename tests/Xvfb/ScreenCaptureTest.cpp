/*
 * Shows a window with a known picture at a known place, grabs that part of the real screen and
 * compares it pixel by pixel. The window must be exposed and painted before the grab. The grabbed
 * bitmap is converted to a 32-bit layer for the comparison.
 */
#include "Formats/ScreenCapture.h"
#include "Model/GDIUtils.h"
#include "Platform/GPBitmap.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace velto {

namespace {

// A frameless window that paints a picture at its own size.
class TPatternWindow : public QWidget {
public:
    explicit TPatternWindow(QImage Pattern) : FPattern(std::move(Pattern))
    {
        // Without a window manager to place or decorate it, the window stays exactly where move()
        // puts it.
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setFixedSize(FPattern.size());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, FPattern); }

private:
    QImage FPattern;
};

} // namespace

TEST(ScreenCapture, AWindowIsGrabbedAtItsPlaceBitExact)
{
    QImage pattern(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < pattern.height(); ++y)
        for (int x = 0; x < pattern.width(); ++x)
            pattern.setPixel(x, y, qRgb(x * 2 + 7, y * 3 + 1, (x * 5 + y * 7) & 0xFF));
    TPatternWindow window(pattern);
    window.move(137, 211);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    ASSERT_EQ(origin, QPoint(137, 211));

    // The top coordinate comes before the left one here.
    const TDIBitmap grabbed = ScreenCapture(origin.y(), origin.x(), pattern.width(), pattern.height());
    ASSERT_FALSE(grabbed.IsEmpty());
    ASSERT_EQ(grabbed.Width(), 96);
    ASSERT_EQ(grabbed.Height(), 64);
    TGPBitmap layer(96, 64);
    TGDIBitmap::Convert3(grabbed, layer);
    int differing = 0;
    // Counts the differences, so that a mismatch gives one failure instead of thousands.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            differing += layer.ScanLine(y)[x] != (pattern.pixel(x, y) | 0xFF000000u);
    EXPECT_EQ(differing, 0);
}

} // namespace velto
