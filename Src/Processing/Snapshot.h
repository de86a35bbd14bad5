#pragma once

#include "Platform/GPBitmap.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velto {

class TVTImage;
class TVTMultiImage;

// What a snapshot shows: the frame depths, the background, the captions and the
// watermark. Colours are ARGB; the chosen colours count as opaque.
struct TSnapshotOptions {
    // Frames of these bit depths are shown.
    std::vector<int> Formats{32};
    bool Transparent = false;
    uint32_t BGColor = 0xFFFFFFFFu;
    bool Text = true;
    uint32_t TextColor = 0xFF000000u;
    QString Font = QStringLiteral("Arial");
    // Points, at 96 dots per inch.
    int Size = 8;
    bool Antialias = true;
    bool Watermark = false;
    uint32_t WaterColor = 0xFF000000u;
};

// One picture of documents' frames side by side at their own size. A document is a
// block: its frames stand in columns (at least 55 pixels wide, 10 apart) on one
// baseline, each with a line and its caption ("48x48 - 32") under it when captions are
// on, and blocks follow each other downwards. The picture has a 10-pixel margin.
class TSnapshotPicture {
public:
    static constexpr int MinimumColumn = 55;
    static constexpr int Gap = 10;
    // The largest picture made, in pixels; a larger one counts as failed.
    static constexpr int64_t MaxPixels = 64'000'000;

    explicit TSnapshotPicture(TSnapshotOptions Options);

    static int ColumnWidth(int FrameWidth);
    // Where a narrower frame stands in its column.
    static int HorizontalOffset(int FrameWidth);
    // The caption height: "256x256" measured in the chosen font, rounded.
    int TextHeight() const { return FTextHeight; }
    // The caption band under a frame: the text height plus 5, or 0 without captions.
    int TextPart() const;
    bool Shows(const TVTImage& Frame) const;
    static QString Caption(const TVTImage& Frame);

    // (0, 0) for a document without a frame of a shown depth.
    QSize BlockSize(const TVTMultiImage& Doc) const;
    // The widest block and the sum of the heights.
    QSize AllSize(const std::vector<const TVTMultiImage*>& Docs) const;
    // The watermark lines of a block from Top to Bottom, upwards; only those strictly
    // below Top.
    std::vector<int> WatermarkRows(int Top, int Bottom) const;

    // The whole picture of Docs, one block each in order; none when it would exceed
    // MaxPixels or cannot be made.
    std::optional<TGPBitmap> Paint(const std::vector<const TVTMultiImage*>& Docs) const;
    // Draws Doc's block with its top at Top.
    void PaintBlock(TGPBitmap& Picture, const TVTMultiImage& Doc, int Top) const;

private:
    TSnapshotOptions FOptions;
    int FTextHeight = 0;
};

} // namespace velto
