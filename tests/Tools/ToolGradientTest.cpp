/*
 * Drags the gradient tool over small canvases and checks the pixels at points where the value can
 * be calculated, or against a model built from PaintGradient and a blend object. The tool paints
 * into a working bitmap during the drag, with a guide line inverted on top of the display, and the
 * frame changes only on release. Tests therefore read three pictures: the frame, the working
 * bitmap and the composed display. Opening a window records a first history state, which undo
 * needs to return to.
 */
#include "Tools/ToolGradient.h"

#include "Model/BlendModes.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTPalette.h"
#include "Processing/GradientFill.h"
#include "Support/TestSupport.h"
#include "Tools/FormToolGradient.h"
#include "ToolsFixture.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/NumericEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace velto {

using test::Mouse;
using test::ToolsFixture;

namespace {

constexpr uint32_t White = 0xFFFFFFFFu;
constexpr uint32_t Black = 0xFF000000u;

// Reads the green channel, which stands for the pixel as long as all three channels are equal, as
// in a black to white gradient.
int GreyOf(uint32_t p)
{
    return int((p >> 8) & 0xFF);
}

class ToolGradientTest : public ::testing::Test {
protected:
    TToolGradient* SelectGradient()
    {
        Fixture.Palette->actGradient->trigger();
        return dynamic_cast<TToolGradient*>(Fixture.Tools->Tool());
    }
    TfrmCanvas* OpenBitmap(const TGPBitmap& Bitmap, TBitCount Bits = bc32Bits)
    {
        auto document = std::make_unique<TVTIcon>();
        document->AddNewImage(Bitmap.GetWidth(), Bitmap.GetHeight(), Bits);
        document->Selected()->FBitmap = Bitmap.Clone();
        TfrmCanvas* window = Fixture.Open(std::move(document));
        window->Zoom().SetZoom(100);
        // Recorded after the bitmap is in place. Undo of the first stroke goes back to this state.
        HistoryMngr->AddToHistory("frmMain", "actOpen", htImage);
        return window;
    }
    TfrmCanvas* OpenWhite(int w = 40, int h = 10)
    {
        TGPBitmap white(w, h);
        white.Fill(White);
        return OpenBitmap(white);
    }
    static TGPBitmap& Frame(TfrmCanvas* Window) { return Window->GetImage()->Selected()->FBitmap; }
    static int Steps() { return HistoryMngr->GetCount(); }
    // Every drag gets its own Mouse and enters the canvas anew, so drags can be sent to different
    // windows in turn.
    void Drag(TfrmCanvas* window, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse mouse(window->imgCanvas->Image());
        mouse.Enter();
        mouse.Drag(from, to, button);
    }
    // Clicks the button as a user would, so the panel's own handlers run.
    static void Type(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    ToolsFixture Fixture;
};

} // namespace

TEST_F(ToolGradientTest, ALinearDragRunsFromThePressToTheReleaseAndTheRightButtonReverses)
{
    TfrmCanvas* window = OpenWhite();
    TToolGradient* tool = SelectGradient();
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->Panel()->IsReady());
    EXPECT_TRUE(tool->Panel()->btnLinear->isChecked());
    EXPECT_TRUE(tool->HasAngle());
    EXPECT_TRUE(tool->HasAnchor());
    EXPECT_FALSE(tool->HasWidth());
    EXPECT_EQ(tool->Cursor(), 7);
    const int steps = Steps();
    Drag(window, {10, 5}, {30, 5});
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(HistoryMngr->Steps().back().Key, "actGradient");
    // Several rows, because a horizontal linear drag must give the same value all the way down.
    for (int y : {0, 5, 9}) {
        EXPECT_EQ(Frame(window).GetPixel(10, y), Black) << y;
        EXPECT_EQ(Frame(window).GetPixel(30, y), White) << y;
        EXPECT_EQ(Frame(window).GetPixel(0, y), Black) << "flat before the press";
        EXPECT_EQ(Frame(window).GetPixel(39, y), White) << "flat after the release";
        // Halfway along the 20 pixels from 10 to 30, so about 255 / 2.
        EXPECT_NEAR(GreyOf(Frame(window).GetPixel(20, y)), 128, 2);
    }
    EXPECT_EQ(tool->WorkingBitmap(), nullptr) << "the working bitmap goes with the stroke";
    // The right button: the same drag reversed.
    Drag(window, {10, 5}, {30, 5}, Qt::RightButton);
    EXPECT_EQ(Frame(window).GetPixel(10, 5), White);
    EXPECT_EQ(Frame(window).GetPixel(30, 5), Black);
    // Reverse ticked as well: the stored order again.
    QTest::mouseClick(tool->Panel()->cbReverse, Qt::LeftButton);
    // Two reversals cancel out. The check makes sure the click really ticked the box before the
    // result is judged.
    ASSERT_TRUE(tool->Panel()->cbReverse->isChecked());
    Drag(window, {10, 5}, {30, 5}, Qt::RightButton);
    EXPECT_EQ(Frame(window).GetPixel(10, 5), Black);
    EXPECT_EQ(Frame(window).GetPixel(30, 5), White);
}

TEST_F(ToolGradientTest, ReflectedRadialDiamondAndAngleAtAnalyticPoints)
{
    TfrmCanvas* window = OpenWhite(40, 40);
    TToolGradient* tool = SelectGradient();
    TfrmToolGradient* panel = tool->Panel();

    Type(panel->btnReflected);
    EXPECT_FALSE(panel->pnlCenter->isVisibleTo(panel));
    Drag(window, {10, 5}, {30, 5});
    // The drag from 10 to 30 is mirrored about x = 20: black there, white at either end and
    // further out.
    EXPECT_EQ(Frame(window).GetPixel(20, 5), Black) << "the first stop at the middle";
    EXPECT_EQ(Frame(window).GetPixel(30, 5), White);
    EXPECT_EQ(Frame(window).GetPixel(10, 5), White) << "and at the other end";
    EXPECT_EQ(Frame(window).GetPixel(2, 30), White) << "beyond both ends";

    Type(panel->btnRadial);
    EXPECT_TRUE(panel->pnlCenter->isVisibleTo(panel));
    Drag(window, {10, 10}, {30, 30});
    // The dragged rectangle holds an ellipse about (20, 20) with radius 10. (1, 1) is outside the
    // rectangle, and (38, 20) is on the centre row but 18 away.
    EXPECT_EQ(Frame(window).GetPixel(1, 1), Black) << "outside the ellipse: the border colour";
    EXPECT_EQ(Frame(window).GetPixel(38, 20), Black);
    // Not exactly 255, since the sampled pixel need not hit the mathematical centre.
    EXPECT_GT(GreyOf(Frame(window).GetPixel(20, 20)), 240) << "the centre: the last stop";
    Drag(window, {10, 10}, {30, 30}, Qt::RightButton);
    EXPECT_EQ(Frame(window).GetPixel(1, 1), White) << "reversed: the last stop outside";
    // Centre X at 0 %: the last colour on the rectangle's left side.
    panel->edtX->SetInteger(0);
    Drag(window, {10, 10}, {30, 30});
    EXPECT_GT(GreyOf(Frame(window).GetPixel(12, 20)), GreyOf(Frame(window).GetPixel(25, 20)));
    // Back to the middle, so the shapes that follow are centred again.
    panel->edtX->SetInteger(50);
    // A click without a drag fills everything with the border colour.
    for (QToolButton* button : {panel->btnRadial, panel->btnDiamond}) {
        Type(button);
        // White again before the click, so black afterwards can only come from this stroke and not
        // from an earlier one.
        Frame(window).Fill(White);
        Drag(window, {15, 15}, {15, 15});
        for (QPoint p : {QPoint(0, 0), QPoint(15, 15), QPoint(39, 39)})
            EXPECT_EQ(Frame(window).GetPixel(p.x(), p.y()), Black) << button->objectName().toStdString();
    }

    // Angle: the first stop along the drag's ray, advancing clockwise (downwards on the
    // right of a rightward ray).
    Type(panel->btnAngle);
    // The value grows with the angle around (20, 20), 255 for a full turn. (30, 23) lies about 17
    // degrees on, so near 12; straight down is 64, left 128, up 191; (30, 17) at about 343 degrees
    // gives 243. The comparisons below follow that order.
    Drag(window, {20, 20}, {35, 20});
    EXPECT_LT(GreyOf(Frame(window).GetPixel(34, 20)), 3);
    EXPECT_LT(GreyOf(Frame(window).GetPixel(30, 23)), GreyOf(Frame(window).GetPixel(20, 30)));
    EXPECT_LT(GreyOf(Frame(window).GetPixel(20, 30)), GreyOf(Frame(window).GetPixel(10, 20)));
    EXPECT_LT(GreyOf(Frame(window).GetPixel(10, 20)), GreyOf(Frame(window).GetPixel(20, 10)));
    EXPECT_GT(GreyOf(Frame(window).GetPixel(30, 17)), 230) << "just counter-clockwise of the ray: the end";
}

TEST_F(ToolGradientTest, BlendModeOpacityAndTheSelectionMaskFollowThePerPixelModel)
{
    TGPBitmap picture = test::RandomBitmap(24, 16, 3);
    TfrmCanvas* window = OpenBitmap(picture);
    TToolGradient* tool = SelectGradient();
    TfrmToolGradient* panel = tool->Panel();
    panel->cmbBlendModes->setCurrentIndex(int(bmMultiply));
    panel->barOpac->SetPosition(60);
    TGPBitmap mask(24, 16);
    // Left half fully selected and right half not at all, so the model needs no partial coverage.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            mask.SetPixel(x, y, x < 12 ? 0xFFFFFFFFu : 0xFF000000u);
    window->GetImage()->FSelection->SetMask(mask);
    Drag(window, {2, 3}, {20, 12});

    TGPBitmap gradient(24, 16);
    TGradient stops;
    // Copying from null supplies the default stops. They have to be the ones the panel uses, or
    // the model would describe another gradient.
    stops.Copy(nullptr);
    TGradientLayout layout;
    // The same two points as the drag above.
    layout.Start = {2, 3};
    layout.Stop = {20, 12};
    PaintGradient(gradient, &stops, layout);
    const std::unique_ptr<TBlend> multiply = TBlendUtility::BlendFactory(bmMultiply);
    // Splits 0xAARRGGBB into the channels the blend object works on.
    const auto quad = [](uint32_t v) {
        TRGBQuad q;
        q.Blue = uint8_t(v);
        q.Green = uint8_t(v >> 8);
        q.Red = uint8_t(v >> 16);
        q.Alpha = uint8_t(v >> 24);
        return q;
    };
    int mismatches = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            TRGBQuad d = quad(picture.GetPixel(x, y));
            TRGBQuad s = quad(gradient.GetPixel(x, y));
            // The mask scales the source's alpha: fully in, or not at all.
            if (x >= 12)
                s.Alpha = 0;
            // Works in place: d enters as the picture's pixel and leaves as the expected result,
            // with 60 being the opacity set on the panel. Unselected pixels go through the same
            // call with source alpha 0.
            multiply->Blend(&d, &s, 60);
            const uint32_t expected = uint32_t(d.Alpha) << 24 | uint32_t(d.Red) << 16 | uint32_t(d.Green) << 8 | d.Blue;
            // The counter goes up for every mismatch, but only the first three are printed, so a
            // broken blend does not flood the log.
            if (Frame(window).GetPixel(x, y) != expected && ++mismatches < 4)
                ADD_FAILURE() << x << "," << y << " " << std::hex << Frame(window).GetPixel(x, y) << " model "
                              << expected << " picture " << picture.GetPixel(x, y) << " gradient "
                              << gradient.GetPixel(x, y);
        }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(ToolGradientTest, TheGuideInvertsItsLineWhileDraggingAndEscapeRecordsNothing)
{
    TfrmCanvas* window = OpenWhite(40, 20);
    TToolGradient* tool = SelectGradient();
    Mouse mouse(window->imgCanvas->Image());
    mouse.Enter();
    const int steps = Steps();
    const TGPBitmap before = Frame(window).Clone();
    mouse.Press({5, 10});
    mouse.Move({30, 10});
    // Confirms the stroke is under way, and guards the dereference two lines on.
    ASSERT_NE(tool->WorkingBitmap(), nullptr);
    const TGPBitmap& shown = window->imgCanvas->Image()->ComposedFrame();
    const TGPBitmap& working = *tool->WorkingBitmap();
    // The guide is the dotted XOR pen: the last three of every six pixels from the press.
    for (int x = 5; x < 30; ++x) {
        // Alpha is masked out, as the guide inverts colour only. With the press at x = 5, pixels 5
        // to 7 show the gradient, 8 to 10 are inverted, and then it repeats. Row 11 shows that the
        // line is one pixel thick.
        const uint32_t drawn = working.GetPixel(x, 10) & 0xFFFFFFu;
        EXPECT_EQ(shown.GetPixel(x, 10) & 0xFFFFFFu, (x - 5) % 6 >= 3 ? ~drawn & 0xFFFFFFu : drawn) << x;
        EXPECT_EQ(shown.GetPixel(x, 11) & 0xFFFFFFu, working.GetPixel(x, 11) & 0xFFFFFFu) << x;
    }
    EXPECT_EQ(shown.GetPixel(30, 10) & 0xFFFFFFu, working.GetPixel(30, 10) & 0xFFFFFFu) << "the end is not drawn";
    EXPECT_EQ(Frame(window).GetPixel(20, 10), White) << "nothing is in the frame before the release";

    QTest::keyPress(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    // Time moves on while the key is still held, so anything that polls the keyboard on a timer
    // sees it down.
    TTimer::AdvanceClock(100);
    QTest::keyRelease(Fixture.Workspace.Main.Form(), Qt::Key_Escape);
    EXPECT_TRUE(tool->CanceledByEsc);
    // The reference working must not be read from here on.
    EXPECT_EQ(tool->WorkingBitmap(), nullptr);
    // The button is still down after the cancel, so the rest of the drag has to pass without
    // painting or recording a step.
    mouse.Move({35, 10});
    mouse.Release({35, 10});
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(Frame(window).Image() == before.Image());
}

TEST_F(ToolGradientTest, RadialAndDiamondGuidesInvertOnlyTheOutlineOfTheDraggedRectangle)
{
    TfrmCanvas* window = OpenWhite(40, 20);
    TToolGradient* tool = SelectGradient();
    for (QToolButton* button : {tool->Panel()->btnRadial, tool->Panel()->btnDiamond}) {
        SCOPED_TRACE(button->objectName().toStdString());
        Type(button);
        Mouse mouse(window->imgCanvas->Image());
        mouse.Enter();
        // Dragged up and to the left, so the guide must sort the corners before drawing.
        mouse.Press({30, 15});
        mouse.Move({5, 4});
        ASSERT_NE(tool->WorkingBitmap(), nullptr);
        const TGPBitmap& shown = window->imgCanvas->Image()->ComposedFrame();
        const TGPBitmap& working = *tool->WorkingBitmap();
        // The outline of the rectangle from (5, 4) to (30, 15), its far edges one in.
        int inverted[4] = {};
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint32_t drawn = working.GetPixel(x, y) & 0xFFFFFFu;
                const uint32_t seen = shown.GetPixel(x, y) & 0xFFFFFFu;
                // The far edges are x = 29 and y = 14, one less than the press point.
                const bool inside = x >= 5 && x <= 29 && y >= 4 && y <= 14;
                const bool outline = inside && (x == 5 || x == 29 || y == 4 || y == 14);
                if (!outline) {
                    EXPECT_EQ(seen, drawn) << x << "," << y;
                    continue;
                }
                // An outline pixel equal to the gradient is a gap between dots. It is allowed
                // here, and the count per side catches an edge that was not drawn.
                if (seen == drawn)
                    continue;
                EXPECT_EQ(seen, ~drawn & 0xFFFFFFu) << "inverted " << x << "," << y;
                // Sides are top, bottom, left, right. Corners go to the rows, which leaves 9
                // pixels for each upright side; if three of every six are inverted, that still
                // gives at least 3.
                inverted[y == 4 ? 0 : y == 14 ? 1 : x == 5 ? 2 : 3]++;
            }
        for (int side = 0; side < 4; ++side)
            EXPECT_GE(inverted[side], 3) << "dots on side " << side;
        // Ends the stroke before the next shape starts. Its paint does not disturb the next round,
        // which compares the display with a new working bitmap.
        mouse.Release({5, 4});
    }
}

TEST_F(ToolGradientTest, UndoRedoQuickMaskAndAnEightBitFrame)
{
    TfrmCanvas* window = OpenWhite(32, 8);
    SelectGradient();
    const TGPBitmap before = Frame(window).Clone();
    Drag(window, {0, 4}, {31, 4});
    const TGPBitmap after = Frame(window).Clone();
    // Without a visible change, the undo check would pass for nothing.
    ASSERT_FALSE(after.Image() == before.Image());
    HistoryMngr->Undo();
    EXPECT_TRUE(Frame(window).Image() == before.Image());
    HistoryMngr->Redo();
    EXPECT_TRUE(Frame(window).Image() == after.Image());

    // Quick mask: the grey goes into the mask, the pixels stay.
    window->SetQuickMaskMode(true);
    // Taken after the mode is on, so only the stroke can make a difference.
    const TGPBitmap pixels = Frame(window).Clone();
    Drag(window, {0, 4}, {31, 4});
    EXPECT_TRUE(Frame(window).Image() == pixels.Image());
    const TGPBitmap& mask = window->GetImage()->FSelection->FMask;
    ASSERT_FALSE(mask.IsNull());
    EXPECT_EQ(mask.GetPixel(0, 4) & 0xFF, 0u);
    EXPECT_EQ(mask.GetPixel(31, 4) & 0xFF, 255u);
    // 16 of 31 steps along the drag: 255 * 16 / 31 is about 132.
    EXPECT_NEAR(int(mask.GetPixel(16, 4) & 0xFF), 132, 3);
    window->SetQuickMaskMode(false);

    // An 8-bit frame keeps only its palette's colours.
    TGPBitmap white(16, 16);
    white.Fill(White);
    TfrmCanvas* eight = OpenBitmap(white, bc8Bits);
    // The gradient tool is still active from above, so no new selection is needed for the second
    // window.
    Drag(eight, {0, 0}, {15, 15});
    const TVTImage* frame = eight->GetImage()->Selected();
    std::vector<uint32_t> palette;
    for (int i = 0; i < frame->FPalette->Count(); ++i)
        palette.push_back(frame->FPalette->GetPalette(i) | 0xFF000000u);
    // Counts stray pixels instead of stopping at the first. Alpha is forced to 0xFF on both sides,
    // so only colour is compared.
    int outside = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            outside +=
                std::find(palette.begin(), palette.end(), frame->FBitmap.GetPixel(x, y) | 0xFF000000u) == palette.end();
    EXPECT_EQ(outside, 0);
    // A flat frame would also pass the palette check; two different corners show that a gradient
    // was drawn.
    EXPECT_NE(frame->FBitmap.GetPixel(0, 0), frame->FBitmap.GetPixel(15, 15));
}

} // namespace velto
