/*
 * Tests the text tool by placing, editing, moving and applying text on small bitmaps. SelectText
 * makes the tool current and fills its panel; a mouse gesture on the canvas then places the text,
 * which stays pending until it is applied, discarded by Escape, or replaced by a click in another
 * window. Tests of the look call DrawShape and measure the working bitmap, while tests of the
 * result compare the window's frame and the history count. The remaining ones follow keyboard
 * focus, stored panel values and the blinking caret.
 */
#include "Tools/ToolText.h"

#include "Model/Selection.h"
#include "Services/Core/Settings.h"
#include "ShapeTestSupport.h"
#include "Tools/FormToolText.h"
#include "Workspace/ColorManager.h"
#include "Workspace/NumericEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velto {

using namespace test;

namespace {

constexpr uint32_t White = 0xFFFFFFFFu;
constexpr uint32_t Black = 0xFF000000u;

// The bounds of the pixels with any alpha.
TGPRect Ink(const TGPBitmap& Bitmap)
{
    // The minimums start past the last pixel and the maximums at -1, so the first inked pixel sets
    // all four and an untouched -1 means that there is none.
    int x1 = Bitmap.GetWidth(), y1 = Bitmap.GetHeight(), x2 = -1, y2 = -1;
    for (int y = 0; y < Bitmap.GetHeight(); ++y)
        for (int x = 0; x < Bitmap.GetWidth(); ++x)
            if (Bitmap.GetPixel(x, y) >> 24) {
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
    // The bounds include their last pixel, hence the + 1: ink from column 3 to 7 is 5 wide. A
    // bitmap with no ink gives an empty rectangle.
    return x2 < 0 ? TGPRect{} : TGPRect{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
}

class ToolTextTest : public ::testing::Test {
protected:
    // The Fixture member is built before this body runs. Colour and anti-aliasing are set
    // outright, so the tests do not depend on stored or default values.
    ToolTextTest()
    {
        ColorMngr->SetFGColor(Black);
        Setting->Antialiasing = true;
    }
    TToolText* SelectText(const QString& Text = QStringLiteral("Velto"), int Size = 20)
    {
        Fixture.Palette->actText->trigger();
        auto* tool = dynamic_cast<TToolText*>(Fixture.Tools->Tool());
        if (!tool)
            return nullptr;
        TfrmToolText& panel = *tool->Panel();
        // findText gives -1 for a font that is not installed, which leaves the box with no choice;
        // the first test therefore checks the font's name before it measures.
        panel.cmbFont->setCurrentIndex(panel.cmbFont->findText(QStringLiteral("DejaVu Sans")));
        // Typed in and not picked from the list, so that sizes between the entries, such as 24,
        // work too.
        panel.cmbSize->setEditText(QString::number(Size));
        panel.edtText->setText(Text);
        return tool;
    }
    // Keyboard focus needs an active window. A failed assertion here leaves only this helper; the
    // calling test carries on, already marked as failed.
    void Activate()
    {
        QWidget* main = Fixture.Workspace.Main.Form();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }

    ToolsFixture Fixture;
};

} // namespace

TEST_F(ToolTextTest, TheInkBoxAtTwentyPixelsMatchesPillows)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(200, 60, White));
    TToolText* tool = SelectText();
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(tool->Panel()->GetFont(), QStringLiteral("DejaVu Sans"));
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    // Press and release at one point place the text with its origin there.
    mouse.Drag({10, 12}, {10, 12});
    ASSERT_TRUE(tool->IsPlaced());
    tool->DrawShape();
    const TGPRect ink = Ink(*tool->WorkingBitmap());
    QProcess pillow;
    // Measures the same word in the same font file and size with another renderer, as an outside
    // yardstick for the tool's ink.
    pillow.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("from PIL import ImageFont\n"
                                 "f = ImageFont.truetype('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 20)\n"
                                 "print(*f.getbbox('Velto'))\n")});
    // A machine without Python, Pillow or that font file skips the comparison and does not fail
    // it.
    if (!pillow.waitForFinished(20000) || pillow.exitCode() != 0)
        GTEST_SKIP() << "Pillow or the DejaVu Sans file is missing";
    const QStringList box = QString::fromLatin1(pillow.readAllStandardOutput()).simplified().split(' ');
    ASSERT_EQ(box.size(), 4);
    // Pillow's box is relative to the text's origin, so the click position is taken off first. Its
    // numbers are left, top, right and bottom, and two pixels of difference between the renderers
    // are allowed.
    EXPECT_NEAR(ink.X - 10, box[0].toInt(), 2);
    EXPECT_NEAR(ink.Y - 12, box[1].toInt(), 2);
    EXPECT_NEAR(ink.X + ink.Width - 10, box[2].toInt(), 2);
    EXPECT_NEAR(ink.Y + ink.Height - 12, box[3].toInt(), 2);
}

TEST_F(ToolTextTest, AnEmptyTextShowsASpacesBoxAndItsStepChangesNoPixel)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(100, 40, White));
    TToolText* tool = SelectText(QString());
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({10, 10}, {10, 10});
    const TGPRect box = tool->BoundingRectangle();
    // With nothing to measure, the box takes the size of a single space, so there is still
    // something to show and a place for the caret.
    const TGPRectF space = TGPFont(QStringLiteral("DejaVu Sans"), 20).MeasureString(QStringLiteral(" "));
    EXPECT_EQ(box.X, 10);
    EXPECT_EQ(box.Y, 10);
    EXPECT_NEAR(box.Width, space.Width, 1);
    EXPECT_NEAR(box.Height, space.Height, 1);
    const auto caret = tool->CaretLine();
    ASSERT_TRUE(caret);
    EXPECT_GE(caret->first.X, box.X);
    EXPECT_LE(caret->first.X, box.X + box.Width);
    // The button follows the placing and not the content: it is usable for an empty text and goes
    // off once the text is applied.
    EXPECT_TRUE(tool->Panel()->btnApply->isEnabled());
    const int steps = Steps();
    tool->Panel()->btnApply->click();
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Differences(FrameOf(window), Plain(100, 40, White)), "");
    EXPECT_FALSE(tool->IsPlaced());
    EXPECT_FALSE(tool->Panel()->btnApply->isEnabled());
}

TEST_F(ToolTextTest, AtNinetyDegreesTheTextReadsUpwardsInsideItsTurnedBox)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(80, 120, White));
    TToolText* tool = SelectText(QStringLiteral("Lo"));
    tool->Panel()->edtAngle->SetInteger(90);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({20, 100}, {20, 100});
    tool->DrawShape();
    const TGPRect ink = Ink(*tool->WorkingBitmap());
    const TGPRect box = tool->BoundingRectangle();
    const TGPRectF flat = TGPFont(QStringLiteral("DejaVu Sans"), 20).MeasureString(QStringLiteral("Lo"));
    // A quarter turn swaps the sides, so the width is compared with the flat height and the other
    // way round.
    EXPECT_NEAR(box.Width, flat.Height, 1) << "the turned box";
    EXPECT_NEAR(box.Height, flat.Width, 1);
    EXPECT_GE(ink.X, box.X - 1);
    EXPECT_GE(ink.Y, box.Y - 1);
    EXPECT_LE(ink.X + ink.Width, box.X + box.Width + 1);
    EXPECT_LE(ink.Y + ink.Height, box.Y + box.Height + 1);
    // The click was at row 100. The sum is one past the lowest inked row, so a value below 101
    // keeps the ink at row 99 or higher.
    EXPECT_LT(ink.Y + ink.Height, 101) << "the text runs up from the origin";
    // Bottom to top: the second letter adds ink only above the first.
    tool->Panel()->edtText->setText(QStringLiteral("L"));
    tool->DrawShape();
    const TGPRect first = Ink(*tool->WorkingBitmap());
    // With the second letter gone the top of the ink drops by more than 5 rows while the bottom
    // stays, so the "o" stood above the "L" and not below it.
    EXPECT_LT(ink.Y, first.Y - 5);
    EXPECT_NEAR(ink.Y + ink.Height, first.Y + first.Height, 1);
}

TEST_F(ToolTextTest, WithoutAntialiasingTheTextIsWholePixels)
{
    Setting->Antialiasing = false;
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(120, 40, White));
    TToolText* tool = SelectText(QStringLiteral("Velto"), 24);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({4, 4}, {4, 4});
    tool->DrawShape();
    // Counts pixels that are neither clear nor opaque. The next check demands more than 40 opaque
    // ones, as an empty bitmap would pass this one too.
    EXPECT_EQ(Count(*tool->WorkingBitmap(), [](int, int, uint32_t p) { return p >> 24 != 0 && p >> 24 != 255; }), 0);
    EXPECT_GT(Count(*tool->WorkingBitmap(), [](int, int, uint32_t p) { return p >> 24 == 255; }), 40);
}

// Follows a pending text through three endings: choosing another tool writes it, Escape drops it,
// and a click in a second window leaves the first window's frame as it was.
TEST_F(ToolTextTest, ASwitchAppliesEscapeDiscardsAndAnotherWindowStartsAfresh)
{
    TfrmCanvas* first = OpenBitmap(Fixture, Plain(100, 40, White));
    SelectText();
    Mouse mouse(first->imgCanvas->Image());
    mouse.Enter();
    const int steps = Steps();
    mouse.Drag({4, 4}, {4, 4});
    Fixture.Palette->actZoom->trigger();
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(Differences(FrameOf(first), Plain(100, 40, White)), "") << "the switch applied the text";

    // A copy taken after the first text was applied; it is the picture that the first window must
    // keep for the rest of the test.
    const TGPBitmap applied = FrameOf(first).Clone();
    TToolText* tool = SelectText();
    mouse.Drag({40, 10}, {40, 10});
    QTest::keyPress(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    TTimer::AdvanceClock(100);
    QTest::keyRelease(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    EXPECT_FALSE(tool->IsPlaced());
    // The same switch that applied the first text now finds nothing placed, so neither the frame
    // nor the step count may change.
    Fixture.Palette->actZoom->trigger();
    EXPECT_EQ(Differences(FrameOf(first), applied), "") << "Escape discarded it first";
    EXPECT_EQ(Steps(), steps + 1);

    tool = SelectText();
    mouse.Drag({40, 10}, {40, 10});
    TfrmCanvas* second = OpenBitmap(Fixture, Plain(100, 40, White));
    Mouse other(second->imgCanvas->Image());
    other.Enter();
    other.Drag({20, 20}, {20, 20});
    EXPECT_TRUE(tool->IsPlaced());
    EXPECT_EQ(tool->GetTextPos().X, 20) << "a new text where the click was";
    tool->Apply();
    EXPECT_EQ(Differences(FrameOf(first), applied), "");
    EXPECT_NE(Differences(FrameOf(second), Plain(100, 40, White)), "");
}

TEST_F(ToolTextTest, DraggingMovesThePlacedText)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(100, 60, White));
    TToolText* tool = SelectText();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({10, 10}, {10, 10});
    mouse.Drag({50, 40}, {60, 45});
    // The drag covers (10, 5), which is added to the old position (10, 10). The text does not jump
    // to the pointer, which ended at (60, 45).
    EXPECT_EQ(tool->GetTextPos().X, 20);
    EXPECT_EQ(tool->GetTextPos().Y, 15);
}

// Sends keys to the canvas, to an unrelated box and to the panel's own controls in turn. Only
// those typed over the canvas may be passed on to the text.
TEST_F(ToolTextTest, KeysOverTheCanvasGoIntoTheTextAndKeysInOtherBoxesStayThere)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(100, 40, White));
    TToolText* tool = SelectText(QStringLiteral("ab"));
    Activate();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({4, 4}, {4, 4});
    window->FocusImage();
    // The focused widget is looked up once, so both letters are sent to the canvas even though
    // focus ends in the text box.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cd"));
    EXPECT_EQ(tool->Panel()->GetText(), QStringLiteral("abcd"));
    EXPECT_EQ(QApplication::focusWidget(), tool->Panel()->edtText);

    auto* other = new QLineEdit(Fixture.Workspace.Main.Form());
    other->show();
    other->setFocus();
    QTest::keyClicks(other, QStringLiteral("xy"));
    EXPECT_EQ(other->text(), QStringLiteral("xy"));
    const int steps = Steps();
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_TRUE(tool->IsPlaced()) << "Enter in another box applies nothing";
    EXPECT_EQ(Steps(), steps);

    tool->Panel()->edtAngle->setFocus();
    tool->Panel()->edtAngle->clear();
    QTest::keyClicks(tool->Panel()->edtAngle, QStringLiteral("45"));
    EXPECT_EQ(tool->Panel()->GetAngle(), 45);
    // Enter in the angle box must not apply, although that box belongs to the same panel.
    QTest::keyClick(tool->Panel()->edtAngle, Qt::Key_Return);
    EXPECT_TRUE(tool->IsPlaced());
    tool->Panel()->cmbFont->setFocus();
    QTest::keyClick(tool->Panel()->cmbFont, Qt::Key_Z);
    EXPECT_EQ(tool->Panel()->GetText(), QStringLiteral("abcd"));
    EXPECT_EQ(QApplication::focusWidget(), tool->Panel()->cmbFont);

    // Enter over the canvas reaches the text box, which applies.
    window->FocusImage();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(tool->IsPlaced());
    EXPECT_EQ(Steps(), steps + 1);
    delete other;
}

TEST_F(ToolTextTest, TheSizeListAndTheStoredValuesAreTakenIntoTheirRanges)
{
    TfrmToolText& panel = *SelectText()->Panel();
    // The entries checked fit 1 to 15 in ones, then up to 100 in fives and up to 500 in
    // twenty-fives: 15 + 17 + 16 = 48.
    ASSERT_EQ(panel.cmbSize->count(), 48);
    EXPECT_EQ(panel.cmbSize->itemText(0), QStringLiteral("1"));
    EXPECT_EQ(panel.cmbSize->itemText(14), QStringLiteral("15"));
    EXPECT_EQ(panel.cmbSize->itemText(15), QStringLiteral("20"));
    EXPECT_EQ(panel.cmbSize->itemText(31), QStringLiteral("100"));
    EXPECT_EQ(panel.cmbSize->itemText(32), QStringLiteral("125"));
    EXPECT_EQ(panel.cmbSize->itemText(47), QStringLiteral("500"));
    // Numbers are held between 1 and 500; text that is no number, and an empty box, give 10.
    const std::pair<const char*, int> sizes[] = {{"0", 1}, {"99999", 500}, {"abc", 10}, {"", 10}, {"37", 37}};
    for (const auto& [text, size] : sizes) {
        panel.cmbSize->setEditText(QString::fromLatin1(text));
        EXPECT_EQ(panel.GetFontSize(), size) << text;
    }
    QStringList families;
    // The box was filled once already, so an exact match with the installed families also shows
    // that filling it again adds no duplicates.
    TfrmToolText::GetFonts(*panel.cmbFont);
    for (int i = 0; i < panel.cmbFont->count(); ++i)
        families << panel.cmbFont->itemText(i);
    EXPECT_EQ(families, QFontDatabase::families());

    // The text tool is left before the values are stored and chosen again afterwards, so that the
    // new panel has to read them.
    Fixture.Palette->actZoom->trigger();
    {
        TfrmToolTextSetting stored;
        stored.Font.Set(9999);
        stored.Angle.Set(720);
        stored.Size.Set(QStringLiteral("30"));
        stored.Bold.Set(true);
        stored.Strike.Set(true);
        stored.Text.Set(QStringLiteral("kept"));
        stored.Save();
    }
    Fixture.Palette->actText->trigger();
    TfrmToolText& again = *dynamic_cast<TToolText*>(Fixture.Tools->Tool())->Panel();
    EXPECT_EQ(again.cmbFont->currentIndex(), 0);
    // The angle is limited and not wrapped: 720 becomes 359, where wrapping would give 0.
    EXPECT_EQ(again.GetAngle(), 359);
    EXPECT_EQ(again.GetFontSize(), 30);
    EXPECT_EQ(again.cmbSize->currentIndex(), again.cmbSize->findText(QStringLiteral("30")));
    // Bold is the bit 1 and strike-out the bit 8, matching the two flags stored above.
    EXPECT_EQ(again.GetStyle(), 1 | 8);
    EXPECT_EQ(again.GetText(), QStringLiteral("kept"));
    // The cursor stands behind the four letters of the restored text, ready for typing to
    // continue.
    EXPECT_EQ(again.edtText->cursorPosition(), 4);
}

TEST_F(ToolTextTest, TheCaretBlinksOnTicksAndShowsAtOnceOnLeftAndRight)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(100, 40, White));
    TToolText* tool = SelectText();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({4, 4}, {4, 4});
    // The starting state is not assumed; the test only demands that each 500 flips it.
    const bool before = tool->CaretShown();
    TTimer::AdvanceClock(500);
    EXPECT_NE(tool->CaretShown(), before);
    TTimer::AdvanceClock(500);
    EXPECT_EQ(tool->CaretShown(), before);
    // Brings the caret to its hidden phase, since only then can the key press be seen to show it
    // without a tick.
    if (tool->CaretShown())
        TTimer::AdvanceClock(500);
    ASSERT_FALSE(tool->CaretShown());
    const auto end = tool->CaretLine();
    QTest::keyClick(tool->Panel()->edtText, Qt::Key_Left);
    EXPECT_TRUE(tool->CaretShown());
    const auto moved = tool->CaretLine();
    // Both lines are optional values, so they are checked before they are read.
    ASSERT_TRUE(end && moved);
    EXPECT_LT(moved->first.X, end->first.X) << "the caret moved a letter back";
    TTimer::AdvanceClock(500);
    EXPECT_FALSE(tool->CaretShown());
    QTest::keyClick(tool->Panel()->edtText, Qt::Key_Right);
    EXPECT_TRUE(tool->CaretShown());
}

TEST_F(ToolTextTest, TheTextsStepUndoesAndRedoesExactlyAndTheQuickMaskTakesItsColour)
{
    TfrmCanvas* window = OpenBitmap(Fixture, Plain(100, 40, 0xFF3366CCu));
    // Records the opened picture as a step, which gives the undo below a state to return to.
    HistoryMngr->AddToHistory("frmMain", "actOpen", htImage);
    const TGPBitmap before = FrameOf(window).Clone();
    TToolText* tool = SelectText();
    // Changed after the tool was chosen, so the text must take the colour in force later and not
    // the one at selection.
    ColorMngr->SetFGColor(0xFFFFEE00u);
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    mouse.Drag({4, 4}, {4, 4});
    tool->Panel()->btnApply->click();
    const TGPBitmap after = FrameOf(window).Clone();
    ASSERT_NE(Differences(after, before), "");
    HistoryMngr->Undo();
    EXPECT_EQ(Differences(FrameOf(window), before), "");
    HistoryMngr->Redo();
    EXPECT_EQ(Differences(FrameOf(window), after), "");

    // In quick mask mode the same gesture draws into the selection's mask, where white pixels must
    // appear, and leaves the frame alone.
    window->SetQuickMaskMode(true);
    ColorMngr->SetFGColor(White);
    mouse.Drag({4, 4}, {4, 4});
    tool->Apply();
    EXPECT_EQ(Differences(FrameOf(window), after), "") << "the frame stays";
    EXPECT_GT(Count(window->GetImage()->FSelection->FMask, [](int, int, uint32_t p) { return p == White; }), 20);
    window->SetQuickMaskMode(false);
}

} // namespace velto
