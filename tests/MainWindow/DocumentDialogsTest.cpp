/*
 * Drives the dialogs behind File > New and the tool bar's New drop-down, then checks the document
 * that each one leaves selected. A test starts the main window, arms a handler with
 * test::WhenModal and triggers the menu command; the handler clicks the choices and closes the
 * dialog while the trigger is still running. The handler must therefore be armed before the
 * trigger, and the window manager is read after it. Documents are checked for type, frame size,
 * colour depth, preferred extension and a single undo step that carries the command's key.
 */
#include "DialogFixture.h"
#include "Formats/MultiImageIO.h"
#include "MainWindow/FormNewCursor.h"
#include "MainWindow/FormNewIcon.h"
#include "MainWindow/FormNewImage.h"
#include "MainWindow/FormNewToolbar.h"
#include "MainWindow/MainMenus.h"
#include "MainWindowFixture.h"
#include "Model/History.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTToolbar.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace velto {
namespace {

using DocumentDialogsInTheMainWindow = test::MainWindowFixture;

// Drops the mnemonic ampersands before comparing, so "&File" is found as "File". It looks at this
// one list only, which is why callers go down level by level, and it gives null when no submenu
// has the title.
QMenu* SubMenu(const QList<QAction*>& Actions, const QString& Title)
{
    for (QAction* action : Actions)
        if (action->menu() && action->text().remove('&') == Title)
            return action->menu();
    return nullptr;
}

// Triggers the command's item under File > New.
void FromFileNew(TfrmMain& Main, const char* Name)
{
    // A failed ASSERT_ in a helper returns from the helper alone. The calling test goes on, so it
    // still has to check for itself that a document was opened.
    QMenu* file = SubMenu(Main.Menus().MenuBar->actions(), "File");
    ASSERT_NE(file, nullptr);
    QMenu* fresh = SubMenu(file->actions(), "New");
    ASSERT_NE(fresh, nullptr);
    // The item is matched by object name and not by caption, so a changed or translated caption
    // does not break the search.
    for (QAction* action : fresh->actions())
        if (action->objectName() == Name) {
            action->trigger();
            return;
        }
    ADD_FAILURE() << Name << " is not under File > New";
}

// Triggers the command's item of the tool bar's New drop-down.
void FromNewDropDown(TfrmMain& Main, const char* Name)
{
    ASSERT_NE(Main.Menus().NewButton, nullptr);
    // The button has to open the very menu that is searched below; otherwise the trigger would
    // prove nothing about the tool bar.
    ASSERT_EQ(Main.Menus().NewButton->menu(), Main.Menus().NewDropDown);
    for (QAction* action : Main.Menus().NewDropDown->actions())
        if (action->objectName() == Name) {
            action->trigger();
            return;
        }
    ADD_FAILURE() << Name << " is not in the New drop-down";
}

void Click(QWidget* Modal, const char* Name)
{
    ASSERT_NE(Modal, nullptr);
    // QAbstractButton covers both the radio buttons and the push buttons, so one helper makes the
    // choices and also closes the dialog.
    auto* button = Modal->findChild<QAbstractButton*>(QString::fromLatin1(Name));
    ASSERT_NE(button, nullptr) << Name;
    // Clicks 4 pixels from the left edge at half height. A radio button reacts only over its
    // indicator and label, and the centre of a wide one with a short label can lie outside both.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
}

// The key of the document's one undo step; empty unless there is exactly one.
QString StepKey(TVTMultiImage& Doc)
{
    THistory* history = Doc.GetHistory();
    if (!history || history->GetCount() != 1)
        return {};
    // Joins section and key, so "frmMain" and "actNewIcon" give "frmMain/actNewIcon". One
    // comparison in a test then covers the number of steps as well as the key.
    return history->GetItem(0)->FSection + "/" + history->GetItem(0)->FKey;
}

TEST_F(DocumentDialogsInTheMainWindow, NewIconOpensTheChosenFrameWithOneStep)
{
    Start();
    // An ASSERT_ that fails in the handler leaves only the lambda. The flag stays false in that
    // case, and also when no dialog appears, so the test stops before it reads a document.
    bool driven = false;
    test::WhenModal([&](QWidget* modal) {
        ASSERT_NE(qobject_cast<TfrmNewIcon*>(modal), nullptr);
        EXPECT_TRUE(modal->findChild<QRadioButton*>("rb20")->isChecked());
        Click(modal, "rb48");
        Click(modal, "rb8Bit");
        // Return goes to the radio button clicked last and not to a push button, so this also
        // checks that the dialog accepts the key from there.
        QTest::keyClick(modal->findChild<QRadioButton*>("rb8Bit"), Qt::Key_Return);
        driven = true;
    });
    FromFileNew(*FWindow, "actNewIcon");
    ASSERT_TRUE(driven);
    ASSERT_NE(WinMngr->Selected(), nullptr);
    TVTMultiImage* doc = WinMngr->Selected()->GetImage();
    ASSERT_NE(dynamic_cast<TVTIcon*>(doc), nullptr);
    ASSERT_EQ(doc->GetImageCount(), 1);
    EXPECT_EQ(doc->GetImage(0)->GetWidth(), 48);
    EXPECT_EQ(doc->GetImage(0)->GetHeight(), 48);
    EXPECT_EQ(doc->GetImage(0)->FDataType, bc8Bits);
    EXPECT_EQ(StepKey(*doc), "frmMain/actNewIcon");
}

TEST_F(DocumentDialogsInTheMainWindow, AMacintoshIconGetsTheMacintoshPaletteFromTheToolBar)
{
    Start();
    test::WhenModal([](QWidget* modal) {
        Click(modal, "rbMac");
        Click(modal, "rb32");
        Click(modal, "rb4Bit");
        Click(modal, "btnOK");
    });
    FromNewDropDown(*FWindow, "actNewIcon");
    ASSERT_NE(WinMngr->Selected(), nullptr);
    TVTMultiImage* doc = WinMngr->Selected()->GetImage();
    ASSERT_EQ(doc->GetImageCount(), 1);
    const TVTImage& frame = *doc->GetImage(0);
    EXPECT_EQ(frame.GetWidth(), 32);
    EXPECT_EQ(frame.FDataType, bc4Bits);
    EXPECT_EQ(doc->FPreferedExtension, ftMacIcon);
    ASSERT_NE(frame.FPalette, nullptr);
    // Builds the expected 4-bit palette on its own, so a frame with some other palette of the same
    // size fails the comparison.
    TVTPalette mac;
    mac.Resize(bc4Bits);
    mac.FillMac16();
    EXPECT_TRUE(frame.FPalette->IsEqual(mac));
}

TEST_F(DocumentDialogsInTheMainWindow, CancelKeepsTheChoicesForTheNextDialogAndAfterExit)
{
    Start();
    test::WhenModal([](QWidget* modal) {
        Click(modal, "rb64");
        Click(modal, "rb24Bit");
        Click(modal, "btnCancel");
    });
    FromFileNew(*FWindow, "actNewIcon");
    // Cancel must not create a document, although it does keep the choices.
    EXPECT_EQ(WinMngr->GetCount(), 0);
    bool seen = false;
    test::WhenModal([&](QWidget* modal) {
        seen = modal->findChild<QRadioButton*>("rb64")->isChecked() &&
               modal->findChild<QRadioButton*>("rb24Bit")->isChecked();
        Click(modal, "btnCancel");
    });
    // The second dialog is opened from the other menu, which shows that both ways in share the
    // remembered choices.
    FromNewDropDown(*FWindow, "actNewIcon");
    EXPECT_TRUE(seen);
    // Destroys the main window first, because the stored values are to be checked as they stand
    // after exit.
    FWindow.reset();
    // Size holds a code for the choice, 4 for rb64, while BitCount holds the depth itself, 24 for
    // rb24Bit.
    EXPECT_EQ(test::DialogFixture::Stored("frmNewIcon", "Size"), "4");
    EXPECT_EQ(test::DialogFixture::Stored("frmNewIcon", "BitCount"), "24");
}

TEST_F(DocumentDialogsInTheMainWindow, NewCursorOpensAStaticCursorAndAnAnimatedOne)
{
    Start();
    test::WhenModal([](QWidget* modal) {
        ASSERT_NE(qobject_cast<TfrmNewCursor*>(modal), nullptr);
        // Return with nothing clicked takes the dialog's defaults: a static cursor, 32 pixels
        // wide, at 32 bits.
        QTest::keyClick(modal, Qt::Key_Return);
    });
    FromFileNew(*FWindow, "actNewCursor");
    ASSERT_NE(WinMngr->Selected(), nullptr);
    TVTMultiImage* cursor = WinMngr->Selected()->GetImage();
    ASSERT_NE(dynamic_cast<TVTCursor*>(cursor), nullptr);
    EXPECT_EQ(cursor->GetImage(0)->GetWidth(), 32);
    EXPECT_EQ(cursor->GetImage(0)->FDataType, bc32Bits);
    EXPECT_EQ(StepKey(*cursor), "frmMain/actNewCursor");
    test::WhenModal([](QWidget* modal) {
        Click(modal, "rbAni");
        Click(modal, "rb16");
        Click(modal, "btnOK");
    });
    FromNewDropDown(*FWindow, "actNewCursor");
    // The new document must have taken over the selection. The first cursor is 32 pixels wide and
    // would fail the check for 16.
    TVTMultiImage* ani = WinMngr->Selected()->GetImage();
    ASSERT_NE(dynamic_cast<TVTAni*>(ani), nullptr);
    EXPECT_EQ(ani->GetImage(0)->GetWidth(), 16);
}

TEST_F(DocumentDialogsInTheMainWindow, NewImageClearsLayerOneWithTheBackground)
{
    // A layered image's undo step is a layered file.
    RegisterDocumentFormats();
    Start();
    // Colours are 0xAARRGGBB. The transparent background is white with alpha 0, so transparent
    // black, 0x00000000, would count as wrong.
    const std::pair<const char*, uint32_t> backgrounds[] = {{"rbTrans", 0x00FFFFFFu}, {"rbWhite", 0xFFFFFFFFu}};
    for (const auto& [button, colour] : backgrounds) {
        // The init-capture copies the pointer because C++17 does not let a lambda capture a
        // structured binding by name.
        test::WhenModal([button = button](QWidget* modal) {
            ASSERT_NE(qobject_cast<TfrmNewImage*>(modal), nullptr);
            EXPECT_EQ(frmNewImage, modal);
            auto* sizes = modal->findChild<QComboBox*>("cmbSize");
            // Entry 1 of the size list has to give the 32 x 32 layer checked below; reordering the
            // list breaks this test.
            sizes->setCurrentIndex(1);
            Click(modal, button);
            Click(modal, "btnOK");
        });
        FromFileNew(*FWindow, "actNewImage");
        // The global points to the dialog only while it is open and must be null again once the
        // command returns.
        EXPECT_EQ(frmNewImage, nullptr);
        ASSERT_NE(WinMngr->Selected(), nullptr);
        auto* doc = dynamic_cast<TVTLayeredImage*>(WinMngr->Selected()->GetImage());
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->GetImageCount(), 1);
        auto* layer = dynamic_cast<TVTImageLayer*>(doc->GetImage(0));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->FName, "Layer 1");
        ASSERT_EQ(layer->GetWidth(), 32);
        ASSERT_EQ(layer->GetHeight(), 32);
        // Counts the wrong pixels and reports them once, instead of up to 32 * 32 = 1024 separate
        // failures.
        int others = 0;
        const QImage& pixels = layer->FBitmap.Image();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                others += pixels.pixel(x, y) != colour;
        EXPECT_EQ(others, 0) << button;
        EXPECT_EQ(StepKey(*doc), "frmMain/actNewImage");
    }
}

TEST_F(DocumentDialogsInTheMainWindow, NewStripsPreferBmpBelow32BitsAndPngAt32)
{
    Start();
    // Both rounds use the same button size and differ only in depth, so a change of preferred type
    // can come only from the depth.
    const std::pair<const char*, TFileTypes> depths[] = {{"rb8Bit", ftBmp}, {"rb32Bit", ftPng}};
    for (const auto& [depth, preferred] : depths) {
        test::WhenModal([depth = depth](QWidget* modal) {
            ASSERT_NE(qobject_cast<TfrmNewToolbar*>(modal), nullptr);
            // Here rb24 is the size in pixels; the names of the depth buttons end in "Bit".
            Click(modal, "rb24");
            Click(modal, depth);
            Click(modal, "btnOK");
        });
        FromFileNew(*FWindow, "actNewToolbar");
        ASSERT_NE(WinMngr->Selected(), nullptr);
        auto* doc = dynamic_cast<TVTToolbar*>(WinMngr->Selected()->GetImage());
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetImage(0)->GetWidth(), 24);
        EXPECT_EQ(doc->FPreferedExtension, preferred) << depth;
        EXPECT_EQ(StepKey(*doc), "frmMain/actNewToolbar");
    }
}

} // namespace
} // namespace velto
