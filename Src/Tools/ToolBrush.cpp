/*
 * Lays the brush's dabs into a stroke layer and blends that layer onto the image. Each dab, an
 * airbrush tick's included, goes through DrawBrush, which picks the masked or unmasked route; both
 * end in Stamp, which readies the dab and adds it to the layer and the pending spans. ComposeDabs
 * blends those spans over the stroke-start copy, so several dabs can share one blend.
 */
#include "Tools/ToolBrush.h"

#include "Model/BlendModes.h"
#include "Tools/FormToolBrush.h"
#include "Workspace/ColorManager.h"

namespace velto {

TToolBrush::TToolBrush()
{
    FUsesStrokeLayer = true;
    FKeyName = QStringLiteral("actBrush");
    FCursor = -3;
    SetToolForm(CreateForm<TfrmToolBrush>());
    Panel()->Timer1.SetOnTimer([this] { AirBrush(); });
    AddPainter();
}

// Detaches the timer while this object is still whole: the panel that owns it is deleted later, in
// ~TTool.
TToolBrush::~TToolBrush()
{
    if (TfrmToolBrush* panel = Panel())
        panel->Timer1.SetOnTimer(nullptr);
}

TfrmToolBrush* TToolBrush::Panel() const
{
    return static_cast<TfrmToolBrush*>(ToolForm());
}

bool TToolBrush::IsBrushReady() const
{
    return Panel() && Panel()->IsBrushReady();
}

const TGPBitmap* TToolBrush::OverlayDab()
{
    Panel()->Brush().MakeBrushNormal();
    return &Panel()->Brush().Brush();
}

int TToolBrush::DabSize() const
{
    return Panel()->Brush().Size();
}

int TToolBrush::PathSpacing() const
{
    return Panel()->Brush().SpacingPx();
}

void TToolBrush::ClosePanel()
{
    Panel()->FormDestroy();
}

void TToolBrush::AirBrush()
{
    if (!IsDown || !InStroke() || !IsBrushReady())
        return;
    const int size = DabSize();
    // Centres the dab on the pointer: size 9 at x 50 starts at 46 and ends at 54. Copies are
    // passed because DrawBrush adds the scatter to them.
    int x = ImgStop.X - size / 2;
    int y = ImgStop.Y - size / 2;
    DrawBrush(x, y, true, true);
}

void TToolBrush::DrawBrush(int& X, int& Y, bool Dynamic, bool Show)
{
    if (!GetWindow() || !InStroke())
        return;
    if (FrameMask())
        DrawBrushMask(X, Y, Dynamic, Show);
    else
        DrawBrushNoMask(X, Y, Dynamic, Show);
}

void TToolBrush::PrepareDab(int& X, int& Y, bool Dynamic)
{
    TfrmToolBrush* panel = Panel();
    TBrush& brush = panel->Brush();
    uint32_t color = 0xFF000000u;
    // Any button other than the left takes the background colour; without a colour manager the dab
    // is opaque black.
    if (ColorMngr)
        color = LastMouseButton == Qt::LeftButton ? ColorMngr->FGColor() : ColorMngr->BGColor();
    // The transparent colour paints by erasing under the dab.
    panel->SetEraserMode((color >> 24) == 0);
    brush.SetColor(panel->EraserMode() ? 0xFF000000u : color);
    if (Dynamic) {
        brush.MakeBrush(false);
        X += brush.ScatterX;
        Y += brush.ScatterY;
    } else {
        brush.MakeBrushNormal();
    }
}

void TToolBrush::Stamp(int& X, int& Y, bool Dynamic, bool Show, TGPBitmap* Target, const TGPBitmap* Mask)
{
    PrepareDab(X, Y, Dynamic);
    if (Target) {
        // Spans waiting for a different target or mask are composed first, since one composition
        // serves a single pair.
        if (Target != FDabTarget || Mask != FDabMask)
            ComposeDabs();
        FDabTarget = Target;
        FDabMask = Mask;
        LayStrokeDab(Panel()->Brush().Brush(), X, Y, TmpBmp, FSpans);
    }
    // The preview and the overlay keep showing the foreground colour.
    Panel()->GetBrushColor(false);
    if (Show) {
        ComposeDabs();
        ShowRect({X, Y, DabSize(), DabSize()});
    }
}

void TToolBrush::ComposeDabs()
{
    // No target means no dab is waiting, so a repeated call blends nothing.
    if (FDabTarget)
        ComposeStroke(FSpans, TmpBmp, OrigBmp, *FDabTarget, FDabMask, Panel()->GetBlendMode());
    FDabTarget = nullptr;
    FDabMask = nullptr;
}

void TToolBrush::DrawBrushNoMask(int& X, int& Y, bool Dynamic, bool Show)
{
    Stamp(X, Y, Dynamic, Show, Target(), nullptr);
}

void TToolBrush::DrawBrushMask(int& X, int& Y, bool Dynamic, bool Show)
{
    Stamp(X, Y, Dynamic, Show, GetImage(), FrameMask());
}

} // namespace velto
