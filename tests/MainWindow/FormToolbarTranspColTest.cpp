/*
 * Checks the dialog that picks a transparent colour for a frame. A frame with a palette gets a
 * list of its entries and snaps the asked colour to the nearest one; a frame without one gets a
 * colour chart, where a click is scaled to the chart's own 200 x 200 grid. In both cases a warning
 * shows while the chosen colour occurs in the frame's pixels. The dialog is driven directly and
 * through the modal call that returns a colour or nothing, and one test opens it inside the
 * started program to check its cursor.
 */
#include "MainWindow/FormToolbarTranspCol.h"
#include "DialogFixture.h"
#include "MainWindow/DocumentDialogs.h"
#include "MainWindowFixture.h"
#include "Model/VTImage.h"
#include "Processing/ColorChart.h"
#include "Tools/CursorManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDIList.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/SwatchesManager.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace velto {
namespace {

std::unique_ptr<TfrmToobarTranspCol> Shown(const TVTImage& Frame, uint32_t Color)
{
    std::unique_ptr<TfrmToobarTranspCol> form(CreateForm<TfrmToobarTranspCol>());
    // The frame decides between list and chart and supplies the entries a colour is matched
    // against, so it is set before the colour.
    form->SetFrame(Frame);
    form->SetSelectedColor(Color);
    form->show();
    QCoreApplication::processEvents();
    return form;
}

// An 8-bit frame with the Windows palette whose pixels are entry 0 (black) and entry 9.
std::unique_ptr<TVTImage> PaletteFrame()
{
    auto frame = std::make_unique<TVTImage>(8, 8, bc8Bits);
    frame->FPalette->FillWin256();
    frame->FBitmap.Fill(frame->FPalette->GetPalette(0) | 0xFF000000u);
    // One pixel at x 4, y 3 makes entry 9 count as used; entries other than 0 and 9 are not
    // painted, which the warning checks rely on.
    frame->FBitmap.ScanLine(3)[4] = frame->FPalette->GetPalette(9) | 0xFF000000u;
    return frame;
}

using TransparentColorDialog = test::DialogFixture;

TEST_F(TransparentColorDialog, APaletteFrameListsItsOpaqueEntriesAndTakesTheNearest)
{
    const auto frame = PaletteFrame();
    ASSERT_EQ(frame->FPalette->Count(), 256);
    // Off every entry by a little: the nearest entry is chosen as the dialog opens.
    const uint32_t nearest = frame->FPalette->GetPalette(9) | 0xFF000000u;
    // Flipping the two lowest blue bits moves blue by 1 or 3, near enough for entry 9 to stay the
    // closest, as the next line confirms.
    const uint32_t asked = nearest ^ 0x00000003u;
    ASSERT_EQ(frame->FPalette->GetClosestColor(asked) | 0xFF000000u, nearest);
    auto form = Shown(*frame, asked);
    EXPECT_EQ(form->windowTitle(), "Transparent Color");
    EXPECT_FALSE(form->imgColors->isVisible());
    ASSERT_TRUE(form->lstColors->isVisible());
    ASSERT_EQ(form->lstColors->GetCount(), 256);
    for (int i = 0; i < 256; ++i) {
        const auto* item = dynamic_cast<const TGDIListItemColor*>(form->lstColors->GetItem(i));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Color(), frame->FPalette->GetPalette(i) | 0xFF000000u) << i;
    }
    EXPECT_EQ(form->GetSelectedColor(), nearest);
    EXPECT_EQ(form->lstColors->Selected().front(), form->lstColors->GetItem(9));
    EXPECT_TRUE(form->lblWarning->isVisible());

    // Entry 200 is in the palette but on no pixel, so the warning goes away; entry 0 fills the
    // background and brings it back.
    const uint32_t unused = frame->FPalette->GetPalette(200) | 0xFF000000u;
    form->SetSelectedColor(unused);
    EXPECT_FALSE(form->lblWarning->isVisible());
    EXPECT_FALSE(form->imgWarning->isVisible());
    form->SetSelectedColor(frame->FPalette->GetPalette(0) | 0xFF000000u);
    EXPECT_TRUE(form->imgWarning->isVisible());
}

TEST_F(TransparentColorDialog, AChartPressPicksThePixelUnderItAtAnySize)
{
    TVTImage frame(4, 4, bc32Bits);
    frame.FBitmap.Fill(0xFF00FF00u);
    auto form = Shown(frame, 0xFF123456u);
    ASSERT_TRUE(form->imgColors->isVisible());
    EXPECT_FALSE(form->lstColors->isVisible());
    EXPECT_FALSE(form->lblWarning->isVisible());
    for (const QSize size : {QSize(300, 200), QSize(123, 77)}) {
        form->resize(size.width() + 60, size.height() + 140);
        QCoreApplication::processEvents();
        const int w = form->imgColors->width();
        const int h = form->imgColors->height();
        for (const QPoint at : {QPoint(1, 1), QPoint(w / 3, h / 2), QPoint(w - 1, h - 1), QPoint(w / 2, 7)}) {
            QTest::mouseClick(form->imgColors, Qt::LeftButton, {}, at);
            // The click is scaled with integer division: x 100 on a chart 300 wide gives 100 * 200
            // / 300 = 66, and the last pixel, 299, gives 199.
            const int x = std::min(199, at.x() * 200 / w);
            const int y = std::min(199, at.y() * 200 / h);
            EXPECT_EQ(form->GetSelectedColor(), TColorChart::ColorAt(x, y))
                << w << "x" << h << " at " << at.x() << "," << at.y();
        }
    }
    const uint32_t before = form->GetSelectedColor();
    QTest::mouseClick(form->imgColors, Qt::RightButton, {}, QPoint(1, 1));
    EXPECT_EQ(form->GetSelectedColor(), before);
    form->SetSelectedColor(0xFF00FF00u);
    EXPECT_TRUE(form->lblWarning->isVisible());
}

TEST_F(TransparentColorDialog, TheChartRunsFromBlackThroughTheHuesToWhite)
{
    // Columns run through the hues and rows from dark to light: row 0 is black, row 99 the pure
    // hue, row 199 white. Column 100 is halfway round the hues, so red becomes cyan. Positions
    // outside are clamped, (-5, 500) reading as (0, 199).
    EXPECT_EQ(TColorChart::ColorAt(0, 0), 0xFF000000u);
    EXPECT_EQ(TColorChart::ColorAt(0, 99), 0xFFFF0000u);
    EXPECT_EQ(TColorChart::ColorAt(0, 199), 0xFFFFFFFFu);
    EXPECT_EQ(TColorChart::ColorAt(100, 99), 0xFF00FFFFu);
    EXPECT_EQ(TColorChart::ColorAt(-5, 500), 0xFFFFFFFFu);
    int x = -1;
    int y = -1;
    // A chart of zero width has no pixel to report. In the second call 399 * 200 / 400 gives 199
    // and 50 * 200 / 100 gives 100.
    EXPECT_FALSE(TColorChart::PixelOf(5, 5, 0, 10, x, y));
    ASSERT_TRUE(TColorChart::PixelOf(399, 50, 400, 100, x, y));
    EXPECT_EQ(x, 199);
    EXPECT_EQ(y, 100);
}

TEST_F(TransparentColorDialog, TheSwatchAsksForSolidColoursOnlyWithoutAPalette)
{
    TVTImage frame(4, 4, bc24Bits);
    frame.FBitmap.Fill(0xFF000000u);
    TDocumentDialogs dialogs;
    FDialogs.AnswerColor(QColor(10, 20, 30));
    // The handler is set up first because the dialog call below blocks until the dialog closes.
    test::WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TfrmToobarTranspCol*>(modal);
        ASSERT_NE(form, nullptr);
        QTest::mouseClick(form->colCol, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.ToolbarTransparentColor(frame, 0xFFFF00FFu), 0xFF0A141Eu);
    ASSERT_EQ(FDialogs.ColorRequests.size(), 1u);
    EXPECT_EQ(FDialogs.ColorRequests[0].Mode, TColorDialogMode::cmSolidColors);
    EXPECT_EQ(FDialogs.ColorRequests[0].Initial, QColor(255, 0, 255));
    test::WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(dialogs.ToolbarTransparentColor(frame, 0xFFFF00FFu), std::nullopt);

    const auto palette = PaletteFrame();
    std::unique_ptr<TfrmToobarTranspCol> form(CreateForm<TfrmToobarTranspCol>());
    form->SetFrame(*palette);
    form->colColClick();
    // Still the one request from before: with a palette the swatch opens no colour dialog.
    EXPECT_EQ(FDialogs.ColorRequests.size(), 1u);
}

using TransparentColorInTheProgram = test::MainWindowFixture;

TEST_F(TransparentColorInTheProgram, TheChartShowsThePickCursor)
{
    // The pick cursor comes from the cursor manager in AppContext, which the ASSERT below expects
    // to exist after Start.
    Start();
    TVTImage frame(4, 4, bc32Bits);
    auto form = Shown(frame, 0xFF000000u);
    ASSERT_NE(AppContext->CursorMngr, nullptr);
    const QCursor pick = AppContext->CursorMngr->GetCursor(TCusrsorMngr::CursorSlot("PICK"));
    EXPECT_EQ(form->imgColors->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(form->imgColors->cursor().pixmap().toImage(), pick.pixmap().toImage());
    EXPECT_EQ(form->imgColors->cursor().hotSpot(), pick.hotSpot());
}

} // namespace
} // namespace velto
