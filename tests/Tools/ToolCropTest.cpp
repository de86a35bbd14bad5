/*
 * Checks how a crop rectangle is derived, shown, limited and applied. The pure rule functions are
 * called directly, while the other tests drive the real tool through palette actions, simulated
 * mouse drags and the panel's boxes and buttons. A test opens a document first, then selects the
 * crop tool, because the starting rectangle comes from the selection and frame current at that
 * time. Effects are read back from the tool's Rect, the frame's pixels and mask, and the keys that
 * the shared HistoryMngr gained.
 */
#include "Tools/ToolCrop.h"

#include "Model/GDIUtils.h"
#include "Model/VTLayeredImage.h"
#include "SelectionToolsSupport.h"
#include "Tools/FormToolCrop.h"
#include "Tools/FormToolSel.h"
#include "Tools/ToolSelRect.h"
#include "Workspace/NumericEdit.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace velto {

using test::CanvasAt;
using test::MaskText;
using test::Mouse;
using test::RectText;
using test::Steps;
using test::ToolsFixture;

namespace {

// Encodes a pixel's position in its colour, x * 7 in red and y * 7 in green, so one pixel read
// after a crop tells where it came from: (2, 2) holds red 14 and green 14. Keep both sides at 37
// or less, since 36 * 7 = 252 is the last product that fits in a byte.
TGPBitmap Numbered(int W, int H)
{
    TGPBitmap bitmap(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            bitmap.SetPixel(x, y, 0xFF000000u | uint32_t(x * 7) << 16 | uint32_t(y * 7) << 8);
    return bitmap;
}

// Keys come in history order, so a caller that noted the step count beforehand can use mid(count)
// to see only what was added since.
QStringList StepKeys()
{
    QStringList keys;
    for (const THistoryStep& step : HistoryMngr->Steps())
        keys << step.Key;
    return keys;
}

class ToolCropTest : public ::testing::Test {
protected:
    // Goes through the palette action, as a user would. The cast yields null if the action left
    // another kind of tool current.
    TToolCrop* SelectCrop()
    {
        Fixture.Palette->actCrop->trigger();
        return dynamic_cast<TToolCrop*>(Fixture.Tools->Tool());
    }
    // Reads the rectangle from the panel's boxes, not from the tool, so tests can check that the
    // two agree.
    static TGPRect Boxes(const TToolCrop& Crop) { return Crop.Panel()->BoxRect(); }
    // Both points are in frame pixels, whatever the zoom, and may lie outside the frame. The press
    // happens at From and the release at To, so the order of the arguments sets the drag's
    // direction.
    static void Drag(const CanvasAt& Canvas, QPoint From, QPoint To)
    {
        Mouse mouse(Canvas.Image());
        mouse.Enter(Canvas.At(From.x(), From.y()));
        mouse.Press(Canvas.At(From.x(), From.y()));
        mouse.Move(Canvas.At(To.x(), To.y()));
        mouse.Release(Canvas.At(To.x(), To.y()));
    }

    ToolsFixture Fixture;
};

} // namespace

TEST(CropRules, DragsAreClippedWithoutShifting)
{
    // Both end pixels belong to the rectangle, whichever way the drag runs: x from 4 to 10 gives
    // width 7, y from 6 to 10 gives height 5.
    EXPECT_EQ(CropDragRect({10, 10}, {4, 6}, 32, 32), (TGPRect{4, 6, 7, 5}));
    // The part outside is cut off, not pushed back in: x from -3 to 5 keeps 0 to 5, so the width
    // is 6 and not 9.
    EXPECT_EQ(CropDragRect({5, 5}, {-3, 7}, 16, 16), (TGPRect{0, 5, 6, 3}));
    EXPECT_EQ(CropDragRect({5, 5}, {7, -9}, 16, 16), (TGPRect{5, 0, 3, 6}));
    EXPECT_EQ(CropDragRect({5, 5}, {40, 7}, 16, 16), (TGPRect{5, 5, 11, 3}));
    // Row 16 is already outside a frame 16 high, so the last row kept is 15 and the height is 15 -
    // 5 + 1 = 11.
    EXPECT_EQ(CropDragRect({5, 5}, {7, 16}, 16, 16), (TGPRect{5, 5, 3, 11}));
    // A rectangle wholly outside becomes the default empty one and does not keep its old position.
    EXPECT_EQ(ClipToFrame({20, 0, 5, 5}, 16, 16), TGPRect{});
    EXPECT_EQ(ClipToFrame({12, 3, 10, 2}, 16, 16), (TGPRect{12, 3, 4, 2}));
    // A mask that exists but selects nothing must act like a null selection: both give the whole
    // frame.
    TSelection empty;
    empty.CreateEmptyMask(16, 16);
    EXPECT_EQ(InitialCropRect(&empty, 16, 16), (TGPRect{0, 0, 16, 16})) << "empty bounds select nothing";
    EXPECT_EQ(InitialCropRect(nullptr, 16, 8), (TGPRect{0, 0, 16, 8}));
}

TEST_F(ToolCropTest, TheRectangleStartsAtTheSelectionAndFollowsDragsAndBoxes)
{
    CanvasAt canvas(Fixture, Numbered(32, 32), 200);
    Fixture.Palette->actSelRectangle->trigger();
    auto* marquee = dynamic_cast<TToolSelRect*>(Fixture.Tools->Tool());
    marquee->Panel()->Modes.Click(stNew);
    marquee->Panel()->cbAntiAlias->setChecked(false);
    // Leaves a selection of columns 2 to 6 and rows 3 to 6, which is the 5 by 4 rectangle the crop
    // tool must start with.
    Drag(canvas, {2, 3}, {6, 6});
    TToolCrop* crop = SelectCrop();
    EXPECT_EQ(Boxes(*crop), (TGPRect{2, 3, 5, 4}));
    EXPECT_EQ(crop->Rect, (TGPRect{2, 3, 5, 4}));
    Drag(canvas, {10, 10}, {4, 6});
    EXPECT_EQ(Boxes(*crop), (TGPRect{4, 6, 7, 5}));
    EXPECT_EQ(crop->Rect, (TGPRect{4, 6, 7, 5}));
    // From beside the right edge: the rectangle stops at the frame, its left stays.
    Drag(canvas, {40, 22}, {28, 20});
    EXPECT_EQ(crop->Rect, (TGPRect{28, 20, 4, 3}));
    EXPECT_EQ(Boxes(*crop), (TGPRect{28, 20, 4, 3}));

    // A full-width rectangle lets Left take any value; the tool keeps inside the frame.
    crop->Panel()->SetRect({0, 0, 32, 10});
    // Left 40 lies beyond the 32 columns, so nothing remains after clipping and the Crop button
    // has to be disabled.
    crop->Panel()->edtLeft->SetInteger(40);
    EXPECT_TRUE(crop->Rect.IsEmpty());
    EXPECT_FALSE(crop->Panel()->btnCrop->isEnabled());
    // The width box must have kept its value while the rectangle was empty: 20 + 32 is clipped at
    // 32, which leaves 12 columns.
    crop->Panel()->edtLeft->SetInteger(20);
    EXPECT_EQ(crop->Rect, (TGPRect{20, 0, 12, 10}));
    EXPECT_TRUE(crop->Panel()->btnCrop->isEnabled());

    // Reset goes back to the selection's bounds, not to the last drag or the whole frame.
    crop->Panel()->btnReset->click();
    EXPECT_EQ(crop->Rect, (TGPRect{2, 3, 5, 4}));
}

TEST_F(ToolCropTest, CroppingAnIconFrameRecordsOneStepAndCropsTheMask)
{
    CanvasAt canvas(Fixture, Numbered(32, 32), 100);
    HistoryMngr->AddToHistory("frmMain", "actOpen", htImage);
    // A deep copy is needed, because the frame itself is changed by the crop and the original
    // pixels are compared later.
    const TGPBitmap before = canvas.Frame().Clone();
    Fixture.Palette->actSelRectangle->trigger();
    auto* marquee = dynamic_cast<TToolSelRect*>(Fixture.Tools->Tool());
    marquee->Panel()->Modes.Click(stNew);
    marquee->Panel()->cbAntiAlias->setChecked(false);
    Drag(canvas, {4, 4}, {13, 9});
    const std::string mask = MaskText(canvas.Selection());
    TToolCrop* crop = SelectCrop();
    // Replaces the rectangle taken from the selection, so that the crop area and the mask differ
    // and the mask's shift can be seen.
    crop->Panel()->SetRect({2, 2, 20, 10});
    const int steps = Steps();
    crop->Panel()->btnCrop->click();
    EXPECT_EQ(canvas.Frame().GetWidth(), 20);
    EXPECT_EQ(canvas.Frame().GetHeight(), 10);
    EXPECT_EQ(canvas.Frame().GetPixel(0, 0), before.GetPixel(2, 2));
    // Corners are inclusive and move by the crop's origin: (4, 4) to (13, 9) less (2, 2) gives (2,
    // 2) to (11, 7).
    EXPECT_EQ(MaskText(canvas.Selection()), RectText(20, 10, 2, 2, 11, 7));
    EXPECT_EQ(StepKeys().mid(steps), QStringList{"actCrop"});
    EXPECT_EQ(crop->Rect, (TGPRect{2, 2, 10, 6})) << "the new frame's selection bounds";
    // A single undo must bring back both the pixels and the mask.
    HistoryMngr->Undo();
    EXPECT_TRUE(TGDIBitmap::IsEqual(canvas.Frame(), before));
    EXPECT_EQ(MaskText(canvas.Selection()), mask);
    HistoryMngr->Redo();
    EXPECT_EQ(canvas.Frame().GetWidth(), 20);
}

TEST_F(ToolCropTest, ARefusedOrWholeFrameCropChangesNothing)
{
    auto document = std::make_unique<TVTIcon>();
    // Two frames of equal depth but different size set up the conflict: cropping the first to 16
    // by 16 would duplicate the second.
    document->AddNewImage(32, 32, bc32Bits);
    document->AddNewImage(16, 16, bc32Bits);
    document->Select(0);
    TfrmCanvas* window = Fixture.Open(std::move(document));
    ASSERT_EQ(window->GetImage()->Selected()->GetWidth(), 32);
    TToolCrop* crop = SelectCrop();
    const int steps = Steps();
    crop->Panel()->SetRect({0, 0, 32, 32});
    crop->Panel()->btnCrop->click();
    // Checked before the second click, so the one message counted below can only come from the
    // refused crop.
    EXPECT_TRUE(Fixture.Dialogs.Messages.empty()) << "the whole frame is no crop";
    crop->Panel()->SetRect({4, 4, 16, 16});
    crop->Panel()->btnCrop->click();
    ASSERT_EQ(Fixture.Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Fixture.Dialogs.Messages[0].Message, "There is already an image with this format in the icon/cursor!");
    EXPECT_EQ(window->GetImage()->Selected()->GetWidth(), 32);
    // A refusal keeps the chosen rectangle, so the user can adjust it without starting over.
    EXPECT_EQ(crop->Rect, (TGPRect{4, 4, 16, 16}));
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ToolCropTest, ALayeredDocumentCropsEveryLayerInOneStepAfterTheDrop)
{
    auto document = std::make_unique<TVTLayeredImage>();
    for (int i = 0; i < 10; ++i) {
        document->AddNewImage(24, 24, bc32Bits);
        document->GetImage(i)->FBitmap = Numbered(24, 24);
    }
    TfrmCanvas* window = Fixture.Open(std::move(document));
    window->Zoom().SetZoom(400);
    HistoryMngr->AddToHistory("frmMain", "actOpen", htAllImages);
    // A floating selection waits over the frame.
    TSelection& selection = *window->GetImage()->FSelection;
    // The crop has to settle this floating piece first, which is why a separate drop step is
    // expected before the crop step.
    selection.SetSelection(window->GetImage()->Selected()->FBitmap, Numbered(3, 3), 400, 1, 1);
    TToolCrop* crop = SelectCrop();
    crop->Panel()->SetRect({5, 6, 10, 8});
    const int steps = Steps();
    crop->Panel()->btnCrop->click();
    EXPECT_EQ(StepKeys().mid(steps), (QStringList{"msgDrop", "actCrop"}));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(window->GetImage()->GetImage(i)->GetWidth(), 10);
        EXPECT_EQ(window->GetImage()->GetImage(i)->GetHeight(), 8);
    }
    // Looks at the last layer, which is not reached if only the first is cropped; its new origin
    // must hold the pixel from (5, 6).
    EXPECT_EQ(window->GetImage()->GetImage(9)->FBitmap.GetPixel(0, 0), Numbered(24, 24).GetPixel(5, 6));
    // One undo reverts the crop on all ten layers, since they share a single actCrop step.
    HistoryMngr->Undo();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(window->GetImage()->GetImage(i)->GetWidth(), 24);
}

TEST_F(ToolCropTest, AnImageChangeOrAFrameSwitchResetsTheRectangle)
{
    auto document = std::make_unique<TVTIcon>();
    document->AddNewImage(32, 32, bc32Bits);
    document->AddNewImage(16, 16, bc32Bits);
    TfrmCanvas* window = Fixture.Open(std::move(document));
    window->GetImage()->Select(0);
    TToolCrop* crop = SelectCrop();
    crop->Panel()->SetRect({3, 3, 5, 5});
    // The notification is sent by hand with the image untouched, so the signal alone must reset
    // the rectangle. With no selection made, that means the whole frame.
    SubjectMngr->FImageChanged->Notify();
    EXPECT_EQ(crop->Rect, (TGPRect{0, 0, 32, 32}));
    crop->Panel()->SetRect({3, 3, 5, 5});
    // Selecting the frame is followed by an explicit notification; the rectangle must then take
    // the new frame's size, 16 by 16.
    window->GetImage()->Select(1);
    SubjectMngr->FImageSelected->Notify();
    EXPECT_EQ(crop->Rect, (TGPRect{0, 0, 16, 16}));
}

} // namespace velto
