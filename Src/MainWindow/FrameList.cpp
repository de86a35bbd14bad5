/*
 * Sets up frame lists and draws their captions. SetFrameListCells gives a list its cell geometry,
 * AddFrameItem then appends one item per frame, and each such item draws its text through
 * DrawCaptionLines. That function works only from the position it is handed and the sizes the item
 * reports, so it has to derive the cell's own edges before it can place several lines.
 */
#include "MainWindow/FrameList.h"

#include "Model/GDIColors.h"
#include "Model/VTMultiImage.h"
#include "Platform/GPBrush.h"
#include "Platform/GPGraphics.h"
#include "Workspace/GDIList.h"

#include <QRegularExpression>

#include <memory>

namespace velto {

void DrawCaptionLines(TGDIListItem& Item, TGPGraphics& Canvas, float X, float Y)
{
    if (!Item.GetShowText())
        return;
    const std::unique_ptr<TGPFont> font = Item.GetFont();
    const QStringList lines = Item.GetText().split(QRegularExpression(QStringLiteral("\\r?\\n")));
    const float lineHeight = float(Item.GetTextSize(QStringLiteral("Ag")).height());
    const float single = float(Item.GetTextSize(Item.GetSmallText()).height());
    const bool under = Item.GetTextPosition() == TTextPosition::tpUnderBitmap;
    const int bitmapWidth = Item.GetShowBitmap() ? Item.Bitmap().GetWidth() : 0;
    // Captions keep 4 pixels free of the cell's width; beside the picture, the picture's width
    // comes off as well.
    const int room = under ? Item.GetWidth() - 4 : Item.GetWidth() - bitmapWidth - 4;
    // The item's cell, from where the list puts a one-line caption.
    float left = X;
    float top = Y;
    if (under) {
        // X is the left edge of a short text centred in the cell, so half the text leads to the
        // cell's centre and half the cell back to its edge: X 30, text 40, cell 100 gives 30 + 20
        // - 50 = 0.
        left = X + float(Item.GetTextSize(Item.GetSmallText()).width()) / 2 - float(Item.GetWidth()) / 2;
    } else {
        // The same step vertically: Y 24, text height 12 and cell height 60 give a cell top of 0,
        // and three lines of 12 then start at (60 - 36) / 2 = 12.
        const float cellTop = Y + single / 2 - float(Item.GetHeight()) / 2;
        top = cellTop + (float(Item.GetHeight()) - lineHeight * float(lines.size())) / 2;
    }
    const TGPRect previous = Canvas.GetClip();
    const TGPRect cell{int(under ? left : X), int(under ? Y : top), std::max(0, under ? Item.GetWidth() : room),
                       Item.GetHeight()};
    // The cell is intersected with the clip already set, so that the caption cannot draw outside
    // the area the caller allowed. An empty intersection returns before the clip is changed,
    // leaving nothing to restore.
    const int clipLeft = std::max(cell.X, previous.X);
    const int clipTop = std::max(cell.Y, previous.Y);
    const int clipRight = std::min(cell.X + cell.Width, previous.X + previous.Width);
    const int clipBottom = std::min(cell.Y + cell.Height, previous.Y + previous.Height);
    if (clipRight <= clipLeft || clipBottom <= clipTop)
        return;
    Canvas.SetClip({clipLeft, clipTop, clipRight - clipLeft, clipBottom - clipTop});
    const TGPSolidBrush brush(TGDIColors::BtnText());
    for (int i = 0; i < int(lines.size()); ++i) {
        const QString text = Item.TruncText(lines[i], room);
        const float width = float(Item.GetTextSize(text).width());
        const float x = under ? left + (float(Item.GetWidth()) - width) / 2 : X;
        Canvas.DrawString(text, *font, {x, top + lineHeight * float(i)}, brush);
    }
    // The canvas is shared with the caller, so its clip goes back to what it was.
    Canvas.SetClip(previous);
}

void SetFrameListCells(TGDIList& List, int Width, int Height)
{
    List.SetItemType(TItemType::itCustom);
    List.SetCustomItemWidth(Width);
    List.SetCustomItemHeight(Height);
    List.SetItemDistance(5);
    List.SetBGColor(TGDIColors::Window());
    List.ResizeAllItems();
}

QString FrameFormatText(const TVTImage& Frame)
{
    return QStringLiteral("%1x%2 - %3").arg(Frame.GetWidth()).arg(Frame.GetHeight()).arg(int(Frame.FDataType));
}

void AddFrameItem(TGDIList& List, const TVTMultiImage& Doc, int Index, const QString& Caption)
{
    TVTImage* frame = Doc.GetImage(Index);
    // An index for which the document gives no image adds no item, so list positions can differ
    // from frame indexes.
    if (!frame)
        return;
    auto item = std::make_unique<TFrameListItem>();
    item->SetImage(frame);
    item->SetCaption(Caption);
    List.Add(std::move(item));
}

} // namespace velto
