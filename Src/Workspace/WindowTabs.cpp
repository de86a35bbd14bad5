/*
 * Wraps a QTabBar and two tool buttons in a strip of fixed height and hands user actions to
 * optional callbacks, so the owner decides what a click does. Picture numbers are kept in a vector
 * that runs parallel to the tabs, and the icons are set again from it when tabs or the image list
 * change. SetTabs and SetTabIndex raise a shared flag while they work, which keeps their changes
 * from reaching the owner as user selections. Middle clicks and hovering arrive through an event
 * filter on the tab bar.
 */
#include "Workspace/WindowTabs.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>

namespace velto {

namespace {

constexpr int StripHeight = 20;

QPixmap GlyphCanvas()
{
    QPixmap pixmap(10, 10);
    // A new QPixmap has undefined contents, so it is filled before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QIcon TWindowTabs::CloseGlyph()
{
    QPixmap pixmap = GlyphCanvas();
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1.6));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawLine(QPointF(1.5, 1.5), QPointF(8.5, 8.5));
    painter.drawLine(QPointF(8.5, 1.5), QPointF(1.5, 8.5));
    return QIcon(pixmap);
}

QIcon TWindowTabs::RestoreGlyph()
{
    QPixmap pixmap = GlyphCanvas();
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // Two overlapping window outlines with their title bars.
    painter.drawRect(3, 0, 6, 5);
    painter.drawLine(3, 1, 9, 1);
    // The white fill hides the part of the back window that the front one covers. It takes 7 by 6
    // pixels, because drawRect with a one pixel pen covers one pixel more than the width and
    // height it is given.
    painter.fillRect(0, 4, 7, 6, Qt::white);
    painter.drawRect(0, 4, 6, 5);
    painter.drawLine(0, 5, 6, 5);
    return QIcon(pixmap);
}

TWindowTabs::TWindowTabs(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WindowTabs"));
    setFixedHeight(StripHeight);
    setAutoFillBackground(true);
    FTab = new QTabBar(this);
    FTab->setObjectName(QStringLiteral("Tab"));
    FTab->setDrawBase(false);
    FTab->setExpanding(false);
    FTab->setUsesScrollButtons(true);
    FTab->setElideMode(Qt::ElideNone);
    FTab->setIconSize(QSize(16, 16));
    // By default Qt sends move events only while a button is held; tracking lets OnHover follow
    // the bare pointer.
    FTab->setMouseTracking(true);
    FTab->installEventFilter(this);
    FBtnClose = new QToolButton(this);
    FBtnClose->setObjectName(QStringLiteral("BtnClose"));
    FBtnRestore = new QToolButton(this);
    FBtnRestore->setObjectName(QStringLiteral("BtnRestore"));
    FBtnClose->setIcon(CloseGlyph());
    FBtnRestore->setIcon(RestoreGlyph());
    for (QToolButton* button : {FBtnRestore, FBtnClose}) {
        button->setFixedSize(StripHeight, StripHeight);
        button->setIconSize(QSize(10, 10));
        button->setFocusPolicy(Qt::NoFocus);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FTab, 1);
    layout->addWidget(FBtnRestore);
    layout->addWidget(FBtnClose);
    connect(FTab, &QTabBar::currentChanged, this, [this](int index) {
        // The bar reports -1 when its last tab goes, and it also signals changes made by code;
        // neither is passed on as a choice of the user.
        if (!FUpdating && index >= 0 && OnChange)
            OnChange(index);
    });
    connect(FBtnClose, &QToolButton::clicked, this, [this] {
        if (OnCloseClick)
            OnCloseClick();
    });
    connect(FBtnRestore, &QToolButton::clicked, this, [this] {
        if (OnRestoreClick)
            OnRestoreClick();
    });
}

void TWindowTabs::SetTabs(const QStringList& Texts, const std::vector<int>& ImageIndexes)
{
    // Removing tabs and adding the first one both change the current tab, so the flag must stay up
    // until the bar is rebuilt.
    FUpdating = true;
    while (FTab->count() > 0)
        FTab->removeTab(FTab->count() - 1);
    for (const QString& text : Texts)
        FTab->addTab(text);
    ImgIndex = ImageIndexes;
    // RefreshIcons reads one entry per tab, so the list is brought to the number of texts first.
    // Three texts with the indexes {4} give {4, -1, -1}; surplus indexes are dropped.
    ImgIndex.resize(size_t(Texts.size()), -1);
    RefreshIcons();
    FUpdating = false;
}

void TWindowTabs::SetTab(int Index, const QString& Text, int ImageIndex)
{
    // The check against the tab count also covers the access to ImgIndex, which SetTabs keeps at
    // the same length.
    if (Index < 0 || Index >= FTab->count())
        return;
    FTab->setTabText(Index, Text);
    ImgIndex[size_t(Index)] = ImageIndex;
    RefreshIcons();
}

int TWindowTabs::TabCount() const
{
    return FTab->count();
}

int TWindowTabs::GetTabIndex() const
{
    return FTab->currentIndex();
}

void TWindowTabs::SetTabIndex(int Index)
{
    if (Index < 0 || Index >= FTab->count())
        return;
    // Selecting a tab from code does not call OnChange.
    FUpdating = true;
    FTab->setCurrentIndex(Index);
    FUpdating = false;
}

int TWindowTabs::IndexOfTabAt(int X, int Y) const
{
    return FTab->tabAt(QPoint(X, Y));
}

void TWindowTabs::SetHint(const QString& Hint)
{
    FTab->setToolTip(Hint);
}

void TWindowTabs::SetImageList(const TPngImageList& List)
{
    FImageList = List;
    RefreshIcons();
}

bool TWindowTabs::GetFlat() const
{
    // SetFlat gives both buttons the same value, so one answers for the pair.
    return FBtnClose->autoRaise();
}

void TWindowTabs::SetFlat(bool Value)
{
    FBtnClose->setAutoRaise(Value);
    FBtnRestore->setAutoRaise(Value);
}

void TWindowTabs::RefreshIcons()
{
    for (int i = 0; i < FTab->count(); ++i) {
        const int index = ImgIndex[size_t(i)];
        // Without an image list, or with a negative index, the empty icon clears a picture set
        // earlier.
        FTab->setTabIcon(i, FImageList && index >= 0 ? FImageList->Icon(index) : QIcon());
    }
}

bool TWindowTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FTab) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The filter sits on FTab, so the event position is already in the coordinates tabAt
            // expects. The tab under the pointer at release counts, not the one that was pressed.
            const int index = FTab->tabAt(mouse->position().toPoint());
            if (mouse->button() == Qt::MiddleButton && index >= 0 && OnMiddleClick)
                OnMiddleClick(index);
        } else if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (OnHover)
                OnHover(FTab->tabAt(mouse->position().toPoint()), mouse->globalPosition().toPoint());
        }
    }
    // The event is only observed: the base filter does not consume it, so the tab bar still
    // handles its own clicks and moves.
    return QWidget::eventFilter(watched, event);
}

} // namespace velto
