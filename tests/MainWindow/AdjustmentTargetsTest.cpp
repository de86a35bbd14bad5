/*
 * Runs the bevel, shadow, fade and two replace commands in the real main window and checks which
 * pictures each one reaches: the frames of an icon or the layers of a layered document. Dialogs
 * are driven through their common base TfrmPreviewBase, so a loop over command names can serve
 * several of them. Bitmaps cloned before a command are the reference during the preview and after
 * the dialog closes. The settings for preview and for all frames are set before a dialog opens.
 */
#include "MainWindow/AdjustmentDialogFixture.h"

#include "Model/History.h"
#include "Model/VTLayeredImage.h"
#include "Processing/Widgets/FormPreviewBase.h"
#include "Services/Core/Settings.h"

#include <QCheckBox>
#include <QPushButton>

#include <cmath>

namespace velto {

namespace {

// A disc in a colour that depends on the frame's size, on transparency.
void PaintDisc(TGPBitmap& bitmap)
{
    // Red is the side times 7, so the sides 16, 24 and 32 give 112, 168 and 224. At side 32 the
    // disc ends at column 28, whose green of 252 still fits its byte.
    const int side = bitmap.GetWidth();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (std::hypot(x + 0.5 - side / 2.0, y + 0.5 - side / 2.0) < side * 0.4)
                bitmap.SetPixel(x, y, 0xFF000000u | uint32_t(side * 7) << 16 | uint32_t(x * 9) << 8 | uint32_t(y * 5));
}

class AdjustmentTargets : public test::AdjustmentDialogFixture {};

const char* const Commands[] = {"actBevel", "actShadow", "actFade", "actReplace", "actReplacePixels"};

} // namespace

TEST_F(AdjustmentTargets, WithAllFramesThePreviewShowsTheSelectedFrameAndOkChangesEveryFrame)
{
    Start();
    Setting->PreviewAdjustments = true;
    Setting->AdjustAll = true;
    TVTMultiImage& document = Show(Icon({16, 24, 32}, PaintDisc));
    document.Select(1);
    for (const char* command : Commands) {
        SCOPED_TRACE(command);
        std::vector<TGPBitmap> before;
        // Cloned anew for each command, since OK keeps its result and the next command starts from
        // it.
        for (int i = 0; i < 3; ++i)
            before.push_back(document.GetImage(i)->FBitmap.Clone());
        const int steps = HistoryMngr->GetCount();
        RunWithDialog<TfrmPreviewBase>(command, [&](TfrmPreviewBase& dialog) {
            EXPECT_TRUE(dialog.cbPreview->isChecked());
            // Frame 1 is the selected one, so frames 0 and 2 must keep their old pixels while the
            // preview runs.
            EXPECT_TRUE(test::SameArgb(document.GetImage(0)->FBitmap, before[0]));
            EXPECT_TRUE(test::SameArgb(document.GetImage(2)->FBitmap, before[2]));
            dialog.btnOK->click();
        });
        EXPECT_EQ(HistoryMngr->GetCount(), steps + 1);
        EXPECT_EQ(LastKey(), command);
        // The test stops here on null, because the next check reads through the pointer.
        ASSERT_NE(HistoryMngr->Steps().back().Memento, nullptr);
        EXPECT_EQ(HistoryMngr->Steps().back().Memento->FHistType, htAllImages);
        // The shape dialogs change every frame at their defaults; the replace dialogs'
        // defaults may match nothing.
        if (QByteArray(command) != "actReplace" && QByteArray(command) != "actReplacePixels")
            for (int i = 0; i < 3; ++i) {
                EXPECT_FALSE(test::SameArgb(document.GetImage(i)->FBitmap, before[size_t(i)])) << i;
            }
    }
}

TEST_F(AdjustmentTargets, TheDialogsAreDisabledInQuickMaskMode)
{
    Start();
    Show(Icon({16}, PaintDisc));
    FWindow->Catalogue().UpdateAll();
    // Checked before the mode changes, so that a disabled command further down can be put down to
    // the mask mode.
    for (const char* command : Commands)
        EXPECT_TRUE(FWindow->Action(command)->isEnabled()) << command;
    Window().SetQuickMaskMode(true);
    FWindow->Catalogue().UpdateAll();
    for (const char* command : Commands)
        EXPECT_FALSE(FWindow->Action(command)->isEnabled()) << command;
}

TEST_F(AdjustmentTargets, ALayeredDocumentPreviewsEveryLayerAndCancelRestoresLayersAndComposite)
{
    Start();
    Setting->PreviewAdjustments = true;
    Setting->AdjustAll = true;
    ASSERT_TRUE(WinMngr->New("layers"));
    auto layers = std::make_unique<TVTLayeredImage>();
    layers->AddNewImage(32, 32, bc32Bits);
    layers->InsertNewImage(32, 32, bc32Bits, 1);
    for (int i = 0; i < 2; ++i)
        PaintDisc(layers->GetImage(i)->FBitmap);
    // This point lies outside the disc, about 17.7 from the centre against a radius of 12.8, so
    // the blue pixel makes the second layer differ from the first.
    layers->GetImage(1)->FBitmap.SetPixel(3, 3, 0xFF0000FFu);
    layers->Select(0);
    Window().SetImage(std::move(layers));
    auto& document = static_cast<TVTLayeredImage&>(*Window().GetImage());
    // The composite is drawn anew before BackBuffer is cloned, so that the clone shows both
    // painted layers and can be compared after the cancel.
    document.ResetRender();
    Window().Render(true);
    std::vector<TGPBitmap> before;
    for (int i = 0; i < 2; ++i)
        before.push_back(document.GetImage(i)->FBitmap.Clone());
    const TGPBitmap canvas = Window().BackBuffer()->Clone();
    for (const char* command : {"actBevel", "actShadow", "actFade"}) {
        SCOPED_TRACE(command);
        RunWithDialog<TfrmPreviewBase>(command, [&](TfrmPreviewBase& dialog) {
            for (int i = 0; i < 2; ++i)
                EXPECT_FALSE(test::SameArgb(document.GetImage(i)->FBitmap, before[size_t(i)])) << i;
            EXPECT_FALSE(test::SameArgb(*Window().BackBuffer(), canvas));
            dialog.btnCancel->click();
        });
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(test::SameArgb(document.GetImage(i)->FBitmap, before[size_t(i)])) << i;
        EXPECT_TRUE(test::SameArgb(*Window().BackBuffer(), canvas));
    }
}

} // namespace velto
