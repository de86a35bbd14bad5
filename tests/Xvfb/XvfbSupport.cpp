#include "Xvfb/XvfbSupport.h"

#include "Support/TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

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

bool DragPointer(const QPoint& from, const QPoint& to, int button)
{
    auto move = [](const QPoint& p) { return MovePointer(p.x(), p.y()); };
    return move(from) && PressPointer(button) && move((from * 3 + to) / 4) && move((from + to) / 2) && move(to) &&
           ReleasePointer(button);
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
    return screen->grabWindow(0).save(path) ? path : QString();
}

} // namespace velto::xvfb
