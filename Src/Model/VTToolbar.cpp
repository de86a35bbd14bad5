/*
 * Reads and writes a document stored as one horizontal strip of equally sized cells. Loading
 * decodes the strip, cuts it into square cells as wide as the strip is high, collects them in a
 * temporary document and swaps that in last. Saving composes the frames side by side, encodes them
 * at their depth and replaces the target file on commit. Below 32 bits transparency travels as one
 * colour, FTranspColor, which loading takes from the strip and saving paints behind the frames.
 * Most size changes are also held to a limit on the total strip width.
 */
#include "Model/VTToolbar.h"

#include "Model/BlendModes.h"
#include "Model/FileTypes.h"
#include "Model/GDIUtils.h"
#include "Model/Selection.h"
#include "Platform/ImageCodecs.h"
#include "Platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <unordered_map>

namespace velto {

namespace {

// Strips above this size are not read: the widest strip of the tallest cells, stored
// uncompressed at 32 bits, plus headroom.
constexpr qint64 MaxStripFileBytes = TGPBitmap::MaxPixels * 4 + (qint64(1) << 20);

// A 32-bit BMP whose alpha bytes are all 0 was written without alpha and reads opaque,
// as the BMP importer treats it.
void OpaqueWhenAlphaUnused(TGPBitmap& bitmap)
{
    // A single pixel with any alpha shows that the channel is in use, so this pass must finish
    // before the second one changes anything.
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (row[x] >> 24)
                return;
    }
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            row[x] |= 0xFF000000u;
    }
}

// The frames side by side over the background: copied as they are at 32 bits, blended
// over the transparent colour below.
TGPBitmap ComposeStrip(const TVTMultiImage& doc, bool opaque, uint32_t background)
{
    // Needs at least one frame, and relies on all frames having the size of the first.
    const TVTImage* first = doc.GetImage(0);
    const int w = first->GetWidth();
    const int h = first->GetHeight();
    TGPBitmap strip(w * doc.GetImageCount(), h);
    if (strip.IsNull())
        return strip;
    strip.Fill(opaque ? background : 0);
    for (int i = 0; i < doc.GetImageCount(); ++i) {
        const TGPBitmap& frame = doc.GetImage(i)->FBitmap;
        for (int y = 0; y < h; ++y) {
            const uint32_t* src = frame.ScanLine(y);
            uint32_t* dst = strip.ScanLine(y) + ptrdiff_t(i) * w;
            if (!opaque) {
                std::memcpy(dst, src, size_t(w) * 4);
                continue;
            }
            for (int x = 0; x < w; ++x) {
                // Blend gets a copy of the source pixel, so the frame cannot be altered through
                // that pointer.
                TRGBQuad s = *reinterpret_cast<const TRGBQuad*>(&src[x]);
                NormalBlend.Blend(reinterpret_cast<TRGBQuad*>(&dst[x]), &s, 100);
            }
        }
    }
    return strip;
}

// Every pixel of an opaque strip as the index of its palette entry; a colour the
// palette lacks (the transparent colour may be one) takes the nearest entry.
TBmpIndexedImage IndexStrip(const TGPBitmap& strip, const TVTPalette& palette, int bits)
{
    TBmpIndexedImage image;
    image.Width = strip.GetWidth();
    image.Height = strip.GetHeight();
    image.BitCount = bits;
    // Alpha is forced to opaque here and on each pixel below, so that look-ups compare colour
    // alone.
    for (uint32_t c : palette.Entries())
        image.Palette.push_back(c | 0xFF000000u);
    image.Indices.resize(size_t(image.Width) * size_t(image.Height));
    std::unordered_map<uint32_t, uint8_t> indexOf;
    // Runs backwards so that the lowest index wins for a repeated colour: with equal entries 0 and
    // 7, 7 is stored first and then overwritten by 0.
    for (size_t i = image.Palette.size(); i-- > 0;)
        indexOf[image.Palette[i]] = uint8_t(i);
    for (int y = 0; y < image.Height; ++y) {
        const uint32_t* row = strip.ScanLine(y);
        uint8_t* out = image.Indices.data() + size_t(y) * size_t(image.Width);
        for (int x = 0; x < image.Width; ++x) {
            const uint32_t color = row[x] | 0xFF000000u;
            auto it = indexOf.find(color);
            if (it == indexOf.end()) {
                // The closest colour is one of the palette's entries, so -1 can come only from an
                // empty palette. The answer joins the map, and each missing colour is searched for
                // once.
                const int nearest = palette.GetPaletteIndex(palette.GetClosestColor(color));
                it = indexOf.emplace(color, uint8_t(nearest < 0 ? 0 : nearest)).first;
            }
            out[x] = it->second;
        }
    }
    return image;
}

} // namespace

TVTToolbar::TVTToolbar()
{
    ImageType = &TVTImageToolbar::Create;
    FIcon = 4;
    FSameSizeOnAllImages = true;
}

bool TVTToolbar::IsImageType(const TVTImage& Frame) const
{
    return dynamic_cast<const TVTImageToolbar*>(&Frame) != nullptr;
}

// New frames go to the end whatever their size, and refusal is left to CanInsertImage.
int TVTToolbar::GetPosition(int, int, TBitCount)
{
    return GetImageCount();
}

bool TVTToolbar::FitsWidth(int FrameWidth) const
{
    // Widened to 64 bits before multiplying, so a large width cannot overflow.
    return int64_t(FrameWidth) * GetImageCount() <= MaxStripWidth;
}

bool TVTToolbar::CanInsertImage(int W, int H, TBitCount Bits) const
{
    // The first frame sets the size and depth that later ones must match.
    if (GetImageCount() == 0)
        return true;
    // Counts the frame about to be added, unlike FitsWidth, which tests the present number.
    return CanInsertLikeFirst(W, H, Bits) && int64_t(W) * (GetImageCount() + 1) <= MaxStripWidth;
}

bool TVTToolbar::ResolutionsAreCorrect(const std::vector<TImageParam>& Params) const
{
    return AllResolutionsEqual(Params);
}

void TVTToolbar::SetZoom(int Value)
{
    SetZoomOnAll(Value);
}

void TVTToolbar::DeleteImage(int Index)
{
    DeleteKeepingSelection(Index);
}

bool TVTToolbar::BitCount(TBitCount Bits, TPaletteMode PaletteMode)
{
    return BitCountOnAll(Bits, PaletteMode);
}

bool TVTToolbar::Resize(int Width, int Height, bool ResizeImage)
{
    // The width test comes first, so a refused size leaves every frame untouched.
    return FitsWidth(Width) && ResizeAll(Width, Height, ResizeImage);
}

bool TVTToolbar::Expand(int X, int Y, int Width, int Height)
{
    return FitsWidth(Width) && ExpandAll(X, Y, Width, Height);
}

bool TVTToolbar::Crop(const TRect& Rect)
{
    return CropAll(Rect);
}

bool TVTToolbar::RotateLeft(bool All)
{
    const TVTImage* selected = Selected();
    // A quarter turn makes the height the new width: ten frames of 16 x 32 need 320 pixels
    // afterwards instead of 160.
    return (!selected || FitsWidth(selected->GetHeight())) && RotateAllOrSelected(true, All);
}

bool TVTToolbar::RotateRight(bool All)
{
    const TVTImage* selected = Selected();
    return (!selected || FitsWidth(selected->GetHeight())) && RotateAllOrSelected(false, All);
}

void TVTToolbar::ReverseFrames()
{
    ReverseItems();
}

TBitCount TVTToolbar::GetBitCount(const TPictureFormat& Format)
{
    switch (Format.BitCount) {
    case 1:
        return bc1Bit;
    case 4:
        return bc4Bits;
    case 8:
        return bc8Bits;
    // There is no 16-bit frame depth, so these pictures move up to 24 bits, or to 32 when they
    // carry alpha.
    case 16:
        return Format.HasAlpha ? bc32Bits : bc24Bits;
    case 24:
        return bc24Bits;
    default:
        return bc32Bits;
    }
}

std::unique_ptr<TVTPalette> TVTToolbar::GetPalette(const TPictureFormat& Format)
{
    const TBitCount bits = GetBitCount(Format);
    if (PaletteCountOf(bits) == 0)
        return nullptr;
    auto palette = std::make_unique<TVTPalette>();
    palette->Resize(bits);
    // The table keeps its full length: missing entries stay 0 and surplus ones are ignored.
    for (int i = 0; i < palette->Count() && size_t(i) < Format.Palette.size(); ++i)
        palette->SetPalette(i, Format.Palette[size_t(i)]);
    return palette;
}

// Cell 3 of a strip 16 pixels high starts at column 48. An Index whose cell would leave the strip
// copies nothing.
void TVTToolbar::ImageToToolbar(const TGPBitmap& Strip, TVTImage& Frame, int Index)
{
    const int cell = Strip.GetHeight();
    const int64_t left = int64_t(cell) * Index;
    const int w = std::min(Frame.GetWidth(), cell);
    const int h = std::min(Frame.GetHeight(), cell);
    if (Index < 0 || left + w > Strip.GetWidth())
        return;
    for (int y = 0; y < h; ++y)
        std::memcpy(Frame.FBitmap.ScanLine(y), Strip.ScanLine(y) + left, size_t(w) * 4);
}

bool TVTToolbar::LoadFromFile(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxStripFileBytes)
        return false;
    const QByteArray data = file.readAll();
    TPictureFormat format;
    std::optional<TGPBitmap> strip = TImageCodecs::Decode(data, format);
    if (!strip)
        return false;
    const TBitCount depth = GetBitCount(format);
    const std::unique_ptr<TVTPalette> palette = GetPalette(format);
    if (format.BitCount == 32 && TBmpCodec::IsBmp(data))
        OpaqueWhenAlphaUnused(*strip);

    const int cell = strip->GetHeight();
    // Columns left over on the right are ignored: 100 x 16 gives 6 cells. A strip narrower than
    // its height gives none, and the load fails below.
    const int cells = strip->GetWidth() / cell;
    const uint32_t transparent = strip->ScanLine(cell - 1)[0];
    TVTToolbar loaded;
    loaded.FVerbose = FVerbose;
    for (int i = 0; i < cells; ++i) {
        // A refused cell is skipped while the others still load.
        if (loaded.AddNewImage(cell, cell, depth) < 0)
            continue;
        // Relies on AddNewImage leaving the new frame selected.
        TVTImage& frame = *loaded.Selected();
        ImageToToolbar(*strip, frame, i);
        if (palette && frame.FPalette)
            frame.FPalette->Copy(*palette);
        // Frames of 32 bits have their own alpha and need no key colour.
        if (depth != bc32Bits) {
            TGDIBitmap::MakeColorTransparent(frame.FBitmap, transparent);
            loaded.FTranspColor = transparent;
        }
    }
    if (loaded.GetImageCount() == 0)
        return false;
    loaded.Select(0);
    SwapContents(loaded);
    // SwapContents belongs to the base class, which does not know this field, so it is carried
    // over separately.
    FTranspColor = loaded.FTranspColor;
    ImageSelected();
    return true;
}

bool TVTToolbar::SaveToFile(const QString& FileName)
{
    const TFileTypes type = TypeFromExtension("." + QFileInfo(FileName).suffix().toLower());
    if ((type != ftBmp && type != ftPng) || GetImageCount() == 0)
        return false;
    const QString mime = type == ftBmp ? QStringLiteral("image/bmp") : QStringLiteral("image/png");
    const TVTImage& first = *GetImage(0);
    const TBitCount depth = first.FDataType;
    if (int64_t(first.GetWidth()) * GetImageCount() > MaxStripWidth)
        return false;
    const TGPBitmap strip = ComposeStrip(*this, depth != bc32Bits, FTranspColor);
    if (strip.IsNull())
        return false;
    QByteArray data;
    bool encoded = false;
    // An indexed depth without palette entries leaves encoded false, and the save ends before the
    // target file is opened.
    if (depth == bc32Bits)
        encoded = TImageCodecs::Encode(strip, mime, data);
    else if (depth == bc24Bits)
        encoded = TImageCodecs::Encode24(strip, mime, data);
    else if (first.FPalette && first.FPalette->Count() > 0)
        encoded = TImageCodecs::EncodeIndexed(IndexStrip(strip, *first.FPalette, depth), mime, data);
    if (!encoded)
        return false;
    // QSaveFile writes to a temporary file, so a failed write leaves an existing file as it was.
    QSaveFile out(FileName);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size()) {
        out.cancelWriting();
        return false;
    }
    return CommitSaveFile(out);
}

std::unique_ptr<TVTMultiImage> TVTToolbar::Clone() const
{
    auto clone = std::make_unique<TVTToolbar>();
    // CopyItemsTo sees only the base class, so this field is copied here.
    clone->FTranspColor = FTranspColor;
    CopyItemsTo(*clone);
    clone->FSelection->Copy(*FSelection);
    return clone;
}

} // namespace velto
