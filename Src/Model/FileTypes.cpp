/*
 * Tells what a file holds from its bytes and maps the resulting type to an action, a display name
 * and an extension. GetFileType reads a 16-byte head through ReadAt and runs its tests in a fixed
 * order in which the first match wins; some formats need further reads deeper in the file. The
 * remaining public functions work on the type or extension alone and open nothing, so a new type
 * needs an entry in each mapping that is to know it.
 */
#include "Model/FileTypes.h"

#include "Services/Core/Language.h"

#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstring>
#include <iterator>

namespace velto {

namespace {

// Reads Count bytes at Offset; bytes beyond the end of the file count as 0.
QByteArray ReadAt(QFile& file, qint64 size, qint64 offset, int count)
{
    // The result has count bytes even after a failed seek or a short read, so callers index into
    // it without checking its length.
    QByteArray bytes(count, '\0');
    if (offset < 0 || offset >= size || !file.seek(offset))
        return bytes;
    file.read(bytes.data(), count);
    return bytes;
}

// The caller must supply four bytes from at onwards. Each byte is widened to unsigned before its
// shift, so a high first byte cannot run into a sign bit. Bytes 00 00 01 00 give 256.
uint32_t BigEndian32(const QByteArray& bytes, int at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + at;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

uint32_t LittleEndian32(const QByteArray& bytes, int at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + at;
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The length is passed in because several signatures contain zero bytes, at which a string
// comparison would stop.
bool StartsWith(const QByteArray& bytes, const char* magic, int length)
{
    return bytes.size() >= length && std::memcmp(bytes.constData(), magic, size_t(length)) == 0;
}

// A bare Macintosh resource fork: its 16-byte header gives the data and map areas, which
// must tile the file exactly. An empty file or zero offsets would "tile" trivially, so the
// areas must also be plausible: data after the header, a map at least as long as the map
// header (28 bytes).
bool IsResourceFork(const QByteArray& head, qint64 size)
{
    // Held in 64 bits so that the sums below cannot wrap. Data at 256 with length 1000 and a map
    // at 1256 with length 50 fit a file of exactly 1306 bytes.
    const uint64_t dataOffset = BigEndian32(head, 0);
    const uint64_t mapOffset = BigEndian32(head, 4);
    const uint64_t dataLength = BigEndian32(head, 8);
    const uint64_t mapLength = BigEndian32(head, 12);
    if (dataOffset < 16 || mapLength < 28)
        return false;
    return mapOffset + mapLength == uint64_t(size) && dataOffset + dataLength == mapOffset;
}

// An animated PNG announces itself by an animation-control chunk somewhere before the
// first image data. Walks the chunk headers only; a damaged length ends the walk.
bool IsAnimatedPng(QFile& file, qint64 size)
{
    constexpr int MaxChunks = 4096;
    // The chunks start after the 8-byte PNG signature.
    qint64 position = 8;
    for (int chunk = 0; chunk < MaxChunks && position + 8 <= size; ++chunk) {
        const QByteArray header = ReadAt(file, size, position, 8);
        const uint32_t length = BigEndian32(header, 0);
        if (length > 0x7FFFFFFFu)
            return false;
        // The length counts the chunk's data alone; its length field, type and checksum add 12
        // bytes. A 13-byte chunk at position 8 is followed by one at 33.
        const qint64 next = position + 12 + qint64(length);
        // An animation chunk that runs past the end of the file does not count.
        if (std::memcmp(header.constData() + 4, "acTL", 4) == 0)
            return next <= size;
        if (std::memcmp(header.constData() + 4, "IDAT", 4) == 0 || std::memcmp(header.constData() + 4, "IEND", 4) == 0)
            return false;
        position = next;
    }
    return false;
}

// The four bytes at offset 60 of an MZ file point to the newer header, whose two-letter signature
// tells the kinds apart. None means that neither signature was found, and GetFileType then goes on
// with its other tests.
std::optional<TFileTypes> ExecutableType(QFile& file, qint64 size)
{
    const uint64_t headerOffset = LittleEndian32(ReadAt(file, size, 60, 4), 0);
    if (headerOffset + 2 > uint64_t(size))
        return std::nullopt;
    const QByteArray signature = ReadAt(file, size, qint64(headerOffset), 2);
    if (signature == "NE")
        return ftWin16Binary;
    if (signature == "PE")
        return ftWin32Binary;
    return std::nullopt;
}

} // namespace

std::optional<TFileTypes> GetFileType(const QString& FileName)
{
    // Regular files only: opening a pipe or a device could block or never end.
    if (!QFileInfo(FileName).isFile())
        return std::nullopt;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    // ReadAt pads a shorter file with zeros, so the tests below may look at any of the 16 bytes.
    const QByteArray head = ReadAt(file, size, 0, 16);

    if (size > 128 && StartsWith(head, "MZ", 2)) {
        if (const auto type = ExecutableType(file, size))
            return type;
    }
    // This has to come before the signature tests, because a fork begins with a plain offset that
    // can look like one of them: a data offset of 256 is stored as 00 00 01 00, the same four
    // bytes that mark an icon below.
    if (IsResourceFork(head, size))
        return ftRawRes;

    if (StartsWith(head, "/* XPM", 6))
        return ftXpm;
    if (StartsWith(head, "\0\0\1\0", 4))
        return ftIco;
    if (StartsWith(head, "II*\0", 4) || StartsWith(head, "MM\0*", 4) || StartsWith(head, "I I", 3))
        return ftTiff;
    if (StartsWith(head, "\0\0\2\0", 4))
        return ftCur;
    // RIFF is a general container; the form type at byte 8 separates animated cursors from other
    // RIFF files.
    if (StartsWith(head, "RIFF", 4) && std::memcmp(head.constData() + 8, "ACON", 4) == 0)
        return ftAni;
    if (StartsWith(head, "BM", 2))
        return ftBmp;
    if (StartsWith(head, "\xFF\xD8\xFF", 3))
        return ftJpg;
    if (StartsWith(head, "\x89PNG", 4))
        return IsAnimatedPng(file, size) ? ftApng : ftPng;
    if (StartsWith(head, "VTIM", 4))
        return ftVel;
    if (StartsWith(head, "GIF", 3))
        return ftGif;
    if (StartsWith(head, "\0\0\0\x0CjP  ", 8))
        return ftJpg2000;
    if (StartsWith(head, "\xFF\x4F\xFF\x51\0", 5))
        return ftJpg2000CS;
    if (StartsWith(head, "icns", 4))
        return ftMacIcon;
    if (StartsWith(head, "\0\x05\x16\0", 4))
        return ftAppleSingle;
    if (StartsWith(head, "\0\x05\x16\x07", 4))
        return ftAppleDouble;
    // The MacBinary file-type field, and the MacBinary III signature.
    if (size > 128 && (ReadAt(file, size, 65, 4) == "mBIN" || ReadAt(file, size, 102, 4) == "mBIN"))
        return ftMacBinary;
    // A readable file that matches nothing is ftOther, which keeps it distinct from the empty
    // result for a file that could not be opened.
    return ftOther;
}

// Takes a plain int, so stored values can be passed unchecked. Values without a case of their own,
// ftWin32Binary and ftOther among them, end in faExtract.
TFileActions GetFileAction(int Type)
{
    switch (Type) {
    case ftIco:
    case ftCur:
    case ftAni:
    case ftVel:
        return faOpen;
    case ftMacIcon:
        return faOpenMac;
    case ftMacBinary:
    case ftAppleSingle:
    case ftAppleDouble:
    case ftRawRes:
        return faExtractMac;
    case ftWin16Binary:
        return faExtractWin16;
    case ftBmp:
    case ftJpg:
    case ftPng:
    case ftGif:
    case ftJpg2000:
    case ftJpg2000CS:
    case ftTiff:
    case ftXpm:
    case ftApng:
        return faImport;
    default:
        return faExtract;
    }
}

QString GetTypeName(int Type)
{
    // Indexed by the TFileTypes ordinal, so the rows must stay in the order of the enum. The null
    // rows hold the places of ftOther (7) and ftDirectory (17); without them the later names would
    // shift to the wrong types.
    static const struct {
        const char* Key;
        const char* English;
    } names[] = {{"msgIco", "Windows Icon"},
                 {"msgCur", "Windows Cursor"},
                 {"msgAni", "Animated Cursor"},
                 {"msgBmp", "Bitmap Image"},
                 {"msgJpg", "Jpeg Image"},
                 {"msgPng", "Portable Network Graphic"},
                 {"msgGif", "Gif Image"},
                 {nullptr, nullptr},
                 {"msgMacBinary", "Macintosh Binary"},
                 {"msgMacIcon", "Macintosh Icon"},
                 {"msgMacBinary", "Macintosh Binary"},
                 {"msgMacBinary", "Macintosh Binary"},
                 {"msgMacBinary", "Macintosh Binary"},
                 {"msgJpg2000", "Jpeg 2000 Image"},
                 {"msgJpg2000", "Jpeg 2000 Image"},
                 {"msgWin16Binary", "Windows 16 bit Binary"},
                 {"msgWin32Binary", "Windows Binary"},
                 {nullptr, nullptr},
                 {"msgVel", "Velto Image"},
                 {"msgTiff", "Tagged Image File Format"},
                 {"msgXpm", "Xpm Image"},
                 {"msgApng", "Animated Portable Network Graphic"}};
    if (Type < 0 || Type >= int(std::size(names)) || !names[Type].Key)
        return QString();
    return Lang.ReadMessage(QString::fromLatin1(names[Type].Key), QString::fromLatin1(names[Type].English));
}

// Several extensions may share one type, and no entry yields ftJpg2000CS: that type comes from the
// file's content alone.
TFileTypes TypeFromExtension(const QString& Ext)
{
    static const struct {
        const char* Ext;
        TFileTypes Type;
    } table[] = {{".ico", ftIco},  {".icns", ftMacIcon}, {".cur", ftCur},  {".ani", ftAni},     {".vel", ftVel},
                 {".bmp", ftBmp},  {".jpg", ftJpg},      {".jpeg", ftJpg}, {".xpm", ftXpm},     {".pm", ftXpm},
                 {".png", ftPng},  {".apng", ftApng},    {".gif", ftGif},  {".jp2", ftJpg2000}, {".j2k", ftJpg2000},
                 {".tif", ftTiff}, {".tiff", ftTiff}};
    for (const auto& entry : table) {
        if (Ext == QLatin1String(entry.Ext))
            return entry.Type;
    }
    return ftOther;
}

// Gives one preferred extension per type, so a round trip through TypeFromExtension may change the
// spelling: ".jpeg" becomes ftJpg and then ".jpg". Types without an extension of their own give an
// empty string.
QString ExtensionFromType(int Type)
{
    switch (Type) {
    case ftIco:
        return ".ico";
    case ftCur:
        return ".cur";
    case ftAni:
        return ".ani";
    case ftBmp:
        return ".bmp";
    case ftJpg:
        return ".jpg";
    case ftPng:
        return ".png";
    case ftGif:
        return ".gif";
    case ftMacIcon:
        return ".icns";
    case ftJpg2000:
    case ftJpg2000CS:
        return ".jp2";
    case ftVel:
        return ".vel";
    case ftTiff:
        return ".tif";
    case ftXpm:
        return ".xpm";
    case ftApng:
        return ".apng";
    default:
        return QString();
    }
}

// Holds the same types for which ExtensionFromType has an extension; a type added to one switch
// alone would break that match.
bool IsPictureType(TFileTypes Type)
{
    switch (Type) {
    case ftIco:
    case ftCur:
    case ftAni:
    case ftBmp:
    case ftJpg:
    case ftPng:
    case ftGif:
    case ftMacIcon:
    case ftJpg2000:
    case ftJpg2000CS:
    case ftVel:
    case ftTiff:
    case ftXpm:
    case ftApng:
        return true;
    default:
        return false;
    }
}

} // namespace velto
