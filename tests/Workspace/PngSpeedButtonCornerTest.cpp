/*
 * Drives the hint window and the corner menu button through real Qt widgets and synthetic mouse
 * events. CornerFixture joins a 30 by 24 button, its menu and a click counter, and shows the
 * button before a test sends events to it. The tests read back rendered pixels, the menu's
 * visibility and position, and the number of clicked signals.
 */
#include "Workspace/PngSpeedButtonCorner.h"

#include "Workspace/CustomHint.h"

#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

namespace {

// A void function because ASSERT_TRUE returns on failure, which the constructor of CornerFixture
// could not do itself. A failure leaves this helper, not its caller.
void ShowExposed(QWidget& widget)
{
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

TEST(CustomHint, ShowsTwentyPixelsBelowThePointerAndHidesWhenEmptyOrOff)
{
    TCustomHint hint;
    hint.ActivateHint(QPoint(50, 60));
    EXPECT_EQ(hint.Window(), nullptr);
    hint.SetHint("Frame 1");
    // The window first exists once there is a text to show. Its y is 60 + 20 = 80.
    hint.ActivateHint(QPoint(50, 60));
    ASSERT_NE(hint.Window(), nullptr);
    EXPECT_TRUE(hint.Window()->isVisible());
    EXPECT_EQ(hint.Window()->pos(), QPoint(50, 80));
    EXPECT_EQ(hint.Window()->text(), "Frame 1");
    EXPECT_TRUE(hint.Window()->windowFlags() & Qt::ToolTip);
    hint.ActivateHint(QPoint(70, 65));
    EXPECT_EQ(hint.Window()->pos(), QPoint(70, 85));
    hint.SetShowHint(false);
    hint.ActivateHint(QPoint(70, 65));
    EXPECT_FALSE(hint.Window()->isVisible());
    hint.SetShowHint(true);
    hint.SetHint(QString());
    hint.ActivateHint(QPoint(70, 65));
    EXPECT_FALSE(hint.Window()->isVisible());
}

struct CornerFixture {
    CornerFixture()
    {
        Button.resize(30, 24);
        Menu.addAction("Other tool");
        Button.SetPopupMenu(&Menu);
        QObject::connect(&Button, &QToolButton::clicked, [this] { ++Clicks; });
        ShowExposed(Button);
    }
    TPngSpeedButtonCorner Button;
    QMenu Menu;
    int Clicks = 0;
};

TEST(PngSpeedButtonCorner, TriangleEdgesLieOnTheCornerPixels)
{
    CornerFixture f;
    f.Button.SetArrowColor(QColor(255, 0, 0));
    const QImage shot = f.Button.grab().toImage();
    // The right angle lies at (w - d, h - d) = (27, 21). The lower edge covers x 22 to 27 and the
    // right edge y 16 to 21, so x 21 and x 28 on row 21 must not be red.
    const int w = 30, h = 24, s = 5, d = 3;
    for (int x = w - s - d; x <= w - d; ++x)
        EXPECT_EQ(shot.pixel(x, h - d), qRgb(255, 0, 0)) << x;
    for (int y = h - s - d; y <= h - d; ++y)
        EXPECT_EQ(shot.pixel(w - d, y), qRgb(255, 0, 0)) << y;
    EXPECT_NE(shot.pixel(w - s - d - 1, h - d), qRgb(255, 0, 0));
    EXPECT_NE(shot.pixel(w - d + 1, h - d), qRgb(255, 0, 0));
    f.Button.SetArrow(false);
    EXPECT_NE(f.Button.grab().toImage().pixel(w - d, h - d), qRgb(255, 0, 0));
}

TEST(PngSpeedButtonCorner, CornerPressOpensTheMenuAndTriggersOnceWithExecuteOnPopup)
{
    CornerFixture f;
    // This is (19, 13), three pixels up and left of the triangle's bounds at (22, 16), so presses
    // count beyond the drawn triangle.
    const QPoint corner(30 - 5 - 3 - 3, 24 - 5 - 3 - 3);
    QTest::mousePress(&f.Button, Qt::LeftButton, Qt::NoModifier, corner);
    EXPECT_EQ(f.Clicks, 1);
    EXPECT_TRUE(f.Menu.isVisible());
    EXPECT_EQ(f.Menu.pos(), f.Button.mapToGlobal(corner) - QPoint(3, 3));
    f.Menu.hide();
    // The press already counted as the click, so the release must not add a second one.
    QTest::mouseRelease(&f.Button, Qt::LeftButton, Qt::NoModifier, corner);
    EXPECT_EQ(f.Clicks, 1);
    // Outside the corner it is a plain button.
    QTest::mouseClick(&f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(f.Clicks, 2);
    EXPECT_FALSE(f.Menu.isVisible());
}

TEST(PngSpeedButtonCorner, WithoutExecuteOnPopupTheMenuOpensAlone)
{
    CornerFixture f;
    f.Button.SetExecuteOnPopup(false);
    const QPoint corner(27, 21);
    QTest::mousePress(&f.Button, Qt::LeftButton, Qt::NoModifier, corner);
    EXPECT_TRUE(f.Menu.isVisible());
    f.Menu.hide();
    QTest::mouseRelease(&f.Button, Qt::LeftButton, Qt::NoModifier, corner);
    EXPECT_EQ(f.Clicks, 0);
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(&f.Button, button, Qt::NoModifier, corner);
        QTest::mouseClick(&f.Button, button, Qt::NoModifier, QPoint(4, 4));
    }
    EXPECT_EQ(f.Clicks, 0);
    EXPECT_FALSE(f.Menu.isVisible());
    // A counted left click shows that the zeros above do not come from a missing connection.
    QTest::mouseClick(&f.Button, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(f.Clicks, 1);
}

} // namespace

} // namespace velto
