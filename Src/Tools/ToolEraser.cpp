/*
 * Stamps the panel's brush dab straight into the frame or the quick mask, and lets subclasses
 * change only the operator. DrawBrush builds the dab, shifts it by the scatter when dynamic, then
 * blends it into the frame with FrameOperator and the hardness, limited by the frame mask when
 * there is one. The derived tools reuse that path: one overrides FrameOperator, the others install
 * their own blend mode in the panel and set FOperatorOnMask.
 */
#include "Tools/ToolEraser.h"

#include "Model/BlendModes.h"
#include "Model/GDIUtils.h"
#include "Processing/Brush.h"
#include "Tools/FormToolEraser.h"
#include "Workspace/ColorManager.h"

namespace velto {

TToolEraser::TToolEraser()
{
    FKeyName = QStringLiteral("actEraser");
    FCursor = 23;
    SetToolForm(CreateForm<TfrmToolEraser>());
    AddPainter();
}

TfrmToolEraser* TToolEraser::Panel() const
{
    return static_cast<TfrmToolEraser*>(ToolForm());
}

bool TToolEraser::IsBrushReady() const
{
    return Panel() && Panel()->IsBrushReady();
}

const TGPBitmap* TToolEraser::OverlayDab()
{
    Panel()->Brush().MakeBrushNormal();
    return &Panel()->Brush().Brush();
}

int TToolEraser::DabSize() const
{
    return Panel()->Brush().Size();
}

int TToolEraser::PathSpacing() const
{
    return Panel()->Brush().SpacingPx();
}

void TToolEraser::ClosePanel()
{
    Panel()->FormDestroy();
}

const TBlend& TToolEraser::FrameOperator() const
{
    return Panel()->BlendMode();
}

TGPBitmap TToolEraser::BackgroundDab(const TBrush& Brush)
{
    // Recolouring works on a clone, so the panel's dab keeps its colour. The or with 0xFF000000
    // below forces the background colour opaque, for example 0x00336699 to 0xFF336699.
    TGPBitmap dab = Brush.Brush().Clone();
    const uint32_t background = ColorMngr ? ColorMngr->BGColor() : 0xFFFFFFFFu;
    TBrush::ColorizeBitmap(0xFF000000u | background, dab);
    return dab;
}

void TToolEraser::HandleQuickMask(int X, int Y, TBrush& Brush)
{
    TGPBitmap* mask = Target();
    if (!mask)
        return;
    if (FOperatorOnMask) {
        TGPBitmap dab = Brush.Brush();
        TGDIBitmap::Blend(dab, *mask, X, Y, Panel()->BlendMode(), Panel()->GetHardness());
        return;
    }
    TGPBitmap dab = BackgroundDab(Brush);
    TGDIBitmap::Blend(dab, *mask, X, Y, NormalBlend, Panel()->GetHardness());
}

void TToolEraser::DrawBrush(int& X, int& Y, bool Dynamic, bool Show)
{
    if (!GetWindow() || !InStroke())
        return;
    TBrush& brush = Panel()->Brush();
    if (Dynamic) {
        brush.MakeBrush(false);
        // X and Y are references, so the caller gets the scattered position back: 100 with a
        // scatter of -3 returns as 97.
        X += brush.ScatterX;
        Y += brush.ScatterY;
    } else {
        brush.MakeBrushNormal();
    }
    if (PaintsOnMask()) {
        HandleQuickMask(X, Y, brush);
    } else if (TGPBitmap* frame = GetImage()) {
        TGPBitmap dab = brush.Brush();
        if (const TGPBitmap* mask = FrameMask())
            TGDIBitmap::BlendMask(dab, *frame, *mask, X, Y, FrameOperator(), Panel()->GetHardness());
        else
            TGDIBitmap::Blend(dab, *frame, X, Y, FrameOperator(), Panel()->GetHardness());
    }
    if (Show)
        ShowRect({X, Y, DabSize(), DabSize()});
}

TToolColEraser::TToolColEraser()
{
    FKeyName = QStringLiteral("actColEraser");
    FCursor = 24;
    // The base constructor has already made the panel, so it can be used here.
    Panel()->ShowTolerance();
}

const TBlend& TToolColEraser::FrameOperator() const
{
    return Panel()->ColBlendMode();
}

TToolBrighten::TToolBrighten()
{
    FKeyName = QStringLiteral("actBrighten");
    FCursor = 25;
    FOperatorOnMask = true;
    // FrameOperator and HandleQuickMask both read the panel's blend mode, so this one call changes
    // the frame and the mask alike.
    Panel()->SetBlendMode(std::make_unique<TBrightenPixel>());
}

TToolDarken::TToolDarken()
{
    FKeyName = QStringLiteral("actDarken");
    FCursor = 26;
    FOperatorOnMask = true;
    Panel()->SetBlendMode(std::make_unique<TDarkenPixel>());
}

} // namespace velto
