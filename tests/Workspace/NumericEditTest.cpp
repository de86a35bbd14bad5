/*
 * Checks a numeric edit box whose limits, decimal switch and digit count decide what may be typed
 * and what is corrected. Keys pass a filter first, while pasted text and setText go round it and
 * are checked afterwards. Text that converts to a number is pulled into the range from Min to Max;
 * other text stays as it is and reads as Min. Changes are reported through OnChange, and a
 * correction made during a change causes a report of its own. Wheel steps and SetDouble write into
 * the same text.
 */
#include "Workspace/NumericEdit.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QWheelEvent>

#include <limits>

namespace velto {

namespace {

// An edit box with a log of its reports: how many came and what the text was at each. The callback
// holds this, so a Box has to stay where it was built.
struct Box {
    TNumericEdit Edit;
    int Changes = 0;
    QStringList Texts;

    Box()
    {
        Edit.OnChange = [this](QObject* sender) {
            EXPECT_EQ(sender, &Edit);
            ++Changes;
            Texts << Edit.text();
        };
    }
};

// Sends one vertical wheel event; Qt counts 120 units as one notch. The event must be accepted, or
// the parent widget would scroll as well.
void Wheel(QWidget& widget, int delta)
{
    const QPointF at(2, 2);
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
    EXPECT_TRUE(event.isAccepted());
}

// Goes through the clipboard and Ctrl+V like a user would, and inserts at the caret, so tests
// clear the box when they want the pasted text alone.
void Paste(QWidget& widget, const QString& text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(&widget, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

TEST(NumericEdit, StartsAsTheDesignedBox)
{
    TNumericEdit edit;
    EXPECT_EQ(edit.GetMin(), 0);
    EXPECT_EQ(edit.GetMax(), 10);
    EXPECT_FALSE(edit.GetDecimal());
    EXPECT_EQ(edit.GetDecimalDigits(), 2);
    EXPECT_FALSE(edit.hasFrame());
    std::bitset<256> expected;
    // Code 8 is Backspace, which the filter must let through. There is no minus, as Min is 0, and
    // no separator, as Decimal is off.
    expected.set(8);
    for (char c = '0'; c <= '9'; ++c)
        expected.set(uchar(c));
    EXPECT_EQ(edit.AllowedChars(), expected);
}

TEST(NumericEdit, TypingRules)
{
    struct Case {
        const char* name;
        double min;
        bool decimal;
        const char* start;
        int caret; // -1: at the end
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {"minus refused while Min is 0", 0, false, "", -1, "-5", "5"},
        {"minus at the start with Min below 0", -100, false, "", -1, "-5", "-5"},
        {"minus only at position 0", -100, false, "5", -1, "-", "5"},
        {"minus typed in front", -100, false, "5", 0, "-", "-5"},
        {"one minus only", -100, false, "-5", 1, "-", "-5"},
        {"nothing in front of a minus", -100, false, "-5", 0, "3", "-5"},
        {"letters refused", -100, false, "1", -1, "a+ e", "1"},
        {"separator refused without Decimal", 0, false, "1", -1, ".5", "15"},
        {"one separator", 0, true, "1.5", -1, ".", "1.5"},
        {"decimals stop at DecimalDigits", 0, true, "1.23", -1, "4", "1.23"},
        {"digit in front of the separator", 0, true, "1.23", 1, "9", "19.23"},
        {"digit right after the separator while full", 0, true, "1.23", 2, "9", "1.23"},
        {"long numbers without separator", -1000, true, "", -1, "-123", "-123"},
    };
    for (const Case& c : cases) {
        TNumericEdit edit;
        // Max is raised so that no correction interferes with the key rules: with the default of
        // 10, the expected 15 would be cut.
        edit.SetMax(1e9);
        edit.SetMin(c.min);
        edit.SetDecimal(c.decimal);
        edit.setText(c.start);
        edit.setCursorPosition(c.caret < 0 ? int(edit.text().size()) : c.caret);
        // Keys arrive one at a time, so a refused one does not stop the next: ".5" typed after "1"
        // without Decimal gives "15".
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.expected) << c.name;
    }
}

TEST(NumericEdit, SeparatorFollowsTheLocale)
{
    test::CommaDecimalLocale comma;
    TNumericEdit edit;
    edit.SetMax(100);
    edit.SetDecimal(true);
    EXPECT_EQ(TNumericEdit::DecimalSeparator(), QChar(','));
    // The point is refused under this locale, the first comma is taken and the second is one
    // separator too many.
    QTest::keyClicks(&edit, "1.,5,");
    EXPECT_EQ(edit.text(), "1,5");
    EXPECT_DOUBLE_EQ(edit.GetDouble(), 1.5);
    edit.SetDecimal(false);
    edit.clear();
    QTest::keyClicks(&edit, "2,5");
    EXPECT_EQ(edit.text(), "25");
}

TEST(NumericEdit, EditingShortcutsKeepTheirMeaning)
{
    TNumericEdit source, target;
    source.SetMax(1000);
    target.SetMax(1000);
    source.setText("123");
    // Ctrl combinations must get past the key filter, although the letters themselves are refused.
    QTest::keyClick(&source, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(source.selectedText(), "123");
    QTest::keyClick(&source, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "123");
    QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(target.text(), "123");
    QTest::keyClick(&target, Qt::Key_Left);
    // The caret stands between 2 and 3 after the Left key, so Backspace removes the 2.
    QTest::keyClick(&target, Qt::Key_Backspace);
    EXPECT_EQ(target.text(), "13");
}

TEST(NumericEdit, TypingAboveMaxCorrectsAndReportsTwice)
{
    Box box;
    box.Edit.SetMax(255);
    QTest::keyClicks(&box.Edit, "30");
    EXPECT_EQ(box.Changes, 2);
    QTest::keyClick(&box.Edit, Qt::Key_0);
    EXPECT_EQ(box.Edit.text(), "255");
    EXPECT_EQ(box.Changes, 4);
    // Typing the last 0 makes 300, which is corrected to 255 before any report is seen. The
    // correction and the key then report once each, so 300 never appears.
    EXPECT_EQ(box.Texts, QStringList({"3", "30", "255", "255"}));
}

TEST(NumericEdit, EmptyTextOrLoneMinusReportsNothingAndReadsMin)
{
    Box box;
    box.Edit.SetMin(-50);
    box.Edit.SetMax(255);
    box.Edit.setText("7");
    // Drops the reports from the setup, so the zeros below count the key presses alone.
    box.Changes = 0;
    QTest::keyClick(&box.Edit, Qt::Key_Backspace);
    EXPECT_EQ(box.Edit.text(), "");
    EXPECT_EQ(box.Changes, 0);
    EXPECT_EQ(box.Edit.ValueInteger(), -50);
    // The minus can be typed because Min is below 0; alone it is no number yet, so the box still
    // reads as Min.
    QTest::keyClick(&box.Edit, Qt::Key_Minus);
    EXPECT_EQ(box.Edit.text(), "-");
    EXPECT_EQ(box.Changes, 0);
    EXPECT_EQ(box.Edit.ValueInteger(), -50);
    EXPECT_EQ(box.Edit.ValueDouble(), -50);
}

TEST(NumericEdit, PastedTextIsCorrectedWhereItConverts)
{
    Box box;
    box.Edit.SetMax(255);
    Paste(box.Edit, "abc");
    // Text that is not a number stays and is reported once; its value reads as Min, here 0.
    EXPECT_EQ(box.Edit.text(), "abc");
    EXPECT_EQ(box.Edit.ValueInteger(), 0);
    EXPECT_EQ(box.Changes, 1);
    box.Edit.clear();
    Paste(box.Edit, "100000000000000000000");
    EXPECT_EQ(box.Edit.text(), "255");
    box.Edit.clear();
    Paste(box.Edit, "-7");
    // -7 is a number, so it is raised to Min even though the minus could not have been typed.
    EXPECT_EQ(box.Edit.text(), "0");
    box.Edit.clear();
    Paste(box.Edit, "1.2.3");
    EXPECT_EQ(box.Edit.text(), "1.2.3");
    EXPECT_EQ(box.Edit.ValueInteger(), 0);
    // Digits far beyond the double range still count as above Max.
    box.Edit.setText(QString(400, '9'));
    EXPECT_EQ(box.Edit.text(), "255");
}

TEST(NumericEdit, WheelStepsByOnePerNotchWithinTheLimits)
{
    TNumericEdit edit;
    edit.SetMax(5);
    // The empty box reads as Min, 0, and one notch up makes 1.
    Wheel(edit, 120);
    EXPECT_EQ(edit.text(), "1");
    edit.clear();
    Wheel(edit, -120);
    // One notch down from empty would be -1; the limit holds it, and the 0 is written out.
    EXPECT_EQ(edit.text(), "0");
    edit.setText("4");
    Wheel(edit, 120);
    Wheel(edit, 120);
    Wheel(edit, 120);
    EXPECT_EQ(edit.text(), "5");
    // Finer deltas add up to notches.
    Wheel(edit, -60);
    EXPECT_EQ(edit.text(), "5");
    // Two halves of -60 complete a notch, so the text changes on the second one.
    Wheel(edit, -60);
    EXPECT_EQ(edit.text(), "4");
    // -360 is three notches in a single event: 4 goes down to 1.
    Wheel(edit, -360);
    EXPECT_EQ(edit.text(), "1");
}

TEST(NumericEdit, SetDoubleRoundsTheDecimalValueHalvesToEven)
{
    struct Case {
        double value;
        bool decimal;
        int digits;
        const char* expected;
    };
    // Rounding works on the decimal digits, not on the binary value: 2.675 is stored slightly
    // below the half, yet gives 2.68, since a tie goes to the even digit. 2.665 gives 2.66 by the
    // same rule, while 0.0051 is no tie and goes up. With Decimal off the fraction is dropped, so
    // 2.675 gives 2. Trailing zeros and a minus before zero are not written.
    const Case cases[] = {
        {2.675, true, 2, "2.68"},
        {2.675, false, 2, "2"},
        {2.665, true, 2, "2.66"},
        {2.625, true, 2, "2.62"},
        {-2.5, false, 2, "-2"},
        {-2.675, true, 2, "-2.68"},
        {0.125, true, 2, "0.12"},
        {0.135, true, 2, "0.14"},
        {9.995, true, 2, "10"},
        {1234.5, true, 0, "1234"},
        {1235.5, true, 0, "1236"},
        {0.005, true, 2, "0"},
        {0.0051, true, 2, "0.01"},
        {0.0004, true, 2, "0"},
        {-0.3, false, 2, "0"},
        {0.1 + 0.2, true, 5, "0.3"},
        {1.0 / 3, true, 20, "0.333333333333333"},
        {1e20, false, 2, "100000000000000000000"},
        {123456789.123, true, 2, "123456789.12"},
    };
    for (const Case& c : cases) {
        TNumericEdit edit;
        // Limits wide enough that 1e20 is formatted and not corrected.
        edit.SetMax(1e30);
        edit.SetMin(-1e30);
        edit.SetDecimal(c.decimal);
        edit.SetDecimalDigits(uint8_t(c.digits));
        edit.SetDouble(c.value);
        EXPECT_EQ(edit.text(), c.expected) << c.value << " decimal " << c.decimal << " digits " << c.digits;
    }
}

TEST(NumericEdit, SetDoubleWritesTheLocaleSeparator)
{
    test::CommaDecimalLocale comma;
    TNumericEdit edit;
    edit.SetMax(100);
    edit.SetDecimal(true);
    edit.SetDouble(2.675);
    EXPECT_EQ(edit.text(), "2,68");
    // NaN has no text form, so the box keeps what it showed.
    edit.SetDouble(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(edit.text(), "2,68");
}

TEST(NumericEdit, GetIntegerTruncatesTowardZero)
{
    const std::pair<const char*, int> cases[] = {{"-0.7", 0}, {"3.9", 3}, {"-3.9", -3},
                                                 {"abc", -5}, {"", -5},   {"-", -5}};
    for (const auto& [text, expected] : cases) {
        TNumericEdit edit;
        // Texts without a number read as Min, and -5.5 is cut to -5 like any other value.
        edit.SetMin(-5.5);
        edit.SetMaxUnsfe(100);
        edit.setText(text);
        EXPECT_EQ(edit.GetInteger(), expected) << text;
    }
    TNumericEdit huge;
    huge.SetMaxUnsfe(1e30);
    huge.setText("100000000000000000000");
    // 1e20 does not fit an int, so the result stops at the largest one; Min at -1e30 stops at the
    // smallest in the same way.
    EXPECT_EQ(huge.GetInteger(), std::numeric_limits<int>::max());
    huge.SetMinUnsafe(-1e30);
    huge.setText("abc");
    EXPECT_EQ(huge.GetInteger(), std::numeric_limits<int>::min());
}

TEST(NumericEdit, LimitSettersRefuseCrossingAndRevalidate)
{
    Box box;
    box.Edit.SetMax(255);
    box.Edit.setText("200");
    box.Changes = 0;
    box.Edit.SetMax(100);
    EXPECT_EQ(box.Edit.text(), "100");
    // One report comes from the corrected text and one from the check that the setter runs.
    EXPECT_EQ(box.Changes, 2);
    box.Edit.SetMin(150);
    EXPECT_EQ(box.Edit.GetMin(), 0);
    // A limit equal to the other one is refused as well, so Max stays at 100.
    box.Edit.SetMax(0);
    EXPECT_EQ(box.Edit.GetMax(), 100);
    box.Edit.SetMin(60);
    box.Edit.setText("10");
    EXPECT_EQ(box.Edit.text(), "60");
    box.Changes = 0;
    box.Edit.SetMin(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(box.Edit.GetMin(), 60);
    // NaN is refused, but the text is still checked again, which gives one report; 60 needs no
    // correction.
    EXPECT_EQ(box.Changes, 1);
    // The unsafe setters leave the text alone.
    box.Edit.SetMaxUnsfe(80);
    box.Edit.SetMinUnsafe(70);
    EXPECT_EQ(box.Edit.text(), "60");
    EXPECT_EQ(box.Edit.GetMin(), 70);
    EXPECT_EQ(box.Edit.GetMax(), 80);
    box.Edit.SetMaxUnsfe(70);
    EXPECT_EQ(box.Edit.GetMax(), 80);
    // The set of typable characters follows the sign of Min, also when the limit is set without
    // checking the text.
    box.Edit.SetMinUnsafe(-1);
    EXPECT_TRUE(box.Edit.AllowedChars()['-']);
    box.Edit.SetMinUnsafe(0);
    EXPECT_FALSE(box.Edit.AllowedChars()['-']);
}

TEST(NumericEdit, NumberFormat)
{
    // A number is an optional leading minus, ASCII digits and at most one separator, with at least
    // one digit. Spaces, a plus, an exponent and digits of other scripts are refused, while a
    // missing part on one side of the separator counts as zero.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"", std::nullopt},
        {"-", std::nullopt},
        {"--1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,2", std::nullopt},
        {" 1", std::nullopt},
        {"+1", std::nullopt},
        {"1e5", std::nullopt},
        {"1-", std::nullopt},
        {"\u0661", std::nullopt},
        {".", std::nullopt},
        {"-.5", -0.5},
        {"5.", 5},
        {".5", 0.5},
        {"007", 7},
        {"-12.25", -12.25},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TNumericEdit::ParseNumber(QString::fromUtf8(text)), expected) << text;
    EXPECT_EQ(TNumericEdit::FormatGeneral(255), "255");
    EXPECT_EQ(TNumericEdit::FormatGeneral(-2.5), "-2.5");
    EXPECT_EQ(TNumericEdit::FormatGeneral(0.1), "0.1");
    // Very small and very large values are written out in full, because ParseNumber refuses an
    // exponent.
    EXPECT_EQ(TNumericEdit::FormatGeneral(1e-7), "0.0000001");
    EXPECT_EQ(TNumericEdit::FormatGeneral(1e20), "100000000000000000000");
}

} // namespace velto
