/*
 * Adapts the shared multi-image document to animations, whose frames keep the order they were
 * given. Edits are passed to base-class helpers that work across the frames, while this class adds
 * the hot spot, title and author. Loading fills a separate document first and then trades contents
 * with it.
 */
#include "Model/VTAni.h"

#include "Model/DocumentIO.h"
#include "Model/Selection.h"

namespace velto {

TVTAni::TVTAni()
{
    ImageType = &TVTImageAni::Create;
    FIcon = 3;
    FSameSizeOnAllImages = true;
}

bool TVTAni::IsImageType(const TVTImage& Frame) const
{
    return dynamic_cast<const TVTImageAni*>(&Frame) != nullptr;
}

// Size and depth play no part in the place: the index one past the last frame is returned, so with
// 5 frames a new one goes to 5.
int TVTAni::GetPosition(int, int, TBitCount)
{
    return GetImageCount();
}

bool TVTAni::CanInsertImage(int W, int H, TBitCount Bits) const
{
    return CanInsertLikeFirst(W, H, Bits);
}

bool TVTAni::ResolutionsAreCorrect(const std::vector<TImageParam>& Params) const
{
    return AllResolutionsEqual(Params);
}

void TVTAni::SetZoom(int Value)
{
    SetZoomOnAll(Value);
}

void TVTAni::DeleteImage(int Index)
{
    DeleteKeepingSelection(Index);
}

bool TVTAni::BitCount(TBitCount Bits, TPaletteMode PaletteMode)
{
    return BitCountOnAll(Bits, PaletteMode);
}

bool TVTAni::Resize(int Width, int Height, bool ResizeImage)
{
    return ResizeAll(Width, Height, ResizeImage);
}

bool TVTAni::Expand(int X, int Y, int Width, int Height)
{
    return ExpandAll(X, Y, Width, Height);
}

bool TVTAni::Crop(const TRect& Rect)
{
    return CropAll(Rect);
}

bool TVTAni::RotateLeft(bool All)
{
    return RotateAllOrSelected(true, All);
}

bool TVTAni::RotateRight(bool All)
{
    return RotateAllOrSelected(false, All);
}

void TVTAni::ReverseFrames()
{
    ReverseItems();
}

bool TVTAni::LoadFromFile(const QString& FileName)
{
    // The reader fills a fresh document; only a successful load replaces this one.
    TVTAni loaded;
    loaded.FVerbose = FVerbose;
    if (!LoadDocument(dfAni, FileName, loaded, FVerbose) || loaded.GetImageCount() == 0)
        return false;
    // The four fields below are declared by this class and not by the base, so they are carried
    // over separately. ImageSelected runs last, when the new frames are in place.
    SwapContents(loaded);
    FHotSpotX = loaded.FHotSpotX;
    FHotSpotY = loaded.FHotSpotY;
    FName = loaded.FName;
    FArtist = loaded.FArtist;
    ImageSelected();
    return true;
}

// An empty document returns false before the writer is called, so an existing file of that name is
// not touched.
bool TVTAni::SaveToFile(const QString& FileName)
{
    return GetImageCount() > 0 && SaveDocument(dfAni, *this, FileName, FVerbose);
}

std::unique_ptr<TVTMultiImage> TVTAni::Clone() const
{
    auto clone = std::make_unique<TVTAni>();
    clone->FHotSpotX = FHotSpotX;
    clone->FHotSpotY = FHotSpotY;
    clone->FName = FName;
    clone->FArtist = FArtist;
    CopyItemsTo(*clone);
    // The selection is copied into the one the clone already owns, so later edits of either leave
    // the other alone.
    clone->FSelection->Copy(*FSelection);
    return clone;
}

} // namespace velto
