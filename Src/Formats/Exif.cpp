/*
 * Finds the orientation of a JPEG picture and the offset of its Exif directory. ReadFromFile loads
 * the start of the file, ReadFromData walks the marker segments to the Exif block, and ReadTiff
 * reads the first directory of the TIFF data inside it. Broken data just ends the reading, and the
 * fields keep what was found up to then. OrientationTransform turns an orientation value into the
 * matching rotation and flip.
 */
#include "Formats/Exif.h"

#include <QFile>

#include <cstring>

namespace velto {

namespace {

constexpr int TagOrientation = 274;
constexpr int TagExifDirectory = 34665;

// Everything a JPEG keeps before its first scan is far smaller than this.
constexpr qint64 MaxHeaderBytes = 16 << 20;

} // namespace

void TExif::Init()
{
    FValid = false;
    FOrientation = 0;
    FSwap = false;
    ifdp = 0;
}

void TExif::ReadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return;
    Init();
    if (!file.open(QIODevice::ReadOnly))
        return;
    ReadFromData(file.read(MaxHeaderBytes));
}

void TExif::ReadFromData(const QByteArray& data)
{
    Init();
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    const size_t size = size_t(data.size());
    if (size < 2 || p[0] != 0xFF || p[1] != 0xD8)
        return;
    // Marker segments are walked by their lengths; the EXIF block can only come
    // before the start of the scan.
    size_t pos = 2;
    while (pos + 4 <= size) {
        if (p[pos] != 0xFF)
            return;
        const uint8_t marker = p[pos + 1];
        // Extra 0xFF bytes may fill the space before a marker, so only one byte is skipped.
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        // These markers stand alone, with no length field after them.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return;
        const size_t length = (size_t(p[pos + 2]) << 8) | p[pos + 3];
        // The length counts its own two bytes, so less than 2 is invalid. The loop condition keeps
        // the subtraction from wrapping.
        if (length < 2 || length > size - pos - 2)
            return;
        const uint8_t* segment = p + pos + 4;
        const size_t segmentSize = length - 2;
        if (marker == 0xE1 && segmentSize >= 6 && std::memcmp(segment, "Exif\0\0", 6) == 0) {
            ReadTiff(segment + 6, segmentSize - 6);
            return;
        }
        pos += 2 + length;
    }
}

void TExif::ReadTiff(const uint8_t* tiff, size_t size)
{
    if (size < 8)
        return;
    bool swap;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        swap = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        swap = true;
    else
        return;
    auto u16 = [&](size_t at) -> uint32_t {
        return swap ? (uint32_t(tiff[at]) << 8) | tiff[at + 1] : (uint32_t(tiff[at + 1]) << 8) | tiff[at];
    };
    auto u32 = [&](size_t at) -> uint32_t {
        return swap ? (u16(at) << 16) | u16(at + 2) : (u16(at + 2) << 16) | u16(at);
    };
    if (u16(2) != 42)
        return;
    // Set once the header is recognised, so a damaged directory still leaves FValid true.
    FValid = true;
    FSwap = swap;
    const uint32_t directory = u32(4);
    // Subtracting after the first test avoids the overflow that adding to a large offset could
    // cause.
    if (directory > size || size - directory < 2)
        return;
    const uint32_t count = u16(directory);
    for (uint32_t i = 0; i < count; ++i) {
        // Entries of 12 bytes follow the 2-byte count: with the directory at 8, entry 1 starts at
        // 8 + 2 + 12 = 22.
        const size_t entry = size_t(directory) + 2 + size_t(i) * 12;
        if (entry + 12 > size)
            return;
        const uint32_t tag = u16(entry);
        if (tag == 0)
            return;
        const uint32_t type = u16(entry + 2);
        // Bytes and shorts sit in the first bytes of the value field.
        const uint32_t value = type == 1 ? tiff[entry + 8] : (type == 3 ? u16(entry + 8) : u32(entry + 8));
        // Values that do not fit a byte become 0 instead of being cut to a wrong but valid
        // orientation: 262 would otherwise turn into 6.
        if (tag == TagOrientation)
            FOrientation = value <= 255 ? uint8_t(value) : 0;
        else if (tag == TagExifDirectory)
            ifdp = value;
    }
}

TRotateFlipType TExif::OrientationTransform(uint8_t orientation)
{
    switch (orientation) {
    case 2:
        return TRotateFlipType::RotateNoneFlipX;
    case 3:
        return TRotateFlipType::Rotate180FlipNone;
    case 4:
        return TRotateFlipType::Rotate180FlipX;
    case 5:
        return TRotateFlipType::Rotate90FlipX;
    case 6:
        return TRotateFlipType::Rotate90FlipNone;
    case 7:
        return TRotateFlipType::Rotate270FlipX;
    case 8:
        return TRotateFlipType::Rotate270FlipNone;
    // 1 is the upright picture. 0 and unknown values are also left unturned.
    default:
        return TRotateFlipType::RotateNoneFlipNone;
    }
}

} // namespace velto
