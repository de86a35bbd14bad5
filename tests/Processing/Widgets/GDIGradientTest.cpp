#include "Processing/Widgets/GDIGradient.h"

#include "Model/Convert.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

namespace {

// The control shown at its default size: a bar of 390 columns, markers 0 to 389.
class GDIGradientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Control.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Control));
        Control.OnThumbSelected = [this](QObject*) { ++Selected; };
        Control.OnThumbMoved = [this](QObject*) { ++Moved; };
    }
    void Press(int x, int y) { QTest::mousePress(&Control, Qt::LeftButton, {}, QPoint(x, y)); }
    void Move(int x, int y) { QTest::mouseMove(&Control, QPoint(x, y)); }
    void Release(int x, int y) { QTest::mouseRelease(&Control, Qt::LeftButton, {}, QPoint(x, y)); }
    // A press on the marker whose left edge is Left.
    void PressThumb(int left) { Press(left + TGDIThumb::ThumbWidth / 2, TGDIGradient::ThumbTop + 7); }
    TGDIThumb* SelectedThumb() const
    {
        for (int i = 0; i < Control.ThumbCount(); ++i)
            if (Control.Thumb(i)->GetIsSelected())
                return Control.Thumb(i);
        return nullptr;
    }

    TGDIGradient Control;
    int Selected = 0;
    int Moved = 0;
};

} // namespace

TEST_F(GDIGradientTest, NewControlHoldsWhiteToBlackWithTheFirstSelected)
{
    ASSERT_EQ(Control.ThumbCount(), 2);
    EXPECT_EQ(Control.BarWidth(), 390);
    EXPECT_EQ(Control.Thumb(0)->x(), 0);
    EXPECT_EQ(Control.Thumb(1)->x(), 389);
    EXPECT_TRUE(Control.Thumb(0)->GetIsSelected());
    EXPECT_EQ(Control.GetColor(), 0xFFFFFFFFu);
    const TGPBitmap* bar = Control.Bar()->GetBitmap();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetPixel(0, 10), 0xFFFFFFFFu);
    EXPECT_EQ(bar->GetPixel(389, 10), 0xFF000000u);
    TGradient gradient;
    Control.GetGradient(gradient);
    ASSERT_EQ(gradient.Count(), 2);
    EXPECT_EQ(gradient.GetItem(1)->Position, 1.0);
}

TEST_F(GDIGradientTest, APressBelowTheBarAddsAStopInTheBarColourThatTheSamePressDrags)
{
    // Three pixels below the bar, over bar column 195.
    const uint32_t underPointer = Control.Bar()->GetBitmap()->GetPixel(195, 10);
    EXPECT_NEAR(int(underPointer & 0xFF), 127, 1);
    Press(TGDIGradient::BarLeft + 195, TGDIGradient::BarTop + TGDIGradient::BarHeight + 3);
    ASSERT_EQ(Control.ThumbCount(), 3);
    TGDIThumb* added = Control.Thumb(1);
    EXPECT_EQ(added->x(), 195);
    EXPECT_EQ(added->GetColor(), underPointer);
    EXPECT_EQ(added->GetColorType(), ctCustom);
    EXPECT_EQ(SelectedThumb(), added);
    EXPECT_EQ(Control.DraggedThumb(), added);
    EXPECT_EQ(Selected, 1);
    // The same press goes on dragging it.
    Move(TGDIGradient::BarLeft + 235, 31);
    EXPECT_EQ(added->x(), 235);
    EXPECT_GT(Moved, 0);
    Release(TGDIGradient::BarLeft + 235, 31);
    EXPECT_EQ(Control.DraggedThumb(), nullptr);
    EXPECT_EQ(Control.ThumbCount(), 3);

    // Presses above the band, right of the bar or at 100 stops add nothing.
    Press(200, 20);
    Release(200, 20);
    Press(TGDIGradient::BarLeft + 391, 35);
    Release(TGDIGradient::BarLeft + 391, 35);
    EXPECT_EQ(Control.ThumbCount(), 3);
    while (Control.ThumbCount() < TGradient::MaxStops)
        Control.AddThumb(100, 0xFF00FF00u, ctCustom);
    Press(TGDIGradient::BarLeft + 300, 40);
    Release(TGDIGradient::BarLeft + 300, 40);
    EXPECT_EQ(Control.ThumbCount(), TGradient::MaxStops);
}

TEST_F(GDIGradientTest, AnEndHoldsTheMarkerUntilTheOvershootIsTakenBack)
{
    PressThumb(389);
    EXPECT_EQ(SelectedThumb(), Control.Thumb(1));
    Move(TGDIGradient::BarLeft, 37);
    EXPECT_EQ(Control.Thumb(0)->x(), 0);
    // 30 pixels past the end: the marker stays at 0.
    Move(TGDIGradient::BarLeft - 30, 37);
    TGDIThumb* dragged = Control.DraggedThumb();
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->x(), 0);
    EXPECT_EQ(dragged->GetPosition(), 0);
    // Coming back 29 pixels is not enough; the 31st pixel moves it by one.
    Move(TGDIGradient::BarLeft - 1, 37);
    EXPECT_EQ(dragged->x(), 0);
    Move(TGDIGradient::BarLeft + 1, 37);
    EXPECT_EQ(dragged->x(), 1);
    // With two stops nothing hides, however far the pointer goes.
    Move(TGDIGradient::BarLeft - 200, 300);
    EXPECT_FALSE(dragged->isHidden());
    Release(TGDIGradient::BarLeft - 200, 300);
    EXPECT_EQ(Control.ThumbCount(), 2);
    EXPECT_FALSE(Control.CanDelete());
}

TEST_F(GDIGradientTest, WithThreeStopsAMarkerDraggedAwayHidesAndIsDeletedOnRelease)
{
    Control.AddThumb(195, 0xFFFF0000u, ctCustom);
    Control.InitFromGradient([&] {
        TGradient g;
        Control.GetGradient(g);
        return g;
    }());
    ASSERT_EQ(Control.ThumbCount(), 3);
    ASSERT_EQ(Control.Thumb(1)->GetColor(), 0xFFFF0000u);
    PressThumb(Control.Thumb(1)->x());
    TGDIThumb* red = Control.DraggedThumb();
    ASSERT_EQ(red, Control.Thumb(1));
    // The pointer stands over the marker's centre, which is at x 5 with the marker at
    // 0. 20 pixels past that still show it, 21 hide it and the bar is drawn without it.
    const int atZero = TGDIGradient::BarLeft;
    Move(atZero - 20, 37);
    EXPECT_FALSE(red->isHidden());
    EXPECT_EQ(red->x(), 0);
    Move(atZero - 21, 37);
    EXPECT_TRUE(red->isHidden());
    EXPECT_EQ(Control.Bar()->GetBitmap()->GetPixel(195, 10), 0xFF7F7F7Fu);
    // Back within reach it shows again; more than 10 pixels below the marker hides it.
    Move(TGDIGradient::BarLeft + 100, 37);
    EXPECT_FALSE(red->isHidden());
    Move(TGDIGradient::BarLeft + 100, TGDIGradient::ThumbTop + TGDIThumb::ThumbHeight + 11);
    EXPECT_TRUE(red->isHidden());
    Selected = 0;
    Release(TGDIGradient::BarLeft + 100, 80);
    ASSERT_EQ(Control.ThumbCount(), 2);
    EXPECT_EQ(Control.Thumb(0)->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(Control.Thumb(1)->GetColor(), 0xFF000000u);
    EXPECT_TRUE(Control.Thumb(0)->GetIsSelected());
    EXPECT_EQ(Selected, 1);
}

TEST_F(GDIGradientTest, PositionsGoThroughWholePercentAndBarPixels)
{
    TGradient gradient;
    gradient.Add(ctCustom, 0xFF000000u, 0);
    gradient.Add(ctBackground, 0xFF123456u, 0.333);
    gradient.Add(ctCustom, 0xFFFFFFFFu, 1);
    Control.InitFromGradient(gradient);
    ASSERT_EQ(Control.ThumbCount(), 3);
    // 0.333 is 33 %: column 128 of 389.
    EXPECT_EQ(Control.Thumb(1)->x(), 128);
    EXPECT_EQ(Control.Thumb(1)->GetColorType(), ctBackground);
    EXPECT_TRUE(Control.Thumb(0)->GetIsSelected());
    TGradient back;
    back.FName = "kept";
    Control.GetGradient(back);
    EXPECT_EQ(back.FName, "kept");
    ASSERT_EQ(back.Count(), 3);
    EXPECT_DOUBLE_EQ(back.GetItem(1)->Position, 128.0 / 389);
    EXPECT_EQ(back.GetItem(1)->ColorType, ctBackground);

    // SetPosition moves the selected marker and sorts it in; above 100 is ignored.
    Control.SetPosition(50);
    EXPECT_EQ(Control.Thumb(0)->x(), 128);
    EXPECT_EQ(Control.Thumb(1)->x(), 194) << "194.5, halves to even";
    EXPECT_TRUE(Control.Thumb(1)->GetIsSelected());
    Control.SetPosition(101);
    EXPECT_EQ(Control.GetPosition(), 50);

    // A wider control keeps the positions in percent.
    Control.resize(600, Control.height());
    QApplication::processEvents();
    EXPECT_EQ(Control.BarWidth(), 590);
    EXPECT_EQ(Control.Thumb(0)->x(), TConvertUnit::PercentToPixel(100 * 128.0 / 389, 589));
    EXPECT_EQ(Control.Thumb(1)->x(), TConvertUnit::PercentToPixel(50.0, 589));
    EXPECT_EQ(Control.Thumb(2)->x(), 589);
}

TEST_F(GDIGradientTest, DeleteNeedsMoreThanTwoStopsAndSelectsTheFirst)
{
    Control.DeleteThumb();
    EXPECT_EQ(Control.ThumbCount(), 2);
    Control.AddThumb(50, 0xFF00FF00u, ctCustom);
    Control.UnselectAll();
    EXPECT_EQ(Control.GetColor(), 0u);
    EXPECT_EQ(Control.GetPosition(), 0);
    Control.DeleteThumb();
    EXPECT_EQ(Control.ThumbCount(), 3) << "nothing selected, nothing deleted";
    PressThumb(389);
    Release(394, 37);
    Control.DeleteThumb();
    ASSERT_EQ(Control.ThumbCount(), 2);
    EXPECT_TRUE(Control.Thumb(0)->GetIsSelected());
    // An empty gradient leaves no marker and nothing selected.
    Control.InitFromGradient(TGradient());
    EXPECT_EQ(Control.ThumbCount(), 0);
    EXPECT_EQ(Control.GetColorType(), ctCustom);
    Press(200, 35);
    Release(200, 35);
    EXPECT_EQ(Control.ThumbCount(), 1);
}

} // namespace velto
