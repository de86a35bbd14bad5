/*
 * Draws a preview picture inside a host's pane and announces the handler for .vel files. DoPreview
 * empties the image control, asks TVELHandler for the picture and passes it on if there is one;
 * setting it schedules a repaint, which places the picture with PlaceFor. RegisterPreviewHandlers
 * must run before a factory for this class can be found.
 */
#include "MyPreviewHandler.h"
#include "VELHandler.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

namespace {

// Clients find the factory by this identifier and it is written into the registry, so changing it
// orphans existing registrations.
constexpr GUID VelPreviewClassId = {0xEC13C50A, 0xD6C7, 0x4708, {0xB2, 0x77, 0x70, 0x2D, 0x54, 0xDC, 0xFC, 0x6C}};

} // namespace

TImageControl::TImageControl(QWidget* parent) : QWidget(parent) {}

void TImageControl::SetPicture(const QImage& picture)
{
    FPicture = picture;
    // The size hint follows the picture, so the layout has to be told as well as the painter.
    updateGeometry();
    update();
}

void TImageControl::Clear()
{
    SetPicture(QImage());
}

QSize TImageControl::sizeHint() const
{
    return FPicture.isNull() ? QSize() : FPicture.size();
}

QRect TImageControl::PlaceFor(const QSize& picture, const QSize& area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    QSize size = picture;
    if (picture.width() > area.width() || picture.height() > area.height()) {
        // Fitted along the picture's longer side first, so a pane made to the fitted
        // size is filled exactly; the other side when that one would not fit.
        const auto byWidth = [&] {
            // At least one pixel is kept: 1000x1 in a 100x100 area would otherwise round to height
            // 0.
            return QSize(area.width(),
                         std::max(1, int(std::nearbyint(double(picture.height()) * area.width() / picture.width()))));
        };
        const auto byHeight = [&] {
            return QSize(std::max(1, int(std::nearbyint(double(picture.width()) * area.height() / picture.height()))),
                         area.height());
        };
        size = picture.width() >= picture.height() ? byWidth() : byHeight();
        // For 400x300 in 200x100, fitting by width gives 200x150, which is too high, so fitting by
        // height gives 133x100, placed at x = 33.
        if (size.width() > area.width() || size.height() > area.height())
            size = picture.width() >= picture.height() ? byHeight() : byWidth();
    }
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

void TImageControl::paintEvent(QPaintEvent*)
{
    const QRect place = PlaceFor(FPicture.size(), size());
    if (place.isEmpty())
        return;
    QPainter painter(this);
    const QWidget* parent = parentWidget();
    // Source mode replaces the pixels below, alpha included, instead of blending with them.
    if (!parent || !parent->autoFillBackground())
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (place.size() == FPicture.size()) {
        painter.drawImage(place.topLeft(), FPicture);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(place, FPicture);
}

TVELPreviewHandler::TVELPreviewHandler(QWidget* AParent)
    : TFilePreviewHandler(AParent), FImage(new TImageControl(AParent))
{
    // The layout keeps the image control filling the whole container, which owns both.
    auto* layout = new QVBoxLayout(AParent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FImage);
}

void TVELPreviewHandler::Unload() {}

void TVELPreviewHandler::DoPreview(const QString& FilePath)
{
    // A preview never outlives its file: the pane is emptied before the next one is read.
    FImage->Clear();
    const auto picture = TVELHandler().GetPreview(FilePath);
    if (picture)
        FImage->SetPicture(*picture);
}

void RegisterPreviewHandlers()
{
    TPreviewHandler::Register(TPreviewHandler::ClassOf<TVELPreviewHandler>(), VelPreviewClassId, "velfile",
                              "Velto Image File", ".vel");
}

} // namespace velto
