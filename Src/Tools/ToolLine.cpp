/*
 * Draws a line into a frame-sized working bitmap, shows it over the canvas during the drag and
 * commits it on release. The press allocates the bitmap and installs the painter, whose callback
 * redraws the line from the current drag points at each repaint. The release draws the final line,
 * commits it and calls Cancel, which drops the bitmap and removes the painter.
 */
#include "Tools/ToolLine.h"

#include "Platform/GPGraphics.h"
#include "Services/Core/Settings.h"
#include "Tools/FormToolLine.h"
#include "Workspace/ColorManager.h"
#include "Workspace/GDIImage.h"

namespace velto {

TToolLine::TToolLine()
{
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actLine");
    FHistoryType = htImage;
    FChangesImage = true;
    FHasAngle = true;
    FHasAnchor = true;
    FCursor = 17;
    Frm = CreateForm<TfrmToolLine>();
    SetToolForm(Frm);
}

void TToolLine::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseDown(Button, Shift, X, Y);
    TfrmCanvas* window = GetLastWindow();
    const TGPBitmap* image = GetImage();
    bmp.reset();
    if (!window || !image || image->IsNull())
        return;
    bmp = std::make_unique<TGPBitmap>(image->GetWidth(), image->GetHeight());
    // The callback tests the bitmap because Cancel and Deactivate drop it before they remove the
    // painter.
    Painter.Install(*window, [this](TfrmCanvas& Window, TGPGraphics& Canvas) {
        if (!bmp)
            return;
        DrawShape(ImgStart, ImgStop, LastMouseButton);
        TWorkingBitmap::DrawOverCanvas(Window, Canvas, *bmp);
    });
}

void TToolLine::MouseMove(TShiftState Shift, int X, int Y)
{
    TTool::MouseMove(Shift, X, Y);
    if (TfrmCanvas* window = bmp ? Painter.Window() : nullptr)
        window->imgCanvas->Image()->Repaint();
}

void TToolLine::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    // Without a drag or a bitmap there is nothing to commit, but the base class still gets the
    // release, with the canceled flag already set.
    if (!IsDown || !bmp) {
        FWasCanceled = true;
        TTool::MouseUp(Button, Shift, X, Y);
        return;
    }
    // The line ends where the button came up, snapped as a move there would be.
    if (X != Stop.X || Y != Stop.Y)
        TTool::MouseMove(Shift, X, Y);
    TTool::MouseUp(Button, Shift, X, Y);
    TfrmCanvas* window = Painter.Window();
    // The last preview may predate the final point, so the line is drawn again before the commit.
    DrawShape(ImgStart, ImgStop, LastMouseButton);
    if (!window || !TWorkingBitmap::Commit(*window, *bmp, Frm->GetBlendMode(), 100, false, false))
        FWasCanceled = true;
    Cancel();
}

void TToolLine::Cancel()
{
    TTool::Cancel();
    bmp.reset();
    Painter.Remove();
}

void TToolLine::Deactivate()
{
    bmp.reset();
    // The painter goes before the panel's FormDestroy, because its callback takes the pen from the
    // panel.
    Painter.Remove();
    Frm->FormDestroy();
    TTool::Deactivate();
}

void TToolLine::DrawShape(const TPoint& From, const TPoint& To, Qt::MouseButton Button)
{
    if (!bmp) {
        const TGPBitmap* image = GetImage();
        if (!image || image->IsNull())
            return;
        bmp = std::make_unique<TGPBitmap>(image->GetWidth(), image->GetHeight());
    }
    // Without a colour manager the line is opaque black.
    const uint32_t color = !ColorMngr                 ? 0xFF000000u
                           : Button == Qt::LeftButton ? ColorMngr->FGColor()
                                                      : ColorMngr->BGColor();
    // Filling with zero alpha removes the line of the previous preview; otherwise each step of the
    // drag would leave its line behind.
    bmp->Fill(0x00FFFFFFu);
    TGPGraphics graphics(*bmp);
    graphics.SetSmoothingMode(Setting && Setting->Antialiasing ? TSmoothingMode::SmoothingModeAntiAlias
                                                               : TSmoothingMode::SmoothingModeNone);
    graphics.DrawLine(Frm->CreatePen(color), float(From.X), float(From.Y), float(To.X), float(To.Y));
}

} // namespace velto
