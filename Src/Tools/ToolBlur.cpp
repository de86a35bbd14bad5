#include "Tools/ToolBlur.h"

#include "Model/GDIUtils.h"
#include "Services/Core/Settings.h"
#include "Tools/FormToolBlur.h"

namespace velto {

namespace {

// A kernel with the 3 x 3 weights in its centre.
TFilterRecord Kernel3(std::initializer_list<int16_t> Weights, int16_t Divide)
{
    TFilterRecord filter;
    auto weight = Weights.begin();
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 3; ++column)
            filter.Matrix[size_t(row)][size_t(column)] = *weight++;
    filter.Divide = Divide;
    return filter;
}

bool FilterOnAlpha()
{
    return GlobalSetting().FilterOnAlpha;
}

} // namespace

TToolBlur::TToolBlur()
{
    FKeyName = QStringLiteral("actBlur");
    FCursor = 27;
    SetToolForm(CreateForm<TfrmToolBlur>());
    AddPainter();
}

TfrmToolBlur* TToolBlur::Panel() const
{
    return static_cast<TfrmToolBlur*>(ToolForm());
}

bool TToolBlur::IsBrushReady() const
{
    return Panel() && Panel()->IsBrushReady();
}

const TGPBitmap* TToolBlur::OverlayDab()
{
    Panel()->Brush().MakeBrushNormal();
    return &Panel()->Brush().Brush();
}

int TToolBlur::DabSize() const
{
    return Panel()->Brush().Size();
}

int TToolBlur::PathSpacing() const
{
    return Panel()->Brush().SpacingPx();
}

void TToolBlur::ClosePanel()
{
    Panel()->FormDestroy();
}

TFilterRecord TToolBlur::GetFilter(int Level) const
{
    switch (Level) {
    case 1:
        return Kernel3({1, 3, 1, 3, 16, 3, 1, 3, 1}, 32);
    case 3: {
        TFilterRecord filter;
        filter.Matrix = {{{0, 1, 2, 1, 0}, {1, 4, 6, 4, 1}, {2, 6, 8, 6, 2}, {1, 4, 6, 4, 1}, {0, 1, 2, 1, 0}}};
        filter.Divide = 64;
        return filter;
    }
    default:
        return Kernel3({1, 2, 1, 2, 2, 2, 1, 2, 1}, 14);
    }
}

TToolSharpen::TToolSharpen()
{
    FKeyName = QStringLiteral("actSharpen");
    FCursor = 28;
}

TFilterRecord TToolSharpen::GetFilter(int Level) const
{
    switch (Level) {
    case 1:
        return Kernel3({-1, -1, -1, -1, 24, -1, -1, -1, -1}, 16);
    case 3:
        return Kernel3({-1, -1, -1, -1, 12, -1, -1, -1, -1}, 4);
    default:
        return Kernel3({-1, -1, -1, -1, 16, -1, -1, -1, -1}, 8);
    }
}

void TToolBlur::DrawBrush(int& X, int& Y, bool Dynamic, bool Show)
{
    if (!GetWindow() || !InStroke())
        return;
    TBrush& brush = Panel()->Brush();
    if (Dynamic) {
        brush.MakeBrush(false);
        X += brush.ScatterX;
        Y += brush.ScatterY;
    } else {
        brush.MakeBrushNormal();
    }
    const TFilterRecord kernel = GetFilter(Panel()->GetLevel());
    const bool onAlpha = FilterOnAlpha();
    const TGPBitmap& source = OrigBmp;
    const TGDIBitmap::TPixelFilter filter = TProcessFilter().PixelFilter(source, kernel, onAlpha);
    TGPBitmap* target = Target();
    if (!target || target->GetWidth() != source.GetWidth() || target->GetHeight() != source.GetHeight())
        return;
    if (const TGPBitmap* mask = FrameMask())
        TGDIBitmap::FilterMask(brush.Brush(), *target, *mask, X, Y, filter);
    else
        TGDIBitmap::Filter(brush.Brush(), *target, X, Y, filter);
    if (Show)
        ShowRect({X, Y, DabSize(), DabSize()});
}

} // namespace velto
