/*
 * Checks that the harness reaches a real X server with a window manager, by showing a plain
 * window, reading its title and frame back from the server and saving a screenshot that is not
 * empty.
 */
#include "Xvfb/XvfbSupport.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

TEST(XServer, TheHarnessRunsOnARealServerWithAWindowManager)
{
    // Another Qt platform, such as offscreen, would have no server properties to read.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QMainWindow window;
    window.setWindowTitle("Velto");
    window.resize(640, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(xvfb::ServerProperty(window, "_NET_WM_NAME"), "_NET_WM_NAME(UTF8_STRING) = \"Velto\"");
    // The window manager frames the window and says so on the window itself.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return xvfb::ServerProperty(window, "_NET_FRAME_EXTENTS").contains("="); }, 5000));
    const QString shot = xvfb::SaveScreenshot("harness");
    ASSERT_FALSE(shot.isEmpty());
    EXPECT_GT(QFileInfo(shot).size(), 0);
}

} // namespace velto
