/*
 * Checks document windows under a real X server: cascading, window title, the path tooltip and the
 * change to tab mode in one test, and dragging a thumbnail between windows in the other. Both
 * build a workspace fixture, show its main window and open icons through OpenIcon. Pointer actions
 * and server properties take effect some time later, so their results are mostly polled with a
 * time limit.
 */
#include "Model/VTIcon.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDIList.h"
#include "Workspace/WindowManager.h"
#include "Workspace/WindowTabs.h"
#include "Workspace/WorkspaceFakes.h"
#include "Xvfb/XvfbSupport.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

namespace {

// Opens a window with a 32 and a 16 pixel frame. New leaves the new window selected, which is how
// it is found here. The pointer belongs to the window manager and is dead after DestroyAll.
TfrmCanvas* OpenIcon(const QString& name)
{
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(WinMngr->New(name));
    auto doc = std::make_unique<TVTIcon>();
    doc->AddNewImage(32, 32, bc32Bits);
    doc->AddNewImage(16, 16, bc32Bits);
    TfrmCanvas* wnd = WinMngr->Selected();
    wnd->SetImage(std::move(doc));
    wnd->Render(true);
    return wnd;
}

} // namespace

TEST(DocumentWindows, CascadeTooltipTitleAndTabModeOnARealServer)
{
    test::WorkspaceFixture fixture;
    QWidget* main = fixture.Main.Form();
    main->move(0, 0);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    TfrmCanvas* first = OpenIcon("/tmp/fixtures/first.ico");
    TfrmCanvas* second = OpenIcon("/tmp/fixtures/second.ico");
    QTest::qWait(200);

    // Asked of the window manager, so the test holds whatever the step comes to.
    const int step = TWindowManager::CascadeStep(*first->SubWindow());
    EXPECT_EQ(first->SubWindow()->pos(), QPoint(0, 0));
    EXPECT_EQ(second->SubWindow()->pos(), QPoint(step, step));
    // Read from the server and not from Qt, and polled because the change gets there later. Only
    // the file name of the path is expected in the title.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return xvfb::ServerProperty(*main, "_NET_WM_NAME").endsWith("\"second.ico - Velto\""); }, 5000));
    EXPECT_EQ(second->SubWindow()->windowIcon().cacheKey(), second->windowIcon().cacheKey());
    EXPECT_FALSE(xvfb::SaveScreenshot("cascade").isEmpty());

    // The pointer rests on the second window's title: its path shows 20 pixels below.
    const QRect label = second->TitleLabelRect();
    ASSERT_FALSE(label.isEmpty());
    const QPoint onTitle = second->SubWindow()->mapToGlobal(label.center());
    // Coming from 3 pixels to the left makes sure the pointer really moves; a pointer already on
    // the spot would cause no motion event.
    ASSERT_TRUE(xvfb::MovePointer(onTitle.x() - 3, onTitle.y()));
    ASSERT_TRUE(xvfb::MovePointer(onTitle.x(), onTitle.y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->CaptionHint().HintWindow() != nullptr; }, 3000));
    QLabel* hint = second->CaptionHint().HintWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hint));
    EXPECT_EQ(hint->text(), "/tmp/fixtures/second.ico");
    EXPECT_EQ(hint->frameGeometry().topLeft(), onTitle + QPoint(0, 20));
    EXPECT_FALSE(xvfb::SaveScreenshot("caption-tooltip").isEmpty());

    // A double click on the title bar switches to tab mode.
    ASSERT_TRUE(xvfb::DoubleClickPointer());
    // The double click fell where the pointer was left, on the second window's title.
    ASSERT_TRUE(QTest::qWaitFor([] { return WinMngr->GetMaximized(); }, 3000));
    QTest::qWait(200);
    ASSERT_NE(WinMngr->Tabs(), nullptr);
    EXPECT_EQ(WinMngr->Tabs()->TabCount(), 2);
    EXPECT_TRUE(WinMngr->Tabs()->isVisible());
    EXPECT_EQ(second->SubWindow()->width(), fixture.Main.WorkSpace()->viewport()->width());
    EXPECT_FALSE(xvfb::SaveScreenshot("tab-mode").isEmpty());
    WinMngr->DestroyAll();
}

TEST(DocumentWindows, AThumbnailDraggedByTheRealPointerOntoAnotherCanvas)
{
    test::WorkspaceFixture fixture;
    QWidget* main = fixture.Main.Form();
    main->move(0, 0);
    main->resize(1000, 700);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    TfrmCanvas* source = OpenIcon("/tmp/fixtures/source.ico");
    TfrmCanvas* target = OpenIcon("/tmp/fixtures/target.ico");
    for (TfrmCanvas* wnd : {source, target})
        wnd->FillSidebar();
    // Puts the windows side by side, so that neither the thumbnail nor the canvas it is dropped on
    // is covered.
    WinMngr->TileVert();
    QTest::qWait(200);
    EXPECT_FALSE(xvfb::SaveScreenshot("side-bars").isEmpty());

    QWidget* thumbnails = source->SideBar->InnerImage();
    // Index 1 is the second frame, the one of 16 pixels. The 40 added below moves the press from
    // the item's corner to its inside.
    const TPoint cell = source->SideBar->GetPosition(1, true);
    const QPoint from = thumbnails->mapToGlobal(QPoint(cell.X + 40, cell.Y + 40));
    TGDIZoomImage* canvas = target->imgCanvas->Image();
    const QPoint onto = canvas->mapToGlobal(canvas->rect().center());
    ASSERT_TRUE(xvfb::MovePointer(from.x(), from.y()));
    ASSERT_TRUE(xvfb::PressPointer());
    // Moves in ten steps so that motion arrives while the button is down. Multiplying before
    // dividing brings the last step, i = 10, exactly onto the target.
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(
            xvfb::MovePointer(from.x() + (onto.x() - from.x()) * i / 10, from.y() + (onto.y() - from.y()) * i / 10));
    ASSERT_TRUE(xvfb::ReleasePointer());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.Drag.Calls.isEmpty(); }, 3000));
    // Comparing the whole list also rules out a second call or one of another kind.
    EXPECT_EQ(fixture.Drag.Calls, QStringList({"SidebarToSelection"}));
    EXPECT_EQ(WinMngr->Selected(), target);
    WinMngr->DestroyAll();
}

} // namespace velto
