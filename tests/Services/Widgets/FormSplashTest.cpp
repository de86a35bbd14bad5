/*
 * Checks the splash window from outside: its state after Execute(), the pixels of its finished
 * picture and the list of fade steps. Text is checked twice, by the entries in Texts() and by
 * where its ink lands in the image. The pixel checks set bounds on a rectangle instead of
 * comparing glyphs, so small differences in font rendering do not matter.
 */
#include "Services/Widgets/FormSplash.h"

#include "Services/Core/Update.h"

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace velto {

namespace {

// The bounding box of the pixels of exactly Color in the image.
QRect PixelsOf(const QImage& Image, QRgb Color)
{
    // A default QRect is null, and uniting it with a pixel gives that pixel, so a colour that is
    // not found comes back as an empty box.
    QRect box;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (Image.pixel(x, y) == Color)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(FormSplash, ExecuteShowsThePictureWithTheVersionInGrey)
{
    TfrmSplash splash;
    EXPECT_FALSE(splash.isVisible());
    splash.Execute();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(splash.size(), QSize(570, 260));
    EXPECT_EQ(splash.Picture().size(), QSize(570, 260));
    EXPECT_TRUE(splash.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    ASSERT_EQ(splash.Texts().size(), 2u);
    EXPECT_EQ(splash.Texts()[0].Text, TUpdate::ProgramVersion());
    EXPECT_EQ(splash.Texts()[0].Pos, QPoint(385, 97));
    EXPECT_EQ(splash.Texts()[0].Color, QColor(80, 80, 80));
    EXPECT_EQ(splash.Texts()[1].Pos, QPoint(35, 207));
    // The picture's corners are see-through.
    EXPECT_EQ(qAlpha(splash.Picture().pixel(0, 0)), 0);
    // The version's solid grey lies where it was drawn.
    QImage version = splash.Picture().copy(380, 90, 120, 30);
    // The box is relative to the crop, so its corner (380, 90) is added back below: a left edge of
    // 5 means x = 385 in the picture.
    const QRect grey = PixelsOf(version, qRgb(80, 80, 80));
    ASSERT_FALSE(grey.isEmpty());
    EXPECT_GE(grey.left() + 380, 385);
    EXPECT_GE(grey.top() + 90, 97);
    EXPECT_LE(grey.bottom() + 90, 97 + 14);
}

TEST(FormSplash, DrawTextPlacesByLeftOrCentre)
{
    QImage bitmap(200, 40, QImage::Format_ARGB32);
    for (bool center : {false, true}) {
        bitmap.fill(Qt::white);
        TfrmSplash::DrawText(bitmap, 10, 5, "IIII", QColor(0, 0, 0), center);
        QRect ink;
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                if (qGray(bitmap.pixel(x, y)) < 160)
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty()) << center;
        QFont font("DejaVu Sans");
        font.setPixelSize(12);
        const int width = QFontMetrics(font).horizontalAdvance("IIII");
        // When centred, the x argument of 10 must have no effect: a width of 20 would start at
        // (200 - 20) / 2 = 90.
        const int left = center ? (200 - width) / 2 : 10;
        EXPECT_GE(ink.left(), left) << center;
        EXPECT_LE(ink.right(), left + width) << center;
        EXPECT_GE(ink.top(), 5) << center;
        EXPECT_LE(ink.bottom(), 5 + 12) << center;
    }
}

TEST(FormSplash, TheFadeKeepsItsStepsAndNeedsACompositor)
{
    const std::vector<int> steps = TfrmSplash::FadeSteps();
    ASSERT_EQ(steps.size(), 26u);
    EXPECT_EQ(steps.front(), 10);
    // Value 250 at index 24 fits steps of ten from 10, and the last step adds just 5.
    EXPECT_EQ(steps[24], 250);
    EXPECT_EQ(steps.back(), 255);
    // No X server here: nothing fades, the window shows at once.
    EXPECT_FALSE(TfrmSplash::HasCompositor());
    TfrmSplash splash;
    splash.Execute();
    EXPECT_EQ(splash.windowOpacity(), 1.0);
}

} // namespace velto
