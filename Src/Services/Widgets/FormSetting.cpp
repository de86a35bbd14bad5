/*
 * Carries a form's position and size from one session to the next through the settings store. The
 * constructor reads the values and moves the form; the destructor writes them back, so the object
 * must be destroyed while the form still exists and has the same object name. A stored position is
 * used when the monitor it belongs to is found again with the same index and rectangle, otherwise
 * the form is centred on the primary screen. Both directions number the monitors through
 * OrderedScreens, which keeps the stored index meaningful.
 */
#include "Services/Widgets/FormSetting.h"

#include "Services/Core/SettingsBase.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

namespace velto {

namespace {

// The rectangle around all screens; its left or top is negative when a monitor lies left of or
// above the primary one.
QRect VirtualDesktop()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->virtualGeometry() : QRect();
}

// The primary screen is put first whatever the system's order, which makes it monitor 0.
std::vector<QScreen*> OrderedScreens()
{
    std::vector<QScreen*> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        screens.push_back(primary);
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            screens.push_back(screen);
    return screens;
}

} // namespace

std::vector<QRect> TFormSetting::Monitors()
{
    std::vector<QRect> monitors;
    for (const QScreen* screen : OrderedScreens())
        monitors.push_back(screen->geometry());
    return monitors;
}

TFormSetting::TFormSetting(QWidget* frm, bool isMain) : FFrm(frm), FIsMain(isMain)
{
    if (!FFrm)
        return;
    const TIniFile* store = SettingsStore();
    const QString section = FFrm->objectName();
    const auto read = [&](const char* key, int32_t fallback) {
        return store ? store->ReadInteger(section, QString::fromLatin1(key), fallback) : fallback;
    };
    // The value is just kept for IsMaximized; the form is not maximized here.
    if (FIsMain)
        FMaximized = store ? store->ReadBool(section, QStringLiteral("Maximized"), true) : true;

    const int monNum = read("MonNum", MaxInt);
    const int monLeft = read("MonLeft", MaxInt);
    const int monTop = read("MonTop", MaxInt);
    const int monWidth = read("MonWidth", MaxInt);
    const int monHeight = read("MonHeight", MaxInt);
    // A single missing value is enough to treat the placement as never stored. This is not
    // reported as an invalid monitor.
    if (monNum == MaxInt || monLeft == MaxInt || monTop == MaxInt || monWidth == MaxInt || monHeight == MaxInt) {
        CentreOnMonitor0();
        return;
    }
    const std::vector<QRect> monitors = Monitors();
    // The index is checked before it is used, then the whole rectangle must match. A monitor
    // stored as 1920 x 1080 that now runs at 2560 x 1440 therefore counts as changed.
    if (monNum < 0 || size_t(monNum) >= monitors.size() || monitors[size_t(monNum)] != QRect(monLeft, monTop, monWidth, monHeight)) {
        FInvalidMonitor = true;
        CentreOnMonitor0();
        return;
    }

    int left = read("Left", MaxInt);
    int top = read("Top", MaxInt);
    const bool sizeable = IsSizeable();
    // A fixed-size form ignores stored sizes, and MaxInt makes sizeStored false below.
    int width = sizeable ? read("Width", MaxInt) : MaxInt;
    int height = sizeable ? read("Height", MaxInt) : MaxInt;
    if (left == MaxInt || top == MaxInt)
        return;
    const QRect desktop = VirtualDesktop();
    const bool sizeStored = width != MaxInt && height != MaxInt;
    // The part beyond the edge is cut off and the right edge stays: with the desktop at 0, a left
    // of -50 and a width of 400 become 0 and 350.
    if (left < desktop.left()) {
        if (sizeStored)
            width -= desktop.left() - left;
        left = desktop.left();
    }
    if (top < desktop.top()) {
        if (sizeStored)
            height -= desktop.top() - top;
        top = desktop.top();
    }
    QSize size = FFrm->size();
    if (sizeable && sizeStored) {
        // 64-bit sums: stored values near the 32-bit limits must not overflow.
        const int64_t dl = std::llabs(int64_t(desktop.left()));
        const int64_t dt = std::llabs(int64_t(desktop.top()));
        // Adding the desktop's offset turns left into a distance from its left edge. For a desktop
        // from -1920 with width 3840, left 1500 and width 500 give 3920, so the width is cut to
        // 420 and the form ends at 1920.
        if (dl + left + width > desktop.width())
            width = int(desktop.width() - (dl + left));
        if (dt + top + height > desktop.height())
            height = int(desktop.height() - (dt + top));
        // The form's own limits come last, so a width or height cut below the minimum is raised to
        // it again.
        size = QSize(width, height).expandedTo(FFrm->minimumSize()).boundedTo(FFrm->maximumSize());
    }
    // Sets the area without the window frame, the same measure the destructor stores, so the form
    // does not creep by the frame's size from session to session.
    FFrm->setGeometry(QRect(QPoint(left, top), size));
}

TFormSetting::~TFormSetting()
{
    TIniFile* store = SettingsStore();
    // The pointer clears itself when the form is destroyed; then there is nothing left to measure
    // and the old entries stay.
    if (!FFrm || !store)
        return;
    if (!store->FileName().isEmpty())
        QDir().mkpath(QFileInfo(store->FileName()).absolutePath());
    const QString section = FFrm->objectName();
    const bool maximized = FFrm->windowState().testFlag(Qt::WindowMaximized);
    // The restored bounds, also while the form is maximized or minimized.
    QRect bounds = FFrm->normalGeometry();
    // The normal geometry serves a maximized or minimized form; any other form, or an invalid
    // normal geometry, uses the current one.
    if (!bounds.isValid() || (!maximized && !FFrm->isMinimized()))
        bounds = FFrm->geometry();
    if (FIsMain)
        store->WriteBool(section, QStringLiteral("Maximized"), maximized);
    store->WriteInteger(section, QStringLiteral("Left"), bounds.left());
    store->WriteInteger(section, QStringLiteral("Top"), bounds.top());
    if (IsSizeable()) {
        store->WriteInteger(section, QStringLiteral("Width"), bounds.width());
        store->WriteInteger(section, QStringLiteral("Height"), bounds.height());
    }
    const std::vector<QScreen*> screens = OrderedScreens();
    // If no listed screen matches, the monitor entries keep their earlier values.
    const QScreen* current = FFrm->screen();
    for (size_t i = 0; i < screens.size(); ++i)
        if (screens[i] == current) {
            const QRect monitor = screens[i]->geometry();
            store->WriteInteger(section, QStringLiteral("MonNum"), int32_t(i));
            store->WriteInteger(section, QStringLiteral("MonLeft"), monitor.left());
            store->WriteInteger(section, QStringLiteral("MonTop"), monitor.top());
            store->WriteInteger(section, QStringLiteral("MonWidth"), monitor.width());
            store->WriteInteger(section, QStringLiteral("MonHeight"), monitor.height());
            break;
        }
}

void TFormSetting::CentreOnMonitor0()
{
    const std::vector<QRect> monitors = Monitors();
    if (monitors.empty())
        return;
    const QRect& monitor = monitors.front();
    const QSize size = FFrm->size();
    // On a 1920 x 1080 screen at 0, 0 a form of 400 x 265 goes to 960 - 200 = 760 and 540 - 132 =
    // 408.
    FFrm->move(monitor.left() + monitor.width() / 2 - size.width() / 2,
               monitor.top() + monitor.height() / 2 - size.height() / 2);
}

bool TFormSetting::IsSizeable() const
{
    // A form given a fixed size has equal minimum and maximum sizes.
    return FFrm && FFrm->minimumSize() != FFrm->maximumSize();
}

} // namespace velto
