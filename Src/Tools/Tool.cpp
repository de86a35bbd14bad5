/*
 * Holds the behaviour the canvas tools share, and the palette's group buttons. A press and its
 * moves are converted from control to scrolled to image coordinates, stored as start, previous and
 * stop points, and passed to the coordinate subject. A 100 ms timer started by the press catches
 * Escape and Shift changes that bring no mouse event. AfterPaint closes the gesture by processing
 * the frame and recording the undo step, unless it was cancelled. The window lookups depend on the
 * globals that SetWindow fills, so it has to run before moves have an effect.
 */
#include "Tools/Tool.h"

#include "Model/DataType.h"
#include "Model/ObserverBase.h"
#include "Model/Selection.h"
#include "Model/VTImage.h"
#include "Model/VTMultiImage.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/PngSpeedButtonCorner.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QScrollBar>

#include <cstdlib>

namespace velto {

TfrmCanvas* ActiveWindow = nullptr;
TfrmCanvas* LastWindow = nullptr;

TfrmCanvas* GetLastWindow()
{
    if (LastWindow)
        return LastWindow;
    return WinMngr ? WinMngr->Selected() : nullptr;
}

namespace {

TCoordinateChangedSubject* Coordinates()
{
    return SubjectMngr ? SubjectMngr->FCoordinateChanged.get() : nullptr;
}

TShiftFlag ButtonFlag(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return TShiftFlag::ssRight;
    case Qt::MiddleButton:
        return TShiftFlag::ssMiddle;
    default:
        return TShiftFlag::ssLeft;
    }
}

} // namespace

TTool::TTool()
{
    Timer.SetInterval(100);
    Timer.SetEnabled(false);
    Timer.SetOnTimer([this] { OnTimer(); });
}

TTool::~TTool()
{
    Timer.SetEnabled(false);
    Timer.SetOnTimer(nullptr);
    // ShowToolForm gives the panel a Qt parent, which may delete it first; the QPointer is then
    // null and nothing is deleted twice.
    if (TfrmTransparent* form = Form.data()) {
        Form = nullptr;
        delete form;
    }
}

void TTool::SetToolForm(TfrmTransparent* Value)
{
    Form = Value;
}

void TTool::Deactivate()
{
    Timer.SetEnabled(false);
    IsDown = false;
    if (TfrmCanvas* window = GetLastWindow())
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
    if (Form)
        Form->hide();
    // Cleared after the unhooking above, which finds its canvas through LastWindow.
    LastWindow = nullptr;
}

bool TTool::PaintsOnMask() const
{
    const TfrmCanvas* window = GetLastWindow();
    return window && window->GetQuickMaskMode();
}

TGPBitmap* TTool::GetImage() const
{
    TfrmCanvas* window = GetLastWindow();
    TVTMultiImage* document = window ? window->GetImage() : nullptr;
    TVTImage* frame = document ? document->Selected() : nullptr;
    return frame ? &frame->FBitmap : nullptr;
}

TGPBitmap* TTool::GetMask() const
{
    TfrmCanvas* window = GetLastWindow();
    TVTMultiImage* document = window ? window->GetImage() : nullptr;
    if (!document || !document->FSelection || !document->FSelection->HasMask())
        return nullptr;
    return &document->FSelection->FMask;
}

TPoint TTool::GetAbsoluteCoordinate(int X, int Y) const
{
    const TfrmCanvas* window = GetLastWindow();
    if (!window)
        return {X, Y};
    return {X + window->imgCanvas->HorizScroll()->value(), Y + window->imgCanvas->VertScroll()->value()};
}

TPoint TTool::GetRealCoordinate(int X, int Y) const
{
    const TfrmCanvas* window = GetLastWindow();
    if (!window)
        return {X, Y};
    return {X - window->imgCanvas->HorizScroll()->value(), Y - window->imgCanvas->VertScroll()->value()};
}

// The result is not clamped to the frame. With a 100 pixel wide bitmap zoomed to 300, x 299 gives
// 99 and x 600 gives 200, while x -1 truncates towards zero and gives 0, so use IsOnImage to tell
// whether a point is on the frame.
TPoint TTool::GetImageCoordinate(int X, int Y) const
{
    const TfrmCanvas* window = GetLastWindow();
    const TGPBitmap* bitmap = GetImage();
    if (!window || !bitmap || bitmap->IsNull())
        return {0, 0};
    const TGDIZoomImage* image = window->imgCanvas->Image();
    const int64_t zoomedWidth = image->GetZoomedWidth();
    const int64_t zoomedHeight = image->GetZoomedHeight();
    // A small frame far out zooms to no pixels at all.
    if (zoomedWidth <= 0 || zoomedHeight <= 0)
        return {0, 0};
    return {int(int64_t(X) * bitmap->GetWidth() / zoomedWidth), int(int64_t(Y) * bitmap->GetHeight() / zoomedHeight)};
}

// Truncation means a round trip can lose a pixel: on a 100 pixel wide bitmap zoomed to 250, image
// x 33 gives 82, and GetImageCoordinate turns 82 into 32.
TPoint TTool::GetCoordinate(int X, int Y) const
{
    const TfrmCanvas* window = GetLastWindow();
    const TGPBitmap* bitmap = GetImage();
    if (!window || !bitmap || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0)
        return {0, 0};
    const TGDIZoomImage* image = window->imgCanvas->Image();
    return {int(int64_t(X) * image->GetZoomedWidth() / bitmap->GetWidth()),
            int(int64_t(Y) * image->GetZoomedHeight() / bitmap->GetHeight())};
}

bool TTool::IsOnImage(const TPoint& Scrolled) const
{
    const TfrmCanvas* window = GetLastWindow();
    const TGPBitmap* bitmap = GetImage();
    if (!window || !bitmap || bitmap->IsNull())
        return false;
    const TGDIZoomImage* image = window->imgCanvas->Image();
    return Scrolled.X >= 0 && Scrolled.Y >= 0 && Scrolled.X < image->GetZoomedWidth() &&
           Scrolled.Y < image->GetZoomedHeight();
}

TPoint TTool::ControlToImage(int X, int Y) const
{
    const TPoint scrolled = GetAbsoluteCoordinate(X, Y);
    return GetImageCoordinate(scrolled.X, scrolled.Y);
}

void TTool::ShowToolForm()
{
    if (!Form || !AppContext)
        return;
    QWidget* bar = AppContext->MainWindow().ToolProperties();
    if (!bar)
        return;
    // Qt hides a widget when its parent changes, so show() has to come after this.
    Form->setParent(bar, Qt::Widget);
    Form->move(4, 0);
    Form->resize(Form->width(), bar->height());
    Form->show();
}

void TTool::RefreshLanguage()
{
    if (Form)
        Lang.ApplyLanguageToForm(Form->LanguageComponent());
}

void TTool::ApplyTheme()
{
    if (Form)
        Form->SetTheme();
}

void TTool::MouseDown(Qt::MouseButton Button, TShiftState, int X, int Y)
{
    if (TfrmCanvas* window = GetWindow())
        window->FocusImage();
    FWasCanceled = false;
    // Meant for the release in progress only: a switch that no release followed must not
    // swallow the next stroke's step.
    FIgnoreNextAfterPaint = false;
    if (FChangesImage && FAllowDrop && AppContext && AppContext->SelMngr)
        AppContext->SelMngr->DropSelection();
    IsDown = true;
    Timer.SetEnabled(true);
    LastMouseButton = Button;
    // All three points start at the press, so the first move sees the press as its previous point
    // instead of the end of the last gesture.
    Start = Prev = Stop = {X, Y};
    AbsStart = AbsPrev = AbsStop = GetAbsoluteCoordinate(X, Y);
    ImgStart = ImgPrev = ImgStop = GetImageCoordinate(AbsStart.X, AbsStart.Y);
    if (TCoordinateChangedSubject* coordinates = Coordinates()) {
        coordinates->SetStart(ImgStart);
        coordinates->SetStop(ImgStart);
        coordinates->FIsMouseDown = true;
        coordinates->Notify();
    }
}

// Makes the shorter side of the drag as long as the longer one, keeping its direction, so the drag
// spans a square or a diagonal. At 100 % with the press at (10, 10) and the pointer at (40, 20), g
// is 30 and h is 10, so Y becomes 10 + 30 = 40.
void TTool::ConstrainShift(int& X, int& Y) const
{
    const TfrmCanvas* window = GetLastWindow();
    const int zoom = window ? window->imgCanvas->Image()->GetZoom() : 100;
    const int z = std::max(1, zoom / 100);
    const int b = X / z;
    const int c = Y / z;
    // The press is snapped to a grid of z control pixels; at 300 % z is 3 and a press at x 11
    // gives d = 9.
    const int d = (Start.X / z) * z;
    const int e = (Start.Y / z) * z;
    int g = 0;
    int h = 0;
    if (zoom < 100) {
        h = std::abs(z * c - e);
        g = std::abs(z * b - d);
    } else {
        const TPoint pointer = ControlToImage(X, Y);
        const TPoint press = ControlToImage(Start.X, Start.Y);
        h = z * std::abs(pointer.Y - press.Y);
        g = z * std::abs(pointer.X - press.X);
    }
    if (g < h)
        X = d < z * b ? d + h : d - h;
    else
        Y = e < z * c ? e + g : e - g;
    if (FHasAngle) {
        // Near an axis the line snaps to it instead: from (10, 10) to (40, 15), h = 5 is below 30
        // / 3, so Y returns to 10 and the line is horizontal. The coordinate reset here is the one
        // changed above, so the longer distance keeps the pointer's own value.
        if (h < g / 3)
            Y = Start.Y;
        else if (g < h / 3)
            X = Start.X;
    }
}

void TTool::MouseMove(TShiftState Shift, int X, int Y)
{
    // Kept before the Shift constraint and the window check, so OnTimer can replay the true
    // pointer position when Shift changes.
    LastPos = {X, Y};
    if (!ActiveWindow)
        return;
    if (Shift.testFlag(TShiftFlag::ssShift) && (FHasWidth || FHasAngle) && FCheckShift)
        ConstrainShift(X, Y);
    Prev = Stop;
    Stop = {X, Y};
    AbsPrev = AbsStop;
    AbsStop = GetAbsoluteCoordinate(X, Y);
    ImgPrev = ImgStop;
    ImgStop = GetImageCoordinate(AbsStop.X, AbsStop.Y);
    if (TCoordinateChangedSubject* coordinates = Coordinates()) {
        coordinates->SetStop(ImgStop);
        if (!FSurpressCoordinateNotification)
            coordinates->Notify();
    }
}

// The release position is ignored: Stop, AbsStop and ImgStop stay where the last move put them.
void TTool::MouseUp(Qt::MouseButton, TShiftState, int, int)
{
    IsDown = false;
    Timer.SetEnabled(false);
    if (TCoordinateChangedSubject* coordinates = Coordinates()) {
        coordinates->FIsMouseDown = false;
        coordinates->Notify();
    }
}

void TTool::Cancel()
{
    IsDown = false;
    Timer.SetEnabled(false);
    if (TCoordinateChangedSubject* coordinates = Coordinates()) {
        coordinates->FIsMouseDown = false;
        coordinates->Notify();
    }
}

void TTool::MouseLeave()
{
    if (TCoordinateChangedSubject* coordinates = Coordinates()) {
        coordinates->FOutOfScope = true;
        coordinates->Notify();
    }
}

// Null clears ActiveWindow but leaves LastWindow, so coordinate conversions keep working on the
// same document after the pointer leaves the canvas.
void TTool::SetWindow(TfrmCanvas* Window)
{
    ActiveWindow = Window;
    if (Window)
        LastWindow = Window;
}

void TTool::OnTimer()
{
    CanceledByEsc = false;
    if (FCanBeCanceled && TKeyUtilities::IsEscDown()) {
        // Set before Cancel, so an override can tell Escape from other cancellations.
        CanceledByEsc = true;
        Cancel();
        FWasCanceled = true;
    }
    if (WinMngr && WinMngr->GetCount() > 0) {
        const bool shift = TKeyUtilities::IsShiftDown();
        // A Shift press or release with a still mouse raises no move, so the last position is
        // replayed with the new state and the constraint takes effect or goes away within a tick.
        if (shift != LastShift) {
            LastShift = shift;
            TShiftState state = ButtonFlag(LastMouseButton);
            if (shift)
                state |= TShiftFlag::ssShift;
            MouseMove(state, LastPos.X, LastPos.Y);
        }
    }
}

void TTool::AfterPaint()
{
    if (FWasCanceled)
        return;
    if (FIgnoreNextAfterPaint) {
        FIgnoreNextAfterPaint = false;
        return;
    }
    // LastWindow is used without the fallback to the selected window, so nothing is recorded once
    // Deactivate has cleared it.
    TfrmCanvas* window = LastWindow;
    if (!window || !window->GetImage())
        return;
    // A gesture that painted the frame (a fill in quick-mask mode too) keeps the frame
    // to its depth; one that painted the mask leaves the frame alone.
    if (FChangesImage && !PaintsOnMask() && DataTypeMngr)
        DataTypeMngr->ProcessWindowImage(*window);
    // Runs after the depth processing, so the step is recorded from the processed frame; htNone
    // marks tools that record nothing here.
    if (HistoryMngr && FHistoryType != htNone)
        HistoryMngr->AddToHistory(FSectionName, FKeyName, FHistoryType);
}

// A null action still presses the button but leaves its hint and picture as they were.
void TToolGroup::SetSelectedTool(QAction* Action)
{
    FSelectedTool = Action;
    if (!FButton)
        return;
    if (Action)
        FButton->setToolTip(Action->text().remove('&'));
    FButton->setText(QString());
    FButton->setChecked(true);
    RefreshImage();
}

void TToolGroup::RefreshImage()
{
    if (!FImageList || !FSelectedTool || !FButton)
        return;
    // An action without this property reads as 0 and shows picture 0; -1 keeps the icon already on
    // the button.
    const int index = FSelectedTool->property("imageIndex").toInt();
    if (index != -1)
        FButton->setIcon(FImageList->Icon(index));
}

void TToolGroup::SetImageList(const TPngImageList* List)
{
    FImageList = List;
    RefreshImage();
}

void TToolGroup::RefreshHint()
{
    if (FButton && FSelectedTool)
        FButton->setToolTip(FSelectedTool->text().remove('&'));
}

void TToolGroup::ResetHint()
{
    if (FButton && FSelectedTool)
        FButton->setToolTip(FSelectedTool->toolTip());
}

} // namespace velto
