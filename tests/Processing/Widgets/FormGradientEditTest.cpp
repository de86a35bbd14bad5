/*
 * Drives the gradient editor with simulated mouse and keyboard input and checks that its colour
 * box, alpha bar, position box and radio buttons stay in step with the selected stop on the
 * gradient bar. The fixture sets up a settings store, a colour manager with known colours and a
 * shown form, in that order. Clicking a marker selects its stop; the editors then show that stop,
 * and edits go to it. Answers for dialogs are queued before the click that asks for them.
 */
#include "Processing/Widgets/FormGradientEdit.h"

#include "Processing/Widgets/GDIGradient.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Workspace/ColorManager.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/NumericEdit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace velto {

namespace {

class FormGradientEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts from the default drawing colours.
        QFile::remove(QDir::homePath() + "/.config/config.cfg");
        OpenSettingsStore(QDir::homePath() + "/.config/config.cfg");
        Colors = std::make_unique<TColorMngr>();
        // The global pointer does not own the manager. Colors does, so the pointer is good only
        // until TearDown resets it.
        ColorMngr = Colors.get();
        // The two colours differ in every channel and the background has alpha 0x80, so a swapped
        // colour or a lost alpha shows up in the checks.
        ColorMngr->SetFGColor(0xFF102030u);
        ColorMngr->SetBGColor(0x80405060u);
        Form.reset(CreateForm<TfrmGradientEdit>());
        Form->show();
        // When this fails, GoogleTest skips the test body but still runs TearDown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    }
    void TearDown() override
    {
        // The form goes first, while the colour manager and the settings store it was created with
        // still exist.
        Form.reset();
        ColorMngr = nullptr;
        Colors.reset();
        CloseSettingsStore();
    }
    // A press and release on the marker whose left edge is Left.
    void ClickThumb(int left)
    {
        // Aims at the middle of the marker's width, so left must be where the marker is now, not
        // where it started.
        const QPoint at(left + TGDIThumb::ThumbWidth / 2, TGDIGradient::ThumbTop + 7);
        QTest::mousePress(Form->Gradient, Qt::LeftButton, {}, at);
        QTest::mouseRelease(Form->Gradient, Qt::LeftButton, {}, at);
    }

    TScriptedDialogService Dialogs;
    std::unique_ptr<TColorMngr> Colors;
    std::unique_ptr<TfrmGradientEdit> Form;
};

} // namespace

TEST_F(FormGradientEditTest, OpensOnACustomWhiteToBlackPreset)
{
    EXPECT_EQ(Form->windowTitle(), "Gradient Editor");
    EXPECT_EQ(frmGradientEdit, Form.get());
    EXPECT_EQ(Form->edtName->text(), "Custom");
    EXPECT_TRUE(Form->rbCustom->isChecked());
    EXPECT_EQ(Form->colColor->ColorARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(Form->barAlpha->GetPosition(), 255);
    EXPECT_EQ(Form->edtPos->GetDouble(), 0);
    EXPECT_FALSE(Form->btnDelete->isEnabled());
    EXPECT_TRUE(Form->colColor->isEnabled());
    // At the form's first size the bar has 390 columns.
    EXPECT_EQ(Form->Gradient->BarWidth(), 390);
    EXPECT_EQ(Form->Gradient->Thumb(1)->x(), 389);
}

TEST_F(FormGradientEditTest, AChosenColourComesBackOpaqueAndAlphaKeepsTheColour)
{
    Form->barAlpha->SetPosition(100);
    // 100 is 0x64. Only the alpha byte changes and the white below it stays FFFFFF.
    EXPECT_EQ(Form->Gradient->GetColor(), 0x64FFFFFFu);
    EXPECT_EQ(Form->colColor->ColorARGB(), 0x64FFFFFFu);
    // QColor(10, 20, 30) has alpha 255, so the stop becomes 0xFF0A141E and the alpha bar goes from
    // 100 back to 255.
    Dialogs.AnswerColor(QColor(10, 20, 30));
    QTest::mouseClick(Form->colColor, Qt::LeftButton);
    ASSERT_EQ(Dialogs.ColorRequests.size(), 1u);
    EXPECT_EQ(Dialogs.ColorRequests[0].Mode, TColorDialogMode::cmFull);
    EXPECT_EQ(Form->Gradient->GetColor(), 0xFF0A141Eu);
    EXPECT_EQ(Form->barAlpha->GetPosition(), 255);
    EXPECT_EQ(Form->colColor->ColorARGB(), 0xFF0A141Eu);
    // A cancelled question changes nothing.
    Dialogs.AnswerColor(std::nullopt);
    QTest::mouseClick(Form->colColor, Qt::LeftButton);
    EXPECT_EQ(Form->Gradient->GetColor(), 0xFF0A141Eu);
}

TEST_F(FormGradientEditTest, DrawingColourButtonsTakeTheColourManagersColours)
{
    QTest::mouseClick(Form->rbFG, Qt::LeftButton);
    EXPECT_EQ(Form->Gradient->GetColorType(), ctForeground);
    EXPECT_EQ(Form->Gradient->GetColor(), 0xFF102030u);
    EXPECT_EQ(Form->colColor->ColorARGB(), 0xFF102030u);
    // A stop that follows a drawing colour takes colour and alpha from the colour manager, so both
    // editors are locked.
    EXPECT_FALSE(Form->colColor->isEnabled());
    EXPECT_FALSE(Form->barAlpha->Edit()->isEnabled());
    // The black stop becomes a background stop, alpha and all.
    ClickThumb(389);
    EXPECT_TRUE(Form->rbCustom->isChecked());
    EXPECT_TRUE(Form->colColor->isEnabled());
    QTest::mouseClick(Form->rbBG, Qt::LeftButton);
    EXPECT_EQ(Form->Gradient->GetColor(), 0x80405060u);
    EXPECT_EQ(Form->barAlpha->GetPosition(), 0x80);
    // Selecting the foreground stop again turns its button on.
    ClickThumb(0);
    EXPECT_TRUE(Form->rbFG->isChecked());
    QTest::mouseClick(Form->rbCustom, Qt::LeftButton);
    EXPECT_EQ(Form->Gradient->GetColorType(), ctCustom);
    EXPECT_TRUE(Form->colColor->isEnabled());
    TGradient gradient;
    Form->Gradient->GetGradient(gradient);
    // Only the selected first stop went back to custom; the second keeps its background type.
    EXPECT_EQ(gradient.GetItem(0)->ColorType, ctCustom);
    EXPECT_EQ(gradient.GetItem(1)->ColorType, ctBackground);
}

TEST_F(FormGradientEditTest, PositionBoxMovesTheSelectedStopAndFollowsDrags)
{
    ClickThumb(389);
    EXPECT_EQ(Form->edtPos->GetDouble(), 100);
    Form->edtPos->SetDouble(25);
    // The last column is 389, and 25 % of 389 is 97.25, which puts the marker at 97. The position
    // stays exactly 25 instead of being worked back from the rounded pixel.
    EXPECT_EQ(Form->Gradient->Thumb(1)->x(), 97);
    EXPECT_EQ(Form->Gradient->GetPosition(), 25);
    // Dragging the stop shows its new place.
    const QPoint at(97 + 5, 37);
    QTest::mousePress(Form->Gradient, Qt::LeftButton, {}, at);
    QTest::mouseMove(Form->Gradient, at + QPoint(100, 0));
    QTest::mouseRelease(Form->Gradient, Qt::LeftButton, {}, at + QPoint(100, 0));
    EXPECT_EQ(Form->Gradient->Thumb(1)->x(), 197);
    // A drag does take the position from the pixel: 197 * 100 / 389 gives 50.64, shown with the
    // box's own decimal separator.
    EXPECT_EQ(Form->edtPos->text(),
              QString::number(197 * 100.0 / 389, 'f', 2).replace('.', TNumericEdit::DecimalSeparator()));
}

TEST_F(FormGradientEditTest, DeleteIsOfferedWithMoreThanTwoStops)
{
    // This point lies between the markers at 0 and 389, so the press adds a stop instead of
    // selecting one.
    QTest::mousePress(Form->Gradient, Qt::LeftButton, {}, QPoint(200, 35));
    QTest::mouseRelease(Form->Gradient, Qt::LeftButton, {}, QPoint(200, 35));
    ASSERT_EQ(Form->Gradient->ThumbCount(), 3);
    EXPECT_TRUE(Form->btnDelete->isEnabled());
    QTest::mouseClick(Form->btnDelete, Qt::LeftButton);
    EXPECT_EQ(Form->Gradient->ThumbCount(), 2);
    EXPECT_FALSE(Form->btnDelete->isEnabled());
    EXPECT_EQ(Form->colColor->ColorARGB(), 0xFFFFFFFFu);
}

TEST_F(FormGradientEditTest, EnterAcceptsAndEscapeCancels)
{
    Form->hide();
    // ShowModal does not return until the form closes, so the key press is queued first and
    // arrives once the modal loop runs. The lambda captures nothing and reaches the form through
    // the global pointer.
    QTimer::singleShot(0, [] { QTest::keyClick(frmGradientEdit->edtName, Qt::Key_Return); });
    EXPECT_EQ(Form->ShowModal(), mrOk);
    QTimer::singleShot(0, [] { QTest::keyClick(frmGradientEdit, Qt::Key_Escape); });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
}

} // namespace velto
