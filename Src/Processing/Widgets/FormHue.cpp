/*
 * Adjusts hue, saturation and brightness over all hues, over a range set by two draggable markers,
 * or by colorizing. A change of slider, method or marker ends in ValuesChanged, which redraws both
 * colour bars and refreshes the preview; Apply reads the same controls afresh. The upper bar shows
 * the plain spectrum and the lower one what the settings make of it. The range is stored nowhere
 * but in the markers' positions, which RangeHue turns into degrees, with cyan at the left end and
 * red in the middle.
 */
#include "Processing/Widgets/FormHue.h"

#include "Model/GDIColors.h"
#include "Model/VTImage.h"
#include "Platform/GPBrush.h"
#include "Platform/GPPen.h"
#include "Processing/Adjustment.h"
#include "Processing/PixelOPUnary.h"
#include "Processing/Widgets/AdjustmentControls.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Workspace/GDIImage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

namespace {

constexpr int OldBarTop = 4;
// The bars are stacked with a gap of 6 and margins of 4. A bar height of 20 would put the lower
// bar at 30 and make the container 54 high.
constexpr int NewBarTop = OldBarTop + TfrmHue::BarHeight + 6;
constexpr int ContainerHeight = NewBarTop + TfrmHue::BarHeight + 4;
constexpr int DefaultStart = 138;
constexpr int DefaultEnd = 277;

// Adds full opacity to a 0xRRGGBB value: 0x00FFFF becomes 0xFF00FFFF. Without it the alpha would
// be 0 and the colour invisible.
uint32_t Rgb(uint32_t rgb)
{
    return 0xFF000000u | rgb;
}

} // namespace

// ---------------------------------------------------------------- THueRangeMarker

THueRangeMarker::THueRangeMarker(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::SizeHorCursor);
}

void THueRangeMarker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Remembers that the drag began with the left button on this marker, so that moves with
    // another button held are ignored. The position is passed in global coordinates because the
    // marker itself moves during the drag, which would shift local ones.
    FDown = true;
    if (OnPress)
        OnPress(this, event->globalPosition().toPoint());
}

void THueRangeMarker::mouseMoveEvent(QMouseEvent* event)
{
    if (FDown && OnMove)
        OnMove(this, event->globalPosition().toPoint());
}

void THueRangeMarker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !FDown)
        return;
    FDown = false;
    if (OnRelease)
        OnRelease(this);
}

void THueRangeMarker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The outline is what remains of the first fill after the second one, inset by one pixel on
    // each side.
    painter.fillRect(rect(), QColor::fromRgba(TGDIColors::BtnText()));
    painter.fillRect(rect().adjusted(1, 1, -1, -1), QColor::fromRgba(TGDIColors::BtnHighlight()));
}

// ---------------------------------------------------------------- TfrmHue

TfrmHue::TfrmHue(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmHue"), parent)
{
    setWindowTitle(QStringLiteral("Hue and Saturation"));
    QWidget* area = ContentArea();
    lblHue = NewAdjustmentLabel(QStringLiteral("lblHue"), QStringLiteral("Hue"), area);
    lblSat = NewAdjustmentLabel(QStringLiteral("lblSat"), QStringLiteral("Saturation"), area);
    lblBright = NewAdjustmentLabel(QStringLiteral("lblBright"), QStringLiteral("Brightness"), area);
    barHue = NewAdjustmentSlider(QStringLiteral("barHue"), -180, 180, area);
    barSat = NewAdjustmentSlider(QStringLiteral("barSat"), -100, 100, area);
    barBright = NewAdjustmentSlider(QStringLiteral("barBright"), -100, 100, area);
    grpMethod = new QGroupBox(QStringLiteral(" Method "), area);
    grpMethod->setObjectName(QStringLiteral("grpMethod"));
    rbMaster = new QRadioButton(QStringLiteral("Master"), grpMethod);
    rbMaster->setObjectName(QStringLiteral("rbMaster"));
    rbRange = new QRadioButton(QStringLiteral("Range"), grpMethod);
    rbRange->setObjectName(QStringLiteral("rbRange"));
    rbColorize = new QRadioButton(QStringLiteral("Colorize"), grpMethod);
    rbColorize->setObjectName(QStringLiteral("rbColorize"));
    // Checked before the toggled signals are connected, so ModeChanged does not run while the
    // markers and bars do not exist yet.
    rbMaster->setChecked(true);
    auto* methods = new QVBoxLayout(grpMethod);
    for (QRadioButton* button : {rbMaster, rbRange, rbColorize})
        methods->addWidget(button);

    pnlContainer = new QWidget(area);
    pnlContainer->setObjectName(QStringLiteral("pnlContainer"));
    pnlContainer->setFixedSize(ContainerWidth, ContainerHeight);
    // A marker's centre stands over the bar column of its left edge.
    imgOld = new TGDIImage(pnlContainer);
    imgOld->setObjectName(QStringLiteral("imgOld"));
    imgOld->setGeometry(MarkerWidth / 2, OldBarTop, BarWidth, BarHeight);
    imgNew = new TGDIImage(pnlContainer);
    imgNew->setObjectName(QStringLiteral("imgNew"));
    imgNew->setGeometry(MarkerWidth / 2, NewBarTop, BarWidth, BarHeight);
    for (TGDIImage* bar : {imgOld, imgNew}) {
        // Mouse events pass through the bars, which are there only to be looked at; dragging
        // belongs to the markers.
        bar->setAttribute(Qt::WA_TransparentForMouseEvents);
        bar->AllocateCanvas();
    }
    // Created after the bars so that the markers are stacked above them.
    pnlStart = new THueRangeMarker(pnlContainer);
    pnlStart->setObjectName(QStringLiteral("pnlStart"));
    pnlStart->setGeometry(DefaultStart, 0, MarkerWidth, ContainerHeight);
    pnlEnd = new THueRangeMarker(pnlContainer);
    pnlEnd->setObjectName(QStringLiteral("pnlEnd"));
    pnlEnd->setGeometry(DefaultEnd, 0, MarkerWidth, ContainerHeight);
    for (THueRangeMarker* marker : {pnlStart, pnlEnd}) {
        marker->OnPress = [this](THueRangeMarker* m, QPoint global) { MarkerPress(m, global); };
        marker->OnMove = [this](THueRangeMarker* m, QPoint global) { MarkerMove(m, global); };
        // Master is the initial method, so the markers start hidden; ModeChanged shows them for
        // Range.
        marker->hide();
    }

    auto* grid = new QGridLayout;
    grid->addWidget(lblHue, 0, 0);
    grid->addWidget(barHue, 0, 1);
    grid->addWidget(lblSat, 1, 0);
    grid->addWidget(barSat, 1, 1);
    grid->addWidget(lblBright, 2, 0);
    grid->addWidget(barBright, 2, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(grid);
    top->addWidget(grpMethod);
    auto* layout = new QVBoxLayout(area);
    layout->addLayout(top);
    layout->addWidget(pnlContainer, 0, Qt::AlignHCenter);
    layout->addStretch();
    for (QObject* component :
         std::initializer_list<QObject*>{lblHue, lblSat, lblBright, grpMethod, rbMaster, rbRange, rbColorize})
        Components().Add(component);
    for (TGDITrackBarEdit* bar : {barHue, barSat, barBright})
        bar->OnChange = [this](QObject*) { ValuesChanged(); };
    for (QRadioButton* button : {rbMaster, rbRange, rbColorize})
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            // Switching the method toggles two buttons, one off and one on. Reacting only to the
            // one going on updates the form once.
            if (on)
                ModeChanged();
        });
    resize(480, 250);
}

void TfrmHue::showEvent(QShowEvent* event)
{
    TfrmPreviewBase::showEvent(event);
    // The constructor only allocates the canvases, so the bars are drawn when the form is shown.
    DrawBars();
}

int TfrmHue::RangeHue(const QWidget* Marker) const
{
    // Multiplies before dividing, as the integer quotient would otherwise be 0 almost everywhere.
    // The 180 matches the bar, which begins at cyan. On a bar 360 wide, x = 0 gives 180, x = 138
    // gives 137 + 180 = 317, and x = 277 gives 276 + 180 = 456, which wraps to 96.
    return (Marker->x() * 359 / imgOld->width() + 180) % 360;
}

int TfrmHue::RangeStart() const
{
    return RangeHue(pnlStart);
}

int TfrmHue::RangeStop() const
{
    return RangeHue(pnlEnd);
}

void TfrmHue::ValuesChanged()
{
    DrawBars();
    RefreshPreview();
}

void TfrmHue::ModeChanged()
{
    // Only Range uses the markers. They keep their positions while hidden, so the range is still
    // there on return.
    const bool range = rbRange->isChecked();
    pnlStart->setVisible(range);
    pnlEnd->setVisible(range);
    ValuesChanged();
}

void TfrmHue::MarkerPress(THueRangeMarker* Marker, QPoint Global)
{
    // The move is measured from this point and this left edge, so the marker does not jump to the
    // pointer when it is gripped off its centre.
    FDragStart = Global;
    FDragLeft = Marker->x();
    // The markers can overlap; the one last pressed comes to the top.
    Marker->raise();
}

void TfrmHue::MarkerMove(THueRangeMarker* Marker, QPoint Global)
{
    // With the marker at 138 and a press at global x 500, moving to 530 gives 168. The clamp keeps
    // the whole marker inside the container. Start may be dragged past end, which makes the range
    // wrap round.
    const int left = std::clamp(FDragLeft + Global.x() - FDragStart.x(), 0, ContainerWidth - MarkerWidth);
    // Vertical moves and moves beyond the clamp change nothing, so the redraw and preview are
    // spared.
    if (left == Marker->x())
        return;
    Marker->move(left, 0);
    ValuesChanged();
}

void TfrmHue::DrawBars()
{
    DrawOldBar();
    DrawNewBar();
}

void TfrmHue::DrawOldBar()
{
    TGPGraphics* canvas = imgOld->GetCanvas();
    if (!canvas)
        return;
    const float w = float(imgOld->width()), h = float(imgOld->height());
    // The two end colours are placeholders, replaced by the seven stops set next: a full turn of
    // the colour circle in steps of a sixth, from cyan through red in the middle back to cyan.
    TGPLinearGradientBrush brush({0, 0}, {w, 0}, Rgb(0x00FFFF), Rgb(0x00FFFF));
    brush.SetInterpolationColors(
        {Rgb(0x00FFFF), Rgb(0x0000FF), Rgb(0xFF00FF), Rgb(0xFF0000), Rgb(0xFFFF00), Rgb(0x00FF00), Rgb(0x00FFFF)},
        {0.0f, 1.0f / 6, 2.0f / 6, 0.5f, 4.0f / 6, 5.0f / 6, 1.0f});
    canvas->ResetClip();
    canvas->Clear(TGDIColors::BtnFace());
    canvas->FillRectangle(brush, {0, 0, w, h});
    // Shading goes over the spectrum but under the frame, so the frame keeps its colour. The frame
    // is one pixel smaller so that its right and bottom lines fall inside the bar.
    ShadeOutside(*imgOld);
    canvas->DrawRectangle(TGPPen(TGDIColors::BtnShadow()), {0, 0, w - 1, h - 1});
    imgOld->Repaint();
}

void TfrmHue::DrawNewBar()
{
    TGPGraphics* canvas = imgNew->GetCanvas();
    if (!canvas)
        return;
    const int width = imgNew->width();
    const float w = float(width), h = float(imgNew->height());
    canvas->ResetClip();
    canvas->Clear(TGDIColors::BtnFace());
    THuePixelOp op;
    op.SetAddSat(barSat->GetPosition());
    op.SetAddBri(barBright->GetPosition());
    // Runs one colour through the operation with the current slider values. Apply changes the
    // channels in place, so they are split into ints first and packed again as an opaque colour
    // afterwards.
    auto changed = [&op](uint32_t rgb) {
        int a = 255, r = int(rgb >> 16 & 255), g = int(rgb >> 8 & 255), b = int(rgb & 255);
        op.Apply(a, r, g, b);
        return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    };
    if (rbColorize->isChecked()) {
        // The hue goes into the operation only here. One colour fills the whole bar, since
        // colorizing gives every hue the same one. In the other methods the hue shift is shown by
        // moving the gradient instead.
        op.SetAddHue(barHue->GetPosition());
        canvas->FillRectangle(TGPSolidBrush(changed(0x00FFFF)), {0, 0, w, h});
    } else {
        // Two turns of the circle starting at red, closed by a last red: 13 stops, one twelfth
        // apart. Drawn over twice the bar width, one turn takes exactly one width.
        static const uint32_t spectrum[] = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFF0000,
                                            0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFF0000};
        std::vector<uint32_t> colors;
        std::vector<float> positions;
        for (int k = 0; k <= 12; ++k) {
            colors.push_back(changed(spectrum[k]));
            positions.push_back(float(k) / 12);
        }
        // The spectrum repeats after one bar width, so equal shifts (+180 and -180) draw
        // from the same place.
        int left = width * (-barHue->GetPosition() - 180) / 360;
        // On a bar 360 wide, hue 0 gives -180, so column 0 lies half a turn after red, at cyan, as
        // in the upper bar. Hue 90 gives -270 and column 0 shows hue 270, which is 180 + 90. Hue
        // 180 gives -360, reduced to 0. With left above -width and at most 0, the two turns always
        // cover the bar.
        left %= width;
        if (left > 0)
            left -= width;
        TGPLinearGradientBrush brush({float(left), 0}, {float(left + 2 * width), 0}, colors.front(), colors.back());
        brush.SetInterpolationColors(colors, positions);
        canvas->FillRectangle(brush, {float(left), 0, 2 * w, h});
    }
    ShadeOutside(*imgNew);
    canvas->DrawRectangle(TGPPen(TGDIColors::BtnShadow()), {0, 0, w - 1, h - 1});
    imgNew->Repaint();
}

void TfrmHue::ShadeOutside(TGDIImage& Bar) const
{
    // Master and Colorize act on all hues, so nothing is shaded. For Range the canvas must exist,
    // which both callers check first.
    if (!rbRange->isChecked())
        return;
    TGPGraphics& canvas = *Bar.GetCanvas();
    // Black at about half opacity, so the excluded hues stay recognisable.
    const TGPSolidBrush shade(0x80000000u);
    const float h = float(Bar.height());
    const float start = float(pnlStart->x()), stop = float(pnlEnd->x());
    const float right = float(ContainerWidth);
    // With the markers at 138 and 277, columns 0 to 137 and those from 278 on are darkened. With
    // start at 300 and stop at 100 the range runs over the bar's end, so only the part between,
    // columns 101 to 299, is darkened.
    if (start < stop) {
        canvas.FillRectangle(shade, {0, 0, start, h});
        canvas.FillRectangle(shade, {stop + 1, 0, right - stop - 1, h});
    } else if (start > stop + 1) {
        canvas.FillRectangle(shade, {stop + 1, 0, start - stop - 1, h});
    }
}

void TfrmHue::Apply(bool Preview)
{
    const int hue = barHue->GetPosition();
    const int saturation = barSat->GetPosition();
    const int brightness = barBright->GetPosition();
    // Colorize takes no range, so the markers have no effect on it.
    if (rbColorize->isChecked()) {
        ForEachTarget(Preview, [=](TVTImage& frame, const TGPBitmap* mask) {
            TAdjustment::Colorize(frame.FBitmap, mask, hue, saturation, brightness);
        });
    } else {
        const bool range = rbRange->isChecked();
        // Without Range the limits 0 and 359 take in the whole circle. With it, start can be
        // larger than stop, such as 317 and 96 for a range across red, and both are passed on as
        // they are.
        const int start = range ? RangeStart() : 0;
        const int stop = range ? RangeStop() : 359;
        ForEachTarget(Preview, [=](TVTImage& frame, const TGPBitmap* mask) {
            TAdjustment::Hue(frame.FBitmap, mask, hue, saturation, brightness, start, stop);
        });
    }
    // Comes once after all targets have been processed, not once for each frame.
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
