/*
 * Checks the rules of an animated cursor, whose frames all share one size and depth. The first
 * frame sets both, later frames must match, and resizing, cropping, depth changes and non-square
 * rotation act on all frames so that they stay alike. MakeAni builds documents with a different
 * picture in each frame. Loading is tested without real files by swapping the reader function in
 * the process-wide format table, which ScopedAniReader restores when its block ends.
 */
#include "Model/VTAni.h"
#include "Model/DocumentIO.h"
#include "Model/Selection.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace velto {

namespace {

// Puts a reader of our own into the animated-cursor slot while it lives.
class ScopedAniReader {
public:
    // The current entry is saved before it is overwritten, and its Save function is kept, so only
    // loading is redirected. The destructor restores the entry even when a failed ASSERT leaves
    // the test early.
    explicit ScopedAniReader(bool (*Load)(const QString&, TVTMultiImage&, bool)) : FOld(DocumentIO(dfAni))
    {
        SetDocumentIO(dfAni, {Load, FOld.Save});
    }
    ~ScopedAniReader() { SetDocumentIO(dfAni, FOld); }

private:
    TDocumentIO FOld;
};

// Two 8 x 8 frames, the hot spot and texts: what an animated-cursor reader delivers.
bool LoadTwoFrames(const QString&, TVTMultiImage& Img, bool)
{
    // The cast is unchecked, so this reader may only be called with a TVTAni. The path is ignored,
    // so no file has to exist.
    auto& ani = static_cast<TVTAni&>(Img);
    ani.AddNewImage(8, 8, bc32Bits);
    ani.AddNewImage(8, 8, bc32Bits);
    ani.FHotSpotX = 3;
    ani.FHotSpotY = 5;
    ani.FName = QStringLiteral("Spin");
    ani.FArtist = QStringLiteral("Zoë");
    return true;
}

// A reader that fails half-way, after it added a frame.
bool LoadHalfThenFail(const QString&, TVTMultiImage& Img, bool)
{
    // The target is changed before the failure is reported, so a load that worked directly on the
    // open document would leave traces.
    Img.AddNewImage(4, 4, bc32Bits);
    static_cast<TVTAni&>(Img).FHotSpotX = 1;
    return false;
}

// Each frame gets its own seed, i + 1, so frames can be told apart by their pixels. EXPECT is used
// because ASSERT cannot stand in a function that returns a value.
std::unique_ptr<TVTAni> MakeAni(int frames, int w, int h, TBitCount bits = bc32Bits)
{
    auto ani = std::make_unique<TVTAni>();
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(ani->AddNewImage(w, h, bits), i);
        ani->GetImage(i)->FBitmap = test::RandomBitmap(w, h, uint32_t(i + 1));
    }
    return ani;
}

} // namespace

TEST(VTAni, FramesShareFrameZeroSizeAndDepthAndAreAppended)
{
    TVTAni ani;
    EXPECT_EQ(ani.FIcon, 3);
    EXPECT_TRUE(ani.FSameSizeOnAllImages);
    // Without frames any size and depth is accepted. Once a 48 x 48 frame with 8 bits is in, a
    // difference in depth, width or height alone is enough for a refusal, reported as -1.
    EXPECT_TRUE(ani.CanInsertImage(17, 5, bc4Bits));
    ASSERT_EQ(ani.InsertNewImage(48, 48, bc8Bits), 0);
    EXPECT_TRUE(ani.CanInsertImage(48, 48, bc8Bits));
    EXPECT_FALSE(ani.CanInsertImage(48, 48, bc32Bits));
    EXPECT_FALSE(ani.CanInsertImage(32, 48, bc8Bits));
    EXPECT_FALSE(ani.CanInsertImage(48, 32, bc8Bits));
    EXPECT_EQ(ani.InsertNewImage(32, 32, bc8Bits), -1);
    EXPECT_EQ(ani.InsertNewImage(48, 48, bc8Bits), 1);
    EXPECT_EQ(ani.InsertNewImage(48, 48, bc8Bits), 2);
    // The selection moves to the frame added last.
    EXPECT_EQ(ani.SelectedIndex(), 2);

    // Size and depth match here, so the refusal is due to the frame's kind. The caller keeps
    // ownership: the pointer is emptied only when the frame is accepted.
    std::unique_ptr<TVTImage> foreign = TVTImageIcon::Create(48, 48, bc8Bits);
    EXPECT_EQ(ani.AddNewImage(foreign), -1);
    EXPECT_NE(foreign, nullptr);

    // The list is compared within itself, not with the frames present, so two 16 x 16 entries pass
    // although this document holds 48 x 48 frames.
    EXPECT_TRUE(ani.ResolutionsAreCorrect({{16, 16, bc8Bits}, {16, 16, bc8Bits}}));
    EXPECT_FALSE(ani.ResolutionsAreCorrect({{16, 16, bc8Bits}, {16, 16, bc4Bits}}));
    EXPECT_TRUE(ani.ResolutionsAreCorrect({}));
}

TEST(VTAni, RotationTurnsEveryFrameUnlessTheSelectedOneIsSquare)
{
    auto wide = MakeAni(3, 32, 16);
    // A 32 x 16 frame becomes 16 x 32, so turning one alone would break the shared size. All
    // frames turn even though the argument is false.
    EXPECT_TRUE(wide->RotateLeft(false));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(wide->GetImage(i)->GetWidth(), 16);
        EXPECT_EQ(wide->GetImage(i)->GetHeight(), 32);
    }

    auto square = MakeAni(3, 32, 32);
    square->Select(1);
    const TGPBitmap before0 = square->GetImage(0)->FBitmap.Clone();
    const TGPBitmap before1 = square->GetImage(1)->FBitmap.Clone();
    // A square frame keeps its size, so false turns just the selected one and true turns them all.
    EXPECT_TRUE(square->RotateRight(false));
    EXPECT_TRUE(test::SameArgb(square->GetImage(0)->FBitmap, before0));
    EXPECT_FALSE(test::SameArgb(square->GetImage(1)->FBitmap, before1));
    EXPECT_TRUE(square->RotateRight(true));
    EXPECT_FALSE(test::SameArgb(square->GetImage(0)->FBitmap, before0));
}

TEST(VTAni, GeometryAndDepthActOnEveryFrame)
{
    auto ani = MakeAni(3, 16, 16);
    EXPECT_TRUE(ani->Resize(24, 20, true));
    EXPECT_TRUE(ani->Expand(2, 2, 30, 30));
    // Right and bottom are exclusive: 11 - 1 = 10 wide and 9 - 1 = 8 high.
    EXPECT_TRUE(ani->Crop(TRect{1, 1, 11, 9}));
    EXPECT_TRUE(ani->BitCount(bc8Bits, pmWindows));
    ani->SetZoom(400);
    for (int i = 0; i < 3; ++i) {
        const TVTImage* frame = ani->GetImage(i);
        EXPECT_EQ(frame->GetWidth(), 10);
        EXPECT_EQ(frame->GetHeight(), 8);
        EXPECT_EQ(frame->FDataType, bc8Bits);
        EXPECT_EQ(frame->FZoom, 400);
    }
    // The size and depth expected of new frames follow the changes.
    EXPECT_TRUE(ani->CanInsertImage(10, 8, bc8Bits));
}

TEST(VTAni, ReverseFramesReversesAnyCount)
{
    for (int count : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(count);
        auto ani = MakeAni(count, 4, 4);
        std::vector<TVTImage*> frames;
        for (int i = 0; i < count; ++i)
            frames.push_back(ani->GetImage(i));
        ani->ReverseFrames();
        // Pointers are compared, so the frames must be moved and not copied. With an odd count the
        // middle one stays in place.
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(ani->GetImage(i), frames[size_t(count - 1 - i)]);
    }
}

TEST(VTAni, DeletingKeepsTheSelectionMaskAndReselectsFrameZero)
{
    auto ani = MakeAni(3, 8, 8);
    ani->FSelection->SetMask(TGPBitmap(8, 8));
    ani->DeleteImage(2);
    EXPECT_TRUE(ani->FSelection->HasMask());
    EXPECT_EQ(ani->SelectedIndex(), 0);
    // An index out of range is ignored and the count stays at 2.
    ani->DeleteImage(7);
    EXPECT_EQ(ani->GetImageCount(), 2);
    ani->DeleteImage(0);
    ani->DeleteImage(0);
    EXPECT_EQ(ani->Selected(), nullptr);
}

TEST(VTAni, CloneCopiesFramesHotSpotAndTexts)
{
    auto ani = MakeAni(3, 8, 8, bc4Bits);
    static_cast<TVTImageAni*>(ani->GetImage(1))->SetFrameRate(1.25);
    ani->Select(1);
    ani->FHotSpotX = 4;
    ani->FHotSpotY = 7;
    ani->FName = QStringLiteral("Busy");
    ani->FArtist = QStringLiteral("Me");
    std::unique_ptr<TVTMultiImage> copy = ani->Clone();
    // Clone returns the base type, so the cast proves that the copy is of the same kind. The
    // ASSERT has to come before the pointer is used.
    auto* clone = dynamic_cast<TVTAni*>(copy.get());
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(clone->GetImageCount(), 3);
    EXPECT_EQ(clone->SelectedIndex(), 1);
    EXPECT_EQ(clone->FHotSpotX, 4);
    EXPECT_EQ(clone->FHotSpotY, 7);
    EXPECT_EQ(clone->FName, ani->FName);
    EXPECT_EQ(clone->FArtist, ani->FArtist);
    EXPECT_DOUBLE_EQ(static_cast<TVTImageAni*>(clone->GetImage(1))->GetFrameRate(), 1.25);
    for (int i = 0; i < 3; ++i) {
        // Different objects with equal content: the copy shares no frame with the original.
        EXPECT_NE(clone->GetImage(i), ani->GetImage(i));
        EXPECT_TRUE(test::SameArgb(clone->GetImage(i)->FBitmap, ani->GetImage(i)->FBitmap));
        EXPECT_EQ(clone->GetImage(i)->FDataType, bc4Bits);
    }
}

TEST(VTAni, LoadGoesThroughTheAnimatedCursorReaderAndReplacesOnlyOnSuccess)
{
    auto ani = MakeAni(1, 16, 16);
    ani->FHotSpotX = 9;
    TVTImage* original = ani->GetImage(0);
    {
        ScopedAniReader reader(&LoadHalfThenFail);
        EXPECT_FALSE(ani->LoadFromFile(QStringLiteral("any.ani")));
        ASSERT_EQ(ani->GetImageCount(), 1);
        // The same object as before, not merely an equal one. Neither the added frame nor the hot
        // spot of the failed load gets through.
        EXPECT_EQ(ani->GetImage(0), original);
        EXPECT_EQ(ani->FHotSpotX, 9);
    }
    {
        ScopedAniReader reader(&LoadTwoFrames);
        EXPECT_TRUE(ani->LoadFromFile(QStringLiteral("any.ani")));
        ASSERT_EQ(ani->GetImageCount(), 2);
        EXPECT_EQ(ani->GetImage(0)->GetWidth(), 8);
        EXPECT_NE(ani->Selected(), nullptr);
        EXPECT_EQ(ani->FHotSpotX, 3);
        EXPECT_EQ(ani->FHotSpotY, 5);
        EXPECT_EQ(ani->FName, QStringLiteral("Spin"));
        EXPECT_EQ(ani->FArtist, QStringLiteral("Zoë"));
    }
    TVTAni empty;
    // A document without frames cannot be saved.
    EXPECT_FALSE(empty.SaveToFile(test::NewTempFolder() + "/empty.ani"));
}

} // namespace velto
