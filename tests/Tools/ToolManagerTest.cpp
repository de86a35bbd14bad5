#include "Tools/ToolManager.h"

#include "Model/Selection.h"
#include "Model/VTMultiImage.h"
#include "Tools/CursorManager.h"
#include "Tools/FormTools.h"
#include "Tools/ToolZoom.h"
#include "ToolsFixture.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/FormPalette.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QToolButton>

#include <gtest/gtest.h>

namespace velto {

using test::Mouse;
using test::RecordingTool;
using test::ToolsFixture;

namespace {

class ToolManagerTest : public ::testing::Test {
protected:
    void Register(TToolClass Class, const QString& Name, THistoryType Type = htNone)
    {
        // The maker runs when the tool is selected, not when it is registered, which is why "make"
        // appears in the log after the button is triggered. It captures the fixture, so the
        // manager must not outlive it.
        Fixture.Tools->RegisterTool(Class, [this, Name, Type] {
            Log << "make " + Name;
            auto tool = std::make_unique<RecordingTool>(Log, Name);
            // A type other than htNone makes the tool one that records history; the default leaves
            // it without steps.
            tool->Set(Type != htNone, Type);
            return tool;
        });
    }
    RecordingTool* Current() const { return dynamic_cast<RecordingTool*>(Fixture.Tools->Tool()); }
    static QWidget* Canvas(TfrmCanvas* Window) { return Window->imgCanvas->Image(); }
    static int Steps() { return HistoryMngr ? HistoryMngr->GetCount() : -1; }
    static QImage Picture(const QCursor& Cursor) { return Cursor.pixmap().toImage(); }

    // Log is declared before Fixture and therefore destroyed after it, since tools still alive at
    // teardown write their last entry into it.
    QStringList Log;
    ToolsFixture Fixture;
};

} // namespace

TEST_F(ToolManagerTest, ASwitchDeactivatesTheOldToolAndMakesTheNewOneOverTheCanvas)
{
    TfrmCanvas* window = Fixture.OpenIcon(32, 32);
    Register(TToolClass::tcBrush, "A");
    Fixture.Palette->actBrush->trigger();
    // The pointer is placed over the canvas first, so the switch happens above a window and the
    // new tool has to take that window over without waiting for another mouse event.
    Mouse(Canvas(window)).Enter();
    // A painter is left on the canvas on purpose, to see that the switch clears it.
    window->imgCanvas->Image()->OnPaintFinished = [](QObject*, TGPGraphics&) {};
    Log.clear();

    Fixture.Palette->actZoom->trigger();
    // "A destroyed" is absent here and appears after the flush below: deactivation is immediate,
    // deletion is not.
    EXPECT_EQ(Log, QStringList({"A Deactivate"}));
    EXPECT_FALSE(window->imgCanvas->Image()->OnPaintFinished) << "no canvas keeps a painter of the old tool";
    auto* zoom = dynamic_cast<TToolZoom*>(Fixture.Tools->Tool());
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(zoom->ToolForm(), nullptr);
    EXPECT_EQ(zoom->ToolForm()->parentWidget(), Fixture.Workspace.Main.ToolProperties());
    EXPECT_TRUE(zoom->ToolForm()->isVisible());
    EXPECT_EQ(Fixture.Tools->Creator(), Fixture.Palette->actZoom);
    EXPECT_EQ(Fixture.Tools->PrevCreator(), Fixture.Palette->actBrush);
    EXPECT_EQ(ActiveWindow, window) << "the new tool took the window under the pointer";
    EXPECT_EQ(LastWindow, window);

    ToolsFixture::FlushDeferred();
    EXPECT_EQ(Log, QStringList({"A Deactivate", "A destroyed"}));

    Register(TToolClass::tcPencil, "B");
    Log.clear();
    Fixture.Palette->actPencil->trigger();
    // The tool gets its window before the enter event, so its enter handler can rely on having
    // one.
    EXPECT_EQ(Log, QStringList({"make B", "B SetWindow", "B MouseEnter"}));
    // The zoom tool has been replaced but not flushed yet, so its pointer can still be read here.
    EXPECT_FALSE(zoom->ToolForm() && zoom->ToolForm()->isVisible()) << "the old panel is hidden at once";
}

TEST_F(ToolManagerTest, ThePreviousToolComesBackAndItsFirstAfterPaintRecordsNothing)
{
    TfrmCanvas* window = Fixture.OpenIcon(32, 32);
    Register(TToolClass::tcBrush, "A", htImage);
    Register(TToolClass::tcPencil, "B", htImage);
    Register(TToolClass::tcHotSpot, "H");
    Fixture.Palette->actBrush->trigger();
    Fixture.Palette->actPencil->trigger();
    Fixture.Tools->SelectHotSpotTool();
    // The hot-spot tool has no palette button of its own, so the creator stays the pencil, and the
    // pencil is also what SelectPreviousTool goes back to.
    EXPECT_EQ(Fixture.Tools->Creator(), Fixture.Palette->actPencil);
    EXPECT_EQ(Fixture.Tools->PrevCreator(), Fixture.Palette->actPencil);
    // The hot-spot tool hands back from inside its own release.
    Current()->OnMouseUp = [this] { Fixture.Tools->SelectPreviousTool(); };
    Mouse mouse(Canvas(window));
    mouse.Enter();
    const int steps = Steps();
    Log.clear();
    // The release makes B current while that same release is still being handled. The after-paint
    // that follows reaches B, which did not draw anything, and must be swallowed once; afterwards
    // the flag is clear again.
    mouse.Drag({3, 3}, {4, 4});
    EXPECT_TRUE(Log.contains("make B"));
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Fixture.Palette->actPencil->isChecked(), true);
    EXPECT_EQ(Steps(), steps) << "the release that ended the pick records nothing";
    EXPECT_FALSE(Current()->IgnoreNextAfterPaint());
    ToolsFixture::FlushDeferred();
    EXPECT_TRUE(Log.contains("H destroyed"));

    // A hand-back that no release follows leaves the next stroke its step.
    Fixture.Tools->SelectHotSpotTool();
    Fixture.Tools->SelectPreviousTool();
    // Here no release follows the hand-back, so the flag is still set when the next stroke begins.
    // It must be dropped before that stroke's own after-paint, or the stroke would lose its step.
    EXPECT_TRUE(Current()->IgnoreNextAfterPaint());
    mouse.Drag({3, 3}, {5, 5});
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(ToolManagerTest, NestedBusyCallsKeepTheWaitCursorUntilTheOutermostNormal)
{
    TCusrsorMngr& cursors = *Fixture.Cursors;
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    // Calls are counted: after two Busy and one Normal the count is 1 and the wait cursor stays.
    cursors.Busy();
    cursors.Busy();
    cursors.Normal();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    cursors.Normal();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // One Normal too many must not push the count below zero, or the next Busy would fail to show
    // the wait cursor.
    cursors.Normal();
    EXPECT_EQ(cursors.BusyCount(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ToolManagerTest, TheTwentyNineCursorsLoadByNameAndEveryCanvasShowsTheToolsCursor)
{
    const auto& names = TCusrsorMngr::CursorNames();
    ASSERT_EQ(names.size(), 29u);
    EXPECT_STREQ(names[1], "HAND1");
    EXPECT_STREQ(names[3], "HAND3");
    EXPECT_STREQ(names[4], "PICK");
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Slots start at 1, so the name at index i belongs to slot i + 1: "PICK" at index 4 is
        // slot 5.
        EXPECT_EQ(TCusrsorMngr::CursorSlot(names[i]), int(i) + 1);
        const QCursor cursor = TCusrsorMngr::LoadCursor(names[i]);
        EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
        EXPECT_TRUE(QRect(0, 0, 32, 32).contains(cursor.hotSpot()));
        // Pixels are compared because both cursors have the same shape value, Qt::BitmapCursor,
        // whatever picture they carry.
        EXPECT_EQ(Picture(Fixture.Cursors->GetCursor(int(i) + 1)), Picture(cursor));
    }
    // Fallbacks: an unknown name gives the arrow, and so do slot 0 and slot 30, one past the last
    // of the 29. Slot -3 gives the cross.
    EXPECT_EQ(TCusrsorMngr::LoadCursor("NOSUCH").shape(), Qt::ArrowCursor);
    EXPECT_EQ(Fixture.Cursors->GetCursor(-3).shape(), Qt::CrossCursor);
    EXPECT_EQ(Fixture.Cursors->GetCursor(0).shape(), Qt::ArrowCursor);
    EXPECT_EQ(Fixture.Cursors->GetCursor(30).shape(), Qt::ArrowCursor);

    TfrmCanvas* first = Fixture.OpenIcon(16, 16);
    TfrmCanvas* second = Fixture.OpenIcon(16, 16);
    Fixture.Palette->actZoom->trigger();
    const QImage zoom = Picture(Fixture.Cursors->GetCursor(1));
    EXPECT_EQ(Picture(first->imgCanvas->Image()->cursor()), zoom);
    EXPECT_EQ(Picture(second->imgCanvas->Image()->cursor()), zoom);
    // This window opens after the tool was chosen, so its cursor must be set on opening and not
    // just during a switch.
    TfrmCanvas* third = Fixture.OpenIcon(16, 16);
    EXPECT_EQ(Picture(third->imgCanvas->Image()->cursor()), zoom) << "a new window takes the current tool's cursor";
    Fixture.Palette->actBrush->trigger();
    EXPECT_EQ(first->imgCanvas->Image()->cursor().shape(), Qt::CrossCursor);

    // The Palette panel's colour fields take the colour picker's cursor.
    TfrmPalette palette;
    const QImage picker = Picture(Fixture.Cursors->GetCursor(5));
    EXPECT_EQ(Picture(palette.imgPal->cursor()), picker);
    EXPECT_EQ(Picture(palette.imgTransparent->cursor()), picker);
}

TEST_F(ToolManagerTest, TheQuickMaskButtonFollowsTheSelectedWindow)
{
    QAction* quickMask = Fixture.Palette->actQuickMask;
    TfrmCanvas* first = Fixture.OpenIcon(16, 16);
    quickMask->trigger();
    EXPECT_TRUE(first->GetQuickMaskMode());
    EXPECT_TRUE(quickMask->isChecked());
    // The new window becomes the selected one. Quick mask belongs to each window, so the shared
    // button has to change although nobody pressed it.
    TfrmCanvas* second = Fixture.OpenIcon(16, 16);
    EXPECT_FALSE(second->GetQuickMaskMode());
    EXPECT_FALSE(quickMask->isChecked()) << "a window without quick mask releases the button";
    WinMngr->Select(first);
    EXPECT_TRUE(quickMask->isChecked());
    for (TfrmCanvas* window : {first, second})
        window->SetModified(false);
    WinMngr->CloseAll();
    // Pending events are processed before the count is read, so that closing which finishes
    // through the event loop is complete.
    QCoreApplication::processEvents();
    EXPECT_EQ(WinMngr->GetCount(), 0);
    EXPECT_FALSE(quickMask->isChecked()) << "closing the last window releases it";
}

TEST_F(ToolManagerTest, NewQuickMaskSettingsGiveOnlyAWindowWithoutAMaskAnEmptyOne)
{
    TfrmCanvas* first = Fixture.OpenIcon(8, 8);
    TfrmCanvas* second = Fixture.OpenIcon(8, 8);
    TfrmCanvas* plain = Fixture.OpenIcon(8, 8);
    for (TfrmCanvas* window : {first, second})
        window->SetQuickMaskMode(true);
    TSelection& kept = *first->GetImage()->FSelection;
    kept.FMask.SetPixel(2, 2, 0xFFFFFFFFu);
    TSelection& lost = *second->GetImage()->FSelection;
    // This puts the window in quick mask mode without a mask, the case in which an empty one must
    // be created.
    lost.FMask = TGPBitmap();
    lost.FOverlay = TGPBitmap();
    // The overlay of the kept window is cleared as well, to show that it is rebuilt from the mask
    // although the mask is left alone.
    kept.FOverlay = TGPBitmap();
    Fixture.Tools->ApplyQuickMaskSettings();
    ASSERT_TRUE(lost.HasMask());
    EXPECT_EQ(lost.FMask.GetPixel(2, 2) & 0xFFFFFFu, 0u);
    EXPECT_EQ(kept.FMask.GetPixel(2, 2), 0xFFFFFFFFu) << "a window with a mask keeps it";
    EXPECT_FALSE(kept.FOverlay.IsNull());
    EXPECT_FALSE(lost.FOverlay.IsNull());
    // The third window is not in quick mask mode, so applying the settings must not give it a
    // mask.
    EXPECT_FALSE(plain->GetImage()->FSelection->HasMask());
}

} // namespace velto
