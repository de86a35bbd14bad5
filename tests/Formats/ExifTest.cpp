/*
 * Builds small EXIF blocks byte by byte, puts them into a real JPEG and checks what the reader
 * makes of them. The helpers work in layers: numbers in either byte order, a whole segment made
 * from a list of entries, and the insertion of that segment after the JFIF header. The tests cover
 * sound blocks, damaged ones and the turning of the picture, where ImageMagick's result is the
 * measure. They need the convert tool to make the JPEG.
 */
#include "Formats/Exif.h"
#include "Formats/JpegCodec.h"
#include "PeerDecode.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace velto {

namespace {

// The casts to char keep the low eight bits, so no mask is needed. Tag 274 (0x0112) becomes 01 12
// in big order and 12 01 in little order.
void Put16(QByteArray& out, uint32_t v, bool big)
{
    out += big ? char(v >> 8) : char(v);
    out += big ? char(v) : char(v >> 8);
}

void Put32(QByteArray& out, uint32_t v, bool big)
{
    Put16(out, big ? v >> 16 : v, big);
    Put16(out, big ? v : v >> 16, big);
}

struct TEntry {
    uint16_t Tag;
    uint16_t Type;
    uint32_t Value;
};

// An APP1 segment holding an EXIF block with one directory.
QByteArray ExifSegment(const std::vector<TEntry>& entries, bool big, int countOverride = -1)
{
    QByteArray tiff(big ? "MM" : "II");
    Put16(tiff, 42, big);
    // The directory starts at offset 8, directly behind the byte order mark, the number 42 and
    // this offset itself.
    Put32(tiff, 8, big);
    // The count can be made to disagree with the entries that follow; a negative countOverride
    // means the true number.
    Put16(tiff, countOverride >= 0 ? uint32_t(countOverride) : uint32_t(entries.size()), big);
    for (const TEntry& e : entries) {
        Put16(tiff, e.Tag, big);
        Put16(tiff, e.Type, big);
        Put32(tiff, 1, big);
        // Type 3 is a 16-bit value and fills the first half of the four-byte field in both byte
        // orders. A 3 in big order is 00 03 00 00; written as 32 bits it would be read as 0.
        if (e.Type == 3) {
            Put16(tiff, e.Value, big);
            Put16(tiff, 0, big);
        } else {
            Put32(tiff, e.Value, big);
        }
    }
    Put32(tiff, 0, big);
    QByteArray segment("\xFF\xE1", 2);
    // A segment's length counts its own two bytes and the six of the EXIF mark, but not the FF E1
    // before it. One entry gives 26 bytes of TIFF data and a length of 34.
    const int length = 2 + 6 + int(tiff.size());
    segment += char(length >> 8);
    segment += char(length);
    segment += QByteArray("Exif\0\0", 6);
    segment += tiff;
    return segment;
}

// A JPEG with the segment placed after its JFIF header.
QByteArray WithSegment(const QByteArray& jpeg, const QByteArray& segment)
{
    qsizetype at = 2;
    if (uint8_t(jpeg[2]) == 0xFF && uint8_t(jpeg[3]) == 0xE0)
        at = 4 + ((uint8_t(jpeg[4]) << 8) | uint8_t(jpeg[5]));
    QByteArray out = jpeg;
    out.insert(at, segment);
    return out;
}

QByteArray SmallJpeg(const QString& folder, int width, int height)
{
    const QString png = folder + "/s.png";
    const QString jpg = folder + "/s.jpg";
    if (!test::SavePng(test::SmoothPicture(width, height, false), png) ||
        test::RunTool("convert", {png, "-quality", "95", jpg}) != 0)
        return {};
    return test::ReadAll(jpg);
}

} // namespace

TEST(Exif, ReadsTheOrientationInBothByteOrders)
{
    const QString folder = test::NewTempFolder();
    const QByteArray jpeg = SmallJpeg(folder, 16, 8);
    ASSERT_FALSE(jpeg.isEmpty());
    ASSERT_EQ(uint8_t(jpeg[3]), 0xE0) << "the fixture starts with a JFIF segment";
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big);
        TExif exif;
        exif.ReadFromData(WithSegment(jpeg, ExifSegment({{0x0110, 2, 0}, {274, 3, 3}, {34665, 4, 77}}, big)));
        EXPECT_TRUE(exif.Valid());
        EXPECT_EQ(exif.Swap(), big);
        EXPECT_EQ(exif.Orientation(), 3);
        EXPECT_EQ(exif.SubDirectory(), 77u);
    }
}

TEST(Exif, MissingOrDamagedBlocksGiveNoOrientation)
{
    const QString folder = test::NewTempFolder();
    const QByteArray jpeg = SmallJpeg(folder, 16, 8);
    const QByteArray good = ExifSegment({{274, 3, 6}}, false);
    QByteArray shortSegment = good;
    // Lowers the length from 34 to 24, which leaves 16 bytes of TIFF data. The single entry
    // occupies bytes 10 to 21, so it is cut in the middle and must not be read.
    shortSegment[3] = char(uint8_t(shortSegment[3]) - 10); // the directory runs past the segment
    QByteArray xmp("\xFF\xE1\x00\x0Fhttp://ns.ado", 17);
    // Valid says that an EXIF block was recognised, Orientation what its directory yielded. A
    // block can therefore be valid with orientation 0.
    const struct {
        const char* Name;
        QByteArray Data;
        bool Valid;
        int Orientation;
    } cases[] = {
        {"plain", jpeg, false, 0},
        {"no orientation tag", WithSegment(jpeg, ExifSegment({{0x0110, 2, 0}}, true)), true, 0},
        {"orientation 1", WithSegment(jpeg, ExifSegment({{274, 3, 1}}, false)), true, 1},
        {"count 0 means no entries", WithSegment(jpeg, ExifSegment({{274, 3, 6}}, false, 0)), true, 0},
        {"tag 0 ends the walk", WithSegment(jpeg, ExifSegment({{0, 3, 0}, {274, 3, 6}}, false)), true, 0},
        {"entries past the segment", WithSegment(jpeg, shortSegment), true, 0},
        {"huge count", WithSegment(jpeg, ExifSegment({{274, 3, 6}}, false, 0xFFFF)), true, 6},
        {"XMP before EXIF", WithSegment(jpeg, xmp + good), true, 6},
        {"XMP only", WithSegment(jpeg, xmp), false, 0},
        {"not a JPEG", QByteArray("GIF89a") + good, false, 0},
        {"cut", WithSegment(jpeg, good).left(30), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TExif exif;
        exif.ReadFromData(c.Data);
        EXPECT_EQ(exif.Valid(), c.Valid);
        EXPECT_EQ(exif.Orientation(), c.Orientation);
    }
    // Segments are found by their lengths, never by scanning the scan data.
    QByteArray afterScan = jpeg;
    // A scan header for three components takes 14 bytes with its marker, so 20 bytes on lies
    // within the coded data.
    afterScan.insert(afterScan.indexOf(QByteArray("\xFF\xDA", 2)) + 20, good);
    TExif exif;
    exif.ReadFromData(afterScan);
    EXPECT_FALSE(exif.Valid());
}

TEST(Exif, EveryOrientationTurnsAsImageMagickDoes)
{
    const QString folder = test::NewTempFolder();
    // Unequal sides make a turn that forgets to swap width and height fail. Odd orientations below
    // use big byte order and even ones little.
    const QByteArray jpeg = SmallJpeg(folder, 20, 12);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QByteArray file = WithSegment(jpeg, ExifSegment({{274, 3, uint32_t(orientation)}}, orientation % 2));
        const QString path = folder + QString("/o%1.jpg").arg(orientation);
        ASSERT_TRUE(test::WriteAll(path, file));
        TExif exif;
        exif.ReadFromFile(path);
        ASSERT_TRUE(exif.Valid());
        auto ours = TJpegCodec::Decode(file);
        ASSERT_TRUE(ours);
        ours->RotateFlip(TExif::OrientationTransform(exif.Orientation()));
        const auto peer = test::MagickDecode(path, {"-auto-orient"});
        ASSERT_TRUE(peer);
        EXPECT_EQ(test::MaxChannelDifference(*ours, *peer), 0);
    }
}

} // namespace velto
