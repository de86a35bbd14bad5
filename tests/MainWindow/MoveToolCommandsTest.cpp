/*
 * Checks that two selection commands are available only while the move tool is active and that
 * they scale floating pixels up and back. The test puts a 4 x 6 floating selection on a 16 x 16
 * icon, tries the commands under the pencil, then changes to the move tool and runs them in turn.
 * The enabled states are read after Settle, because they are refreshed from the event loop.
 */
#include "MainWindow/MainWindowFixture.h"
#include "Model/DataType.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Tools/FormTools.h"
#include "Tools/ToolManager.h"
#include "Tools/ToolMovePix.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace velto {

namespace {

using MoveToolCommands = test::MainWindowFixture;

// Handling one event can queue another, so a single round might leave a command's enabled state
// out of date.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Fit To Canvas and Original Size act through the move tool only; under another tool
// they are disabled and the floating pixels stay as they were.
TEST_F(MoveToolCommands, FitToCanvasAndOriginalSizeFollowTheMoveTool)
{
    Start();
    FWindow->show();
    ASSERT_TRUE(WinMngr->New("/m/move.ico"));
    auto icon = std::make_unique<TVTIcon>();
    icon->AddNewImage(16, 16, bc32Bits);
    TfrmCanvas* canvas = WinMngr->Selected();
    canvas->SetImage(std::move(icon));
    // The icon has been moved into the canvas, so the document and its selection are reached
    // through the canvas from here on.
    TVTMultiImage& document = *canvas->GetImage();
    TSelection& selection = *document.FSelection;
    TGPBitmap floating(4, 6);
    floating.Fill(0xFF20C040u);
    // Floating pixels that keep their unscaled mask, as the move tool lifts them.
    selection.SetSelection(document.Selected()->FBitmap, floating, document.GetZoom(), 2, 3);
    // The original mask can only be stored once the floating pixels are set, hence the order.
    selection.StoreOrigMask();
    ASSERT_TRUE(selection.HasSelection());
    ASSERT_FALSE(selection.getOrigMask().IsNull());
    QAction* fit = FWindow->Action("actSelFit");
    QAction* original = FWindow->Action("actSelOrig");
    ASSERT_NE(frmTools, nullptr);
    frmTools->actPencil->trigger();
    Settle();
    EXPECT_FALSE(fit->isEnabled());
    EXPECT_FALSE(original->isEnabled());
    // Run by name through the catalogue, the command must still leave the width at 4 under the
    // pencil.
    FWindow->Catalogue().Execute("actSelFit");
    EXPECT_EQ(selection.FSelRect.Width, 4);

    frmTools->actMove->trigger();
    Settle();
    ASSERT_NE(dynamic_cast<TToolMovePix*>(ToolMngr->Tool()), nullptr);
    EXPECT_TRUE(fit->isEnabled());
    EXPECT_FALSE(original->isEnabled()) << "the pixels have their own size";
    fit->trigger();
    Settle();
    // Fitting fills the canvas without keeping proportions: 4 x 6 becomes 16 x 16. Only now is
    // there an own size to go back to, so Original Size becomes enabled.
    EXPECT_EQ(selection.FSelRect.Width, 16);
    EXPECT_EQ(selection.FSelRect.Height, 16);
    EXPECT_TRUE(original->isEnabled());
    original->trigger();
    Settle();
    EXPECT_EQ(selection.FSelRect.Width, 4);
    EXPECT_EQ(selection.FSelRect.Height, 6);
    // Back at 4 x 6 there is nothing more to restore, and the command is disabled again.
    EXPECT_FALSE(original->isEnabled());
    canvas->SetModified(false);
}

} // namespace velto
