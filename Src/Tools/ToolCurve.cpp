/*
 * Collects a curve click by click and paints it into the frame only when it ends. The first press
 * makes a frame-sized bitmap, records the window in StartedWin and installs a painter that redraws
 * the preview; later presses add points and moves shift the last one. Ending the curve only zeroes
 * StartedWin, while the bitmap and points stay, and the release that follows takes that state as
 * its cue to commit. Cancelling clears them, but Points keeps at least one entry for the handlers
 * that write to its back.
 */
#include "Tools/ToolCurve.h"

#include "Model/DataType.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/Settings.h"
#include "Tools/FormToolLine.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"

namespace velto {

TToolCurve::TToolCurve()
{
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actCurve");
    FChangesImage = true;
    FCursor = 18;
    Frm = CreateForm<TfrmToolLine>();
    SetToolForm(Frm);
}

bool TToolCurve::MakeBitmap()
{
    const TGPBitmap* image = GetImage();
    if (!image || image->IsNull())
        return false;
    bmp = std::make_unique<TGPBitmap>(image->GetWidth(), image->GetHeight());
    return true;
}

void TToolCurve::SetPoints(std::vector<TPoint> Value)
{
    // An empty list is refused because the mouse handlers write to Points.back(), which needs an
    // element.
    if (Value.empty() || !MakeBitmap())
        return;
    Points = std::move(Value);
}

void TToolCurve::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseDown(Button, Shift, X, Y);
    if (DblClick) {
        DblClick = false;
        return;
    }
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    // A fresh start also lands here, since StartedWin is 0 between curves, so leftovers are
    // cleared before the first point.
    if (!window || window->GetID() != StartedWin) {
        Cancel();
        // The press that discarded a curve still counts: its release may end the next.
        IsDown = true;
        KeepDragTimer();
    }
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
        // Any other button fixes the floating point where it was pressed instead of adding one,
        // and leaves the commit to the release.
        Points.back() = ImgStart;
        EndDraw();
    }
}

void TToolCurve::MouseMove(TShiftState Shift, int X, int Y)
{
    TTool::MouseMove(Shift, X, Y);
    if (!bmp || StartedWin == 0)
        return;
    Points.back() = ImgStop;
    if (TfrmCanvas* window = Painter.Window())
        window->imgCanvas->Image()->Repaint();
}

void TToolCurve::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (!IsDown) {
        FWasCanceled = true;
        return;
    }
    TTool::MouseUp(Button, Shift, X, Y);
    // Escape keeps cancelling between the clicks.
    KeepDragTimer();
    if (StartedWin != 0 || !bmp || Points.size() < 2) {
        FWasCanceled = true;
        return;
    }
    Commit();
}

void TToolCurve::DblClicked()
{
    EndDraw();
    DblClick = true;
}

void TToolCurve::Cancel()
{
    TTool::Cancel();
    CancelDraw();
}

void TToolCurve::Deactivate()
{
    CancelDraw();
    Frm->FormDestroy();
    TTool::Deactivate();
}

void TToolCurve::AddPoint(const TPoint& Point)
{
    // The floating point is fixed and a copy becomes the new floating one: after a click at (10,
    // 10) and a move to (30, 20), Points holds (10, 10) and (30, 20).
    Points.back() = Point;
    Points.push_back(Point);
}

void TToolCurve::EndDraw()
{
    StartedWin = 0;
}

void TToolCurve::CancelDraw()
{
    bmp.reset();
    StartedWin = 0;
    Points.assign(1, TPoint{});
    Painter.Remove();
}

void TToolCurve::Commit()
{
    // Taken before Remove, while the painter is still installed on it.
    TfrmCanvas* window = Painter.Window();
    Painter.Remove();
    DrawShape();
    if (!window || !TWorkingBitmap::Commit(*window, *bmp, Frm->GetBlendMode(), 100, false, false)) {
        Cancel();
        FWasCanceled = true;
        return;
    }
    // The step must hold the frame as it stays: reduced to its depth and palette first.
    if (!window->GetQuickMaskMode() && DataTypeMngr)
        DataTypeMngr->ProcessWindowImage(*window);
    Cancel();
    if (HistoryMngr)
        HistoryMngr->AddToHistory(FSectionName, FKeyName, htImage);
}

void TToolCurve::DrawShape()
{
    if (!bmp || Points.empty())
        return;
    std::vector<TGPPointF> points;
    points.reserve(Points.size());
    for (const TPoint& point : Points)
        points.push_back({float(point.X), float(point.Y)});
    // The point under the pointer adds nothing while it sits on the last one placed.
    if (points.size() >= 2 && Points[Points.size() - 1] == Points[Points.size() - 2])
        points.pop_back();
    // The bitmap is reused for each preview, so the last drawing is wiped to zero alpha first.
    bmp->Fill(0x00FFFFFFu);
    TGPGraphics graphics(*bmp);
    graphics.SetSmoothingMode(Setting && Setting->Antialiasing ? TSmoothingMode::SmoothingModeAntiAlias
                                                               : TSmoothingMode::SmoothingModeNone);
    const uint32_t color = ColorMngr ? ColorMngr->FGColor() : 0xFF000000u;
    graphics.DrawCurve(Frm->CreatePen(color), points);
}

} // namespace velto
