/*
 * Shows a zoomable image in a container with scroll bars that appear as needed. A change of widget
 * size, canvas or zoom reaches ImageResized, which has RefreshSize lay out the parts, place the
 * image and set the bars. In the other direction, a bar's new value becomes the image's offset and
 * raises OnScrolled. Presses on the border around the image are caught by an event filter on
 * CenterCont.
 */
#include "Workspace/GDIImage.h"

#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace velto {

namespace {

// A bar of maximum Max and page size Page scrolls over 0 .. Max - Page + 1; a bar
// without a maximum is hidden. Qt pulls the position back into the range itself.
void SetBar(QScrollBar* bar, int max, int page)
{
    if (max > 0) {
        bar->setPageStep(page);
        // With 300 pixels visible of 500, page is 301 and the range 0 .. 200; at 200 the last
        // pixel, 499, is at the edge.
        bar->setRange(0, max - page + 1);
    } else {
        // An empty range forces the position to 0, and the change signal takes the image's offset
        // back with it.
        bar->setRange(0, 0);
        bar->setPageStep(page);
    }
    bar->setVisible(max > 0);
}

} // namespace

TGDIAdvancedImage::TGDIAdvancedImage(QWidget* parent) : QWidget(parent)
{
    CenterCont = new QWidget(this);
    VertScrollBar = new QScrollBar(Qt::Vertical, this);
    BottomCont = new QWidget(this);
    HorzScrollBar = new QScrollBar(Qt::Horizontal, BottomCont);
    Corner = new QWidget(BottomCont);
    FImage = new TGDIZoomImage(CenterCont);
    // The bitmap keeps its own size instead of following the control's.
    FImage->SetAutoResizeBitmap(false);
    FImage->OnCanvasResized = [this](QObject*) { ImageResized(); };
    FImage->OnZoomed = [this](QObject*) { ImageResized(); };
    for (QScrollBar* bar : {VertScrollBar, HorzScrollBar}) {
        bar->setSingleStep(10);
        bar->setRange(0, 0);
        bar->hide();
    }
    BottomCont->hide();
    Corner->hide();
    Corner->setAutoFillBackground(true);
    CenterCont->installEventFilter(this);
    connect(VertScrollBar, &QScrollBar::valueChanged, this, &TGDIAdvancedImage::VertScrolled);
    connect(HorzScrollBar, &QScrollBar::valueChanged, this, &TGDIAdvancedImage::HorizScrolled);
    resize(300, 300);
    LayoutParts();
}

void TGDIAdvancedImage::LayoutParts()
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, VertScrollBar);
    // isHidden gives the state set on the part itself, so the layout is right before the widget is
    // first shown, when isVisible is still false.
    const bool bottom = !BottomCont->isHidden();
    const bool right = !VertScrollBar->isHidden();
    const int centreHeight = std::max(0, height() - (bottom ? extent : 0));
    const int centreWidth = std::max(0, width() - (right ? extent : 0));
    if (bottom)
        BottomCont->setGeometry(0, centreHeight, width(), extent);
    if (right)
        VertScrollBar->setGeometry(centreWidth, 0, extent, centreHeight);
    CenterCont->setGeometry(0, 0, centreWidth, centreHeight);
    const bool corner = !Corner->isHidden();
    // The corner square takes the space under the vertical bar, so the horizontal bar ends where
    // the centre does.
    const int barWidth = std::max(0, width() - (corner ? extent : 0));
    HorzScrollBar->setGeometry(0, 0, barWidth, extent);
    if (corner)
        Corner->setGeometry(barWidth, 0, extent, extent);
}

void TGDIAdvancedImage::RefreshSize()
{
    LayoutParts();
    const int containerWidth = CenterCont->width();
    const int containerHeight = CenterCont->height();
    if (!FImage->GetBitmap()) {
        FImage->setGeometry(0, 0, containerWidth, containerHeight);
    } else {
        const int zoomedWidth = FImage->GetZoomedWidth();
        const int zoomedHeight = FImage->GetZoomedHeight();
        int x = 0, w = containerWidth, y = 0, h = containerHeight;
        // An axis that fits is centred: 200 zoomed pixels in 300 give x = 50. One that does not
        // fit fills the container and is scrolled.
        if (zoomedWidth <= containerWidth) {
            w = zoomedWidth;
            x = (containerWidth - zoomedWidth) / 2;
        }
        if (zoomedHeight <= containerHeight) {
            h = zoomedHeight;
            y = (containerHeight - zoomedHeight) / 2;
        }
        FImage->setGeometry(x, y, w, h);
    }
    RefreshScrollbars();
}

void TGDIAdvancedImage::RefreshScrollbars()
{
    const int zoomedWidth = FImage->GetBitmap() ? FImage->GetZoomedWidth() : 0;
    const int zoomedHeight = FImage->GetBitmap() ? FImage->GetZoomedHeight() : 0;
    const int maxX = FImage->width() < zoomedWidth ? zoomedWidth : 0;
    const int maxY = FImage->height() < zoomedHeight ? zoomedHeight : 0;
    const int pageX = FImage->width() + 1;
    const int pageY = FImage->height() + 1;
    // One pixel of overhang brings no bar: 301 over 300 equals the page of 301, while 302 shows a
    // bar with the range 0 .. 2.
    SetBar(VertScrollBar, maxY > pageY ? maxY : 0, pageY);
    SetBar(HorzScrollBar, maxX > pageX ? maxX : 0, pageX);
    BottomCont->setVisible(!HorzScrollBar->isHidden());
    Corner->setVisible(!VertScrollBar->isHidden());
    LayoutParts();
}

void TGDIAdvancedImage::VertScrolled(int Position)
{
    FImage->SetOffsetY(Position);
    RaiseEvent(OnScrolled, this);
}

void TGDIAdvancedImage::HorizScrolled(int Position)
{
    FImage->SetOffsetX(Position);
    RaiseEvent(OnScrolled, this);
}

void TGDIAdvancedImage::ImageResized()
{
    // Showing or hiding a bar changes the visible area; the second pass settles it.
    RefreshSize();
    // A 280 x 400 image in 300 x 300 is first centred at x = 10; a vertical bar 17 wide then
    // leaves 283, and this pass moves the image to x = 1.
    RefreshSize();
}

void TGDIAdvancedImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ImageResized();
}

void TGDIAdvancedImage::ResizeCanvas(int Width, int Height)
{
    FImage->ResizeCanvas(Width, Height);
    ImageResized();
}

int TGDIAdvancedImage::GetZoomFit(int W, int H) const
{
    W = std::max(1, W);
    H = std::max(1, H);
    // A whole percentage, rounded down so the picture fits: 400 x 400 in 300 x 200 gives 75 and
    // 50, so 50. The 64-bit product cannot overflow, and the lower bound of 1 above avoids a
    // division by zero.
    const int64_t fitX = int64_t(CenterCont->width()) * 100 / W;
    const int64_t fitY = int64_t(CenterCont->height()) * 100 / H;
    return int(std::min<int64_t>(std::min(fitX, fitY), 10000));
}

void TGDIAdvancedImage::SetZoomFit()
{
    if (const TGPBitmap* bitmap = FImage->GetBitmap())
        FImage->SetZoom(GetZoomFit(bitmap->GetWidth(), bitmap->GetHeight()));
}

void TGDIAdvancedImage::SetZoomOriginal()
{
    FImage->SetZoom(100);
}

bool TGDIAdvancedImage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CenterCont) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            RaiseEvent(OnBorderClicked, this);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton && FPopup)
                FPopup->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velto
