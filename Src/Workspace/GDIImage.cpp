/*
 * Draws a control through two buffers. FBitmap, reached through FCanvas, holds what derived
 * classes and owners draw; Compose lays it over a checkerboard in FFrame, together with the paint
 * handlers, and paintEvent copies that frame to the screen. Repaint composes at once when the
 * control is visible and otherwise leaves it to the next expose. A registry of live controls lets
 * SetCheckerAll change their checkerboards together.
 */
#include "Workspace/GDIImage.h"

#include "Model/GDIColors.h"
#include "Platform/GPBrush.h"
#include "Workspace/InProcessDrag.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace velto {

uint32_t TGDIImage::FDefCheckColor1 = 0xFFEFEFEFu;
uint32_t TGDIImage::FDefCheckColor2 = 0xFFFFFFFFu;
TCheckSize TGDIImage::FDefCheckSize = csMedium;

namespace {

struct TRegistration {
    TGDIImage* Control;
    uint64_t Serial;
};

// Every control in creation order; the serial tells a control from a later one that
// reuses its address.
std::vector<TRegistration>& Instances()
{
    // Built on first use, so it exists before the first control registers, whatever the order of
    // static initialisation.
    static std::vector<TRegistration> instances;
    return instances;
}

uint64_t NextSerial()
{
    static uint64_t serial = 0;
    return ++serial;
}

bool IsRegistered(const TRegistration& entry)
{
    const auto& list = Instances();
    return std::any_of(list.begin(), list.end(), [&](const TRegistration& other) {
        // The address is compared together with its serial and not followed, so an entry whose
        // control is gone can be tested.
        return other.Control == entry.Control && other.Serial == entry.Serial;
    });
}

uint32_t ToTColor(uint32_t argb)
{
    // Red and blue change places and alpha is dropped: 0xFF0A141E gives 0x001E140A.
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

} // namespace

TGDIImage::TGDIImage(QWidget* parent)
    : QWidget(parent), FCheckColor2(FDefCheckColor2), FCheckColor1(FDefCheckColor1), FCheckSize(FDefCheckSize)
{
    // Qt erases nothing before a paint, so paintEvent has to cover the whole exposed area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Owners follow the pointer with the button up too (hints, tool previews).
    setMouseTracking(true);
    CreateChecker();
    FSerial = NextSerial();
    Instances().push_back({this, FSerial});
    // The lambdas hold this, so the destructor must unregister the target. Without an OnDragOver
    // handler the answer is false.
    TInProcessDrag::RegisterTarget(
        this,
        [this](QObject* sender, QObject* source, int x, int y, TDragState state) {
            const TDragOverEvent handler = OnDragOver;
            return handler ? handler(sender, source, x, y, state) : false;
        },
        [this](QObject* sender, QObject* source, int x, int y) { RaiseEvent(OnDragDrop, sender, source, x, y); });
}

TGDIImage::~TGDIImage()
{
    auto& list = Instances();
    list.erase(std::remove_if(list.begin(), list.end(), [this](const TRegistration& e) { return e.Control == this; }),
               list.end());
    TInProcessDrag::UnregisterTarget(this);
    DeAllocateCanvas();
}

void TGDIImage::AllocateCanvas()
{
    // With automatic resizing off, an existing bitmap keeps its size whatever the control's size
    // is.
    if (!FBitmap || !FCanvas ||
        (FAutoResizeBitmap && (FBitmap->GetWidth() != width() || FBitmap->GetHeight() != height())))
        ResizeBitmap(width(), height());
}

void TGDIImage::DeAllocateCanvas()
{
    // The canvas draws into the bitmap and has to go first.
    FCanvas.reset();
    FBitmap.reset();
}

void TGDIImage::ResizeBitmap(int Width, int Height)
{
    DeAllocateCanvas();
    // A refused size leaves the control without a buffer, and neither CanvasResized nor the event
    // runs; users of FBitmap must test it for null.
    if (!TGPBitmap::IsValidSize(Width, Height))
        return;
    FBitmap = std::make_unique<TGPBitmap>(Width, Height);
    FCanvas = std::make_unique<TGPGraphics>(*FBitmap);
    ResetClipRect();
    // The derived class draws first, then the owner's handler can draw over it.
    CanvasResized();
    RaiseEvent(OnCanvasResized, this);
}

void TGDIImage::ResetClipRect()
{
    ClipRect = {0, 0, width(), height()};
}

void TGDIImage::CreateChecker()
{
    const int size = FCheckSize;
    FChecker.reset();
    if (size <= 0)
        return;
    // One tile holds two squares each way: a size of 8 gives 16 x 16, filled with the second
    // colour, with the first at top left and bottom right. Source copy stores colours with alpha
    // as they are instead of blending them.
    FChecker = std::make_unique<TGPBitmap>(2 * size, 2 * size);
    FChecker->Fill(FCheckColor2);
    TGPGraphics graphics(*FChecker);
    graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
    const TGPSolidBrush brush(FCheckColor1);
    graphics.FillRectangle(brush, {0, 0, float(size), float(size)});
    graphics.FillRectangle(brush, {float(size), float(size), float(size), float(size)});
}

void TGDIImage::RenderChecked(TGPGraphics& Canvas, float Width, float Height) const
{
    if (!FChecker || FChecker->IsNull())
        return;
    const int tileWidth = FChecker->GetWidth();
    const int tileHeight = FChecker->GetHeight();
    TGPTextureBrush brush(*FChecker);
    // The pattern moves with the picture: with 16-pixel tiles, an offset of 21 leaves 5, and the
    // origin shifts to 11, which repeats the same as -5.
    brush.TranslateTransform(tileWidth - FOffsetX % tileWidth, tileHeight - FOffsetY % tileHeight);
    if (Width != 0 && Height != 0)
        Canvas.FillRectangle(brush, {0, 0, Width, Height});
    else
        Canvas.FillRectangle(brush, {0, 0, float(width()), float(height())});
}

void TGDIImage::Clear(TGPGraphics& Canvas)
{
    RenderChecked(Canvas, 0, 0);
}

void TGDIImage::SetChecker(uint32_t Color1, uint32_t Color2, TCheckSize Size)
{
    FCheckColor1 = Color1;
    FCheckColor2 = Color2;
    FCheckSize = Size;
    CreateChecker();
    Repaint();
}

void TGDIImage::SetCheckerAll(uint32_t Color1, uint32_t Color2, TCheckSize Size)
{
    FDefCheckColor1 = Color1;
    FDefCheckColor2 = Color2;
    FDefCheckSize = Size;
    // A handler may create or destroy controls: walk a snapshot and skip the ones gone.
    const std::vector<TRegistration> snapshot = Instances();
    for (const TRegistration& entry : snapshot) {
        // The registration is tested first, since a control that is gone must not be read.
        if (!IsRegistered(entry) || !entry.Control->FAutoChangeChecker)
            continue;
        TGDIImage* control = entry.Control;
        control->FCheckColor1 = Color1;
        control->FCheckColor2 = Color2;
        control->FCheckSize = Size;
        control->CreateChecker();
        control->CheckerChanged();
        // CheckerChanged may itself have destroyed the control.
        if (!IsRegistered(entry))
            continue;
        control->Repaint();
        RaiseEvent(control->OnCheckerChanged, control);
    }
}

void TGDIImage::SetCheckColor1ARGB(uint32_t Value)
{
    FCheckColor1 = Value;
    CreateChecker();
    Repaint();
}

void TGDIImage::SetCheckColor2ARGB(uint32_t Value)
{
    FCheckColor2 = Value;
    CreateChecker();
    Repaint();
}

uint32_t TGDIImage::CheckColor1() const
{
    return ToTColor(FCheckColor1);
}

uint32_t TGDIImage::CheckColor2() const
{
    return ToTColor(FCheckColor2);
}

void TGDIImage::SetCheckColor1(uint32_t Value)
{
    SetCheckColor1ARGB(TGDIColors::MakeColorFromTColor(255, Value));
}

void TGDIImage::SetCheckColor2(uint32_t Value)
{
    SetCheckColor2ARGB(TGDIColors::MakeColorFromTColor(255, Value));
}

void TGDIImage::SetCheckSize(TCheckSize Value)
{
    FCheckSize = Value;
    CreateChecker();
    Repaint();
}

void TGDIImage::SetAllowRepaint(bool Value)
{
    FAllowRepaint = Value;
    Repaint();
}

void TGDIImage::SetOffsetX(int Value)
{
    FOffsetX = Value;
    Repaint();
}

void TGDIImage::SetOffsetY(int Value)
{
    FOffsetY = Value;
    Repaint();
}

void TGDIImage::Flush(const TGPRect& Rect)
{
    // The area limits this one pass; the full clip returns afterwards, so a later Repaint covers
    // the whole control.
    ClipRect = Rect;
    Repaint();
    ResetClipRect();
}

void TGDIImage::Repaint()
{
    // A repaint asked for during a pass (an owner drawing at the first allocation) is
    // part of that pass.
    if (!FAllowRepaint || FComposing)
        return;
    if (!isVisible()) {
        // Nothing is on screen to keep: the next expose composes the whole frame.
        FFrameStale = true;
        return;
    }
    // Worked out before Compose, which clears the stale flag and replaces a frame of the wrong
    // size.
    const bool whole = FFrameStale || FFrame.GetWidth() != width() || FFrame.GetHeight() != height();
    const TGPRect area = whole ? TGPRect{0, 0, width(), height()} : ClipRect;
    Compose();
    if (!area.IsEmpty())
        update(ToQRect(ToRect(area)));
}

void TGDIImage::Compose()
{
    if (FFrameStale || FFrame.GetWidth() != width() || FFrame.GetHeight() != height()) {
        FFrame = TGPBitmap(width(), height());
        FFrameStale = false;
        ResetClipRect();
    }
    FComposing = true;
    // Runs with FComposing set, so a repaint asked for while a new bitmap is drawn is ignored and
    // this pass shows the result.
    AllocateCanvas();
    if (FFrame.IsNull()) {
        // The flag is cleared on this way out too; left set, it would block later repaints.
        FComposing = false;
        return;
    }
    TGPGraphics graphics(FFrame);
    graphics.SetClip(ClipRect);
    PaintWindow(graphics);
    FComposing = false;
}

void TGDIImage::PaintWindow(TGPGraphics& Canvas)
{
    // Bottom to top: checkerboard, bitmap moved by the offset, then the three handlers in turn,
    // each able to draw over what came before.
    Clear(Canvas);
    if (FBitmap)
        Canvas.DrawImage(*FBitmap, -FOffsetX, -FOffsetY);
    RaiseEvent(OnBeforePaintFinished, this, Canvas);
    RaiseEvent(OnPaintFinished, this, Canvas);
    RaiseEvent(OnPaintAdditional, this, Canvas);
}

void TGDIImage::paintEvent(QPaintEvent* event)
{
    if (FFrameStale || FFrame.GetWidth() != width() || FFrame.GetHeight() != height()) {
        // A pass while repainting is suspended would change the picture.
        if (FAllowRepaint || FFrame.IsNull())
            Compose();
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (FFrame.IsNull()) {
        painter.fillRect(event->rect(), palette().window());
        return;
    }
    for (const QRect& rect : event->region())
        painter.drawImage(rect.topLeft(), FFrame.Image(), rect);
}

void TGDIImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResetClipRect();
}

void TGDIImage::mousePressEvent(QMouseEvent* event)
{
    FButtonDown = true;
    const QPoint pos = event->position().toPoint();
    RaiseEvent(OnMouseDown, this, event->button(), event->modifiers(), pos.x(), pos.y());
}

void TGDIImage::mouseReleaseEvent(QMouseEvent* event)
{
    // buttons() no longer holds the released button, so the flag stays set while another one is
    // down.
    FButtonDown = event->buttons() != Qt::NoButton;
    const QPoint pos = event->position().toPoint();
    RaiseEvent(OnMouseUp, this, event->button(), event->modifiers(), pos.x(), pos.y());
}

void TGDIImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    RaiseEvent(OnMouseMove, this, event->buttons(), event->modifiers(), pos.x(), pos.y());
}

void TGDIImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The double click marks the second press. Some sources deliver it in place of that
    // press, others after it: the press is raised only when it has not come yet.
    RaiseEvent(OnDblClick, this);
    // The call is virtual, so a derived press handler such as TGDIColor's runs too, and the
    // release that follows makes a click.
    if (!FButtonDown)
        mousePressEvent(event);
}

void TGDIImage::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    RaiseEvent(OnMouseEnter, this);
}

void TGDIImage::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    RaiseEvent(OnMouseLeave, this);
}

} // namespace velto
