/*
 * Drives the real program from outside, as a user would, with synthetic keys and pointer moves. It
 * first builds its input, icons and a resource library in temporary folders, then starts the
 * program as a separate process with its own home. Windows are found by process id and title, and
 * each step waits for the window that the step before it should have opened, so the order of steps
 * is fixed. The result is judged from the saved library, which wrestool reads independently of the
 * program.
 */
#include "Xvfb/XvfbSupport.h"

#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace velto {

namespace {

// The first visible window of the process whose title matches, waiting up to Seconds.
QString FindWindow(qint64 Pid, const QString& Title, int Seconds = 10)
{
    // Ten tries per second of Seconds, with a 100 ms pause after each miss. The time the search
    // itself takes comes on top, so a failing wait lasts longer than Seconds.
    for (int i = 0; i < Seconds * 10; ++i) {
        const QString found =
            xvfb::Run({"xdotool", "search", "--onlyvisible", "--pid", QString::number(Pid), "--name", Title}, 2);
        // The search prints one window id per line, and the first is taken when several titles
        // match. An empty result means that no window showed up in time, which callers must check.
        if (!found.isEmpty())
            return found.section('\n', 0, 0);
        QThread::msleep(100);
    }
    return {};
}

QRect Geometry(const QString& Window)
{
    // The position is that of the window on the screen, which is what the pointer moves need. A
    // key missing from the output gives 0, because toInt() on an empty capture yields 0.
    const QString info = xvfb::Run({"xwininfo", "-id", Window});
    auto value = [&info](const char* key) {
        return QRegularExpression(QString(key) + ": +(-?\\d+)").match(info).captured(1).toInt();
    };
    return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")};
}

bool MakeIcon(const QString& Path, QRgb Colour, int Side)
{
    QImage image(Side, Side, QImage::Format_ARGB32);
    image.fill(Colour);
    const QString png = Path + ".png";
    // icotool makes the icon from a picture file, so a PNG is left beside it: red.ico comes from
    // red.ico.png.
    return image.save(png) && test::RunTool("icotool", {"-c", "-o", Path, png}) == 0;
}

} // namespace

// A new user opens a library of 180 groups, then builds an icon library from two files
// dragged in from another program and saves it through the real file dialog.
TEST(ResourceWindows, ExtractDialogAndAnIconLibraryBuiltByDragAndDrop)
{
    for (const char* tool : {"xdotool", "xwininfo", "icotool", "timeout", "wrestool"})
        if (!test::HaveTool(tool))
            GTEST_SKIP() << tool << " is missing";
    const QString home = test::NewTempFolder();
    const QString work = test::NewTempFolder();
    // The child gets its own home and XDG folders, so the settings of whoever runs the test
    // neither influence the program nor get changed by it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_DATA_HOME", home + "/.local/share");
    environment.insert("XDG_RUNTIME_DIR", home + "/run");
    ASSERT_TRUE(QDir(home).mkpath("run"));
    // The XDG rules ask for a runtime folder that only its owner can access.
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString settings = home + "/.local/share/Velto2X/Settings";
    ASSERT_TRUE(QDir().mkpath(settings));
    // This has to be on disk before the program starts, since the program is launched with this
    // home below.
    ASSERT_TRUE(test::WriteAll(settings + "/config.cfg", "[Global]\nUpdateOnStartup=0\nTipsOnStartup=0\n"));
    ASSERT_TRUE(MakeIcon(work + "/red.ico", 0xFFD02020, 32));
    ASSERT_TRUE(MakeIcon(work + "/blue.ico", 0xFF2040D0, 48));
    QString script;
    for (int i = 1; i <= 180; ++i) {
        const QString icon = work + QString("/g%1.ico").arg(i);
        // Gives every group its own colour. The largest product, 180 * 0x010A03 = 0xBB0A1C, still
        // fits into 24 bits, so the alpha byte stays 0xFF.
        ASSERT_TRUE(MakeIcon(icon, 0xFF000000u | uint32_t(i * 0x010A03), 32));
        script += QString("%1 ICON \"%2\"\n").arg(i).arg(icon);
    }
    const QString library = test::BuildResourceDll(work, "groups", script, false);
    if (library.isEmpty())
        GTEST_SKIP() << "the mingw-w64 tools are missing";

    // A failed ASSERT leaves the test early. The QProcess destructor then kills a program that is
    // still running.
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(work);
    program.start(VELTO2_PROGRAM, {library});
    ASSERT_TRUE(program.waitForStarted(5000));
    const qint64 pid = program.processId();
    const QString extract = FindWindow(pid, "^Extract - ", 20);
    ASSERT_FALSE(extract.isEmpty()) << "no Extract dialog";
    QThread::msleep(1500);
    EXPECT_FALSE(xvfb::SaveScreenshot("extract-180-groups").isEmpty());
    // The key goes to whichever window has the focus, so the dialog is activated before Escape is
    // sent.
    xvfb::Run({"xdotool", "windowactivate", "--sync", extract});
    xvfb::Run({"xdotool", "key", "Escape"});
    const QString main = FindWindow(pid, " Velto$|^Velto", 10);
    ASSERT_FALSE(main.isEmpty());

    // Tools > Icon Resource Editor... by keyboard: the menu opens on its first enabled
    // item, the three batch jobs come first; the next ones are tried in turn until the
    // editor shows.
    QString editor;
    // Every try opens the menu afresh, so downs counts from the first enabled item: 3 lands on the
    // fourth, 8 on the ninth. The loop ends as soon as the editor is found.
    for (int downs = 3; downs <= 8 && editor.isEmpty(); ++downs) {
        xvfb::Run({"xdotool", "windowactivate", "--sync", main});
        xvfb::Run({"xdotool", "key", "--clearmodifiers", "alt+t"});
        QThread::msleep(300);
        for (int i = 0; i < downs; ++i)
            xvfb::Run({"xdotool", "key", "Down"});
        xvfb::Run({"xdotool", "key", "Return"});
        editor = FindWindow(pid, "^Icon Resource Editor", 2);
        if (editor.isEmpty()) {
            // Another item's window (a batch job's dialog) is closed again.
            const QString other = FindWindow(pid, "^Batch ", 1);
            if (!other.isEmpty())
                xvfb::Run({"xdotool", "windowactivate", "--sync", other});
            // Escape goes to the window that has the focus, either the batch dialog activated
            // above or a menu that is still open.
            xvfb::Run({"xdotool", "key", "Escape"});
            QThread::msleep(300);
        }
    }
    ASSERT_FALSE(editor.isEmpty()) << "Tools > Icon Resource Editor... did not open the editor";

    // Two files dragged in from another program.
    QProcess source;
    source.start(XVFB_DRAG_SOURCE, {work + "/red.ico", work + "/blue.ico"});
    ASSERT_TRUE(source.waitForStarted(5000));
    const QString from = FindWindow(source.processId(), "^Drag Source", 10);
    ASSERT_FALSE(from.isEmpty());
    const QRect a = Geometry(from);
    const QRect b = Geometry(editor);
    xvfb::MovePointer(a.center().x(), a.center().y());
    xvfb::PressPointer();
    for (int step = 1; step <= 12; ++step) {
        // Multiplying before dividing makes step 12 land exactly on the editor's centre. With 240
        // pixels to cross, each step moves 20. Drag and drop follows pointer motion, so one jump
        // would not behave like a hand-made drag.
        const QPoint p = a.center() + (b.center() - a.center()) * step / 12;
        xvfb::MovePointer(p.x(), p.y());
        QThread::msleep(60);
    }
    // The pointer rests over the editor before the button is let go, which gives both programs
    // time to exchange their drag messages.
    QThread::msleep(300);
    xvfb::ReleasePointer();
    // The drag source is expected to end by itself after the drop, and its exit code tells whether
    // the drop was taken.
    ASSERT_TRUE(source.waitForFinished(10000));
    EXPECT_EQ(source.exitCode(), 0) << "the drop was not accepted";
    QThread::msleep(1000);
    EXPECT_FALSE(xvfb::SaveScreenshot("resource-editor-two-icons").isEmpty());

    // Save through the real file dialog, typed: the name gets the library's extension.
    xvfb::Run({"xdotool", "windowactivate", "--sync", editor});
    xvfb::Run({"xdotool", "key", "--clearmodifiers", "ctrl+s"});
    const QString save = FindWindow(pid, "^Save Resource", 10);
    ASSERT_FALSE(save.isEmpty()) << "no save dialog";
    QThread::msleep(500);
    EXPECT_FALSE(xvfb::SaveScreenshot("resource-editor-save-dialog").isEmpty());
    // Selects whatever name the dialog suggests, so that typing replaces it instead of adding to
    // it.
    xvfb::Run({"xdotool", "key", "--clearmodifiers", "ctrl+a"});
    xvfb::Run({"xdotool", "type", "--delay", "20", "lib"});
    xvfb::Run({"xdotool", "key", "Return"});
    QThread::msleep(1000);
    EXPECT_FALSE(xvfb::SaveScreenshot("resource-editor-saved").isEmpty());
    xvfb::Run({"xdotool", "key", "Return"});
    const QString built = work + "/lib.icl";
    // Polls for up to about five seconds, because the program writes the file in its own time.
    for (int i = 0; i < 50 && !QFile::exists(built); ++i)
        QThread::msleep(100);
    ASSERT_TRUE(QFile::exists(built));
    QByteArray out;
    ASSERT_EQ(test::RunTool("wrestool", {"-l", built}, &out), 0);
    // Type 14 is a group icon in Windows resources. The single pictures have type 3, so the two
    // groups stand for the two dropped files.
    EXPECT_EQ(QString::fromUtf8(out).count("--type=14 "), 2) << out.toStdString();

    xvfb::Run({"wmctrl", "-i", "-c", main});
    if (!program.waitForFinished(10000))
        program.kill();
}

} // namespace velto
