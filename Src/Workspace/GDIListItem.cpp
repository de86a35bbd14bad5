/*
 * Draws one list item into its cell and keeps the caption and thumbnail shown there. Draw paints
 * in layers, frame first and overlays last, through virtual steps that subclasses may replace. The
 * thumbnail is a square rebuilt by SetWidth or SetHeight, whichever side the text position makes
 * decisive, while the caption is shortened by GetSmallText on first use after SetCaption. Font,
 * checkerboard and selection state come from the parent list; an item without one uses a default
 * font, counts as unselected and gets no checkerboard.
 */
#include "Workspace/GDIList.h"

#include "Model/GDIColors.h"
#include "Platform/GPBrush.h"

#include <algorithm>

namespace velto {

namespace {

// Rectangles that merely share an edge count as disjoint and give an empty result. For example,
// (0, 0, 100, 50) and (80, 10, 40, 20) meet in (80, 10, 20, 20).
TGPRect IntersectRect(const TGPRect& a, const TGPRect& b)
{
    const int left = std::max(a.X, b.X);
    const int top = std::max(a.Y, b.Y);
    const int right = std::min(a.X + a.Width, b.X + b.Width);
    const int bottom = std::min(a.Y + a.Height, b.Y + b.Height);
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

// A one-pixel outline inside (X, Y, W, H), drawn as four exact strips.
void Outline(TGPGraphics& canvas, uint32_t color, float x, float y, float w, float h)
{
    const TGPSolidBrush brush(color);
    if (w <= 0 || h <= 0)
        return;
    // The strips overlap in the corners, so a translucent colour would be blended twice there.
    canvas.FillRectangle(brush, {x, y, w, 1});
    canvas.FillRectangle(brush, {x, y + h - 1, w, 1});
    canvas.FillRectangle(brush, {x, y, 1, h});
    canvas.FillRectangle(brush, {x + w - 1, y, 1, h});
}

} // namespace

QString TruncateText(const QString& Text, double MaxWidth, const std::function<double(const QString&)>& Measure)
{
    if (Measure(Text) <= MaxWidth)
        return Text;
    // The longest shorter start that fits with the ellipsis; widths grow with the
    // length, so halving the range finds it in a few measures.
    qsizetype fits = 0;
    // The full length starts as too long because the whole text has just failed to fit. With 10
    // letters of 10 pixels, dots of 30 and a MaxWidth of 75, the middles 5, 2, 3 and 4 are tried
    // and 4 letters stay: 40 + 30 is below 75, 50 + 30 is not.
    qsizetype tooLong = Text.size();
    while (tooLong - fits > 1) {
        const qsizetype middle = (fits + tooLong) / 2;
        if (Measure(Text.left(middle) + "...") < MaxWidth)
            fits = middle;
        else
            tooLong = middle;
    }
    return Text.left(fits) + "...";
}

// The 10 x 10 bitmap matches the default height of 12 less a one-pixel border on both sides, the
// rule SetHeight applies later.
TGDIListItem::TGDIListItem() : FBitmap(10, 10), FBGColor(TGDIColors::BtnFace()) {}

TGDIListItem::~TGDIListItem() = default;

std::unique_ptr<TGPFont> TGDIListItem::GetFont()
{
    if (!FParent)
        return std::make_unique<TGPFont>("Tahoma", float(8 * 96 / 72.0));
    const QFont font = FParent->InnerImage()->font();
    // A Qt font whose size was set in pixels reports a point size of -1; 9 points stand in for it.
    // Points become pixels at 96 per inch, so 9 points give 12 pixels.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
    return std::make_unique<TGPFont>(font.family(), float(points * 96 / 72));
}

int TGDIListItem::TextClipWidth() const
{
    // With a width of 100 and a bitmap 30 wide, a caption beside the bitmap gets 66 pixels and one
    // under it gets 96.
    int width = FWidth - 4;
    if (FTextPosition == TTextPosition::tpAfterBitmap && FShowBitmap)
        width -= FBitmap.GetWidth();
    return std::max(0, width);
}

void TGDIListItem::DrawText(TGPGraphics& Canvas, float X, float Y)
{
    if (!FShowText)
        return;
    // The caption's room is cut with the clip already in force, so a partial repaint never draws
    // outside its own area. The old clip must be put back at the end, or whatever is drawn next
    // would be confined to this caption.
    const TGPRect previous = Canvas.GetClip();
    const TGPRect room = IntersectRect(previous, {int(X), int(Y), TextClipWidth(), FHeight});
    if (room.IsEmpty())
        return;
    Canvas.SetClip(room);
    const std::unique_ptr<TGPFont> font = GetFont();
    Canvas.DrawString(GetSmallText(), *font, {X, Y}, TGPSolidBrush(TGDIColors::BtnText()));
    Canvas.SetClip(previous);
}

void TGDIListItem::DrawBitmap(TGPGraphics& Canvas, float X, float Y)
{
    if (FShowBitmap && !FBitmap.IsNull())
        Canvas.DrawImage(FBitmap, int(X), int(Y));
}

void TGDIListItem::DrawFrame(TGPGraphics& Canvas, float X, float Y)
{
    const bool selected = GetSelected();
    Canvas.FillRectangle(TGPSolidBrush(selected ? TGDIColors::BtnSelected() : FBGColor),
                         {X, Y, float(FWidth), float(FHeight)});
    Outline(Canvas, selected ? TGDIColors::BtnFrame() : TGDIColors::BtnShadow(), X, Y, float(FWidth), float(FHeight));
}

void TGDIListItem::DrawAdditional(TGPGraphics&, float, float) {}

void TGDIListItem::MouseDown(TGDIList*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

void TGDIListItem::MouseUp(TGDIList*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}

void TGDIListItem::MouseMove(TGDIList*, Qt::KeyboardModifiers, int, int) {}

void TGDIListItem::BitmapRedraw()
{
    if (!FParent || FBitmap.IsNull())
        return;
    TGPGraphics graphics(FBitmap);
    FParent->InnerImage()->RenderChecked(graphics, float(FBitmap.GetWidth()), float(FBitmap.GetHeight()));
}

int TGDIListItem::GetSmallSize()
{
    return 12;
}

int TGDIListItem::GetMediumSize()
{
    return 22;
}

int TGDIListItem::GetLargeSize()
{
    return 32;
}

bool TGDIListItem::CanSelect(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    return true;
}

int TGDIListItem::GetTextItemSize()
{
    return 12;
}

void TGDIListItem::Draw(TGPGraphics& Canvas, int X, int Y)
{
    // The frame fills the whole cell and would cover anything painted before it. The bitmap comes
    // after the caption and the additional drawing last, so overlays such as badges stay on top.
    DrawFrame(Canvas, float(X), float(Y));
    const QSizeF text = GetTextSize(GetSmallText());
    const int bitmapWidth = FShowBitmap ? FBitmap.GetWidth() : 0;
    const int bitmapHeight = FShowBitmap ? FBitmap.GetHeight() : 0;
    float x = 0, y = 0;
    if (FTextPosition == TTextPosition::tpAfterBitmap) {
        x = float(X + bitmapWidth + 1);
        // Centres the caption on the cell's height: a cell of 32 at Y = 0 with text 14 high starts
        // it at 16 - 7 = 9.
        y = float(Y + FHeight / 2 - text.height() / 2);
    } else {
        x = float(X + FWidth / 2 - text.width() / 2);
        y = float(Y + bitmapHeight + (text.height() < 17 ? 1 : 0));
    }
    DrawText(Canvas, x, y);
    DrawBitmap(Canvas, float(X + 1), float(Y + 1));
    DrawAdditional(Canvas, float(X), float(Y));
}

void TGDIListItem::SetCaption(const QString& Value)
{
    FText = Value;
    // Measuring is the dear part of a caption, and a list shows few of its items: the
    // fitting waits until the caption is drawn or asked for.
    FSmallTextStale = true;
}

QString TGDIListItem::GetSmallText()
{
    if (FSmallTextStale) {
        // The smaller of two limits wins. For a cell of 100 with a 30-pixel bitmap in front, a
        // FSpaceAfterText of 0 leaves a room of 70 and the clip width of 66 decides; a
        // FSpaceAfterText of 10 leaves 60, which then decides.
        int room = FWidth - FSpaceAfterText;
        if (FTextPosition == TTextPosition::tpUnderBitmap)
            room = FWidth;
        else if (FShowBitmap)
            room = FWidth - FBitmap.GetWidth() - FSpaceAfterText;
        // A caption is drawn clipped four pixels short of its cell: one that would reach
        // into those pixels is shortened too, so it ends in dots instead of being cut.
        FSmallText = TruncText(FText, std::min(room, TextClipWidth()));
        FSmallTextStale = false;
    }
    return FSmallText;
}

void TGDIListItem::SetWidth(int Value)
{
    FWidth = Value;
    // Under-bitmap items take the thumbnail's side from the width, the others from the height in
    // SetHeight, so the text position has to be set before the size. A width of 50 gives 48 x 48,
    // leaving the one-pixel border that Draw skips when it places the bitmap.
    if (FTextPosition == TTextPosition::tpUnderBitmap) {
        Resize(FBitmap, Value - 2, Value - 2);
        BitmapRedraw();
    }
}

void TGDIListItem::SetHeight(int Value)
{
    FHeight = Value;
    if (FTextPosition == TTextPosition::tpAfterBitmap) {
        Resize(FBitmap, Value - 2, Value - 2);
        BitmapRedraw();
    }
}

QSizeF TGDIListItem::GetTextSize(const QString& Text)
{
    const std::unique_ptr<TGPFont> font = GetFont();
    const TGPRectF box = font->MeasureString(Text);
    return QSizeF(box.Width, box.Height);
}

QString TGDIListItem::TruncText(const QString& Text, int MaxWidth)
{
    const std::unique_ptr<TGPFont> font = GetFont();
    return TruncateText(Text, MaxWidth, [&](const QString& s) { return double(font->MeasureString(s).Width); });
}

void TGDIListItem::Resize(TGPBitmap& Bitmap, int Width, int Height)
{
    // The assignment discards the old pixels, which is why the size setters call BitmapRedraw
    // straight afterwards.
    Bitmap = TGPBitmap::IsValidSize(Width, Height) ? TGPBitmap(Width, Height) : TGPBitmap();
}

bool TGDIListItem::GetSelected() const
{
    return FParent && FParent->IsSelect(this);
}

} // namespace velto
