/*
 * Works the New Icon and New Cursor dialogs as a user would, with clicks and typed digits, and
 * reads the choice back through their size and bit-count getters. A form takes its starting state
 * from the settings store and writes its choices back even when cancelled. Some tests therefore
 * compare one form's choices with what the next one offers, and others plant bad values in the
 * store before a form is created. Buttons are looked up by object name or by public member.
 */
#include "MainWindow/FormNewIcon.h"
#include "DialogFixture.h"
#include "MainWindow/FormNewCursor.h"
#include "Model/VTIcon.h"
#include "Workspace/GDIList.h"
#include "Workspace/NumericEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace velto {
namespace {

using test::DialogFixture;

// Showing the form matters: isVisible is false for the children of a hidden form, so the
// visibility checks would mean nothing. The caller owns the form.
template <class TForm> std::unique_ptr<TForm> Shown()
{
    std::unique_ptr<TForm> form(CreateForm<TForm>());
    form->show();
    return form;
}

// findChild gives null for an unknown name. Click reports that as a failure, while direct calls on
// the result need the name to exist.
QRadioButton* Radio(QWidget& Form, const char* Name)
{
    return Form.findChild<QRadioButton*>(QString::fromLatin1(Name));
}

void Click(QAbstractButton* Button)
{
    ASSERT_NE(Button, nullptr);
    // Clicks near the left edge at mid-height, where radio buttons and check boxes have their
    // indicator. The centre of a wide button can lie beyond its label, where a click has no
    // effect.
    QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(4, Button->height() / 2));
}

// Selecting everything first makes the typed text replace the old number. The keys arrive one by
// one, so the box can react to each digit as it does for a user.
void TypeInto(TNumericEdit* Box, const QString& Text)
{
    Box->setFocus();
    Box->selectAll();
    QTest::keyClicks(Box, Text);
}

using NewIconForm = DialogFixture;

TEST_F(NewIconForm, AFirstRunOffersAWindows20x20IconAt32BitsWithTheWindowsRows)
{
    auto form = Shown<TfrmNewIcon>();
    EXPECT_EQ(form->windowTitle(), "New Icon");
    EXPECT_TRUE(form->rbWin->isChecked());
    EXPECT_TRUE(Radio(*form, "rb20")->isChecked());
    EXPECT_EQ(form->IconWidth(), 20);
    EXPECT_EQ(form->IconHeight(), 20);
    EXPECT_EQ(form->IconBitCount(), bc32Bits);
    EXPECT_TRUE(Radio(*form, "rb32Bit")->isChecked());
    // A row number of 0 in the table means that this type does not offer the size, and its button
    // must be hidden.
    for (const TIconSizeButton& size : IconSizeButtons)
        EXPECT_EQ(Radio(*form, size.Name)->isVisible(), size.WindowsRow != 0) << size.Name;
    // The two rows: 16 to 40 above 48 to 256, in the table's order.
    const int top = Radio(*form, "rb16")->y();
    for (const char* name : {"rb20", "rb24", "rb32", "rb40"})
        EXPECT_EQ(Radio(*form, name)->y(), top) << name;
    EXPECT_GT(Radio(*form, "rb48")->y(), top);
    EXPECT_LT(Radio(*form, "rb16")->x(), Radio(*form, "rb40")->x());
    EXPECT_FALSE(form->edtWidth->isEnabled());
    EXPECT_FALSE(form->cbSquare->isEnabled());
    EXPECT_FALSE(form->grpImages->isVisible());
}

TEST_F(NewIconForm, EachTypeKeepsItsOwnLastSize)
{
    auto form = Shown<TfrmNewIcon>();
    Click(form->rbMac);
    EXPECT_TRUE(Radio(*form, "rb1024")->isChecked());
    EXPECT_EQ(form->IconWidth(), 1024);
    for (const TIconSizeButton& size : IconSizeButtons)
        EXPECT_EQ(Radio(*form, size.Name)->isVisible(), size.MacRow != 0) << size.Name;
    // 48 is offered for both types. Choosing it under Mac must leave the Windows choice at 20, and
    // the Mac choice must still be 48 after switching there and back.
    Click(Radio(*form, "rb48"));
    Click(form->rbWin);
    EXPECT_TRUE(Radio(*form, "rb20")->isChecked());
    EXPECT_EQ(form->IconWidth(), 20);
    Click(form->rbMac);
    EXPECT_TRUE(Radio(*form, "rb48")->isChecked());
    EXPECT_EQ(form->IconHeight(), 48);
}

TEST_F(NewIconForm, CancelledChoicesAreOfferedAgain)
{
    {
        auto form = Shown<TfrmNewIcon>();
        Click(Radio(*form, "rb48"));
        Click(Radio(*form, "rb8Bit"));
        // Custom is chosen only to unlock the boxes. Square is switched off so that 70 and 33 can
        // differ, and then 48 is picked again, which shows that the custom sides are kept even
        // when a fixed size is the final choice.
        Click(form->rbCustom);
        Click(form->cbSquare);
        TypeInto(form->edtWidth, "70");
        TypeInto(form->edtHeight, "33");
        Click(Radio(*form, "rb48"));
        Click(form->btnCancel);
    }
    // The stored size is a code, not a side length: 48 is kept as 3.
    EXPECT_EQ(Stored("frmNewIcon", "Size"), "3");
    auto form = Shown<TfrmNewIcon>();
    EXPECT_TRUE(Radio(*form, "rb48")->isChecked());
    EXPECT_EQ(form->IconBitCount(), bc8Bits);
    EXPECT_EQ(form->edtWidth->text(), "70");
    EXPECT_EQ(form->edtHeight->text(), "33");
    EXPECT_FALSE(form->cbSquare->isChecked());
}

TEST_F(NewIconForm, CustomSizesFollowTheBoxesAndSquare)
{
    auto form = Shown<TfrmNewIcon>();
    Click(form->rbCustom);
    EXPECT_TRUE(form->edtWidth->isEnabled());
    EXPECT_TRUE(form->cbSquare->isChecked());
    // While Square is checked, typing in one box fills the other. Once it is off, 17 in the height
    // leaves the width at 61.
    TypeInto(form->edtWidth, "61");
    EXPECT_EQ(form->edtHeight->text(), "61");
    EXPECT_EQ(form->IconWidth(), 61);
    EXPECT_EQ(form->IconHeight(), 61);
    Click(form->cbSquare);
    TypeInto(form->edtHeight, "17");
    EXPECT_EQ(form->edtWidth->text(), "61");
    EXPECT_EQ(form->IconHeight(), 17);
    // The box itself corrects the number: 2000 is over the limit, so both the text and the
    // resulting width become 1024.
    TypeInto(form->edtWidth, "2000");
    EXPECT_EQ(form->edtWidth->text(), "1024");
    EXPECT_EQ(form->IconWidth(), 1024);
}

TEST_F(NewIconForm, EnterAnywhereIsOkAndEscapeCancels)
{
    std::unique_ptr<TfrmNewIcon> form(CreateForm<TfrmNewIcon>());
    // Has to be set up before ShowModal, which blocks until the dialog ends. Return is sent to a
    // radio button instead of OK, so the button must let the key through to the dialog.
    test::WhenModal([](QWidget* modal) {
        auto* icon = qobject_cast<TfrmNewIcon*>(modal);
        ASSERT_NE(icon, nullptr);
        Click(Radio(*icon, "rb24"));
        QTest::keyClick(Radio(*icon, "rb24"), Qt::Key_Return);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->IconWidth(), 24);
    test::WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

// One bad store entry and the state the form must open with. Windows chooses the type stored
// beside it, since MacSize matters only for the Mac type.
struct HostileValue {
    const char* Key;
    const char* Value;
    bool Windows;
    int Width;
    int Height;
    TBitCount BitCount;
};

TEST_F(NewIconForm, HostileSectionsOpenWithTheDefaults)
{
    // Unusable codes fall back to the defaults, 20 for Windows, 1024 for Mac and 32 bits. Custom
    // sides are clamped instead: 0 and -5 become 1, and 5000 becomes 1024. Text that is no number
    // gives 80.
    const HostileValue cases[] = {
        {"BitCount", "7", true, 20, 20, bc32Bits},      {"BitCount", "text", true, 20, 20, bc32Bits},
        {"Size", "99", true, 20, 20, bc32Bits},         {"Size", "-1", true, 20, 20, bc32Bits},
        {"Size", "7", true, 20, 20, bc32Bits},          {"MacSize", "11", false, 1024, 1024, bc32Bits},
        {"MacSize", "-3", false, 1024, 1024, bc32Bits}, {"LastWidth", "0", true, 1, 1, bc32Bits},
        {"LastWidth", "-5", true, 1, 1, bc32Bits},      {"LastWidth", "5000", true, 1024, 1024, bc32Bits},
        {"LastWidth", "many", true, 80, 80, bc32Bits},
    };
    for (const HostileValue& value : cases) {
        // Clears what the previous row and its form left behind, so that just this row's bad value
        // is tested.
        SettingsStore()->EraseSection("frmNewIcon");
        Store("frmNewIcon", value.Key, value.Value);
        Store("frmNewIcon", "Win", value.Windows ? "1" : "0");
        // The custom sides count only when the custom size is selected, so these rows also store
        // its code, 8, and give the height the same bad value.
        const bool sides = QString(value.Key) == "LastWidth";
        if (sides) {
            Store("frmNewIcon", "Size", "8");
            Store("frmNewIcon", "LastHeight", value.Value);
        }
        auto form = Shown<TfrmNewIcon>();
        SCOPED_TRACE(std::string(value.Key) + "=" + value.Value);
        EXPECT_EQ(form->IconWidth(), value.Width);
        EXPECT_EQ(form->IconHeight(), value.Height);
        EXPECT_EQ(form->IconBitCount(), value.BitCount);
        // Exactly one size may be checked, custom included, and it must be visible; a checked but
        // hidden button would leave the user without a visible choice.
        int checked = 0;
        for (QRadioButton* button : form->SizeRadios)
            if (button->isChecked()) {
                ++checked;
                EXPECT_TRUE(button->isVisible()) << button->objectName().toStdString();
            }
        EXPECT_EQ(checked + (form->rbCustom->isChecked() ? 1 : 0), 1);
        if (sides) {
            EXPECT_EQ(form->edtWidth->GetInteger(), value.Width);
            EXPECT_EQ(form->edtHeight->GetInteger(), value.Height);
        }
    }
}

TEST_F(NewIconForm, AddFrameModeListsTheFramesAndImportModeHidesBothGroups)
{
    TVTIcon icon;
    icon.AddNewImage(16, 16, bc32Bits);
    icon.AddNewImage(32, 32, bc32Bits);
    auto form = Shown<TfrmNewIcon>();
    const int documentHeight = form->height();
    // Measured before the switch. Replacing the type group with the image list must change the
    // form's height by just the difference of the two groups, so the hidden group leaves no gap.
    const int difference = form->grpImages->sizeHint().height() - form->grpType->sizeHint().height();
    form->SetShowImages(true);
    form->FillImages(icon);
    form->adjustSize();
    EXPECT_EQ(form->windowTitle(), "New Icon Image");
    EXPECT_FALSE(form->grpType->isVisible());
    EXPECT_TRUE(form->grpImages->isVisible());
    EXPECT_EQ(form->height() - documentHeight, difference);
    ASSERT_EQ(form->lstImages->GetCount(), 2);
    EXPECT_EQ(form->lstImages->GetItem(0)->GetText(), "16x16 - 32");
    EXPECT_EQ(form->lstImages->GetItem(1)->GetText(), "32x32 - 32");
    EXPECT_EQ(form->SelectedImage(), 0);

    auto import = Shown<TfrmNewIcon>();
    import->HideTypeAndImages();
    EXPECT_EQ(import->windowTitle(), "New Icon Image");
    EXPECT_FALSE(import->grpType->isVisible());
    EXPECT_FALSE(import->grpImages->isVisible());
}

using NewCursorForm = DialogFixture;

TEST_F(NewCursorForm, AFirstRunOffersAStatic32x32CursorAt32Bits)
{
    auto form = Shown<TfrmNewCursor>();
    EXPECT_EQ(form->windowTitle(), "New Cursor");
    EXPECT_TRUE(form->rbCur->isChecked());
    EXPECT_TRUE(Radio(*form, "rb32")->isChecked());
    EXPECT_EQ(form->CursorWidth(), 32);
    EXPECT_EQ(form->CursorHeight(), 32);
    EXPECT_EQ(form->CursorBitCount(), bc32Bits);
    EXPECT_TRUE(form->StaticCursor());
}

TEST_F(NewCursorForm, AnAnimatedCursorStopsAt256AndAStaticOneReaches1024)
{
    auto form = Shown<TfrmNewCursor>();
    // An animated cursor is limited to 256, so 300 is cut, and the height follows through Square.
    // Going back to static lifts the limit, and 1500 then stops at 1024.
    Click(form->rbAni);
    Click(form->rbCustom);
    TypeInto(form->edtWidth, "300");
    EXPECT_EQ(form->edtWidth->text(), "256");
    EXPECT_EQ(form->edtHeight->text(), "256");
    EXPECT_EQ(form->CursorWidth(), 256);
    EXPECT_FALSE(form->StaticCursor());
    Click(form->rbCur);
    TypeInto(form->edtWidth, "1500");
    EXPECT_EQ(form->edtWidth->text(), "1024");
    EXPECT_EQ(form->CursorHeight(), 1024);
    Click(form->cbSquare);
    TypeInto(form->edtHeight, "40");
    EXPECT_EQ(form->CursorWidth(), 1024);
    EXPECT_EQ(form->CursorHeight(), 40);
}

TEST_F(NewCursorForm, ImportModeRaisesAStoredAnimatedTypesBoxesTo1024)
{
    Store("frmNewCursor", "Animated", "1");
    // Code 5 opens the cursor form on its custom size: the width typed below counts without
    // rbCustom being clicked.
    Store("frmNewCursor", "Size", "5");
    auto form = Shown<TfrmNewCursor>();
    EXPECT_EQ(form->edtWidth->GetMax(), 256);
    form->HideTypeAndImages();
    // The stored animated type has set the boxes to 256. Without the raised maximum, 900 would be
    // cut to that.
    form->SetMaximum(1024);
    EXPECT_EQ(form->windowTitle(), "New Cursor Image");
    TypeInto(form->edtWidth, "900");
    EXPECT_EQ(form->CursorWidth(), 900);
}

TEST_F(NewCursorForm, ChoicesAreStoredAfterCancelAndHostileOnesGiveTheDefaults)
{
    {
        auto form = Shown<TfrmNewCursor>();
        Click(form->rbAni);
        Click(Radio(*form, "rb48"));
        Click(Radio(*form, "rb4Bit"));
        Click(form->btnCancel);
    }
    EXPECT_EQ(Stored("frmNewCursor", "Size"), "3");
    EXPECT_EQ(Stored("frmNewCursor", "Animated"), "1");
    EXPECT_EQ(Stored("frmNewCursor", "BitCount"), "4");
    {
        auto form = Shown<TfrmNewCursor>();
        EXPECT_TRUE(form->rbAni->isChecked());
        EXPECT_EQ(form->CursorWidth(), 48);
        EXPECT_EQ(form->CursorBitCount(), bc4Bits);
    }
    for (const char* size : {"99", "-1", "six"}) {
        // Also removes the animated type stored by the forms above. Each bad size is paired with a
        // bit count of 7, and both must fall back, to 32 pixels and 32 bits.
        SettingsStore()->EraseSection("frmNewCursor");
        Store("frmNewCursor", "Size", size);
        Store("frmNewCursor", "BitCount", "7");
        auto form = Shown<TfrmNewCursor>();
        EXPECT_EQ(form->CursorWidth(), 32) << size;
        EXPECT_EQ(form->CursorBitCount(), bc32Bits) << size;
    }
}

} // namespace
} // namespace velto
