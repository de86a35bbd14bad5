/*
 * Checks how the status bar's panels show pointer notifications as text, with a picture beside it.
 * A test fills the shared coordinate subject and calls Notify; the manager then rewrites the
 * panels from the subject and from what the active tool says it supports. The workspace fixture
 * supplies subject and tool, so no editor window is needed.
 */
#include "MainWindow/StatusBarManager.h"

#include "Model/ObserverBase.h"
#include "Services/Widgets/ThemeManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/WorkspaceFakes.h"

#include <QApplication>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace velto {

namespace {

// A square list picture of one colour; the status pictures are told apart by it.
QImage Square(QRgb Colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Colour);
    return image;
}

// Gives the 16 pictures different colours: index 0 is (0, 255, 128) and index 15 is (150, 105,
// 128). Beyond index 25 the parts would leave 0 to 255.
QRgb ListColour(int Index)
{
    return qRgb(10 * Index, 255 - 10 * Index, 128);
}

class StatusBarManagerTest : public ::testing::Test {
protected:
    StatusBarManagerTest()
    {
        for (int i = 0; i < 16; ++i)
            Images.Add(Square(ListColour(i)));
        Manager.SetBar(&Bar);
        Manager.SetImages(&Images);
        Bar.resize(400, 24);
        // Grabbing a panel needs the sizes that the shown bar's layout gives it.
        Bar.show();
    }
    QStringList Texts() const { return {Manager.Panel(0)->Text(), Manager.Panel(1)->Text(), Manager.Panel(2)->Text()}; }
    TCoordinateChangedSubject& Subject() const { return *SubjectMngr->FCoordinateChanged; }

    // Members are destroyed in reverse order, so the manager goes before the workspace, pictures
    // and bar it was given by pointer.
    test::WorkspaceFixture Workspace;
    TPngImageList Images{16, 16, false};
    QStatusBar Bar;
    TStatusBarManager Manager;
};

} // namespace

TEST_F(StatusBarManagerTest, ThePanelsFollowThePointerAndTheToolsGesture)
{
    const struct {
        const char* Name;
        bool Down, Anchor, Width, OutOfScope;
        QStringList Texts;
    } rows[] = {
        {"moving without a button", false, true, true, false, {"12, 7", "", ""}},
        {"dragging a selection or shape", true, true, true, false, {"12, 7", "3, 4", "10 x 4"}},
        {"dragging a tool with an anchor only", true, true, false, false, {"12, 7", "3, 4", ""}},
        {"dragging a tool with neither", true, false, false, false, {"12, 7", "", ""}},
        {"leaving the image", true, true, true, true, {"", "", ""}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Workspace.Tool.FHasAnchor = row.Anchor;
        Workspace.Tool.FHasWidth = row.Width;
        TCoordinateChangedSubject& subject = Subject();
        // The texts take the values as given: the size reads 10 x 4 although 12 - 3 would be 9.
        subject.FStart = {3, 4};
        subject.FStop = {12, 7};
        subject.FSize = {10, 4};
        subject.FIsMouseDown = row.Down;
        subject.FOutOfScope = row.OutOfScope;
        subject.Notify();
        EXPECT_EQ(Texts(), row.Texts);
    }
    // Without a tool only the position shows.
    Workspace.ToolManager.Active = nullptr;
    Subject().FOutOfScope = false;
    Subject().FIsMouseDown = true;
    Subject().Notify();
    EXPECT_EQ(Texts(), (QStringList{"12, 7", "", ""}));
}

TEST_F(StatusBarManagerTest, EachPanelShowsItsPictureBesideItsText)
{
    Subject().FStop = {1, 2};
    Subject().Notify();
    for (int i = 0; i < 3; ++i) {
        TStatusPanel* panel = Manager.Panel(i);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->width(), TStatusBarManager::PanelWidths[i]);
        const QImage shot = panel->grab().toImage();
        // The picture's top is two pixels down, at the panel's left.
        EXPECT_EQ(shot.pixel(0, 2), ListColour(TStatusBarManager::FirstImage + i)) << i;
        // The row above the picture must have another colour, which pins the offset to exactly two
        // pixels.
        EXPECT_NE(shot.pixel(0, 1), ListColour(TStatusBarManager::FirstImage + i)) << i;
    }
    // The fourth panel stays empty; without pictures the panels draw nothing.
    EXPECT_EQ(Manager.Panel(3)->width(), 50);
    Manager.SetImages(nullptr);
    const QImage bare = Manager.Panel(0)->grab().toImage();
    // The point lies well inside the place of the 16 x 16 picture, so a picture still drawn would
    // be found.
    EXPECT_NE(bare.pixel(4, 6), ListColour(TStatusBarManager::FirstImage));
}

} // namespace velto
