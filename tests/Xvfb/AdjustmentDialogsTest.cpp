#include "Xvfb/XvfbSupport.h"

#include "Support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace velto {

namespace {

// Places in the dialogs, from their client area's top left corner: the hue slider's
// thumb at 0, the Levels middle marker and the Curves editing area.
const QPoint HueSlider(201, 33);
const QPoint LevelsMiddle(153, 218);
const QPoint CurvesArea(22, 45);

bool MakeIcon(const QString& File)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 4; y < 60; ++y)
        for (int x = 4; x < 60; ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 4, (x < 32) ? 220 : 60, 255));
    const QString png = File + ".png";
    return image.save(png) && test::RunTool("icotool", {"-c", "-o", File, png}) == 0;
}

// Opens the Adjustments menu, walks it with the arrow keys (disabled entries are
// skipped) and takes the entry reached; empty when no dialog of that title shows.
QString OpenAdjustment(const QString& Walk, const QString& Title)
{
    xvfb::Keys("alt+a");
    xvfb::Keys(Walk + " Return");
    const QString dialog = xvfb::WindowTitled(Title, 3);
    QThread::msleep(400);
    return dialog;
}

QString Steps(int Count, const char* Key)
{
    return QStringList(Count, QString::fromLatin1(Key)).join(' ');
}

// The first five entries are always enabled; Opacity follows Bevel, which is enabled
// only where its dialog exists; Make Color Transparent is the seventh entry from the end.
QString OpenAdjustment(const QString& Title)
{
    const std::pair<const char*, QStringList> walks[] = {
        {"Brightness and Contrast", {""}},
        {"Hue and Saturation", {Steps(1, "Down")}},
        {"Color Balance", {Steps(2, "Down")}},
        {"Levels", {Steps(3, "Down")}},
        {"Curves", {Steps(4, "Down")}},
        {"Opacity", {Steps(5, "Down"), Steps(6, "Down")}},
        {"Make Color Transparent", {Steps(7, "Up")}},
    };
    for (const auto& [title, tries] : walks) {
        if (Title != QLatin1String(title))
            continue;
        for (const QString& walk : tries) {
            const QString dialog = OpenAdjustment(walk.trimmed(), Title);
            if (!dialog.isEmpty())
                return dialog;
            // Another entry's dialog came up.
            xvfb::Keys("Escape");
        }
    }
    return {};
}

} // namespace

// A user tries the tone dialogs from the Adjustments menu, watching the canvas: the hue
// slider, the Levels middle marker and a Curves point are dragged, each cancelled once
// and then applied; every colour dialog of the menu is kept as a screenshot.
TEST(AdjustmentDialogs, AUserDragsHueLevelsAndCurvesWatchingTheCanvas)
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
    ASSERT_TRUE(MakeIcon(work + "/tones.ico"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(work);
    program.start(VELTO2_PROGRAM, {"tones.ico"});
    ASSERT_TRUE(program.waitForStarted(5000));
    const QString main = xvfb::WindowTitled("tones.ico - Velto", 20);
    ASSERT_FALSE(main.isEmpty());
    xvfb::Run({"xdotool", "windowactivate", "--sync", main});
    QThread::msleep(500);

    // Each dialog as it opens.
    for (const char* title : {"Brightness and Contrast", "Hue and Saturation", "Color Balance", "Levels", "Curves",
                              "Opacity", "Make Color Transparent"}) {
        SCOPED_TRACE(title);
        ASSERT_FALSE(OpenAdjustment(title).isEmpty());
        EXPECT_FALSE(xvfb::SaveScreenshot(QStringLiteral("adjust-%1").arg(QString(title).replace(' ', '-'))).isEmpty());
        xvfb::Keys("Escape");
        EXPECT_TRUE(xvfb::Gone(title));
    }

    // Hue: the slider dragged, cancelled; then dragged again and applied.
    for (const bool apply : {false, true}) {
        const QString dialog = OpenAdjustment("Hue and Saturation");
        ASSERT_FALSE(dialog.isEmpty());
        const QPoint at = xvfb::TopLeft(dialog);
        xvfb::DragPointer(at + HueSlider, at + HueSlider + QPoint(apply ? 60 : 100, 0));
        QThread::msleep(500);
        EXPECT_FALSE(xvfb::SaveScreenshot(apply ? "adjust-hue-dragged-again" : "adjust-hue-dragged").isEmpty());
        xvfb::Keys(apply ? "Return" : "Escape");
        EXPECT_TRUE(xvfb::Gone("Hue and Saturation"));
        EXPECT_FALSE(xvfb::SaveScreenshot(apply ? "adjust-hue-applied" : "adjust-hue-cancelled").isEmpty());
    }

    // Levels: the middle marker dragged left darkens the mid-tones.
    for (const bool apply : {false, true}) {
        const QString dialog = OpenAdjustment("Levels");
        ASSERT_FALSE(dialog.isEmpty());
        const QPoint at = xvfb::TopLeft(dialog);
        xvfb::DragPointer(at + LevelsMiddle, at + LevelsMiddle + QPoint(-70, 0));
        QThread::msleep(500);
        EXPECT_FALSE(xvfb::SaveScreenshot(apply ? "adjust-levels-dragged-again" : "adjust-levels-dragged").isEmpty());
        xvfb::Keys(apply ? "Return" : "Escape");
        EXPECT_TRUE(xvfb::Gone("Levels"));
        EXPECT_FALSE(xvfb::SaveScreenshot(apply ? "adjust-levels-applied" : "adjust-levels-cancelled").isEmpty());
    }

    // Curves: a point on the diagonal pulled up brightens.
    for (const bool apply : {false, true}) {
        const QString dialog = OpenAdjustment("Curves");
        ASSERT_FALSE(dialog.isEmpty());
        const QPoint at = xvfb::TopLeft(dialog) + CurvesArea;
        xvfb::DragPointer(at + QPoint(128, 127), at + QPoint(128, 60));
        QThread::msleep(500);
        EXPECT_FALSE(xvfb::SaveScreenshot(apply ? "adjust-curves-dragged-again" : "adjust-curves-dragged").isEmpty());
        xvfb::Keys(apply ? "Return" : "Escape");
        EXPECT_TRUE(xvfb::Gone("Curves"));
        EXPECT_FALSE(xvfb::SaveScreenshot(apply ? "adjust-curves-applied" : "adjust-curves-cancelled").isEmpty());
    }

    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished(5000);
}

} // namespace velto
