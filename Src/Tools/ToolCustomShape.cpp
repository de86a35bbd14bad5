/*
 * Gathers the vertices of a polygon and renders it, fill first and outline over it, into a
 * frame-sized working bitmap. Presses and moves edit Points, whose last entry floats with the
 * pointer, and the installed painter calls DrawShape for each preview. A right press or double
 * click only zeroes StartedWin; MouseUp reads that, with the bitmap still there, as the order to
 * commit. Commit draws once more, blends the bitmap into the window and resets the state.
 * PrepareImage, DrawFill and DrawOutline are separate virtual steps that take their path from
 * GetShape.
 */
#include "Tools/ToolCustomShape.h"

#include "Model/DataType.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Tools/FormToolRect.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"

#include <algorithm>
#include <limits>

namespace velto {

namespace {

constexpr uint32_t Transparent = 0x00FFFFFFu;

bool Antialias()
{
    return Setting && Setting->Antialiasing;
}

} // namespace

TToolCustomShape::TToolCustomShape()
{
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actCustom");
    FChangesImage = true;
    FCursor = 22;
    Frm = CreateForm<TfrmToolRect>();
    SetToolForm(Frm);
}

TToolCustomShape::~TToolCustomShape()
{
    bmp.reset();
}

bool TToolCustomShape::MakeBitmap()
{
    const TGPBitmap* image = GetImage();
    if (!image || image->IsNull())
        return false;
    bmp = std::make_unique<TGPBitmap>(image->GetWidth(), image->GetHeight());
    return true;
}

void TToolCustomShape::SetPoints(std::vector<TPoint> Value)
{
    if (Value.empty() || !MakeBitmap())
        return;
    Points = std::move(Value);
}

void TToolCustomShape::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseDown(Button, Shift, X, Y);
    if (DblClick) {
        DblClick = false;
        return;
    }
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    // StartedWin is 0 before the first vertex, so this also clears the previous state at the start
    // of a polygon; a press in another window drops the polygon begun elsewhere.
    if (!window || window->GetID() != StartedWin)
        Cancel();
    if (!window)
        return;
    if (StartedWin == 0) {
        if (!MakeBitmap())
            return;
        StartedWin = window->GetID();
        Painter.Install(*window, [this](TfrmCanvas& Window, TGPGraphics& Canvas) {
            if (!bmp)
                return;
            DrawShape();
            TWorkingBitmap::DrawOverCanvas(Window, Canvas, *bmp);
        });
    }
    if (Button == Qt::LeftButton) {
        AddPoint(ImgStart);
    } else {
        Points.back() = ImgStart;
        EndDraw();
    }
}

void TToolCustomShape::MouseMove(TShiftState Shift, int X, int Y)
{
    TTool::MouseMove(Shift, X, Y);
    if (!bmp || StartedWin == 0)
        return;
    Points.back() = ImgStop;
    if (TfrmCanvas* window = Painter.Window())
        window->imgCanvas->Image()->Repaint();
}

void TToolCustomShape::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (!IsDown) {
        FWasCanceled = true;
        return;
    }
    TTool::MouseUp(Button, Shift, X, Y);
    if (StartedWin != 0) {
        // Escape keeps cancelling between the clicks.
        KeepDragTimer();
        return;
    }
    if (!bmp) {
        FWasCanceled = true;
        return;
    }
    Commit();
}

void TToolCustomShape::DblClicked()
{
    // The bitmap and points survive this, because the release still has to commit them; the flag
    // makes the next press return before it can start a new polygon.
    EndDraw();
    DblClick = true;
}

void TToolCustomShape::Cancel()
{
    TTool::Cancel();
    CancelDraw();
}

void TToolCustomShape::Deactivate()
{
    CancelDraw();
    Frm->FormDestroy();
    TTool::Deactivate();
}

void TToolCustomShape::AddPoint(const TPoint& Point)
{
    // Three left clicks leave four entries, the fourth a copy of the third until the pointer
    // moves.
    Points.back() = Point;
    Points.push_back(Point);
}

void TToolCustomShape::EndDraw()
{
    StartedWin = 0;
}

void TToolCustomShape::CancelDraw()
{
    bmp.reset();
    StartedWin = 0;
    Points.assign(1, TPoint{});
    Painter.Remove();
}

void TToolCustomShape::Commit()
{
    TfrmCanvas* window = Painter.Window();
    Painter.Remove();
    // A lone point, as after a right press with nothing placed, makes no edge, so it falls through
    // to the cancelled ending below.
    if (window && Points.size() >= 2) {
        DrawShape();
        if (TWorkingBitmap::Commit(*window, *bmp, Frm->GetBlendMode(), Frm->GetOpacity(), true, true)) {
            // The step must hold the frame as it stays: reduced to its depth and
            // palette first.
            if (!window->GetQuickMaskMode() && DataTypeMngr)
                DataTypeMngr->ProcessWindowImage(*window);
            Cancel();
            if (HistoryMngr)
                HistoryMngr->AddToHistory(FSectionName, FKeyName, htImage);
            return;
        }
    }
    Cancel();
    FWasCanceled = true;
}

TGPGraphicsPath TToolCustomShape::GetShape() const
{
    TGPGraphicsPath path(TFillMode::FillModeAlternate);
    std::vector<TGPPointF> points;
    points.reserve(Points.size());
    for (const TPoint& point : Points)
        points.push_back({float(point.X), float(point.Y)});
    path.AddPolygon(points);
    return path;
}

void TToolCustomShape::DrawShape()
{
    if (!bmp || Points.empty())
        return;
    const uint32_t outlineColor = ColorMngr ? ColorMngr->FGColor() : 0xFF000000u;
    const uint32_t fillColor = ColorMngr ? ColorMngr->BGColor() : 0xFFFFFFFFu;
    // The bounds are what the gradient is fitted to: vertices (20, 10), (120, 60) and (40, 90)
    // give x1 = 20, y1 = 10, x2 = 120, y2 = 90.
    int x1 = std::numeric_limits<int>::max(), y1 = std::numeric_limits<int>::max();
    int x2 = 0, y2 = 0;
    for (const TPoint& point : Points) {
        x1 = std::min(x1, point.X);
        y1 = std::min(y1, point.Y);
        x2 = std::max(x2, point.X);
        y2 = std::max(y2, point.Y);
    }
    const TGradientType type = Frm->GetGradientType();
    TPoint a{x1, y1};
    TPoint b{x2, y2};
    // These gradients run along the panel's angle, between two opposite hits on the bounding box:
    // an angle of -45 becomes 315, and its opposite is (315 + 180) % 360 = 135.
    if (type == gtLinear || type == gtReflected) {
        int angle = Frm->GetAngle();
        if (angle < 0)
            angle += 360;
        const TGPRect box{x1, y1, x2 - x1, y2 - y1};
        b = TCoordinateUtilities::GetHit(box, angle);
        a = TCoordinateUtilities::GetHit(box, (angle + 180) % 360);
    }
    const bool antialias = Antialias();
    const TSmoothingMode smoothing =
        antialias ? TSmoothingMode::SmoothingModeAntiAlias : TSmoothingMode::SmoothingModeNone;
    const TOutlineType outline = Frm->GetOutlineType();

    bmp->Fill(Transparent);
    TGPGraphics graphics(*bmp);
    if (outline != otOutline) {
        if (std::unique_ptr<TGPBrush> brush =
                Frm->CreateBrush(bmp->GetWidth(), bmp->GetHeight(), a.X, a.Y, b.X, b.Y, fillColor)) {
            // Must precede DrawFill, whose gradient would otherwise be covered by the solid
            // colour.
            if (type == gtRadial || type == gtDiamond)
                PrepareImage(x1, y1, x2, y2, graphics);
            if (auto* path = dynamic_cast<TGPPathGradientBrush*>(brush.get())) {
                path->SetFocusScales(Frm->GetFocusX() / 100.0f, Frm->GetFocusY() / 100.0f);
                // The centre is a percentage of the bounds: with x1 = 20 and x2 = 120, a
                // GetCenterX of 25 gives 20 + 25 * 100 / 100 = 45.
                path->SetCenterPoint({x1 + float(Frm->GetCenterX() * (x2 - x1)) / 100.0f,
                                      y1 + float(Frm->GetCenterY() * (y2 - y1)) / 100.0f});
            }
            graphics.SetSmoothingMode(smoothing);
            DrawFill(*brush, graphics);
        }
    }
    if (outline != otFill) {
        const TGPPen pen(outlineColor, float(Frm->GetLineWidth()));
        // Without antialiasing the fill under the outline is wiped first, so a translucent outline
        // colour is not mixed with it. Source copy is what lets a zero-alpha pen overwrite pixels;
        // under source over it would change nothing.
        if (!antialias && outline == otOutlineFill) {
            const TGPPen clear(Transparent, pen.GetWidth());
            graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
            graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
            DrawOutline(graphics, clear);
            graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceOver);
        }
        graphics.SetSmoothingMode(smoothing);
        DrawOutline(graphics, pen);
    }
}

// Lays a solid base under the radial and diamond gradients, in the panel's last colour when
// reversed and its first otherwise. For a radial one the ellipse inscribed in the bounds is cut
// out again, which leaves the base only in the polygon's parts outside that ellipse.
void TToolCustomShape::PrepareImage(int X1, int Y1, int X2, int Y2, TGPGraphics& Graphics)
{
    Graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    Graphics.FillPath(TGPSolidBrush(Frm->GetReverse() ? Frm->GetLastColor() : Frm->GetFirstColor()), GetShape());
    if (Frm->GetGradientType() == gtRadial) {
        Graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
        Graphics.FillEllipse(TGPSolidBrush(Transparent),
                             {float(X1), float(Y1), float(X2) - float(X1), float(Y2) - float(Y1)});
        // DrawFill and DrawOutline go on with the same graphics object and need normal blending
        // back.
        Graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceOver);
    }
}

void TToolCustomShape::DrawFill(const TGPBrush& Brush, TGPGraphics& Graphics)
{
    Graphics.FillPath(Brush, GetShape());
}

void TToolCustomShape::DrawOutline(TGPGraphics& Graphics, const TGPPen& Pen)
{
    Graphics.DrawPath(Pen, GetShape());
}

} // namespace velto
