#include "MainWindow/FormCapture.h"

#include "Services/Core/DialogService.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

namespace velto {

TfrmCapture* frmCapture = nullptr;

namespace {

constexpr int TickMs = 10;
constexpr int SettleMs = 100;
constexpr int GrayStep = 32;

double PixelRatio(const QWidget& Widget)
{
    const QScreen* screen = Widget.screen() ? Widget.screen() : QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    return ratio > 0 ? ratio : 1.0;
}

// Waits on the program's timer, letting paints and timers run.
void Settle(int Milliseconds)
{
    QEventLoop loop;
    TTimer timer;
    timer.SetInterval(Milliseconds);
    timer.SetOnTimer([&loop, &timer] {
        timer.SetEnabled(false);
        loop.quit();
    });
    timer.SetEnabled(true);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

bool ForceForegroundWindow(QWidget* Window)
{
    if (!Window)
        return false;
    if (Window->isMinimized())
        Window->showNormal();
    if (Window->isActiveWindow())
        return true;
    Window->raise();
    Window->activateWindow();
    // Shown again soon after hiding, the window may still hold the system's focus while
    // the widgets count no window active; the system then sends no new activation.
    if (!Window->isActiveWindow() && Window->windowHandle() && Window->windowHandle()->isActive())
        QApplication::setActiveWindow(Window);
    return Window->isActiveWindow();
}

TfrmCapture::TfrmCapture() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    frmCapture = this;
    setObjectName(QStringLiteral("frmCapture"));
    setWindowTitle(QStringLiteral("Capture"));
    setWindowOpacity(128 / 255.0);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    Timer1.SetInterval(TickMs);
    Timer1.SetOnTimer([this] { Timer1Timer(); });
    SetFrameSize(FWidth, FHeight);
}

TfrmCapture::~TfrmCapture()
{
    Timer1.SetEnabled(false);
    if (FLoop)
        FLoop->quit();
    if (frmCapture == this)
        frmCapture = nullptr;
}

void TfrmCapture::SetFrameSize(int Width, int Height)
{
    FWidth = std::max(1, Width);
    FHeight = std::max(1, Height);
    const double ratio = PixelRatio(*this);
    setFixedSize(std::max(1, int(FWidth / ratio)), std::max(1, int(FHeight / ratio)));
}

void TfrmCapture::SetGrayLevel(int Value)
{
    FGray = std::clamp(Value, 0, 255);
    update();
}

int TfrmCapture::WheelDown(int Level)
{
    return Level >= GrayStep ? Level - GrayStep : 0;
}

int TfrmCapture::WheelUp(int Level)
{
    return Level >= 255 - GrayStep + 1 ? 255 : Level + GrayStep;
}

int TfrmCapture::ShowModal()
{
    if (FLoop)
        return mrCancel;
    FResult = mrCancel;
    FHiddenByShift = false;
    FActivating = true;
    Timer1Timer();
    show();
    Timer1.SetEnabled(true);
    QEventLoop loop;
    FLoop = &loop;
    loop.exec();
    FLoop = nullptr;
    Timer1.SetEnabled(false);
    hide();
    Settle(SettleMs);
    return FResult;
}

void TfrmCapture::EndModal(int Result)
{
    FResult = Result;
    Timer1.SetEnabled(false);
    if (FLoop)
        FLoop->quit();
}

void TfrmCapture::Timer1Timer()
{
    const double ratio = PixelRatio(*this);
    const QPoint pointer = QCursor::pos();
    const int x = int(pointer.x() * ratio);
    const int y = int(pointer.y() * ratio);
    FLeft = x - FWidth + 1;
    FTop = y - FHeight + 1;
    move(int(FLeft / ratio), int(FTop / ratio));
    // The keyboard state of the whole display, whoever has the focus: holding Shift
    // hides the frame, its release brings the frame back in front.
    const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    if (shift && isVisible() && FLoop) {
        FHiddenByShift = true;
        hide();
        return;
    }
    if (!shift && FHiddenByShift) {
        FHiddenByShift = false;
        FActivating = true;
        show();
    }
    if (!isVisible())
        return;
    // A window manager may refuse a new window the focus until it is mapped: the frame
    // asks again on the next ticks until it has it. Other ticks only raise it.
    if (FActivating)
        FActivating = !ForceForegroundWindow(this);
    else
        raise();
}

void TfrmCapture::FormClick()
{
    EndModal(mrOk);
}

void TfrmCapture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FormClick();
}

void TfrmCapture::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        EndModal(mrCancel);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmCapture::wheelEvent(QWheelEvent* event)
{
    FWheelRest += event->angleDelta().y();
    while (FWheelRest >= 120) {
        FWheelRest -= 120;
        SetGrayLevel(WheelUp(FGray));
    }
    while (FWheelRest <= -120) {
        FWheelRest += 120;
        SetGrayLevel(WheelDown(FGray));
    }
    event->accept();
}

void TfrmCapture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(FGray, FGray, FGray));
}

} // namespace velto
