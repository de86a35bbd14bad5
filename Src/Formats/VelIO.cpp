/*
 * Reads and writes a layered document as a header, an optional PNG preview and then, for each
 * layer, a fixed record, its name and its PNG. ReadLayers and WriteLayers deal in bytes and
 * TVelLayer values, while LoadFromStream and SaveToStream carry these to and from the document's
 * frames. Stream access stays on the calling thread in file order; only the PNG coding is spread
 * over threads, between the reading or writing steps. Saving leaves each layer's PNG in its frame,
 * so the next save can reuse it.
 */
#include "Formats/VelIO.h"

#include "Model/Convert.h"
#include "Model/Selection.h"
#include "Model/VTLayeredImage.h"
#include "Platform/ByteCursor.h"
#include "Services/Core/Language.h"

#include "Platform/PngCodec.h"
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace velto {

namespace {

// Each side is checked before the product, which is taken in 64 bits and cannot overflow. 8000 x
// 8000 is exactly 64,000,000 and passes; 32000 x 2001 keeps within the sides but has 64,032,000
// pixels and fails.
bool WithinCaps(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= TVelIO::MaxSide && height <= TVelIO::MaxSide &&
           width * height <= TVelIO::MaxPixels;
}

// The decoded picture drawn at (0, 0) into a layer of the record's size: an exact copy
// of the part they share, the rest transparent.
bool PlacePicture(const QByteArray& png, int width, int height, TGPBitmap& layer)
{
    // The PNG states its own size, which may differ from the record's, so it is held to the caps
    // before any pixels are decoded.
    const auto size = TPngCodec::ReadSize(png);
    if (!size || !WithinCaps(size->width(), size->height()))
        return false;
    auto picture = TPngCodec::Decode(png);
    if (!picture)
        return false;
    if (picture->GetWidth() == width && picture->GetHeight() == height) {
        layer = std::move(*picture);
        return true;
    }
    layer = TGPBitmap(width, height);
    if (layer.IsNull())
        return false;
    const int w = std::min(width, picture->GetWidth());
    const int h = std::min(height, picture->GetHeight());
    // Row by row, since bitmaps of different widths have rows of different lengths. An 80 x 60
    // picture in a 100 x 50 layer gives 50 rows of 80 pixels, 320 bytes each.
    for (int y = 0; y < h; ++y)
        std::memcpy(layer.ScanLine(y), picture->ScanLine(y), size_t(w) * 4);
    return true;
}

// Layers are independent PNG streams; coding them side by side keeps a whole-document
// save (which is also the layered undo step) quick.
template <typename TWork> void ForEachInParallel(size_t count, TWork work)
{
    // hardware_concurrency may return 0, hence the floor of 1. Three layers on eight cores start
    // three threads; a single layer, or none, is handled on the calling thread.
    const size_t workers = std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
    if (workers <= 1) {
        for (size_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    // The shared counter hands every index to exactly one thread, and a thread that finishes early
    // takes the next. Work runs unlocked, so work(i) may write only to what belongs to item i.
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (size_t t = 0; t < workers; ++t)
        threads.emplace_back([&] {
            for (size_t i = next++; i < count; i = next++)
                work(i);
        });
    // The threads use this function's locals by reference, so they must end before it returns.
    // After the joins the caller can read all results.
    for (auto& thread : threads)
        thread.join();
}

} // namespace

// A stream shorter than the header counts as an invalid file, not a damaged one. Header is filled
// only once magic and version match.
TVelIO::TReadStatus TVelIO::ReadHeader(QIODevice& Stream, TVelHeader& Header)
{
    uint8_t raw[TVelHeader::Size];
    if (Stream.read(reinterpret_cast<char*>(raw), TVelHeader::Size) != TVelHeader::Size)
        return vrInvalidVel;
    if (std::memcmp(raw, TVelHeader::Magic, 4) != 0 || raw[4] != TVelHeader::Version)
        return vrInvalidVel;
    Header.HasPreview = raw[5] == 1;
    Header.LayerCount = Le16(raw + 6);
    Header.PreviewSize = Le32(raw + 8);
    Header.SelectedLayer = Le16(raw + 12);
    return vrOk;
}

// Layers and Selected are meaningful only with vrOk; a failure can leave some layers already in
// the list. vrOk with an empty list is possible, when the header counts no layers or all were
// refused.
TVelIO::TReadStatus TVelIO::ReadLayers(QIODevice& Stream, std::vector<TVelLayer>& Layers, int& Selected)
{
    Layers.clear();
    Selected = -1;
    TVelHeader header;
    if (ReadHeader(Stream, header) != vrOk)
        return vrInvalidVel;
    // The size is compared with what is left first, because a file device accepts a seek beyond
    // its end. A preview flag with size 0 is damage; without the flag the size is ignored.
    if (header.HasPreview) {
        if (header.PreviewSize == 0 || qint64(header.PreviewSize) > StreamRemaining(Stream) ||
            !Stream.seek(Stream.pos() + header.PreviewSize))
            return vrDamaged;
    }

    // The blocks are read first and decoded afterwards, side by side.
    struct TPending {
        TVelLayer Layer;
        int Width = 0;
        int Height = 0;
        QByteArray Png;
        bool Decoded = false;
    };
    std::vector<TPending> pending;
    int64_t totalPixels = 0;
    for (int index = 0; index < header.LayerCount; ++index) {
        QByteArray record;
        if (!ReadExact(Stream, TVelLayer::RecordSize, record))
            return vrDamaged;
        // Offsets in the record: 0 PNG size, 4 visible, 5 blend mode, 6 opacity, 8 and 10 width
        // and height, 12 and 14 position, 16 to 18 locks, 20 name length. They must match the
        // order in which WriteLayers appends.
        const auto* p = reinterpret_cast<const uint8_t*>(record.constData());
        const uint32_t pngSize = Le32(p);
        const int width = Le16(p + 8);
        const int height = Le16(p + 10);
        const int nameLength = Le16(p + 20);

        QByteArray name;
        // The length counts 16-bit units, so a name of 5 units takes 10 bytes.
        if (!ReadExact(Stream, qint64(nameLength) * 2, name))
            return vrDamaged;
        if (pngSize == 0 || qint64(pngSize) > StreamRemaining(Stream))
            return vrDamaged;

        // One size for all layers, and no more pixels than the caps allow.
        const bool accepted = WithinCaps(width, height) &&
                              (pending.empty() || (width == pending[0].Width && height == pending[0].Height)) &&
                              totalPixels + int64_t(width) * height <= MaxTotalPixels;
        // A refused layer's PNG is stepped over so that the next record is read from the right
        // place. The size to match is that of the first layer kept, not the first stored. With
        // 8000 x 8000 layers, four make 256,000,000 pixels and fit under 268,435,456; a fifth is
        // refused.
        if (!accepted) {
            if (!Stream.seek(Stream.pos() + pngSize))
                return vrDamaged;
            continue;
        }
        TPending entry;
        if (!ReadExact(Stream, pngSize, entry.Png))
            return vrDamaged;
        const auto decodedName = TConvertString::ByteArrayToString(name, nameLength);
        if (!decodedName)
            return vrDamaged;
        TVelLayer& layer = entry.Layer;
        layer.Name = *decodedName;
        layer.Visible = p[4] != 0;
        // Out-of-range bytes are tamed, not rejected: an unknown blend mode becomes bmNormal, and
        // an opacity of 200 becomes 100.
        layer.BlendMode = p[5] < BlendModeCount ? TBlendMode(p[5]) : bmNormal;
        layer.Opacity = std::min<int>(p[6], 100);
        // The position is signed: a stored 0xFFFB reads as -5.
        layer.PosX = int16_t(Le16(p + 12));
        layer.PosY = int16_t(Le16(p + 14));
        layer.LockPosition = p[16] != 0;
        layer.LockPixels = p[17] != 0;
        layer.LockAlpha = p[18] != 0;
        entry.Width = width;
        entry.Height = height;
        totalPixels += int64_t(width) * height;
        // The header counts stored layers, Selected counts kept ones. If layer 1 of 0 to 3 was
        // refused, a stored 3 becomes 2, the place this entry is about to take.
        if (index == header.SelectedLayer)
            Selected = int(pending.size());
        pending.push_back(std::move(entry));
    }

    // The list no longer grows here, so references into it hold while the threads run. Each PNG is
    // released once decoded, which limits how long both forms are in memory.
    ForEachInParallel(pending.size(), [&](size_t i) {
        TPending& entry = pending[i];
        entry.Decoded = PlacePicture(entry.Png, entry.Width, entry.Height, entry.Layer.Bitmap);
        entry.Png = QByteArray();
    });
    for (TPending& entry : pending) {
        if (!entry.Decoded) {
            Selected = -1;
            return vrDamaged;
        }
        Layers.push_back(std::move(entry.Layer));
    }
    return vrOk;
}

// A false result can come after part of the file has been written, so the caller must not keep the
// output then.
bool TVelIO::WriteLayers(QIODevice& Stream, const std::vector<TVelLayer>& Layers, int Selected,
                         const TGPBitmap* Preview, std::vector<QByteArray>* Written)
{
    if (Layers.empty() || Layers.size() > 0xFFFF)
        return false;
    QByteArray previewPng;
    if (Preview && !TPngCodec::Encode(*Preview, previewPng))
        return false;

    // The fields add up to TVelHeader::Size: 4 + 1 + 1 + 2 + 4 + 2, then 6 zero bytes. A Selected
    // of -1 is stored as 0.
    QByteArray head;
    head.append(TVelHeader::Magic, 4);
    head.append(char(TVelHeader::Version));
    head.append(char(Preview ? 1 : 0));
    PutLe16(head, uint32_t(Layers.size()));
    PutLe32(head, uint32_t(previewPng.size()));
    PutLe16(head, uint32_t(std::clamp(Selected, 0, 0xFFFF)));
    PutLe16(head, 0);
    PutLe32(head, 0);
    head.append(previewPng);
    if (Stream.write(head) != head.size())
        return false;

    // Width and height are 16-bit fields; 65536 would be stored as 0.
    for (const TVelLayer& layer : Layers)
        if (layer.Bitmap.IsNull() || layer.Bitmap.GetWidth() > 0xFFFF || layer.Bitmap.GetHeight() > 0xFFFF)
            return false;
    // Fast deflate: the file is written on every layered undo step.
    std::vector<QByteArray> pngs(Layers.size());
    // One char per layer, not vector<bool>, whose packed bits would make threads write to the same
    // byte.
    std::vector<char> encoded(Layers.size(), 0);
    ForEachInParallel(Layers.size(), [&](size_t i) {
        if (Layers[i].Png.isEmpty()) {
            encoded[i] = TPngCodec::Encode(Layers[i].Bitmap, pngs[i], 1);
        } else {
            // A ready PNG is taken without comparing it with Bitmap; the caller answers for the
            // match.
            pngs[i] = Layers[i].Png;
            encoded[i] = 1;
        }
    });
    if (std::find(encoded.begin(), encoded.end(), 0) != encoded.end())
        return false;

    for (size_t i = 0; i < Layers.size(); ++i) {
        const TVelLayer& layer = Layers[i];
        const QByteArray& png = pngs[i];
        // A longer name is cut to what the 16-bit length can state, and the same count governs the
        // bytes appended below.
        const int nameLength = int(std::min<qsizetype>(layer.Name.size(), 0xFFFF));
        QByteArray block;
        block.reserve(TVelLayer::RecordSize + 2 * nameLength);
        // From here to the last zero field exactly TVelLayer::RecordSize bytes are appended; the
        // reader finds the name directly after them.
        PutLe32(block, uint32_t(png.size()));
        block.append(char(layer.Visible ? 1 : 0));
        block.append(char(layer.BlendMode));
        block.append(char(std::clamp(layer.Opacity, 0, 100)));
        block.append(char(0));
        PutLe16(block, uint32_t(layer.Bitmap.GetWidth()));
        PutLe16(block, uint32_t(layer.Bitmap.GetHeight()));
        PutLe16(block, 0);
        PutLe16(block, 0);
        block.append(char(layer.LockPosition ? 1 : 0));
        block.append(char(layer.LockPixels ? 1 : 0));
        block.append(char(layer.LockAlpha ? 1 : 0));
        block.append(char(0));
        PutLe16(block, uint32_t(nameLength));
        PutLe16(block, 0);
        PutLe32(block, 0);
        PutLe32(block, 0);
        block.append(TConvertString::StringToByteArray(layer.Name, nameLength));
        if (Stream.write(block) != block.size() || Stream.write(png) != png.size())
            return false;
    }
    // Handed over only after every write succeeded, so a failed call leaves Written as it was.
    if (Written)
        *Written = std::move(pngs);
    return true;
}

// Reads no further than the preview. A file without one gives vrOk and an empty Preview, so the
// status alone does not tell whether there is a picture.
TVelIO::TReadStatus TVelIO::ReadPreview(QIODevice& Stream, std::optional<TGPBitmap>& Preview)
{
    Preview.reset();
    TVelHeader header;
    if (ReadHeader(Stream, header) != vrOk)
        return vrInvalidVel;
    if (!header.HasPreview)
        return vrOk;
    QByteArray png;
    if (header.PreviewSize == 0 || !ReadExact(Stream, header.PreviewSize, png))
        return vrDamaged;
    const auto size = TPngCodec::ReadSize(png);
    if (!size || !WithinCaps(size->width(), size->height()))
        return vrDamaged;
    Preview = TPngCodec::Decode(png);
    return Preview ? vrOk : vrDamaged;
}

bool TVelIO::LoadFromStream(QIODevice& Stream, TVTMultiImage& Img)
{
    std::vector<TVelLayer> layers;
    int selected = -1;
    const TReadStatus status = ReadLayers(Stream, layers, selected);
    if (status == vrInvalidVel)
        ShowMessage(Lang.ReadMessage("msgInvalidVel", "Invalid Velto image file!"), TMsgDlgType::mtWarning);
    // Damaged files and files with no usable layer fail here without a message.
    if (status != vrOk || layers.empty())
        return false;
    std::vector<std::unique_ptr<TVTImage>> frames;
    for (TVelLayer& layer : layers) {
        // The 1 x 1 frame is only a shell; its bitmap is replaced by the decoded one. All frames
        // are built before the document is touched.
        std::unique_ptr<TVTImage> frame = Img.ImageType(1, 1, bc32Bits);
        auto* target = dynamic_cast<TVTImageLayer*>(frame.get());
        if (!target)
            return false;
        target->FBitmap = std::move(layer.Bitmap);
        target->FVisible = layer.Visible;
        target->SetBlendMode(layer.BlendMode);
        target->SetOpacity(layer.Opacity);
        target->FLockPosition = layer.LockPosition;
        target->FLockPixels = layer.LockPixels;
        target->FLockAlpha = layer.LockAlpha;
        target->FName = layer.Name;
        target->FPosX = int16_t(layer.PosX);
        target->FPosY = int16_t(layer.PosY);
        frames.push_back(std::move(frame));
    }
    // Deleting from the end keeps the remaining indexes unchanged.
    while (Img.GetImageCount() > 0)
        Img.DeleteImage(Img.GetImageCount() - 1);
    Img.FSelection->Deselect();
    for (auto& frame : frames)
        if (Img.AddNewImage(frame) < 0)
            return false;
    // Selected is an index into the new frames, so this has to follow the adding.
    Img.Select(selected);
    return true;
}

bool TVelIO::SaveToStream(TVTMultiImage& Img, QIODevice& Stream)
{
    auto* layered = dynamic_cast<TVTLayeredImage*>(&Img);
    if (!layered || !layered->Selected())
        return false;
    std::vector<TVelLayer> layers;
    for (int i = 0; i < layered->GetImageCount(); ++i) {
        const TVTImageLayer* frame = layered->Layer(i);
        TVelLayer layer;
        layer.Bitmap = frame->FBitmap;
        layer.Name = frame->FName;
        layer.Visible = frame->FVisible;
        layer.BlendMode = frame->GetBlendMode();
        layer.Opacity = frame->GetOpacity();
        layer.PosX = frame->FPosX;
        layer.PosY = frame->FPosY;
        layer.LockPosition = frame->FLockPosition;
        layer.LockPixels = frame->FLockPixels;
        layer.LockAlpha = frame->FLockAlpha;
        // Qt gives an image a new cacheKey when its pixels are altered, so an equal key means the
        // kept PNG still fits. After painting on one of ten saved layers, only that one is encoded
        // again.
        if (frame->FLastPng && frame->FLastPng->Key == frame->FBitmap.Image().cacheKey())
            layer.Png = frame->FLastPng->Png;
        layers.push_back(std::move(layer));
    }
    std::optional<TGPBitmap> preview;
    if (FSavePreview) {
        // The preview has the selected layer's size and is cleared first, so places no layer
        // covers stay transparent.
        preview.emplace(layered->Selected()->GetWidth(), layered->Selected()->GetHeight());
        preview->Fill(0u);
        layered->RenderToBitmap(*preview);
    }
    std::vector<QByteArray> written;
    if (!WriteLayers(Stream, layers, layered->SelectedIndex(), preview ? &*preview : nullptr, &written))
        return false;
    // Written follows the order of layers, which was built from the same frame indexes, so entry i
    // belongs to frame i.
    for (int i = 0; i < layered->GetImageCount(); ++i) {
        const TVTImageLayer* frame = layered->Layer(i);
        frame->FLastPng = TVTImage::TEncodedPixels{frame->FBitmap.Image().cacheKey(), written[size_t(i)]};
    }
    return true;
}

// Only an invalid header brings up the message; a damaged preview just gives none.
std::optional<TGPBitmap> TVelIO::LoadPreview(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<TGPBitmap> preview;
    if (ReadPreview(file, preview) == vrInvalidVel)
        ShowMessage(Lang.ReadMessage("msgInvalidVel", "Invalid Velto image file!"), TMsgDlgType::mtWarning);
    return preview;
}

} // namespace velto
