/*
 * Places a line of text on the image, previews it while it is typed, styled and dragged, and then
 * draws it into the image. Place creates bmp, a layer of the image's size, and a non-null bmp
 * means that a text is pending. DrawShape renders into that layer both for the preview in
 * PaintFinished and for the final commit in Apply. Applying and cancelling both end in Cleanup,
 * which drops the layer and the paint hook. Beside this, an application-wide event filter passes
 * keys pressed elsewhere to the panel's text box, and a timer blinks the caret.
 */
#include "Tools/ToolText.h"

#include "Model/BlendModes.h"
#include "Model/DataType.h"
#include "Model/GDIUtils.h"
#include "Platform/GPFont.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Tools/FormToolText.h"
#include "Workspace/AppContext.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/MainWindowSeam.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/WindowManager.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// A combo box counts only when it is editable; a plain drop-down takes no text, so its keys may be
// redirected.
bool IsTextInput(const QWidget* Widget)
{
    if (!Widget)
        return false;
    if (const auto* combo = qobject_cast<const QComboBox*>(Widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(Widget) || qobject_cast<const QAbstractSpinBox*>(Widget) ||
           qobject_cast<const QTextEdit*>(Widget) || qobject_cast<const QPlainTextEdit*>(Widget);
}

bool IsWithin(const QWidget* Widget, const QWidget* Box)
{
    return Widget && Box && (Widget == Box || Box->isAncestorOf(Widget));
}

// The clamp keeps the cast inside the int range, and infinities and NaN give 0. In the default
// rounding mode halves go to the even neighbour, so 2.5 becomes 2.
int Round(double Value)
{
    return std::isfinite(Value) ? int(std::nearbyint(std::clamp(Value, -1e9, 1e9))) : 0;
}

// Turns a canvas point by -Angle degrees (counter-clockwise on screen for a positive
// angle) about the origin.
TPoint Turn(const TPoint& Point, const TPoint& Origin, int Angle)
{
    float x = 0, y = 0;
    TMathUtilities::RotatePoint(float(-Angle), float(Point.X), float(Point.Y), float(Origin.X), float(Origin.Y), x, y);
    return {Round(x), Round(y)};
}

} // namespace

TToolText::TToolText()
{
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actText");
    FCursor = 29;
    Frm = CreateForm<TfrmToolText>();
    SetToolForm(Frm);
    Frm->FOnApply = [this] { Apply(); };
    Frm->FOnCancel = [this] { Canceled(); };
    Frm->FOnChange = [this] { Changed(); };
    connect(Frm->edtText, &QLineEdit::cursorPositionChanged, this, [this] { Repaint(); });
    CursorTimer.SetInterval(500);
    CursorTimer.SetOnTimer([this] { OnCursorTimer(); });
    CursorTimer.SetEnabled(true);
    // Installed on the application object, the filter sees the events of all its widgets, not just
    // those of the panel.
    qApp->installEventFilter(this);
}

TToolText::~TToolText()
{
    // Deactivate may have removed the filter already; Qt ignores the second removal.
    qApp->removeEventFilter(this);
    CursorTimer.SetEnabled(false);
    CursorTimer.SetOnTimer(nullptr);
}

// Starts a pending text at the given pixel. When one is already pending it keeps its position and
// only returns true, so a later press begins a drag instead of making the text jump to the
// pointer.
bool TToolText::Place(const TPoint& At)
{
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    const TGPBitmap* image = GetImage();
    if (!window || !image || image->IsNull())
        return false;
    if (!bmp) {
        bmp = std::make_unique<TGPBitmap>(image->GetWidth(), image->GetHeight());
        StartedWin = window->GetID();
        Frm->EnableButtons(true);
        TextPos = {float(At.X), float(At.Y)};
        window->imgCanvas->Image()->setCursor(Qt::SizeAllCursor);
        Painter.Install(*window, [this](TfrmCanvas& Window, TGPGraphics& Canvas) { PaintFinished(Window, Canvas); });
    }
    return true;
}

void TToolText::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseDown(Button, Shift, X, Y);
    // The double click has applied the text, and this press only clears the flag. Without that it
    // would place a new text at once.
    if (DblClick) {
        DblClick = false;
        return;
    }
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    // A press in another window than the one the text was started in discards the pending text,
    // and Place then starts afresh there.
    if (!window || window->GetID() != StartedWin)
        Cancel();
    if (!Place(ImgStart))
        return;
    Repaint();
    IsDown = true;
    KeepDragTimer();
    // Both anchors are taken at the press, so MouseMove can work from the whole distance and
    // rounding does not add up over the moves.
    OrigPos = TextPos;
    ClickPos = {float(ImgStart.X), float(ImgStart.Y)};
}

void TToolText::MouseMove(TShiftState Shift, int X, int Y)
{
    TTool::MouseMove(Shift, X, Y);
    if (!IsDown || !bmp)
        return;
    // With the text at (50, 40), the press at (60, 45) and the pointer at (63, 41), the text goes
    // to (53, 36). The pointer keeps its place relative to the text.
    TextPos = {OrigPos.X - (ClickPos.X - float(ImgStop.X)), OrigPos.Y - (ClickPos.Y - float(ImgStop.Y))};
    Repaint();
}

void TToolText::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (!IsDown)
        return;
    TTool::MouseUp(Button, Shift, X, Y);
    // Escape keeps cancelling while the text waits to be applied.
    KeepDragTimer();
}

void TToolText::DblClicked()
{
    Apply();
    DblClick = true;
}

void TToolText::Cancel()
{
    Cleanup();
    TTool::Cancel();
}

// The panel's cancel button ends the pending text only; Cancel also resets the drag state of the
// base class.
void TToolText::Canceled()
{
    Cleanup();
}

void TToolText::Deactivate()
{
    qApp->removeEventFilter(this);
    CursorTimer.SetEnabled(false);
    // Leaving the tool applies a pending text unless Escape cancelled it. Apply does nothing when
    // another window is selected, and the Canceled call below then discards what is left.
    if (!CanceledByEsc)
        Apply();
    Canceled();
    Frm->FormDestroy();
    TTool::Deactivate();
}

void TToolText::Changed()
{
    Repaint();
}

void TToolText::Repaint()
{
    // With no text pending there is no hooked window, so the calls from the timer and the text box
    // do nothing.
    if (TfrmCanvas* window = Painter.Window())
        window->imgCanvas->Image()->Repaint();
}

void TToolText::Apply()
{
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    if (!window || !bmp || window != Painter.Window())
        return;
    if (AppContext && AppContext->SelMngr)
        AppContext->SelMngr->DropSelection();
    // Renders once more so that the layer holds the panel's current text and style, whatever the
    // last paint showed.
    DrawShape();
    const bool quickMask = window->GetQuickMaskMode();
    TWorkingBitmap::Commit(*window, *bmp, NormalBlend, 100, false, false);
    if (!quickMask && DataTypeMngr)
        DataTypeMngr->ProcessWindowImage(*window);
    Cleanup();
    if (HistoryMngr)
        HistoryMngr->AddToHistory(FSectionName, FKeyName, htImage);
}

void TToolText::Cleanup()
{
    bmp.reset();
    StartedWin = 0;
    // The cursor has to be restored before Painter.Remove, while Painter still knows the window.
    if (TfrmCanvas* window = Painter.Window())
        if (AppContext && AppContext->CursorMngr)
            window->imgCanvas->Image()->setCursor(AppContext->CursorMngr->GetCursor(FCursor));
    Painter.Remove();
    Frm->EnableButtons(false);
}

void TToolText::OnCursorTimer()
{
    if (!WinMngr || WinMngr->GetCount() == 0)
        return;
    FBlink = !FBlink;
    Repaint();
}

void TToolText::DrawShape()
{
    if (!bmp)
        return;
    // Clears the layer to alpha 0 on each call; otherwise the text from earlier positions and
    // edits would stay in it.
    bmp->Fill(0x00FFFFFFu);
    const TGPFont font(Frm->GetFont(), float(Frm->GetFontSize()), Frm->GetStyle());
    // The last mouse button picks the colour, so pressing the right button on a pending text turns
    // it to the background colour.
    const uint32_t color = !ColorMngr                           ? 0xFF000000u
                           : LastMouseButton != Qt::RightButton ? ColorMngr->FGColor()
                                                                : ColorMngr->BGColor();
    TGPGraphics graphics(*bmp);
    const bool antialias = Setting && Setting->Antialiasing;
    graphics.SetTextRenderingHint(antialias ? TTextRenderingHint::TextRenderingHintAntiAlias
                                            : TTextRenderingHint::TextRenderingHintSingleBitPerPixel);
    if (const int angle = Frm->GetAngle(); angle != 0) {
        // Moves the origin to TextPos, turns and moves back, so the text turns about its top left
        // corner. The angle is negated because a positive rotation runs clockwise on screen; Turn
        // uses the same sign, which keeps frame and caret on the text.
        graphics.TranslateTransform(TextPos.X, TextPos.Y);
        graphics.RotateTransform(float(-angle));
        graphics.TranslateTransform(-TextPos.X, -TextPos.Y);
        graphics.SetInterpolationMode(InterpolationSetting());
    }
    graphics.DrawString(Frm->GetText(), font, TextPos, TGPSolidBrush(color));
}

TPoint TToolText::ToCanvas(const TGPPointF& Point) const
{
    // Rounds to a whole image pixel first, so the frame and caret step by image pixels when zoomed
    // in.
    const TPoint zoomed = GetCoordinate(Round(Point.X), Round(Point.Y));
    return GetRealCoordinate(zoomed.X, zoomed.Y);
}

TGPRect TToolText::BoundingRectangle() const
{
    if (!bmp)
        return {};
    // A space stands in for an empty text, so the frame has a size before anything is typed.
    const QString text = Frm->GetText().isEmpty() ? QStringLiteral(" ") : Frm->GetText();
    const TGPRectF box = TGPFont(Frm->GetFont(), float(Frm->GetFontSize()), Frm->GetStyle()).MeasureString(text);
    if (box.Width == 0 || box.Height == 0)
        return {};
    const TPoint topLeft = ToCanvas(TextPos);
    const TPoint bottomRight = ToCanvas({TextPos.X + box.Width, TextPos.Y + box.Height});
    const int angle = Frm->GetAngle();
    // The corners are turned about the top left one and the upright box around all four is
    // returned. A 100 x 20 box at (0, 0) turned by 90 degrees has corners at (0, 0), (20, -100),
    // (0, -100) and (20, 0), which gives {0, -100, 20, 100}.
    const TPoint corners[] = {topLeft, Turn(bottomRight, topLeft, angle),
                              Turn({bottomRight.X, topLeft.Y}, topLeft, angle),
                              Turn({topLeft.X, bottomRight.Y}, topLeft, angle)};
    int x1 = corners[0].X, y1 = corners[0].Y, x2 = x1, y2 = y1;
    for (const TPoint& corner : corners) {
        x1 = std::min(x1, corner.X);
        y1 = std::min(y1, corner.Y);
        x2 = std::max(x2, corner.X);
        y2 = std::max(y2, corner.Y);
    }
    return {x1, y1, x2 - x1, y2 - y1};
}

std::optional<std::pair<TPoint, TPoint>> TToolText::CaretLine() const
{
    if (!bmp)
        return std::nullopt;
    const TGPFont font(Frm->GetFont(), float(Frm->GetFontSize()), Frm->GetStyle());
    // Half a space, used to pull the caret back from the measured width. With a space 8 wide, s is
    // 4: for text at x = 10 and 50 measured before the cursor, the caret stands at 56. The ends
    // are drawn in by s / 2 = 2.
    const int s = Round(font.MeasureString(QStringLiteral(" ")).Width) / 2;
    // Only the text left of the cursor is measured. At the very start a space is measured instead,
    // which puts the caret half a space in, at 14 in the same example.
    QString before = Frm->GetText().left(Frm->edtText->cursorPosition());
    if (before.isEmpty())
        before = QStringLiteral(" ");
    const TGPRectF box = font.MeasureString(before);
    const int x = Round(TextPos.X) + Round(box.Width) - s;
    const TGPPointF top{float(x), float(Round(TextPos.Y + float(s / 2)))};
    const TGPPointF bottom{float(x), float(Round(TextPos.Y + box.Height - float(s / 2)))};
    const TPoint origin = ToCanvas(TextPos);
    const int angle = Frm->GetAngle();
    return std::pair{Turn(ToCanvas(top), origin, angle), Turn(ToCanvas(bottom), origin, angle)};
}

void TToolText::PaintFinished(TfrmCanvas& Window, TGPGraphics& Canvas)
{
    if (!bmp)
        return;
    // The text is drawn first and the frame and caret after it, since both invert what is already
    // on the canvas.
    DrawShape();
    TWorkingBitmap::DrawOverCanvas(Window, Canvas, *bmp);
    const TGPRect box = BoundingRectangle();
    if (!box.IsEmpty())
        GDI::XorRect(Canvas.Target(), box.X, box.Y, box.X + box.Width, box.Y + box.Height);
    const QWidget* focus = QApplication::focusWidget();
    const bool optionFocused =
        IsWithin(focus, Frm->edtAngle) || IsWithin(focus, Frm->cmbFont) || IsWithin(focus, Frm->cmbSize);
    // The caret is hidden while the angle, font or size box has the focus, because typing goes
    // there and not into the text.
    if (FBlink && !optionFocused)
        if (const auto caret = CaretLine())
            GDI::XorSolidLine(Canvas.Target(), caret->first.X, caret->first.Y, caret->second.X, caret->second.Y);
}

bool TToolText::RedirectsKeys() const
{
    if (!AppContext || !WinMngr || WinMngr->GetCount() == 0)
        return false;
    const QWidget* main = AppContext->MainWindow().Form();
    // Keys are taken only while the main window is active, so a dialog or another top-level window
    // keeps its own.
    if (!main || QApplication::activeWindow() != main->window())
        return false;
    // Keys for the text box itself go on arriving at the canvas after the first moved
    // the focus there.
    const QWidget* focus = QApplication::focusWidget();
    if (focus == Frm->edtText)
        return true;
    // With no focused widget all these tests are false and the key is redirected.
    return !IsTextInput(focus) && !IsWithin(focus, Frm->cmbFont) && !IsWithin(focus, Frm->cmbSize) &&
           !IsWithin(focus, Frm->edtAngle);
}

bool TToolText::eventFilter(QObject* Watched, QEvent* Event)
{
    // Qt also sends key presses through objects that are not widgets. Those pass on untouched, and
    // the cast to QWidget below relies on this test.
    if (Event->type() != QEvent::KeyPress || !Watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(Event);
    if (Watched == Frm->edtText) {
        // The caret shows at once while it moves.
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
            FBlink = true;
            Repaint();
        }
        return false;
    }
    // A key the text box leaves goes on to its parents, the panel among them: those keep
    // it.
    const auto* widget = static_cast<QWidget*>(Watched);
    if (IsWithin(widget, Frm) || IsTextInput(widget) || !RedirectsKeys())
        return false;
    // Delivering the copy may bring the key back here (shortcut handling resends it to
    // the focus widget); that round goes on unredirected.
    if (FRedirecting)
        return false;
    FRedirecting = true;
    // Moving the focus first lets the text box receive the following keys directly.
    Frm->edtText->setFocus(Qt::OtherFocusReason);
    // The text box gets its own copy of the event, and returning true stops the original, so the
    // key acts once and the first widget never sees it.
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(Frm->edtText, &copy);
    FRedirecting = false;
    return true;
}

} // namespace velto
