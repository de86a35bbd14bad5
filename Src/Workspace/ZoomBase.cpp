/*
 * Works out zoom levels in percent and the scroll positions that go with them, and applies both to
 * the view that GetImage supplies. The zoom can come from a step table, a typed text, a point to
 * centre on or a rectangle to fill the view with. Without a view the changing methods do nothing;
 * otherwise they finish by notifying the zoom observers. TZoom takes its view from the selected
 * document window.
 */
#include "Workspace/ZoomBase.h"

#include "Model/ObserverBase.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto {

namespace {

void NotifyZoomChanged()
{
    if (SubjectMngr && SubjectMngr->FZoomChanged)
        SubjectMngr->FZoomChanged->Notify();
}

// Halves to even, kept inside the int range so a far-off point cannot overflow.
int RoundToInt(double value)
{
    constexpr double limit = std::numeric_limits<int>::max();
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. The clamp has to come before
    // the cast, since converting a double outside the int range is undefined.
    return int(std::nearbyint(std::clamp(value, -limit, limit)));
}

// The scroll position that brings view coordinate `at` (in a view scrolled to `position`
// at `oldZoom`) to the middle of a view `extent` wide at `newZoom`.
int CentredPosition(double at, int position, int oldZoom, int newZoom, int extent)
{
    // Goes from view to image coordinates at the old zoom, then scales to the new one. With at
    // 100, position 50, zoom 100 to 200 and extent 400, the image point is 150, which lies at 300
    // when enlarged; 300 - 200 gives position 100, so it appears at 200, the middle.
    return RoundToInt(newZoom / 100.0 * ((at + position) / (oldZoom / 100.0)) - extent / 2.0);
}

} // namespace

int TZoomBase::GetNextZoom(int zoom)
{
    if (zoom == MaxZoom)
        return zoom;
    // The search needs ZoomSteps in ascending order. It finds the first step not below zoom:
    // between neighbouring steps 50 and 100, 70 gives 100 directly, while 50 finds itself and must
    // move one further.
    const auto step = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom);
    if (step == ZoomSteps.end())
        return zoom;
    if (*step == zoom)
        return std::next(step) == ZoomSteps.end() ? zoom : *std::next(step);
    return *step;
}

int TZoomBase::GetPrevZoom(int zoom)
{
    if (zoom == MinZoom)
        return zoom;
    const auto after = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), zoom);
    if (after == ZoomSteps.begin())
        return zoom;
    // The last step not above zoom. With the same neighbours, 70 gives 50, and 100 finds itself
    // and goes back to 50.
    const auto step = std::prev(after);
    if (*step == zoom)
        return step == ZoomSteps.begin() ? zoom : *std::prev(step);
    return *step;
}

int TZoomBase::GetZoom(const QString& text)
{
    QString number = text;
    // Text after the percent sign is ignored, so "150 %" gives 150. "12.5%" is not a whole number
    // and gives 0, which SetZoom refuses.
    const qsizetype percent = number.indexOf('%');
    if (percent >= 0)
        number.truncate(percent);
    number = number.trimmed();
    bool ok = false;
    const int value = number.toInt(&ok, 10);
    return ok ? value : 0;
}

QString TZoomBase::FormatZoom(int zoom)
{
    const QString number = QString::number(zoom);
    // Numbers of up to four characters get a space, as in "1600 %", and longer ones do not, as in
    // "10000%". GetZoom reads both forms.
    return number + (number.size() < 5 ? QStringLiteral(" %") : QStringLiteral("%"));
}

void TZoomBase::ZoomAbout(const TPoint& point, int zoom)
{
    IZoomView* view = GetImage();
    if (!view)
        return;
    // At least 1, because CentredPosition divides by the old zoom.
    const int oldZoom = std::max(1, view->GetZoom());
    // The scroll position is read before the zoom changes, as the formula needs the pair that
    // belonged together.
    const int sx = view->GetHorzPosition();
    const int sy = view->GetVertPosition();
    // Holds back painting while the zoom is new but the scroll position is still the old one.
    view->SetAllowRepaint(false);
    view->SetZoom(zoom);
    // The view may settle on another zoom than the one asked for, so the positions are worked out
    // from what it reports.
    const int taken = view->GetZoom();
    view->SetHorzPosition(CentredPosition(point.X, sx, oldZoom, taken, view->GetClientWidth()));
    view->SetVertPosition(CentredPosition(point.Y, sy, oldZoom, taken, view->GetClientHeight()));
    view->SetAllowRepaint(true);
    NotifyZoomChanged();
}

void TZoomBase::ZoomIn(const TPoint& point)
{
    if (IZoomView* view = GetImage())
        ZoomAbout(point, GetNextZoom(view->GetZoom()));
}

void TZoomBase::ZoomOut(const TPoint& point)
{
    if (IZoomView* view = GetImage())
        ZoomAbout(point, GetPrevZoom(view->GetZoom()));
}

void TZoomBase::ZoomIn()
{
    // Zooming about the middle of the client area keeps what is shown there in place.
    if (IZoomView* view = GetImage())
        ZoomIn({view->GetClientWidth() / 2, view->GetClientHeight() / 2});
}

void TZoomBase::ZoomOut()
{
    if (IZoomView* view = GetImage())
        ZoomOut({view->GetClientWidth() / 2, view->GetClientHeight() / 2});
}

void TZoomBase::SetZoom(const TGPRectF& rect)
{
    IZoomView* view = GetImage();
    if (!view)
        return;
    const int oldZoom = std::max(1, view->GetZoom());
    const double scale = oldZoom / 100.0;
    // The centre also comes out right for a negative width or height, as from a rectangle drawn
    // backwards; the sizes below use the absolute value.
    const int cx = RoundToInt(rect.X + rect.Width / 2.0);
    const int cy = RoundToInt(rect.Y + rect.Height / 2.0);
    // At least one image pixel, so an empty rectangle cannot cause a division by zero.
    const double imageWidth = std::max(1.0, std::abs(rect.Width) / scale);
    const double imageHeight = std::max(1.0, std::abs(rect.Height) / scale);
    // The smaller ratio lets the whole rectangle fit. At zoom 100, a 200 by 100 rectangle in an
    // 800 by 600 view gives 4 and 6, so the zoom is 400 before clamping.
    const double fit = std::min(view->GetClientWidth() / imageWidth, view->GetClientHeight() / imageHeight);
    const int zoom = std::clamp(RoundToInt(fit * 100), MinZoom, MaxZoom);
    const int sx = view->GetHorzPosition();
    const int sy = view->GetVertPosition();
    view->SetAllowRepaint(false);
    view->SetZoom(zoom);
    const int taken = view->GetZoom();
    view->SetHorzPosition(CentredPosition(cx, sx, oldZoom, taken, view->GetClientWidth()));
    view->SetVertPosition(CentredPosition(cy, sy, oldZoom, taken, view->GetClientHeight()));
    view->SetAllowRepaint(true);
    NotifyZoomChanged();
}

void TZoomBase::SetZoom(int zoom)
{
    IZoomView* view = GetImage();
    if (!view)
        return;
    view->SetZoom(std::clamp(zoom, MinZoom, MaxZoom));
    NotifyZoomChanged();
}

bool TZoomBase::SetZoom(const QString& text)
{
    // Without a view the text is not judged, and the caller gets true.
    if (!GetImage())
        return true;
    const int zoom = GetZoom(text);
    // Zero, negative and unreadable values are refused, whereas a number that is too large is
    // accepted and clamped by SetZoom.
    if (zoom < 1)
        return false;
    SetZoom(zoom);
    return true;
}

QString TZoomBase::GetZoomStr() const
{
    IZoomView* view = GetImage();
    return view ? FormatZoom(view->GetZoom()) : QString();
}

void TZoomBase::ZoomFit()
{
    IZoomView* view = GetImage();
    if (!view)
        return;
    view->SetZoomFit();
    NotifyZoomChanged();
}

void TZoomBase::ZoomOrig()
{
    IZoomView* view = GetImage();
    if (!view)
        return;
    view->SetZoomOriginal();
    NotifyZoomChanged();
}

IZoomView* TZoom::GetImage() const
{
    // With no window manager or no selected window the result is null, which the methods above
    // check for.
    TfrmCanvas* wnd = WinMngr ? WinMngr->Selected() : nullptr;
    return wnd ? wnd->Zoom().GetImage() : nullptr;
}

} // namespace velto
