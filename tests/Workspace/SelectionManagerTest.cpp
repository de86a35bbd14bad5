/*
 * Checks the selection commands against the document in the selected window: what they do to mask,
 * floating pixels and frame, and which history step they record. Open supplies a document whose
 * history holds one step, and Float lifts its pixels when a test needs a floating selection. Most
 * checks compare the step count before and after a command, since a command with nothing to do
 * must not add a step. The ants, history manager and window fixture sit behind globals, so SetUp
 * and TearDown create and remove them in opposite orders.
 */
#include "Workspace/SelectionManager.h"

#include "Model/History.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Platform/GPPath.h"
#include "Services/Core/DialogService.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/MarchingAnts.h"
#include "Workspace/WindowManager.h"
#include "WorkspaceFakes.h"

#include <QTest>

#include <gtest/gtest.h>

namespace velto {

using test::WorkspaceFixture;

namespace {

class SelectionManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TTimer::UseVirtualClock(true);
        AntsObject = std::make_unique<TMarchingAnts>();
        Ants = AntsObject.get();
        Fixture = std::make_unique<WorkspaceFixture>();
        Fixture->Main.Form()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fixture->Main.Form()));
        Setting = std::make_unique<TFrmHistorySetting>();
        Manager = std::make_unique<THistoryManager>(nullptr, TPngImageList(16, 16, false), *Setting);
        HistoryMngr = Manager.get();
    }
    // HistoryMngr and Ants become null before their objects go, and the history manager goes
    // before its settings form, to which it was given a reference.
    void TearDown() override
    {
        HistoryMngr = nullptr;
        Manager.reset();
        Setting.reset();
        Fixture.reset();
        Ants = nullptr;
        AntsObject.reset();
        TTimer::UseVirtualClock(false);
    }

    // Records actNew last, so a test starts with Steps() equal to 1. The 8-bit depth is for tests
    // that need a palette.
    TfrmCanvas* Open(TBitCount bits = bc32Bits, int w = 8, int h = 8)
    {
        EXPECT_TRUE(WinMngr->New("a.ico"));
        TfrmCanvas* wnd = WinMngr->Selected();
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(w, h, bits);
        wnd->SetImage(std::move(doc));
        wnd->Render(true);
        Manager->WindowSelected(true);
        Manager->AddToHistory("frmMain", "actNew", htImage);
        return wnd;
    }
    // This and the helpers below look up the selected window on every call. After a second Open
    // they mean the new document, no longer the first one.
    TVTMultiImage& Doc() const { return *WinMngr->Selected()->GetImage(); }
    TVTImage& Frame() const { return *Doc().Selected(); }
    TSelection& Sel() const { return *Doc().FSelection; }
    QString LastKey() const
    {
        const THistory& h = *Doc().GetHistory();
        return h.GetItem(h.GetCount() - 1)->FSection + "/" + h.GetItem(h.GetCount() - 1)->FKey;
    }
    int Steps() const { return Doc().GetHistory()->GetCount(); }
    // Lifts the whole frame into floating pixels.
    void Float()
    {
        // Works on the selection itself and not through SelMngr. Tests that compare step counts
        // read their starting value after this call.
        Sel().SelectAll(Frame().GetWidth(), Frame().GetHeight());
        Sel().CreateMaskRegion(100);
        Sel().GetSelection(Frame().FBitmap, true, 0);
    }

    std::unique_ptr<TMarchingAnts> AntsObject;
    std::unique_ptr<WorkspaceFixture> Fixture;
    // Inside this class the name Setting means the history form and hides any Setting of the
    // enclosing namespace.
    std::unique_ptr<TFrmHistorySetting> Setting;
    std::unique_ptr<THistoryManager> Manager;
    TScriptedDialogService Dialogs;
};

TEST_F(SelectionManagerTest, DropWithoutFloatingPixelsDoesNothing)
{
    Open();
    Fixture->Log.clear();
    SelMngr->DropSelection();
    EXPECT_EQ(Steps(), 1);
}

TEST_F(SelectionManagerTest, DropMergesKeepsThePaletteAndSelectsTheMoveToolAgain)
{
    Open(bc8Bits);
    Frame().FBitmap.Fill(Frame().FPalette->GetPalette(3) | 0xFF000000u);
    Float();
    // Floating pixels of a colour the palette lacks.
    Sel().FSel.Fill(0xFF123457u);
    // With the move tool active, the drop has to select that tool again. The log is emptied first
    // so that the count below covers the drop alone.
    Fixture->Tool.FMovePix = true;
    Fixture->Log.clear();
    SelMngr->DropSelection();
    EXPECT_FALSE(Sel().HasSelection());
    EXPECT_EQ(LastKey(), "msg/msgDrop");
    // An index of 0 or more means that the merged colour is a palette entry, so the floating
    // colour was matched to the palette instead of being added as it was.
    const uint32_t merged = Frame().FBitmap.GetPixel(2, 2);
    EXPECT_GE(Frame().FPalette->GetPaletteIndex(merged), 0);
    EXPECT_EQ(std::count(Fixture->Log.begin(), Fixture->Log.end(), "SelectMovePixTool"), 1);
}

TEST_F(SelectionManagerTest, SelectCommandsRecordTheirSteps)
{
    TfrmCanvas* wnd = Open();
    // Nothing is selected yet, so the history stays at the one step from Open.
    SelMngr->Deselect();
    EXPECT_EQ(Steps(), 1);
    SelMngr->SelectAll();
    EXPECT_EQ(LastKey(), "frmMain/actSelAll");
    SelMngr->InvertSelection();
    EXPECT_EQ(LastKey(), "frmMain/actSelInvert");
    // Inverting a full selection leaves level 0 everywhere, read here from the red byte. The mask
    // still exists, which is why the next Deselect records a step.
    EXPECT_EQ(Sel().FMask.GetPixel(0, 0) & 0xFF0000u, 0u);
    SelMngr->Deselect();
    EXPECT_EQ(LastKey(), "frmMain/actSelNone");
    EXPECT_FALSE(Sel().HasMask());

    wnd->SetQuickMaskMode(true);
    SelMngr->SelectAll();
    const int before = Steps();
    // In quick mask mode Deselect empties the mask but keeps it and its overlay. The second call
    // finds it already empty and adds no step.
    SelMngr->Deselect();
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_TRUE(Sel().HasMask());
    EXPECT_FALSE(Sel().FOverlay.IsNull());
    SelMngr->Deselect();
    EXPECT_EQ(Steps(), before + 1);
    wnd->SetQuickMaskMode(false);
}

TEST_F(SelectionManagerTest, DeleteClearsAsFarAsSelected)
{
    Open();
    // Without a mask there is nothing to delete and no step is recorded.
    SelMngr->Delete();
    EXPECT_EQ(Steps(), 1);
    Frame().FBitmap.Fill(0xFF336699u);
    Sel().CreateEmptyMask(8, 8);
    Sel().FMask.SetPixel(1, 1, 0xFFFFFFFFu);
    Sel().FMask.SetPixel(2, 1, 0xFF808080u);
    Sel().CreateMaskRegion(100);
    SelMngr->Delete();
    EXPECT_EQ(Frame().FBitmap.GetPixel(1, 1), 0u);
    // Level 0x80 = 128 removes that share of the alpha: 255 - 128 = 127 = 0x7F, with the colour
    // kept. A fully selected pixel becomes 0 as a whole, colour included.
    EXPECT_EQ(Frame().FBitmap.GetPixel(2, 1), 0x7F336699u);
    EXPECT_EQ(Frame().FBitmap.GetPixel(3, 1), 0xFF336699u);
    EXPECT_EQ(LastKey(), "frmMain/actDel");

    // Deleting floating pixels discards them together with the mask. The frame's history gets no
    // step for it.
    Float();
    const int before = Steps();
    SelMngr->Delete();
    EXPECT_FALSE(Sel().HasSelection());
    EXPECT_FALSE(Sel().HasMask());
    EXPECT_EQ(Steps(), before);
}

TEST_F(SelectionManagerTest, FrontAndBackRenderTheFloatingPixelsWithoutAStep)
{
    TfrmCanvas* wnd = Open();
    Frame().FBitmap.Fill(0xFF0000FFu);
    Float();
    // The frame is filled again after the lift, so that an opaque blue pixel lies under each red
    // floating one. Whichever colour the back buffer shows tells which layer is on top.
    Frame().FBitmap.Fill(0xFF0000FFu);
    Sel().FSel.Fill(0xFFFF0000u);
    const int before = Steps();
    SelMngr->SendToBack();
    EXPECT_EQ(wnd->BackBuffer()->GetPixel(3, 3), 0xFF0000FFu);
    SelMngr->BringToFront();
    EXPECT_EQ(wnd->BackBuffer()->GetPixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(Steps(), before);
}

TEST_F(SelectionManagerTest, BackgroundDocumentSelectOnlyClearsItsOwnSelection)
{
    auto doc = std::make_unique<TVTIcon>();
    doc->AddNewImage(8, 8, bc32Bits);
    doc->AddNewImage(16, 16, bc32Bits);
    doc->Select(0);
    // Moving the unique_ptr leaves the document where it is, so this reference stays valid after
    // the window takes it over.
    TVTIcon& back = *doc;
    EXPECT_TRUE(WinMngr->New("back.ico"));
    WinMngr->Selected()->SetImage(std::move(doc));
    back.FSelection->SelectAll(8, 8);
    TfrmCanvas* front = Open();
    SelMngr->SelectAll();
    const int before = Steps();
    // The other window is selected now, so Steps() counts its history. The switch in the
    // background must add a step neither there nor to its own first frame.
    back.Select(1);
    EXPECT_FALSE(back.FSelection->HasMask());
    EXPECT_TRUE(front->GetImage()->FSelection->HasMask());
    EXPECT_EQ(Steps(), before);
    EXPECT_EQ(back.GetImage(0)->FHistory->GetCount(), 0);
}

TEST_F(SelectionManagerTest, AntsLandInTheComposedFrame)
{
    TfrmCanvas* wnd = Open(bc32Bits, 16, 16);
    // Grey keeps the picture itself from supplying pixels of exact black or white, the two colours
    // counted below.
    Frame().FBitmap.Fill(0xFF808080u);
    wnd->Render(true);
    SelMngr->SelectAll();
    TGDIZoomImage& canvas = *wnd->imgCanvas->Image();
    // The composed frame is read after a repaint, so that it contains the selection made just
    // before.
    canvas.Repaint();
    const TGPBitmap& frame = canvas.ComposedFrame();
    int black = 0;
    int white = 0;
    for (int y = 0; y < frame.GetHeight(); ++y)
        for (int x = 0; x < frame.GetWidth(); ++x) {
            black += frame.GetPixel(x, y) == TMarchingAnts::BrBlack;
            white += frame.GetPixel(x, y) == TMarchingAnts::BrWhite;
        }
    EXPECT_GT(black, 0);
    EXPECT_GT(white, 0);
}

} // namespace
} // namespace velto
