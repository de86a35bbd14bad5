/*
 * Drives the icon batch form as a user would, with clicks on its grid, buttons and boxes, and
 * reads back the chosen formats, the column headers or a written cursor file. The fixture opens a
 * fresh settings store before a form is created, because the form loads its grid from there; tests
 * of persistence open a second form on the same store or write the keys beforehand. Modal dialogs
 * are answered by a callback armed before the action that opens them. Result windows do not belong
 * to the form, so the tear-down deletes them before it closes the store.
 */
#include "Batch/Widgets/FormBatchIcon.h"
#include "Batch/Widgets/FormBatchHotSpot.h"
#include "Batch/Widgets/FormBatchResult.h"
#include "Batch/Widgets/FormNewCol.h"
#include "Formats/MultiImageIO.h"
#include "Platform/PngCodec.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/IniFile.h"
#include "Services/Core/SettingsBase.h"
#include "Support/TestSupport.h"
#include "Workspace/NumericEdit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace velto {

namespace {

// Runs Work on the next modal dialog once it shows.
void OnNextModal(std::function<void(QWidget*)> Work)
{
    // The timer fires inside the event loop that the dialog itself runs, so this must be called
    // before the action that blocks on the dialog. Work gets null when no modal window is up by
    // then.
    QTimer::singleShot(0, [Work = std::move(Work)] {
        QWidget* modal = QApplication::activeModalWidget();
        Work(modal);
    });
}

QStringList Chosen(const TfrmBatchIcon& Form)
{
    // The order is kept as Formats() gives it, since the tests compare order as well as content; a
    // 32-bit 16 by 16 format reads 16x16@32.
    QStringList chosen;
    for (const TImgFormat& format : Form.Formats())
        chosen << QStringLiteral("%1x%2@%3").arg(format.Width).arg(format.Height).arg(int(format.BitCount));
    return chosen;
}

void ClickCell(TfrmBatchIcon& Form, int Row, int Column)
{
    QTableWidget* grid = Form.grdFormats;
    // Scrolling comes first: the rectangle is in viewport coordinates, and a cell out of view
    // would put the click outside the widget.
    grid->scrollToItem(grid->item(Row, Column));
    const QRect cell = grid->visualItemRect(grid->item(Row, Column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

class FormBatchIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDocumentFormats();
        FConfig = test::NewTempFolder() + "/config.cfg";
        OpenSettingsStore(FConfig);
    }
    void TearDown() override
    {
        // topLevelWidgets() returns a list by value, so deleting windows inside the loop does not
        // disturb the walk.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmBatchProcess*>(widget))
                delete widget;
        CloseSettingsStore();
    }
    std::unique_ptr<TfrmBatchIcon> Open()
    {
        std::unique_ptr<TfrmBatchIcon> form(CreateForm<TfrmBatchIcon>());
        form->show();
        QCoreApplication::processEvents();
        return form;
    }

    QString FConfig;
    TScriptedDialogService FDialogs;
};

} // namespace

TEST_F(FormBatchIconTest, ClickedCellsGiveFormatsInGridOrder)
{
    auto form = Open();
    EXPECT_EQ(Chosen(*form).size(), 13);
    QTest::mouseClick(form->btnClr, Qt::LeftButton);
    EXPECT_TRUE(Chosen(*form).isEmpty());
    EXPECT_FALSE(form->AdditionalCheck());
    // Rows are colour depths and columns are sizes. Row 4 of column 1 is 16x16@4, row 1 of column
    // 4 is 32x32@32 and row 5 of column 4 is 32x32@1, while the click on header row 0 adds
    // nothing. The result goes column by column and top down within a column, whatever the order
    // of the clicks.
    ClickCell(*form, 1, 4);
    ClickCell(*form, 4, 1);
    ClickCell(*form, 5, 4);
    ClickCell(*form, 0, 3);
    EXPECT_EQ(Chosen(*form), QStringList({"16x16@4", "32x32@32", "32x32@1"}));
    // A second click on a chosen cell clears it again.
    ClickCell(*form, 5, 4);
    EXPECT_EQ(Chosen(*form), QStringList({"16x16@4", "32x32@32"}));
    EXPECT_TRUE(form->AdditionalCheck());
}

TEST_F(FormBatchIconTest, PresetsChooseTheirCellsAndOutput)
{
    struct TCase {
        QPushButton* TfrmBatchIcon::*Button;
        int Output;
        int Count;
        QString First;
        QString Last;
        bool HotSpot;
    };
    const std::vector<TCase> cases = {
        {&TfrmBatchIcon::btnWinIco, 0, 13, "16x16@32", "256x256@32", false},
        {&TfrmBatchIcon::btnMacIco, 1, 12, "16x16@32", "1024x1024@32", false},
        {&TfrmBatchIcon::btnCur, 2, 4, "32x32@32", "128x128@32", true},
    };
    // One form serves all the cases, so a preset also has to clear what the one before it chose:
    // 13 formats, then 12, then 4.
    auto form = Open();
    for (const TCase& c : cases) {
        QTest::mouseClick(form.get()->*c.Button, Qt::LeftButton);
        const QStringList chosen = Chosen(*form);
        EXPECT_EQ(form->cmbOutput->currentIndex(), c.Output);
        EXPECT_EQ(chosen.size(), c.Count);
        EXPECT_EQ(chosen.front(), c.First);
        EXPECT_EQ(chosen.back(), c.Last);
        EXPECT_EQ(form->btnHotSpot->isVisible(), c.HotSpot);
    }
}

TEST_F(FormBatchIconTest, AddedSizesAreCheckedKeptAndDeletable)
{
    {
        auto form = Open();
        const auto add = [&](const QString& Width, const QString& Height, bool Square) {
            // Armed before the trigger below, which returns once the dialog has closed. The texts
            // are captured by value, and the square box is set before the sizes are typed.
            OnNextModal([=](QWidget* Modal) {
                auto* dialog = qobject_cast<TfrmNewCol*>(Modal);
                ASSERT_NE(dialog, nullptr);
                dialog->cbSquare->setChecked(Square);
                dialog->edtWidth->setText(Width);
                dialog->edtHeight->setText(Height);
                QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
            });
            form->actAdd->trigger();
        };
        add("64", "64", true);
        // The grid starts with 12 columns, the first of them holding the row labels, so the new
        // size lands at index 12. Adding it again reports an error and leaves the count at 13.
        EXPECT_EQ(FDialogs.Messages.size(), 0u);
        EXPECT_EQ(form->ColumnCount(), 13);
        EXPECT_EQ(form->GetText(12, 0), "64x64");
        EXPECT_TRUE(form->actDel->isEnabled());
        add("64", "64", true);
        ASSERT_EQ(FDialogs.Messages.size(), 1u);
        EXPECT_EQ(FDialogs.Messages[0].Message, "The size 64x64 already exists in the table.");
        EXPECT_EQ(FDialogs.Messages[0].DlgType, TMsgDlgType::mtError);
        add("16", "16", true);
        add("20", "30", false);
        EXPECT_EQ(form->ColumnCount(), 15);
        EXPECT_EQ(form->GetText(14, 0), "20x30");
        ClickCell(*form, 1, 14);
        // The built-in columns cannot be deleted.
        for (const int column : {0, 5, 11}) {
            form->SelectCol(column);
            EXPECT_FALSE(form->actDel->isEnabled());
        }
        // Column 13 is 16x16, and 20x30 stands behind it at 14. After the deletion 20x30 moves to
        // 13 and must bring its check mark along, which is why row 1 was clicked before.
        form->SelectCol(13);
        form->actDel->trigger();
        EXPECT_EQ(form->ColumnCount(), 14);
        EXPECT_EQ(form->GetText(13, 0), "20x30");
        EXPECT_TRUE(Chosen(*form).contains("20x30@32"));
    }
    // The first form is destroyed by now, so the added columns and the mark in row 1 have to come
    // back from what was stored.
    auto reopened = Open();
    ASSERT_EQ(reopened->ColumnCount(), 14);
    EXPECT_EQ(reopened->GetText(12, 0), "64x64");
    EXPECT_EQ(reopened->GetText(13, 0), "20x30");
    EXPECT_EQ(reopened->GetText(13, 1), "x");
}

TEST_F(FormBatchIconTest, ADamagedStoredGridOpensSane)
{
    const QString builtIn = TfrmBatchIconSettings::DefaultGrid;
    struct TCase {
        QString Grid;
        int Columns;
        int ExpectedColumns;
        QString LastHeader;
    };
    // A stored column is a header and five cells, each followed by a comma. Unusable text gives
    // the built-in grid, and an added column with a size such as 999999 or 0x5 is dropped. The
    // stored count is held to what the text holds: with one valid extra column, 1000000000 gives
    // 13, while -5 gives the built-in 12.
    const std::vector<TCase> cases = {
        {" ,32,", 12, 12, "1024"},
        {builtIn + builtIn + builtIn, 12, 12, "1024"},
        {builtIn + "999999,x,x,x,x,x,", 13, 12, "1024"},
        {builtIn + "0x5,x,x,x,x,x,", 13, 12, "1024"},
        {builtIn + "8x9,x,y, , , ,", 13, 13, "8x9"},
        {builtIn + "8x9,x,x,x,x,x,", -5, 12, "1024"},
        {builtIn + "8x9,x,x,x,x,x,", 1000000000, 13, "8x9"},
        {"garbage", 12, 12, "1024"},
    };
    for (const TCase& c : cases) {
        SettingsStore()->WriteString("frmBatchIcon", "FormatGrid", c.Grid);
        SettingsStore()->WriteInteger("frmBatchIcon", "ColumnNumber1", c.Columns);
        auto form = Open();
        EXPECT_EQ(form->ColumnCount(), c.ExpectedColumns) << c.Grid.toStdString();
        EXPECT_EQ(form->GetText(form->ColumnCount() - 1, 0), c.LastHeader) << c.Grid.toStdString();
        EXPECT_EQ(form->GetText(1, 0), "16");
        // Column 0 and row 0 hold labels and are skipped. The stray y of the 8x9 case must have
        // become one of the two legal cell values.
        for (int column = 1; column < form->ColumnCount(); ++column)
            for (int row = 1; row < 6; ++row) {
                const QString cell = form->GetText(column, row);
                EXPECT_TRUE(cell == "x" || cell == " ") << cell.toStdString();
            }
        form.reset();
    }
}

TEST_F(FormBatchIconTest, SizeAndHotSpotBoxesRefuseValuesOutOfRange)
{
    for (const QString text : {"0", "1025", "abc"}) {
        std::unique_ptr<TfrmNewCol> dialog(CreateForm<TfrmNewCol>());
        dialog->cbSquare->setChecked(false);
        dialog->show();
        dialog->edtWidth->setText(text);
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        // A number out of range is corrected into it; a text that is none keeps the
        // dialog open.
        EXPECT_EQ(dialog->isVisible(), text == "abc") << text.toStdString();
        EXPECT_EQ(dialog->edtWidth->text() == text, text == "abc");
        // Even with abc still in the box, the width handed out stays between 1 and 1024.
        EXPECT_GE(dialog->ImgWidth(), 1);
        EXPECT_LE(dialog->ImgWidth(), 1024);
    }
    std::unique_ptr<TfrmBatchHotSpot> spot(CreateForm<TfrmBatchHotSpot>());
    spot->show();
    EXPECT_FALSE(spot->btnHotSpot->isVisible());
    spot->edtX->setText("600");
    EXPECT_LE(spot->edtX->GetInteger(), 511);
    // The second unit limits the value to 100, so the middle button of the nine places the spot at
    // 50.
    spot->cmbUnit->setCurrentIndex(1);
    EXPECT_EQ(spot->edtX->GetMax(), 100);
    spot->Place(HotSpotButtons[4]);
    EXPECT_EQ(spot->edtX->GetInteger(), 50);
}

TEST_F(FormBatchIconTest, OkRunsTheJobWithTheGridsFormats)
{
    const QString in = test::NewTempFolder();
    const QString out = test::NewTempFolder();
    TGPBitmap bitmap(40, 40);
    bitmap.Fill(0xFFFF0000u);
    QByteArray png;
    TPngCodec::Encode(bitmap, png);
    test::WriteAll(in + "/red.png", png);
    auto form = Open();
    form->AddFile(in + "/red.png");
    form->edtDir->setText(out);
    QTest::mouseClick(form->btnCur, Qt::LeftButton);
    ASSERT_TRUE(form->btnOK->isEnabled());
    // Return in the folder box acts as OK. The file is looked for right after the key, so the
    // whole job has to finish within this call.
    QTest::keyClick(form->edtDir, Qt::Key_Return);
    EXPECT_TRUE(QFile::exists(out + "/red.cur"));
    QByteArray listing;
    ASSERT_EQ(test::RunTool("icotool", {"-l", out + "/red.cur"}, &listing), 0);
    // The cursor preset chooses four formats, hence four cursor entries from one 40 by 40 picture.
    EXPECT_EQ(QString::fromUtf8(listing).count("--cursor"), 4) << listing.constData();
}

} // namespace velto
