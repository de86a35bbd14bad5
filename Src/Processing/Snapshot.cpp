/*
 * Lays out the frames of several documents in one bitmap and draws them with their captions and
 * watermark lines. Paint measures first: AllSize combines the BlockSize of each document, the
 * bitmap is made from that, and PaintBlock then walks the same frames with the same column widths.
 * Measuring and drawing must therefore skip the same frames and advance by the same steps, or
 * frames would leave their block. The options and the text height are set in the constructor and
 * shared by both passes.
 */
#include "Processing/Snapshot.h"

#include "Model/BlendModes.h"
#include "Model/VTMultiImage.h"
#include "Platform/GPBrush.h"
#include "Platform/GPFont.h"
#include "Platform/GPGraphics.h"
#include "Platform/GPPath.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr uint32_t Opaque = 0xFF000000u;
constexpr uint32_t TransparentWhite = 0x00FFFFFFu;
// Watermark lines come in groups of four, 10 pixels apart. Groups start 70 pixels apart, which
// leaves 40 pixels between the last line of one and the first of the next.
constexpr int LinesPerGroup = 4;
constexpr int Groups = 8;
constexpr int LineStep = 10;
constexpr int GroupStep = 70;

// A one-pixel horizontal strip [Left, Right) on row Y, clipped to the picture.
void HorizontalLine(TGPBitmap& Picture, int Left, int Right, int Y, uint32_t Color)
{
    if (Y < 0 || Y >= Picture.GetHeight())
        return;
    // A strip wholly outside the picture ends up with Left at or beyond Right, and the loop draws
    // nothing.
    Left = std::max(Left, 0);
    Right = std::min(Right, Picture.GetWidth());
    uint32_t* row = Picture.ScanLine(Y);
    for (int x = Left; x < Right; ++x)
        row[x] = Color;
}

// The frame's pixels over the picture at (X, Y) by the normal blend at full opacity,
// clipped to the picture.
void BlendFrame(TGPBitmap& Picture, const TGPBitmap& Frame, int X, int Y)
{
    const TBlendNormal normal;
    // The range is in picture columns; subtracting X gives the frame's column. With X = -3 drawing
    // starts at picture column 0 and frame column 3.
    const int left = std::max(X, 0);
    const int right = std::min(X + Frame.GetWidth(), Picture.GetWidth());
    // Without this return the row copy below could be given an end that lies before its start.
    if (right <= left)
        return;
    for (int y = std::max(Y, 0); y < std::min(Y + Frame.GetHeight(), Picture.GetHeight()); ++y) {
        auto* dst = reinterpret_cast<TRGBQuad*>(Picture.ScanLine(y) + left);
        // The blend reads its source through a mutable pointer; a row copy keeps the frame as it is.
        std::vector<uint32_t> source(Frame.ScanLine(y - Y) + (left - X), Frame.ScanLine(y - Y) + (right - X));
        normal.BlendRow(dst, reinterpret_cast<TRGBQuad*>(source.data()), right - left, 100);
    }
}

} // namespace

TSnapshotPicture::TSnapshotPicture(TSnapshotOptions Options) : FOptions(std::move(Options))
{
    const TGPFont font = TGPFont::FromPoints(FOptions.Font, FOptions.Size);
    // Measured once from a sample text, so each caption band has the same height whatever its own
    // caption says.
    FTextHeight = int(std::nearbyint(font.MeasureString(QStringLiteral("256x256")).Height));
}

int TSnapshotPicture::ColumnWidth(int FrameWidth)
{
    return std::max(FrameWidth, MinimumColumn);
}

int TSnapshotPicture::HorizontalOffset(int FrameWidth)
{
    // A frame 48 pixels wide gets (55 - 48) / 2 = 3 pixels on its left; the odd pixel goes to the
    // right.
    return FrameWidth < MinimumColumn ? (MinimumColumn - FrameWidth) / 2 : 0;
}

int TSnapshotPicture::TextPart() const
{
    return FOptions.Text ? FTextHeight + 5 : 0;
}

bool TSnapshotPicture::Shows(const TVTImage& Frame) const
{
    // The enum's numeric value is taken as the bit depth, so Formats must hold those same numbers.
    // An empty Formats shows no frame.
    const int bits = int(Frame.FDataType);
    return std::find(FOptions.Formats.begin(), FOptions.Formats.end(), bits) != FOptions.Formats.end();
}

QString TSnapshotPicture::Caption(const TVTImage& Frame)
{
    return QStringLiteral("%1x%2 - %3").arg(Frame.GetWidth()).arg(Frame.GetHeight()).arg(int(Frame.FDataType));
}

QSize TSnapshotPicture::BlockSize(const TVTMultiImage& Doc) const
{
    int width = 0;
    int height = 0;
    for (int i = 0; i < Doc.GetImageCount(); ++i) {
        const TVTImage* frame = Doc.GetImage(i);
        if (!frame || !Shows(*frame))
            continue;
        // Each column brings its own gap on the right: frames 48 and 256 pixels wide give 55 + 10
        // + 256 + 10 = 331.
        width += ColumnWidth(frame->GetWidth()) + Gap;
        height = std::max(height, frame->GetHeight() + Gap + TextPart());
    }
    return {width, height};
}

QSize TSnapshotPicture::AllSize(const std::vector<const TVTMultiImage*>& Docs) const
{
    int width = 0;
    int height = 0;
    for (const TVTMultiImage* doc : Docs) {
        if (!doc)
            continue;
        const QSize block = BlockSize(*doc);
        width = std::max(width, block.width());
        height += block.height();
    }
    return {width, height};
}

std::vector<int> TSnapshotPicture::WatermarkRows(int Top, int Bottom) const
{
    std::vector<int> rows;
    for (int g = 0; g < Groups; ++g)
        for (int q = 1; q <= LinesPerGroup; ++q) {
            // Counted upwards from the baseline of the frames. With Bottom = 300 and no captions
            // the first group is 280, 270, 260, 250 and the next starts at 210.
            const int y = Bottom - TextPart() - Gap - LineStep * q - GroupStep * g;
            if (y > Top)
                rows.push_back(y);
        }
    return rows;
}

std::optional<TGPBitmap> TSnapshotPicture::Paint(const std::vector<const TVTMultiImage*>& Docs) const
{
    const QSize size = AllSize(Docs);
    // The blocks already include the gaps to the right and below, so one more Gap supplies the
    // left and top margins. The sum and the product are 64-bit, so the limit is tested on the true
    // area before anything is allocated.
    const int64_t width = int64_t(size.width()) + Gap;
    const int64_t height = int64_t(size.height()) + Gap;
    if (width * height > MaxPixels)
        return std::nullopt;
    TGPBitmap picture{int(width), int(height)};
    if (picture.IsNull())
        return std::nullopt;
    picture.Fill(FOptions.Transparent ? TransparentWhite : (FOptions.BGColor | Opaque));
    int top = Gap;
    for (const TVTMultiImage* doc : Docs) {
        if (!doc)
            continue;
        PaintBlock(picture, *doc, top);
        // A document without a shown frame has height 0 and takes no room, so the next block
        // starts at the same top.
        top += BlockSize(*doc).height();
    }
    return picture;
}

void TSnapshotPicture::PaintBlock(TGPBitmap& Picture, const TVTMultiImage& Doc, int Top) const
{
    const int bottom = Top + BlockSize(Doc).height();
    const TGPFont font = TGPFont::FromPoints(FOptions.Font, FOptions.Size);
    const uint32_t textColor = FOptions.TextColor | Opaque;
    int x = Gap;
    for (int i = 0; i < Doc.GetImageCount(); ++i) {
        const TVTImage* frame = Doc.GetImage(i);
        if (!frame || !Shows(*frame))
            continue;
        const int column = ColumnWidth(frame->GetWidth());
        // Frames are aligned at their lower edges. The block height is the tallest frame plus Gap
        // and TextPart, so that frame starts exactly at Top and shorter ones start lower.
        const int y = bottom - frame->GetHeight() - Gap - TextPart();
        BlendFrame(Picture, frame->FBitmap, x + HorizontalOffset(frame->GetWidth()), y);
        if (FOptions.Text) {
            HorizontalLine(Picture, x, x + column, y + frame->GetHeight() + 5, textColor);
            const QString caption = Caption(*frame);
            const int textWidth = int(std::nearbyint(font.MeasureString(caption).Width));
            // A caption wider than its column starts at the column's left edge and runs on to the
            // right.
            const int offset = textWidth < column ? (column - textWidth) / 2 : 0;
            TGPGraphics canvas(Picture);
            canvas.SetSmoothingMode(FOptions.Antialias ? TSmoothingMode::SmoothingModeAntiAlias
                                                       : TSmoothingMode::SmoothingModeNone);
            // The caption is filled as an outline path, so the smoothing mode set above governs
            // its edges.
            TGPGraphicsPath path(TFillMode::FillModeWinding);
            path.AddString(caption, font, TGPPointF{float(x + offset), float(y + frame->GetHeight() + 7)});
            canvas.FillPath(TGPSolidBrush(textColor), path);
        }
        x += column + Gap;
    }
    if (!FOptions.Watermark)
        return;
    // Drawn last, so the lines cross over frames and captions. They span the whole picture between
    // its margins, not just this block's width.
    for (const int row : WatermarkRows(Top, bottom))
        HorizontalLine(Picture, Gap, Picture.GetWidth() - Gap, row, FOptions.WaterColor | Opaque);
}

} // namespace velto
