/*
 * Drives the zoom and pan tools with synthetic mouse and key input and checks the resulting zoom
 * percentage, scroll positions, panel state and composed pixels. A test typically opens an icon
 * window, sets a known zoom, picks a tool through its palette action and sends events to the image
 * widget. The zoom is read back from the image rather than from the tool, so a check covers the
 * path from the event to the displayed result.
 */
#include "Tools/ToolZoom.h"

#include "Model/GDIUtils.h"
#include "Model/ObserverBase.h"
#include "Tools/FormToolZoom.h"
#include "Tools/ToolPan.h"
#include "ToolsFixture.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace velto {

using test::Mouse;
using test::ToolsFixture;

namespace {

class ToolZoomTest : public ::testing::Test {
protected:
    // Switches through the palette action, as a user would, instead of building a tool directly.
    // The result is null when the current tool is not a TToolZoom, and the pointer is borrowed
    // from the tool manager.
    TToolZoom* SelectZoom()
    {
        Fixture.Palette->actZoom->trigger();
        return dynamic_cast<TToolZoom*>(Fixture.Tools->Tool());
    }
    static int ZoomOf(TfrmCanvas* Window) { return Window->imgCanvas->Image()->GetZoom(); }
    // Mouse points in these tests are relative to this widget, not to the window around it.
    static QWidget* Canvas(TfrmCanvas* Window) { return Window->imgCanvas->Image(); }

    // GoogleTest makes a new test object for each test, so each one starts with new managers and
    // panels.
    ToolsFixture Fixture;
};

// Records whether the window drew its selection outline while the zoom changed.
class OutlineRecorder : public IObserver {
public:
    // Recording starts here, so earlier zoom changes leave no entry. The recorder is a local of
    // the test body and therefore detaches before the fixture is destroyed.
    explicit OutlineRecorder(TfrmCanvas* Window) : FWindow(Window) { SubjectMngr->FZoomChanged->Attach(this); }
    ~OutlineRecorder() override { SubjectMngr->FZoomChanged->Detach(this); }
    // Samples the flag during the notification, because a read after the change would see it
    // switched on again.
    void UpdateObserver(TSubject*) override { Seen.push_back(FWindow->GetDrawSelection()); }
    std::vector<bool> Seen;

private:
    TfrmCanvas* FWindow;
};

} // namespace

TEST_F(ToolZoomTest, ClicksStepTheZoomAndADragOfTenPixelsZoomsToTheRectangle)
{
    TfrmCanvas* window = Fixture.OpenIcon(256, 256);
    window->Zoom().SetZoom(100);
    ASSERT_NE(SelectZoom(), nullptr);
    Mouse mouse(Canvas(window));
    mouse.Enter();
    // Equal end points make a click: the left button steps from 100 to 200, the right one back to
    // 100.
    mouse.Drag({40, 40}, {40, 40});
    EXPECT_EQ(ZoomOf(window), 200);
    mouse.Drag({40, 40}, {40, 40}, Qt::RightButton);
    EXPECT_EQ(ZoomOf(window), 100);
    mouse.Drag({40, 40}, {49, 49});
    EXPECT_EQ(ZoomOf(window), 200) << "a 9 x 9 drag is a click at the release point";

    window->Zoom().SetZoom(100);
    const IZoomView& view = *window->Zoom().GetImage();
    // The zoom that fits a 10 x 2 rectangle is set by the tighter side, capped at 10000 and cut
    // down to whole hundreds. With a client height of 155 as the tighter side, 155 / 2 = 77.5
    // gives 7750 and then 7700.
    const double fit = std::min(view.GetClientWidth() / 10.0, view.GetClientHeight() / 2.0);
    const int expected = std::min(10000, int(std::nearbyint(fit * 100))) / 100 * 100;
    // One side of ten pixels is enough to make it a rectangle, even though the other is only two.
    mouse.Drag({40, 40}, {50, 42});
    EXPECT_EQ(ZoomOf(window), expected) << "a 10 x 2 drag zooms to its rectangle";

    // 2 is the lower end of the range, so a step down leaves it unchanged.
    window->Zoom().SetZoom(2);
    mouse.Drag({1, 1}, {1, 1}, Qt::RightButton);
    EXPECT_EQ(ZoomOf(window), 2);
    EXPECT_EQ(HistoryMngr->GetCount(), 0) << "zooming records nothing";
}

TEST_F(ToolZoomTest, TheBandIsInvertedInTheBackBufferAndRestoredAfter)
{
    TfrmCanvas* window = Fixture.OpenIcon(64, 64, 0xFF336699u);
    window->Zoom().SetZoom(400);
    TToolZoom* zoom = SelectZoom();
    TGDIZoomImage* image = window->imgCanvas->Image();
    // Composes the frame at the new zoom before it is copied. The copy has to be a clone, since
    // the band is later drawn into the same back buffer.
    image->Repaint();
    const TGPBitmap before = image->ComposedFrame().Clone();
    Mouse mouse(Canvas(window));
    mouse.Enter();
    mouse.Press({10, 12});
    mouse.Move({60, 41});
    ASSERT_TRUE(zoom->IsRectZoom());
    // The band lies in view pixels: its corners are the mouse points, not divided by the zoom of
    // 400. A second clone keeps the first one intact for the comparison after Cancel.
    TGPBitmap expected = before.Clone();
    GDI::XorRect(expected, 10, 12, 60, 41);
    EXPECT_EQ(image->ComposedFrame().Image(), expected.Image());
    // Cancel arrives with the button still down, so the later release must neither step the zoom
    // nor apply the abandoned rectangle.
    zoom->Cancel();
    EXPECT_EQ(image->ComposedFrame().Image(), before.Image());
    mouse.Release({60, 41});
    EXPECT_EQ(ZoomOf(window), 400);
}

TEST_F(ToolZoomTest, TheOutlineIsOffWhileTheZoomChangesAndBackAfter)
{
    TfrmCanvas* window = Fixture.OpenIcon(64, 64);
    window->Zoom().SetZoom(100);
    TToolZoom* zoom = SelectZoom();
    OutlineRecorder recorder(window);
    Mouse mouse(Canvas(window));
    mouse.Enter();
    mouse.Drag({5, 5}, {5, 5});
    zoom->Panel()->actZoomOut->trigger();
    // Two entries for two changes, the click up to 200 and the panel's step down, so each change
    // notifies once.
    EXPECT_EQ(recorder.Seen, std::vector<bool>({false, false}));
    EXPECT_TRUE(window->GetDrawSelection());
}

TEST_F(ToolZoomTest, ThePanelShowsTheZoomAndAppliesTypedValues)
{
    TfrmToolZoom* panel = SelectZoom()->Panel();
    EXPECT_FALSE(panel->actZoomIn->isEnabled()) << "no window: nothing to zoom";
    EXPECT_FALSE(panel->cmbZoom->isEnabled());
    TfrmCanvas* window = Fixture.OpenIcon(64, 64);
    // Values below 100 need not be whole hundreds: 66 is kept as it is.
    window->Zoom().SetZoom(66);
    EXPECT_EQ(panel->cmbZoom->currentText(), "66 %");
    EXPECT_TRUE(panel->actZoomOut->isEnabled());
    EXPECT_TRUE(panel->actZoomOrig->isEnabled());
    EXPECT_TRUE(panel->actZoomFit->isEnabled());
    window->Zoom().SetZoom(10000);
    EXPECT_EQ(panel->cmbZoom->currentText(), "10000%");
    EXPECT_FALSE(panel->actZoomIn->isEnabled());
    window->Zoom().SetZoom(2);
    EXPECT_FALSE(panel->actZoomOut->isEnabled());
    EXPECT_TRUE(panel->actZoomIn->isEnabled());

    // Setting the text commits nothing until Return is pressed. 250 ends as 200, and the box then
    // shows the value applied, not the one typed.
    panel->cmbZoom->lineEdit()->setText("250");
    QTest::keyClick(panel->cmbZoom->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(ZoomOf(window), 200);
    EXPECT_EQ(panel->cmbZoom->currentText(), "200 %");
    panel->cmbZoom->lineEdit()->setText("abc");
    QTest::keyClick(panel->cmbZoom->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(ZoomOf(window), 200);
    EXPECT_EQ(panel->cmbZoom->currentText(), "200 %") << "a refused text shows the zoom again";
    panel->cmbZoom->setCurrentIndex(panel->cmbZoom->findText("800 %"));
    // In Qt, setCurrentIndex does not emit activated, which stands for a user's choice, so the
    // test emits it itself.
    panel->cmbZoom->activated(panel->cmbZoom->currentIndex());
    EXPECT_EQ(ZoomOf(window), 800);
    panel->btnZoomOrig->click();
    EXPECT_EQ(ZoomOf(window), 100);
}

TEST_F(ToolZoomTest, TheHandDragsTheViewAndStopsAtTheEnds)
{
    TfrmCanvas* window = Fixture.OpenIcon(256, 256);
    // At 800 percent the 256-pixel icon is 2048 pixels wide and high, which leaves the scroll bars
    // room to move.
    window->Zoom().SetZoom(800);
    QScrollBar* horizontal = window->imgCanvas->HorizScroll();
    QScrollBar* vertical = window->imgCanvas->VertScroll();
    horizontal->setValue(100);
    vertical->setValue(100);
    Fixture.Palette->actPan->trigger();
    ASSERT_NE(dynamic_cast<TToolPan*>(Fixture.Tools->Tool()), nullptr);
    Mouse mouse(Canvas(window));
    mouse.Enter();
    // The image follows the hand, so the scroll values move against it: 30 left gives 100 + 30 =
    // 130, 10 down gives 100 - 10 = 90.
    mouse.Drag({200, 200}, {170, 210});
    EXPECT_EQ(horizontal->value(), 130);
    EXPECT_EQ(vertical->value(), 90);
    // Both axes would pass the start, 130 - 290 = -160 and 90 - 290 = -200, and stop at 0.
    mouse.Drag({10, 10}, {300, 300});
    EXPECT_EQ(horizontal->value(), 0);
    EXPECT_EQ(vertical->value(), 0);
    mouse.Drag({300, 300}, {-100000, -100000});
    EXPECT_EQ(horizontal->value(), horizontal->maximum());
    EXPECT_EQ(vertical->value(), vertical->maximum());
    mouse.Move({0, 0});
    EXPECT_EQ(horizontal->value(), horizontal->maximum()) << "moves after the release scroll nothing";
}

} // namespace velto
