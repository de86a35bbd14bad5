#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace velto {

// Reads the preview picture at the head of a layered-image file: the 20-byte header
// ("VTIM", a version of 1 or more, the preview flag 1, the preview size at byte 8)
// and the PNG from byte 20. Layers are never read.
class TVELHandler {
public:
    static constexpr int HeaderSize = 20;
    // The most PNG bytes read, whatever the header says.
    static constexpr qint64 MaxPreviewBytes = 64 * 1024 * 1024;
    // The program's own cap on a picture's pixels.
    static constexpr qint64 MaxPixels = 64 * 1024 * 1024;

    // The picture as ARGB32 (not premultiplied), or none when the file cannot be read,
    // is of another kind, has no preview or a damaged one.
    std::optional<QImage> GetPreview(const QString& FileName) const;
    // The same for bytes already read.
    static std::optional<QImage> PreviewFromData(const QByteArray& Data);
    // Decodes a PNG whose width and height lie within the cap.
    static std::optional<QImage> DecodePng(const QByteArray& Png);
};

} // namespace velto
