#pragma once

#include "Formats/MultiImageIO.h"
#include "Platform/GPBitmap.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string_view>

namespace velto {

// One row of the element table: what an Apple icon element of that type holds.
struct TIconType {
    std::string_view Name; // four-character type code
    int Width;
    int Height;
    int BitCount;
    std::string_view Mask; // mask element type, empty when none
};

class TVTIcon;
class TVTImage;

// Reader and writer of Apple icon files (".icns"): a big-endian list of typed
// elements, each one picture of a fixed size and depth or the mask of one size.
class TMacIcoIO : public TMultiImageIO {
public:
    using TMultiImageIO::TMultiImageIO;

    // At least one frame has an element type.
    bool CanSave(TVTMultiImage& Img) override;
    // Adapts a copy of the document to the format (deleting frames it cannot hold,
    // adding 1-bit masks, Macintosh palettes) and writes it; the copy replaces the
    // document only when the file was written.
    bool SaveToFile(TVTMultiImage& Img, const QString& FileName) override;
    bool SaveToStream(TVTMultiImage& Img, QIODevice& Stream) override;
    // Reads into Img, an icon document; false when no frame could be made.
    bool LoadFromStream(QIODevice& Stream, TVTMultiImage& Img) override;

    static constexpr int MaxEntries = 30;

    static constexpr int TypeCount = 25;
    static const TIconType& Row(int index); // 0-based, table order

    // Table lookups. GetEntryName searches the rows a frame can be written as; the
    // two 1-bit types without mask are read only.
    static const TIconType* GetResInfo(std::string_view name);
    static const TIconType* GetEntryName(int width, int height, int bitCount);
    static const TIconType* GetMaskName(int width, int height);
    static bool IsPng(const QByteArray& data);

    // Run-length coded red, green and blue planes of width x height values each.
    // Decoding gives opaque pixels; false when a packet overruns its plane or the data
    // ends before the three planes are complete (what was decoded stays).
    static bool LoadImage32(const uint8_t* data, size_t size, TGPBitmap& bitmap);
    static QByteArray CreateRawImage32(const TGPBitmap& bitmap);
    static size_t GetImageSize32(const TGPBitmap& bitmap);

    // 8-bit alpha masks, one byte a pixel; a zero mask byte leaves transparent black.
    static bool LoadMask8(const uint8_t* data, size_t size, TGPBitmap& bitmap);
    static QByteArray CreateRawMask8(const TGPBitmap& bitmap);
    // The mask half of a 1-bit "#" element: bit 1 visible, bit 0 transparent black.
    static bool LoadMask1(const uint8_t* data, size_t size, TGPBitmap& bitmap);

    // Palette-indexed pictures: 1 bit (picture half, then mask bits where alpha is
    // not 0), 4 bits (high nibble first) and 8 bits, indexes of the frame's palette.
    static QByteArray CreateRawImage(const TVTImage& frame);

private:
    // The frames of Img changed as the format needs; false when the user declined or
    // nothing remained.
    bool AdaptToFormat(TVTIcon& Img);
    bool SaveIcon(TVTIcon& Img, QIODevice& Stream);
};

} // namespace velto
