#include "Xvfb/XvfbSupport.h"

#include "Support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace velto {

namespace {

// The program's visible top-level windows on the server: main window, menus, dialogs.
QStringList VisibleWindows(qint64 Pid)
{
    return xvfb::Run({"xdotool", "search", "--onlyvisible", "--pid", QString::number(Pid), "--name", ".*"})
        .split('\n', Qt::SkipEmptyParts);
}

// Waits until the program shows more windows than Count; false after two seconds.
bool WaitForMoreWindows(qint64 Pid, qsizetype Count)
{
    for (int i = 0; i < 20; ++i) {
        if (VisibleWindows(Pid).size() > Count)
            return true;
        QThread::msleep(100);
    }
    return false;
}

bool WaitForWindowCount(qint64 Pid, qsizetype Count)
{
    for (int i = 0; i < 50; ++i) {
        if (VisibleWindows(Pid).size() == Count)
            return true;
        QThread::msleep(100);
    }
    return false;
}

// Whether one of the program's visible windows is a dialog, as the Open dialog is.
bool ShowsDialog(qint64 Pid)
{
    for (const QString& id : VisibleWindows(Pid))
        if (xvfb::Run({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE"}).contains("_NET_WM_WINDOW_TYPE_DIALOG"))
            return true;
    return false;
}

bool MakeIcon(const QString& Folder, const QString& Name, bool Cursor, QRgb Colour)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Colour);
    const QString png = Folder + "/" + Name + ".png";
    if (!image.save(png))
        return false;
    QStringList arguments{"-c", "-o", Folder + "/" + Name};
    if (Cursor)
        arguments << "--cursor"
                  << "--hotspot-x=4"
                  << "--hotspot-y=5";
    return test::RunTool("icotool", arguments << png) == 0;
}

} // namespace

// A new user's first session with the real program: two files named at the start, a third
// handed over by a later start, the menus opened from the keyboard and the Open drop-down
// from its arrow, then the desktop's close button.
TEST(Program, ANewUserOpensFilesUsesTheMenusAndClosesTheWindow)
{
    for (const char* tool : {"xdotool", "xwininfo", "wmctrl", "icotool", "timeout"})
        if (!test::HaveTool(tool))
            GTEST_SKIP() << tool << " is missing";
    const QString home = test::NewTempFolder();
    const QString work = test::NewTempFolder();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_DATA_HOME", home + "/.local/share");
    environment.insert("XDG_RUNTIME_DIR", home + "/run");
    ASSERT_TRUE(QDir(home).mkpath("run"));
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString settings = home + "/.local/share/Velto2X/Settings";
    ASSERT_TRUE(QDir().mkpath(settings));
    ASSERT_TRUE(test::WriteAll(settings + "/config.cfg", "[Global]\nUpdateOnStartup=0\nTipsOnStartup=0\n"));
    ASSERT_TRUE(MakeIcon(work, "a.ico", false, 0xFF2060C0));
    ASSERT_TRUE(MakeIcon(work, "b.cur", true, 0xFFC04020));
    ASSERT_TRUE(MakeIcon(work, "c ü.ico", false, 0xFF20A040));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(work);
    program.start(VELTO2_PROGRAM, {"a.ico", "b.cur"});
    ASSERT_TRUE(program.waitForStarted(5000));
    const qint64 pid = program.processId();
    const QString window =
        xvfb::Run({"xdotool", "search", "--sync", "--pid", QString::number(pid), "--name", "^b\\.cur - Velto$"}, 20)
            .section('\n', 0, 0);
    ASSERT_FALSE(window.isEmpty()) << "no main window titled after the last file";
    EXPECT_FALSE(xvfb::SaveScreenshot("program-two-files").isEmpty());

    // A later start from another folder hands its relative name over and maps nothing.
    QDir(work).mkpath("sub");
    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(work + "/sub");
    second.start(VELTO2_PROGRAM, {"../c ü.ico"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(xvfb::Run({"xdotool", "search", "--onlyvisible", "--name", " - Velto$"}).split('\n').size(), 1);
    EXPECT_FALSE(
        xvfb::Run({"xdotool", "search", "--sync", "--pid", QString::number(pid), "--name", "^c ü.ico - Velto$"}, 10)
            .isEmpty());
    EXPECT_FALSE(xvfb::SaveScreenshot("program-three-files").isEmpty());

    // Alt+E, Alt+C and Alt+W open Edit, Effects and Window; Escape closes each.
    xvfb::Run({"xdotool", "windowactivate", "--sync", window});
    const qsizetype shown = VisibleWindows(pid).size();
    for (const auto& [keys, shot] :
         {std::pair{"alt+e", "program-edit-menu"}, std::pair{"alt+c", "program-effects-menu"},
          std::pair{"alt+w", "program-window-menu"}}) {
        xvfb::Run({"xdotool", "key", "--clearmodifiers", keys});
        EXPECT_TRUE(WaitForMoreWindows(pid, shown)) << keys << " opened no menu";
        EXPECT_FALSE(xvfb::SaveScreenshot(shot).isEmpty());
        xvfb::Run({"xdotool", "key", "Escape"});
        xvfb::Run({"xdotool", "key", "Escape"});
        EXPECT_TRUE(WaitForWindowCount(pid, shown)) << keys << " left a menu open";
    }

    // The Open button's arrow, found from the right along the tool bar below the menu bar;
    // a click on the button itself shows the Open dialog, which is closed again.
    const QString geometry = xvfb::Run({"xwininfo", "-id", window});
    const int left = QRegularExpression("Absolute upper-left X: +(\\d+)").match(geometry).captured(1).toInt();
    const int top = QRegularExpression("Absolute upper-left Y: +(\\d+)").match(geometry).captured(1).toInt();
    bool dropped = false;
    for (int offset = 100; offset >= 40 && !dropped; offset -= 3) {
        xvfb::MovePointer(left + offset, top + 36);
        xvfb::Run({"xdotool", "click", "1"});
        if (!WaitForMoreWindows(pid, shown))
            continue;
        if (ShowsDialog(pid)) {
            xvfb::Run({"xdotool", "key", "Escape"});
            EXPECT_TRUE(WaitForWindowCount(pid, shown));
            continue;
        }
        dropped = true;
        EXPECT_FALSE(xvfb::SaveScreenshot("program-open-drop-down").isEmpty());
        xvfb::Run({"xdotool", "key", "Escape"});
    }
    if (!dropped)
        xvfb::SaveScreenshot("program-no-drop-down");
    EXPECT_TRUE(dropped) << "no drop-down under the Open button of the window at " << left << ", " << top;
    EXPECT_TRUE(WaitForWindowCount(pid, shown));

    // The desktop's close button; three unmodified documents close without a question.
    xvfb::Run({"wmctrl", "-i", "-c", window});
    ASSERT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString config = QString::fromUtf8(test::ReadAll(settings + "/config.cfg"));
    EXPECT_TRUE(config.contains("Workspace=Default")) << config.toStdString();
    const qsizetype main = config.indexOf("[frmMain]");
    ASSERT_GE(main, 0) << config.toStdString();
    const QString mainSection = config.mid(main, config.indexOf("\n[", main + 1) - main);
    EXPECT_TRUE(mainSection.contains("Maximized=1")) << mainSection.toStdString();
    const qsizetype recent = config.indexOf("[RecentFiles]");
    ASSERT_GE(recent, 0) << config.toStdString();
    const QString recentSection = config.mid(recent);
    const qsizetype c = recentSection.indexOf(work + "/c ü.ico");
    const qsizetype b = recentSection.indexOf(work + "/b.cur");
    const qsizetype a = recentSection.indexOf(work + "/a.ico");
    EXPECT_GE(c, 0);
    EXPECT_GT(b, c);
    EXPECT_GT(a, b);
    // No instance lock or socket is left in the channel folder.
    QDirIterator channel(home + "/run", {"velto2-*"}, QDir::Dirs);
    ASSERT_TRUE(channel.hasNext());
    const QStringList leftOver = QDir(channel.next()).entryList({"instance-*"}, QDir::Files | QDir::System);
    EXPECT_TRUE(leftOver.isEmpty()) << leftOver.join(' ').toStdString();
}

} // namespace velto
