/*
 * Supplies the pencil's part of a stroke: its colour, its brush and how one stamp is composed.
 * DrawBrush is the entry for a stamp and picks the masked or the unmasked path; both take the
 * colour from StampColor and pass the same marker and original bitmaps to ComposePencilStamp. The
 * stamp changes only the image; ShowRect follows when asked for.
 */
#include "Tools/ToolPencil.h"

#include "Tools/FormToolPencil.h"
#include "Tools/StrokeCompositing.h"
#include "Workspace/ColorManager.h"

namespace velto {

TToolPencil::TToolPencil()
{
    FUsesStrokeLayer = true;
    FKeyName = QStringLiteral("actPencil");
    FCursor = -3;
    SetToolForm(CreateForm<TfrmToolPencil>());
    AddPainter();
}

TfrmToolPencil* TToolPencil::Panel() const
{
    return static_cast<TfrmToolPencil*>(ToolForm());
}

bool TToolPencil::IsBrushReady() const
{
    return Panel() && Panel()->IsBrushReady();
}

const TGPBitmap* TToolPencil::OverlayDab()
{
    return &Panel()->Brush();
}

int TToolPencil::DabSize() const
{
    return Panel()->Brush().GetWidth();
}

void TToolPencil::ClosePanel()
{
    Panel()->FormDestroy();
}

uint32_t TToolPencil::StampColor()
{
    // Opaque black stands in when there is no colour manager. Only the alpha byte decides on
    // erasing: 0x00FFFFFF turns the panel's eraser mode on and returns 0xFF000000.
    uint32_t color = 0xFF000000u;
    if (ColorMngr)
        color = LastMouseButton == Qt::LeftButton ? ColorMngr->FGColor() : ColorMngr->BGColor();
    Panel()->SetEraserMode((color >> 24) == 0);
    return Panel()->EraserMode() ? 0xFF000000u : color;
}

void TToolPencil::DrawBrush(int& X, int& Y, bool, bool Show)
{
    if (!GetWindow() || !InStroke())
        return;
    if (FrameMask())
        DrawBrushMask(X, Y, Show);
    else
        DrawBrushNoMask(X, Y, Show);
}

void TToolPencil::DrawBrushNoMask(int X, int Y, bool Show)
{
    // Taken before the blend mode is read from the panel, as StampColor also sets the panel's
    // eraser mode.
    const uint32_t color = StampColor();
    if (TGPBitmap* target = Target())
        ComposePencilStamp(Panel()->Brush(), X, Y, color, TmpBmp, OrigBmp, *target, nullptr, Panel()->GetBlendMode());
    if (Show)
        ShowRect({X, Y, DabSize(), DabSize()});
}

void TToolPencil::DrawBrushMask(int X, int Y, bool Show)
{
    const uint32_t color = StampColor();
    TGPBitmap* target = GetImage();
    if (const TGPBitmap* mask = FrameMask(); target && mask)
        ComposePencilStamp(Panel()->Brush(), X, Y, color, TmpBmp, OrigBmp, *target, mask, Panel()->GetBlendMode());
    if (Show)
        ShowRect({X, Y, DabSize(), DabSize()});
}

} // namespace velto
