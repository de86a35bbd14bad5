/*
 * Draws and runs the marker bars: a gradient editor with a variable number of stops, and level
 * sliders with two or three markers. The markers are child widgets that ignore the mouse; the
 * owning bar finds the one under a press, remembers it in FDragged and moves it until the buttons
 * are released. In the gradient editor the order of Thumbs is the order of the stops, so a moved
 * marker is followed by SortThumbs and then RefreshGradient, which paints the preview from the
 * list. Buffer and OldPt carry a drag from one mouse event to the next.
 */
#include "Processing/Widgets/GDIGradient.h"

#include "Model/Convert.h"
#include "Model/GDIColors.h"
#include "Platform/GPBrush.h"
#include "Platform/GPPen.h"
#include "Workspace/ControlDrawing.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// With BarLeft on both sides this makes the control 400 pixels wide. A marker at the last column,
// 389, then covers x = 389 to 399 and just fits.
constexpr int DefaultBarWidth = 390;
// How far a dragged marker may leave the bar before it hides.
constexpr int HideDistanceY = 10;
constexpr int HideDistanceX = 20;

QColor ToQColor(uint32_t argb)
{
    // fromRgba keeps the alpha byte, which the QColor constructor taking the same number would
    // drop.
    return QColor::fromRgba(argb);
}

} // namespace

// ---------------------------------------------------------------- TGDIThumb

TGDIThumb::TGDIThumb(QWidget* parent) : TGDIImage(parent)
{
    resize(ThumbWidth, ThumbHeight);
    // The bar control takes every press, so a dragged marker keeps the pointer.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // DrawThumb does nothing without a back buffer, so this lets the setters draw before the
    // marker is first shown.
    AllocateCanvas();
}

void TGDIThumb::SetColor(uint32_t Value)
{
    FColor = Value;
    DrawThumb();
}

void TGDIThumb::SetIsSelected(bool Value)
{
    FIsSelected = Value;
    DrawThumb();
}

void TGDIThumb::SetColorType(Gradient::TColorType Value)
{
    FColorType = Value;
    DrawThumb();
}

void TGDIThumb::SetSelectedColor(uint32_t Value)
{
    FSelectedColor = Value;
    DrawThumb();
}

void TGDIThumb::CanvasResized()
{
    DrawThumb();
}

// At 11 x 15 pixels the tip is at x = 5 and the shoulders at y = 5. The whole rectangle is filled
// first, then the two upper corners are cut off, and the two outlines go on top.
void TGDIThumb::DrawThumb()
{
    if (!FBitmap || !FCanvas)
        return;
    TGPGraphics& canvas = *FCanvas;
    const int w = FBitmap->GetWidth();
    const int h = FBitmap->GetHeight();
    const int tip = w / 2;
    const int shoulder = h / 3;
    canvas.ResetClip();
    canvas.Clear(0);
    // Source copy replaces pixels instead of blending, so a half-transparent stop colour is stored
    // with its alpha and the corners are fully overwritten.
    canvas.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
    if (FColorType == ctCustom) {
        FillPixelRect(canvas, FColor, 0, 0, w, h);
    } else {
        const uint32_t grey = 0xFF808080u;
        FillPixelRect(canvas, 0xFFFFFFFFu, 0, 0, w, h);
        // The black square tells the two types apart: it is the upper left one for a foreground
        // stop and the lower right one for a background stop.
        FillPixelRect(canvas, FColorType == ctForeground ? 0xFF000000u : grey, 2, 5, 4, 4);
        FillPixelRect(canvas, FColorType == ctForeground ? grey : 0xFF000000u, 5, 9, 4, 4);
    }
    // The corners above the shoulders take the panel's colour, so the marker points up.
    const TGPSolidBrush face(TGDIColors::BtnFace());
    canvas.FillPolygon(face, {{0, 0}, {float(tip), 0}, {0, float(shoulder)}});
    canvas.FillPolygon(face, {{float(tip), 0}, {float(w), 0}, {float(w), float(shoulder)}});
    canvas.SetCompositingMode(TCompositingMode::CompositingModeSourceOver);
    // FSelectedColor has no alpha of its own, so it is made opaque here.
    const uint32_t outer = FIsSelected ? TGDIColors::MakeColorFromTColor(255, FSelectedColor) : TGDIColors::BtnShadow();
    const uint32_t inner = FIsSelected ? TGDIColors::BtnShadow() : TGDIColors::BtnHighlight();
    canvas.DrawLines(TGPPen(outer), {{float(tip), 0},
                                     {0, float(shoulder)},
                                     {0, float(h - 1)},
                                     {float(w - 1), float(h - 1)},
                                     {float(w - 1), float(shoulder)},
                                     {float(tip), 0}});
    canvas.DrawLines(TGPPen(inner), {{float(tip), 1},
                                     {1, float(shoulder)},
                                     {1, float(h - 2)},
                                     {float(w - 2), float(h - 2)},
                                     {float(w - 2), float(shoulder)},
                                     {float(tip), 1}});
    Repaint();
}

// ---------------------------------------------------------------- TGDIGradient

TGDIGradient::TGDIGradient(QWidget* parent) : QWidget(parent)
{
    // Qt holds back the resize event of a widget that is not visible yet, so resizeEvent does not
    // run before FBar is set.
    resize(DefaultBarWidth + 2 * BarLeft, ThumbTop + TGDIThumb::ThumbHeight);
    setMinimumSize(2 * BarLeft + 2 * TGDIThumb::ThumbWidth, ThumbTop + TGDIThumb::ThumbHeight);
    FBar = new TGDIImage(this);
    FBar->setGeometry(BarLeft, BarTop, DefaultBarWidth, BarHeight);
    FBar->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A new back buffer (the bar was resized or painted first) gets the gradient.
    FBar->OnCanvasResized = [this](QObject*) { RefreshGradient(false); };
    // FBar must exist by now, because placing a marker asks for the bar's width.
    AddThumb(0, 0xFFFFFFFFu, ctCustom)->SetIsSelected(true);
    AddThumb(DefaultBarWidth - 1, 0xFF000000u, ctCustom);
    RefreshGradient(false);
}

// The bar and the markers are child widgets, so Qt deletes them; Thumbs only refers to them.
TGDIGradient::~TGDIGradient() = default;

int TGDIGradient::BarWidth() const
{
    return FBar->width();
}

TGDIThumb* TGDIGradient::Thumb(int Index) const
{
    return Index >= 0 && Index < ThumbCount() ? Thumbs[size_t(Index)] : nullptr;
}

TGDIThumb* TGDIGradient::FirstSelected() const
{
    for (TGDIThumb* thumb : Thumbs)
        if (thumb->GetIsSelected())
            return thumb;
    return nullptr;
}

void TGDIGradient::SortThumbs()
{
    // Stable, so that markers on the same pixel keep their order and the colours of such stops do
    // not swap.
    std::stable_sort(Thumbs.begin(), Thumbs.end(), [](TGDIThumb* a, TGDIThumb* b) { return a->x() < b->x(); });
}

void TGDIGradient::PlaceThumb(TGDIThumb* Thumb, int Left)
{
    Thumb->move(Left, ThumbTop);
    // The divisor is the last column, not the width: on a 390-pixel bar, left 389 is 100 %.
    Thumb->SetPosition(TConvertUnit::PixelToPercent(Left, BarWidth() - 1));
}

TGDIThumb* TGDIGradient::AddThumb(int Left, uint32_t Color, Gradient::TColorType ColorType)
{
    auto* thumb = new TGDIThumb(this);
    thumb->SetColor(Color);
    thumb->SetColorType(ColorType);
    PlaceThumb(thumb, Left);
    // A new child widget counts as hidden until it is shown, and RefreshGradient and ThumbAt skip
    // hidden markers.
    thumb->show();
    Thumbs.push_back(thumb);
    return thumb;
}

void TGDIGradient::InitFromGradient(const TGradient& Grad)
{
    // Cleared before the markers are deleted, so that a drag in progress does not go on with a
    // deleted one.
    FDragged = nullptr;
    for (TGDIThumb* thumb : Thumbs)
        delete thumb;
    Thumbs.clear();
    for (const auto& stop : Grad) {
        // A position that is not finite becomes 0 and others are limited to 0..1 before the
        // conversion to int. AddThumb then works out the marker's position anew from its pixel.
        const double percent = std::isfinite(stop->Position) ? std::clamp(stop->Position, 0.0, 1.0) * 100 : 0;
        const int left = TConvertUnit::PercentToPixel(int(std::nearbyint(percent)), BarWidth() - 1);
        AddThumb(left, stop->Color, stop->ColorType);
    }
    // Needed before the first marker is selected, since the stops may come in any order. No event
    // is raised, so the caller updates its own displays.
    SortThumbs();
    if (!Thumbs.empty()) {
        Thumbs.front()->SetIsSelected(true);
        Thumbs.front()->raise();
    }
    RefreshGradient(true);
}

void TGDIGradient::GetGradient(TGradient& Grad) const
{
    Grad.Clear();
    // A marker hidden in mid-drag is still in the list and is returned too, although the preview
    // leaves it out.
    for (TGDIThumb* thumb : Thumbs)
        Grad.Add(thumb->GetColorType(), thumb->GetColor(), thumb->GetPosition() / 100);
}

void TGDIGradient::UnselectAll()
{
    for (TGDIThumb* thumb : Thumbs)
        if (thumb->GetIsSelected())
            thumb->SetIsSelected(false);
}

void TGDIGradient::DeleteThumb()
{
    TGDIThumb* selected = FirstSelected();
    // More than two markers before the removal means that at least two remain, so front() below is
    // valid.
    if (!CanDelete() || !selected)
        return;
    if (FDragged == selected)
        FDragged = nullptr;
    Thumbs.erase(std::find(Thumbs.begin(), Thumbs.end(), selected));
    delete selected;
    TGDIThumb* first = Thumbs.front();
    UnselectAll();
    first->SetIsSelected(true);
    first->raise();
    RefreshGradient(true);
    // Raised last, when the list, the selection and the preview agree again.
    RaiseEvent(OnThumbSelected, this);
}

uint32_t TGDIGradient::GetColor() const
{
    const TGDIThumb* thumb = FirstSelected();
    return thumb ? thumb->GetColor() : 0;
}

Gradient::TColorType TGDIGradient::GetColorType() const
{
    const TGDIThumb* thumb = FirstSelected();
    return thumb ? thumb->GetColorType() : ctCustom;
}

double TGDIGradient::GetPosition() const
{
    const TGDIThumb* thumb = FirstSelected();
    return thumb ? thumb->GetPosition() : 0;
}

void TGDIGradient::SetColor(uint32_t Value)
{
    for (TGDIThumb* thumb : Thumbs)
        if (thumb->GetIsSelected())
            thumb->SetColor(Value);
    RefreshGradient(true);
}

void TGDIGradient::SetColorType(Gradient::TColorType Value)
{
    if (TGDIThumb* thumb = FirstSelected())
        thumb->SetColorType(Value);
    RefreshGradient(true);
}

void TGDIGradient::SetPosition(double Value)
{
    // The number box keeps to 0..100; anything else would put the marker off the bar.
    TGDIThumb* thumb = FirstSelected();
    // Written as a negated range test so that NaN is refused as well.
    if (!thumb || !(Value >= 0 && Value <= 100))
        return;
    // The typed value is stored as it is. PlaceThumb would replace it with the percentage of a
    // whole pixel: on a 390-pixel bar, 33 would become about 32.9 at column 128.
    thumb->SetPosition(Value);
    thumb->move(TConvertUnit::PercentToPixel(Value, BarWidth() - 1), ThumbTop);
    thumb->raise();
    SortThumbs();
    RefreshGradient(true);
}

void TGDIGradient::RefreshGradient(bool Repaint)
{
    FBar->AllocateCanvas();
    TGPBitmap* bitmap = FBar->GetBitmap();
    TGPGraphics* canvas = FBar->GetCanvas();
    if (!bitmap || !canvas)
        return;
    canvas->ResetClip();
    canvas->Clear(0);
    std::vector<uint32_t> colors;
    std::vector<float> positions;
    for (TGDIThumb* thumb : Thumbs) {
        if (thumb->isHidden())
            continue;
        // The first colour is entered twice, at 0 and at its own place, and the last one again at
        // 1, so the bar is flat outside the end markers. Red at 25 % and blue at 75 % give red,
        // red, blue, blue at 0, 0.25, 0.75, 1. With no visible marker the bar stays cleared.
        if (colors.empty()) {
            colors.push_back(thumb->GetColor());
            positions.push_back(0);
        }
        colors.push_back(thumb->GetColor());
        positions.push_back(float(std::clamp(thumb->GetPosition() / 100, 0.0, 1.0)));
    }
    if (!colors.empty()) {
        colors.push_back(colors.back());
        positions.push_back(1);
        // Position 1 on the bar's last column, where a marker at 100 % stands.
        TGPLinearGradientBrush brush({0, 0}, {float(std::max(1, bitmap->GetWidth() - 1)), 0}, colors.front(),
                                     colors.back());
        brush.SetInterpolationColors(colors, positions);
        // Keeps the stops' alpha in the bitmap, from which mousePressEvent reads the colour of a
        // new stop.
        canvas->SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
        canvas->FillRectangle(brush, {0, 0, float(bitmap->GetWidth()), float(bitmap->GetHeight())});
        canvas->SetCompositingMode(TCompositingMode::CompositingModeSourceOver);
    }
    if (Repaint)
        FBar->Repaint();
}

TGDIThumb* TGDIGradient::ThumbAt(const QPoint& Point) const
{
    // The child list is in stacking order: the marker drawn on top is found first.
    const QObjectList& children = this->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* thumb = qobject_cast<TGDIThumb*>(*it);
        if (thumb && !thumb->isHidden() && thumb->geometry().contains(Point))
            return thumb;
    }
    return nullptr;
}

void TGDIGradient::ThumbMouseDown(TGDIThumb* Thumb, const QPoint& GlobalPos)
{
    // Leaves this marker as the sole selected one, which ThumbMouseUp relies on when it deletes
    // through the selection.
    UnselectAll();
    Thumb->SetIsSelected(true);
    Thumb->raise();
    FDragged = Thumb;
    Buffer = 0;
    // Global coordinates, so that the travel does not depend on where the control stands.
    OldPt = GlobalPos;
    RaiseEvent(OnThumbSelected, this);
}

void TGDIGradient::ThumbMouseMove(TGDIThumb* Thumb, const QPoint& GlobalPos, int Y)
{
    const int travel = GlobalPos.x() - OldPt.x();
    const int left = Thumb->x();
    const int barWidth = BarWidth();
    // Travel the marker could not follow at an end is owed before it moves back.
    int d = travel - Buffer;
    if (left + d < 0)
        d = -left;
    else if (left + d >= barWidth)
        d = barWidth - 1 - left;
    // Buffer is the marker's travel minus the pointer's. From left = 5, a move of -12 gives d = -5
    // and Buffer = 7. Moving back by 4 leaves the marker at 0 with Buffer = 3, and 5 more gives d
    // = 2 and Buffer = 0, so marker and pointer are together again.
    Buffer += d - travel;
    PlaceThumb(Thumb, left + d);
    SortThumbs();
    bool visibilityChanged = false;
    // With two markers left, none is ever hidden by a drag. Otherwise Y may run from -10 to 25 for
    // the 15-pixel marker, and Buffer from -20 to 20.
    if (CanDelete()) {
        const bool shown =
            Y >= -HideDistanceY && Y <= Thumb->height() + HideDistanceY && std::abs(Buffer) <= HideDistanceX;
        visibilityChanged = shown == Thumb->isHidden();
        Thumb->setHidden(!shown);
    }
    // Hiding or showing changes the preview even when the marker stays at the same pixel.
    if (d != 0 || visibilityChanged) {
        RefreshGradient(true);
        RaiseEvent(OnThumbMoved, this);
    }
    OldPt = GlobalPos;
}

void TGDIGradient::ThumbMouseUp(TGDIThumb* Thumb)
{
    FDragged = nullptr;
    // DeleteThumb removes the first selected marker, which is this one since the press selected it
    // alone.
    if (Thumb->isHidden())
        DeleteThumb();
}

void TGDIGradient::mousePressEvent(QMouseEvent* event)
{
    if (FDragged)
        return;
    const QPoint pos = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    // Markers are tested first because they stand in the same band in which a press adds a stop.
    if (TGDIThumb* thumb = ThumbAt(pos)) {
        ThumbMouseDown(thumb, global);
        return;
    }
    const int barWidth = BarWidth();
    if (pos.x() < BarLeft || pos.x() > BarLeft + barWidth || pos.y() < BarTop + BarHeight || pos.y() > height())
        return;
    if (ThumbCount() >= TGradient::MaxStops)
        return;
    // The pointer's bar column, which the new marker's centre stands over.
    const int left = std::clamp(pos.x() - TGDIThumb::ThumbWidth / 2, 0, barWidth - 1);
    const TGPBitmap* bitmap = FBar->GetBitmap();
    // The gradient runs horizontally, so any row of the bar would do. The pixel is read before the
    // new stop joins the list, so the stop takes the colour already shown there.
    const uint32_t color = bitmap ? bitmap->GetPixel(std::min(left, bitmap->GetWidth() - 1), 10) : 0;
    TGDIThumb* thumb = AddThumb(left, color, ctCustom);
    SortThumbs();
    RefreshGradient(true);
    // The press that made the marker also drags it.
    ThumbMouseDown(thumb, global);
}

void TGDIGradient::mouseMoveEvent(QMouseEvent* event)
{
    if (FDragged)
        ThumbMouseMove(FDragged, event->globalPosition().toPoint(), int(event->position().y()) - ThumbTop);
}

void TGDIGradient::mouseReleaseEvent(QMouseEvent* event)
{
    // On release, buttons() holds those still pressed, so a drag that involved several buttons
    // ends with the last one.
    if (FDragged && event->buttons() == Qt::NoButton)
        ThumbMouseUp(FDragged);
}

void TGDIGradient::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int barWidth = std::max(1, width() - 2 * BarLeft);
    FBar->setGeometry(BarLeft, BarTop, barWidth, BarHeight);
    // Markers are moved from their stored percentages, which stay untouched, so repeated resizing
    // does not add up rounding errors.
    for (TGDIThumb* thumb : Thumbs)
        thumb->move(TConvertUnit::PercentToPixel(thumb->GetPosition(), barWidth - 1), ThumbTop);
    RefreshGradient(true);
}

void TGDIGradient::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Leaves two pixels around the bar, one for the outline and one for the highlight. The outline
    // adds a pixel to the given size, hence the - 1.
    const QRect frame(BarLeft - 2, 0, width() - 2 * (BarLeft - 2) - 1, BarHeight + 3);
    painter.setPen(ToQColor(TGDIColors::BtnShadow()));
    painter.setBrush(ToQColor(TGDIColors::BtnHighlight()));
    painter.drawRect(frame);
}

// ---------------------------------------------------------------- TGDITwoThumbsSilder

TGDITwoThumbsSilder::TGDITwoThumbsSilder(QWidget* parent) : QWidget(parent)
{
    // Set before the markers are added, because PlaceThumb derives their positions from the width.
    resize(DefaultWidth, TGDIThumb::ThumbHeight);
    setMinimumHeight(TGDIThumb::ThumbHeight);
    Thumb1 = AddThumb(0, 0xFF000000u);
    Thumb2 = AddThumb(255, 0xFFFFFFFFu);
}

TGDITwoThumbsSilder::~TGDITwoThumbsSilder() = default;

TGDIThumb* TGDITwoThumbsSilder::AddThumb(int Left, uint32_t Color)
{
    auto* thumb = new TGDIThumb(this);
    thumb->SetColorType(ctCustom);
    thumb->SetColor(Color);
    Thumbs.push_back(thumb);
    PlaceThumb(thumb, Left);
    thumb->show();
    return thumb;
}

void TGDITwoThumbsSilder::PlaceThumb(TGDIThumb* Thumb, int Left)
{
    Thumb->move(Left, 0);
    const int range = width() - TGDIThumb::ThumbWidth;
    // At width 266 the range is 255, so left 51 is 20 %. The test avoids a division by zero on a
    // bar as narrow as a marker.
    Thumb->SetPosition(range > 0 ? Left * 100.0 / range : 0);
}

bool TGDITwoThumbsSilder::DragRange(const TGDIThumb* Thumb, int& Low, int& High) const
{
    if (Thumb == Thumb1) {
        Low = 0;
        High = Thumb2->x() - 1;
    } else {
        Low = Thumb1->x() + 1;
        High = MaxLeft();
    }
    // False when there is no room, for example for the low marker while the high one stands at 0.
    // The caller must then not use the limits, as std::clamp needs them in order.
    return Low <= High;
}

void TGDITwoThumbsSilder::ThumbDragged(TGDIThumb* Thumb)
{
    if (Thumb == Thumb1 || Thumb == Thumb2)
        ThumbMoved();
    RaiseEvent(OnThumbMoved, this);
}

TGDIThumb* TGDITwoThumbsSilder::ThumbAt(const QPoint& Point) const
{
    const QObjectList& children = this->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* thumb = qobject_cast<TGDIThumb*>(*it);
        if (thumb && !thumb->isHidden() && thumb->geometry().contains(Point))
            return thumb;
    }
    return nullptr;
}

void TGDITwoThumbsSilder::mousePressEvent(QMouseEvent* event)
{
    if (FDragged || event->button() != Qt::LeftButton)
        return;
    TGDIThumb* thumb = ThumbAt(event->position().toPoint());
    if (!thumb)
        return;
    thumb->raise();
    FDragged = thumb;
    Buffer = 0;
    OldPt = event->globalPosition().toPoint();
    RaiseEvent(OnThumbSelected, this);
}

void TGDITwoThumbsSilder::mouseMoveEvent(QMouseEvent* event)
{
    if (!FDragged)
        return;
    const QPoint global = event->globalPosition().toPoint();
    const int travel = global.x() - OldPt.x();
    OldPt = global;
    int low = 0, high = 0;
    if (!DragRange(FDragged, low, high))
        return;
    const int left = FDragged->x();
    // Travel the marker could not follow at a limit is owed before it moves back.
    const int d = std::clamp(left + travel - Buffer, low, high) - left;
    // Updated even when the marker stays put, so that the pointer has to come back over the excess
    // first. From left 250 with a limit of 255, a move of 8 gives d = 5 and Buffer = -3.
    Buffer += d - travel;
    if (d == 0)
        return;
    PlaceThumb(FDragged, left + d);
    ThumbDragged(FDragged);
}

void TGDITwoThumbsSilder::mouseReleaseEvent(QMouseEvent* event)
{
    if (FDragged && event->buttons() == Qt::NoButton)
        FDragged = nullptr;
}

void TGDITwoThumbsSilder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(TGDIColors::BtnFace()));
}

// ---------------------------------------------------------------- TGDIThreeThumbsSilder

TGDIThreeThumbsSilder::TGDIThreeThumbsSilder(QWidget* parent) : TGDITwoThumbsSilder(parent)
{
    ThumbMiddle = AddThumb(128, 0xFF808080u);
}

void TGDIThreeThumbsSilder::SetPercent(int Value)
{
    // Limited before the cast, since 300 would otherwise wrap to 44 in a byte.
    FPercent = uint8_t(std::clamp(Value, 0, 100));
    ThumbMoved();
}

void TGDIThreeThumbsSilder::SetThumb1Pos(int Value)
{
    PlaceThumb(Thumb1, Value);
    ThumbMoved();
}

void TGDIThreeThumbsSilder::SetThumb2Pos(int Value)
{
    PlaceThumb(Thumb2, Value);
    ThumbMoved();
}

void TGDIThreeThumbsSilder::ThumbMoved()
{
    const int low = Thumb1->x();
    // Integer division rounds the distance down: ends at 10 and 200 with 50 % give 95 + 10 = 105.
    PlaceThumb(ThumbMiddle, (Thumb2->x() - low) * FPercent / 100 + low);
}

bool TGDIThreeThumbsSilder::DragRange(const TGDIThumb* Thumb, int& Low, int& High) const
{
    if (Thumb != ThumbMiddle)
        return TGDITwoThumbsSilder::DragRange(Thumb, Low, High);
    // The middle marker stays strictly between the ends, so it can be dragged only when they are
    // at least two pixels apart.
    Low = Thumb1->x() + 1;
    High = Thumb2->x() - 1;
    return Low <= High;
}

void TGDIThreeThumbsSilder::ThumbDragged(TGDIThumb* Thumb)
{
    if (Thumb == ThumbMiddle) {
        const int low = Thumb1->x();
        // DragRange let the marker move, so the ends differ and the divisor is not 0; the result
        // is 0 to 99. It is set before the base call raises OnThumbMoved. The base does not run
        // ThumbMoved for this marker, so rounding does not pull it away from the pointer.
        FPercent = uint8_t((ThumbMiddle->x() - low) * 100 / (Thumb2->x() - low));
    }
    TGDITwoThumbsSilder::ThumbDragged(Thumb);
}

} // namespace velto
