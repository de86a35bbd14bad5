/*
 * Drives a TColorBox on a form and checks that its selected entry, its reported colour and its
 * colour dialog stay in step. Colours go in through the setters or through key presses; the tests
 * read back the index, the ARGB or 0x00BBGGRR value and the number of ColorChosen signals. Setters
 * stay silent, while a choice by keyboard signals. The language file is global state, so it is
 * reset after each test.
 */
#include "Services/Widgets/ColorBox.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Widgets/BaseForm.h"
#include "Support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velto {

namespace {

class TfrmColorBoxTest : public TfrmBase {
public:
    TfrmColorBoxTest() : TfrmBase(QStringLiteral("frmColorBoxTest"))
    {
        cbColor = new TColorBox(QStringLiteral("cbColor"), Components(), this);
    }
    TColorBox* cbColor;
};

class ColorBox : public ::testing::Test {
protected:
    void SetUp() override { form.reset(CreateForm<TfrmColorBoxTest>()); }
    void TearDown() override { Lang.SetFileName(QString()); }

    std::unique_ptr<TfrmColorBoxTest> form;
    // Answers the colour question from a script and records the requests, so an answer has to be
    // queued before the key press that asks.
    TScriptedDialogService dialogs;
};

} // namespace

TEST_F(ColorBox, CustomComesFirstThenTheStandardAndExtendedColoursByName)
{
    TColorBox& box = *form->cbColor;
    ASSERT_EQ(box.count(), 21);
    EXPECT_EQ(box.itemText(0), "Custom...");
    // A sample of the list: indexes 3 to 7, 12 and 14 are covered only by the loop at the end.
    const struct {
        int Index;
        const char* Name;
        uint32_t ARGB;
    } cases[] = {
        {1, "Black", 0xFF000000u},        {2, "Maroon", 0xFF800000u},    {8, "Gray", 0xFF808080u},
        {9, "Silver", 0xFFC0C0C0u},       {10, "Red", 0xFFFF0000u},      {11, "Lime", 0xFF00FF00u},
        {13, "Blue", 0xFF0000FFu},        {15, "Aqua", 0xFF00FFFFu},     {16, "White", 0xFFFFFFFFu},
        {17, "Money Green", 0xFFC0DCC0u}, {18, "Sky Blue", 0xFFA6CAF0u}, {19, "Cream", 0xFFFFFBF0u},
        {20, "Medium Gray", 0xFFA0A0A4u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(box.itemText(c.Index), c.Name) << c.Index;
        EXPECT_EQ(TColorBox::NamedColor(c.Index), c.ARGB) << c.Name;
        box.SetColorARGB(c.ARGB);
        EXPECT_EQ(box.currentIndex(), c.Index) << c.Name;
        EXPECT_EQ(box.ColorARGB(), c.ARGB) << c.Name;
    }
    // Every named colour is a different one, so each selects its own entry.
    for (int i = 1; i < box.count(); ++i) {
        // Entry 0 is skipped because it has no fixed colour. Two entries sharing a colour could
        // not both pass here.
        box.SetColorARGB(TColorBox::NamedColor(i));
        EXPECT_EQ(box.currentIndex(), i);
    }
}

TEST_F(ColorBox, AColourOfNoNameIsTheCustomEntryAndAlphaIsDropped)
{
    TColorBox& box = *form->cbColor;
    QSignalSpy chosen(&box, &TColorBox::ColorChosen);
    // Alpha 0x80 plays no part in the lookup, so half-transparent red still finds Red at 10 and
    // reads back opaque.
    box.SetColorARGB(0x80FF0000u);
    EXPECT_EQ(box.currentIndex(), 10);
    EXPECT_EQ(box.ColorARGB(), 0xFFFF0000u);
    box.SetColorARGB(0x00123456u);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.ColorARGB(), 0xFF123456u);
    // The custom entry's icon has to follow its colour, not only the value reported.
    EXPECT_EQ(box.itemIcon(0).pixmap(box.iconSize()).toImage().pixel(5, 5), 0xFF123456u);
    // $00BBGGRR in and out.
    EXPECT_EQ(box.GetColor(), 0x00563412u);
    // Red sits in the low byte here, so 0x000000FF is Red at index 10, not Blue.
    box.SetColor(0x000000FFu);
    EXPECT_EQ(box.currentIndex(), 10);
    EXPECT_EQ(box.GetColor(), 0x000000FFu);
    EXPECT_EQ(chosen.count(), 0);
}

TEST_F(ColorBox, ChoosingCustomAsksTheColourAndCancelKeepsTheChoice)
{
    TColorBox& box = *form->cbColor;
    QSignalSpy chosen(&box, &TColorBox::ColorChosen);
    // Gray is entry 8, so one step down lands on Silver at 9.
    box.SetColorARGB(0xFF808080u);
    form->show();
    box.setFocus();

    // A step down by keyboard chooses the next named colour without a question.
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.ColorARGB(), 0xFFC0C0C0u);
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_TRUE(dialogs.ColorRequests.empty());

    // "Custom..." answered: the custom entry takes the colour, made opaque.
    dialogs.AnswerColor(QColor(10, 20, 30, 40));
    QTest::keyClick(&box, Qt::Key_Home);
    ASSERT_EQ(dialogs.ColorRequests.size(), 1u);
    EXPECT_EQ(dialogs.ColorRequests[0].Mode, TColorDialogMode::cmFull);
    EXPECT_EQ(box.currentIndex(), 0);
    // 10, 20, 30 are 0A, 14, 1E in hex; the alpha of 40 becomes FF.
    EXPECT_EQ(box.ColorARGB(), 0xFF0A141Eu);
    EXPECT_EQ(chosen.count(), 2);

    // Cancelled: back to the entry chosen before, nothing reported; the question starts
    // from the custom colour.
    QTest::keyClick(&box, Qt::Key_End);
    EXPECT_EQ(box.currentIndex(), 20);
    dialogs.AnswerColor(std::nullopt);
    QTest::keyClick(&box, Qt::Key_Home);
    ASSERT_EQ(dialogs.ColorRequests.size(), 2u);
    EXPECT_EQ(dialogs.ColorRequests[1].Initial.rgb(), 0xFF0A141Eu);
    EXPECT_EQ(box.currentIndex(), 20);
    EXPECT_EQ(box.ColorARGB(), 0xFFA0A0A4u);
    // The third signal came from the End key; the cancelled question added none.
    EXPECT_EQ(chosen.count(), 3);
}

TEST_F(ColorBox, EntriesAreTranslatedFromTheColourNamesKeepingTheChoice)
{
    const QString path = test::NewTempFolder() + "/Deutsch.lng";
    ASSERT_TRUE(test::WriteAll(path, "[MSG]\r\nmsgColor.Item0=Eigene...\r\nmsgColor.Item10=Rot\r\n"));
    Lang.SetFileName(path);
    std::unique_ptr<TfrmColorBoxTest> translated(CreateForm<TfrmColorBoxTest>());
    // Red is selected before the captions change, so there is a choice for the translation to
    // keep.
    translated->cbColor->SetColorARGB(0xFFFF0000u);
    Lang.ApplyLanguageToForm(translated->LanguageComponent());
    EXPECT_EQ(translated->cbColor->itemText(0), "Eigene...");
    EXPECT_EQ(translated->cbColor->itemText(10), "Rot");
    // The file has no text for entry 11, so its English caption stays.
    EXPECT_EQ(translated->cbColor->itemText(11), "Lime");
    EXPECT_EQ(translated->cbColor->currentIndex(), 10);
    EXPECT_EQ(translated->cbColor->ColorARGB(), 0xFFFF0000u);
}

} // namespace velto
