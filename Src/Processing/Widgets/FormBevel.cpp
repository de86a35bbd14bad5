/*
 * Lets the user set a bevel's angle, size, elevation, softness, colours and opacities, and applies
 * it to the target frames. The controls are filled from FSetting when the dialog is first shown
 * and written back when it is destroyed; FActivated marks the time between and holds back previews
 * before it. A control's change leads through ControlChanged to RefreshPreview, and Apply reads
 * the controls and does the work. For a large target with the preview on, FOptimized makes the
 * sliders and the angle wheel wait until a movement ends.
 */
#include "Processing/Widgets/FormBevel.h"

#include "Model/GDIColors.h"
#include "Model/VTImage.h"
#include "Platform/GPBrush.h"
#include "Platform/GPGraphics.h"
#include "Platform/GPPen.h"
#include "Processing/Adjustment.h"
#include "Processing/Widgets/AlphaDialogParts.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/NumericEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace velto {

using namespace AlphaDialogParts;

TfrmBevel::TfrmBevel(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmBevel"), parent)
{
    setWindowTitle(QStringLiteral("Bevel"));
    QWidget* area = ContentArea();
    lblAngle = NewLabel(Components(), QStringLiteral("lblAngle"), QStringLiteral("Angle"), area);
    edtAngle = new TNumericEdit(area);
    edtAngle->setObjectName(QStringLiteral("edtAngle"));
    edtAngle->SetMax(180);
    edtAngle->SetMin(-180);
    edtAngle->SetInteger(0);
    edtAngle->setFixedWidth(50);
    lblAngle->setBuddy(edtAngle);
    lblDegree = NewLabel(Components(), QStringLiteral("lblDegree"), QString::fromUtf8("\xC2\xB0"), area);
    imgAngle = new TGDIImage(area);
    imgAngle->setObjectName(QStringLiteral("imgAngle"));
    imgAngle->setFixedSize(WheelSize, WheelSize);
    lblSize = NewLabel(Components(), QStringLiteral("lblSize"), QStringLiteral("Size"), area);
    barSize = NewBar(QStringLiteral("barSize"), 0, 50, area);
    lblElevation = NewLabel(Components(), QStringLiteral("lblElevation"), QStringLiteral("Elevation"), area);
    barElevation = NewBar(QStringLiteral("barElevation"), 0, 90, area);
    lblSoften = NewLabel(Components(), QStringLiteral("lblSoften"), QStringLiteral("Soften"), area);
    barSoften = NewBar(QStringLiteral("barSoften"), 0, 10, area);
    lblHighOpac = NewLabel(Components(), QStringLiteral("lblHighOpac"), QStringLiteral("Highlight Opacity"), area);
    barHighOpac = NewBar(QStringLiteral("barHighOpac"), 0, 100, area);
    lblShadOpac = NewLabel(Components(), QStringLiteral("lblShadOpac"), QStringLiteral("Shadow Opacity"), area);
    barShadOpac = NewBar(QStringLiteral("barShadOpac"), 0, 100, area);
    colHighlight = new TGDIColor(area);
    colHighlight->setObjectName(QStringLiteral("colHighlight"));
    colHighlight->setToolTip(QStringLiteral("Highlight Color"));
    colShadow = new TGDIColor(area);
    colShadow->setObjectName(QStringLiteral("colShadow"));
    colShadow->setToolTip(QStringLiteral("Shadow Color"));
    Components().Add(colHighlight);
    Components().Add(colShadow);

    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(edtAngle);
    angleRow->addWidget(lblDegree);
    angleRow->addSpacing(10);
    angleRow->addWidget(imgAngle);
    angleRow->addStretch();
    auto* grid = new QGridLayout(area);
    grid->addWidget(lblAngle, 0, 0);
    grid->addLayout(angleRow, 0, 1);
    int row = 1;
    for (auto [label, bar] :
         {std::pair{lblSize, barSize}, std::pair{lblElevation, barElevation}, std::pair{lblSoften, barSoften},
          std::pair{lblHighOpac, barHighOpac}, std::pair{lblShadOpac, barShadOpac}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(bar, row, 1);
        label->setBuddy(bar->Edit());
        // Changes made before the first show get no further than ControlChanged, which ignores
        // them until FActivated is set.
        bar->OnChange = [this](QObject*) { ControlChanged(); };
        ++row;
    }
    // The swatches go into rows 4 and 5, beside the highlight and shadow opacity sliders. Adding
    // or moving a slider above means changing these numbers too.
    for (auto [swatch, at] : {std::pair{colHighlight, 4}, std::pair{colShadow, 5}}) {
        swatch->setFixedSize(24, 20);
        grid->addWidget(swatch, at, 2);
        // The handler outlives this loop pass, so it captures a copy of the pointer, which stays
        // valid as long as the swatch.
        TGDIColor* target = swatch;
        swatch->OnClick = [this, target](QObject*) { ColorClick(*target); };
    }
    grid->setColumnStretch(3, 1);

    edtAngle->OnChange = [this](QObject*) { AngleChanged(); };
    imgAngle->OnCanvasResized = [this](QObject*) { DrawWheel(); };
    imgAngle->OnMouseDown = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        if (Button != Qt::LeftButton)
            return;
        FDragging = true;
        // Dragging just writes the number box; its OnChange then redraws the wheel and, where
        // allowed, the preview.
        edtAngle->SetInteger(AngleAt(X, Y));
    };
    imgAngle->OnMouseMove = [this](QObject*, Qt::MouseButtons, Qt::KeyboardModifiers, int X, int Y) {
        if (FDragging)
            edtAngle->SetInteger(AngleAt(X, Y));
    };
    imgAngle->OnMouseUp = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
        if (Button != Qt::LeftButton || !FDragging)
            return;
        FDragging = false;
        // The preview held back by AngleChanged during the drag is made up for here, once. Without
        // FOptimized it has already followed the drag.
        if (FOptimized)
            ControlChanged();
    };
    resize(430, 270);
}

TfrmBevel::~TfrmBevel()
{
    // A dialog that was not shown still has its construction values, which would overwrite the
    // stored settings. Once it was shown, the values are kept however it was closed.
    if (!FActivated)
        return;
    FSetting.Angle = edtAngle->GetInteger();
    FSetting.Size = barSize->GetPosition();
    FSetting.Elevation = barElevation->GetPosition();
    FSetting.Soften = barSoften->GetPosition();
    FSetting.HighlightOpac = barHighOpac->GetPosition();
    FSetting.ShadowOpac = barShadOpac->GetPosition();
    FSetting.HighlightColor = colHighlight->ColorARGB();
    FSetting.ShadowColor = colShadow->ColorARGB();
}

// Screen Y grows downwards, so the sign is turned to make angles run counter-clockwise. A point
// right of the centre gives 0, one straight above 90, one below -90 and one to the left -180. The
// result stays within the number box's -180 to 180.
int TfrmBevel::AngleAt(int X, int Y)
{
    const double c = WheelSize / 2;
    const double degrees = -std::atan2(Y - c, X - c) * 180.0 / std::numbers::pi;
    return int(std::nearbyint(degrees));
}

void TfrmBevel::FormCreate()
{
    TfrmPreviewBase::FormCreate();
    // Comes after the base step so that the preview box is read in the state that step leaves it
    // in.
    SetOptimization();
}

void TfrmBevel::cbPreviewClick()
{
    // The update mode follows the new tick before the base class reacts to the click.
    SetOptimization();
    TfrmPreviewBase::cbPreviewClick();
}

void TfrmBevel::SetOptimization()
{
    FOptimized = cbPreview->isChecked() && LargeTarget(LargeSide);
    // This covers the sliders; the angle wheel is held back by the same flag in AngleChanged and
    // in the mouse-up handler.
    for (TGDITrackBarEdit* bar : {barSize, barElevation, barSoften, barHighOpac, barShadOpac})
        bar->SetContinousUpdate(!FOptimized);
}

void TfrmBevel::showEvent(QShowEvent* event)
{
    TfrmPreviewBase::showEvent(event);
    if (FActivated)
        return;
    // What the settings file holds is brought into each control's range.
    edtAngle->SetInteger(std::clamp<int>(FSetting.Angle, -180, 180));
    barSize->SetPosition(FSetting.Size);
    barElevation->SetPosition(FSetting.Elevation);
    barSoften->SetPosition(FSetting.Soften);
    barHighOpac->SetPosition(FSetting.HighlightOpac);
    barShadOpac->SetPosition(FSetting.ShadowOpac);
    // The alpha byte is forced to full, since the strength is set by the opacity sliders and not
    // by the colour.
    colHighlight->SetColorARGB(FSetting.HighlightColor | 0xFF000000u);
    colShadow->SetColorARGB(FSetting.ShadowColor | 0xFF000000u);
    // Set after the controls are filled, so that loading them does not start a preview per
    // control. The wheel and the preview are then brought up to date once.
    FActivated = true;
    DrawWheel();
    RefreshPreview();
}

void TfrmBevel::ControlChanged()
{
    if (FActivated)
        RefreshPreview();
}

void TfrmBevel::AngleChanged()
{
    // The wheel follows the number at once, even while the preview waits for the end of a drag.
    DrawWheel();
    if (!(FDragging && FOptimized))
        ControlChanged();
}

void TfrmBevel::DrawWheel()
{
    imgAngle->AllocateCanvas();
    TGPGraphics* canvas = imgAngle->GetCanvas();
    if (!canvas)
        return;
    canvas->SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    canvas->Clear(TGDIColors::BtnFace());
    const float size = float(WheelSize);
    canvas->FillEllipse(TGPSolidBrush(TGDIColors::Window()), {0, 0, size, size});
    canvas->DrawEllipse(TGPPen(TGDIColors::BtnShadow()), {0, 0, size - 1, size - 1});
    canvas->DrawEllipse(TGPPen(TGDIColors::BtnText()), {19, 19, 2, 2});
    canvas->SetSmoothingMode(TSmoothingMode::SmoothingModeAntiAlias);
    // Taking the angle from 360 undoes the downward Y axis, matching AngleAt: 90 becomes 270
    // degrees, whose cosine is 0 and sine -1, so the line points straight up from the centre.
    const double a = (360 - edtAngle->GetInteger()) * std::numbers::pi / 180.0;
    const float c = size / 2;
    canvas->DrawLine(TGPPen(TGDIColors::BtnText()), c, c, c + float(c * std::cos(a)), c + float(c * std::sin(a)));
    imgAngle->Repaint();
}

void TfrmBevel::ColorClick(TGDIColor& Swatch)
{
    uint32_t color = Swatch.ColorARGB();
    // A cancelled question leaves the swatch and the preview as they were.
    if (!AskOpaqueColor(color))
        return;
    Swatch.SetColorARGB(color);
    ControlChanged();
}

void TfrmBevel::Apply(bool Preview)
{
    if (!FActivated)
        return;
    // The optional lets the busy cursor depend on FOptimized and yet last to the end of the
    // method, through the redraw.
    std::optional<TBusyCursor> busy;
    if (FOptimized)
        busy.emplace();
    // The controls are read once before the loop, so all target frames get the same values.
    const int angle = edtAngle->GetInteger(), size = barSize->GetPosition();
    const int elevation = barElevation->GetPosition(), soften = barSoften->GetPosition();
    const uint32_t highlight = colHighlight->ColorARGB() | 0xFF000000u;
    const uint32_t shadow = colShadow->ColorARGB() | 0xFF000000u;
    const int highOpac = barHighOpac->GetPosition(), shadOpac = barShadOpac->GetPosition();
    ForEachTarget(Preview, [&](TVTImage& frame, const TGPBitmap* mask) {
        TAdjustment::Bevel(frame.FBitmap, mask, angle, size, elevation, soften, highlight, shadow, highOpac, shadOpac);
    });
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
