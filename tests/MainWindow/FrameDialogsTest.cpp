/*
 * Drives the image-deletion, author, frame-rate and hot-spot dialogs with synthetic mouse and key
 * events, then checks their widgets and the values they give back. A dialog is reached in one of
 * two ways. Shown puts it up without a modal loop, so the test can work its members line by line;
 * TDocumentDialogs runs it modally and returns an optional that is empty after a cancel. The modal
 * call does not return until the dialog closes, so the WhenModal callback that will operate it has
 * to be queued first.
 */
#include "DialogFixture.h"
#include "Formats/MultiImageIO.h"
#include "MainWindow/DocumentDialogs.h"
#include "MainWindow/FormAuthor.h"
#include "MainWindow/FormDelete.h"
#include "MainWindow/FormFrameRate.h"
#include "MainWindow/FormHotSpot.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Workspace/GDIList.h"
#include "Workspace/NumericEdit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace velto {
namespace {

// The form is owned by the returned pointer and closes with the test's scope. show() returns at
// once, so layout work may still be pending when the caller gets it.
template <class TForm> std::unique_ptr<TForm> Shown()
{
    std::unique_ptr<TForm> form(CreateForm<TForm>());
    form->show();
    return form;
}

// Key presses that carry each character as their text, as a keyboard layout or an
// input method delivers characters beyond ASCII.
void TypeText(QLineEdit* Box, const QString& Text)
{
    // Walks code points instead of QChars, so a character outside the 16-bit range arrives as one
    // key press and not as two surrogate halves.
    for (const char32_t code : Text.toUcs4()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&code, 1));
        // sendEvent delivers synchronously: the box has handled the character before the next one
        // is built.
        QApplication::sendEvent(Box, &press);
    }
}

void TypeInto(QLineEdit* Box, const QString& Text)
{
    // Selecting the old text first makes the first typed character replace it. TypeText on its own
    // adds at the cursor instead.
    Box->setFocus();
    Box->selectAll();
    TypeText(Box, Text);
}

// Clicks the middle of list item Index, with Ctrl for a multiple selection.
void ClickItem(TGDIList& List, int Index, Qt::KeyboardModifiers Keys = {})
{
    const TPoint at = List.GetPosition(Index, true);
    // The event goes to the list's inner widget, so the point is in that widget's coordinates, 20
    // pixels in from the item's corner.
    QTest::mouseClick(List.InnerImage(), Qt::LeftButton, Keys, QPoint(at.X + 20, at.Y + 20));
}

std::unique_ptr<TVTAni> ThreeFrameAni()
{
    auto ani = std::make_unique<TVTAni>();
    // Three different rates, so a rate written to or read from the wrong frame shows up in the
    // checks.
    const double rates[] = {0.1, 0.25, 1.5};
    for (double rate : rates) {
        const int index = ani->AddNewImage(32, 32, bc32Bits);
        // GetImage returns the general image type; the rate belongs to TVTImageAni, hence the
        // cast.
        dynamic_cast<TVTImageAni*>(ani->GetImage(index))->SetFrameRate(rate);
    }
    return ani;
}

double RateOf(const TVTMultiImage& Ani, int Index)
{
    // The cast result is used directly, so Ani must hold TVTImageAni frames and Index must exist.
    return dynamic_cast<const TVTImageAni*>(Ani.GetImage(Index))->GetFrameRate();
}

using DeleteImagesDialog = test::DialogFixture;

TEST_F(DeleteImagesDialog, CaptionsEveryFrameSelectsNothingAndSelectAllSelectsAll)
{
    TVTIcon icon;
    icon.AddNewImage(16, 16, bc8Bits);
    icon.AddNewImage(48, 48, bc32Bits);
    icon.AddNewImage(32, 32, bc32Bits);
    auto form = Shown<TfrmDelete>();
    form->FillFrames(icon);
    EXPECT_EQ(form->windowTitle(), "Delete Images");
    EXPECT_EQ(form->btnOK->text(), "Delete");
    ASSERT_EQ(form->lstFrames->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const TVTImage& frame = *icon.GetImage(i);
        // The expected caption is read from the icon itself and not from the order of the
        // AddNewImage calls, so the check holds whatever order the icon keeps its images in.
        EXPECT_EQ(form->lstFrames->GetItem(i)->GetText(), QStringLiteral("Image %1:  \n%2x%3 - %4")
                                                              .arg(i)
                                                              .arg(frame.GetWidth())
                                                              .arg(frame.GetHeight())
                                                              .arg(int(frame.FDataType)));
    }
    EXPECT_TRUE(form->SelectedFrames().empty());
    ClickItem(*form->lstFrames, 2);
    // Item 2 is clicked before item 0, yet the result is {0, 2}: the selection comes back in
    // ascending order, not in click order.
    ClickItem(*form->lstFrames, 0, Qt::ControlModifier);
    EXPECT_EQ(form->SelectedFrames(), (std::vector<int>{0, 2}));
    QTest::mouseClick(form->btnAll, Qt::LeftButton);
    EXPECT_EQ(form->SelectedFrames(), (std::vector<int>{0, 1, 2}));
}

TEST_F(DeleteImagesDialog, TheSeamHandsBackTheSelectionOnDeleteAndNothingOnCancel)
{
    TVTIcon icon;
    icon.AddNewImage(16, 16, bc32Bits);
    icon.AddNewImage(32, 32, bc32Bits);
    TDocumentDialogs dialogs;
    test::WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TfrmDelete*>(modal);
        ASSERT_NE(form, nullptr);
        // The list lays its items out once the dialog has its size.
        QCoreApplication::processEvents();
        ClickItem(*form->lstFrames, 1);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.DeleteImages(icon), (std::vector<int>{1}));
    test::WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    // Cancel is told apart from an empty selection: it gives nullopt, not an empty vector.
    EXPECT_EQ(dialogs.DeleteImages(icon), std::nullopt);
}

using AuthorDialog = test::DialogFixture;

TEST_F(AuthorDialog, TheBoxesKeepOnlyWhatTheFileCanStore)
{
    auto form = Shown<TfrmAuthor>();
    EXPECT_EQ(form->windowTitle(), "Author and Name");
    TypeInto(form->edtName, QStringLiteral("Caf\u00e9"));
    // Typed at the end of the accepted name, these two characters leave no trace, so the text
    // stays as it was.
    TypeText(form->edtName, QStringLiteral("\u65e5\u672c"));
    EXPECT_EQ(form->edtName->text(), QStringLiteral("Caf\u00e9"));
    form->edtAuthor->setFocus();
    // Here the mixed text goes in as one insertion instead of key by key. \U takes exactly eight
    // hex digits, so the C after 1F600 is a plain letter.
    form->edtAuthor->insert(QStringLiteral("A\u65e5B\U0001F600C\u20ac"));
    EXPECT_EQ(form->edtAuthor->text(), QStringLiteral("ABC\u20ac"));
    // The inserted string is seven UTF-16 units long, but four characters are kept. The cursor
    // must stand behind those four, not where the unfiltered text would have ended.
    EXPECT_EQ(form->edtAuthor->cursorPosition(), 4);
}

TEST_F(AuthorDialog, ANameTypedInTheDialogComesBackFromTheSavedFile)
{
    RegisterDocumentFormats();
    auto ani = ThreeFrameAni();
    TDocumentDialogs dialogs;
    test::WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TfrmAuthor*>(modal);
        ASSERT_NE(form, nullptr);
        // The dialog opens on the name passed to Author below.
        EXPECT_EQ(form->edtName->text(), "old");
        TypeInto(form->edtName, QStringLiteral("Caf\u00e9\u65e5\u672c"));
        TypeInto(form->edtAuthor, QStringLiteral("Jos\u00e9"));
        QTest::keyClick(form->edtAuthor, Qt::Key_Return);
    });
    const std::optional<TAuthorChoice> chosen = dialogs.Author({"old", "someone"});
    ASSERT_TRUE(chosen);
    // The dialog just hands back a choice; putting it into the document is left to the caller.
    ani->FName = chosen->Name;
    ani->FArtist = chosen->Author;
    const QString file = test::NewTempFolder() + "/named.ani";
    ASSERT_TRUE(ani->SaveToFile(file));
    // Loading into a fresh document proves that the strings came from the file.
    TVTAni loaded;
    ASSERT_TRUE(loaded.LoadFromFile(file));
    EXPECT_EQ(loaded.FName, QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(loaded.FArtist, QStringLiteral("Jos\u00e9"));
}

using FrameRateDialog = test::DialogFixture;

TEST_F(FrameRateDialog, ATypedValueGoesToTheSelectedFramesAtLeast002)
{
    auto ani = ThreeFrameAni();
    auto form = Shown<TfrmFrameRate>();
    // Starting at frame 1 selects it and puts its rate, 0.25, in the box.
    form->FillFrames(*ani, 1);
    EXPECT_EQ(form->edtRate->text(), "0.25");
    ASSERT_EQ(form->lstFrames->GetCount(), 3);
    EXPECT_EQ(form->lstFrames->GetItem(2)->GetText(), "2:  1.5");
    EXPECT_EQ(form->lstFrames->GetSelectedCount(), 1);
    TypeInto(form->edtRate, "0.01");
    // The box keeps the text as typed while the stored rate is raised to 0.02. Rewriting the text
    // during typing would get in the way of entering values such as 0.05.
    EXPECT_EQ(form->edtRate->text(), "0.01");
    EXPECT_EQ(form->Frames, (std::vector<double>{0.1, 0.02, 1.5}));
    EXPECT_EQ(form->lstFrames->GetItem(1)->GetText(), "1:  0.02");
    TypeInto(form->edtRate, "0");
    EXPECT_EQ(form->Frames[1], 0.02);

    QTest::mouseClick(form->btnAll, Qt::LeftButton);
    TypeInto(form->edtRate, "2.125");
    // With the three frames selected, one typed value replaces each of their rates.
    EXPECT_EQ(form->Frames, (std::vector<double>{2.125, 2.125, 2.125}));
    ClickItem(*form->lstFrames, 0);
    EXPECT_EQ(form->lstFrames->GetSelectedCount(), 1);
    TypeInto(form->edtRate, "0.5");
    ClickItem(*form->lstFrames, 2);
    // Selecting another frame loads that frame's own rate into the box. The 0.5 typed for frame 0
    // must not leak into frame 2 on the way.
    EXPECT_EQ(form->edtRate->text(), "2.125");
    ClickItem(*form->lstFrames, 0);
    EXPECT_EQ(form->edtRate->text(), "0.5");

    // Edits have gathered in the form's Frames until now; this call writes them to the document.
    form->ApplyFrames(*ani);
    EXPECT_EQ(RateOf(*ani, 0), 0.5);
    EXPECT_EQ(RateOf(*ani, 2), 2.125);
}

TEST_F(FrameRateDialog, ACommaLocaleAndAStartOutsideTheDocument)
{
    // Set before the form exists, so both the display of 0.1 and the parsing of "0,01" run under
    // the comma locale.
    test::CommaDecimalLocale comma;
    auto ani = ThreeFrameAni();
    auto form = Shown<TfrmFrameRate>();
    // Valid frames are 0 to 2. Both 7 and, further down, -1 fall back to frame 0.
    form->FillFrames(*ani, 7);
    EXPECT_TRUE(form->lstFrames->IsSelect(form->lstFrames->GetItem(0)));
    EXPECT_EQ(form->edtRate->text(), "0,1");
    TypeInto(form->edtRate, "0,01");
    EXPECT_EQ(form->edtRate->text(), "0,01");
    EXPECT_EQ(form->Frames[0], 0.02);
    form->FillFrames(*ani, -1);
    EXPECT_TRUE(form->lstFrames->IsSelect(form->lstFrames->GetItem(0)));
}

TEST_F(FrameRateDialog, AFrameDeletedAfterFillingLeavesTheRatesUntouched)
{
    auto ani = ThreeFrameAni();
    auto form = Shown<TfrmFrameRate>();
    form->FillFrames(*ani, 0);
    QTest::mouseClick(form->btnAll, Qt::LeftButton);
    TypeInto(form->edtRate, "3");
    // The form still holds three rates for what are now two frames. ApplyFrames then writes
    // nothing, not even to the two frames that remain.
    ani->DeleteImage(2);
    form->ApplyFrames(*ani);
    EXPECT_EQ(RateOf(*ani, 0), 0.1);
    EXPECT_EQ(RateOf(*ani, 1), 0.25);
}

using HotSpotDialog = test::DialogFixture;

TEST_F(HotSpotDialog, MiddlesRoundHalvesToEven)
{
    // Halving 31 gives 15.5, which goes up to 16, while 5 gives 2.5, which goes down to 2. 31.9
    // gives 15.95, no tie, and rounds normally.
    const std::pair<double, int> middles[] = {{31, 16}, {30, 15}, {5, 2}, {3, 2}, {1, 0}, {0, 0}, {31.9, 16}};
    for (const auto& [maximum, middle] : middles)
        EXPECT_EQ(TfrmHotSpot::Middle(maximum), middle) << maximum;
}

TEST_F(HotSpotDialog, TheButtonsPlaceTheHotSpotOnA32x32Cursor)
{
    auto form = Shown<TfrmHotSpot>();
    EXPECT_EQ(form->windowTitle(), "Cursor Hot Spot");
    // The last two arguments are the largest coordinates, 31 for a side of 32, so the centre
    // button gives Middle(31) = 16.
    form->SetHotSpot(3, 4, 31, 31);
    EXPECT_EQ(form->edtX->text(), "3");
    const std::tuple<const char*, int, int> places[] = {{"PngSpeedButton5", 16, 16}, {"PngSpeedButton9", 31, 31},
                                                        {"PngSpeedButton1", 0, 0},   {"PngSpeedButton2", 0, 16},
                                                        {"PngSpeedButton7", 31, 0},  {"PngSpeedButton6", 16, 31}};
    for (const auto& [name, x, y] : places) {
        auto* button = form->findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(form->edtX->GetInteger(), x) << name;
        EXPECT_EQ(form->edtY->GetInteger(), y) << name;
    }
    EXPECT_EQ(form->findChild<QToolButton*>("PngSpeedButton8")->toolTip(), "Right Center");
    form->edtX->setFocus();
    form->edtX->selectAll();
    QTest::keyClicks(form->edtX, "40");
    // 40 lies beyond the maximum of 31 and is brought down to it during typing.
    EXPECT_EQ(form->edtX->text(), "31");
}

TEST_F(HotSpotDialog, IsWideEnoughForItsTitleInABoldTitleBar)
{
    auto form = Shown<TfrmHotSpot>();
    // Lets pending layout events run, so the width read below is the settled one.
    QCoreApplication::processEvents();
    QFont bold = form->font();
    bold.setBold(true);
    // The title, the program's name the window system appends, and the bar's buttons.
    const QString shown = form->windowTitle() + QStringLiteral(" \u2014 ") + QGuiApplication::applicationDisplayName();
    EXPECT_GE(form->width(), QFontMetrics(bold).horizontalAdvance(shown) + 100);
}

TEST_F(HotSpotDialog, OkHandsBackTheBoxesAndCancelNothing)
{
    TDocumentDialogs dialogs;
    test::WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TfrmHotSpot*>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->edtX->text(), "5");
        EXPECT_EQ(form->edtY->text(), "7");
        // This button sets X to 0 and Y to its maximum, which gives the (0, 23) expected below.
        QTest::mouseClick(form->findChild<QToolButton*>("PngSpeedButton3"), Qt::LeftButton);
        QTest::keyClick(form->edtX, Qt::Key_Return);
    });
    EXPECT_EQ(dialogs.HotSpot({5, 7}, {15, 23}), QPoint(0, 23));
    test::WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TfrmHotSpot*>(modal);
        // The boxes are changed before the cancel, to show that a changed position is dropped as
        // well.
        QTest::mouseClick(form->findChild<QToolButton*>("PngSpeedButton5"), Qt::LeftButton);
        QTest::mouseClick(form->btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.HotSpot({5, 7}, {15, 23}), std::nullopt);
    // "Find Hot Spot" ends the run as Cancel.
    test::WhenModal(
        [](QWidget* modal) { QTest::mouseClick(qobject_cast<TfrmHotSpot*>(modal)->btnHotSpot, Qt::LeftButton); });
    EXPECT_EQ(dialogs.HotSpot({1, 1}, {31, 31}), std::nullopt);
}

} // namespace
} // namespace velto
