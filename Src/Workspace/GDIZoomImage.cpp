#include "Workspace/GDIImage.h"

#include "Platform/GPBrush.h"

#include <algorithm>
#include <climits>

namespace velto {

namespace {

// Translucent grid colours keep the picture visible; an opaque one is toned down.
uint32_t GridColor(uint32_t argb)
{
    return (argb >> 24) == 255 ? (argb & 0xFFFFFFu) | 0xF4000000u : argb;
}

int ZoomedExtent(int extent, int zoom)
{
    return int(std::min<int64_t>(int64_t(extent) * zoom / 100, INT_MAX));
}

} // namespace

TGDIZoomImage::TGDIZoomImage(QWidget* parent) : TGDIImage(parent) {}

void TGDIZoomImage::SetZoom(int Value)
{
    if (Value <= 0)
        Value = 1;
    else if (Value > 100)
        Value = Value / 100 * 100;
    FZoom = Value;
    RaiseEvent(OnZoomed, this);
    Repaint();
}

int TGDIZoomImage::GetZoomedWidth() const
{
    return FBitmap ? ZoomedExtent(FBitmap->GetWidth(), FZoom) : 0;
}

int TGDIZoomImage::GetZoomedHeight() const
{
    return FBitmap ? ZoomedExtent(FBitmap->GetHeight(), FZoom) : 0;
}

void TGDIZoomImage::ResizeCanvas(int Width, int Height)
{
    if (!FAutoResizeBitmap)
        ResizeBitmap(Width, Height);
}

void TGDIZoomImage::PaintWindow(TGPGraphics& Canvas)
{
    // Every image pixel becomes an exact square of Zoom / 100 screen pixels; only the
    // pixels inside the clip are drawn.
    Canvas.SetInterpolationMode(TInterpolationMode::InterpolationModeNearestNeighbor);
    Canvas.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    Canvas.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
    if (!FOnlyPaintAdditional) {
        Clear(Canvas);
        if (FBitmap)
            Canvas.DrawImage(*FBitmap, TGPRectF{float(-FOffsetX), float(-FOffsetY), float(GetZoomedWidth()),
                                                float(GetZoomedHeight())});
        RaiseEvent(OnBeforePaintFinished, this, Canvas);
        RaiseEvent(OnPaintFinished, this, Canvas);
    }
    RaiseEvent(OnPaintAdditional, this, Canvas);
    // The grid lies over the tool previews.
    if (!FOnlyPaintAdditional)
        FGrid.Draw(Canvas, FOffsetX, FOffsetY, FZoom, width(), height());
}

void TGrid::Draw(TGPGraphics& Canvas, int X, int Y, int Zoom, int Width, int Height)
{
    if (!FShow || Zoom < 200)
        return;
    const double scale = Zoom / 100.0;
    if (!Grid || Zoom != LastZoom) {
        RecreateGrid(scale);
        LastZoom = Zoom;
    }
    if (Grid && !Grid->IsNull()) {
        const int tileWidth = Grid->GetWidth();
        const int tileHeight = Grid->GetHeight();
        TGPTextureBrush brush(*Grid);
        brush.TranslateTransform(tileWidth - X % tileWidth, tileHeight - Y % tileHeight);
        Canvas.FillRectangle(brush, {0, 0, float(Width), float(Height)});
    }
    if (FShowHelper)
        DrawHelperLines(Canvas, X, Y, scale, Width, Height);
}

void TGrid::RecreateGrid(double Scale)
{
    Grid.reset();
    const int s = std::max(1, int(Scale));
    // The largest multiple of the pixel size not above 100, and at least one pixel, so
    // that zooms beyond 10000 % keep their grid.
    const int side = std::max(1, 100 / s) * s;
    Grid = std::make_unique<TGPBitmap>(side, side);
    if (Grid->IsNull()) {
        Grid.reset();
        return;
    }
    TGPBitmap& tile = *Grid;
    const int lines = side / s + 1;
    switch (FStyle) {
    case TGridStyle::gsSolid:
        for (int i = 0; i <= lines && i * s < side; ++i)
            for (int p = 0; p < side; ++p) {
                tile.SetPixel(i * s, p, FColor);
                tile.SetPixel(p, i * s, FColor);
            }
        break;
    case TGridStyle::gsDashed:
        // A dotted pen: every other pixel from the start of each line, and the crossings.
        for (int i = 0; i <= lines && i * s < side; ++i)
            for (int p = 0; p < side; p += 2) {
                tile.SetPixel(i * s, p, FColor);
                tile.SetPixel(p, i * s, FColor);
            }
        for (int j = 0; j <= lines && j * s < side; ++j)
            for (int i = 0; i <= lines && i * s < side; ++i)
                tile.SetPixel(i * s, j * s, FColor);
        break;
    case TGridStyle::gsDots:
        for (int j = 0; j <= lines && j * s < side; ++j)
            for (int i = 0; i <= lines && i * s < side; ++i)
                tile.SetPixel(i * s, j * s, FColor);
        break;
    }
}

void TGrid::DrawHelperLines(TGPGraphics& Canvas, int X, int Y, double Scale, int Width, int Height) const
{
    const TGPSolidBrush brush(FHelperColor);
    const int s = std::max(1, int(Scale));
    const int step = std::max(1, FHelperStep);
    // Column kx is the first in view; a line lies on the left edge of every step-th
    // column, the first one included when its edge is on screen.
    const int kx = X / s;
    for (int i = 0; i <= Width / s + 1; ++i) {
        const int x = (kx + i) * s - X;
        if ((kx + i) % step == 0 && x >= 0 && x < Width)
            Canvas.FillRectangle(brush, {float(x), 0, 1, float(Height)});
    }
    const int ky = Y / s;
    for (int j = 0; j <= Height / s + 1; ++j) {
        const int y = (ky + j) * s - Y;
        if ((ky + j) % step == 0 && y >= 0 && y < Height)
            Canvas.FillRectangle(brush, {0, float(y), float(Width), 1});
    }
}

void TGrid::RebuildIfDrawn()
{
    if (LastZoom != 0)
        RecreateGrid(LastZoom / 100.0);
}

void TGrid::SetShow(bool Value)
{
    FShow = Value;
    if (!Value)
        Grid.reset();
}

void TGrid::SetColor(uint32_t Value)
{
    FColor = GridColor(Value);
    RebuildIfDrawn();
}

void TGrid::SetShowHelper(bool Value)
{
    FShowHelper = Value;
    RebuildIfDrawn();
}

void TGrid::SetStrongColor(uint32_t Value)
{
    FHelperColor = GridColor(Value);
    RebuildIfDrawn();
}

void TGrid::SetStrongStep(int Value)
{
    FHelperStep = std::max(1, Value);
    RebuildIfDrawn();
}

void TGrid::SetStyle(TGridStyle Value)
{
    FStyle = Value;
    RebuildIfDrawn();
}

} // namespace velto
