/*
 * Runs the Image menu's frame commands in the started main window. Each test writes a small
 * document to a temporary folder, opens it through IOMngr, queues a handler for the next modal
 * dialog and then triggers the menu item, which returns once the handler has closed the dialog.
 * Several commands are run once cancelled and once confirmed, and the document's data and the
 * window's modified flag show that only the confirmed run took effect.
 */
#include "DialogFixture.h"
#include "Formats/IOManager.h"
#include "Formats/MultiImageIO.h"
#include "MainWindow/FormAuthor.h"
#include "MainWindow/FormDelete.h"
#include "MainWindow/FormFrameRate.h"
#include "MainWindow/FormHotSpot.h"
#include "MainWindow/FormNewCursor.h"
#include "MainWindow/FormNewIcon.h"
#include "MainWindow/FormSnapshot.h"
#include "MainWindow/FormTest.h"
#include "MainWindow/FormToolbarTranspCol.h"
#include "MainWindow/MainMenus.h"
#include "MainWindowFixture.h"
#include "Model/GDIUtils.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTToolbar.h"
#include "Platform/PngCodec.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"
#include "Tools/ToolHotSpot.h"
#include "Tools/ToolManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIList.h"
#include "Workspace/NumericEdit.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace velto {
namespace {

// Looks only at the direct entries of Actions and drops the & that marks a mnemonic, so "&Image"
// matches "Image". Returns null when no entry with that title opens a menu.
QMenu* SubMenu(const QList<QAction*>& Actions, const QString& Title)
{
    for (QAction* action : Actions)
        if (action->menu() && action->text().remove('&') == Title)
            return action->menu();
    return nullptr;
}

// Clicks 4 pixels from the left edge at half height, which lands on the indicator of a radio
// button even if the widget is wider than its text.
void Click(QWidget* Widget)
{
    ASSERT_NE(Widget, nullptr);
    QTest::mouseClick(Widget, Qt::LeftButton, {}, QPoint(4, Widget->height() / 2));
}

// Clicks the middle of list item Index.
void ClickItem(TGDIList& List, int Index)
{
    // The click goes to the list's inner image, so the position is in that widget's coordinates;
    // 20 pixels right and down moves it off the item's corner.
    const TPoint at = List.GetPosition(Index, true);
    QTest::mouseClick(List.InnerImage(), Qt::LeftButton, {}, QPoint(at.X + 20, at.Y + 20));
}

void TypeInto(QLineEdit* Box, const QString& Text)
{
    Box->setFocus();
    // With the old text selected, the first key replaces it instead of adding to it.
    Box->selectAll();
    QTest::keyClicks(Box, Text);
}

// Opens documents as a user would and runs the Image menu's frame commands on them, the
// real dialogs answering.
class FrameDialogsFromTheImageMenu : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterDocumentFormats();
        FFolder = test::NewTempFolder();
    }

    // Opens the document and answers every question of the road with its first choice.
    TfrmCanvas* Open(const QString& Path)
    {
        // Order matters: the manager is tested before it is used, and the selected window is asked
        // for only after the file was processed. Any failure gives null, which the tests check.
        if (!IOMngr || !IOMngr->ProcessFile(Path) || !WinMngr->Selected())
            return nullptr;
        QCoreApplication::processEvents();
        return WinMngr->Selected();
    }
    TfrmCanvas* OpenIcon()
    {
        const QString path = FFolder + "/icon.ico";
        EXPECT_TRUE(test::WriteAll(path, test::MakeIconFile(false, {{test::MakeBitmapImage(16, 1), 16, 16, 1, 32},
                                                                    {test::MakeBitmapImage(32, 2), 32, 32, 1, 32}})));
        return Open(path);
    }
    TfrmCanvas* OpenCursor()
    {
        const QString path = FFolder + "/cursor.cur";
        // In a cursor file the two directory fields that hold planes and bit depth in an icon hold
        // the hot spot instead, here 5 and 7.
        EXPECT_TRUE(test::WriteAll(path, test::MakeIconFile(true, {{test::MakeBitmapImage(32, 3), 32, 32, 5, 7}})));
        return Open(path);
    }
    TfrmCanvas* OpenAni()
    {
        const QString path = FFolder + "/anim.ani";
        TVTAni ani;
        // Animated cursors store rates in sixtieths of a second, and these are whole ones (6, 15
        // and 90), so the file does not round them.
        for (const double rate : {0.1, 0.25, 1.5}) {
            const int index = ani.AddNewImage(32, 32, bc32Bits);
            dynamic_cast<TVTImageAni*>(ani.GetImage(index))->SetFrameRate(rate);
        }
        EXPECT_TRUE(ani.SaveToFile(path));
        return Open(path);
    }
    TfrmCanvas* OpenStrip()
    {
        const QString path = FFolder + "/strip.png";
        QByteArray png;
        EXPECT_TRUE(TPngCodec::Encode(test::RandomBitmap(48, 16, 5), png));
        EXPECT_TRUE(test::WriteAll(path, png));
        // Set before opening, so that the picture is opened as an image strip; the transparent
        // colour test needs a TVTToolbar.
        Setting->OpenToolbarAction = TToolbarAction::taOpenToolabar;
        return Open(path);
    }

    // Triggers the command's item under Image, or under Image > SubMenu.
    void FromImageMenu(const char* Name, const QString& Sub = {})
    {
        // Enabled states are refreshed first, since the open document may have changed since the
        // last update.
        FWindow->Catalogue().UpdateAll();
        QMenu* menu = SubMenu(FWindow->Menus().MenuBar->actions(), "Image");
        ASSERT_NE(menu, nullptr);
        if (!Sub.isEmpty()) {
            menu = SubMenu(menu->actions(), Sub);
            ASSERT_NE(menu, nullptr) << Sub.toStdString();
        }
        for (QAction* action : menu->actions())
            if (action->objectName() == Name) {
                // Triggering a disabled QAction does nothing, so this check turns a silent no-op
                // into a failure.
                ASSERT_TRUE(action->isEnabled()) << Name;
                // A command that opens a modal dialog comes back here only after the dialog
                // closes, so handlers must be queued before this method is called and may capture
                // the test's locals by reference.
                action->trigger();
                return;
            }
        ADD_FAILURE() << Name << " is not in its menu";
    }

    QString FFolder;
};

TEST_F(FrameDialogsFromTheImageMenu, AddNewImageOffersTheIconsFramesAndAddsTheChosenSize)
{
    Start();
    TfrmCanvas* wnd = OpenIcon();
    ASSERT_NE(wnd, nullptr);
    QStringList listed;
    int selected = -1;
    test::WhenModal([&](QWidget* modal) {
        auto* form = qobject_cast<TfrmNewIcon*>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), "New Icon Image");
        EXPECT_FALSE(form->grpType->isVisible());
        for (int i = 0; i < form->lstImages->GetCount(); ++i)
            listed << form->lstImages->GetItem(i)->GetText();
        selected = form->SelectedImage();
        Click(form->findChild<QRadioButton*>("rb48"));
        Click(form->btnOK);
    });
    FromImageMenu("actNew");
    // An opened icon shows its largest frame first.
    EXPECT_EQ(listed, QStringList({"32x32 - 32", "16x16 - 32"}));
    EXPECT_EQ(selected, 0);
    TVTMultiImage& doc = *wnd->GetImage();
    ASSERT_EQ(doc.GetImageCount(), 3);
    EXPECT_EQ(doc.Selected()->GetWidth(), 48);
    EXPECT_EQ(doc.Selected()->FDataType, bc32Bits);
    EXPECT_TRUE(wnd->GetModified());

    // Cancel adds nothing.
    test::WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    FromImageMenu("actNew");
    EXPECT_EQ(doc.GetImageCount(), 3);
}

TEST_F(FrameDialogsFromTheImageMenu, ImportImageAsksForAPictureAndTheFormatWithBothGroupsHidden)
{
    Start();
    TfrmCanvas* wnd = OpenCursor();
    ASSERT_NE(wnd, nullptr);
    const QString picture = FFolder + "/picture.png";
    QByteArray png;
    ASSERT_TRUE(TPngCodec::Encode(test::RandomBitmap(40, 30, 9), png));
    ASSERT_TRUE(test::WriteAll(picture, png));
    // The file dialog's answer is queued before the command runs; the format dialog that follows
    // is handled below.
    FDialogs.AnswerFile(TFileAnswer{{picture}, 1});
    bool hidden = false;
    test::WhenModal([&](QWidget* modal) {
        auto* form = qobject_cast<TfrmNewCursor*>(modal);
        ASSERT_NE(form, nullptr);
        hidden = !form->grpType->isVisible() && !form->grpImages->isVisible();
        Click(form->findChild<QRadioButton*>("rb48"));
        Click(form->btnOK);
    });
    FromImageMenu("actImportImage");
    ASSERT_EQ(FDialogs.FileRequests.size(), 1u);
    EXPECT_TRUE(hidden);
    TVTMultiImage& doc = *wnd->GetImage();
    ASSERT_EQ(doc.GetImageCount(), 2);
    // The picture is 40 x 30, so a width of 48 comes from the chosen format and not from the
    // picture.
    EXPECT_EQ(doc.Selected()->GetWidth(), 48);
    EXPECT_FALSE(TGDIBitmap::IsEmpty(doc.Selected()->FBitmap));
    EXPECT_TRUE(wnd->GetModified());
}

TEST_F(FrameDialogsFromTheImageMenu, DeleteImagesRemovesTheTickedFramesOnlyOnDelete)
{
    Start();
    TfrmCanvas* wnd = OpenIcon();
    ASSERT_NE(wnd, nullptr);
    test::WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TfrmDelete*>(modal);
        ASSERT_NE(form, nullptr);
        // Lets the dialog lay out its list, so that the item position used for the click is valid.
        QCoreApplication::processEvents();
        ClickItem(*form->lstFrames, 1);
        Click(form->btnCancel);
    });
    FromImageMenu("actDelMore");
    EXPECT_EQ(wnd->GetImage()->GetImageCount(), 2);
    EXPECT_FALSE(wnd->GetModified());

    QString caption;
    test::WhenModal([&](QWidget* modal) {
        auto* form = qobject_cast<TfrmDelete*>(modal);
        ASSERT_NE(form, nullptr);
        QCoreApplication::processEvents();
        caption = form->lstFrames->GetItem(1)->GetText();
        ClickItem(*form->lstFrames, 1);
        Click(form->btnOK);
    });
    FromImageMenu("actDelMore");
    EXPECT_EQ(caption, "Image 1:  \n16x16 - 32");
    ASSERT_EQ(wnd->GetImage()->GetImageCount(), 1);
    // The icon lists its 32 frame first, so ticking item 1 removed the 16 one and the 32 one
    // stays.
    EXPECT_EQ(wnd->GetImage()->GetImage(0)->GetWidth(), 32);
    EXPECT_TRUE(wnd->GetModified());
    // The deletion was confirmed first.
    ASSERT_FALSE(FDialogs.Messages.empty());
    EXPECT_EQ(FDialogs.Messages.back().DlgType, TMsgDlgType::mtConfirmation);
}

TEST_F(FrameDialogsFromTheImageMenu, HotSpotStoresOnOkAndFindHotSpotHandsOverToTheTool)
{
    Start();
    TfrmCanvas* wnd = OpenCursor();
    ASSERT_NE(wnd, nullptr);
    auto* frame = dynamic_cast<TVTImageCursor*>(wnd->GetImage()->Selected());
    ASSERT_NE(frame, nullptr);
    test::WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TfrmHotSpot*>(modal);
        ASSERT_NE(form, nullptr);
        // Whatever this button changes in the dialog, Cancel must leave the frame's 5, 7 alone.
        Click(form->findChild<QToolButton*>("PngSpeedButton5"));
        Click(form->btnCancel);
    });
    FromImageMenu("actHotSpot", "Cursor");
    EXPECT_EQ(QPoint(frame->FHotSpotX, frame->FHotSpotY), QPoint(5, 7));
    EXPECT_FALSE(wnd->GetModified());

    QPoint shown;
    test::WhenModal([&](QWidget* modal) {
        auto* form = qobject_cast<TfrmHotSpot*>(modal);
        ASSERT_NE(form, nullptr);
        shown = QPoint(form->edtX->GetInteger(), form->edtY->GetInteger());
        // This button puts the hot spot in the far corner, 31, 31 in a 32 x 32 frame, and Return
        // in the edit box confirms the dialog.
        Click(form->findChild<QToolButton*>("PngSpeedButton9"));
        QTest::keyClick(form->edtX, Qt::Key_Return);
    });
    FromImageMenu("actHotSpot", "Cursor");
    EXPECT_EQ(shown, QPoint(5, 7));
    EXPECT_EQ(QPoint(frame->FHotSpotX, frame->FHotSpotY), QPoint(31, 31));
    EXPECT_TRUE(wnd->GetModified());

    // Clearing the flag left by the step before lets the last check show that handing over to the
    // tool changes nothing.
    wnd->SetModified(false);
    test::WhenModal([](QWidget* modal) { Click(qobject_cast<TfrmHotSpot*>(modal)->btnHotSpot); });
    FromImageMenu("actHotSpot", "Cursor");
    ASSERT_NE(ToolMngr, nullptr);
    EXPECT_NE(dynamic_cast<TToolHotSpot*>(ToolMngr->Tool()), nullptr);
    EXPECT_EQ(QPoint(frame->FHotSpotX, frame->FHotSpotY), QPoint(31, 31));
    EXPECT_FALSE(wnd->GetModified());
}

TEST_F(FrameDialogsFromTheImageMenu, TestCursorTriesTheCursorFromAFileThatIsGoneAfterwards)
{
    Start();
    ASSERT_NE(OpenCursor(), nullptr);
    const QDir temp(TPathUtilities::GetTempPath());
    const QStringList pattern{"test*.cur"};
    QStringList during;
    QPoint hotSpot;
    test::WhenModal([&](QWidget* modal) {
        auto* form = qobject_cast<TfrmTest*>(modal);
        ASSERT_NE(form, nullptr);
        // The file is listed while the dialog is open and again after it has closed, so the test
        // sees it exist and then disappear. Both counts assume no other test*.cur in the temporary
        // folder.
        during = temp.entryList(pattern, QDir::Files);
        hotSpot = form->Image1->cursor().hotSpot();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    FromImageMenu("actTestCursor", "Cursor");
    EXPECT_EQ(during.size(), 1);
    EXPECT_EQ(hotSpot, QPoint(5, 7));
    EXPECT_TRUE(temp.entryList(pattern, QDir::Files).isEmpty());
}

TEST_F(FrameDialogsFromTheImageMenu, AuthorAndFrameRateChangeTheAnimatedCursorOnlyOnOk)
{
    Start();
    TfrmCanvas* wnd = OpenAni();
    ASSERT_NE(wnd, nullptr);
    auto* ani = dynamic_cast<TVTAni*>(wnd->GetImage());
    ASSERT_NE(ani, nullptr);
    test::WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TfrmAuthor*>(modal);
        ASSERT_NE(form, nullptr);
        TypeInto(form->edtName, "Lost");
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    FromImageMenu("actAuthor", "Animation");
    // OpenAni sets no name, so an empty one shows that the typed text was dropped with the dialog.
    EXPECT_TRUE(ani->FName.isEmpty());
    EXPECT_FALSE(wnd->GetModified());

    test::WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TfrmAuthor*>(modal);
        ASSERT_NE(form, nullptr);
        TypeInto(form->edtName, "Spinner");
        TypeInto(form->edtAuthor, "Ann");
        QTest::keyClick(form->edtAuthor, Qt::Key_Return);
    });
    FromImageMenu("actAuthor", "Animation");
    EXPECT_EQ(ani->FName, "Spinner");
    EXPECT_EQ(ani->FArtist, "Ann");
    EXPECT_TRUE(wnd->GetModified());

    wnd->SetModified(false);
    test::WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TfrmFrameRate*>(modal);
        ASSERT_NE(form, nullptr);
        QCoreApplication::processEvents();
        // The button makes the typed rate apply to all three frames, as the confirmed run below
        // shows.
        Click(form->btnAll);
        TypeInto(form->edtRate, "0.5");
        Click(form->btnCancel);
    });
    FromImageMenu("actFrameRate", "Animation");
    // Frame 2 was saved with 1.5 and would read 0.5 if Cancel had let the edit through.
    EXPECT_DOUBLE_EQ(dynamic_cast<TVTImageAni*>(ani->GetImage(2))->GetFrameRate(), 1.5);
    EXPECT_FALSE(wnd->GetModified());

    test::WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TfrmFrameRate*>(modal);
        ASSERT_NE(form, nullptr);
        QCoreApplication::processEvents();
        Click(form->btnAll);
        TypeInto(form->edtRate, "0.5");
        Click(form->btnOK);
    });
    FromImageMenu("actFrameRate", "Animation");
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(dynamic_cast<TVTImageAni*>(ani->GetImage(i))->GetFrameRate(), 0.5) << i;
    EXPECT_TRUE(wnd->GetModified());
}

TEST_F(FrameDialogsFromTheImageMenu, TransparentColorIsStoredOnOkOnly)
{
    Start();
    TfrmCanvas* wnd = OpenStrip();
    ASSERT_NE(wnd, nullptr);
    auto* strip = dynamic_cast<TVTToolbar*>(wnd->GetImage());
    ASSERT_NE(strip, nullptr);
    const uint32_t before = strip->FTranspColor;
    uint32_t picked = 0;
    // Cancel runs first: the stored colour must still be the one read before the loop and the
    // modified flag still clear, which would no longer hold after a confirmed run.
    for (const bool confirm : {false, true}) {
        test::WhenModal([&, confirm](QWidget* modal) {
            auto* form = qobject_cast<TfrmToobarTranspCol*>(modal);
            ASSERT_NE(form, nullptr);
            form->SetSelectedColor(0xFF123456u);
            // Read back from the dialog rather than assumed, so the check holds even if the dialog
            // settles on another colour.
            picked = form->GetSelectedColor();
            Click(confirm ? form->btnOK : form->btnCancel);
        });
        FromImageMenu("actToolbarTranspCol", "Image Strip");
        EXPECT_EQ(strip->FTranspColor, confirm ? picked : before) << confirm;
        EXPECT_EQ(wnd->GetModified(), confirm);
    }
}

TEST_F(FrameDialogsFromTheImageMenu, CreateSnapshotOpensTheSnapshotOfTheOpenDocuments)
{
    Start();
    ASSERT_NE(OpenIcon(), nullptr);
    bool shown = false;
    test::WhenModal([&](QWidget* modal) {
        auto* form = qobject_cast<TfrmSnapshot*>(modal);
        ASSERT_NE(form, nullptr);
        shown = form->isVisible();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    FromImageMenu("actSnapshot");
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace velto
