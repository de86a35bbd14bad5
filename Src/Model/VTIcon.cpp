/*
 * Keeps icon and cursor documents in order and moves them to and from files. A new frame is
 * refused when its size and depth are already present; otherwise its index follows the viewing
 * order, largest first. The sorts share one routine and differ only in their comparison. Loading
 * and cloning start from CreateEmpty, which the cursor class overrides, so both yield a document
 * of the right kind without code of their own there.
 */
#include "Model/VTIcon.h"

#include "Model/DocumentIO.h"
#include "Model/Selection.h"
#include "Services/Core/Settings.h"

#include <QFileInfo>

namespace velto {

TVTIcon::TVTIcon()
{
    ImageType = &TVTImageIcon::Create;
    FIcon = 1;
    FPreferedExtension = ftIco;
}

bool TVTIcon::IsImageType(const TVTImage& Frame) const
{
    return dynamic_cast<const TVTImageIcon*>(&Frame) != nullptr;
}

bool TVTIcon::CanInsertImage(int W, int H, TBitCount Bits) const
{
    return GetImage(W, H, Bits) < 0;
}

// Returns the index of the first frame that ranks below the new one, or -1 for a duplicate. With
// frames of equal depth sized 48x48 and 32x32, a 40x40 one gets 1. The result is only right while
// the frames already stand in viewing order. With automatic ordering off, the new frame goes last.
int TVTIcon::GetPosition(int W, int H, TBitCount Bits)
{
    if (!CanInsertImage(W, H, Bits))
        return -1;
    const int count = GetImageCount();
    if (!FAutoOrderIconImages)
        return count;
    for (int i = 0; i < count; ++i) {
        const TVTImage* f = GetImage(i);
        if (f->FDataType < Bits || (f->FDataType == Bits && f->GetWidth() < W) ||
            (f->FDataType == Bits && f->GetWidth() == W && f->GetHeight() < H))
            return i;
    }
    return count;
}

// comesFirst must be strict, false for equal frames; otherwise equal neighbours would be swapped
// on each pass and reported as moved. Widths 16, 32, 48 sorted descending become 32, 48, 16 after
// the first pass and 48, 32, 16 after the second, which is why count - 1 passes are enough.
template <typename TLess> bool TVTIcon::BubbleSort(TLess comesFirst)
{
    const int count = GetImageCount();
    if (count < 2)
        return false;
    bool swapped = false;
    for (int pass = 0; pass < count - 1; ++pass)
        for (int i = 0; i < count - 1; ++i)
            if (comesFirst(*GetImage(i + 1), *GetImage(i))) {
                SwapImages(i, i + 1);
                swapped = true;
            }
    return swapped;
}

bool TVTIcon::SortImagesForViewing()
{
    if (!FAutoOrderIconImages)
        return true;
    return BubbleSort([](const TVTImage& a, const TVTImage& b) {
        if (a.FDataType != b.FDataType)
            return a.FDataType > b.FDataType;
        if (a.GetWidth() != b.GetWidth())
            return a.GetWidth() > b.GetWidth();
        return a.GetHeight() > b.GetHeight();
    });
}

// Shallow depths come first, but within a depth the larger sizes lead. The ordering flag is not
// consulted here, only in SortImagesForSaving.
bool TVTIcon::SortImagesRecommended()
{
    return BubbleSort([](const TVTImage& a, const TVTImage& b) {
        if (a.FDataType != b.FDataType)
            return a.FDataType < b.FDataType;
        if (a.GetWidth() != b.GetWidth())
            return a.GetWidth() > b.GetWidth();
        return a.GetHeight() > b.GetHeight();
    });
}

// Only the size order is reversed against SortImagesRecommended; depth still ascends. The result
// is the viewing order read backwards.
bool TVTIcon::SortImagesReverseRecommended()
{
    return BubbleSort([](const TVTImage& a, const TVTImage& b) {
        if (a.FDataType != b.FDataType)
            return a.FDataType < b.FDataType;
        if (a.GetWidth() != b.GetWidth())
            return a.GetWidth() < b.GetWidth();
        return a.GetHeight() < b.GetHeight();
    });
}

bool TVTIcon::SortImagesForSaving()
{
    if (!FAutoOrderIconImages)
        return true;
    const bool reverse = GlobalSetting().SaveIconImagesInReverseOrder;
    return reverse ? SortImagesReverseRecommended() : SortImagesRecommended();
}

std::unique_ptr<TVTIcon> TVTIcon::CreateEmpty() const
{
    auto icon = std::make_unique<TVTIcon>();
    icon->FAutoOrderIconImages = FAutoOrderIconImages;
    return icon;
}

bool TVTIcon::LoadFromFile(const QString& FileName)
{
    const auto type = GetFileType(FileName);
    if (!type)
        return false;
    // The reader works on a fresh document; only a successful load replaces this one.
    std::unique_ptr<TVTIcon> loaded = CreateEmpty();
    loaded->FVerbose = FVerbose;
    if (!LoadDocument(*type == ftMacIcon ? dfMacIcon : dfIcoCur, FileName, *loaded, FVerbose) ||
        loaded->GetImageCount() == 0)
        return false;
    SwapContents(*loaded);
    ImageSelected();
    return true;
}

bool TVTIcon::SaveToFile(const QString& FileName)
{
    if (GetImageCount() == 0)
        return false;
    // The format follows the suffix in any letter case, whereas loading asks GetFileType.
    const bool mac = QFileInfo(FileName).suffix().toLower() == QLatin1String("icns");
    return SaveDocument(mac ? dfMacIcon : dfIcoCur, *this, FileName, FVerbose);
}

std::unique_ptr<TVTMultiImage> TVTIcon::Clone() const
{
    std::unique_ptr<TVTIcon> clone = CreateEmpty();
    CopyItemsTo(*clone);
    clone->FSelection->Copy(*FSelection);
    return clone;
}

TVTCursor::TVTCursor()
{
    ImageType = &TVTImageCursor::Create;
    FIcon = 2;
}

// Cursor frames derive from icon frames, so an icon document accepts both, while a cursor document
// turns plain icon frames away.
bool TVTCursor::IsImageType(const TVTImage& Frame) const
{
    return dynamic_cast<const TVTImageCursor*>(&Frame) != nullptr;
}

std::unique_ptr<TVTIcon> TVTCursor::CreateEmpty() const
{
    auto cursor = std::make_unique<TVTCursor>();
    cursor->FAutoOrderIconImages = FAutoOrderIconImages;
    return cursor;
}

} // namespace velto
