/*
 * Tests the resource properties dialog: which names it accepts, when it refuses to close, how
 * languages read back and how its layout and position behave. The name is checked on OK or Enter,
 * and from then on by the close box too, until Cancel drops the check. The fixture opens a
 * settings store in a fresh folder before it creates the form and closes it after the form is
 * gone, because the dialog remembers its place between instances.
 */
#include "Batch/Widgets/FormResProperties.h"

#include "Platform/LocaleIds.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velto {

namespace {

class ResProp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new folder for each test keeps a window position stored by one test from reaching the
        // next.
        ASSERT_TRUE(OpenSettingsStore(test::NewTempFolder() + "/Settings/config.cfg"));
        Dialog.reset(CreateForm<TfrmResProp>());
    }
    void TearDown() override
    {
        // The reverse of SetUp, so the store is still open while the form is destroyed.
        Dialog.reset();
        CloseSettingsStore();
    }
    void Show()
    {
        Dialog->show();
        // A failed ASSERT here returns from the helper and not from the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
    }
    void Type(QLineEdit* Edit, const QString& Text)
    {
        Edit->setFocus();
        Edit->selectAll();
        // Backspace removes the selected text even when Text is empty; keyClicks alone would then
        // send nothing and leave the old content.
        QTest::keyClick(Edit, Qt::Key_Backspace);
        QTest::keyClicks(Edit, Text);
    }
    bool Red() const { return Dialog->edtResName->palette().color(QPalette::Text) == QColor(Qt::red); }

    std::unique_ptr<TfrmResProp> Dialog;
};

} // namespace

TEST(ResName, Rule)
{
    // After "#" the number must be plain digits from 1 to 32767, so a sign or a space is refused,
    // as is a number too long to hold. Leading zeros are allowed. Without "#" the text is a name,
    // which is why "1" is valid.
    const struct {
        const char* Text;
        bool Valid;
    } cases[] = {
        {"", false},     {"#", false},   {"#0", false},     {"#32768", false}, {"#12a", false},
        {"#+5", false},  {"# 5", false}, {"#-1", false},    {"#1", true},      {"#32767", true},
        {"#0012", true}, {"ABC", true},  {"abc def", true}, {"1", true},       {"#99999999999999999999", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsValidResName(QString::fromLatin1(c.Text)), c.Valid) << c.Text;
}

TEST_F(ResProp, InvalidNamesKeepTheDialogOpenInRed)
{
    // Twenty sevens exceed even an unsigned 64 bit integer, so the overflow must count as invalid
    // and not wrap into the range.
    const QString twenty(20, u'7');
    const QStringList invalid = {"", "#", "#0", "#32768", "#12a", "#+5", "# 5", "#" + twenty};
    // Starts from a valid name, because an invalid one that is left unchanged would be accepted.
    Dialog->SetResNameProperty("#5");
    Show();
    for (const QString& name : invalid) {
        for (const bool byEnter : {false, true}) {
            SCOPED_TRACE(name.toStdString() + (byEnter ? " Enter" : " click"));
            Type(Dialog->edtResName, name);
            EXPECT_FALSE(Red()) << "entering the field restores its colour";
            if (byEnter)
                QTest::keyClick(Dialog->edtResName, Qt::Key_Return);
            else
                QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
            EXPECT_TRUE(Dialog->isVisible());
            EXPECT_TRUE(Red());
            // The close box is checked once OK was pressed.
            Dialog->close();
            EXPECT_TRUE(Dialog->isVisible());
            // Moving to another field takes the red away as well, without the name having been
            // corrected.
            Dialog->edtName->setFocus();
            QApplication::processEvents();
            EXPECT_FALSE(Red());
        }
    }
}

TEST_F(ResProp, ValidNamesClose)
{
    // The last two names are out of range but equal to the given one, so they pass: a resource
    // that already has such a name can still have its other properties edited.
    const struct {
        const char* Given;
        const char* Typed;
        bool ByEnter;
    } cases[] = {{"#5", "#1", false},
                 {"#5", "#32767", true},
                 {"#5", "ABC", false},
                 {"#0", "#0", true},
                 {"#40000", "#40000", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        // A fresh form for each case, so that neither the result nor an armed check carries over.
        Dialog.reset(CreateForm<TfrmResProp>());
        Dialog->SetResNameProperty(c.Given);
        Show();
        Type(Dialog->edtResName, c.Typed);
        Type(Dialog->edtName, "Display");
        if (c.ByEnter)
            QTest::keyClick(Dialog->edtName, Qt::Key_Return);
        else
            QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
        EXPECT_FALSE(Dialog->isVisible());
        EXPECT_EQ(Dialog->result(), mrOk);
        EXPECT_EQ(Dialog->GetResNameProperty(), c.Typed);
        EXPECT_EQ(Dialog->GetNameProperty(), "Display");
    }
}

TEST_F(ResProp, CancelAndTheCloseBoxAreNotChecked)
{
    Dialog->SetResNameProperty("#5");
    Show();
    Type(Dialog->edtResName, "#");
    // The field holds an invalid name, but OK has not been pressed yet, so closing is not refused.
    Dialog->close();
    EXPECT_FALSE(Dialog->isVisible());

    Dialog->show();
    // The refused OK arms the check for the close box; Cancel must still close the dialog and
    // leave CheckName false.
    QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
    ASSERT_TRUE(Dialog->isVisible());
    QTest::mouseClick(Dialog->btnCancel, Qt::LeftButton);
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Dialog->result(), mrCancel);
    EXPECT_FALSE(Dialog->CheckName);
}

TEST_F(ResProp, LanguagesReadBack)
{
    EXPECT_EQ(Dialog->cmbLanguages->itemText(0), " Language Neutral");
    EXPECT_EQ(Dialog->cmbLanguages->count(), int(LocaleIds().size()) + 1);
    // Starts by comparing entries 1 and 2: the neutral entry has its fixed place at 0 and is left
    // out of the alphabetical order.
    for (int i = 2; i < Dialog->cmbLanguages->count(); ++i)
        EXPECT_LE(Dialog->cmbLanguages->itemText(i - 1).compare(Dialog->cmbLanguages->itemText(i), Qt::CaseInsensitive),
                  0);
    for (const TLocaleId& locale : LocaleIds()) {
        Dialog->SetLanguageID(locale.Id);
        ASSERT_EQ(Dialog->GetLanguageID(), locale.Id) << locale.Tag;
        EXPECT_EQ(Dialog->GetLanguage(), locale.NameText());
    }
    Dialog->SetLanguageID(0);
    EXPECT_EQ(Dialog->cmbLanguages->currentIndex(), 0);
    EXPECT_EQ(Dialog->GetLanguageID(), 0);

    // An identifier the table lacks stays the group's language.
    Dialog->SetLanguageID(0x1234);
    // With no name to look up, the identifier itself is shown in hexadecimal.
    EXPECT_EQ(Dialog->GetLanguage(), "0x1234");
    // Enter in the list runs the same check as OK, so the dialog needs a valid name to close.
    Dialog->SetResNameProperty("#1");
    Show();
    Dialog->cmbLanguages->setFocus();
    QTest::keyClick(Dialog->cmbLanguages, Qt::Key_Return);
    EXPECT_FALSE(Dialog->isVisible()) << "Enter in the language list presses OK";
    EXPECT_EQ(Dialog->GetLanguageID(), 0x1234);
}

TEST_F(ResProp, HideNameAndEditing)
{
    Show();
    const int full = Dialog->height();
    EXPECT_EQ(full, 160);
    Dialog->hide();

    auto hidden = std::unique_ptr<TfrmResProp>(CreateForm<TfrmResProp>());
    hidden->HideName();
    hidden->SetResNameProperty("#3");
    hidden->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hidden.get()));
    // The form shrinks by the name field and a gap of 4: with a field 24 pixels high, 160 becomes
    // 132. Equal minimum and maximum heights then keep it from being resized vertically.
    EXPECT_EQ(hidden->height(), full - hidden->edtName->sizeHint().height() - 4);
    EXPECT_EQ(hidden->minimumHeight(), hidden->maximumHeight());
    EXPECT_FALSE(hidden->edtName->isVisible());
    EXPECT_LT(hidden->edtResName->y(), Dialog->edtResName->y());
    // OK still checks the resource name.
    Type(hidden->edtResName, "#0");
    QTest::mouseClick(hidden->btnOK, Qt::LeftButton);
    EXPECT_TRUE(hidden->isVisible());

    // Locks the resource name and language while the display name can still be edited.
    Dialog->SetEditable(false);
    EXPECT_FALSE(Dialog->GetEditable());
    EXPECT_TRUE(Dialog->edtName->isEnabled());
    EXPECT_FALSE(Dialog->edtResName->isEnabled());
    EXPECT_FALSE(Dialog->cmbLanguages->isEnabled());
}

TEST_F(ResProp, KeepsItsPlace)
{
    Show();
    Dialog->move(Dialog->pos() + QPoint(37, 23));
    const QPoint place = Dialog->pos();
    Dialog->close();
    // The new form is created before reset destroys the old one, so both exist for a moment.
    Dialog.reset(CreateForm<TfrmResProp>());
    Show();
    EXPECT_EQ(Dialog->pos(), place);
}

} // namespace velto
