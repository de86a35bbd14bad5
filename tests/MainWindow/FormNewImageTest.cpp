/*
 * Drives the New Image and New Toolbar dialogs with simulated clicks and key presses and checks
 * the size, colour and bit depth they report. A test builds a form, reads its getters and often
 * destroys it, so that a second form shows what the settings section kept. Sections are also
 * written by hand with out-of-range or non-numeric values to pin down the fallbacks. The New Image
 * fixture installs the global colour manager before a form exists and removes it afterwards.
 */
#include "MainWindow/FormNewImage.h"
#include "DialogFixture.h"
#include "MainWindow/FormNewToolbar.h"
#include "Workspace/ColorManager.h"
#include "Workspace/GDIColor.h"
#include "Workspace/NumericEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace velto {
namespace {

// The caller owns the form. Resetting the pointer or leaving the scope destroys it, after which
// the tests read its stored choices or build a second form from them.
template <class TForm> std::unique_ptr<TForm> Shown()
{
    std::unique_ptr<TForm> form(CreateForm<TForm>());
    form->show();
    return form;
}

void Click(QAbstractButton* Button)
{
    // A failed assertion returns from this helper only: a null button is reported and not
    // dereferenced, and the calling test goes on.
    ASSERT_NE(Button, nullptr);
    // Aims near the left edge, because a radio button wider than its text reacts only over its
    // indicator and label, which the centre can miss.
    QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(4, Button->height() / 2));
}

class NewImageForm : public test::DialogFixture {
public:
    void SetUp() override
    {
        DialogFixture::SetUp();
        FColors = std::make_unique<TColorMngr>();
        ColorMngr = FColors.get();
    }
    void TearDown() override
    {
        // Cleared before the object is freed, so that the base teardown cannot reach a dangling
        // pointer.
        ColorMngr = nullptr;
        FColors.reset();
        DialogFixture::TearDown();
    }
    std::unique_ptr<TColorMngr> FColors;
};

TEST_F(NewImageForm, AFirstRunOffersATransparent1024Image)
{
    auto form = Shown<TfrmNewImage>();
    EXPECT_EQ(frmNewImage, form.get());
    EXPECT_EQ(form->windowTitle(), "New Image");
    EXPECT_EQ(form->cmbSize->currentText(), "1024 x 1024");
    EXPECT_EQ(form->ImageWidth(), 1024);
    EXPECT_EQ(form->ImageHeight(), 1024);
    // Alpha is the top byte, so this is white at zero opacity.
    EXPECT_EQ(form->BKColor(), 0x00FFFFFFu);
    EXPECT_TRUE(form->cmbSize->isEnabled());
    EXPECT_FALSE(form->edtWidth->isEnabled());
    form.reset();
    EXPECT_EQ(frmNewImage, nullptr);
}

TEST_F(NewImageForm, TheListGivesItsSidesAndAnyOtherPositionGives1024)
{
    // The index is the row of the size list; the loop bound of 10 has to change together with this
    // table.
    const int sides[] = {16, 32, 48, 64, 92, 128, 256, 512, 768, 1024};
    auto form = Shown<TfrmNewImage>();
    for (int i = 0; i < 10; ++i) {
        form->cmbSize->setCurrentIndex(i);
        EXPECT_EQ(form->ImageWidth(), sides[i]);
        EXPECT_EQ(form->ImageHeight(), sides[i]);
    }
    EXPECT_EQ(TfrmNewImage::GetImageSize(-1), 1024);
    EXPECT_EQ(TfrmNewImage::GetImageSize(10), 1024);
    // The first form goes before values are stored by hand, so that nothing it saves can land on
    // top of them.
    form.reset();
    for (const char* stored : {"10", "-2", "99"}) {
        Store("frmNewImage", "Size", stored);
        auto again = Shown<TfrmNewImage>();
        EXPECT_EQ(again->ImageWidth(), 1024) << stored;
        EXPECT_EQ(again->cmbSize->currentText(), "1024 x 1024") << stored;
    }
}

TEST_F(NewImageForm, TheForegroundIsTheColourOfTheClick)
{
    ColorMngr->SetFGColor(0xFF102030u);
    auto form = Shown<TfrmNewImage>();
    Click(form->rbFG);
    // A form that asked the manager on demand would return this newer colour; the expected value
    // is the one in force at the click.
    ColorMngr->SetFGColor(0xFFA0B0C0u);
    EXPECT_EQ(form->BKColor(), 0xFF102030u);
    Click(form->rbWhite);
    EXPECT_EQ(form->BKColor(), 0xFFFFFFFFu);
    ColorMngr->SetBGColor(0x80112233u);
    Click(form->rbBG);
    EXPECT_EQ(form->BKColor(), 0x80112233u);
    Click(form->rbTrans);
    EXPECT_EQ(form->BKColor(), 0x00FFFFFFu);
    Click(form->rbFG);
    form.reset();
    // Restored at creation, the foreground of that moment.
    auto again = Shown<TfrmNewImage>();
    EXPECT_TRUE(again->rbFG->isChecked());
    EXPECT_EQ(again->BKColor(), 0xFFA0B0C0u);
}

TEST_F(NewImageForm, AScriptedSwatchColourSelectsCustom)
{
    auto form = Shown<TfrmNewImage>();
    // The answer has to be queued first, since the colour request is made during the click.
    FDialogs.AnswerColor(QColor(0x12, 0x34, 0x56));
    QTest::mouseClick(form->colBK, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(FDialogs.ColorRequests.size(), 1u);
    EXPECT_EQ(FDialogs.ColorRequests[0].Initial, QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(FDialogs.ColorRequests[0].Mode, TColorDialogMode::cmFull);
    EXPECT_TRUE(form->rbCustomCol->isChecked());
    EXPECT_EQ(form->BKColor(), 0xFF123456u);
    // An empty answer stands for a dismissed request and must leave the earlier colour in place.
    FDialogs.AnswerColor(std::nullopt);
    QTest::mouseClick(form->colBK, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(form->BKColor(), 0xFF123456u);
    form.reset();
    EXPECT_EQ(Stored("frmNewImage", "Background"), "4");
    auto again = Shown<TfrmNewImage>();
    EXPECT_EQ(again->colBK->ColorARGB(), 0xFF123456u);
    EXPECT_EQ(again->BKColor(), 0xFF123456u);
}

TEST_F(NewImageForm, CustomSidesAndHostileSections)
{
    {
        auto form = Shown<TfrmNewImage>();
        Click(form->rbCustom);
        EXPECT_FALSE(form->cmbSize->isEnabled());
        form->edtWidth->setFocus();
        form->edtWidth->selectAll();
        QTest::keyClicks(form->edtWidth, "300");
        EXPECT_EQ(form->ImageWidth(), 300);
        EXPECT_EQ(form->ImageHeight(), 300);
    }
    const std::pair<const char*, const char*> hostile[] = {
        {"Background", "9"}, {"Background", "-1"}, {"LastWidth", "0"}, {"LastWidth", "5000"}, {"LastWidth", "x"}};
    for (const auto& [key, value] : hostile) {
        SettingsStore()->EraseSection("frmNewImage");
        // Switches from the list to the custom side, so that the width really comes from the box
        // that LastWidth fills.
        Store("frmNewImage", "Standard", "0");
        Store("frmNewImage", key, value);
        auto form = Shown<TfrmNewImage>();
        SCOPED_TRACE(std::string(key) + "=" + value);
        EXPECT_GE(form->ImageWidth(), 1);
        EXPECT_LE(form->ImageWidth(), 1024);
        EXPECT_EQ(form->ImageWidth(), form->edtWidth->GetInteger());
        // Converted to QString because comparing two const char* values would compare addresses.
        if (QString(key) == "Background") {
            EXPECT_TRUE(form->rbTrans->isChecked());
            EXPECT_EQ(form->BKColor(), 0x00FFFFFFu);
        }
    }
}

using NewToolbarForm = test::DialogFixture;

TEST_F(NewToolbarForm, DefaultsChoicesAndHostileSections)
{
    {
        auto form = Shown<TfrmNewToolbar>();
        EXPECT_EQ(form->windowTitle(), "New Toolbar Image Strip");
        EXPECT_EQ(form->ToolbarWidth(), 16);
        EXPECT_EQ(form->ToolbarBitCount(), bc32Bits);
        EXPECT_EQ(form->findChild<QRadioButton*>("rb1Bit"), nullptr);
        Click(form->findChild<QRadioButton*>("rb24"));
        Click(form->findChild<QRadioButton*>("rb8Bit"));
        EXPECT_EQ(form->ToolbarWidth(), 24);
        EXPECT_EQ(form->ToolbarBitCount(), bc8Bits);
        Click(form->rbCustom);
        form->edtWidth->setFocus();
        form->edtWidth->selectAll();
        QTest::keyClicks(form->edtWidth, "999");
        // The limit already acts while typing: 999 becomes 256 in the box itself.
        EXPECT_EQ(form->edtWidth->text(), "256");
        EXPECT_EQ(form->ToolbarHeight(), 256);
    }
    EXPECT_EQ(Stored("frmNewToolbar", "Size"), "4");
    EXPECT_EQ(Stored("frmNewToolbar", "BitCount"), "8");
    const std::pair<const char*, const char*> hostile[] = {
        {"BitCount", "1"}, {"BitCount", "7"}, {"Size", "99"}, {"Size", "-1"}, {"LastWidth", "-5"}};
    for (const auto& [key, value] : hostile) {
        SettingsStore()->EraseSection("frmNewToolbar");
        Store("frmNewToolbar", key, value);
        auto form = Shown<TfrmNewToolbar>();
        SCOPED_TRACE(std::string(key) + "=" + value);
        // Holds for the size cases too, as the erased section leaves no bit count behind.
        EXPECT_EQ(form->ToolbarBitCount(), bc32Bits);
        EXPECT_GE(form->ToolbarWidth(), 1);
        EXPECT_LE(form->ToolbarWidth(), 256);
    }
}

} // namespace
} // namespace velto
