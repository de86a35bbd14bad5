/*
 * Draws and runs a horizontal slider, and ties it to a number box showing the same value. A
 * pointer x goes through HandleMove, which turns it into a position; SetPosition then stores it,
 * redraws the back buffer and raises OnChange. In the pair, the track's OnChange fills the box and
 * the box's OnChange moves the track, with equality checks ending the loop. Outside listeners hear
 * of a change at once or through a restarted delay timer, which the end of a drag cuts short.
 */
#include "Workspace/GDITrackBarEdit.h"

#include "Model/GDIColors.h"
#include "Platform/GPBrush.h"
#include "Services/Core/Timer.h"
#include "Workspace/ControlDrawing.h"

#include <QMouseEvent>
#include <QPalette>

#include <cmath>

namespace velto {

namespace {

constexpr int ThumbHalf = 4;
constexpr int DelayInterval = 500;

} // namespace

TGDITrackBar::TGDITrackBar(QWidget* parent) : TGDIImage(parent)
{
    setMouseTracking(true);
    resize(108, 14);
}

int TGDITrackBar::ThumbCenter() const
{
    // An empty or reversed range would give a useless divisor below, so the thumb rests at the
    // left end.
    if (FMax <= FMin)
        return ThumbHalf;
    // Converting to double before subtracting keeps a very wide range from overflowing int. With
    // width 108 and range 0..255, r = 99 / 255; position 128 gives 49.7, rounded to 50, so the
    // centre is 54.
    const double r = double(width() - 9) / (double(FMax) - FMin);
    return int(std::nearbyint((double(FPosition) - FMin) * r)) + ThumbHalf;
}

void TGDITrackBar::SetPosition(int Value)
{
    if (Value == FPosition)
        return;
    const int clamped = FMax <= FMin ? FMin : std::clamp(Value, FMin, FMax);
    // Tested again after clamping: at 255 in 0..255, a request for 300 clamps back to 255 and is
    // no change.
    if (clamped == FPosition)
        return;
    // Stored before the event, so a listener that reads the position, or sets the same one again,
    // meets the new value.
    FPosition = clamped;
    if (!FBitmap)
        return;
    ForceRepaint();
    RaiseEvent(OnChange, this);
}

void TGDITrackBar::SetMin(int Value)
{
    FMin = Value;
    if (FPosition < FMin)
        FPosition = FMin;
}

void TGDITrackBar::SetMax(int Value)
{
    FMax = Value;
    if (FPosition > FMax)
        FPosition = FMax;
}

void TGDITrackBar::CanvasResized()
{
    DrawTrackBar();
}

void TGDITrackBar::CheckerChanged()
{
    ForceRepaint();
}

void TGDITrackBar::Clear(TGPGraphics& Canvas)
{
    Canvas.FillRectangle(TGPSolidBrush(TGDIColors::BtnFace()), {0, 0, float(width()), float(height())});
}

void TGDITrackBar::ForceRepaint()
{
    DrawTrackBar();
    Repaint();
}

void TGDITrackBar::DrawTrackBar()
{
    if (!FBitmap || !FCanvas)
        return;
    TGPGraphics& canvas = *FCanvas;
    const int w = FBitmap->GetWidth();
    const int h = FBitmap->GetHeight();
    canvas.ResetClip();
    canvas.Clear(FBGColor);
    // The thumb turns translucent only over an owner-painted track, so that the track shows
    // through while the thumb is hovered or dragged.
    const bool halfTransparent = OnDraw && (FOver || FDrag);
    const uint32_t face = TGDIColors::BtnFace();
    const uint32_t shadow = TGDIColors::BtnShadow();
    const uint32_t highlight = TGDIColors::BtnHighlight();

    // The sunken groove.
    FillPixelRect(canvas, face, 4, 6, w - 8, h - 12);
    DrawPixelLine(canvas, shadow, 3, 5, w - 4, 5);
    DrawPixelLine(canvas, shadow, 3, 5, 3, h - 6);
    DrawPixelLine(canvas, highlight, 3, h - 6, w - 4, h - 6);
    DrawPixelLine(canvas, highlight, w - 4, 5, w - 4, h - 6);

    if (FMin < 0 && 0 < FMax) {
        // The mapping of ThumbCenter applied to position 0, so the thumb centres on the mark at
        // zero: range -100..100 at width 109 gives r = 0.5 and x = 54.
        const double r = double(w - 9) / (double(FMax) - FMin);
        const int x = int(std::nearbyint(-double(FMin) * r)) + ThumbHalf;
        DrawPixelLine(canvas, shadow, x, 6, x, h - 7);
    }
    if (OnDraw)
        DrawOwnerTrack(canvas);
    DrawThumb(canvas, ThumbCenter(), halfTransparent);
}

void TGDITrackBar::DrawOwnerTrack(TGPGraphics& Canvas)
{
    const int w = FBitmap->GetWidth() - 8;
    const int h = FBitmap->GetHeight() - 12;
    if (w <= 0 || h <= 0)
        return;
    // The owner paints into a separate bitmap and so cannot draw over the groove's edges; a 108 x
    // 17 buffer gives it 100 x 5 pixels.
    TGPBitmap track(w, h);
    {
        // The inner scope ends this graphics object before the bitmap is used as a source.
        TGPGraphics graphics(track);
        RenderChecked(graphics, float(w), float(h));
        RaiseEvent(OnDraw, this, graphics, w, h);
    }
    Canvas.DrawImage(track, 4, 6);
}

void TGDITrackBar::DrawThumb(TGPGraphics& Canvas, int Center, bool HalfTransparent)
{
    const int h = FBitmap->GetHeight();
    const uint8_t fillAlpha = HalfTransparent ? 128 : 255;
    const uint8_t edgeAlpha = HalfTransparent ? 200 : 255;
    const uint32_t fill = FDrag || !isEnabled() ? TGDIColors::BtnSelected() : TGDIColors::BtnFace();
    const uint32_t shadow = TGDIColors::MakeColor(edgeAlpha, TGDIColors::BtnShadow());
    const uint32_t highlight = TGDIColors::MakeColor(edgeAlpha, TGDIColors::BtnHighlight());
    FillPixelRect(Canvas, TGDIColors::MakeColor(fillAlpha, fill), Center - 3, 0, 7, h);
    DrawPixelLine(Canvas, shadow, Center + 4, 0, Center + 4, h - 1);
    DrawPixelLine(Canvas, shadow, Center - 4, h - 1, Center + 4, h - 1);
    DrawPixelLine(Canvas, highlight, Center - 4, 0, Center + 4, 0);
    DrawPixelLine(Canvas, highlight, Center - 4, 0, Center - 4, h - 1);
}

void TGDITrackBar::mousePressEvent(QMouseEvent* event)
{
    TGDIImage::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        // SetPosition clamps, so in a range of 10..50 a right click goes to 10.
        SetPosition(0);
    } else if (event->button() == Qt::LeftButton) {
        // Must be set before HandleMove, which without it updates only the hover state. The press
        // itself thus brings the thumb to the pointer, after OnScrollStart.
        FDrag = true;
        ForceRepaint();
        RaiseEvent(OnScrollStart, this);
        HandleMove(event->position().toPoint().x());
    }
}

void TGDITrackBar::mouseMoveEvent(QMouseEvent* event)
{
    TGDIImage::mouseMoveEvent(event);
    HandleMove(event->position().toPoint().x());
}

void TGDITrackBar::HandleMove(int X)
{
    const int c = ThumbCenter();
    const bool over = X >= c - ThumbHalf && X <= c + ThumbHalf;
    if (over != FOver) {
        FOver = over;
        ForceRepaint();
    }
    // A track of 9 pixels or less, or an empty range, has no positions to drag to.
    const int span = width() - 9;
    if (!FDrag || span <= 0 || FMax <= FMin)
        return;
    // The inverse of ThumbCenter, in 64 bits because the product can exceed int. With width 108
    // and range 0..255, X = 54 gives 50 x 255 / 99 = 128; X = 0 gives -10, which the clamp raises
    // to 0.
    const int64_t value = int64_t(X - ThumbHalf) * (int64_t(FMax) - FMin) / span + FMin;
    SetPosition(int(std::clamp<int64_t>(value, FMin, FMax)));
}

void TGDITrackBar::mouseReleaseEvent(QMouseEvent* event)
{
    TGDIImage::mouseReleaseEvent(event);
    // Cleared first, so the thumb is redrawn unpressed and an OnScrollEnd listener no longer sees
    // a drag.
    FDrag = false;
    ForceRepaint();
    if (event->button() == Qt::LeftButton)
        RaiseEvent(OnScrollEnd, this);
}

void TGDITrackBar::leaveEvent(QEvent* event)
{
    TGDIImage::leaveEvent(event);
    if (FOver) {
        FOver = false;
        ForceRepaint();
    }
}

void TGDITrackBar::changeEvent(QEvent* event)
{
    TGDIImage::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        ForceRepaint();
}

TGDITrackBarEdit::TGDITrackBarEdit(QWidget* parent) : QWidget(parent)
{
    resize(133, 17);
    FTrack = new TGDITrackBar(this);
    FTrack->setGeometry(0, 0, 108, 17);
    FTrack->OnChange = [this](QObject*) { MyTrackChange(); };
    FTrack->OnScrollEnd = [this](QObject*) { MyTrackScrollEnd(); };
    FEdit = new TNumericEdit(this);
    FEdit->setGeometry(FTrack->width() + 3, 0, 22, 17);
    FEdit->OnChange = [this](QObject*) { MyEditChange(); };
    // Written straight into the box, because SetPosition(0) below returns early when the track
    // already stands at 0.
    FEdit->setText("0");
    setTabOrder(FTrack, FEdit);
    SetMin(0);
    SetMax(255);
    SetPosition(0);
    SetContinousUpdate(true);
    SetBGColor(TGDIColors::BtnFace());
}

// Defined here because the header only declares TTimer, and unique_ptr needs the complete type to
// delete it.
TGDITrackBarEdit::~TGDITrackBarEdit() = default;

void TGDITrackBarEdit::MyTrackChange()
{
    FEdit->SetInteger(FTrack->GetPosition());
    if (FContinousUpdate) {
        RaiseEvent(OnChange, this);
    } else if (FTimer) {
        // Off and on again restarts the wait, so a run of quick changes ends in a single OnChange.
        FTimer->SetEnabled(false);
        FTimer->SetEnabled(true);
    }
}

void TGDITrackBarEdit::MyEditChange()
{
    const int value = FEdit->GetInteger();
    if (value != FTrack->GetPosition())
        FTrack->SetPosition(value);
}

void TGDITrackBarEdit::MyTrackScrollEnd()
{
    // An enabled timer means a change is still unreported. If it has already fired, ending the
    // drag raises nothing more.
    if (FContinousUpdate || !FTimer || !FTimer->GetEnabled())
        return;
    FTimer->SetEnabled(false);
    RaiseEvent(OnChange, this);
}

void TGDITrackBarEdit::MyTimer()
{
    // Stopped before the event, since a listener that moves the track starts the timer anew and a
    // later stop would cancel that.
    FTimer->SetEnabled(false);
    RaiseEvent(OnChange, this);
}

void TGDITrackBarEdit::SetPosition(int Value)
{
    if (Value == FTrack->GetPosition())
        return;
    FTrack->SetPosition(Value);
    // Needed before the first paint, when the track stores the position without raising the event
    // that fills the box.
    FEdit->SetInteger(Value);
}

void TGDITrackBarEdit::SetMin(int Value)
{
    // Moving the whole range takes the right order: from 0..100 to 200..300, SetMax(300) must come
    // first, as SetMin(200) is refused while Max is 100.
    if (Value >= FTrack->GetMax())
        return;
    FTrack->SetMin(Value);
    FEdit->SetMin(Value);
}

void TGDITrackBarEdit::SetMax(int Value)
{
    if (Value <= FTrack->GetMin())
        return;
    FTrack->SetMax(Value);
    FEdit->SetMax(Value);
}

int TGDITrackBarEdit::GetEditWidth() const
{
    return FEdit->width();
}

void TGDITrackBarEdit::SetEditWidth(int Value)
{
    if (Value <= 0)
        return;
    FEdit->resize(Value, FEdit->height());
    RefreshWidth();
}

void TGDITrackBarEdit::RefreshWidth()
{
    const int trackWidth = width() - FEdit->width() - 3;
    FTrack->resize(trackWidth, FTrack->height());
    FEdit->move(trackWidth + 3, FEdit->y());
}

void TGDITrackBarEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RefreshWidth();
}

void TGDITrackBarEdit::SetBGColor(uint32_t Value)
{
    FTrack->SetBGColor(Value);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor::fromRgb(Value & 0xFFFFFFu));
    setPalette(colours);
    setAutoFillBackground(true);
}

void TGDITrackBarEdit::SetContinousUpdate(bool Value)
{
    FContinousUpdate = Value;
    if (Value) {
        FTimer.reset();
    } else if (!FTimer) {
        // Created only when absent, so a repeated call with false leaves a running wait alone.
        FTimer = std::make_unique<TTimer>();
        FTimer->SetInterval(DelayInterval);
        FTimer->SetOnTimer([this] { MyTimer(); });
    }
}

void TGDITrackBarEdit::SetEnabled(bool Value)
{
    setEnabled(Value);
    // Qt remembers a child disabled explicitly, so enabling the panel alone would not revive the
    // track and the box; they must be switched here too.
    FTrack->setEnabled(Value);
    FEdit->setEnabled(Value);
}

} // namespace velto
