#include "Xvfb/XvfbSupport.h"

#include "Support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace velto {

namespace {

// A colourful 64 x 64 icon with a transparent surround.
bool MakeIcon(const QString& File)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 8; y < 56; ++y)
        for (int x = 8; x < 56; ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 4, (x < 32) ? 230 : 40, 255));
    const QString png = File + ".png";
    return image.save(png) && test::RunTool("icotool", {"-c", "-o", File, png}) == 0;
}

} // namespace

// A user blurs an icon from the Effects menu watching the canvas, cancels, blurs again
// with OK, flips it and undoes the flip; each step is kept as a screenshot.
TEST(Effects, AUserBlursFlipsAndUndoesThroughTheMenus)
{
    for (const char* tool : {"xdotool", "xwininfo", "icotool", "timeout"})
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
    ASSERT_TRUE(test::WriteAll(settings + "/config.cfg",
                               "[Global]\nUpdateOnStartup=0\nTipsOnStartup=0\nPreviewAdjustments=1\n"));
    ASSERT_TRUE(MakeIcon(work + "/picture.ico"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(work);
    program.start(VELTO2_PROGRAM, {"picture.ico"});
    ASSERT_TRUE(program.waitForStarted(5000));
    const QString main = xvfb::WindowTitled("picture.ico - Velto", 20);
    EXPECT_FALSE(xvfb::SaveScreenshot("effects-opened").isEmpty());
    ASSERT_FALSE(main.isEmpty());
    xvfb::Run({"xdotool", "windowactivate", "--sync", main});
    QThread::msleep(500);

    // Effects > Blur > Gaussian Blur...: the last entry of the Blur menu.
    xvfb::Keys("alt+c");
    xvfb::Keys("b");
    xvfb::Keys("Up Return");
    QString dialog = xvfb::WindowTitled("Gaussian Blur");
    ASSERT_FALSE(dialog.isEmpty()) << "no Gaussian Blur dialog";
    QThread::msleep(300);
    // The slider lies right of its label in the dialog's first row.
    const QPoint at = xvfb::TopLeft(dialog);
    xvfb::DragPointer(at + QPoint(66, 33), at + QPoint(130, 33));
    QThread::msleep(900);
    EXPECT_FALSE(xvfb::SaveScreenshot("effects-blur-preview").isEmpty());
    xvfb::Keys("Escape");
    EXPECT_TRUE(xvfb::Gone("Gaussian Blur"));
    EXPECT_FALSE(xvfb::SaveScreenshot("effects-blur-cancelled").isEmpty());

    xvfb::Keys("alt+c");
    xvfb::Keys("b");
    xvfb::Keys("Up Return");
    dialog = xvfb::WindowTitled("Gaussian Blur");
    ASSERT_FALSE(dialog.isEmpty());
    QThread::msleep(300);
    const QPoint again = xvfb::TopLeft(dialog);
    xvfb::DragPointer(again + QPoint(66, 33), again + QPoint(100, 33));
    QThread::msleep(900);
    xvfb::Keys("Return");
    EXPECT_TRUE(xvfb::Gone("Gaussian Blur"));
    EXPECT_FALSE(xvfb::SaveScreenshot("effects-blur-applied").isEmpty());

    // Adjustments > Rotate/Flip > Flip Horizontal, the last entry but one.
    xvfb::Keys("alt+a");
    xvfb::Keys("r");
    xvfb::Keys("Up Up Return");
    QThread::msleep(400);
    EXPECT_FALSE(xvfb::SaveScreenshot("effects-flipped").isEmpty());
    // Edit > Undo, the first entry.
    xvfb::Keys("alt+e");
    xvfb::Keys("Return");
    QThread::msleep(400);
    EXPECT_FALSE(xvfb::SaveScreenshot("effects-undone").isEmpty());
    xvfb::Keys("alt+c");
    QThread::msleep(300);
    EXPECT_FALSE(xvfb::SaveScreenshot("effects-menu-last-effect").isEmpty());
    xvfb::Keys("Escape");

    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished(5000);
}

} // namespace velto
