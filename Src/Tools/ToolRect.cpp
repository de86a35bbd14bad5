/*
 * Draws a dragged shape first as a preview and then into the image, both through DrawShape. The
 * press creates a bitmap of the image's size and hooks PaintFinished to the canvas, each move asks
 * for a repaint, and that repaint redraws the bitmap and lays it over the canvas. The release
 * draws once more, commits the bitmap and ends in Cancel, which frees it and removes the hook. A
 * null bitmap means that no drag is in progress, and the handlers test for it. Derived shapes
 * replace the virtual drawing steps and keep this course.
 */
#include "Tools/ToolRect.h"

#include "Model/VTImage.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Tools/FormToolRect.h"
#include "Tools/WorkingBitmap.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"

#include <algorithm>

namespace velto {

namespace {

constexpr uint32_t Transparent = 0x00FFFFFFu;

// Corners become origin and size, with no extra pixel added: 4 to 10 is a width of 6.
TGPRectF Box(int X1, int Y1, int X2, int Y2)
{
    return {float(X1), float(Y1), float(X2) - float(X1), float(Y2) - float(Y1)};
}

} // namespace

TToolRect::TToolRect()
{
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actRectangle");
    FHistoryType = htImage;
    FChangesImage = true;
    FHasWidth = true;
    FHasAnchor = true;
    FCursor = 19;
    Frm = CreateForm<TfrmToolRect>();
    SetToolForm(Frm);
}

TToolRect::~TToolRect() = default;

bool TToolRect::Antialias()
{
    return Setting && Setting->Antialiasing;
}

void TToolRect::RemovePainter()
{
    if (TfrmCanvas* window = GetLastWindow())
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
}

void TToolRect::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseDown(Button, Shift, X, Y);
    TfrmCanvas* window = GetLastWindow();
    const TGPBitmap* image = GetImage();
    // Without an image there is nothing to size the bitmap by. Dropping any old one makes the
    // moves and the release that follow do nothing.
    if (!window || !image || image->IsNull()) {
        bmp.reset();
        return;
    }
    bmp = std::make_unique<TGPBitmap>(image->GetWidth(), image->GetHeight());
    // The callback holds a pointer to this tool; the release and Cancel both take it off again.
    window->imgCanvas->Image()->OnPaintFinished = [this](QObject*, TGPGraphics& Canvas) { PaintFinished(Canvas); };
}

void TToolRect::MouseMove(TShiftState Shift, int X, int Y)
{
    TTool::MouseMove(Shift, X, Y);
    if (!bmp)
        return;
    if (TfrmCanvas* window = GetLastWindow())
        window->imgCanvas->Image()->Repaint();
}

void TToolRect::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    // The cancelled flag is set before the base handler runs, so that it already finds the drag
    // marked as having changed nothing.
    if (!IsDown || !bmp) {
        FWasCanceled = true;
        TTool::MouseUp(Button, Shift, X, Y);
        return;
    }
    // The release may come where no move reported; the shape ends where the button
    // came up, constrained as a move there would be.
    if (X != Stop.X || Y != Stop.Y)
        TTool::MouseMove(Shift, X, Y);
    TTool::MouseUp(Button, Shift, X, Y);
    // The preview hook goes before the commit, so a repaint during it can't lay the working bitmap
    // over a picture that already contains the shape.
    RemovePainter();
    TfrmCanvas* window = GetLastWindow();
    // Drawn anew because the bitmap holds the shape of the last repaint, which may be older than
    // the final end point.
    DrawShape(ImgStart, ImgStop, LastMouseButton);
    if (!window || !TWorkingBitmap::Commit(*window, *bmp, Frm->GetBlendMode(), Frm->GetOpacity(), true, true))
        FWasCanceled = true;
    // Cancel is the common clean-up after success and failure alike; by now a successful commit
    // has already put the shape into the image.
    Cancel();
}

void TToolRect::Cancel()
{
    TTool::Cancel();
    // The bitmap and the hook go before the repaint, so that the repaint shows the canvas without
    // the preview.
    bmp.reset();
    if (TfrmCanvas* window = GetLastWindow()) {
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
        window->imgCanvas->Image()->Repaint();
    }
}

void TToolRect::Deactivate()
{
    bmp.reset();
    Frm->FormDestroy();
    TTool::Deactivate();
}

void TToolRect::PaintFinished(TGPGraphics& Canvas)
{
    TfrmCanvas* window = GetLastWindow();
    if (!bmp || !window)
        return;
    DrawShape(ImgStart, ImgStop, LastMouseButton);
    TWorkingBitmap::DrawOverCanvas(*window, Canvas, *bmp);
}

void TToolRect::DrawShape(const TPoint& From, const TPoint& To, Qt::MouseButton Button)
{
    if (!bmp)
        return;
    // The drag may run in any direction: from (10, 8) to (4, 20) gives x1 = 4, y1 = 8, x2 = 10, y2
    // = 20.
    const int x1 = std::min(From.X, To.X);
    const int y1 = std::min(From.Y, To.Y);
    const int x2 = std::max(From.X, To.X);
    const int y2 = std::max(From.Y, To.Y);
    const uint32_t foreground = ColorMngr ? ColorMngr->FGColor() : 0xFF000000u;
    const uint32_t background = ColorMngr ? ColorMngr->BGColor() : 0xFFFFFFFFu;
    const uint32_t outlineColor = Button == Qt::LeftButton ? foreground : background;
    const uint32_t fillColor = Button == Qt::LeftButton ? background : foreground;
    const bool antialias = Antialias();
    const TSmoothingMode smoothing =
        antialias ? TSmoothingMode::SmoothingModeAntiAlias : TSmoothingMode::SmoothingModeNone;
    const TOutlineType outline = Frm->GetOutlineType();
    const TGradientType type = Frm->GetGradientType();

    // The same bitmap serves every repaint of a drag; without this the earlier shapes would remain
    // under the new one.
    bmp->Fill(Transparent);
    TGPGraphics graphics(*bmp);
    if (outline != otOutline) {
        // The correction works on copies, so that a grown fill doesn't move the outline, which is
        // drawn from x1 to y2 below.
        int left = x1, top = y1, right = x2, bottom = y2;
        FillCoordinateCorrection(left, top, right, bottom);
        TPoint a{left, top};
        TPoint p{right, bottom};
        if (type == gtLinear || type == gtReflected) {
            int angle = Frm->GetAngle();
            // Negative angles are brought into the range from 0 up before use: -90 becomes 270.
            // The gradient then runs from the opposite side, (270 + 180) % 360 = 90, to 270.
            if (angle < 0)
                angle += 360;
            const TGPRect fill{left, top, right - left, bottom - top};
            p = TCoordinateUtilities::GetHit(fill, angle);
            a = TCoordinateUtilities::GetHit(fill, (angle + 180) % 360);
        }
        // Only the two brush points move outwards; the area that is filled stays from left to
        // bottom.
        if (type == gtRadial && antialias && FAntialiasFix) {
            a = {a.X - 1, a.Y - 1};
            p = {p.X + 1, p.Y + 1};
        }
        // When no brush comes back the fill is left out, and the outline is still drawn.
        if (std::unique_ptr<TGPBrush> brush =
                Frm->CreateBrush(bmp->GetWidth(), bmp->GetHeight(), a.X, a.Y, p.X, p.Y, fillColor)) {
            if (type == gtRadial)
                PrepareImage(left, top, right, bottom, graphics);
            // The panel's values are percentages. With left 10, right 50 and a centre of 25, the
            // centre lies at 10 + 25 * 40 / 100 = 20; a focus of 50 becomes a scale of 0.5.
            if (auto* path = dynamic_cast<TGPPathGradientBrush*>(brush.get())) {
                path->SetFocusScales(Frm->GetFocusX() / 100.0f, Frm->GetFocusY() / 100.0f);
                path->SetCenterPoint({left + float(Frm->GetCenterX() * (right - left)) / 100.0f,
                                      top + float(Frm->GetCenterY() * (bottom - top)) / 100.0f});
            }
            graphics.SetSmoothingMode(smoothing);
            DrawFill(left, top, right, bottom, *brush, graphics);
        }
    }
    if (outline != otFill) {
        const TGPPen pen(outlineColor, float(Frm->GetLineWidth()));
        // Without anti-aliasing the outline's pixels are cleared first, so the outline
        // shows its own colour and never the fill's beneath a translucent outline.
        if (!antialias && outline == otOutlineFill) {
            const TGPPen clear(Transparent, pen.GetWidth());
            // Source copy is what makes the clearing work: drawn source-over, a colour with zero
            // alpha would leave the fill as it is. The pen has the outline's width, so the same
            // pixels are covered.
            graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
            graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
            DrawOutline(x1, y1, x2, y2, graphics, clear);
            graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceOver);
        }
        graphics.SetSmoothingMode(smoothing);
        DrawOutline(x1, y1, x2, y2, graphics, pen);
    }
}

// Must run before the gradient fill, which goes on top. Source copy cuts the ellipse out of the
// border colour, without smoothing, so that each pixel is either cleared or kept. Source-over is
// restored for the fill; the smoothing mode is not, and the caller sets it again.
void TToolRect::PrepareImage(int X1, int Y1, int X2, int Y2, TGPGraphics& Graphics)
{
    const TGPSolidBrush border(Frm->GetReverse() ? Frm->GetLastColor() : Frm->GetFirstColor());
    Graphics.SetSmoothingMode(Antialias() ? TSmoothingMode::SmoothingModeAntiAlias : TSmoothingMode::SmoothingModeNone);
    Graphics.FillRectangle(border, Box(X1, Y1, X2, Y2));
    Graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    Graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
    Graphics.FillEllipse(TGPSolidBrush(Transparent), Box(X1, Y1, X2, Y2));
    Graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceOver);
}

void TToolRect::DrawFill(int X1, int Y1, int X2, int Y2, const TGPBrush& Brush, TGPGraphics& Graphics)
{
    Graphics.FillRectangle(Brush, Box(X1, Y1, X2, Y2));
}

void TToolRect::DrawOutline(int X1, int Y1, int X2, int Y2, TGPGraphics& Graphics, const TGPPen& Pen)
{
    Graphics.DrawRectangle(Pen, Box(X1, Y1, X2, Y2));
}

void TToolRect::FillCoordinateCorrection(int& X1, int& Y1, int& X2, int& Y2)
{
    // A drag without width or height keeps an empty fill rectangle. Otherwise 4 to 10 becomes 4 to
    // 11, a width of 7 that takes in column 10.
    if (X2 == X1 || Y2 == Y1)
        return;
    if (!Antialias() || Frm->GetGradientType() == gtDiamond) {
        ++X2;
        ++Y2;
    }
}

} // namespace velto
