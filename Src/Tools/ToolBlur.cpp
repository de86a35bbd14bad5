/*
 * Blurs or sharpens the pixels under each dab of a stroke. The first dab builds one filter from
 * the stroke-start copy and the panel's level, later dabs reuse it, and FreeStroke drops it with
 * the per-pixel marks. The sharpening tool shares all of this and swaps in its own kernels through
 * GetFilter.
 */
#include "Tools/ToolBlur.h"

#include "Model/GDIUtils.h"
#include "Services/Core/Settings.h"
#include "Tools/FormToolBlur.h"

namespace velto {

namespace {

// A kernel with the 3 x 3 weights in its centre.
TFilterRecord Kernel3(std::initializer_list<int16_t> Weights, int16_t Divide)
{
    // Weights must hold nine values, row by row; they fill rows and columns 1 to 3 of the 5 x 5
    // matrix.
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

void TToolBlur::FreeStroke()
{
    FStrokeFilter = nullptr;
    FFiltered = std::vector<uint8_t>();
    TPaintTool::FreeStroke();
}

TFilterRecord TToolBlur::GetFilter(int Level) const
{
    // The weights of each kernel add up to Divide, so a flat colour stays as it is. The centre's
    // share falls from 16/32 at level 1 to 2/14 at level 2 and 8/64 at level 3, which strengthens
    // the blur.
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
    // Eight weights of -1 leave sums of 16, 8 and 4 for levels 1, 2 and 3, equal to Divide; the
    // centre counts 1.5, 2 and 3 times, so higher levels sharpen more.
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
    TGPBitmap* target = Target();
    const int width = OrigBmp.GetWidth();
    if (!target || target->GetWidth() != width || target->GetHeight() != OrigBmp.GetHeight())
        return;
    if (!FStrokeFilter) {
        const int64_t pixels = int64_t(width) * OrigBmp.GetHeight();
        // Built once, so a level changed mid-stroke counts from the next stroke.
        FStrokeFilter = TProcessFilter().PixelFilter(OrigBmp, GetFilter(Panel()->GetLevel()), FilterOnAlpha(), pixels);
        FFiltered.assign(size_t(pixels), 0);
    }
    if (const TGPBitmap* mask = FrameMask()) {
        TGDIBitmap::FilterMask(brush.Brush(), *target, *mask, X, Y, FStrokeFilter);
    } else {
        // A filtered pixel depends on the stroke-start copy alone: one the stroke already
        // filtered keeps its value.
        TGDIBitmap::Filter(brush.Brush(), *target, X, Y, [this, target, width](int x, int y) {
            // Marks are stored row by row: in a 100 pixel wide frame, (5, 2) is entry 205.
            uint8_t& done = FFiltered[size_t(y) * size_t(width) + size_t(x)];
            if (done)
                return target->GetPixel(x, y);
            done = 1;
            return FStrokeFilter(x, y);
        });
    }
    if (Show)
        ShowRect({X, Y, DabSize(), DabSize()});
}

} // namespace velto
