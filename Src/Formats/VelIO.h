#pragma once

#include "Formats/MultiImageIO.h"
#include "Model/BlendModes.h"
#include "Platform/GPBitmap.h"

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velto {

// The 20-byte header of a layered image file; integers little-endian.
struct TVelHeader {
    // "VTIM", then the version; only version 1 exists.
    static constexpr char Magic[4] = {'V', 'T', 'I', 'M'};
    static constexpr uint8_t Version = 1;
    static constexpr int Size = 20;

    bool HasPreview = false;
    uint16_t LayerCount = 0;
    uint32_t PreviewSize = 0;
    uint16_t SelectedLayer = 0;
};

// One layer as the file carries it: the 32-byte record's fields, the name and the pixels.
struct TVelLayer {
    static constexpr int RecordSize = 32;

    TGPBitmap Bitmap;
    QString Name;
    bool Visible = true;
    TBlendMode BlendMode = bmNormal;
    int Opacity = 100;
    int PosX = 0;
    int PosY = 0;
    bool LockPosition = false;
    bool LockPixels = false;
    bool LockAlpha = false;
    // The pixels already encoded as PNG, written as they are; empty: WriteLayers
    // encodes them.
    QByteArray Png;
};

// Reader and writer of the layered image format (".vel").
class TVelIO : public TMultiImageIO {
public:
    explicit TVelIO(bool Verbose) : TMultiImageIO(Verbose) {}

    // Img is a layered document. The whole file is read and checked first; only then are
    // the document's layers and selection replaced, so a bad file changes nothing.
    bool LoadFromStream(QIODevice& Stream, TVTMultiImage& Img) override;
    // With FSavePreview, the composite of the visible layers goes in front of the layers.
    bool SaveToStream(TVTMultiImage& Img, QIODevice& Stream) override;
    // The stored preview, or none (also for a file that cannot be opened).
    std::optional<TGPBitmap> LoadPreview(const QString& FileName);

    bool FSavePreview = true;

    // A layer larger than this on a side, or holding more pixels, is refused.
    static constexpr int MaxSide = 32000;
    static constexpr int64_t MaxPixels = 64'000'000;
    // All layers of one file together: a small file of well-compressed blank layers must
    // not make the reader allocate without end.
    static constexpr int64_t MaxTotalPixels = int64_t(256) * 1024 * 1024;

    enum TReadStatus { vrOk, vrInvalidVel, vrDamaged };

    // The byte layer. Readers never read past what the device holds.

    // The header at the device's position; vrInvalidVel for a wrong magic or version.
    static TReadStatus ReadHeader(QIODevice& Stream, TVelHeader& Header);
    // The whole file: header, preview skipped, every layer. Layers whose size differs
    // from the first one's, or that exceed the caps, are refused and left out; a damaged
    // block fails the whole read. Selected is the stored index, -1 when it names no layer
    // that was kept.
    static TReadStatus ReadLayers(QIODevice& Stream, std::vector<TVelLayer>& Layers, int& Selected);
    // Writes the file; without Preview the preview flag and size are 0. The position is
    // written as 0: layers of this program always lie at the origin. Written, when
    // given, receives each layer's PNG as the file carries it.
    static bool WriteLayers(QIODevice& Stream, const std::vector<TVelLayer>& Layers, int Selected,
                            const TGPBitmap* Preview, std::vector<QByteArray>* Written = nullptr);
    // The stored preview: none when the file has none or it does not decode.
    static TReadStatus ReadPreview(QIODevice& Stream, std::optional<TGPBitmap>& Preview);
};

} // namespace velto
