/*
 * Paints a framed colour box into the back buffer and reports clicks on it. The setters for colour
 * and selection store the value and go through ForceRepaint; DrawColor then redraws the whole box,
 * as it also does when CanvasResized announces a new buffer.
 */
#include "Workspace/GDIColor.h"

#include "Model/GDIColors.h"
#include "Platform/GPBrush.h"
#include "Workspace/ControlDrawing.h"

#include <QMouseEvent>

namespace velto {

TGDIColor::TGDIColor(QWidget* parent) : TGDIImage(parent)
{
    resize(50, 50);
}

uint32_t TGDIColor::GetColor() const
{
    // Swaps red and blue: 0xFF102030 becomes 0x00302010.
    return ((FColor >> 16) & 0xFF) | (FColor & 0xFF00) | ((FColor & 0xFF) << 16);
}

void TGDIColor::SetColor(uint32_t Value)
{
    FColor = TGDIColors::MakeColorFromTColor(255, Value);
    ForceRepaint();
}

void TGDIColor::SetColorARGB(uint32_t Value)
{
    FColor = Value;
    ForceRepaint();
}

void TGDIColor::SetIsSelected(bool Value)
{
    FIsSelected = Value;
    ForceRepaint();
}

void TGDIColor::ForceRepaint()
{
    // Before the first buffer the value is just kept; CanvasResized draws it once the buffer
    // exists.
    if (!FBitmap)
        return;
    DrawColor();
    Repaint();
}

void TGDIColor::CanvasResized()
{
    DrawColor();
}

void TGDIColor::DrawColor()
{
    if (!FBitmap || !FCanvas)
        return;
    TGPGraphics& canvas = *FCanvas;
    const int w = FBitmap->GetWidth();
    const int h = FBitmap->GetHeight();
    canvas.ResetClip();
    // Cleared to transparent, so a colour with alpha lets the checkerboard show through.
    canvas.Clear(0);
    DrawPixelFrame(canvas, FIsSelected ? TGDIColors::Background() : TGDIColors::BtnShadow(), 0, 0, w - 1, h - 1);
    DrawPixelFrame(canvas, TGDIColors::BtnHighlight(), 1, 1, w - 3, h - 3);
    const TGPRectF fill{2, 2, float(w - 4), float(h - 4)};
    // The frames take two pixels on each side, so a 50 x 50 box has a 46 x 46 fill and a box of 4
    // or less has none.
    if (w > 4 && h > 4) {
        if (FDrawAsGradient)
            canvas.FillRectangle(
                TGPLinearGradientBrush({0, 2}, {0, float(h - 2)}, TGDIColors::MakeOpaque(FColor), FColor), fill);
        else
            canvas.FillRectangle(TGPSolidBrush(FColor), fill);
    }
    if (FShowFrame)
        DrawPixelFrame(canvas, TGDIColors::MakeOpaque(FColor), 2, 2, w - 5, h - 5);
}

void TGDIColor::mousePressEvent(QMouseEvent* event)
{
    TGDIImage::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        FPressed = true;
}

void TGDIColor::mouseReleaseEvent(QMouseEvent* event)
{
    TGDIImage::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !FPressed)
        return;
    FPressed = false;
    if (rect().contains(event->position().toPoint()))
        RaiseEvent(OnClick, this);
}

} // namespace velto
