#pragma once

#include "Formats/MultiImageIO.h"
#include "Model/VTPalette.h"
#include "Platform/GPBitmap.h"

#include <QByteArray>
#include <QIODevice>

#include <cstdint>
#include <vector>

namespace velto {

// The 6-byte file header.
struct TIcoHeader {
    uint16_t Reserved = 0;
    uint16_t Type = 0; // 1 icon, 2 cursor
    int16_t Count = 0; // signed as Windows reads it: 0 or less means no entries
    static constexpr int Size = 6;
};

// One 16-byte directory entry as stored. In a cursor file Planes and BitCount hold the
// hot spot.
struct TIcoDirEntry {
    uint8_t Width = 0;
    uint8_t Height = 0;
    uint8_t ColorCount = 0;
    uint8_t Reserved = 0;
    uint16_t Planes = 0;
    uint16_t BitCount = 0;
    uint32_t BytesInRes = 0;
    uint32_t ImageOffset = 0;
    static constexpr int Size = 16;
};

// One image of an icon or cursor file: what a block decodes to, or what a frame hands
// to the writer.
struct TIcoImage {
    TGPBitmap Bitmap;
    TBitCount BitCount = bc32Bits;
    // Opaque colours; 2, 16 or 256 entries for 1, 4 and 8 bits. A PNG block leaves it
    // empty: its palette is built from the picture by the document side.
    TColorArray Palette;
    bool Png = false;
    // A PNG block's bytes as the file holds them, when they are of the kind the writer
    // makes and so may stand again for Bitmap's pixels; the writer stores them instead of
    // encoding Bitmap. Empty otherwise.
    QByteArray PngBytes;
    int HotSpotX = 0;
    int HotSpotY = 0;
};

// What became of one image block. Width, Height and BitCount carry the values the
// messages name ("too large (%i1x%i2)", "%i1 bit images are not supported").
struct TIcoBlockResult {
    enum TStatus { ibOk, ibInvalid, ibTooBig, ibNotSupported };
    TStatus Status = ibInvalid;
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    // Set for a 32-bit BMP whose alpha was entirely 0: it was made opaque and the AND
    // mask applied.
    bool ForceMaskFor32bit = false;
};

// Reader and writer of Windows icon (".ico") and cursor (".cur") files.
class TIcoIO : public TMultiImageIO {
public:
    // Largest side of an image the format takes.
    static constexpr int MaxSide = 1024;

    explicit TIcoIO(bool Verbose) : TMultiImageIO(Verbose) {}

    // False, with a message, when no frame fits the format.
    bool CanSave(TVTMultiImage& Img) override;
    // Icon or cursor file at the stream's position; frames are added to Img (an icon or
    // cursor document), which ends in viewing order with frame 0 selected. False when no
    // image was added.
    bool LoadFromStream(QIODevice& Stream, TVTMultiImage& Img) override;
    // One image block at the stream's position as a new, selected frame of Img. BitCount
    // is the directory's depth for a PNG block, 0 when there is none.
    bool LoadImageFromStream(TVTMultiImage& Img, int BitCount, QIODevice& Stream);
    // A cursor file for a cursor document, an icon file otherwise. Frames over 1024 are
    // left out and named in a message.
    bool SaveToStream(TVTMultiImage& Img, QIODevice& Stream) override;

    bool ForceMaskFor32bit = false;

    // The byte layer: every read is bounded by the bytes the device really holds.

    // Reads and checks the header at the device's position (reserved 0, type 1 or 2).
    static bool ReadHeader(QIODevice& Stream, TIcoHeader& Header);
    // The entries that follow the header; a count larger than the file can hold is cut
    // to the entries actually present.
    static std::vector<TIcoDirEntry> ReadDirectory(QIODevice& Stream, int Count);
    // Decodes one image block (BMP or PNG) at the device's position. BitCountHint is the
    // depth the directory states for a PNG block, 0 when it states none. A block whose
    // size and depth Target would refuse is not decoded (ibInvalid).
    static TIcoBlockResult ReadImageBlock(QIODevice& Stream, int BitCountHint, TIcoImage& Image,
                                          const TVTMultiImage* Target = nullptr);
    // Writes a whole file: header, directory and blocks in the order given. NoBlack is
    // set when an indexed image's palette lacks opaque black (index 0 then stands for
    // transparent pixels). Written, when given, receives each image's block as the file
    // carries it.
    static bool WriteImages(QIODevice& Stream, const std::vector<TIcoImage>& Images, bool Cursor, bool& NoBlack,
                            std::vector<QByteArray>* Written = nullptr);
    // One BMP block: header, palette, colour rows, AND mask.
    static bool EncodeBmpBlock(const TIcoImage& Image, QByteArray& Block, bool& NoBlack);
    // One PNG block: the image's PngBytes, or else 8-bit RGBA of its pixels, whatever its
    // depth.
    static bool EncodePngBlock(const TIcoImage& Image, QByteArray& Block);
};

} // namespace velto
