/*
 * Drags with the real pointer from a floating Explorer onto a canvas and from one window's side
 * bar to another's, and shows the icon customization dialog. SetUp writes a half transparent
 * picture, points the Explorer at its folder before the program starts and waits until the files
 * are listed. Each drag is followed by Settle, so that the drop has been handled before the
 * document is looked at.
 */
#include "Batch/Widgets/ExplorerFixture.h"
#include "Batch/Widgets/FormIconCustomization.h"
#include "Batch/Widgets/SelectionProbe.h"

#include "Model/ObserverBase.h"
#include "Model/VTIcon.h"
#include "Services/Core/Settings.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/WindowManager.h"
#include "Xvfb/XvfbSupport.h"

#include <QDockWidget>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>

using namespace velto;
using namespace velto::test;

namespace {

// A key pressed with "keydown" stays down on the server until a "keyup" for it, so calls have to
// come in pairs.
bool Key(const char* Action, const char* Name)
{
    return QProcess::execute("xdotool", {Action, Name}) == 0;
}

// The real main window under the server with the Explorer floating beside two icons.
class ExplorerDrags : public ExplorerFixture {
public:
    void SetUp() override
    {
        ExplorerFixture::SetUp();
        FFolder = NewTempFolder();
        QImage picture(16, 16, QImage::Format_ARGB32);
        // The left 8 columns are made transparent and the right 8 stay opaque, so the tests can
        // tell the halves apart by colour and by opacity.
        picture.fill(0xFFCC3300u);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 16; ++y)
                picture.setPixel(x, y, 0x00000000u);
        ASSERT_TRUE(picture.save(FFolder + "/half.png"));
        Preset("FormExplorer", "Path", FFolder);
        Start();
        FWindow->setWindowState(Qt::WindowNoState);
        FWindow->setGeometry(0, 0, 1200, 900);
        FWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
        FExplorer = ShowExplorer();
        QDockWidget* dock = FWindow->DockPanel("pnlExplorer");
        dock->setFloating(true);
        dock->setGeometry(820, 420, 360, 420);
        // Two entries: the way up and the picture. They may be listed some time after the Explorer
        // opens, hence the wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return FExplorer->Files()->GetCount() == 2; }, 10000));
        Setting->PasteAction = TResizeAction::raResize;
    }
    // Opens an icon of one frame in a single colour and lays out all the windows anew. Returns
    // null when no window could be made; without that way out Selected could name an older one.
    TfrmCanvas* OpenIcon(int Side, uint32_t Color)
    {
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(Side, Side, bc32Bits);
        doc->GetImage(0)->FBitmap.Fill(Color);
        doc->Select(0);
        if (!WinMngr->New(QString()))
            return nullptr;
        TfrmCanvas* window = WinMngr->Selected();
        window->SetImage(std::move(doc));
        window->Render(true);
        window->FillSidebar();
        // The window was selected before it had this document, so the observers are told now that
        // it is filled.
        SubjectMngr->FWindowSelected->Notify();
        int x = 0;
        // Windows are 380 wide and 390 apart, so the first covers x 0 to 379 and the second 390 to
        // 769, and neither hides the other.
        for (QMdiSubWindow* sub : FWindow->WorkSpace()->subWindowList()) {
            sub->showNormal();
            sub->setGeometry(x, 0, 380, 380);
            x += 390;
        }
        QTest::qWait(200);
        return window;
    }
    static QPoint Centre(QWidget* Widget) { return Widget->mapToGlobal(Widget->rect().center()); }
    // GetPosition gives the item's place inside the scrolled image; the 20 added lands inside the
    // item, and mapToGlobal turns it into the screen position the pointer needs.
    QPoint Thumbnail(int Index) const
    {
        const TPoint at = FExplorer->Files()->GetPosition(Index, true);
        return FExplorer->Files()->InnerImage()->mapToGlobal(QPoint(at.X + 20, at.Y + 20));
    }
    static QPoint SidebarItem(TfrmCanvas* Window)
    {
        const TPoint at = Window->SideBar->GetPosition(0, true);
        return Window->SideBar->InnerImage()->mapToGlobal(QPoint(at.X + 10, at.Y + 10));
    }
    static void Settle() { QTest::qWait(300); }

    QString FFolder;
    // Not owned here; set in SetUp once the main window is up.
    TfrmExplorer* FExplorer = nullptr;
};

} // namespace

TEST_F(ExplorerDrags, AThumbnailFloatsOnACanvasAndWithCtrlBecomesTheMask)
{
    TfrmCanvas* window = OpenIcon(32, 0xFF00FF00u);
    ASSERT_NE(window, nullptr);
    // The picture, not the way up.
    const int index = FExplorer->Files()->GetItem(0)->GetText() == ".." ? 1 : 0;
    ASSERT_TRUE(xvfb::DragPointer(Thumbnail(index), Centre(window->imgCanvas->Image())));
    Settle();
    ASSERT_TRUE(HasFloating(*window));
    // The picture keeps its 16 x 16 size and floats at the top left, although it was dropped on
    // the middle of the canvas.
    EXPECT_EQ(FloatingRect(*window), (TGPRect{0, 0, 16, 16}));
    // Column 12 lies in the opaque right half, which starts at 8.
    EXPECT_EQ(Floating(*window).GetPixel(12, 4), 0xFFCC3300u);
    EXPECT_FALSE(xvfb::SaveScreenshot("explorer-drop-floating").isEmpty());

    ASSERT_TRUE(Key("keydown", "ctrl"));
    const bool dragged = xvfb::DragPointer(Thumbnail(index), Centre(window->imgCanvas->Image()));
    // Ctrl is released before the drag's result is asserted, as a failing ASSERT in between would
    // leave the key down for the tests that follow.
    ASSERT_TRUE(Key("keyup", "ctrl"));
    ASSERT_TRUE(dragged);
    Settle();
    EXPECT_FALSE(HasFloating(*window));
    ASSERT_TRUE(HasMask(*window));
    // The picture's opacity, as loading it for the mask lays it into the frame: the
    // opaque right half selects.
    const TGPBitmap mask = Mask(*window);
    // The opaque half starts at the middle of the picture and so at the middle of the 32 pixel
    // frame, x = 16: 20 lies inside it and 12 outside.
    EXPECT_EQ(mask.GetPixel(20, 16) & 0xFFu, 0xFFu);
    EXPECT_EQ(mask.GetPixel(12, 16) & 0xFFu, 0u);
    EXPECT_FALSE(xvfb::SaveScreenshot("explorer-drop-mask").isEmpty());
}

TEST_F(ExplorerDrags, ASideBarFrameDroppedOnAnotherWindowsSideBarIsAdded)
{
    TfrmCanvas* source = OpenIcon(48, 0xFFAA5500u);
    TfrmCanvas* target = OpenIcon(32, 0xFF112233u);
    ASSERT_NE(target, nullptr);
    // Opening the target left it selected, so the source is selected again before the drag starts
    // from it.
    WinMngr->Select(source);
    Settle();
    ASSERT_TRUE(xvfb::DragPointer(SidebarItem(source), Centre(target->SideBar->InnerImage())));
    Settle();
    EXPECT_FALSE(xvfb::SaveScreenshot("explorer-sidebar-drop").isEmpty());
    ASSERT_EQ(target->GetImage()->GetImageCount(), 2);
    // The sizes differ on purpose: 48 shows that the selected frame is the added one and that it
    // was not scaled to 32.
    EXPECT_EQ(target->GetImage()->Selected()->GetWidth(), 48);
}

TEST_F(ExplorerDrags, TheCustomizationDialogIsShownOverTheMainWindow)
{
    std::unique_ptr<TfrmIconCustomization> dialog(CreateForm<TfrmIconCustomization>());
    dialog->SetFolder(FFolder);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    Settle();
    EXPECT_TRUE(dialog->btnCustomize->isEnabled());
    EXPECT_FALSE(xvfb::SaveScreenshot("icon-customization").isEmpty());
    // The same dialog is then given a folder that does not exist, and its look is kept in a second
    // screenshot.
    dialog->SetFolder(FFolder + "/missing");
    Settle();
    EXPECT_FALSE(xvfb::SaveScreenshot("icon-customization-missing").isEmpty());
}
