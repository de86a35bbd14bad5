/*
 * Lets the user bend a tone curve per channel and maps the target frames through the resulting
 * tables. Points is the source of truth: the mouse handlers edit it, CalculateCurve derives the
 * 256-entry table and the modified flag from it, and drawing and Apply read those. Any change to
 * Points must therefore be followed by a recalculation before the next drawing or preview, which
 * is the order CurveChanged keeps. Mouse edits touch only the channel chosen in the combo box,
 * while Reset covers all four.
 */
#include "Processing/Widgets/FormCurves.h"

#include "Model/GDIColors.h"
#include "Model/VTImage.h"
#include "Platform/GPBrush.h"
#include "Platform/GPPen.h"
#include "Processing/Adjustment.h"
#include "Processing/SplineInterpolator.h"
#include "Processing/Widgets/AdjustmentControls.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Workspace/GDIImage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// 255, the highest input, output and array index. Subtracting from it turns an output value into a
// row of the area and back, since rows count downward.
constexpr int Last = TfrmCurves::Side - 1;
// How near the pointer must be to a point to reach it.
constexpr int Reach = 2;

// The line colours of RGB, red, green and blue.
uint32_t ChannelColor(int Index)
{
    // The top byte 0x80 makes the lines half transparent, like the alpha of 128 in the default
    // case, so crossing curves stay visible.
    switch (Index) {
    case 1:
        return 0x80FF3C3Cu;
    case 2:
        return 0x801E9B1Eu;
    case 3:
        return 0x803C3CFFu;
    default:
        return TGDIColors::MakeColor(128, TGDIColors::BtnText());
    }
}

} // namespace

TfrmCurves::TfrmCurves(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmCurves"), parent)
{
    setWindowTitle(QStringLiteral("Curves"));
    QWidget* area = ContentArea();
    lblChannel = NewAdjustmentLabel(QStringLiteral("lblChannel"), QStringLiteral("Channel"), area);
    cmbChannel = new QComboBox(area);
    cmbChannel->setObjectName(QStringLiteral("cmbChannel"));
    cmbChannel->addItems(
        {QStringLiteral("RGB"), QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")});
    lblChannel->setBuddy(cmbChannel);
    imgCurves = new TGDIImage(area);
    imgCurves->setObjectName(QStringLiteral("imgCurves"));
    imgCurves->setFixedSize(Side, Side);
    // Without tracking, Qt reports moves only while a button is held, and the coordinates and the
    // point highlight would not follow the pointer.
    imgCurves->setMouseTracking(true);
    imgCurves->AllocateCanvas();
    lblCoord = NewAdjustmentLabel(QStringLiteral("lblCoord"), QString(), area);
    lblCoord->setMinimumWidth(90);
    btnReset = new QPushButton(QStringLiteral("Reset"), area);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnReset->setAutoDefault(false);
    auto* top = new QHBoxLayout;
    top->addWidget(lblChannel);
    top->addWidget(cmbChannel);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblCoord);
    bottom->addStretch();
    bottom->addWidget(btnReset);
    auto* layout = new QVBoxLayout(area);
    layout->addLayout(top);
    layout->addWidget(imgCurves, 0, Qt::AlignHCenter);
    layout->addLayout(bottom);
    for (QObject* component : std::initializer_list<QObject*>{lblChannel, cmbChannel, btnReset})
        Components().Add(component);
    connect(cmbChannel, &QComboBox::currentIndexChanged, this, [this] {
        // The index is -1 when the box has no selection; the clamp turns that into channel 0.
        // Switching channels changes no table, so a redraw is enough.
        FChannel = std::clamp(cmbChannel->currentIndex(), 0, Channels - 1);
        DrawCurves();
    });
    connect(btnReset, &QPushButton::clicked, this, [this] {
        Reset();
        DrawCurves();
        RefreshPreview();
    });
    imgCurves->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
        CurvesMouseDown(button, x, y);
    };
    imgCurves->OnMouseMove = [this](QObject*, Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
        CurvesMouseMove(x, y);
    };
    imgCurves->OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { CurvesMouseUp(); };
    imgCurves->OnMouseLeave = [this](QObject*) { CurvesMouseLeave(); };
    // Needed before first use: the zero-filled Points would otherwise mean a point with output 0
    // at every input.
    Reset();
    resize(300, 380);
}

void TfrmCurves::Reset()
{
    for (auto& points : Points) {
        points.fill(NoPoint);
        points[0] = 0;
        points[Last] = Last;
    }
    CalculateCurves();
}

void TfrmCurves::CalculateCurves()
{
    for (int c = 0; c < Channels; ++c)
        CalculateCurve(c);
}

// Rebuilds one table from its points. With only (0, 0) and (255, 255) the spline is a straight
// line and entry i becomes i.
void TfrmCurves::CalculateCurve(int Index)
{
    const auto& points = Points[size_t(Index)];
    TSplineInterpolator spline;
    for (int i = 0; i < Side; ++i)
        if (points[size_t(i)] != NoPoint)
            spline.Add(i, points[size_t(i)]);
    // The end points always exist, so the spline has two points at least; halves round
    // to even.
    TCurve& curve = Curves[size_t(Index)];
    // A spline can overshoot between its points, so the value is limited to 0 to 255 before it is
    // narrowed to a byte. An input without a result maps to itself.
    for (int i = 0; i < Side; ++i)
        curve[size_t(i)] = uint8_t(std::nearbyint(std::clamp(spline.Interpolate(i).value_or(i), 0.0, double(Last))));
    // Any third point sets the flag, even one on the diagonal such as (128, 128).
    IsCurveModified[size_t(Index)] = spline.Count() != 2 || points[0] != 0 || points[Last] != Last;
}

void TfrmCurves::showEvent(QShowEvent* event)
{
    TfrmPreviewBase::showEvent(event);
    RefreshPreview();
    DrawCurves();
}

void TfrmCurves::CurveChanged()
{
    // The table comes first because both the drawing and the preview read it.
    CalculateCurve(FChannel);
    DrawCurves();
    RefreshPreview();
}

// Takes an existing point out of its slot, then either starts a drag or leaves it removed. Only
// the input is compared, and the leftmost match wins: with points at 98 and 101, a press at 100
// takes 98.
void TfrmCurves::CurvesMouseDown(Qt::MouseButton Button, int X, int Y)
{
    const int x = std::clamp(X, 0, Last);
    auto& points = Points[size_t(FChannel)];
    // Forgets the last drag, or the first DragTo would write that drag's saved value back.
    OldPos = {-1, -1};
    for (int i = std::max(0, x - Reach); i <= std::min(Last, x + Reach); ++i)
        if (points[size_t(i)] != NoPoint) {
            // The end points are never taken out, which guarantees the spline its two points.
            if (i != 0 && i != Last)
                points[size_t(i)] = NoPoint;
            break;
        }
    if (Button == Qt::LeftButton) {
        FDragging = true;
        DragTo(X, Y);
    } else {
        CurveChanged();
    }
}

// Moves the dragged point while keeping the points it crosses. If slot 50 holds 60, dragging onto
// 50 saves (50, 60), and moving on to 51 puts 60 back. An empty slot gets NoPoint back, so the
// drag leaves no trail.
void TfrmCurves::DragTo(int X, int Y)
{
    const int x = std::clamp(X, 0, Last);
    const int y = std::clamp(Y, 0, Last);
    auto& points = Points[size_t(FChannel)];
    // The slot the drag passed over gets its own point back.
    if (OldPos.x() >= 0)
        points[size_t(OldPos.x())] = OldPos.y();
    // Must follow the restore: in a purely vertical move x is the same slot, and saving first
    // would record the dragged value as the original.
    OldPos = {x, points[size_t(x)]};
    points[size_t(x)] = Last - y;
    FSelectedPoint = x;
    CurveChanged();
}

void TfrmCurves::CurvesMouseMove(int X, int Y)
{
    if (FDragging) {
        DragTo(X, Y);
        return;
    }
    const int x = std::clamp(X, 0, Last);
    const int value = Last - std::clamp(Y, 0, Last);
    lblCoord->setText(QStringLiteral("(%1, %2)").arg(x).arg(value));
    const auto& points = Points[size_t(FChannel)];
    // Unlike a press, the highlight needs the pointer near the point in output as well as input.
    FSelectedPoint = NoPoint;
    for (int i = std::max(0, x - Reach); i <= std::min(Last, x + Reach); ++i)
        if (points[size_t(i)] != NoPoint && std::abs(points[size_t(i)] - value) <= Reach) {
            FSelectedPoint = i;
            break;
        }
    DrawCurves();
}

void TfrmCurves::CurvesMouseUp()
{
    FDragging = false;
}

void TfrmCurves::CurvesMouseLeave()
{
    lblCoord->clear();
    FSelectedPoint = NoPoint;
    DrawCurves();
}

void TfrmCurves::DrawCurve(TGPGraphics& Canvas, int Index, uint32_t Color, float Width) const
{
    std::vector<TGPPointF> line;
    line.reserve(Side);
    const TCurve& curve = Curves[size_t(Index)];
    for (int i = 0; i < Side; ++i)
        line.push_back({float(i), float(Last - curve[size_t(i)])});
    TGPPen pen(Color, Width);
    pen.SetLineJoin(TLineJoin::LineJoinRound);
    Canvas.DrawLines(pen, line);
}

void TfrmCurves::DrawCurves()
{
    TGPGraphics* canvas = imgCurves->GetCanvas();
    if (!canvas)
        return;
    canvas->ResetClip();
    // The background is painted on the first drawing and copied afterwards.
    if (FBackground.IsNull()) {
        FBackground = TGPBitmap(Side, Side);
        TGPGraphics background(FBackground);
        background.Clear(TGDIColors::Window());
        background.SetSmoothingMode(TSmoothingMode::SmoothingModeAntiAlias);
        TGPPen grid(TGDIColors::BtnShadow());
        grid.SetDashPattern({3, 1});
        background.DrawLine(grid, 0, Last, Last, 0);
        for (const float at : {64.0f, 128.0f, 192.0f}) {
            background.DrawLine(grid, at, 0, at, Last);
            background.DrawLine(grid, 0, at, Last, at);
        }
    }
    // Source copy overwrites the previous drawing completely; the half-transparent curves then
    // need source over to blend with the grid.
    canvas->SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
    canvas->DrawImage(FBackground, 0, 0);
    canvas->SetCompositingMode(TCompositingMode::CompositingModeSourceOver);
    canvas->SetSmoothingMode(TSmoothingMode::SmoothingModeAntiAlias);
    // The RGB view also shows the changed colour curves, thinner and underneath its own line.
    if (FChannel == 0)
        for (int c = 1; c < Channels; ++c)
            if (IsCurveModified[size_t(c)])
                DrawCurve(*canvas, c, ChannelColor(c), 1);
    const uint32_t color = ChannelColor(FChannel);
    DrawCurve(*canvas, FChannel, color, 2);
    canvas->SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    const uint32_t opaque = TGDIColors::MakeOpaque(color);
    const TGPSolidBrush fill(opaque);
    const TGPSolidBrush selected(TGDIColors::Window());
    const TGPPen outline(opaque);
    const auto& points = Points[size_t(FChannel)];
    for (int i = 0; i < Side; ++i) {
        if (points[size_t(i)] == NoPoint)
            continue;
        // Centres a five-pixel square on the point: input 100 covers columns 98 to 102.
        const float x = float(i - 2), y = float(Last - points[size_t(i)] - 2);
        canvas->FillRectangle(i == FSelectedPoint ? selected : fill, {x, y, 5, 5});
        canvas->DrawRectangle(outline, {x, y, 4, 4});
    }
    imgCurves->Repaint();
}

void TfrmCurves::Apply(bool Preview)
{
    // Frames are visited only if some curve is modified, but the redraw below always runs, so a
    // return to the identity shows too.
    const bool colours = IsCurveModified[1] || IsCurveModified[2] || IsCurveModified[3];
    const bool rgb = IsCurveModified[0];
    if (colours || rgb)
        ForEachTarget(Preview, [&](TVTImage& frame, const TGPBitmap* mask) {
            if (colours)
                TAdjustment::CurvesChannel(frame.FBitmap, mask, Curves[1], Curves[2], Curves[3]);
            if (rgb)
                TAdjustment::CurvesChannel(frame.FBitmap, mask, Curves[0], Curves[0], Curves[0]);
        });
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
