#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace velto {

// How a camera was held, from the EXIF block of a JPEG file. Only the first
// directory of the block is searched; a damaged block simply gives no orientation.
class TExif {
public:
    TExif() { Init(); }

    void Init();
    // A missing file changes nothing.
    void ReadFromFile(const QString& fileName);
    void ReadFromData(const QByteArray& data);

    // An EXIF block with a readable TIFF header was found.
    bool Valid() const { return FValid; }
    // The orientation tag, 0 when there is none.
    uint8_t Orientation() const { return FOrientation; }
    // The block is big-endian ("MM").
    bool Swap() const { return FSwap; }
    // Offset of the EXIF sub-directory, 0 when there is none.
    uint32_t SubDirectory() const { return ifdp; }

    // The turn that brings a picture of this orientation upright.
    static TRotateFlipType OrientationTransform(uint8_t orientation);

private:
    void ReadTiff(const uint8_t* tiff, size_t size);

    bool FValid = false;
    uint8_t FOrientation = 0;
    bool FSwap = false;
    uint32_t ifdp = 0;
};

} // namespace velto
