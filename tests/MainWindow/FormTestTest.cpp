/*
 * Builds cursors in memory, saves them to a temporary folder and opens them by path in the cursor
 * test window, then compares what the widgets carry with the source pixels and hot spot. Animated
 * cursors run on a virtual clock, so frame changes are checked to the millisecond without waiting.
 * The drawing area is tested with simulated mouse events, and its pen and background colours pass
 * in and out through stored settings.
 */
#include "MainWindow/FormTest.h"
#include "DialogFixture.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Services/Core/Timer.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace velto {
namespace {

class CursorTestWindow : public test::DialogFixture {
public:
    void SetUp() override
    {
        DialogFixture::SetUp();
        RegisterDocumentFormats();
        FFolder = test::NewTempFolder();
    }
    void TearDown() override
    {
        // The clock switch is static, so a test that turned the virtual clock on would pass it on
        // to later tests. Resetting it here also covers an early exit through ASSERT.
        TTimer::UseVirtualClock(false);
        DialogFixture::TearDown();
    }
    std::unique_ptr<TfrmTest> Shown(const QString& FileName)
    {
        std::unique_ptr<TfrmTest> form(CreateForm<TfrmTest>());
        form->SetFileName(FileName);
        form->show();
        QCoreApplication::processEvents();
        return form;
    }
    // Gives neighbouring pixels different opaque colours, so a shifted image shows up in a
    // comparison. With Seed 3 the base is 0x03090F, and pixel (1, 1) adds 4 + 256 to give
    // 0xFF030A13.
    static void Paint(TVTImage& Frame, uint32_t Seed)
    {
        for (int y = 0; y < Frame.GetHeight(); ++y)
            for (int x = 0; x < Frame.GetWidth(); ++x)
                Frame.FBitmap.ScanLine(y)[x] = 0xFF000000u | (Seed * 0x010305u + uint32_t(x * 4 + y * 256));
    }
    static QImage Argb(const QCursor& Cursor)
    {
        return Cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    }
    QString FFolder;
};

TEST_F(CursorTestWindow, EveryTestControlCarriesTheCursorsPixelsAndHotSpot)
{
    TVTCursor cursor;
    cursor.AddNewImage(16, 16, bc32Bits);
    cursor.AddNewImage(48, 48, bc32Bits);
    cursor.AddNewImage(32, 32, bc32Bits);
    // The inner call finds the index by size and depth and the outer one fetches the frame, so the
    // lookup holds wherever the image was placed.
    auto* chosen = dynamic_cast<TVTImageCursor*>(cursor.GetImage(cursor.GetImage(32, 32, bc32Bits)));
    ASSERT_NE(chosen, nullptr);
    Paint(*chosen, 3);
    chosen->FHotSpotX = 5;
    chosen->FHotSpotY = 7;
    const QString file = FFolder + "/test.cur";
    ASSERT_TRUE(cursor.SaveToFile(file));
    auto form = Shown(file);
    EXPECT_EQ(form->windowTitle(), "Cursor Test");
    // Three sizes were saved but one frame is loaded, and the comparison below shows it is the 32
    // x 32 one.
    ASSERT_EQ(form->Frames().size(), 1u);
    const std::vector<QWidget*> widgets = form->CursorWidgets();
    EXPECT_EQ(widgets.size(), 8u);
    for (QWidget* widget : widgets) {
        SCOPED_TRACE(widget->objectName().toStdString());
        EXPECT_EQ(widget->cursor().hotSpot(), QPoint(5, 7));
        EXPECT_EQ(Argb(widget->cursor()), chosen->FBitmap.Image());
    }
    EXPECT_EQ(form->Image1->cursor().hotSpot(), QPoint(5, 7));
    EXPECT_EQ(form->ComboBox1->count(), 5);
    EXPECT_TRUE(form->RadioButton1->isChecked());
}

TEST_F(CursorTestWindow, AnAnimatedCursorStepsThroughItsFramesAtTheirTimes)
{
    TTimer::UseVirtualClock(true);
    TVTAni ani;
    // Whole sixtieths of a second, as the file stores them.
    const double rates[] = {0.05, 0.1, 0.2};
    for (int i = 0; i < 3; ++i) {
        const int index = ani.AddNewImage(32, 32, bc32Bits);
        auto* frame = dynamic_cast<TVTImageAni*>(ani.GetImage(index));
        Paint(*frame, uint32_t(i + 1) * 40);
        frame->SetFrameRate(rates[i]);
    }
    ani.FHotSpotX = 2;
    ani.FHotSpotY = 9;
    const QString file = FFolder + "/test.cur";
    ASSERT_TRUE(ani.SaveToFile(file));
    auto form = Shown(file);
    ASSERT_EQ(form->Frames().size(), 3u);
    EXPECT_EQ(form->Frames()[0].Duration, 50);
    EXPECT_EQ(form->Frames()[2].Duration, 200);
    const auto shows = [&](int index) {
        return form->CurrentFrame() == index && Argb(form->Button1->cursor()) == ani.GetImage(index)->FBitmap.Image() &&
               Argb(form->grpDraw->cursor()) == ani.GetImage(index)->FBitmap.Image();
    };
    EXPECT_TRUE(shows(0));
    EXPECT_EQ(form->Edit1->cursor().hotSpot(), QPoint(2, 9));
    // Frame 0 lasts 50 ms: 49 leave it showing and one more moves on. Frame 1 then takes 100 ms,
    // and frame 2 holds for 199 of its 200 before the sequence wraps to frame 0.
    TTimer::AdvanceClock(49);
    EXPECT_TRUE(shows(0));
    TTimer::AdvanceClock(1);
    EXPECT_TRUE(shows(1));
    TTimer::AdvanceClock(100);
    EXPECT_TRUE(shows(2));
    TTimer::AdvanceClock(199);
    EXPECT_TRUE(shows(2));
    TTimer::AdvanceClock(1);
    EXPECT_TRUE(shows(0));
}

TEST_F(CursorTestWindow, ATruncatedFileOrNoneLeavesTheNormalCursors)
{
    TVTCursor cursor;
    cursor.AddNewImage(32, 32, bc32Bits);
    const QString file = FFolder + "/test.cur";
    ASSERT_TRUE(cursor.SaveToFile(file));
    QFile cut(file);
    // A cursor file starts with a 6-byte header and a 16-byte directory entry, so 30 bytes keep
    // the directory whole but only 8 bytes of image data.
    ASSERT_TRUE(cut.resize(30));
    for (const QString& name : {file, QString(), FFolder + "/missing.cur"}) {
        auto form = Shown(name);
        EXPECT_TRUE(form->Frames().empty());
        for (QWidget* widget : form->CursorWidgets()) {
            // Qt sets this attribute when a widget is given its own cursor, so it tells an
            // untouched widget from one explicitly given an arrow.
            EXPECT_FALSE(widget->testAttribute(Qt::WA_SetCursor)) << widget->objectName().toStdString();
            EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
        }
    }
}

TEST_F(CursorTestWindow, APressPaintsBlackAndADragDrawsAConnectedLineInThePen)
{
    // Stored colours keep red in the lowest byte, so 0x000000FF is a red pen. It is stored before
    // the form is created.
    Store("FormTest", "FGColor", QString::number(0x000000FF));
    auto form = Shown(QString());
    TTestImage* area = form->Image1;
    EXPECT_EQ(area->Picture().pixelColor(3, 3), QColor(Qt::white));
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(area->Picture().pixelColor(10, 10), QColor(Qt::black));
    QTest::mouseMove(area, QPoint(40, 25));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(40, 25));
    // Each column from the press to the end holds a red pixel next to the previous one.
    int lastY = 10;
    for (int x = 11; x <= 40; ++x) {
        // The search accepts only a red pixel within one row of the last, so a gap or jump leaves
        // found at -1 and stops the test at that column.
        int found = -1;
        for (int y = 0; y < area->Picture().height(); ++y)
            if (area->Picture().pixelColor(x, y) == QColor(255, 0, 0) && std::abs(y - lastY) <= 1)
                found = y;
        ASSERT_GE(found, 0) << x;
        lastY = found;
    }
    EXPECT_EQ(lastY, 25);
    QTest::mouseMove(area, QPoint(60, 60));
    EXPECT_EQ(area->Picture().pixelColor(60, 60), QColor(Qt::white));
}

TEST_F(CursorTestWindow, ADoubleClickRefillsWithTheChosenColourStartsNoStrokeAndIsKept)
{
    {
        // The inner block destroys the first form, so the second can get the colour only from the
        // stored setting.
        auto form = Shown(QString());
        FDialogs.AnswerColor(QColor(10, 200, 30));
        QTest::mouseDClick(form->Image1, Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_EQ(FDialogs.ColorRequests.size(), 1u);
        EXPECT_EQ(FDialogs.ColorRequests[0].Initial, QColor(Qt::white));
        EXPECT_EQ(FDialogs.ColorRequests[0].Mode, TColorDialogMode::cmFull);
        const QImage& picture = form->Image1->Picture();
        int others = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                others += picture.pixelColor(x, y) != QColor(10, 200, 30);
        EXPECT_EQ(others, 0);
        QTest::mouseMove(form->Image1, QPoint(50, 50));
        EXPECT_EQ(picture.pixelColor(50, 50), QColor(10, 200, 30));
    }
    // Red goes in the lowest byte and blue in the third: 10, 200 and 30 give 0x1EC80A, stored as
    // the decimal text 2017290.
    EXPECT_EQ(Stored("FormTest", "BGColor"), QString::number(30 << 16 | 200 << 8 | 10));
    auto again = Shown(QString());
    EXPECT_EQ(again->Image1->Picture().pixelColor(1, 1), QColor(10, 200, 30));
}

} // namespace
} // namespace velto
