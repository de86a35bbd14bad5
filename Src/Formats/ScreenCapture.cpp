/*
 * Copies a screen area into a 24-bit bitmap. ScreenCapture asks the installed source for the
 * picture, or GrabScreen when none is installed, checks its size and reorders the colour bytes.
 * Areas are given in device pixels, which GrabScreen converts to Qt's logical coordinates and
 * back.
 */
#include "Formats/ScreenCapture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cmath>
#include <cstring>

namespace velto {

namespace {

TScreenSource& InstalledSource()
{
    static TScreenSource source;
    return source;
}

// The primary screen's pixels of Area, in device pixels.
QImage GrabScreen(const QRect& area)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const qreal ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    const auto logical = [ratio](int value) { return int(std::floor(value / ratio)); };
    const int left = logical(area.left());
    const int top = logical(area.top());
    // Rounds outward so the grab covers the whole area. With ratio 1.5, left 100 and width 50, it
    // runs from logical 66 to 100, 34 wide; logical 66 is device pixel 99, so dx below is 1.
    const int width = int(std::ceil((area.left() + area.width()) / ratio)) - left;
    const int height = int(std::ceil((area.top() + area.height()) / ratio)) - top;
    QImage grabbed = screen->grabWindow(0, left, top, width, height).toImage();
    if (grabbed.isNull())
        return {};
    // The logical area may begin before the device pixel asked for.
    const int dx = area.left() - int(std::lround(left * ratio));
    const int dy = area.top() - int(std::lround(top * ratio));
    return grabbed.copy(dx, dy, area.width(), area.height());
}

} // namespace

void SetScreenSource(TScreenSource Source)
{
    // An empty function brings back the grab of the primary screen.
    InstalledSource() = std::move(Source);
}

TDIBitmap ScreenCapture(int Top, int Left, int Width, int Height)
{
    TDIBitmap bitmap;
    if (Width <= 0 || Height <= 0)
        return bitmap;
    const QRect area(Left, Top, Width, Height);
    const QImage grabbed = InstalledSource() ? InstalledSource()(area) : GrabScreen(area);
    // A larger picture is accepted, and only its top left Width x Height pixels are used.
    if (grabbed.isNull() || grabbed.width() < Width || grabbed.height() < Height)
        return bitmap;
    const QImage rgb = grabbed.convertToFormat(QImage::Format_RGB888);
    if (!bitmap.SetSize(Width, Height, TPixelFormat::pf24bit))
        return bitmap;
    for (int y = 0; y < Height; ++y) {
        const uint8_t* in = rgb.constScanLine(y);
        uint8_t* out = bitmap.ScanLine(y);
        // Device-independent rows hold blue, green, red.
        for (int x = 0; x < Width; ++x) {
            out[x * 3] = in[x * 3 + 2];
            out[x * 3 + 1] = in[x * 3 + 1];
            out[x * 3 + 2] = in[x * 3];
        }
    }
    return bitmap;
}

} // namespace velto
