/*
 * Measures a drag without changing the image. The press hooks PaintFinished to the selected canvas
 * and shows the start point; each move while pressed updates the readings and repaints, which
 * draws the line. The release goes through Cancel, so the line and the readings last only as long
 * as the button is held.
 */
#include "Tools/ToolRuler.h"

#include "Model/GDIUtils.h"
#include "Platform/GPGraphics.h"
#include "Tools/FormToolRuler.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/WindowManager.h"

#include <QLabel>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto {

namespace {

constexpr int Decimals = 2;

TfrmCanvas* Selected()
{
    return WinMngr ? WinMngr->Selected() : nullptr;
}

} // namespace

// The sizes and the length count both end pixels, hence the added 1. The angle is negated because
// Y grows downwards: a drag up to the right reads as positive. For DX = 3 and DY = 4 the width is
// 4, the height 5, the angle -53.13 degrees and the length 5 + 1 = 6.
TRulerValues RulerValues(int DX, int DY)
{
    const double angle = -std::atan2(double(DY), double(DX)) * 180.0 / std::numbers::pi;
    const double length = std::hypot(double(DX), double(DY));
    return {QString::number(DX + 1), QString::number(DY + 1),
            TNumericEdit::FormatRounded(angle, Decimals) + QChar(0x00B0),
            TNumericEdit::FormatRounded(length + 1, Decimals)};
}

TToolRuler::TToolRuler()
{
    FHasWidth = true;
    FHasAngle = true;
    FHasAnchor = true;
    FCanBeCanceled = false;
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actRuler");
    FCursor = 6;
    SetToolForm(CreateForm<TfrmToolRuler>());
}

TfrmToolRuler* TToolRuler::RulerForm() const
{
    return static_cast<TfrmToolRuler*>(ToolForm());
}

void TToolRuler::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseDown(Button, Shift, X, Y);
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->OnPaintFinished = [this](QObject*, TGPGraphics& Canvas) { PaintFinished(Canvas); };
    RulerForm()->lblX->setText(QString::number(ImgStart.X));
    RulerForm()->lblY->setText(QString::number(ImgStart.Y));
}

void TToolRuler::MouseMove(TShiftState Shift, int X, int Y)
{
    TTool::MouseMove(Shift, X, Y);
    if (!IsDown)
        return;
    const TRulerValues values = RulerValues(ImgStop.X - ImgStart.X, ImgStop.Y - ImgStart.Y);
    TfrmToolRuler& form = *RulerForm();
    form.lblW->setText(values.Width);
    form.lblH->setText(values.Height);
    form.lblA->setText(values.Angle);
    form.lblL->setText(values.Length);
    // Repaints at once instead of waiting for the event loop, so that the readings keep up with
    // the drag.
    form.repaint();
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->Repaint();
}

void TToolRuler::PaintFinished(TGPGraphics& Canvas)
{
    const TfrmCanvas* window = Selected();
    if (!window || !IsDown)
        return;
    // Half the size of a magnified pixel, which moves both ends from the pixel's corner to its
    // middle. A zoom of 800 gives 8 / 2 = 4; at 100 and below it is 1 / 2 = 0.
    const int h = std::max(1, window->imgCanvas->Image()->GetZoom() / 100) / 2;
    // The ends are kept in image pixels and converted at each paint, so the line fits the zoom and
    // scroll position of that moment.
    const TPoint za = GetCoordinate(ImgStart.X, ImgStart.Y);
    const TPoint zb = GetCoordinate(ImgStop.X, ImgStop.Y);
    const TPoint a = GetRealCoordinate(za.X, za.Y);
    const TPoint b = GetRealCoordinate(zb.X, zb.Y);
    GDI::XorLine(Canvas.Target(), a.X + h, a.Y + h, b.X + h, b.Y + h);
}

void TToolRuler::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseUp(Button, Shift, X, Y);
    Cancel();
}

void TToolRuler::Cancel()
{
    TTool::Cancel();
    if (TfrmCanvas* window = Selected()) {
        // The hook goes before the repaint, which thereby wipes the line off the canvas.
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
        window->imgCanvas->Image()->Repaint();
    }
    RulerForm()->Clear();
}

void TToolRuler::Deactivate()
{
    // Only the hook is removed here, with no repaint and no clearing of the readings; it holds a
    // pointer to this tool.
    if (TfrmCanvas* window = Selected())
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
    TTool::Deactivate();
}

} // namespace velto
