/*
 * Draws the selected document window's bitmap scaled into a panel and scrolls that window when a
 * box over the picture is dragged. A notification reaches UpdateObserver, which has DrawPreview
 * store FPrevRect and then UpdateRect derive FBox from it; the box is scaled from that rectangle,
 * so the drawing has to come first. The mouse handlers work the other way: MoveBox places FBox and
 * UpdateImage turns it back into scroll bar values. FSetting lives from FormCreate to FormDestroy,
 * and the drawing code returns early without it. For an animated cursor, tmrAnimate draws frames
 * over the canvas picture while tmrStopAnim polls the pointer.
 */
#include "Workspace/FormPreview.h"

#include "Model/Convert.h"
#include "Model/GDIColors.h"
#include "Model/VTAni.h"
#include "Model/VTImage.h"
#include "Platform/GPBrush.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/DialogService.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto {

TfrmPreview* frmPreview = nullptr;

namespace {

// The cursor manager's slots of the hand cursors.
constexpr int CursorHand1 = 2;
constexpr int CursorHand3 = 4;
constexpr uint32_t Transparent = 0x00FFFFFFu;
// The strip's rows: nine colours and the transparent one.
constexpr int StripRows = 10;
constexpr int StripColors = 9;
constexpr int StripWidth = 16;
// The shortest time a frame stays up: one step of the animated cursor's time unit.
constexpr int MinFrameInterval = 16;

// Halves to the even neighbour, within the int range.
int RoundEven(double Value)
{
    // The clamp comes before the conversion because turning a double beyond int's range into an
    // int is undefined. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    constexpr double limit = std::numeric_limits<int>::max();
    return int(std::nearbyint(std::clamp(Value, -limit, limit)));
}

// Drops the fraction toward zero, so -0.3 gives 0, not -1.
int Trunc(double Value)
{
    constexpr double limit = std::numeric_limits<int>::max();
    return int(std::clamp(Value, -limit, limit));
}

int Ceil(double Value)
{
    constexpr double limit = std::numeric_limits<int>::max();
    return int(std::ceil(std::clamp(Value, -limit, limit)));
}

// $00BBGGRR and ARGB, red and blue swapped; the dialog's answer is opaque.
QColor ToDialogColor(uint32_t Argb)
{
    // The alpha byte is left out, so the transparent 0x00FFFFFF presets the dialog with plain
    // white.
    return QColor(int((Argb >> 16) & 0xFF), int((Argb >> 8) & 0xFF), int(Argb & 0xFF));
}

bool Inside(const TGPRect& Rect, int X, int Y)
{
    // The right and bottom edges are outside: X 5 with Width 10 covers 5 to 14. Comparing
    // differences avoids adding Width to X, which could overflow near the int limit.
    return X >= Rect.X && Y >= Rect.Y && X - Rect.X < Rect.Width && Y - Rect.Y < Rect.Height;
}

// FormCreate and FormDestroy both walk this list, so a subject added here is attached and detached
// alike. Without a subject manager it is empty and both loops do nothing.
std::vector<TSubject*> PreviewSubjects()
{
    if (!SubjectMngr)
        return {};
    return {SubjectMngr->FZoomChanged.get(), SubjectMngr->FImageChanged.get(), SubjectMngr->FWindowSelected.get(),
            SubjectMngr->FWindowClosed.get()};
}

QCursor CursorOf(int Slot)
{
    if (AppContext && AppContext->CursorMngr)
        return AppContext->CursorMngr->GetCursor(Slot);
    return QCursor(Qt::OpenHandCursor);
}

} // namespace

TSettingProperty<uint32_t>& TFrmPreviewSetting::Cell(int Index)
{
    // The table holds pointers to the members, so the reference returned outlives it and writes to
    // the real setting. An index out of range is pulled to the nearest end: 0 gives BKColor1 and
    // 12 gives BKColor9.
    std::array<TSettingProperty<uint32_t>*, 9> cells = {&BKColor1, &BKColor2, &BKColor3, &BKColor4, &BKColor5,
                                                        &BKColor6, &BKColor7, &BKColor8, &BKColor9};
    return *cells[size_t(std::clamp(Index, 1, 9) - 1)];
}

// Builds only the widgets, actions and timers. The settings, the subjects and the picture's mouse
// callbacks wait for FormCreate.
TfrmPreview::TfrmPreview(QWidget* parent) : TfrmBaseDockable(QStringLiteral("frmPreview"), parent)
{
    setWindowTitle(QStringLiteral("Preview"));
    resize(245, 166);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    imgPrev = new TGDIImage(this);
    imgPrev->setObjectName(QStringLiteral("imgPrev"));
    imgPrev->setMouseTracking(true);
    imgBKColors = new TGDIImage(this);
    imgBKColors->setObjectName(QStringLiteral("imgBKColors"));
    imgBKColors->setFixedWidth(StripWidth);
    imgBKColors->setToolTip(QStringLiteral("Background Colors"));
    layout->addWidget(imgPrev, 1);
    layout->addWidget(imgBKColors);
    popPreview = new QMenu(this);
    popPreview->setObjectName(QStringLiteral("popPreview"));
    actBox = new QAction(QStringLiteral("Show View Box"), this);
    actBox->setObjectName(QStringLiteral("actBox"));
    actBox->setCheckable(true);
    actBKColor = new QAction(QStringLiteral("Change Background Color..."), this);
    actBKColor->setObjectName(QStringLiteral("actBKColor"));
    popPreview->addAction(actBox);
    popPreview->addAction(actBKColor);
    Components().Add(actBox);
    Components().Add(actBKColor);
    Components().Add(popPreview);
    imgPrev->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(imgPrev, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popPreview->popup(imgPrev->mapToGlobal(at)); });
    // triggered comes from a user's choice and not from setChecked, so the setChecked calls in
    // FormCreate and ToggleBox do not toggle the option again.
    connect(actBox, &QAction::triggered, this, [this] { ToggleBox(); });
    connect(actBKColor, &QAction::triggered, this, [this] {
        if (const auto color = AskBackground())
            SetBackground(*color);
    });
    // A short wait before the first frame; AnimateTick then sets the interval from the frame it
    // has drawn.
    tmrAnimate.SetInterval(1);
    tmrAnimate.SetOnTimer([this] { AnimateTick(); });
    tmrStopAnim.SetInterval(100);
    tmrStopAnim.SetOnTimer([this] { StopAnimTick(); });
    FPointerSource = [] { return QCursor::pos(); };
}

TfrmPreview::~TfrmPreview()
{
    // If FormDestroy has already run, its flag makes this call do nothing.
    FormDestroy();
}

void TfrmPreview::FormCreate()
{
    TfrmBaseDockable::FormCreate();
    for (TSubject* subject : PreviewSubjects())
        subject->Attach(this);
    BoxDrag = false;
    FSetting = std::make_unique<TFrmPreviewSetting>();
    actBox->setChecked(FSetting->ShowBox);
    SetPopupMenu(popPreview);
    imgPrev->OnCanvasResized = [this](QObject*) {
        DrawPreview();
        UpdateRect();
    };
    // The box is drawn after each paint and not by DrawPreview, so moving it takes a Repaint
    // alone.
    imgPrev->OnPaintFinished = [this](QObject*, TGPGraphics& Canvas) { DrawBox(Canvas); };
    imgPrev->OnMouseDown = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        PictureMouseDown(Button, X, Y);
    };
    imgPrev->OnMouseMove = [this](QObject*, Qt::MouseButtons, Qt::KeyboardModifiers, int X, int Y) {
        PictureMouseMove(X, Y);
    };
    imgPrev->OnMouseUp = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
        PictureMouseUp(Button, X, Y);
    };
    imgPrev->OnMouseEnter = [this](QObject*) { PictureEntered(); };
    imgPrev->OnMouseLeave = [this](QObject*) { StopAnimation(); };
    imgBKColors->OnCanvasResized = [this](QObject*) { DrawBKColors(); };
    imgBKColors->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int Y) { FStripY = Y; };
    imgBKColors->OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int Y) {
        FStripY = Y;
        StripMouseUp(Y);
    };
    imgBKColors->OnDblClick = [this](QObject*) { StripDblClick(); };
    // The filter sees a double click before the strip does. OnDblClick carries no position, so
    // StripDblClick depends on the FStripY stored there.
    imgBKColors->installEventFilter(this);
    SetCursor();
    frmPreview = this;
    if (AppContext)
        AppContext->Preview = this;
    DrawBKColors();
    DrawPreview();
    UpdateRect();
}

void TfrmPreview::FormDestroy()
{
    // Before FormCreate there is nothing to undo, and a second call ends here too.
    if (FDestroyed || !FSetting)
        return;
    FDestroyed = true;
    tmrAnimate.SetEnabled(false);
    tmrStopAnim.SetEnabled(false);
    for (TSubject* subject : PreviewSubjects())
        subject->Detach(this);
    // Both pointers are cleared only while they name this panel, so another panel that registered
    // later keeps its place.
    if (AppContext && AppContext->Preview == this)
        AppContext->Preview = nullptr;
    if (frmPreview == this)
        frmPreview = nullptr;
    // These lambdas capture this, and the child widgets live until the QWidget base is destroyed,
    // which is after this class's members are gone.
    imgPrev->OnCanvasResized = nullptr;
    imgPrev->OnPaintFinished = nullptr;
    imgPrev->OnMouseEnter = nullptr;
    imgPrev->OnMouseLeave = nullptr;
    imgBKColors->OnCanvasResized = nullptr;
    FSetting.reset();
}

TfrmCanvas* TfrmPreview::Window() const
{
    return WinMngr ? WinMngr->Selected() : nullptr;
}

// A bitmap returned here also proves that Window() and its imgCanvas are not null. UpdateRect,
// UpdateImage and Animate rely on that and use them without a further check.
const TGPBitmap* TfrmPreview::CanvasBitmap() const
{
    TfrmCanvas* wnd = Window();
    if (!wnd || !wnd->imgCanvas)
        return nullptr;
    const TGPBitmap* bitmap = wnd->imgCanvas->Image()->GetBitmap();
    return bitmap && !bitmap->IsNull() ? bitmap : nullptr;
}

void TfrmPreview::PlacePicture(TGPGraphics& Canvas, int Width, int Height)
{
    const TGPRectF control{0, 0, float(imgPrev->width()), float(imgPrev->height())};
    FPrevRect = TConvertCoordinate::GetImgDest(control, TGPRectF{0, 0, float(Width), float(Height)});
    // A picture drawn at its own size or larger keeps hard pixel edges; a shrunk one is filtered.
    // A 32 by 32 bitmap in a 160 by 160 rectangle counts as fitting, a 400 by 300 one in 200 by
    // 150 does not.
    const bool fits = float(Width) <= FPrevRect.Width && float(Height) <= FPrevRect.Height;
    Canvas.SetInterpolationMode(fits ? TInterpolationMode::InterpolationModeNearestNeighbor
                                     : TInterpolationMode::InterpolationModeHighQualityBilinear);
    Canvas.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    Canvas.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
}

void TfrmPreview::DrawPreview()
{
    if (!FSetting)
        return;
    TGPGraphics* canvas = imgPrev->GetCanvas();
    const TGPBitmap* surface = imgPrev->GetBitmap();
    if (!canvas || !surface || surface->GetWidth() != imgPrev->width() || surface->GetHeight() != imgPrev->height()) {
        // A new surface announces itself, and its handler draws on it.
        FPrevRect = {};
        // FPrevRect is emptied before this, so if no drawing follows, UpdateRect finds no picture
        // and hides the box.
        imgPrev->AllocateCanvas();
        return;
    }
    canvas->ResetClip();
    canvas->Clear(FSetting->BKColor);
    if (const TGPBitmap* bitmap = CanvasBitmap()) {
        PlacePicture(*canvas, bitmap->GetWidth(), bitmap->GetHeight());
        canvas->DrawImage(*bitmap, FPrevRect);
    } else {
        FPrevRect = {};
    }
    imgPrev->Repaint();
}

void TfrmPreview::UpdateRect()
{
    if (!FSetting)
        return;
    const TGPBitmap* bitmap = CanvasBitmap();
    const bool wasVisible = FBoxVisible;
    // The negated comparisons also catch a NaN size, which would pass a test for <= 0.
    if (!bitmap || !(FPrevRect.Width > 0) || !(FPrevRect.Height > 0)) {
        FBoxVisible = false;
        if (wasVisible)
            imgPrev->Repaint();
        return;
    }
    // During a drag the box leads and the scroll bars follow. Recomputing it from their rounded
    // and snapped values would pull it away from the pointer.
    if (BoxDrag)
        return;
    TGDIZoomImage* image = Window()->imgCanvas->Image();
    // At least 1, since both sizes are divisors below.
    const float zw = float(std::max(1, image->GetZoomedWidth()));
    const float zh = float(std::max(1, image->GetZoomedHeight()));
    const float w = float(image->width());
    const float h = float(image->height());
    // The box takes the same share of the picture as the view takes of the zoomed image. A view
    // 400 wide on an image zoomed to 1600 is 25 percent, which on a picture 200 wide makes a box
    // of 50. Rounding up keeps a tiny share at one pixel or more.
    FBox.Width = Ceil((w * 100 / zw) * FPrevRect.Width / 100);
    FBox.Height = Ceil((h * 100 / zh) * FPrevRect.Height / 100);
    const float horz = float(Window()->imgCanvas->HorizScroll()->value());
    const float vert = float(Window()->imgCanvas->VertScroll()->value());
    // The scroll position is scaled to the picture and shifted by its left edge. Scrolled to 800
    // of 1600, with a picture 200 wide starting at 10, the box starts at 800 * 12.5 / 100 + 10 =
    // 110.
    FBox.X = Trunc(horz * (FPrevRect.Width * 100 / zw) / 100 + FPrevRect.X);
    FBox.Y = Trunc(vert * (FPrevRect.Height * 100 / zh) / 100 + FPrevRect.Y);
    FBoxVisible = FSetting->ShowBox;
    imgPrev->Repaint();
}

void TfrmPreview::DrawBox(TGPGraphics& Canvas) const
{
    if (!FBoxVisible || !FSetting || FBox.Width <= 0 || FBox.Height <= 0)
        return;
    // The setting is signed, so its bits are passed on as an unsigned colour. The default 128 is
    // 0x80 in the red byte, a dark red.
    const TGPSolidBrush pen(TGDIColors::MakeColorFromTColor(255, uint32_t(int32_t(FSetting->BoxColor))));
    // A two-pixel frame inside the box's bounds.
    const float x = float(FBox.X), y = float(FBox.Y), w = float(FBox.Width), h = float(FBox.Height);
    // A box thinner than two pixels gets a thinner frame, so the bars stay inside its bounds.
    const float t = std::min({2.0f, w, h});
    Canvas.FillRectangle(pen, {x, y, w, t});
    Canvas.FillRectangle(pen, {x, y + h - t, w, t});
    Canvas.FillRectangle(pen, {x, y, t, h});
    Canvas.FillRectangle(pen, {x + w - t, y, t, h});
}

void TfrmPreview::MoveBox(int X, int Y)
{
    const TGPRectF& r = FPrevRect;
    // Keeps the box within the picture. With a picture from 10 to 210 and a box 50 wide, an X of
    // 180 would end at 230, so it becomes 160.
    if (float(X) + float(FBox.Width) > r.X + r.Width)
        X = Trunc(r.X + r.Width - float(FBox.Width));
    else if (float(X) < r.X)
        X = Trunc(r.X);
    if (float(Y) + float(FBox.Height) > r.Y + r.Height)
        Y = RoundEven(r.Y + r.Height - float(FBox.Height));
    else if (float(Y) < r.Y)
        Y = Trunc(r.Y);
    // UpdateImage reads the position from FBox, so it must be stored before that call.
    FBox.X = X;
    FBox.Y = Y;
    imgPrev->Repaint();
    UpdateImage();
}

void TfrmPreview::UpdateImage()
{
    if (!CanvasBitmap() || !(FPrevRect.Width > 0) || !(FPrevRect.Height > 0))
        return;
    TfrmCanvas* wnd = Window();
    TGDIZoomImage* image = wnd->imgCanvas->Image();
    const int zw = image->GetZoomedWidth();
    const int zh = image->GetZoomedHeight();
    // The inverse of UpdateRect's formula. A box at 110 on a picture that starts at 10 and is 200
    // wide lies 50 percent in, which is 800 of a zoomed width of 1600.
    int x = RoundEven(float(zw) * ((float(FBox.X) - FPrevRect.X) * 100 / FPrevRect.Width) / 100);
    int y = RoundEven(float(zh) * ((float(FBox.Y) - FPrevRect.Y) * 100 / FPrevRect.Height) / 100);
    // Close to an edge the view jumps to it, because one pixel of the box can stand for many of
    // the image and the exact edge would be hard to hit. At a zoom of 400 the margin is 12: x 9
    // becomes 0, and with maxX 1200 an x of 1190 becomes 1200.
    const int snap = (image->GetZoom() / 100) * 3;
    if (x < snap)
        x = 0;
    if (y < snap)
        y = 0;
    // An image smaller than the view leaves no room to scroll, so the limit is 0 and not negative.
    const int maxX = std::max(0, zw - image->width());
    const int maxY = std::max(0, zh - image->height());
    if (x > maxX - snap)
        x = maxX;
    if (y > maxY - snap)
        y = maxY;
    // The two scroll bars are set one after the other; repainting between them would show the view
    // at a position that is half old and half new.
    image->SetAllowRepaint(false);
    wnd->imgCanvas->HorizScroll()->setValue(x);
    wnd->imgCanvas->VertScroll()->setValue(y);
    // The selected icon image gets the final position as well, after snapping and limiting.
    if (TVTMultiImage* doc = wnd->GetImage())
        if (auto* icon = dynamic_cast<TVTImageIcon*>(doc->Selected()))
            icon->FPos = {x, y};
    image->SetAllowRepaint(true);
}

void TfrmPreview::SetCursor()
{
    imgPrev->setCursor(FSetting && FSetting->ShowBox ? CursorOf(CursorHand3) : QCursor(Qt::ArrowCursor));
}

void TfrmPreview::PictureMouseDown(Qt::MouseButton Button, int X, int Y)
{
    // Any button pressed on the box sets this, so its release does not recentre the box in
    // PictureMouseUp. Only the left button starts a drag.
    FBoxPressed = FBoxVisible && Inside(FBox, X, Y);
    if (!FBoxPressed)
        return;
    if (Button == Qt::LeftButton)
        BoxDrag = true;
    // Each move adds the whole distance from this point to the box's position at the press, so
    // rounding and limiting do not build up. With the box at 40 and a press at screen x 500, a
    // pointer at 530 asks for 70.
    Start = imgPrev->mapToGlobal(QPoint(X, Y));
    HorizPos = FBox.X;
    VertPos = FBox.Y;
}

void TfrmPreview::PictureMouseMove(int X, int Y)
{
    if (BoxDrag) {
        const QPoint at = imgPrev->mapToGlobal(QPoint(X, Y));
        MoveBox(at.x() + HorizPos - Start.x(), at.y() + VertPos - Start.y());
        return;
    }
    if (FSetting && FSetting->ShowBox)
        imgPrev->setCursor(FBoxVisible && Inside(FBox, X, Y) ? CursorOf(CursorHand1) : CursorOf(CursorHand3));
}

void TfrmPreview::PictureMouseUp(Qt::MouseButton Button, int X, int Y)
{
    if (FBoxPressed) {
        FBoxPressed = false;
        BoxDrag = false;
        return;
    }
    // A left click beside the box centres it on the pointer: with a box 50 wide, a click at 120
    // puts its left edge at 95, which MoveBox may still limit.
    if (Button == Qt::LeftButton && FSetting && FSetting->ShowBox && FBoxVisible)
        MoveBox(X - FBox.Width / 2, Y - FBox.Height / 2);
}

void TfrmPreview::RunZoom(const std::function<void()>& Operation)
{
    TfrmCanvas* wnd = Window();
    if (!wnd)
        return;
    // The old state is read first and put back at the end, so an outline that was already off
    // stays off.
    const bool drawSelection = wnd->GetDrawSelection();
    if (!wnd->GetQuickMaskMode())
        wnd->SetDrawSelection(false);
    Operation();
    wnd->SetDrawSelection(drawSelection);
}

void TfrmPreview::ZoomIn()
{
    RunZoom([this] { FZoom.ZoomIn(); });
}

void TfrmPreview::ZoomOut()
{
    RunZoom([this] { FZoom.ZoomOut(); });
}

void TfrmPreview::ActualPixel()
{
    RunZoom([this] { FZoom.ZoomOrig(); });
}

void TfrmPreview::FitScreen()
{
    RunZoom([this] { FZoom.ZoomFit(); });
}

void TfrmPreview::ZoomPercent(int Percent)
{
    if (Window())
        FZoom.SetZoom(Percent);
}

void TfrmPreview::wheelEvent(QWheelEvent* event)
{
    // An ignored event goes on to the parent widget. That happens while the box is switched off
    // and for a purely sideways scroll, whose y is 0.
    if (!Window() || !FSetting || !FSetting->ShowBox || event->angleDelta().y() == 0) {
        event->ignore();
        return;
    }
    if (event->angleDelta().y() < 0)
        RunZoom([this] { FZoom.ZoomOut(); });
    else
        RunZoom([this] { FZoom.ZoomIn(); });
    event->accept();
}

void TfrmPreview::UpdateObserver(TSubject* Subject)
{
    if (!SubjectMngr || !FSetting)
        return;
    // A change of zoom leaves the picture as it is, since it shows the whole bitmap; only the box
    // has to follow.
    const bool redraw = Subject == SubjectMngr->FWindowSelected.get() || Subject == SubjectMngr->FImageChanged.get() ||
                        Subject == SubjectMngr->FWindowClosed.get();
    if (redraw)
        DrawPreview();
    if (redraw || Subject == SubjectMngr->FZoomChanged.get())
        UpdateRect();
}

int TfrmPreview::StripRow(int Y) const
{
    // Fractional rows share out a height that ten does not divide. At 166 a row is 16.6 high, so Y
    // 40 is row 2 and Y 160 is row 9, the transparent one. A Y below the strip gives 10 or more,
    // so callers check the range.
    const double rowHeight = double(imgBKColors->height()) / StripRows;
    if (!(rowHeight > 0))
        return StripRows - 1;
    return Trunc(Y / rowHeight);
}

void TfrmPreview::DrawBKColors()
{
    if (!FSetting)
        return;
    imgBKColors->AllocateCanvas();
    TGPGraphics* canvas = imgBKColors->GetCanvas();
    if (!canvas)
        return;
    const double rowHeight = double(imgBKColors->height()) / StripRows;
    canvas->ResetClip();
    // The last row is never filled, so this clear is what draws it.
    canvas->Clear(Transparent);
    // A one-pixel line down the left edge; the cells start beside it at x 1.
    canvas->FillRectangle(TGPSolidBrush(TGDIColors::BtnFace()), {0, 0, 1, float(imgBKColors->height())});
    for (int i = 0; i < StripColors; ++i) {
        // Each cell is one pixel higher than a rounded row, so that rounding leaves no gaps, and
        // the next cell paints over the surplus. At a height of 166, row 1 runs from 17 to 35 and
        // row 2 starts at 33.
        const TGPSolidBrush cell(FSetting->Cell(i + 1));
        canvas->FillRectangle(cell,
                              {1, float(RoundEven(i * rowHeight)), float(StripWidth), float(RoundEven(rowHeight) + 1)});
    }
    imgBKColors->Repaint();
}

void TfrmPreview::SetBackground(uint32_t Color)
{
    FSetting->BKColor = Color;
    DrawPreview();
}

std::optional<uint32_t> TfrmPreview::AskBackground() const
{
    // An empty result means no change: there is no dialog service, or the dialog gave no valid
    // colour.
    if (!DialogService())
        return std::nullopt;
    const std::optional<QColor> answer =
        DialogService()->AskColor({ToDialogColor(FSetting->BKColor), TColorDialogMode::cmFull});
    if (!answer || !answer->isValid())
        return std::nullopt;
    return 0xFF000000u | uint32_t(answer->red()) << 16 | uint32_t(answer->green()) << 8 | uint32_t(answer->blue());
}

bool TfrmPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The double click comes in place of a second press: its row is where it happened.
    if (watched == imgBKColors && event->type() == QEvent::MouseButtonDblClick)
        FStripY = static_cast<QMouseEvent*>(event)->position().toPoint().y();
    return TfrmBaseDockable::eventFilter(watched, event);
}

void TfrmPreview::StripMouseUp(int Y)
{
    if (!FSetting)
        return;
    const int row = StripRow(Y);
    // Rows count from 0 and cells from 1, so row 2 takes cell 3. A release on the last row or
    // beyond the strip's lower end gives the transparent background.
    SetBackground(row >= 0 && row < StripColors ? FSetting->Cell(row + 1).Get() : Transparent);
}

// The first click's release has normally made this cell's colour the background already, so the
// dialog opens on the colour about to be replaced.
void TfrmPreview::StripDblClick()
{
    if (!FSetting)
        return;
    const int row = StripRow(FStripY);
    if (row < 0 || row >= StripColors)
        return;
    const auto color = AskBackground();
    if (!color)
        return;
    FSetting->Cell(row + 1) = *color;
    FSetting->BKColor = *color;
    DrawBKColors();
    DrawPreview();
}

void TfrmPreview::ToggleBox()
{
    if (!FSetting)
        return;
    FSetting->ShowBox = !FSetting->ShowBox;
    actBox->setChecked(FSetting->ShowBox);
    SetCursor();
    UpdateRect();
}

void TfrmPreview::PictureEntered()
{
    // The wheel reaches the panel from the picture without a focus change, and taking
    // the focus would take typing from the canvas.
    Animate(true);
    // Started even if nothing is animated; StopAnimation switches it off again.
    tmrStopAnim.SetEnabled(true);
}

void TfrmPreview::StopAnimation()
{
    tmrStopAnim.SetEnabled(false);
    Animate(false);
}

int TfrmPreview::FrameInterval(double Seconds)
{
    const double ms = Seconds * 1000;
    // The test for finite values is needed because NaN fails every comparison and would reach the
    // rounding. 0.1 seconds gives 100, and 0.005 gives the minimum of 16.
    if (!std::isfinite(ms) || ms < MinFrameInterval)
        return MinFrameInterval;
    return RoundEven(ms);
}

void TfrmPreview::Animate(bool Start)
{
    TfrmCanvas* wnd = Window();
    // CanvasBitmap is tested first because it guarantees that wnd is not null. A start request for
    // any other kind of document falls through and stops a running animation.
    if (Start && CanvasBitmap() && dynamic_cast<TVTAni*>(wnd->GetImage())) {
        // A repeated start leaves the running animation at its current frame.
        if (tmrAnimate.GetEnabled())
            return;
        FAnimStep = std::max(0, wnd->GetImage()->SelectedIndex());
        tmrAnimate.SetEnabled(true);
        return;
    }
    // Only an animation that was running has left a frame on the surface, so only then is the
    // canvas picture drawn again.
    const bool was = tmrAnimate.GetEnabled();
    tmrAnimate.SetEnabled(false);
    if (was)
        DrawPreview();
}

void TfrmPreview::AnimateTick()
{
    TGPGraphics* canvas = imgPrev->GetCanvas();
    if (!FSetting || !canvas) {
        Animate(false);
        return;
    }
    canvas->ResetClip();
    canvas->Clear(FSetting->BKColor);
    const TGPBitmap* bitmap = CanvasBitmap();
    if (!bitmap) {
        Animate(false);
        imgPrev->Repaint();
        return;
    }
    auto* doc = dynamic_cast<TVTAni*>(Window()->GetImage());
    if (!doc) {
        Animate(false);
        return;
    }
    const int count = doc->GetImageCount();
    if (count <= 0) {
        Animate(false);
        return;
    }
    // The document can lose frames between two ticks, so the step is checked against the current
    // count before it is used.
    if (FAnimStep < 0 || FAnimStep >= count)
        FAnimStep = 0;
    // The canvas bitmap's size places the frame, so FPrevRect stays the rectangle the view box is
    // measured against.
    PlacePicture(*canvas, bitmap->GetWidth(), bitmap->GetHeight());
    if (!(FPrevRect.Width > 0) || !(FPrevRect.Height > 0)) {
        imgPrev->Repaint();
        return;
    }
    TVTImage* frame = doc->GetImage(FAnimStep);
    canvas->DrawImage(frame->FBitmap, FPrevRect);
    // Set after drawing, so the interval is how long this frame stays up before the next tick.
    if (auto* ani = dynamic_cast<TVTImageAni*>(frame))
        tmrAnimate.SetInterval(FrameInterval(ani->GetFrameRate()));
    FAnimStep = FAnimStep + 1 >= count ? 0 : FAnimStep + 1;
    imgPrev->Repaint();
}

void TfrmPreview::StopAnimTick()
{
    // Backs up OnMouseLeave for a pointer that goes without that callback. The pointer is in
    // screen coordinates, so the picture's area is mapped to the screen as well.
    const QPoint at = FPointerSource ? FPointerSource() : QCursor::pos();
    const QRect area(imgPrev->mapToGlobal(QPoint(0, 0)), imgPrev->size());
    if (!area.contains(at))
        StopAnimation();
}

} // namespace velto
