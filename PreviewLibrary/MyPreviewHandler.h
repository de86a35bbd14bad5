#pragma once

#include "PreviewHandler.h"

#include <QImage>
#include <QWidget>

namespace velto {

// Shows one picture over its parent's background: pictures larger than the control
// are scaled down smoothly with their aspect kept, smaller ones keep their own size;
// both are centred. Without a background under it (the parent fills none) the
// picture's pixels are the control's own, copied as they are.
class TImageControl : public QWidget {
public:
    explicit TImageControl(QWidget* parent);

    void SetPicture(const QImage& picture);
    void Clear();
    const QImage& Picture() const { return FPicture; }
    // Where the picture goes inside a control of that size.
    static QRect PlaceFor(const QSize& picture, const QSize& area);

    // The picture's own size; none while it shows nothing.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FPicture;
};

// Shows the preview picture stored at the head of a layered-image file.
class TVELPreviewHandler : public TFilePreviewHandler {
public:
    explicit TVELPreviewHandler(QWidget* AParent);
    void Unload() override;
    void DoPreview(const QString& FilePath) override;

    TImageControl* FImage;
};

} // namespace velto
