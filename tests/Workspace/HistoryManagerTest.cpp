/*
 * Checks that the history manager's step list, the document's own history and the picture on
 * screen stay in agreement. The test class builds a workspace, makes the manager the global
 * HistoryMngr and attaches it to the window and image subjects. A test opens a document, records
 * states with Step(), moves through them, and calls ExpectInStep() to compare the manager's list
 * with the history of the shown document. Steps are recorded after the change, so the first one
 * holds the state after the first painting. Later tests cover full disks, damaged snapshot files,
 * floating selections, pending steps and names.
 */
#include "Workspace/HistoryManager.h"

#include "Formats/MultiImageIO.h"
#include "Model/History.h"
#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/SelectionManager.h"
#include "Workspace/WindowManager.h"
#include "WorkspaceFakes.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace velto {

using test::WorkspaceFixture;

namespace {

// The tool palette as the history asks it: a few actions with their images.
class PaletteTools : public test::FakeToolManager {
public:
    using FakeToolManager::FakeToolManager;
    QStringList ActionNames() const override { return {"actBrush", "actPencil", "actMovePix"}; }
    // The position plus 4: actBrush is 4, actPencil 5. A name not in the list would give 3, but
    // NamesAndImages expects 33 for such names, so the manager must not pass that 3 on.
    int ActionImageIndex(const QString& Name) const override { return int(ActionNames().indexOf(Name)) + 4; }
};

class RecordingView : public IHistoryView {
public:
    void StepsChanged(THistoryScroll Scroll) override { Scrolls.push_back(Scroll); }
    std::vector<THistoryScroll> Scrolls;
};

class CountingStep : public IPendingHistoryStep {
public:
    // Stands for an editor that holds back an unfinished step. The first flush while Held is set
    // records it; later ones just count.
    void Flush() override
    {
        ++Flushes;
        if (Held && HistoryMngr) {
            // Cleared before the call because AddToHistory is itself one of the calls that flush.
            // A nested flush would otherwise add the step again and never end.
            Held = false;
            HistoryMngr->AddToHistory("frmMain", "actPending", htImage);
        }
    }
    int Flushes = 0;
    bool Held = false;
};

enum class Kind { Icon4, Icon8, Icon32, Layered };

std::unique_ptr<TVTMultiImage> MakeDocument(Kind kind)
{
    std::unique_ptr<TVTMultiImage> doc;
    // The layered document gets two layers of equal size, an icon a single frame, so both list and
    // side bar start with known counts.
    if (kind == Kind::Layered) {
        doc = std::make_unique<TVTLayeredImage>();
        doc->AddNewImage(12, 10, bc32Bits);
        doc->AddNewImage(12, 10, bc32Bits);
    } else {
        doc = std::make_unique<TVTIcon>();
        const TBitCount bits = kind == Kind::Icon4 ? bc4Bits : kind == Kind::Icon8 ? bc8Bits : bc32Bits;
        doc->AddNewImage(12, 10, bits);
    }
    return doc;
}

// A colour the frame can hold: a palette entry for frames with a palette.
uint32_t ColorFor(const TVTImage& frame, int n)
{
    // The index wraps around, so with a palette of 16 entries n = 16 has the colour of n = 0.
    // Alpha is forced to 255 so that the value can be compared with a painted pixel.
    if (frame.HasPalette())
        return frame.FPalette->GetPalette(n % frame.FPalette->Count()) | 0xFF000000u;
    // Each step adds to all three channels: n = 1 gives 0xFF213345. The small numbers used here do
    // not carry into alpha.
    return 0xFF000000u | uint32_t(n * 0x10305 + 0x203040);
}

// A copy of the selected frame, the mask and the layer properties that shares nothing with the
// document, so later painting leaves it alone. Pixels of unselected layers are not part of it.
struct Snapshot {
    TGPBitmap Pixels;
    TBitCount Bits = bc32Bits;
    std::vector<uint32_t> Palette;
    bool HasMask = false;
    TGPBitmap Mask;
    QStringList Layers;
};

Snapshot Take(const TVTMultiImage& doc)
{
    Snapshot s;
    const TVTImage* frame = doc.Selected();
    // Without the clone a state kept for later could change along with the frame.
    s.Pixels = frame->FBitmap.Clone();
    s.Bits = frame->FDataType;
    if (frame->FPalette)
        for (int i = 0; i < frame->FPalette->Count(); ++i)
            s.Palette.push_back(frame->FPalette->GetPalette(i));
    s.HasMask = doc.FSelection->HasMask();
    if (s.HasMask)
        s.Mask = doc.FSelection->FMask.Clone();
    // Icon frames fail the cast and leave the list empty. A layer becomes one text of name, blend
    // mode, opacity and lock, so one comparison covers all four.
    for (int i = 0; i < doc.GetImageCount(); ++i)
        if (const auto* layer = dynamic_cast<const TVTImageLayer*>(doc.GetImage(i)))
            s.Layers << QString("%1/%2/%3/%4")
                            .arg(layer->FName)
                            .arg(int(layer->GetBlendMode()))
                            .arg(layer->GetOpacity())
                            .arg(layer->FLockPixels);
    return s;
}

void ExpectSame(const Snapshot& a, const Snapshot& b)
{
    EXPECT_TRUE(test::SameArgb(a.Pixels, b.Pixels));
    EXPECT_EQ(a.Bits, b.Bits);
    EXPECT_EQ(a.Palette, b.Palette);
    EXPECT_EQ(a.HasMask, b.HasMask);
    // A mask on one side only has been reported by the line above; the bitmaps are compared when
    // both exist.
    if (a.HasMask && b.HasMask) {
        EXPECT_TRUE(test::SameArgb(a.Mask, b.Mask));
    }
    EXPECT_EQ(a.Layers, b.Layers);
}

class HistoryManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The virtual clock is switched on before anything that may own a timer is built, and
        // TearDown switches it back last.
        TTimer::UseVirtualClock(true);
        RegisterDocumentFormats();
        Fixture = std::make_unique<WorkspaceFixture>();
        // The fake tools are members of the test class, so they outlive the workspace that points
        // to them, which TearDown destroys.
        Fixture->Context->ToolMngr = &Tools;
        Tools.Active = &Fixture->Tool;
        Fixture->Main.Form()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fixture->Main.Form()));
        Setting = std::make_unique<TFrmHistorySetting>();
        // The settings are made before the manager that receives them, and TearDown releases them
        // in the opposite order.
        Manager = std::make_unique<THistoryManager>(&View, TThemeManager::BuiltInList(TThemeList::tlTools), *Setting);
        HistoryMngr = Manager.get();
        // From here on the manager hears of selected and closed windows, selected images and
        // workspace changes without being called by the test.
        for (TSubject* s : Subjects())
            s->Attach(Manager.get());
    }
    void TearDown() override
    {
        // Detached while the subjects still exist, and before the manager dies, so that no subject
        // is left with a pointer to a dead observer. The global pointer is cleared for the same
        // reason.
        for (TSubject* s : Subjects())
            s->Detach(Manager.get());
        HistoryMngr = nullptr;
        Manager.reset();
        Setting.reset();
        Fixture.reset();
        // The query and the path are static and would carry over into the next test.
        THistoryFolder::SetFreeSpaceQuery({});
        THistoryFolder::SetPath({});
        TTimer::UseVirtualClock(false);
    }
    std::vector<TSubject*> Subjects() const
    {
        return {SubjectMngr->FWindowSelected.get(), SubjectMngr->FWindowClosed.get(), SubjectMngr->FImageSelected.get(),
                SubjectMngr->FWorkspaceChanged.get()};
    }

    TfrmCanvas* Open(std::unique_ptr<TVTMultiImage> doc, const QString& name = "a.ico")
    {
        EXPECT_TRUE(WinMngr->New(name));
        TfrmCanvas* wnd = WinMngr->Selected();
        // The window is already selected when it receives the document, so the manager is told by
        // hand below to load the document's history. The window takes ownership; the returned
        // pointer is for use only while the window lives.
        wnd->SetImage(std::move(doc));
        wnd->Render(true);
        Manager->WindowSelected(true);
        return wnd;
    }

    // Paints the frame (the layer: also its name) and records the step.
    void Step(int n, const QString& key = "actBrush", THistoryType type = htImage)
    {
        TVTMultiImage& doc = *WinMngr->Selected()->GetImage();
        TVTImage& frame = *doc.Selected();
        // The change comes first and the record after it, so a step holds the result of its
        // action.
        frame.FBitmap.Fill(ColorFor(frame, n));
        // Each property depends on n in its own way, so neighbouring states differ. n = 3 gives
        // "layer 3", opacity 97, multiply and locked pixels.
        if (auto* layer = dynamic_cast<TVTImageLayer*>(&frame)) {
            layer->FName = QString("layer %1").arg(n);
            layer->SetOpacity(100 - n % 50);
            layer->SetBlendMode(n % 2 ? bmMultiply : bmNormal);
            layer->FLockPixels = n % 3 == 0;
        }
        Manager->AddToHistory("frmMain", key, type);
    }

    // The list and the document's shown history hold the same states, the same current.
    void ExpectInStep()
    {
        TVTMultiImage* doc = Manager->Image();
        const THistory* history = doc ? doc->GetHistory() : nullptr;
        const int count = history ? history->GetCount() : 0;
        // Fatal, because the loop below indexes the list with the document's count.
        ASSERT_EQ(Manager->GetCount(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(Manager->Steps()[size_t(i)].Memento, history->GetItem(i)) << i;
        EXPECT_EQ(Manager->SelectedIndex(), count ? history->FSelected : -1);
    }

    PaletteTools Tools{Log};
    test::TCallLog Log;
    std::unique_ptr<WorkspaceFixture> Fixture;
    RecordingView View;
    std::unique_ptr<TFrmHistorySetting> Setting;
    std::unique_ptr<THistoryManager> Manager;
    TScriptedDialogService Dialogs;
};

class HistoryCases : public HistoryManagerTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(HistoryCases, NoneChangesNothingNotEvenTheModifiedMark)
{
    TfrmCanvas* wnd = Open(MakeDocument(GetParam()));
    Step(0);
    // Step() has marked the window as modified, so the mark is cleared to see whether htNone sets
    // it again.
    wnd->SetModified(false);
    Manager->AddToHistory("frmMain", "actBrush", htNone);
    EXPECT_FALSE(wnd->GetModified());
    EXPECT_EQ(Manager->GetCount(), 1);
    ExpectInStep();
}

TEST_P(HistoryCases, FullHistoryKeepsMaxStepsWithTheNewOneSelected)
{
    Open(MakeDocument(GetParam()));
    // One step more than the 20 the settings allow by default. The oldest falls out, and the
    // newest sits at index 19.
    for (int i = 0; i < 21; ++i)
        Step(i);
    EXPECT_EQ(Manager->GetCount(), 20);
    EXPECT_EQ(Manager->SelectedIndex(), 19);
    ExpectInStep();
}

TEST_P(HistoryCases, StepAfterTwoUndosCutsTwo)
{
    Open(MakeDocument(GetParam()));
    for (int i = 0; i < 5; ++i)
        Step(i);
    // Five steps end at index 4 and two undos lead to 2. The new step drops states 3 and 4,
    // leaving 0, 1, 2 and itself.
    Manager->Undo();
    Manager->Undo();
    EXPECT_EQ(Manager->SelectedIndex(), 2);
    Step(9);
    EXPECT_EQ(Manager->GetCount(), 4);
    EXPECT_EQ(Manager->SelectedIndex(), 3);
    ExpectInStep();
}

TEST_P(HistoryCases, MovesRestoreTheExactState)
{
    TfrmCanvas* wnd = Open(MakeDocument(GetParam()));
    std::vector<Snapshot> states;
    for (int i = 0; i < 4; ++i) {
        // A mask exists from state 2 on, so moves between 1 and 2 must take it away and bring it
        // back along with the pixels.
        if (i == 2) {
            TVTMultiImage& doc = *wnd->GetImage();
            doc.FSelection->SelectAll(doc.Selected()->GetWidth(), doc.Selected()->GetHeight());
            doc.FSelection->CreateMaskRegion(100);
        }
        Step(i);
        states.push_back(Take(*wnd->GetImage()));
    }
    const int zoom = wnd->Zoom().GetImage()->GetZoom();
    // The moves below visit 2, 1, 2, 0, 3 and 1, so each state is restored at least once, and from
    // both directions where it has neighbours on both sides.
    const auto at = [&](int i) {
        SCOPED_TRACE(i);
        ExpectSame(Take(*wnd->GetImage()), states[size_t(i)]);
        ExpectInStep();
    };
    Manager->Undo();
    at(2);
    Manager->Undo();
    at(1);
    Manager->Redo();
    at(2);
    Manager->UndoAll();
    at(0);
    Manager->RedoAll();
    at(3);
    Manager->ItemClicked(1);
    at(1);
    // The picture's size never changed, so moving through the history must leave the zoom alone.
    EXPECT_EQ(wnd->Zoom().GetImage()->GetZoom(), zoom);
    EXPECT_TRUE(Manager->HasUndo());
    EXPECT_TRUE(Manager->HasRedo());
}

TEST_P(HistoryCases, ClearEmptiesListAndShownHistory)
{
    Open(MakeDocument(GetParam()));
    Step(0);
    Step(1);
    Manager->Clear();
    EXPECT_EQ(Manager->GetCount(), 0);
    // The document's history must be emptied too, or the old steps would return the next time the
    // window is selected.
    EXPECT_EQ(Manager->Image()->GetHistory()->GetCount(), 0);
    EXPECT_FALSE(Manager->HasUndo());
    EXPECT_FALSE(Manager->HasRedo());
}

// Runs every HistoryCases test for two palette depths, a 32 bit icon and a layered document.
INSTANTIATE_TEST_SUITE_P(Documents, HistoryCases,
                         ::testing::Values(Kind::Icon4, Kind::Icon8, Kind::Icon32, Kind::Layered));

TEST_F(HistoryManagerTest, RestoreResetsTheMoveToolAndRefreshesTheLayers)
{
    class Layers : public ILayerManager {
    public:
        void Move(int, int) override {}
        void RefreshList() override { ++Refreshes; }
        int Refreshes = 0;
    } layers;
    Fixture->Context->LayerMngr = &layers;
    Fixture->Tool.FMovePix = true;
    TfrmCanvas* wnd = Open(MakeDocument(Kind::Layered), "a.vel");
    Step(0);
    // The layer is added between the two steps, so undoing the second goes from three layers back
    // to two.
    wnd->GetImage()->AddNewImage(12, 10, bc32Bits);
    wnd->FillSidebar();
    Step(1);
    ASSERT_EQ(test::SidebarCaptions(*wnd).size(), 3);
    Log.clear();
    Manager->Undo();
    EXPECT_EQ(std::count(Fixture->Log.begin(), Fixture->Log.end(), "tool Reset"), 1);
    EXPECT_EQ(layers.Refreshes, 1);
    EXPECT_EQ(test::SidebarCaptions(*wnd).size(), 2) << "the side bar shows the restored layers";
    // The fake is a local of this test and is gone before TearDown runs, so the context must let
    // go of it here.
    Fixture->Context->LayerMngr = nullptr;
}

TEST_F(HistoryManagerTest, ChangedSizeIsRefittedUnderAutomaticZoom)
{
    TfrmCanvas* wnd = Open(MakeDocument(Kind::Icon32));
    wnd->SetAutoZoom(true);
    Step(0);
    ASSERT_TRUE(wnd->GetImage()->Resize(48, 40, true));
    wnd->Render(true);
    // Set again after the resize to fit the zoom to the larger picture; that value is the one
    // compared after the undo.
    wnd->SetAutoZoom(true);
    wnd->FillSidebar();
    Step(1);
    ASSERT_EQ(test::SidebarCaptions(*wnd), QStringList({"48x40 - 32"}));
    const int bigZoom = wnd->Zoom().GetImage()->GetZoom();
    Manager->Undo();
    EXPECT_EQ(wnd->GetImage()->Selected()->GetWidth(), 12);
    // 12 x 10 is smaller than 48 x 40, so fitting it into the same window needs a higher zoom.
    EXPECT_GT(wnd->Zoom().GetImage()->GetZoom(), bigZoom);
    EXPECT_EQ(test::SidebarCaptions(*wnd), QStringList({"12x10 - 32"})) << "the side bar is refilled";
    Manager->Redo();
    EXPECT_EQ(test::SidebarCaptions(*wnd), QStringList({"48x40 - 32"}));
}

TEST_F(HistoryManagerTest, TwoLayerPropertyStepsLeaveOne)
{
    Open(MakeDocument(Kind::Layered), "a.vel");
    Step(0);
    Step(1, "actProperties", htLayerProp);
    Step(2, "actProperties", htLayerProp);
    // Consecutive layer property steps are merged: the ordinary step and one property step remain,
    // not three.
    EXPECT_EQ(Manager->GetCount(), 2);
    ExpectInStep();
}

TEST_F(HistoryManagerTest, AllImagesMovesEveryFrame)
{
    auto doc = std::make_unique<TVTIcon>();
    doc->AddNewImage(16, 16, bc32Bits);
    doc->AddNewImage(32, 32, bc32Bits);
    TfrmCanvas* wnd = Open(std::move(doc));
    TVTMultiImage& image = *wnd->GetImage();
    const auto paintAll = [&](uint32_t color) {
        for (int i = 0; i < image.GetImageCount(); ++i)
            image.GetImage(i)->FBitmap.Fill(color);
        // A single call records a step for every frame of the icon, which is what lets the two
        // moves below change both frames.
        Manager->AddToHistory("frmMain", "actBrush", htAllImages);
    };
    paintAll(0xFF112233u);
    paintAll(0xFF445566u);
    Manager->UndoAllImages();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(image.GetImage(i)->FBitmap.GetPixel(3, 3), 0xFF112233u) << i;
    // Looks at the selected frame's history; the loop above has covered the pixels of both frames.
    ExpectInStep();
    Manager->RedoAllImages();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(image.GetImage(i)->FBitmap.GetPixel(3, 3), 0xFF445566u) << i;
    ExpectInStep();
}

TEST_F(HistoryManagerTest, BackgroundWindowStepGoesToItsDocumentAlone)
{
    TfrmCanvas* back = Open(MakeDocument(Kind::Icon32), "back.ico");
    Step(0);
    TfrmCanvas* front = Open(MakeDocument(Kind::Icon32), "front.ico");
    Step(0);
    Step(1);
    ASSERT_EQ(WinMngr->Selected(), front);
    TVTImage& frame = *back->GetImage()->Selected();
    const uint32_t first = frame.FBitmap.GetPixel(0, 0);
    frame.FBitmap.Fill(0xFF0A0B0Cu);
    back->SetModified(false);
    // This form names the window and the frame, so the step goes there although another window is
    // selected. Cleared just before, the modified mark must come from this call.
    Manager->AddToHistory(*back, &frame, "frmMain", "actBrush", htImage);
    EXPECT_EQ(frame.FHistory->GetCount(), 2);
    EXPECT_TRUE(back->GetModified());
    EXPECT_EQ(Manager->Image(), front->GetImage());
    // The two steps shown are those of the front window; had the new step landed there, the list
    // would hold three.
    EXPECT_EQ(Manager->GetCount(), 2);
    ExpectInStep();
    // Selecting the window loads its own two steps, and the undo leads back to the colour recorded
    // before the background change.
    WinMngr->Select(back);
    EXPECT_EQ(Manager->GetCount(), 2);
    Manager->Undo();
    EXPECT_EQ(frame.FBitmap.GetPixel(0, 0), first);
}

TEST_F(HistoryManagerTest, PendingStepIsFlushedOnceBeforeEachMove)
{
    Open(MakeDocument(Kind::Icon32));
    Step(0);
    Step(1);
    Step(2);
    CountingStep pending;
    Manager->RegisterPendingStep(&pending);
    // Recording counts as a move as well, since a held step must be stored before anything newer
    // or any jump.
    const std::vector<std::function<void()>> moves = {
        [&] { Manager->AddToHistory("frmMain", "actBrush", htImage); },
        [&] { Manager->Undo(); },
        [&] { Manager->Redo(); },
        [&] { Manager->UndoAll(); },
        [&] { Manager->RedoAll(); },
        [&] { Manager->ItemClicked(1); },
    };
    for (size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE(i);
        pending.Flushes = 0;
        pending.Held = true;
        moves[i]();
        // Exactly one flush, even though the held step calls AddToHistory itself: the manager must
        // not flush again inside a flush.
        EXPECT_EQ(pending.Flushes, 1);
        EXPECT_FALSE(pending.Held);
        const THistory& history = *Manager->Image()->GetHistory();
        if (i == 0) {
            // The held step comes before the new one.
            ASSERT_GE(history.GetCount(), 2);
            EXPECT_EQ(history.GetItem(history.GetCount() - 2)->FKey, "actPending");
        }
        ExpectInStep();
    }
    // The pending step is a local object, while the manager lives on until TearDown.
    Manager->UnregisterPendingStep(&pending);
}

TEST_F(HistoryManagerTest, ObserversFollowWindowsAndLayers)
{
    TfrmCanvas* first = Open(MakeDocument(Kind::Icon32), "1.ico");
    Step(0);
    TfrmCanvas* layered = Open(MakeDocument(Kind::Layered), "2.vel");
    Step(0);
    Step(1);
    WinMngr->Select(first);
    EXPECT_EQ(Manager->Image(), first->GetImage());
    EXPECT_EQ(Manager->GetCount(), 1);
    WinMngr->Select(layered);
    EXPECT_EQ(Manager->GetCount(), 2);
    View.Scrolls.clear();
    layered->GetImage()->Select(0);
    SubjectMngr->FImageSelected->Notify();
    // Choosing another layer within the same document does not refresh the list, but a workspace
    // change does.
    EXPECT_TRUE(View.Scrolls.empty());
    SubjectMngr->FWorkspaceChanged->Notify();
    EXPECT_FALSE(View.Scrolls.empty());
    WinMngr->DestroyAll();
    // With the windows gone, the closed notice must leave the manager with no document and an
    // empty list, not with a pointer to a destroyed one.
    SubjectMngr->FWindowClosed->Notify();
    EXPECT_EQ(Manager->GetCount(), 0);
    EXPECT_EQ(Manager->Image(), nullptr);
}

TEST_F(HistoryManagerTest, NoFreeSpaceWarnsNamesTheFolderAndRecordsNothing)
{
    const QString folder = test::NewTempFolder();
    Setting->Path.Set(folder);
    // Zero bytes free and an answer that could not be had are treated alike: nothing is stored.
    for (const auto& answer : {std::optional<qint64>(0), std::optional<qint64>()}) {
        TfrmCanvas* wnd = Open(MakeDocument(Kind::Icon32));
        // The first step of each pass is recorded under the normal query, so exactly one step
        // exists when the space runs out.
        THistoryFolder::SetFreeSpaceQuery({});
        Step(0);
        THistoryFolder::SetFreeSpaceQuery([answer](const QString&) { return answer; });
        Dialogs.Messages.clear();
        wnd->SetModified(false);
        Step(1);
        ASSERT_EQ(Dialogs.Messages.size(), 1u);
        EXPECT_EQ(Dialogs.Messages[0].Message, "Cannot save history to " + folder + "! \nDisk is full.");
        EXPECT_EQ(Dialogs.Messages[0].DlgType, TMsgDlgType::mtWarning);
        EXPECT_EQ(Manager->GetCount(), 1);
        // The picture did change, so the window counts as modified even though no step could be
        // stored.
        EXPECT_TRUE(wnd->GetModified());
        ExpectInStep();
    }
}

TEST_F(HistoryManagerTest, MissingFolderFallsBackToTheDefault)
{
    Setting->Path.Set(QDir::tempPath() + "/no such folder");
    Open(MakeDocument(Kind::Icon32));
    Step(0);
    // The unusable path is taken out of the settings, not just passed over, and the step is stored
    // all the same.
    EXPECT_EQ(Setting->Path.Get(), QString());
    EXPECT_EQ(Manager->GetCount(), 1);
}

TEST_F(HistoryManagerTest, DamagedSnapshotIsRefusedAndTheNextStepCutsAtTheShownState)
{
    for (const char* damage : {"delete", "truncate", "garbage"}) {
        SCOPED_TRACE(damage);
        TfrmCanvas* wnd = Open(MakeDocument(Kind::Icon32));
        for (int i = 0; i < 4; ++i)
            Step(i);
        // State 1 lies neither at the start nor at the current position, so it is read when the
        // click asks for it.
        const QString file = Manager->Steps()[1].Memento->FFileName;
        const QByteArray bytes = test::ReadAll(file);
        if (QByteArray(damage) == "delete")
            QFile::remove(file);
        else
            test::WriteAll(file,
                           QByteArray(damage) == "truncate" ? bytes.left(bytes.size() / 2) : QByteArray(300, '\x5a'));
        const uint32_t current = wnd->GetImage()->Selected()->FBitmap.GetPixel(0, 0);
        wnd->SetModified(false);
        Manager->ItemClicked(1);
        // A snapshot that cannot be read must change nothing: selection, pixels and modified mark
        // stay as before the click.
        EXPECT_EQ(Manager->SelectedIndex(), 3);
        EXPECT_EQ(wnd->GetImage()->Selected()->FBitmap.GetPixel(0, 0), current);
        EXPECT_FALSE(wnd->GetModified());
        ExpectInStep();
        Step(7);
        // All four states are kept and one is added. Had the selection moved to 1 in spite of the
        // refusal, the new step would have cut 2 and 3 and left three.
        EXPECT_EQ(Manager->GetCount(), 5);
        ExpectInStep();
    }
}

TEST_F(HistoryManagerTest, ClickWithFloatingSelectionOnFullHistoryFindsTheStateBySnapshot)
{
    TfrmCanvas* wnd = Open(MakeDocument(Kind::Icon32));
    for (int i = 0; i < 20; ++i)
        Step(i);
    const auto floatSelection = [&] {
        TVTMultiImage& doc = *wnd->GetImage();
        doc.FSelection->SelectAll(12, 10);
        doc.FSelection->CreateMaskRegion(100);
        // Lifts the masked pixels into a floating selection, which is a change not yet recorded.
        doc.FSelection->GetSelection(doc.Selected()->FBitmap, false, 0);
        ASSERT_TRUE(doc.FSelection->HasSelection());
    };
    floatSelection();
    const TMemento* fifth = Manager->Steps()[5].Memento;
    const uint32_t color5 = ColorFor(*wnd->GetImage()->Selected(), 5);
    Manager->ItemClicked(5);
    ASSERT_EQ(Manager->GetCount(), 20);
    // The click first records the floating selection as a step. The history is full at 20, so the
    // oldest state drops out and the clicked one slides from 5 to 4; the manager has to find it by
    // its memento, not by its index.
    EXPECT_EQ(Manager->SelectedIndex(), 4);
    EXPECT_EQ(Manager->Steps()[4].Memento, fifth);
    EXPECT_EQ(wnd->GetImage()->Selected()->FBitmap.GetPixel(0, 0), color5);
    ExpectInStep();

    Manager->RedoAll();
    floatSelection();
    const uint32_t before = wnd->GetImage()->Selected()->FBitmap.GetPixel(0, 0);
    Manager->ItemClicked(0);
    // This time the recorded step pushes out the clicked state itself. With the target gone, the
    // newest step stays selected and the picture stays as it is.
    EXPECT_EQ(Manager->SelectedIndex(), 19);
    EXPECT_EQ(wnd->GetImage()->Selected()->FBitmap.GetPixel(0, 0), before);
    ExpectInStep();
}

TEST_F(HistoryManagerTest, MaxStepsOutsideItsRangeIsClamped)
{
    for (const int stored : {0, -1, 1000}) {
        // The stored value is left as it is and limited when read: 0 and -1 give 1, 1000 gives 99.
        Setting->MaxSteps.Set(stored);
        EXPECT_EQ(Setting->GetMaxSteps(), std::clamp(stored, 1, 99));
    }
    Setting->MaxSteps.Set(0);
    Open(MakeDocument(Kind::Icon32));
    Step(0);
    Step(1);
    // A limit of 1 keeps the newest step alone, so the second replaces the first.
    EXPECT_EQ(Manager->GetCount(), 1);
    ExpectInStep();
}

TEST_F(HistoryManagerTest, NamesAndImages)
{
    struct Row {
        const char* Section;
        const char* Key;
        const char* Name;
    };
    // Without a caption in a language file the name comes from the key: a leading "act" and
    // trailing dots are removed, and a key such as msgDrop stays whole.
    for (const Row& row : {Row{"frmLayers", "actProperties", "Properties"}, Row{"msg", "msgDrop", "msgDrop"},
                           Row{"frmMain", "actOpen", "Open"}, Row{"frmMain", "actSave...", "Save"}})
        EXPECT_EQ(THistoryManager::GetName(row.Section, row.Key), row.Name) << row.Key;
    EXPECT_EQ(THistoryManager::GetImageIndex("actPencil"), 5);
    // The lookup is case-sensitive, and 33 is the image for keys that the palette does not know.
    EXPECT_EQ(THistoryManager::GetImageIndex("actpencil"), 33);
    EXPECT_EQ(THistoryManager::GetImageIndex("actNothing"), 33);

    const QString folder = test::NewTempFolder();
    const QString file = folder + "/German.lng";
    test::WriteAll(file,
                   "[frmLayers]\nactProperties.Caption=Layer Properties...\n[frmMain]\nactBrush.Caption=Pinsel\n");
    Lang.SetFileName(file);
    // The caption from the language file wins over the key, and its trailing dots are cut as well.
    EXPECT_EQ(THistoryManager::GetName("frmLayers", "actProperties"), "Layer Properties");
    Open(MakeDocument(Kind::Icon32));
    Step(0);
    EXPECT_EQ(Manager->Caption(0), "Pinsel");
    // Back to no language file, also for the sake of later tests, since Lang is global.
    // UpdateNames then works the names out again from the stored steps, and "Pinsel" becomes
    // "Brush".
    Lang.SetFileName({});
    Manager->UpdateNames();
    EXPECT_EQ(Manager->Caption(0), "Brush");
}

} // namespace
} // namespace velto
