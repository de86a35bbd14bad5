/*
 * Plays a user who works from the keyboard only: clear an icon, save, undo, save again, then
 * restart with a changed shortcut. The program runs as a separate process in a fresh home, and
 * xdotool sends it the keys. Results are read from the icon file and from the shortcut file that
 * the program leaves on exit, not from its inner state. Both runs share one home, which is how the
 * edited shortcut file reaches the second run.
 */
#include "Xvfb/XvfbSupport.h"

#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace velto {

namespace {

const char* const Python = "/usr/bin/python3";

// Runs a tool under a time limit, so that a hanging one cannot block the test. A failure, a
// timeout and a tool that prints nothing all give an empty string.
QString Run(const QStringList& Arguments, int Seconds = 10)
{
    QByteArray out;
    if (test::RunTool("timeout", QStringList{QString::number(Seconds)} + Arguments, &out) != 0)
        return {};
    return QString::fromUtf8(out).trimmed();
}

// Pillow's view of an icon file: "transparent" when every pixel of every frame is fully
// transparent, otherwise the frame's pixels as hex.
QString PillowPixels(const QString& File)
{
    // Adding up the tuples joins all pixels into one row of bytes: the pixel (8, 0, 128, 255)
    // becomes 080080ff. If Pillow cannot read the file, the result is empty, which equals neither
    // "transparent" nor a real picture.
    return Run({Python, "-c",
                "import sys\n"
                "from PIL import Image\n"
                "im = Image.open(sys.argv[1]).convert('RGBA')\n"
                "px = list(im.getdata())\n"
                "print('transparent' if all(p[3] == 0 for p in px) else bytes(sum(px, ())).hex())\n",
                File});
}

bool ShowsDialog(qint64 Pid)
{
    // Looks through all visible windows of the process and asks each for its type, so a dialog is
    // found whatever its title is.
    const QStringList windows =
        Run({"xdotool", "search", "--onlyvisible", "--pid", QString::number(Pid), "--name", ".*"})
            .split('\n', Qt::SkipEmptyParts);
    for (const QString& id : windows)
        if (Run({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE"}).contains("_NET_WM_WINDOW_TYPE_DIALOG"))
            return true;
    return false;
}

// Tries up to 50 times with 100 ms between tries. The time Condition takes is added to these five
// seconds.
bool WaitFor(const std::function<bool()>& Condition)
{
    for (int i = 0; i < 50; ++i) {
        if (Condition())
            return true;
        QThread::msleep(100);
    }
    return false;
}

// The program on a fresh home, with one icon to edit.
class KeyboardUser {
public:
    // Only prepares folders and settings. The icon is made by MakeIcon and the program launched by
    // Start, in that order, since Start opens the icon.
    KeyboardUser()
    {
        Home = test::NewTempFolder();
        Work = test::NewTempFolder();
        Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("HOME", Home);
        Environment.insert("XDG_CONFIG_HOME", Home + "/.config");
        Environment.insert("XDG_DATA_HOME", Home + "/.local/share");
        Environment.insert("XDG_RUNTIME_DIR", Home + "/run");
        QDir(Home).mkpath("run");
        QFile::setPermissions(Home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Settings = Home + "/.local/share/Velto2X/Settings";
        QDir().mkpath(Settings);
        test::WriteAll(Settings + "/config.cfg", "[Global]\nUpdateOnStartup=0\nTipsOnStartup=0\n");
        Icon = Work + "/a.ico";
    }
    bool MakeIcon() const
    {
        QImage image(32, 32, QImage::Format_ARGB32);
        // Every pixel is opaque, so the untouched icon cannot be mistaken for a cleared one. The
        // largest channel value is 31 * 8 = 248.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                image.setPixel(x, y, qRgba(x * 8, y * 8, 128, 255));
        const QString png = Work + "/a.png";
        return image.save(png) && test::RunTool("icotool", {"-c", "-o", Icon, png}) == 0;
    }
    // Can be called again after Exit: it makes a new process but keeps the same folders, so the
    // next run finds the settings of the last.
    bool Start()
    {
        Program = std::make_unique<QProcess>();
        Program->setProcessEnvironment(Environment);
        Program->setWorkingDirectory(Work);
        // The bare file name is resolved against the working folder set above.
        Program->start(VELTO2_PROGRAM, {"a.ico"});
        if (!Program->waitForStarted(5000))
            return false;
        // With --sync the search itself waits for the window, for at most 20 seconds. The title
        // also shows that the icon was opened.
        Window = Run({"xdotool", "search", "--sync", "--pid", QString::number(Program->processId()), "--name",
                      "^a\\.ico - Velto$"},
                     20)
                     .section('\n', 0, 0);
        if (Window.isEmpty())
            return false;
        Run({"xdotool", "windowactivate", "--sync", Window});
        QThread::msleep(300);
        return true;
    }
    void Keys(const QString& Keys) const
    {
        // The keys go to the focused window, which is why Start activates the program's window.
        // The pause afterwards gives the program time to act.
        Run({"xdotool", "key", "--clearmodifiers", "--delay", "80", Keys});
        QThread::msleep(200);
    }
    // Saves with Ctrl+S and waits for the file to change.
    bool SaveChanges()
    {
        // Read before the keys are sent, otherwise a quick save could be missed. Saving identical
        // bytes looks like no save at all, so this suits only a changed icon.
        const QByteArray before = test::ReadAll(Icon);
        Keys("ctrl+s");
        return WaitFor([&] { return test::ReadAll(Icon) != before; });
    }
    bool Exit()
    {
        Run({"wmctrl", "-i", "-c", Window});
        // Asks the window to close and succeeds only if the program then ends by itself with exit
        // code 0.
        return Program->waitForFinished(15000) && Program->exitCode() == 0;
    }
    qint64 Pid() const { return Program->processId(); }

    QString Home, Work, Settings, Icon, Window;
    QProcessEnvironment Environment;
    std::unique_ptr<QProcess> Program;
};

TEST(ProgramShortcuts, ANewUserClearsRestoresAndSavesAnIconFromTheKeyboard)
{
    for (const char* tool : {"xdotool", "xprop", "wmctrl", "icotool", "timeout", Python})
        if (!test::HaveTool(tool))
            GTEST_SKIP() << tool << " is missing";
    if (test::RunTool(Python, {"-c", "import PIL"}) != 0)
        GTEST_SKIP() << "Pillow is missing";
    KeyboardUser user;
    ASSERT_TRUE(user.MakeIcon());
    const QString original = PillowPixels(user.Icon);
    ASSERT_FALSE(original.isEmpty());
    ASSERT_NE(original, "transparent");
    ASSERT_TRUE(user.Start());
    EXPECT_FALSE(xvfb::SaveScreenshot("shortcuts-started").isEmpty());

    user.Keys("ctrl+a");
    user.Keys("Delete");
    ASSERT_TRUE(user.SaveChanges());
    EXPECT_EQ(PillowPixels(user.Icon), "transparent");
    const QByteArray cleared = test::ReadAll(user.Icon);
    EXPECT_FALSE(xvfb::SaveScreenshot("shortcuts-cleared").isEmpty());
    user.Keys("ctrl+z");
    ASSERT_TRUE(user.SaveChanges());
    EXPECT_EQ(PillowPixels(user.Icon), original);

    // Save As opens its dialog, and Escape closes it.
    user.Keys("ctrl+shift+s");
    EXPECT_TRUE(WaitFor([&] { return ShowsDialog(user.Pid()); }));
    EXPECT_FALSE(xvfb::SaveScreenshot("shortcuts-save-as").isEmpty());
    user.Keys("Escape");
    EXPECT_TRUE(WaitFor([&] { return !ShowsDialog(user.Pid()); }));
    ASSERT_TRUE(user.Exit());
    // Read after Exit, when the run that writes it has ended.
    const QString last = user.Settings + "/Last.key";
    QString keys = QString::fromUtf8(test::ReadAll(last));
    EXPECT_TRUE(keys.contains("[frmMain]")) << keys.toStdString();
    // A shortcut is stored as a number: 16384 for Ctrl plus the key's character code, here 83 for
    // S.
    EXPECT_TRUE(keys.contains("\r\nactSave=16467\r\n")) << keys.toStdString();

    // A next run with Select All moved to Ctrl+Shift+1 (X11 reports the key as "!").
    ASSERT_TRUE(keys.contains("\r\nactSelAll=16449\r\n"));
    // 16449 is Ctrl+A, 16384 + 65. The new value adds 8192 for Shift and uses 49 for the digit 1:
    // 16384 + 8192 + 49 = 24625. The line breaks in the pattern make it match the whole line.
    keys.replace("\r\nactSelAll=16449\r\n", "\r\nactSelAll=24625\r\n");
    ASSERT_TRUE(test::WriteAll(last, keys.toUtf8()));
    ASSERT_TRUE(user.Start());
    user.Keys("ctrl+a");
    user.Keys("Delete");
    // SaveChanges would not do here, as the file is expected to keep its picture. A fixed wait
    // gives an unwanted change time to reach the disk.
    user.Keys("ctrl+s");
    QThread::msleep(500);
    EXPECT_EQ(PillowPixels(user.Icon), original);
    user.Keys("ctrl+shift+1");
    user.Keys("Delete");
    ASSERT_TRUE(user.SaveChanges());
    // Clearing through the moved shortcut must give the same bytes as clearing through the old one
    // did.
    EXPECT_EQ(test::ReadAll(user.Icon), cleared);
    EXPECT_FALSE(xvfb::SaveScreenshot("shortcuts-moved-select-all").isEmpty());
    ASSERT_TRUE(user.Exit());
}

} // namespace

} // namespace velto
