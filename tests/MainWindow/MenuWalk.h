#pragma once

#include "MainWindow/FormMain.h"
#include "MainWindow/MainMenus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace velto::test {

// The menu items leading from Items to the one that runs Command, outermost first; empty
// when no menu holds it.
inline QList<QAction*> MenuPath(const QList<QAction*>& Items, const QString& Command)
{
    for (QAction* item : Items) {
        if (item->objectName() == Command && !item->menu())
            return {item};
        if (QMenu* menu = item->menu()) {
            QList<QAction*> inner = MenuPath(menu->actions(), Command);
            if (!inner.isEmpty()) {
                inner.prepend(item);
                return inner;
            }
        }
    }
    return {};
}

// Runs Command from the menu bar by the keyboard, as a user does: Alt and the menu's
// letter, Down to each sub-menu on the way and Right into it, Down to the command and
// Enter. False when the walk cannot reach it (in no menu, hidden or disabled).
inline bool RunFromMenu(TfrmMain& Window, const QString& Command)
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    const QList<QAction*> path = MenuPath(Window.Menus().MenuBar->actions(), Command);
    if (path.size() < 2)
        return false;
    const QString title = path.front()->text();
    const qsizetype amp = title.indexOf('&');
    if (amp < 0 || amp + 1 >= title.size())
        return false;
    Window.activateWindow();
    QCoreApplication::processEvents();
    QTest::keyClick(&Window, title[amp + 1].toUpper().toLatin1(), Qt::AltModifier);
    QMenu* menu = path.front()->menu();
    if (QApplication::activePopupWidget() != menu)
        return false;
    for (qsizetype level = 1; level < path.size(); ++level) {
        QAction* item = path[level];
        for (int i = 0; i < 80 && menu->activeAction() != item; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        if (menu->activeAction() != item || !item->isEnabled()) {
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            return false;
        }
        if (level + 1 == path.size()) {
            QTest::keyClick(menu, Qt::Key_Return);
            QCoreApplication::processEvents();
            return true;
        }
        QTest::keyClick(menu, Qt::Key_Right);
        menu = item->menu();
        if (QApplication::activePopupWidget() != menu)
            return false;
    }
    return false;
}

} // namespace velto::test
