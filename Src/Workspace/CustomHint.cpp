/*
 * Shows a text in a top-level label that is built at the first showing and afterwards only
 * updated, moved, shown or hidden.
 */
#include "Workspace/CustomHint.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace velto {

TCustomHint::TCustomHint() = default;

// Defined here, where QLabel is a complete type, because the unique_ptr member deletes it.
TCustomHint::~TCustomHint() = default;

void TCustomHint::ActivateHint(const QPoint& GlobalPos)
{
    if (FHint.isEmpty() || !FShowHint) {
        Hide();
        return;
    }
    if (!HintWnd) {
        HintWnd = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        HintWnd->setForegroundRole(QPalette::ToolTipText);
        HintWnd->setBackgroundRole(QPalette::ToolTipBase);
        HintWnd->setAutoFillBackground(true);
        HintWnd->setMargin(2);
        HintWnd->setTextFormat(Qt::PlainText);
        // Keeps the label from taking mouse events meant for the window below it.
        HintWnd->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QPoint pos = GlobalPos + QPoint(0, 20);
    if (const QScreen* screen = QGuiApplication::screenAt(GlobalPos) ? QGuiApplication::screenAt(GlobalPos)
                                                                     : QGuiApplication::primaryScreen())
        HintWnd->setMaximumWidth(screen->geometry().width());
    HintWnd->setWordWrap(false);
    // Repeated calls with the same text only move the label and skip the resize.
    if (HintWnd->text() != FHint) {
        HintWnd->setText(FHint);
        HintWnd->adjustSize();
    }
    HintWnd->move(pos);
    HintWnd->show();
}

void TCustomHint::Hide()
{
    if (HintWnd)
        HintWnd->hide();
}

} // namespace velto
