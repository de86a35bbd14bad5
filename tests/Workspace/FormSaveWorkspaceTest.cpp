/*
 * Drives the save dialog with simulated keys and clicks and checks when Save is enabled and when
 * the dialog is accepted. SetUp gives each test a new fixture and an exposed dialog. Type replaces
 * the name as a user would, while setText puts in characters that typing would drop. Together the
 * tests pin one rule: Save needs an acceptable name and at least one ticked check box, and Enter
 * follows the button's state.
 */
#include "Workspace/FormSaveWorkspace.h"

#include "Workspace/NameEdit.h"
#include "WorkspaceFakes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

using test::WorkspaceFixture;

namespace {

class FormSaveWorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture is made first and released last, so it is alive for the dialog's whole life.
        Fixture = std::make_unique<WorkspaceFixture>();
        Dialog = std::make_unique<TfrmSaveWorkspace>();
        Dialog->show();
        // A fatal failure here makes gtest skip the test body, so focus and key checks do not run
        // on a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog.get()));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        Dialog.reset();
        Fixture.reset();
    }
    // Clears the name box and types Text into it, key by key.
    void Type(const QString& Text)
    {
        Dialog->edtName->setFocus();
        Dialog->edtName->selectAll();
        // Backspace is sent even when Text is empty, so the box still gets a key press in that
        // case.
        QTest::keyClick(Dialog->edtName, Qt::Key_Backspace);
        QTest::keyClicks(Dialog->edtName, Text);
    }

    std::unique_ptr<WorkspaceFixture> Fixture;
    std::unique_ptr<TfrmSaveWorkspace> Dialog;
};

} // namespace

TEST_F(FormSaveWorkspaceTest, ShowingChecksTheLayoutOnlyAndFocusesTheName)
{
    EXPECT_EQ(Dialog->windowTitle(), "Save Workspace");
    EXPECT_TRUE(Dialog->cbPanel->isChecked());
    EXPECT_FALSE(Dialog->cbShortcuts->isChecked());
    EXPECT_FALSE(Dialog->grpCapture->isVisible());
    EXPECT_TRUE(Dialog->edtName->hasFocus());
    EXPECT_FALSE(Dialog->edtName->GetAllowPoint());
    // An empty name cannot be saved.
    EXPECT_FALSE(Dialog->btnSave->isEnabled());
}

TEST_F(FormSaveWorkspaceTest, TypedNamesEnableSave)
{
    // What is typed, what the box then holds, whether Save is enabled.
    const struct {
        const char* Typed;
        const char* Text;
        bool Enabled;
    } cases[] = {
        {"Painting", "Painting", true},
        {"a:b*c?", "abc", true},
        {"my.layout", "mylayout", true},
        {"<|>", "", false},
        {"", "", false},
        {"Icons 2", "Icons 2", true},
    };
    // One dialog runs through the cases in order, so Save must also switch off again when refused
    // characters leave the box empty after a good name, and come back on for the last row.
    for (const auto& c : cases) {
        Type(QString::fromLatin1(c.Typed));
        EXPECT_EQ(Dialog->edtName->text(), QString::fromLatin1(c.Text)) << c.Typed;
        EXPECT_EQ(Dialog->btnSave->isEnabled(), c.Enabled) << c.Typed;
    }
}

TEST_F(FormSaveWorkspaceTest, APastedPointOrRefusedCharacterDisablesSaveAtTheNextKey)
{
    for (const char* pasted : {"a.b", "a/b", "x\"y"}) {
        Dialog->edtName->setText(QString::fromLatin1(pasted));
        // End changes no text; it is the key press after which Save must reflect the name put in
        // by setText.
        QTest::keyClick(Dialog->edtName, Qt::Key_End);
        EXPECT_FALSE(Dialog->btnSave->isEnabled()) << pasted;
    }
    Dialog->edtName->setText("ab");
    QTest::keyClick(Dialog->edtName, Qt::Key_End);
    EXPECT_TRUE(Dialog->btnSave->isEnabled());
}

TEST_F(FormSaveWorkspaceTest, TheCheckBoxesEnableSave)
{
    Type("Work");
    ASSERT_TRUE(Dialog->btnSave->isEnabled());
    // The group is hidden; shown, its boxes take clicks on their box.
    Dialog->grpCapture->show();
    QApplication::processEvents();
    // With the name kept at Work, the clicks go from panel alone to none, shortcuts alone, none
    // and panel alone, so the boxes decide Save.
    QTest::mouseClick(Dialog->cbPanel, Qt::LeftButton, {}, QPoint(8, 9));
    EXPECT_FALSE(Dialog->cbPanel->isChecked());
    EXPECT_FALSE(Dialog->btnSave->isEnabled());
    QTest::mouseClick(Dialog->cbShortcuts, Qt::LeftButton, {}, QPoint(8, 9));
    EXPECT_TRUE(Dialog->btnSave->isEnabled());
    QTest::mouseClick(Dialog->cbShortcuts, Qt::LeftButton, {}, QPoint(8, 9));
    EXPECT_FALSE(Dialog->btnSave->isEnabled());
    QTest::mouseClick(Dialog->cbPanel, Qt::LeftButton, {}, QPoint(8, 9));
    EXPECT_TRUE(Dialog->btnSave->isEnabled());
}

TEST_F(FormSaveWorkspaceTest, EnterSavesOnlyWhileSaveIsEnabled)
{
    QSignalSpy accepted(Dialog.get(), &QDialog::accepted);
    // In the name box with an empty name, and elsewhere with a refused one: nothing.
    Type("");
    QTest::keyClick(Dialog->edtName, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_TRUE(Dialog->isVisible());
    Dialog->edtName->setText("a.b");
    // With focus on Cancel, a refused name must still block Enter; further down, Return on the
    // same button saves a good name instead of cancelling.
    Dialog->btnCancel->setFocus();
    QTest::keyClick(Dialog->btnCancel, Qt::Key_Enter);
    EXPECT_EQ(accepted.count(), 0);
    // Released in the name box with a name: saved once.
    Type("Work");
    QTest::keyClick(Dialog->edtName, Qt::Key_Return);
    // The spy's count is cumulative, so 1 here and 2 at the end mean one accept per save.
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(Dialog->result(), QDialog::Accepted);

    // Pressed on another control: saved too.
    Dialog->show();
    QApplication::processEvents();
    Type("Other");
    Dialog->btnCancel->setFocus();
    QTest::keyClick(Dialog->btnCancel, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 2);
}

TEST_F(FormSaveWorkspaceTest, EscapeAndCancelDoNotSave)
{
    QSignalSpy accepted(Dialog.get(), &QDialog::accepted);
    Type("Work");
    QTest::keyClick(Dialog->edtName, Qt::Key_Escape);
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
    Dialog->show();
    QApplication::processEvents();
    QTest::mouseClick(Dialog->btnCancel, Qt::LeftButton);
    EXPECT_EQ(Dialog->result(), QDialog::Rejected);
    EXPECT_EQ(accepted.count(), 0);
}

} // namespace velto
