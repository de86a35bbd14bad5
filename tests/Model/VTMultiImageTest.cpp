/*
 * Checks the documents that hold several frames: icons, animations and layered images. The tests
 * build a small document in memory, change it through its public calls and read back the order,
 * selection, mask or pixels. An icon allows one frame per combination of width, height and depth,
 * and that rule decides most refusals below. The undo tests also write state files, so they need a
 * history folder before the first save. Each frame carries its own history, which the calls on all
 * frames step together.
 */
#include "Model/History.h"
#include "Model/Selection.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <stdexcept>

namespace velto {

namespace {

struct TFrameSpec {
    int W;
    int H;
    TBitCount Bits;
};

// The ordering flag is set before the first frame goes in, so it already applies while the icon is
// filled. The check inside the loop expects each frame at the end of the list, so callers with
// automatic ordering on must list their frames in an order the icon accepts as it stands.
std::unique_ptr<TVTIcon> MakeIcon(const std::vector<TFrameSpec>& frames, bool autoOrder = true)
{
    auto icon = std::make_unique<TVTIcon>();
    icon->FAutoOrderIconImages = autoOrder;
    for (const TFrameSpec& f : frames) {
        const int index = icon->AddNewImage(f.W, f.H, f.Bits);
        EXPECT_EQ(index, icon->GetImageCount() - 1);
    }
    return icon;
}

// Reduces a document to plain size and depth values in list order, so that a whole ordering can be
// compared with one expectation.
std::vector<TFrameSpec> Specs(const TVTMultiImage& doc)
{
    std::vector<TFrameSpec> specs;
    for (int i = 0; i < doc.GetImageCount(); ++i)
        specs.push_back({doc.GetImage(i)->GetWidth(), doc.GetImage(i)->GetHeight(), doc.GetImage(i)->FDataType});
    return specs;
}

// Comparing vectors of specs needs this operator. It is found through the namespace of TFrameSpec,
// so the two must stay together.
bool operator==(const TFrameSpec& a, const TFrameSpec& b)
{
    return a.W == b.W && a.H == b.H && a.Bits == b.Bits;
}

// Counts the document's selection notifications.
class TCountingAni : public TVTAni {
public:
    // Replaces the inherited handler without calling it, so a notification does nothing here but
    // count.
    void ImageSelected() override { ++Notified; }
    int Notified = 0;
};

// The history path is static and outlives a test. Each test gets a folder of its own, and the path
// is emptied afterwards so that no later test writes into it.
class HistoryFolderTest : public ::testing::Test {
protected:
    void SetUp() override { THistoryFolder::SetPath(test::NewTempFolder() + "/history"); }
    void TearDown() override { THistoryFolder::SetPath(QString()); }
};

// Takes the size from the frame, so its dimensions stay as they were while all pixels change.
// Callers vary the seed to get pictures they can tell apart.
void Paint(TVTImage& frame, uint32_t seed)
{
    frame.FBitmap = test::RandomBitmap(frame.GetWidth(), frame.GetHeight(), seed);
}

} // namespace

TEST(VTIconOrder, GetPositionKeepsDepthThenWidthThenHeightDescending)
{
    // Built with ordering off to fix the starting list exactly as written; the flag goes on only
    // before the positions are asked for.
    const auto icon = MakeIcon({{48, 48, bc32Bits},
                                {32, 32, bc32Bits},
                                {16, 16, bc32Bits},
                                {32, 32, bc8Bits},
                                {16, 16, bc8Bits},
                                {32, 32, bc4Bits}},
                               false);
    // Depth decides first: 256x256 at 24 bits goes to 3, behind all three 32-bit frames although
    // it is larger. Then width, then height: 32x40 comes before 32x32 at 1, while 32x16 follows it
    // at 2. A format that is already present gives -1.
    static const struct {
        TFrameSpec New;
        int Position;
    } cases[] = {
        {{64, 64, bc32Bits}, 0}, {{40, 40, bc32Bits}, 1}, {{32, 40, bc32Bits}, 1},   {{32, 16, bc32Bits}, 2},
        {{24, 24, bc32Bits}, 2}, {{8, 8, bc32Bits}, 3},   {{256, 256, bc24Bits}, 3}, {{48, 48, bc8Bits}, 3},
        {{24, 24, bc8Bits}, 4},  {{8, 8, bc8Bits}, 5},    {{64, 64, bc1Bit}, 6},     {{16, 16, bc32Bits}, -1},
        {{32, 32, bc8Bits}, -1},
    };
    icon->FAutoOrderIconImages = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.New.W) + "x" + std::to_string(c.New.H) + "x" + std::to_string(c.New.Bits));
        EXPECT_EQ(icon->GetPosition(c.New.W, c.New.H, c.New.Bits), c.Position);
    }

    const auto small = MakeIcon({{32, 32, bc32Bits}, {16, 16, bc8Bits}});
    // The new frame lands between 32x32 at 32 bits and 16x16 at 8 bits, and it becomes the
    // selected one. Repeating an existing format returns -1 and leaves the count at 3.
    EXPECT_EQ(small->InsertNewImage(16, 16, bc32Bits), 1);
    EXPECT_EQ(small->SelectedIndex(), 1);
    EXPECT_EQ(small->InsertNewImage(16, 16, bc8Bits), -1);
    EXPECT_EQ(small->GetImageCount(), 3);
}

TEST(VTIconOrder, WithoutAutoOrderFramesAppendAndSortsChangeNothing)
{
    const std::vector<TFrameSpec> order = {{16, 16, bc8Bits}, {48, 48, bc32Bits}, {32, 32, bc4Bits}};
    auto icon = MakeIcon(order, false);
    // With ordering off the position is the frame count, here 3, even though the same format would
    // go first in an ordered icon.
    EXPECT_EQ(icon->GetPosition(64, 64, bc32Bits), 3);
    // Both sorts report success although they move nothing, so true does not prove that the order
    // changed.
    EXPECT_TRUE(icon->SortImagesForViewing());
    EXPECT_TRUE(icon->SortImagesForSaving());
    EXPECT_EQ(Specs(*icon), order);
}

TEST(VTIconOrder, SortsGiveTheViewingAndSavingOrders)
{
    const std::vector<TFrameSpec> shuffled = {{16, 16, bc8Bits},  {48, 48, bc32Bits}, {32, 32, bc4Bits},
                                              {16, 16, bc32Bits}, {32, 32, bc8Bits},  {32, 16, bc32Bits}};
    auto icon = MakeIcon(shuffled, false);
    icon->FAutoOrderIconImages = true;
    EXPECT_TRUE(icon->SortImagesForViewing());
    // Viewing order runs from deep to shallow and, within a depth, from wide to narrow.
    EXPECT_EQ(Specs(*icon), (std::vector<TFrameSpec>{{48, 48, bc32Bits},
                                                     {32, 16, bc32Bits},
                                                     {16, 16, bc32Bits},
                                                     {32, 32, bc8Bits},
                                                     {16, 16, bc8Bits},
                                                     {32, 32, bc4Bits}}));
    // A second sort finds the frames already in place and returns false.
    EXPECT_FALSE(icon->SortImagesForViewing());
    EXPECT_TRUE(icon->SortImagesRecommended());
    // The depths now rise from 4 to 32 bits, while sizes within one depth still fall.
    EXPECT_EQ(Specs(*icon), (std::vector<TFrameSpec>{{32, 32, bc4Bits},
                                                     {32, 32, bc8Bits},
                                                     {16, 16, bc8Bits},
                                                     {48, 48, bc32Bits},
                                                     {32, 16, bc32Bits},
                                                     {16, 16, bc32Bits}}));
    EXPECT_TRUE(icon->SortImagesReverseRecommended());
    // Depths rise here too, but sizes within a depth rise as well: 16x16, 32x16, 48x48 at 32 bits.
    EXPECT_EQ(Specs(*icon), (std::vector<TFrameSpec>{{32, 32, bc4Bits},
                                                     {16, 16, bc8Bits},
                                                     {32, 32, bc8Bits},
                                                     {16, 16, bc32Bits},
                                                     {32, 16, bc32Bits},
                                                     {48, 48, bc32Bits}}));
    auto one = MakeIcon({{16, 16, bc8Bits}});
    EXPECT_FALSE(one->SortImagesRecommended());
}

TEST(SelectableContainer, SelectedListHoldsOnlyItemsOfTheList)
{
    TSelectableContainer<int> list;
    // The list takes ownership below; the raw pointers are kept only to name the items when
    // selecting.
    int* a = new int(1);
    int* b = new int(2);
    list.Add(std::unique_ptr<int>(a));
    list.Add(std::unique_ptr<int>(b));
    int stranger = 3;
    // An object outside the list is refused with -1. For a member the result is its place in the
    // selected list, not in the list itself: b stands at 1 but gets 0, and selecting it again adds
    // no second entry.
    EXPECT_EQ(list.Select(&stranger), -1);
    EXPECT_EQ(list.GetSelectedCount(), 0);
    EXPECT_EQ(list.Select(b), 0);
    EXPECT_EQ(list.Select(b), 0);
    EXPECT_EQ(list.Select(a), 1);
    // Replacing an item takes the old one out of the selection, and the new one does not inherit
    // its place, so only a stays selected.
    list.SetItem(1, std::make_unique<int>(4));
    EXPECT_FALSE(list.IsSelected(b));
    EXPECT_EQ(list.GetSelectedCount(), 1);
    // This removes a from both lists and moves the 4 down to index 0.
    list.Delete(0);
    EXPECT_EQ(list.GetSelectedCount(), 0);
    EXPECT_EQ(*list.GetItem(0), 4);
    list.Select(list.GetItem(0));
    // Extracting hands ownership to the caller and unselects the item too, so the selection cannot
    // keep an item that has left.
    std::unique_ptr<int> taken = list.Extract(0);
    EXPECT_EQ(list.GetSelectedCount(), 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_THROW(list.GetItem(0), std::out_of_range);
    // An insert may go at most to the end, which is 0 in an empty list.
    EXPECT_THROW(list.Insert(1, std::make_unique<int>(5)), std::out_of_range);
    EXPECT_THROW(list.Exchange(0, -1), std::out_of_range);
    list.Insert(0, std::move(taken));
    EXPECT_EQ(*list.GetItem(0), 4);
}

TEST(VTMultiImage, SelectingTheSelectedFrameDoesNothingAndOtherSizesDropTheMask)
{
    TCountingAni same;
    same.AddNewImage(8, 8, bc32Bits);
    same.AddNewImage(8, 8, bc32Bits);
    // Adding frames may already have notified, so the count is taken as a baseline.
    const int notified = same.Notified;
    same.FSelection->SelectAll(8, 8);
    // Adding left the second frame selected, so this call changes nothing: no notification, and
    // the mask survives.
    same.Select(1);
    EXPECT_EQ(same.Notified, notified);
    EXPECT_TRUE(same.FSelection->HasMask());
    // A real change notifies once. The mask stays because both frames are 8x8 and it still fits.
    same.Select(0);
    EXPECT_EQ(same.Notified, notified + 1);
    EXPECT_TRUE(same.FSelection->HasMask());
    // Indices outside the list are ignored and the selection remains at 0.
    same.Select(7);
    same.Select(-1);
    EXPECT_EQ(same.SelectedIndex(), 0);

    auto icon = MakeIcon({{32, 32, bc32Bits}, {16, 16, bc32Bits}});
    icon->Select(0);
    icon->FSelection->SelectAll(32, 32);
    // Going from 32x32 to 16x16 drops the mask, which was made for the other size.
    icon->Select(1);
    EXPECT_FALSE(icon->FSelection->HasMask());
    EXPECT_EQ(icon->GetImage(64, 64, bc32Bits), -1);
    EXPECT_EQ(TVTIcon().GetImage(16, 16, bc32Bits), -1);
}

TEST(VTMultiImage, FloatingPixelsReplaceOrShowTheCanvasByTheTransparentSelectionSetting)
{
    TGlobalSetting settings;
    TGlobalSetting* saved = Setting;
    // The global pointer refers to a local object from here on and must be put back before the
    // function ends. Only non-fatal expectations stand in between, so a failed one does not skip
    // the restore.
    Setting = &settings;
    TVTAni doc;
    doc.FSelection->FSel = TGPBitmap(1, 1);
    doc.FSelection->FSel.SetPixel(0, 0, 0x00000000u);
    doc.FSelection->FSelRect = {0, 0, 1, 1};
    for (const bool transparent : {false, true}) {
        settings.TransSel = transparent;
        // A fresh canvas for each pass keeps the hole made by the first from showing up in the
        // second.
        TGPBitmap canvas(2, 1);
        canvas.Fill(0xFFFF0000u);
        {
            // The inner scope ends the graphics object before the canvas pixels are read.
            TGPGraphics graphics(canvas);
            doc.DrawSelection(graphics);
        }
        // With the setting off, the transparent pixel replaces the red one; with it on, the red
        // shows through.
        EXPECT_EQ(canvas.GetPixel(0, 0), transparent ? 0xFFFF0000u : 0x00000000u) << transparent;
        EXPECT_EQ(canvas.GetPixel(1, 0), 0xFFFF0000u) << "outside the selection rectangle";
    }
    Setting = saved;
}

TEST(VTMultiImage, DeletingReselectsFrameZeroAndTheLastLeavesNothingSelected)
{
    auto icon = MakeIcon({{48, 48, bc32Bits}, {32, 32, bc32Bits}, {16, 16, bc32Bits}});
    icon->Select(1);
    icon->FSelection->SelectAll(32, 32);
    // Deleting the selected frame drops its mask and selects frame 0.
    icon->DeleteImage(1);
    EXPECT_FALSE(icon->FSelection->HasMask());
    EXPECT_EQ(icon->SelectedIndex(), 0);
    // An index beyond the end is ignored. The next call then removes the 16x16 frame, which moved
    // from 2 to 1.
    icon->DeleteImage(5);
    icon->DeleteImage(1);
    EXPECT_EQ(icon->SelectedIndex(), 0);
    icon->DeleteImage(0);
    EXPECT_EQ(icon->Selected(), nullptr);
    // Without a selected frame these operations return false.
    EXPECT_FALSE(icon->BitCount(bc8Bits, pmWindows));
    EXPECT_FALSE(icon->Resize(8, 8, true));
    EXPECT_FALSE(icon->RotateLeft(false));
}

TEST(VTMultiImage, DepthChangeOfAFrameKeepsOneFramePerSizeAndDepth)
{
    auto icon = MakeIcon({{32, 32, bc32Bits}, {32, 32, bc8Bits}, {16, 16, bc32Bits}});
    icon->Select(0);
    // A 32x32 frame at 8 bits already exists, so the change is refused and the frame keeps its
    // depth.
    EXPECT_FALSE(icon->BitCount(bc8Bits, pmWindows));
    EXPECT_EQ(icon->GetImage(0)->FDataType, bc32Bits);
    icon->Select(1);
    // Asking for the depth the frame already has succeeds, because a frame is not counted as its
    // own duplicate.
    EXPECT_TRUE(icon->BitCount(bc8Bits, pmWindows));
    icon->Select(2);
    EXPECT_TRUE(icon->BitCount(bc4Bits, pmWindows));
    EXPECT_EQ(icon->GetImage(2)->FDataType, bc4Bits);
    // The palette follows the new depth: 4 bits give 16 entries.
    EXPECT_EQ(icon->GetImage(2)->FPalette->Count(), 16);
}

TEST(VTMultiImage, QuarterTurnsFollowTheFrameRules)
{
    auto icon = MakeIcon({{16, 32, bc32Bits}, {32, 16, bc32Bits}, {24, 24, bc32Bits}});
    icon->Select(0);
    // Turning 16x32 gives 32x16, which frame 1 already has at the same depth.
    EXPECT_FALSE(icon->RotateLeft(false));
    EXPECT_EQ(icon->GetImage(0)->GetWidth(), 16);
    EXPECT_FALSE(icon->RotateRight(true));
    icon->Select(2);
    // A square keeps its format when turned, so it meets no other frame.
    EXPECT_TRUE(icon->RotateLeft(false));
    // With the 32x16 frame gone, the turn refused above goes through.
    icon->DeleteImage(1);
    icon->Select(0);
    EXPECT_TRUE(icon->RotateRight(true));
    EXPECT_EQ(icon->GetImage(0)->GetWidth(), 32);
}

TEST(VTLayeredImageDepth, DepthChangeAppliesToEveryLayer)
{
    TVTLayeredImage doc;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(doc.AddNewImage(8, 8, bc32Bits), i);
        Paint(*doc.GetImage(i), uint32_t(i + 1));
    }
    doc.Select(1);
    // Only layer 1 is selected, yet all layers change, since the layers of a document share one
    // depth. New layers must then match it: 8 bits are accepted and 32 refused.
    EXPECT_TRUE(doc.BitCount(bc8Bits, pmWindows));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doc.GetImage(i)->FDataType, bc8Bits);
    EXPECT_TRUE(doc.CanInsertImage(8, 8, bc8Bits));
    EXPECT_FALSE(doc.CanInsertImage(8, 8, bc32Bits));
    EXPECT_FALSE(TVTLayeredImage().BitCount(bc8Bits, pmWindows));
}

TEST_F(HistoryFolderTest, FrameUndoRestoresPixelsAndSelection)
{
    auto icon = MakeIcon({{16, 16, bc32Bits}});
    TVTImage& frame = *icon->Selected();
    Paint(frame, 1);
    // A separate copy is needed for the later comparison, because the frame is painted again
    // below.
    const TGPBitmap first = frame.FBitmap.Clone();
    TGPBitmap mask(16, 16);
    mask.Fill(0xFFFFFFFFu);
    icon->FSelection->SetMask(mask);
    // The mask is set before this save and removed before the next, so the two states differ in
    // the selection as well as in the pixels.
    ASSERT_TRUE(icon->SaveHistoryState(frame.FHistory->FSelected, 10, "frmMain", "actNewIcon", htImage));
    Paint(frame, 2);
    icon->FSelection->Deselect();
    ASSERT_TRUE(icon->SaveHistoryState(frame.FHistory->FSelected, 10, "frmTools", "actPen", htImage));
    EXPECT_EQ(frame.FHistory->GetCount(), 2);
    // Neither of these kinds stores a state for an icon; the count stays at 2.
    EXPECT_FALSE(icon->SaveHistoryState(1, 10, "frmTools", "actPen", htNone));
    EXPECT_FALSE(icon->SaveHistoryState(1, 10, "frmLayers", "actNewLayer", htLayer));
    EXPECT_EQ(frame.FHistory->GetCount(), 2);

    icon->LoadHistoryState(0);
    EXPECT_TRUE(test::SameArgb(frame.FBitmap, first));
    EXPECT_EQ(frame.FHistory->FSelected, 0);
    EXPECT_TRUE(icon->FSelection->HasMask());
    icon->LoadHistoryState(1);
    EXPECT_FALSE(icon->FSelection->HasMask());

    // A state whose file went is skipped silently.
    QFile::remove(frame.FHistory->GetItem(0)->FFileName);
    // State 1 is current here, and both the pixels and the history position must survive the
    // failed load.
    const TGPBitmap now = frame.FBitmap.Clone();
    icon->LoadHistoryState(0);
    EXPECT_EQ(frame.FHistory->FSelected, 1);
    EXPECT_TRUE(test::SameArgb(frame.FBitmap, now));
}

TEST_F(HistoryFolderTest, FrameUndoThatWouldDuplicateAFormatIsRefusedWithAMessage)
{
    auto icon = MakeIcon({{16, 16, bc32Bits}});
    TVTImage& a = *icon->Selected();
    ASSERT_TRUE(icon->SaveHistoryState(a.FHistory->FSelected, 10, "frmMain", "actNewIcon", htImage));
    // State 0 holds the frame at 16x16 and state 1 at 32x32. The resize frees the 16x16 format,
    // which the inserted frame then takes, so going back to state 0 would produce it twice.
    ASSERT_TRUE(icon->Resize(32, 32, false));
    ASSERT_TRUE(icon->SaveHistoryState(a.FHistory->FSelected, 10, "frmMain", "actResize", htImage));
    ASSERT_GE(icon->InsertNewImage(16, 16, bc32Bits), 0);
    // Inserting selected the new frame, while loading a state acts on the selected one.
    icon->Select(&a);

    // Collects the messages raised from here on, so it must exist before the state is loaded.
    TScriptedDialogService dialogs;
    icon->LoadHistoryState(0);
    EXPECT_EQ(a.GetWidth(), 32);
    EXPECT_EQ(a.FHistory->FSelected, 1);
    ASSERT_EQ(dialogs.Messages.size(), 1u);
    EXPECT_EQ(dialogs.Messages[0].DlgType, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs.Messages[0].Message,
              QStringLiteral("This operation was cancelled because it would create an invalid image."));

    // Undo on all frames: the new frame has no state and counts with its own format.
    icon->ChangeHistoryStateOnAll(true);
    EXPECT_EQ(a.GetWidth(), 32);
    EXPECT_EQ(dialogs.Messages.size(), 2u);
    // Without the verbose flag the same attempt adds no message.
    icon->FVerbose = false;
    icon->ChangeHistoryStateOnAll(true);
    EXPECT_EQ(dialogs.Messages.size(), 2u);
}

TEST_F(HistoryFolderTest, UndoOnAllFramesMovesEveryFrameWithATarget)
{
    auto ani = std::make_unique<TVTAni>();
    for (int i = 0; i < 3; ++i) {
        ani->AddNewImage(8, 8, bc32Bits);
        Paint(*ani->GetImage(i), uint32_t(i + 1));
    }
    std::vector<TGPBitmap> first;
    for (int i = 0; i < 3; ++i)
        first.push_back(ani->GetImage(i)->FBitmap.Clone());
    // One call stores a state in each of the three frames.
    ASSERT_TRUE(ani->SaveHistoryState(0, 10, "frmMain", "actNewAni", htAllImages));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ani->GetImage(i)->FHistory->GetCount(), 1);

    // Every frame at its first state: nothing changes.
    Paint(*ani->GetImage(1), 9);
    ani->ChangeHistoryStateOnAll(true);
    // The painting of frame 1 was never saved; reloading the first state would have wiped it out.
    EXPECT_FALSE(test::SameArgb(ani->GetImage(1)->FBitmap, first[1]));

    // Only frame 1 differs between the two states, so it is the one that shows whether undo and
    // redo really exchange pixels.
    ASSERT_TRUE(ani->SaveHistoryState(0, 10, "frmMain", "actFlip", htAllImages));
    ani->ChangeHistoryStateOnAll(true);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(test::SameArgb(ani->GetImage(i)->FBitmap, first[size_t(i)])) << i;
        EXPECT_EQ(ani->GetImage(i)->FHistory->FSelected, 0);
    }
    ani->ChangeHistoryStateOnAll(false);
    EXPECT_FALSE(test::SameArgb(ani->GetImage(1)->FBitmap, first[1]));
    EXPECT_EQ(ani->GetImage(1)->FHistory->FSelected, 1);
    // Redo past the newest state leaves everything where it is.
    ani->ChangeHistoryStateOnAll(false);
    EXPECT_EQ(ani->GetImage(1)->FHistory->FSelected, 1);
}

} // namespace velto
