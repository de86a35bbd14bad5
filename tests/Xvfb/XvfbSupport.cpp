/*
 * Drives and inspects the X server for the tests, mostly by running xdotool, xprop and xwininfo as
 * separate processes. The pointer helpers turn exit code 0 into true, while the text helpers
 * return trimmed output, or an empty string on failure. Window ids found by title are strings that
 * can be passed on to the geometry lookup. The layout check and the screenshot work inside the
 * process through Qt.
 */
#include "Xvfb/XvfbSupport.h"

#include "Support/TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>

namespace velto::xvfb {

QString ServerProperty(const QWidget& window, const QString& property)
{
    QByteArray out;
    if (test::RunTool("xprop", {"-id", QString::number(window.winId()), property}, &out) != 0)
        return {};
    return QString::fromUtf8(out).trimmed();
}

bool MovePointer(int x, int y)
{
    // With --sync xdotool returns once the pointer has moved, so a button press sent next lands at
    // the new position.
    return test::RunTool("xdotool", {"mousemove", "--sync", QString::number(x), QString::number(y)}) == 0;
}

bool DoubleClickPointer(int button)
{
    return test::RunTool("xdotool", {"click", "--repeat", "2", "--delay", "80", QString::number(button)}) == 0;
}

bool PressPointer(int button)
{
    return test::RunTool("xdotool", {"mousedown", QString::number(button)}) == 0;
}

bool ReleasePointer(int button)
{
    return test::RunTool("xdotool", {"mouseup", QString::number(button)}) == 0;
}

// Passes the quarter and half points so that the application sees motion with the button held:
// from (40, 40) to (200, 60) it goes through (80, 45) and (120, 50). The chain stops at the first
// step that fails.
bool DragPointer(const QPoint& from, const QPoint& to, int button)
{
    auto move = [](const QPoint& p) { return MovePointer(p.x(), p.y()); };
    return move(from) && PressPointer(button) && move((from * 3 + to) / 4) && move((from + to) / 2) && move(to) &&
           ReleasePointer(button);
}

QString Run(const QStringList& Arguments, int Seconds)
{
    QByteArray out;
    // timeout exits with a nonzero code when the limit is reached, so that case also ends here.
    if (test::RunTool("timeout", QStringList{QString::number(Seconds)} + Arguments, &out) != 0)
        return {};
    return QString::fromUtf8(out).trimmed();
}

void Keys(const QString& Keys, int DelayMs)
{
    // Each key name becomes its own argument, "ctrl+a Return" giving two, so names must be
    // separated by single spaces.
    Run(QStringList{"xdotool", "key", "--clearmodifiers", "--delay", QString::number(DelayMs)} + Keys.split(' '));
    QThread::msleep(300);
}

QString WindowTitled(const QString& Title, int Seconds)
{
    // The search takes a regular expression: escaping makes dots and brackets in the title
    // literal, and ^ ties it to the start.
    return Run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + QRegularExpression::escape(Title)},
               Seconds)
        .section('\n', 0, 0);
}

bool Gone(const QString& Title)
{
    for (int i = 0; i < 30; ++i) {
        // No --sync here, as that would wait for a window to appear. The first check is immediate;
        // the 30 pauses of 100 ms make up the three seconds, with the searches' own time on top.
        if (Run({"xdotool", "search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(Title)}).isEmpty())
            return true;
        QThread::msleep(100);
    }
    return false;
}

QPoint TopLeft(const QString& Window)
{
    const QString geometry = Run({"xwininfo", "-id", Window});
    // Without a match captured(1) is empty and toInt() gives 0, so (0, 0) can also mean that the
    // lookup failed.
    return {QRegularExpression("Absolute upper-left X: +(\\d+)").match(geometry).captured(1).toInt(),
            QRegularExpression("Absolute upper-left Y: +(\\d+)").match(geometry).captured(1).toInt()};
}

void ExpectChildrenInside(const QWidget& Form, const QString& Name)
{
    for (const QWidget* child : Form.findChildren<QWidget*>()) {
        // findChildren() also returns nested widgets, whose geometry is relative to another parent
        // and can't be compared with Form's rect. On a hidden form no child counts as visible, so
        // nothing is checked.
        if (child->isVisible() && child->parentWidget() == &Form) {
            EXPECT_TRUE(Form.rect().contains(child->geometry()))
                << Name.toStdString() << " " << child->objectName().toStdString();
        }
    }
}

QString SaveScreenshot(const QString& name)
{
    const QString folder = qEnvironmentVariable("VELTO_SHOT_DIR", QDir::tempPath());
    if (!QDir().mkpath(folder))
        return {};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QString path = folder + "/" + name + ".png";
    // Window id 0 stands for the whole screen, so other programs' windows are in the picture too.
    return screen->grabWindow(0).save(path) ? path : QString();
}

} // namespace velto::xvfb
