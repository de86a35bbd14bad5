/*
 * Keeps the dock panels of a main window in step with a stored layout and paints their title bars.
 * Loading parses the text to a zone tree, peels the zones around the document area into four
 * sides, places each side with Qt's dock calls, sets visibility and then turns the stored shares
 * into pixels. Saving goes the other way: it reads the rectangles of the docked panels, recovers
 * the splits by cutting between them and writes the tree. Panels must be added before a layout is
 * loaded, since zones find them by object name. The shares stay pending after a load and are
 * applied again on show and resize until the user presses a mouse button on the frame or a panel
 * header.
 */
#include "Services/Widgets/DockManager.h"

#include "Platform/SafeFile.h"
#include "Services/Widgets/ThemeManager.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QLayout>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QTabBar>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace velto {

namespace {

constexpr int HeaderImageSize = 16;
constexpr int HeaderMargin = 3;

// Colour roles may be unset, which shows as an invalid QColor; painting then falls back to the
// palette's colour.
QColor OrNone(const QColor& color, const QColor& fallback)
{
    return color.isValid() ? color : fallback;
}

} // namespace

// ---------------------------------------------------------------- TDockHeaderButton

TDockHeaderButton::TDockHeaderButton(TDockManager& Manager, TGlyph Glyph, QWidget* Parent)
    : QAbstractButton(Parent), FManager(Manager), FGlyph(Glyph)
{
    // Taking focus on a click would move it out of the panel's content and so change which header
    // counts as active.
    setFocusPolicy(Qt::NoFocus);
    // Makes Qt repaint the button when the mouse enters or leaves, which paintEvent needs because
    // it picks its colours by underMouse.
    setAttribute(Qt::WA_Hover);
    // The header places its buttons by their width and height, so these must be settled before the
    // first PlaceButtons.
    setFixedSize(sizeHint());
}

void TDockHeaderButton::paintEvent(QPaintEvent*)
{
    const auto* header = qobject_cast<TDockPanelHeader*>(parentWidget());
    const bool active = header && header->IsActive();
    const bool hot = underMouse() || isDown();
    const TDockColors& c = FManager.Colors();
    // The roles are used in runs of three: base is the background, base + 1 the frame and base + 2
    // the glyph. Reordering the role constants would break the offsets below.
    const int base = active ? (hot ? dpActivePnlHotBtnBk : dpActivePnlNormalBtnBk)
                            : (hot ? dpInactivePnlHotBtnBk : dpInactivePnlNormalBtnBk);
    QPainter painter(this);
    // A one-pixel pen draws the right and bottom edges one pixel outside the given rectangle, so
    // the box is shrunk to keep them inside the button.
    const QRect box = rect().adjusted(0, 0, -1, -1);
    if (c[size_t(base)].isValid())
        painter.fillRect(rect(), c[size_t(base)]);
    if (c[size_t(base + 1)].isValid()) {
        painter.setPen(c[size_t(base + 1)]);
        painter.drawRect(box);
    }
    const QColor glyph = OrNone(c[size_t(base + 2)], palette().color(QPalette::ButtonText));
    painter.setPen(QPen(glyph, 1.5));
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    if (FGlyph == TGlyph::gClose) {
        painter.drawLine(centre + QPointF(-3, -3), centre + QPointF(3, 3));
        painter.drawLine(centre + QPointF(-3, 3), centre + QPointF(3, -3));
    } else {
        painter.setBrush(glyph);
        painter.setPen(Qt::NoPen);
        const QPointF arrow[3] = {centre + QPointF(-3.5, -1.5), centre + QPointF(3.5, -1.5), centre + QPointF(0, 2.5)};
        painter.drawPolygon(arrow, 3);
    }
}

// ---------------------------------------------------------------- TDockPanelHeader

TDockPanelHeader::TDockPanelHeader(TDockManager& Manager, QDockWidget* Panel, int ImageIndex)
    : QWidget(Panel), FManager(Manager), FPanel(Panel), FImageIndex(ImageIndex),
      FMenuButton(new TDockHeaderButton(Manager, TDockHeaderButton::TGlyph::gMenu, this)),
      FCloseButton(new TDockHeaderButton(Manager, TDockHeaderButton::TGlyph::gClose, this))
{
    setObjectName(Panel->objectName() + QStringLiteral("Header"));
    FMenuButton->setObjectName(QStringLiteral("btnMenu"));
    FCloseButton->setObjectName(QStringLiteral("btnClose"));
    // The menu button stays hidden until SetMenu supplies a menu, and PlaceButtons gives it no
    // room until then.
    FMenuButton->hide();
    connect(FCloseButton, &QAbstractButton::clicked, Panel, &QWidget::close);
    connect(FMenuButton, &QAbstractButton::clicked, this, [this] {
        if (FMenu)
            FMenu->popup(FMenuButton->mapToGlobal(QPoint(0, FMenuButton->height())));
    });
    connect(Panel, &QDockWidget::windowTitleChanged, this, [this] { update(); });
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole
    // rectangle itself; both of its fill branches do.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QMenu* TDockPanelHeader::Menu() const
{
    return FMenu;
}

// A null menu hides the button again. The buttons are placed here because showing or hiding one
// causes no resize of the header.
void TDockPanelHeader::SetMenu(QMenu* Menu)
{
    FMenu = Menu;
    FMenuButton->setVisible(Menu != nullptr);
    PlaceButtons();
    update();
}

// Active means that the keyboard focus lies inside the panel. Nothing is stored: the answer is
// worked out on every call, and the manager repaints the headers when the focus moves.
bool TDockPanelHeader::IsActive() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && FPanel->isAncestorOf(focus);
}

// Returns the bare role colour, so the result is invalid when the role is unset; paintEvent does
// its own palette fallback.
QColor TDockPanelHeader::BackgroundColor() const
{
    return FManager.Colors()[IsActive() ? dpActivePnlHeaderBk : dpInactivePnlHeaderBk];
}

// The height fits the taller of image and font plus both margins: a 15-pixel font gives 16 + 6 =
// 22. Room for two buttons is counted whether or not a menu is set.
QSize TDockPanelHeader::sizeHint() const
{
    const int height = std::max(HeaderImageSize, fontMetrics().height()) + 2 * HeaderMargin;
    const int width = HeaderMargin + HeaderImageSize + HeaderMargin +
                      fontMetrics().horizontalAdvance(FPanel->windowTitle()) +
                      2 * (FCloseButton->width() + HeaderMargin);
    return {width, height};
}

QSize TDockPanelHeader::minimumSizeHint() const
{
    // The caption shortens as the panel narrows; image and close button stay.
    return {HeaderMargin + HeaderImageSize + HeaderMargin + FCloseButton->width() + HeaderMargin, sizeHint().height()};
}

void TDockPanelHeader::resizeEvent(QResizeEvent*)
{
    PlaceButtons();
}

// Works from the right edge inwards. At a width of 200 with 16-pixel buttons, the close button
// lands at 200 - 3 - 16 = 181 and the menu button at 181 - 17 = 164. The text limit in paintEvent
// repeats this sum and must change with it.
void TDockPanelHeader::PlaceButtons()
{
    const int top = (height() - FCloseButton->height()) / 2;
    int right = width() - HeaderMargin;
    right -= FCloseButton->width();
    FCloseButton->move(right, top);
    // isVisibleTo also holds while the window itself is not shown yet, when isVisible would be
    // false and the menu button would be left unplaced.
    if (FMenuButton->isVisibleTo(this)) {
        right -= FMenuButton->width() + 1;
        FMenuButton->move(right, top);
    }
}

void TDockPanelHeader::paintEvent(QPaintEvent*)
{
    const bool active = IsActive();
    const TDockColors& c = FManager.Colors();
    const QColor bk =
        OrNone(c[active ? dpActivePnlHeaderBk : dpInactivePnlHeaderBk], palette().color(QPalette::Button));
    const QColor grd = c[active ? dpActivePnlHeaderBkGrd : dpInactivePnlHeaderBkGrd];
    QPainter painter(this);
    // The gradient is optional: with its second colour unset the header is filled flat.
    if (grd.isValid()) {
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, bk);
        gradient.setColorAt(1, grd);
        painter.fillRect(rect(), gradient);
    } else {
        painter.fillRect(rect(), bk);
    }
    int x = HeaderMargin;
    if (const TPngImageList* images = FManager.Images()) {
        const QImage image = images->Image(FImageIndex);
        if (!image.isNull())
            painter.drawImage(QRect(x, (height() - HeaderImageSize) / 2, HeaderImageSize, HeaderImageSize), image);
    }
    // The image column is skipped even when nothing was drawn in it, so captions line up across
    // panels with and without an image.
    x += HeaderImageSize + HeaderMargin;
    int right = width() - HeaderMargin - FCloseButton->width() - HeaderMargin;
    if (FMenuButton->isVisibleTo(this))
        right -= FMenuButton->width() + 1;
    // On a very narrow panel the buttons reach the image column and no text rectangle remains.
    if (right <= x)
        return;
    painter.setPen(
        OrNone(c[active ? dpActivePnlHeaderFont : dpInactivePnlHeaderFont], palette().color(QPalette::ButtonText)));
    const QRect text(x, 0, right - x, height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(FPanel->windowTitle(), Qt::ElideRight, text.width()));
}

// ---------------------------------------------------------------- TDockManager

TDockManager::TDockManager(QMainWindow* Window) : QObject(Window), FWindow(Window)
{
    // The left and right areas own the corners and so run the full height, with top and bottom
    // between them. CurrentLayout relies on this when it nests the top and bottom sides in a
    // column inside the horizontal split; other corners would make the saved tree differ from the
    // screen.
    FWindow->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    FWindow->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    FWindow->setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    FWindow->setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    // Show, resize and press events of the window drive the pending shares in eventFilter.
    FWindow->installEventFilter(this);
    FColors = TDockStylePainter::StyleColors(FStyle, QApplication::palette());
    // A header's colours depend on where the focus is, so a focus change repaints them all, the
    // one losing the focus included.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        for (TDockPanelHeader* header : std::as_const(FHeaders))
            header->update();
    });
}

TDockManager::~TDockManager() = default;

// Registers a panel once; null and repeated panels are ignored. FPanels keeps the order of adding,
// which CurrentLayout follows when it scans, while FHeaders serves as the lookup by panel.
void TDockManager::AddPanel(QDockWidget* Panel, int ImageIndex)
{
    if (!Panel || FHeaders.contains(Panel))
        return;
    // A floating panel is one window of its own; panels are moved and closed, never
    // grouped.
    Panel->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                       QDockWidget::DockWidgetFloatable);
    Panel->setAllowedAreas(Qt::AllDockWidgetAreas);
    auto* header = new TDockPanelHeader(*this, Panel, ImageIndex);
    Panel->setTitleBarWidget(header);
    // The site's background shows only between the panels.
    Panel->setAutoFillBackground(true);
    // The filter sees the header's presses, which reach the panel as its title bar, and the
    // resizes that keep the floating size up to date.
    Panel->installEventFilter(this);
    FPanels.push_back(Panel);
    FHeaders.insert(Panel, header);
}

// Maps an id of the layout file to a panel: "frmMain.pnlA" has its eight-character prefix cut off
// and is compared as "pnlA" with the object names. Null for another prefix or an unknown name, so
// callers can skip zones of panels that do not exist. PanelId is the inverse.
QDockWidget* TDockManager::PanelById(const QString& Id) const
{
    if (!Id.startsWith(QLatin1String("frmMain.")))
        return nullptr;
    const QString name = Id.mid(8);
    for (QDockWidget* panel : FPanels)
        if (panel->objectName() == name)
            return panel;
    return nullptr;
}

QString TDockManager::PanelId(const QDockWidget* Panel) const
{
    return QStringLiteral("frmMain.") + Panel->objectName();
}

TDockPanelHeader* TDockManager::Header(const QDockWidget* Panel) const
{
    return FHeaders.value(Panel);
}

void TDockManager::SetImages(const TPngImageList* Images)
{
    FImages = Images;
    for (TDockPanelHeader* header : std::as_const(FHeaders))
        header->update();
}

void TDockManager::SetHeaderMenu(QDockWidget* Panel, QMenu* Menu)
{
    if (TDockPanelHeader* header = Header(Panel))
        header->SetMenu(Menu);
}

// Recomputes the colours from the style and the application palette of this moment. The style
// sheet and the headers get them through ApplyColors, so that has to follow.
void TDockManager::SetDockStyle(TDockStyle Style)
{
    FStyle = Style;
    FColors = TDockStylePainter::StyleColors(Style, QApplication::palette());
}

void TDockManager::ApplyColors()
{
    FWindow->setStyleSheet(TDockStylePainter::StyleSheet(FColors, FWindow->objectName()));
    // Headers and buttons paint themselves from the manager's colours, outside the style sheet,
    // and have to be asked to repaint.
    for (TDockPanelHeader* header : std::as_const(FHeaders)) {
        header->update();
        for (QWidget* button : header->findChildren<QWidget*>())
            button->update();
    }
}

// Tests for an explicit hide rather than isVisible, which is false for each panel while the main
// window is not shown and would make an open panel look closed.
bool TDockManager::PanelVisible(const QDockWidget* Panel)
{
    return Panel && !Panel->isHidden();
}

// Stricter than PanelVisible: a docked panel behind another tab is open but not on screen, and its
// geometry says nothing about the space its group takes.
bool TDockManager::IsOnScreen(const QDockWidget* Panel) const
{
    if (!PanelVisible(Panel))
        return false;
    if (Panel->isFloating())
        return true;
    // The window's tab bars name their panels in each tab's data.
    for (const QTabBar* bar : FWindow->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
        if (bar->isHidden())
            continue;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabData(i).value<quintptr>() == quintptr(Panel))
                return bar->currentIndex() == i;
    }
    // A docked panel that no shown tab bar names stands alone in its place.
    return true;
}

// Only observes: each path returns false, so Qt still handles the event and does the real docking
// and resizing.
bool TDockManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FWindow) {
        // The shares are not cleared after use, so every later resize applies them again and the
        // proportions hold until the user takes over.
        if (FPendingShares && (event->type() == QEvent::Show || event->type() == QEvent::Resize))
            ApplyShares();
        // The user's first press in the frame (a splitter) ends the automatic sizing.
        else if (event->type() == QEvent::MouseButtonPress)
            FPendingShares.reset();
        return false;
    }
    auto* panel = qobject_cast<QDockWidget*>(watched);
    if (!panel)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const TDockPanelHeader* header = Header(panel);
        // The position is in the panel's coordinates, as is the header's geometry, so presses in
        // the panel's content do not start a drag.
        if (mouse->button() == Qt::LeftButton && header && header->geometry().contains(mouse->position().toPoint())) {
            FDrag = {panel, mouse->globalPosition().toPoint(), false};
            FPendingShares.reset();
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A drag starts once the mouse has moved by the platform's drag distance with the left
        // button held. The Dragging flag keeps OnStartDock to one call per drag.
        if (FDrag.Panel == panel && !FDrag.Dragging && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->globalPosition().toPoint() - FDrag.PressPos).manhattanLength() >=
                QApplication::startDragDistance()) {
            FDrag.Dragging = true;
            if (OnStartDock)
                OnStartDock(panel);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (FDrag.Panel == panel && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The state is cleared before the callback runs, so code called from OnEndDock finds
            // no drag in progress. A plain click, which never reached the drag distance, ends
            // without a callback.
            const bool dragging = FDrag.Dragging;
            FDrag = {};
            if (dragging && OnEndDock)
                OnEndDock(panel);
        }
        break;
    case QEvent::Resize:
        // Docked sizes are left out, as they would overwrite the size the panel had when it last
        // floated; PanelZone writes that size to the file.
        if (panel->isFloating())
            FFloatSizes.insert(panel, panel->size());
        break;
    default:
        break;
    }
    return false;
}

// ---------------------------------------------------------------- layout files

bool TDockManager::LoadFromFile(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > TDockLayoutFile::MaxFileSize)
        return false;
    // Reads one byte past the cap, so that a file that grew after the size check arrives too long
    // and is refused by Parse instead of being cut off at the limit.
    const QByteArray text = file.read(TDockLayoutFile::MaxFileSize + 1);
    return LoadFromText(text);
}

bool TDockManager::LoadFromText(const QByteArray& Text)
{
    // Parsing comes first and changes nothing in the window, so a bad text leaves the present
    // layout as it was and OnReadAppInfo uncalled.
    const std::optional<TDockLayout> layout = TDockLayoutFile::Parse(Text);
    if (!layout)
        return false;
    ApplyLayout(*layout);
    if (OnReadAppInfo)
        OnReadAppInfo(layout->AppInfo);
    return true;
}

bool TDockManager::SaveToFile(const QString& FileName)
{
    return WriteFileAtomically(FileName, SaveToText());
}

QByteArray TDockManager::SaveToText()
{
    TDockLayout layout = CurrentLayout();
    if (OnWriteAppInfo)
        OnWriteAppInfo(layout.AppInfo);
    return TDockLayoutFile::Write(layout);
}

// Searches depth first in the order of the file and passes over the document area and unknown ids.
// PlaceArea and FillZone both stand a zone in for this one panel, so they depend on getting the
// same answer for the same zone.
QDockWidget* TDockManager::FirstPanel(const TDockZone& Zone) const
{
    if (Zone.Kind == TZoneKind::zkPanel)
        return Zone.IsSpace ? nullptr : PanelById(Zone.Id);
    for (const TDockZone& child : Zone.Children)
        if (QDockWidget* panel = FirstPanel(child))
            return panel;
    return nullptr;
}

namespace {

bool ContainsSpace(const TDockZone& zone)
{
    if (zone.IsSpace)
        return true;
    return std::any_of(zone.Children.begin(), zone.Children.end(), ContainsSpace);
}

// Gathers the leaves in file order, the document area included. The pointers lead into the given
// tree and hold only as long as it lives unchanged.
void CollectPanels(const TDockZone& zone, std::vector<const TDockZone*>& out)
{
    if (zone.Kind == TZoneKind::zkPanel)
        out.push_back(&zone);
    for (const TDockZone& child : zone.Children)
        CollectPanels(child, out);
}

// Meant for splits: whatever is not HORZ comes out as vertical.
Qt::Orientation SplitOrientation(TZoneKind kind)
{
    return kind == TZoneKind::zkHorz ? Qt::Horizontal : Qt::Vertical;
}

// Zones around the document area by side, outermost first on the left and top,
// innermost first on the right and bottom.
struct TSides {
    std::vector<const TDockZone*> Left, Right, Top, Bottom;
};

// Follows the path from the root down to the document area and hands the siblings passed on the
// way to the sides. HORZ[A, VERT[space, B], C] gives Left A, Bottom B and Right C.
void SplitSides(const TDockZone& zone, TSides& sides)
{
    if (zone.Kind != TZoneKind::zkHorz && zone.Kind != TZoneKind::zkVert)
        return;
    const bool horz = zone.Kind == TZoneKind::zkHorz;
    std::vector<const TDockZone*> after;
    const TDockZone* inner = nullptr;
    for (const TDockZone& child : zone.Children) {
        if (!inner && ContainsSpace(child))
            inner = &child;
        else if (inner)
            after.push_back(&child);
        else
            (horz ? sides.Left : sides.Top).push_back(&child);
    }
    // The inner split must be done before this level's later siblings are appended, which puts the
    // innermost first: HORZ[A, HORZ[B, space, C], D] gives Left A, B and Right C, D.
    if (inner)
        SplitSides(*inner, sides);
    auto& outer = horz ? sides.Right : sides.Bottom;
    outer.insert(outer.end(), after.begin(), after.end());
}

} // namespace

// Works in passes: find the zone that counts for each panel, take those panels out of the window,
// then place them site by site. Panels the layout does not name stay where they are.
void TDockManager::ApplyLayout(const TDockLayout& Layout)
{
    // A panel named more than once keeps its first place.
    QHash<QDockWidget*, const TDockZone*> named;
    for (const TDockSiteLayout& site : Layout.Sites) {
        std::vector<const TDockZone*> zones;
        CollectPanels(site.Zone, zones);
        for (const TDockZone* zone : zones) {
            if (zone->IsSpace) {
                if (zone->FloatWidth > 0 && zone->FloatHeight > 0)
                    FSpaceFloatSize = {zone->FloatWidth, zone->FloatHeight};
                continue;
            }
            QDockWidget* panel = PanelById(zone->Id);
            if (!panel || named.contains(panel))
                continue;
            named.insert(panel, zone);
            if (zone->FloatWidth > 0 && zone->FloatHeight > 0)
                FFloatSizes.insert(panel, {zone->FloatWidth, zone->FloatHeight});
        }
    }
    // Keeps the half-built states between removing and placing the panels from being painted.
    FWindow->setUpdatesEnabled(false);
    // All named panels leave before the first is placed, so no old split or tab group mixes with
    // the new ones. Removing a panel also hides it, which is why visibility has to be set again
    // afterwards.
    for (QDockWidget* panel : named.keys()) {
        panel->setFloating(false);
        FWindow->removeDockWidget(panel);
    }
    std::optional<TDockZone> shares;
    for (const TDockSiteLayout& site : Layout.Sites) {
        if (site.Floating) {
            std::vector<const TDockZone*> zones;
            CollectPanels(site.Zone, zones);
            for (const TDockZone* zone : zones) {
                QDockWidget* panel = PanelById(zone->Id);
                // Comparing the zone pointers picks the panel's first mention; a later zone with
                // the same id is skipped.
                if (!panel || named.value(panel) != zone)
                    continue;
                // The panel is given to an area before it floats, so that it belongs to the
                // window. The geometry comes after setFloating because a docked panel's geometry
                // is set by the window's layout.
                FWindow->addDockWidget(Qt::LeftDockWidgetArea, panel);
                panel->setFloating(true);
                panel->setGeometry(site.Left, site.Top, std::max(site.Width, 1), std::max(site.Height, 1));
                panel->setVisible(zone->Visible);
            }
            continue;
        }
        TSides sides;
        SplitSides(site.Zone, sides);
        // Drops zones in which no panel is known. PlaceArea uses the first panel of each zone
        // without a null check and relies on this.
        const auto mine = [&](std::vector<const TDockZone*> zones) {
            std::erase_if(zones, [&](const TDockZone* zone) {
                const QDockWidget* first = FirstPanel(*zone);
                return !first || named.value(const_cast<QDockWidget*>(first)) == nullptr;
            });
            return zones;
        };
        // Left and right take their zones as columns side by side, top and bottom as rows,
        // matching the split each side was taken from.
        PlaceArea(Qt::LeftDockWidgetArea, mine(sides.Left), Qt::Horizontal);
        PlaceArea(Qt::RightDockWidgetArea, mine(sides.Right), Qt::Horizontal);
        PlaceArea(Qt::TopDockWidgetArea, mine(sides.Top), Qt::Vertical);
        PlaceArea(Qt::BottomDockWidgetArea, mine(sides.Bottom), Qt::Vertical);
        ApplyVisibility(site.Zone);
        // A copy, because the shares are needed at later resizes, when the caller's layout may be
        // gone.
        shares = site.Zone;
    }
    FWindow->setUpdatesEnabled(true);
    // A window does not follow its parent's updates: the panels that float now get theirs
    // back by themselves.
    for (QDockWidget* panel : named.keys())
        if (panel->isFloating())
            panel->setUpdatesEnabled(true);
    // Without a docked site this clears the shares of an earlier load. For a window not yet
    // visible they wait for its show event.
    FPendingShares = shares;
    if (FPendingShares && FWindow->isVisible())
        ApplyShares();
}

void TDockManager::PlaceArea(Qt::DockWidgetArea Area, const std::vector<const TDockZone*>& Zones, Qt::Orientation O)
{
    // Every zone's first panel takes its place in the row first, so that the later
    // splits inside a zone nest there instead of splitting the row.
    std::vector<QDockWidget*> firsts;
    QDockWidget* previous = nullptr;
    for (const TDockZone* zone : Zones) {
        QDockWidget* first = FirstPanel(*zone);
        // The first zone opens the area and each further one splits off the one before it, which
        // keeps the order of the file.
        if (!previous)
            FWindow->addDockWidget(Area, first, O);
        else
            FWindow->splitDockWidget(previous, first, O);
        previous = first;
        firsts.push_back(first);
    }
    for (size_t i = 0; i < Zones.size(); ++i)
        FillZone(*Zones[i], firsts[i]);
}

// First already stands where the zone belongs; the zone's other panels are arranged around it. A
// single panel therefore needs no more work.
void TDockManager::FillZone(const TDockZone& Zone, QDockWidget* First)
{
    if (Zone.Kind == TZoneKind::zkPanel)
        return;
    if (Zone.Kind == TZoneKind::zkTabs) {
        for (const TDockZone& child : Zone.Children)
            if (QDockWidget* panel = PanelById(child.Id); panel && panel != First)
                FWindow->tabifyDockWidget(First, panel);
        return;
    }
    std::vector<const TDockZone*> children;
    std::vector<QDockWidget*> firsts;
    for (const TDockZone& child : Zone.Children)
        if (QDockWidget* first = FirstPanel(child)) {
            children.push_back(&child);
            firsts.push_back(first);
        }
    // The same two steps as in PlaceArea. For HORZ[A, VERT[B, C], D] the row A, B, D is made first
    // and C then goes below B; filling B's zone earlier would let D split off B alone.
    for (size_t i = 1; i < firsts.size(); ++i)
        FWindow->splitDockWidget(firsts[i - 1], firsts[i], SplitOrientation(Zone.Kind));
    for (size_t i = 0; i < children.size(); ++i)
        FillZone(*children[i], firsts[i]);
}

void TDockManager::ApplyVisibility(const TDockZone& Zone)
{
    if (Zone.Kind == TZoneKind::zkPanel) {
        if (QDockWidget* panel = PanelById(Zone.Id))
            panel->setVisible(Zone.Visible);
        return;
    }
    // The children come first because raising the front tab depends on its new visibility: a front
    // panel that is closed is not raised.
    for (const TDockZone& child : Zone.Children)
        ApplyVisibility(child);
    if (Zone.Kind == TZoneKind::zkTabs && Zone.ActiveTab < int(Zone.Children.size()))
        if (QDockWidget* front = PanelById(Zone.Children[size_t(Zone.ActiveTab)].Id); PanelVisible(front))
            front->raise();
}

// Turns the pending shares into pixels for the window's present size.
void TDockManager::ApplyShares()
{
    if (!FPendingShares)
        return;
    // Forces the layout to settle first; after placing panels the geometries read below would
    // otherwise still be the old ones.
    FWindow->layout()->invalidate();
    FWindow->layout()->activate();
    // The room to share out is the rectangle around the central widget and the docked panels on
    // screen, which leaves out menu bar, tool bars and status bar.
    QRect region = FWindow->centralWidget() ? FWindow->centralWidget()->geometry() : QRect();
    for (QDockWidget* panel : FPanels)
        if (!panel->isFloating() && IsOnScreen(panel))
            region = region.united(panel->geometry());
    // Nothing has a size yet; the shares stay pending for the next show or resize.
    if (region.isEmpty())
        return;
    ShareZone(*FPendingShares, region.size());
    FWindow->layout()->activate();
}

// Shares one split's extent among its shown children and goes down into each with its part. Panels
// and tab groups have nothing to divide and return at once.
void TDockManager::ShareZone(const TDockZone& Zone, QSize Extent)
{
    if (Zone.Kind != TZoneKind::zkHorz && Zone.Kind != TZoneKind::zkVert)
        return;
    const Qt::Orientation o = SplitOrientation(Zone.Kind);
    // Zones without a shown panel take no room.
    std::vector<const TDockZone*> shown;
    std::vector<QDockWidget*> fronts;
    for (const TDockZone& child : Zone.Children) {
        std::vector<const TDockZone*> panels;
        CollectPanels(child, panels);
        QDockWidget* front = nullptr;
        bool space = false;
        for (const TDockZone* panel : panels) {
            space = space || panel->IsSpace;
            QDockWidget* dock = panel->IsSpace ? nullptr : PanelById(panel->Id);
            if (!front && dock && IsOnScreen(dock) && !dock->isFloating())
                front = dock;
        }
        if (space || front) {
            shown.push_back(&child);
            // A child holding the document area has no dock to resize: it gets what its neighbours
            // leave, though its computed size is still handed down to the splits inside it.
            fronts.push_back(space ? nullptr : front);
        }
    }
    if (shown.empty())
        return;
    const int separator = FWindow->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, FWindow);
    // Separators between the shown children take room that cannot be shared: three children in
    // 1000 pixels with 4-pixel separators leave 992.
    const int total = (o == Qt::Horizontal ? Extent.width() : Extent.height()) - separator * int(shown.size() - 1);
    // Dividing by the sum of the shown shares spreads a closed zone's part over the rest. With
    // shares 0.2, 0.6 and 0.2 and the last one closed, 996 pixels become 249 and 747 instead of
    // leaving a gap.
    double shareSum = 0;
    for (const TDockZone* child : shown)
        shareSum += child->DSize;
    // Shares of zero would divide by zero, and a window narrower than its separators has nothing
    // to give.
    if (shareSum <= 0 || total <= 0)
        return;
    QList<QDockWidget*> docks;
    QList<int> sizes;
    for (size_t i = 0; i < shown.size(); ++i) {
        const int size = int(std::lrint(total * shown[i]->DSize / shareSum));
        // Only the extent along this split shrinks; across it the child keeps the full extent.
        QSize childExtent = Extent;
        (o == Qt::Horizontal ? childExtent.rwidth() : childExtent.rheight()) = size;
        // A split across the same way sizes itself by its children, whose sizes add up
        // to its own.
        if (fronts[i] && shown[i]->Kind != Zone.Kind) {
            docks.append(fronts[i]);
            sizes.append(size);
        }
        ShareZone(*shown[i], childExtent);
    }
    if (!docks.isEmpty())
        FWindow->resizeDocks(docks, sizes, o);
}

// ---------------------------------------------------------------- the live window

TDockZone TDockManager::PanelZone(QDockWidget* Panel) const
{
    TDockZone zone;
    zone.Id = PanelId(Panel);
    zone.Visible = PanelVisible(Panel);
    const QSize floatSize = FFloatSizes.value(Panel, Panel->size());
    zone.FloatWidth = floatSize.width();
    zone.FloatHeight = floatSize.height();
    return zone;
}

namespace {

// A panel or tab group of a side area with the rectangle it shows in.
struct TUnit {
    TDockZone Zone;
    QRect Rect;
};

void SetShares(TDockZone& parent, const std::vector<int>& sizes)
{
    const double sum = std::accumulate(sizes.begin(), sizes.end(), 0.0);
    for (size_t i = 0; i < parent.Children.size(); ++i) {
        parent.Children[i].Size = sizes[i];
        parent.Children[i].DSize = sum > 0 ? sizes[i] / sum : 0;
    }
}

// Cuts the units into groups along one axis where no unit spans the cut; one group
// when no cut exists.
std::vector<std::vector<TUnit>> Cut(std::vector<TUnit> units, bool byX)
{
    // Sorting by the near edge lets a single pass find the cuts, as the far edge reached so far is
    // enough to compare with.
    std::sort(units.begin(), units.end(), [byX](const TUnit& a, const TUnit& b) {
        return byX ? a.Rect.left() < b.Rect.left() : a.Rect.top() < b.Rect.top();
    });
    std::vector<std::vector<TUnit>> groups;
    int end = 0;
    for (TUnit& unit : units) {
        const int start = byX ? unit.Rect.left() : unit.Rect.top();
        // Taken as position plus width, since QRect's right() and bottom() lie one pixel short of
        // the true edge.
        const int stop = byX ? unit.Rect.x() + unit.Rect.width() : unit.Rect.y() + unit.Rect.height();
        // A unit that starts at or after the furthest edge so far opens a new group. Spans 0-100,
        // 50-150 and 150-200 give two groups: the first two overlap and the third starts exactly
        // where they end.
        if (groups.empty() || start >= end) {
            groups.emplace_back();
            end = stop;
        } else {
            end = std::max(end, stop);
        }
        groups.back().push_back(std::move(unit));
    }
    return groups;
}

// A null rectangle adds nothing to a union, so it is a fitting start, and it is also the result
// for no units.
QRect Bounds(const std::vector<TUnit>& units)
{
    QRect bounds;
    for (const TUnit& unit : units)
        bounds = bounds.united(unit.Rect);
    return bounds;
}

// Rebuilds the split tree from the rectangles alone. With A on the left and B above C beside it,
// the cut by x gives A and {B, C}, and the second group is cut by y: HORZ[A, VERT[B, C]]. Needs at
// least one unit. The recursion ends because two or more groups each hold fewer units than the
// whole.
TDockZone Split(std::vector<TUnit> units)
{
    if (units.size() == 1)
        return std::move(units.front().Zone);
    for (const bool byX : {true, false}) {
        // The units are copied here, as a failed cut by x leaves them needed for the cut by y.
        std::vector<std::vector<TUnit>> groups = Cut(units, byX);
        if (groups.size() < 2 && byX)
            continue;
        TDockZone zone;
        zone.Kind = byX ? TZoneKind::zkHorz : TZoneKind::zkVert;
        std::vector<int> sizes;
        if (groups.size() < 2) {
            // Overlapping rectangles cannot come from splits; keep them top to bottom.
            for (TUnit& unit : groups.front()) {
                sizes.push_back(unit.Rect.height());
                zone.Children.push_back(std::move(unit.Zone));
            }
        } else {
            for (std::vector<TUnit>& group : groups) {
                const QRect bounds = Bounds(group);
                sizes.push_back(byX ? bounds.width() : bounds.height());
                zone.Children.push_back(Split(std::move(group)));
            }
        }
        SetShares(zone, sizes);
        return zone;
    }
    // Not reached in practice: the pass by y always returns, with or without a cut.
    return {};
}

} // namespace

// Reads the window back into a layout in four steps: collect panels and tab groups by area, make
// one zone of each side, nest the sides around the document area, and append the floating panels
// as sites of their own.
TDockLayout TDockManager::CurrentLayout() const
{
    TDockLayout layout;
    struct TArea {
        Qt::DockWidgetArea Area;
        std::vector<TUnit> Units;
        std::vector<TDockZone> Hidden;
    };
    // The order matters: the code below takes sides 0 and 3 as left and right, and 1 and 2 as top
    // and bottom.
    TArea areas[4] = {{Qt::LeftDockWidgetArea, {}, {}},
                      {Qt::TopDockWidgetArea, {}, {}},
                      {Qt::BottomDockWidgetArea, {}, {}},
                      {Qt::RightDockWidgetArea, {}, {}}};
    QSet<const QDockWidget*> done;
    std::vector<QDockWidget*> floating;
    for (QDockWidget* panel : FPanels) {
        // A tab group is recorded whole when its first panel comes up, so its other members are
        // passed over.
        if (done.contains(panel))
            continue;
        if (panel->isFloating()) {
            floating.push_back(panel);
            continue;
        }
        const Qt::DockWidgetArea where = FWindow->dockWidgetArea(panel);
        TArea* area = nullptr;
        for (TArea& candidate : areas)
            if (candidate.Area == where)
                area = &candidate;
        // A panel the window holds in none of the four areas has no place to save.
        if (!area)
            continue;
        // The tab group in tab order, its hidden panels after the shown ones.
        std::vector<QDockWidget*> group{panel};
        for (QDockWidget* other : FWindow->tabifiedDockWidgets(panel))
            if (FHeaders.contains(other) && !other->isFloating())
                group.push_back(other);
        const QTabBar* tabs = nullptr;
        // Finds the group's tab bar by the panel pointers in its tab data. The pointers are
        // compared, never followed, so tabs of other dock widgets do no harm.
        for (const QTabBar* bar : FWindow->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
            for (int i = 0; !bar->isHidden() && i < bar->count(); ++i)
                if (std::find(group.begin(), group.end(),
                              reinterpret_cast<QDockWidget*>(bar->tabData(i).value<quintptr>())) != group.end())
                    tabs = bar;
        const auto tabIndex = [tabs](const QDockWidget* dock) {
            for (int i = 0; tabs && i < tabs->count(); ++i)
                if (tabs->tabData(i).value<quintptr>() == quintptr(dock))
                    return i;
            // Panels without a tab sort last, and the stable sort keeps their order among
            // themselves.
            return std::numeric_limits<int>::max();
        };
        std::stable_sort(group.begin(), group.end(),
                         [&](const QDockWidget* a, const QDockWidget* b) { return tabIndex(a) < tabIndex(b); });
        TUnit unit;
        if (group.size() == 1) {
            unit.Zone = PanelZone(panel);
        } else {
            unit.Zone.Kind = TZoneKind::zkTabs;
            for (size_t i = 0; i < group.size(); ++i) {
                unit.Zone.Children.push_back(PanelZone(group[i]));
                if (tabs && tabIndex(group[i]) == tabs->currentIndex())
                    unit.Zone.ActiveTab = int(i);
            }
        }
        // A tab group's extent takes in its tab bar.
        for (QDockWidget* member : group) {
            done.insert(member);
            // The member in front gives the group's rectangle, since those behind it have no
            // useful geometry.
            if (IsOnScreen(member))
                unit.Rect = member->geometry().united(tabs ? tabs->geometry() : QRect());
        }
        // With no member on screen the rectangle stays invalid; the closed panel or group then
        // takes no part in the cuts and is kept apart.
        if (unit.Rect.isValid())
            area->Units.push_back(std::move(unit));
        else
            area->Hidden.push_back(std::move(unit.Zone));
    }

    // Each side as one zone; its thickness is its extent across the window.
    struct TSide {
        TDockZone Zone;
        int Extent = 0;
    };
    std::optional<TSide> sides[4];
    for (int i = 0; i < 4; ++i) {
        TArea& area = areas[i];
        if (area.Units.empty() && area.Hidden.empty())
            continue;
        const bool vertical = area.Area == Qt::LeftDockWidgetArea || area.Area == Qt::RightDockWidgetArea;
        const QRect bounds = Bounds(area.Units);
        TSide side;
        // A side with closed panels only has empty bounds, so its extent and later its share are
        // zero.
        side.Extent = vertical ? bounds.width() : bounds.height();
        // Closed panels keep a place at the far end of their side.
        const TZoneKind kind = vertical ? TZoneKind::zkVert : TZoneKind::zkHorz;
        TDockZone zone;
        zone.Kind = kind;
        if (!area.Units.empty()) {
            TDockZone shown = Split(std::move(area.Units));
            // Closed zones are appended to a split that already runs along the side. A split
            // across it is wrapped first: columns A and B on the left with C closed become
            // VERT[HORZ[A, B], C]. The wrapped part gets share 1, as the closed ones beside it
            // take no room.
            if (area.Hidden.empty()) {
                zone = std::move(shown);
            } else if (shown.Kind == kind) {
                zone = std::move(shown);
            } else {
                shown.Size = vertical ? bounds.height() : bounds.width();
                shown.DSize = 1;
                zone.Children.push_back(std::move(shown));
            }
        }
        for (TDockZone& hidden : area.Hidden)
            zone.Children.push_back(std::move(hidden));
        // A split with one child says nothing, so the child stands for the side itself.
        if (zone.Kind == kind && zone.Children.size() == 1)
            side.Zone = std::move(zone.Children.front());
        else
            side.Zone = std::move(zone);
        sides[i] = std::move(side);
    }

    TDockZone space;
    space.Id = TDockLayoutFile::DocumentAreaId;
    space.IsSpace = true;
    space.FloatWidth = FSpaceFloatSize.width();
    space.FloatHeight = FSpaceFloatSize.height();
    const QRect centre = FWindow->centralWidget() ? FWindow->centralWidget()->geometry() : QRect();
    TDockZone middle;
    // Top and bottom form a column with the document area between them. Children and sizes are
    // pushed in pairs so that SetShares lines them up.
    if (sides[1] || sides[2]) {
        middle.Kind = TZoneKind::zkVert;
        std::vector<int> sizes;
        if (sides[1]) {
            middle.Children.push_back(std::move(sides[1]->Zone));
            sizes.push_back(sides[1]->Extent);
        }
        middle.Children.push_back(std::move(space));
        sizes.push_back(centre.height());
        if (sides[2]) {
            middle.Children.push_back(std::move(sides[2]->Zone));
            sizes.push_back(sides[2]->Extent);
        }
        SetShares(middle, sizes);
    } else {
        middle = std::move(space);
    }
    TDockSiteLayout docked;
    docked.Id = TDockLayoutFile::DockSiteId;
    // With nothing on the left or right the column is itself the root. In every other case the
    // root is a HORZ split, even if the document area is its only child.
    if (!sides[0] && !sides[3] && middle.Kind == TZoneKind::zkVert) {
        docked.Zone = std::move(middle);
    } else {
        docked.Zone.Kind = TZoneKind::zkHorz;
        std::vector<int> sizes;
        if (sides[0]) {
            docked.Zone.Children.push_back(std::move(sides[0]->Zone));
            sizes.push_back(sides[0]->Extent);
        }
        const int middleWidth = centre.width();
        docked.Zone.Children.push_back(std::move(middle));
        sizes.push_back(middleWidth);
        if (sides[3]) {
            docked.Zone.Children.push_back(std::move(sides[3]->Zone));
            sizes.push_back(sides[3]->Extent);
        }
        SetShares(docked.Zone, sizes);
    }
    layout.Sites.push_back(std::move(docked));
    // Floating panels follow the docked site, closed ones too, as PanelZone records their
    // visibility.
    for (QDockWidget* panel : floating) {
        TDockSiteLayout site;
        site.Floating = true;
        const QRect bounds = panel->geometry();
        site.Left = bounds.x();
        site.Top = bounds.y();
        site.Width = bounds.width();
        site.Height = bounds.height();
        site.Zone = PanelZone(panel);
        // The window's present bounds replace the remembered floating size, so that site and zone
        // agree.
        site.Zone.FloatWidth = bounds.width();
        site.Zone.FloatHeight = bounds.height();
        layout.Sites.push_back(std::move(site));
    }
    return layout;
}

} // namespace velto
