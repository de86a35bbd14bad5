/*
 * Reads and writes Macintosh icon files, which are a sequence of named elements behind an 8-byte
 * header. One static table links each element name to its size, depth and mask element, and both
 * directions look their types up in it. Loading first collects the known elements, then decodes
 * each picture into a frame and applies its mask. Saving adapts a clone of the icon to what the
 * format can hold, builds the whole file in memory, writes it, and swaps the clone into the
 * document once that has succeeded. Small 32-bit pictures are run-length packed plane by plane,
 * with their alpha in a separate 8-bit mask.
 */
#include "Formats/MacIcoIO.h"

#include "Formats/DecodeLimits.h"
#include "Formats/Jpeg2000Codec.h"
#include "Model/DataType.h"
#include "Model/GDIUtils.h"
#include "Model/VTIcon.h"
#include "Model/VTPalette.h"
#include "Platform/ByteOrder.h"
#include "Platform/PngCodec.h"
#include "Platform/SafeFile.h"
#include "Services/Core/Language.h"

#include <QSaveFile>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace velto {

namespace {

// Columns are name, width, height, bits per pixel and the name of the mask element, empty where
// there is none. The order of rows matters: GetEntryName searches indexes 2 to 20 and GetMaskName
// starts at 20. That is what tells ics8 from s8mk, which share size and depth, so a new row must
// not move these borders without changing both loops.
constexpr std::array<TIconType, TMacIcoIO::TypeCount> IconTypes = {{
    {"SICN", 16, 16, 1, ""},      {"ICON", 32, 32, 1, ""},      {"icm#", 16, 12, 1, "icm#"},
    {"ics#", 16, 16, 1, "ics#"},  {"ICN#", 32, 32, 1, "ICN#"},  {"ich#", 48, 48, 1, "ich#"},
    {"icm4", 16, 12, 4, "icm#"},  {"ics4", 16, 16, 4, "ics#"},  {"icl4", 32, 32, 4, "ICN#"},
    {"ich4", 48, 48, 4, "ich#"},  {"icm8", 16, 12, 8, "icm#"},  {"ics8", 16, 16, 8, "ics#"},
    {"icl8", 32, 32, 8, "ICN#"},  {"ich8", 48, 48, 8, "ich#"},  {"is32", 16, 16, 32, "s8mk"},
    {"il32", 32, 32, 32, "l8mk"}, {"ih32", 48, 48, 32, "h8mk"}, {"it32", 128, 128, 32, "t8mk"},
    {"ic08", 256, 256, 32, ""},   {"ic09", 512, 512, 32, ""},   {"ic10", 1024, 1024, 32, ""},
    {"s8mk", 16, 16, 8, ""},      {"l8mk", 32, 32, 8, ""},      {"h8mk", 48, 48, 8, ""},
    {"t8mk", 128, 128, 8, ""},
}};

// The byte of one plane (0 red, 1 green, 2 blue) of a pixel word.
uint8_t Channel(uint32_t argb, int plane)
{
    // The shifts are 16, 8 and 0 for planes 0, 1 and 2.
    return uint8_t(argb >> (16 - 8 * plane));
}

// Packs one plane: runs of three or more equal values become repeat packets of at
// most 128, everything else literal packets of up to 128 values. Calling it with
// out null only counts the bytes.
size_t PackPlane(const std::vector<uint8_t>& values, QByteArray* out)
{
    // Four 7s and one 9 become 129 7 0 9: a repeat packet with 4 + 125 as control byte, then a
    // literal packet with 1 - 1. Both branches consume at least one value, so the loop ends.
    const size_t n = values.size();
    auto equalRun = [&](size_t at) {
        return at + 2 < n && values[at] == values[at + 1] && values[at] == values[at + 2];
    };
    size_t bytes = 0;
    size_t i = 0;
    while (i < n) {
        if (equalRun(i)) {
            size_t count = 1;
            while (i + count < n && count < 128 && values[i + count] == values[i])
                ++count;
            if (out) {
                // Counts of 3 to 128 give control bytes 128 to 253, above the literal range of 0
                // to 127, so LoadImage32 can tell the two kinds apart.
                out->append(char(count + 125));
                out->append(char(values[i]));
            }
            bytes += 2;
            i += count;
        } else {
            size_t count = 0;
            // A literal packet stops where a run of three begins. A pair of equal values stays
            // inside it, as ending the packet for two values would save nothing.
            while (i + count < n && count < 128 && (count == 0 || !equalRun(i + count)))
                ++count;
            if (out) {
                out->append(char(count - 1));
                out->append(reinterpret_cast<const char*>(values.data() + i), qsizetype(count));
            }
            bytes += 1 + count;
            i += count;
        }
    }
    return bytes;
}

// Lists the plane row after row without a break, so packed runs may cross from one row into the
// next.
std::vector<uint8_t> PlaneOf(const TGPBitmap& bitmap, int plane)
{
    std::vector<uint8_t> values;
    values.reserve(size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight()));
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            values.push_back(Channel(row[x], plane));
    }
    return values;
}

} // namespace

// The index is not checked; it must be from 0 to TypeCount - 1.
const TIconType& TMacIcoIO::Row(int index)
{
    return IconTypes[size_t(index)];
}

// Compares the exact name, case and spaces included. The result points into the static table, so
// it stays valid and can be compared by address; it is null for an unknown name.
const TIconType* TMacIcoIO::GetResInfo(std::string_view name)
{
    for (const TIconType& type : IconTypes)
        if (type.Name == name)
            return &type;
    return nullptr;
}

// Finds the element type a frame is saved as, or null if the format has none for it. Starting at
// index 2 passes over SICN and ICON, which can be read but would otherwise take the place of ics#
// and ICN#.
const TIconType* TMacIcoIO::GetEntryName(int width, int height, int bitCount)
{
    for (size_t i = 2; i <= 20; ++i)
        if (IconTypes[i].Width == width && IconTypes[i].Height == height && IconTypes[i].BitCount == bitCount)
            return &IconTypes[i];
    return nullptr;
}

// Finds the separate 8-bit mask type of a size, or null. Row 20 can't match, as its depth is 32.
const TIconType* TMacIcoIO::GetMaskName(int width, int height)
{
    for (size_t i = 20; i < IconTypes.size(); ++i)
        if (IconTypes[i].Width == width && IconTypes[i].Height == height && IconTypes[i].BitCount == 8)
            return &IconTypes[i];
    return nullptr;
}

bool TMacIcoIO::IsPng(const QByteArray& data)
{
    return data.startsWith("\x89PNG");
}

// Unpacks red, green and blue one after the other into a bitmap already created at the right size.
// Pixels start as opaque black, so after a false return the bitmap still shows the values decoded
// before the data ran out or a packet overran its plane. Bytes after the third plane are ignored.
bool TMacIcoIO::LoadImage32(const uint8_t* data, size_t size, TGPBitmap& bitmap)
{
    const int width = bitmap.GetWidth();
    const size_t pixels = size_t(width) * size_t(bitmap.GetHeight());
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u;
    }
    size_t pos = 0;
    // Replaces one colour byte of a pixel and leaves the other planes and the alpha alone; index
    // counts pixels across rows.
    auto put = [&](size_t index, int plane, uint8_t value) {
        uint32_t& pixel = bitmap.ScanLine(int(index / size_t(width)))[index % size_t(width)];
        const int shift = 16 - 8 * plane;
        pixel = (pixel & ~(0xFFu << shift)) | (uint32_t(value) << shift);
    };
    for (int plane = 0; plane < 3; ++plane) {
        size_t done = 0;
        while (done < pixels) {
            if (pos >= size)
                return false;
            const uint8_t control = data[pos++];
            if (control < 128) {
                const size_t count = size_t(control) + 1;
                // Both limits are checked before the first write: a packet may cross rows but not
                // the end of its plane or of the data.
                if (done + count > pixels || pos + count > size)
                    return false;
                for (size_t i = 0; i < count; ++i)
                    put(done + i, plane, data[pos + i]);
                pos += count;
                done += count;
            } else {
                // Repeat counts run from 3 for control 128 to 130 for 255; PackPlane itself stops
                // at 128.
                const size_t count = size_t(control) - 125;
                if (done + count > pixels || pos >= size)
                    return false;
                const uint8_t value = data[pos++];
                for (size_t i = 0; i < count; ++i)
                    put(done + i, plane, value);
                done += count;
            }
        }
    }
    return true;
}

// Each plane is packed on its own, so no packet spans two planes, which LoadImage32 would refuse.
// Alpha is not included; SaveIcon stores it through CreateRawMask8.
QByteArray TMacIcoIO::CreateRawImage32(const TGPBitmap& bitmap)
{
    QByteArray out;
    out.reserve(qsizetype(GetImageSize32(bitmap)));
    for (int plane = 0; plane < 3; ++plane)
        PackPlane(PlaneOf(bitmap, plane), &out);
    return out;
}

// Runs the same packing without output, so the result is exactly the length CreateRawImage32
// produces.
size_t TMacIcoIO::GetImageSize32(const TGPBitmap& bitmap)
{
    size_t bytes = 0;
    for (int plane = 0; plane < 3; ++plane)
        bytes += PackPlane(PlaneOf(bitmap, plane), nullptr);
    return bytes;
}

// One alpha byte per pixel, rows without padding. Data that is too short leaves the bitmap
// unchanged.
bool TMacIcoIO::LoadMask8(const uint8_t* data, size_t size, TGPBitmap& bitmap)
{
    const int width = bitmap.GetWidth();
    if (size < size_t(width) * size_t(bitmap.GetHeight()))
        return false;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        const uint8_t* alpha = data + size_t(y) * size_t(width);
        // Fully transparent pixels lose their colour as well and become plain zero.
        for (int x = 0; x < width; ++x)
            row[x] = alpha[x] == 0 ? 0u : (row[x] & 0xFFFFFFu) | (uint32_t(alpha[x]) << 24);
    }
    return true;
}

QByteArray TMacIcoIO::CreateRawMask8(const TGPBitmap& bitmap)
{
    QByteArray out;
    out.reserve(qsizetype(bitmap.GetWidth()) * bitmap.GetHeight());
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const uint32_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            out.append(char(row[x] >> 24));
    }
    return out;
}

// Applies the second half of a 1-bit element, whose first half is the picture. For 32 x 32 each
// half is 1024 / 8 = 128 bytes, so at least 256 are needed; shorter data changes nothing.
bool TMacIcoIO::LoadMask1(const uint8_t* data, size_t size, TGPBitmap& bitmap)
{
    const size_t pixels = size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight());
    const size_t half = pixels / 8;
    if (size < 2 * half)
        return false;
    const uint8_t* mask = data + half;
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t& pixel = bitmap.ScanLine(int(i / size_t(bitmap.GetWidth())))[i % size_t(bitmap.GetWidth())];
        // The leftmost pixel of each group of eight is the highest bit.
        const bool visible = (mask[i / 8] >> (7 - i % 8)) & 1;
        pixel = visible ? pixel | 0xFF000000u : 0u;
    }
    return true;
}

namespace {

// An element as read: its table row (none for unknown types) and its data.
struct TMacIconEntry {
    std::string Name;
    const TIconType* Type = nullptr;
    QByteArray Data;
};

// Largest file the reader takes in; the largest elements are 1024 x 1024 pictures.
constexpr qint64 MaxFileSize = qint64(256) << 20;

// Overwrites four bytes that must already exist in the array, high byte first; it does not extend
// it.
void PutBE32At(QByteArray& out, qsizetype at, uint32_t value)
{
    out[at] = char(value >> 24);
    out[at + 1] = char(value >> 16);
    out[at + 2] = char(value >> 8);
    out[at + 3] = char(value);
}

const uint8_t* Bytes(const QByteArray& data)
{
    return reinterpret_cast<const uint8_t*>(data.constData());
}

size_t PixelCount(const TIconType& type)
{
    return size_t(type.Width) * size_t(type.Height);
}

// The file stores palette indexes but no palette, so reading and saving must both fill the same
// standard colours from here.
void FillMacPalette(TVTPalette& palette, TBitCount bits)
{
    palette.Resize(bits);
    switch (bits) {
    case bc1Bit:
        palette.FillMac2();
        break;
    case bc4Bits:
        palette.FillMac16();
        break;
    case bc8Bits:
        palette.FillMac256();
        break;
    default:
        break;
    }
}

// Alpha is forced to 255 so that transparency plays no part in the match. Without an exact match
// the closest colour's index is used, and 0 if even that is not found.
int PaletteIndex(const TVTPalette& palette, uint32_t color)
{
    const uint32_t opaque = color | 0xFF000000u;
    const int index = palette.GetPaletteIndex(opaque);
    return index >= 0 ? index : std::max(0, palette.GetPaletteIndex(palette.GetClosestColor(opaque)));
}

// A 1-, 4- or 8-bit picture from palette indexes packed high bits first.
bool LoadIndexed(const QByteArray& data, const TIconType& type, TVTImage& frame)
{
    const int bits = type.BitCount;
    const size_t pixels = PixelCount(type);
    // Longer data is accepted, as a 1-bit element carries its mask behind the picture.
    if (size_t(data.size()) < pixels * size_t(bits) / 8)
        return false;
    FillMacPalette(*frame.FPalette, TBitCount(bits));
    const uint8_t* src = Bytes(data);
    for (size_t i = 0; i < pixels; ++i) {
        const size_t bit = i * size_t(bits);
        // At 4 bits, pixel 1 starts at bit 4, is shifted by 8 - 4 - 4 = 0 and so takes the low
        // half of byte 0. At 1 bit, pixel 10 is in byte 1 and is shifted by 5.
        const int index = (src[bit / 8] >> (8 - bits - int(bit % 8))) & ((1 << bits) - 1);
        // The index is held to the last palette entry. Every pixel starts opaque; LoadFromStream
        // applies the mask afterwards.
        frame.FBitmap.ScanLine(int(i / size_t(type.Width)))[i % size_t(type.Width)] =
            frame.FPalette->GetPalette(std::min(index, frame.FPalette->Count() - 1)) | 0xFF000000u;
    }
    return true;
}

// A PNG or JPEG 2000 payload. A picture of another size than the type's is kept at
// its own size when that is a possible icon frame, otherwise scaled to the type's.
std::optional<TGPBitmap> LoadLarge(const QByteArray& data, const TIconType& type)
{
    // A PNG's header is checked before it is decoded, under the same cap as the
    // JPEG 2000 payloads: a few kilobytes must not become a gigabyte picture.
    if (TMacIcoIO::IsPng(data)) {
        const auto size = TPngCodec::ReadSize(data);
        if (!size || !IsImportableSize(size->width(), size->height()))
            return std::nullopt;
    }
    auto decoded = TMacIcoIO::IsPng(data) ? TPngCodec::Decode(data) : TJpeg2000Codec::Decode(data);
    if (!decoded)
        return std::nullopt;
    // The limit is the same for all large types: 600 x 600 in ic09 stays as it is, while 1200 x
    // 1200 is scaled to 512 x 512.
    if (decoded->GetWidth() <= 1024 && decoded->GetHeight() <= 1024)
        return decoded;
    return TGPBitmap(decoded->Image().scaled(type.Width, type.Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace

// Collects all elements before decoding any, because a mask may stand before or after its picture.
// Damaged or unsupported elements are skipped where possible, and the call fails at the end if the
// icon has no image.
bool TMacIcoIO::LoadFromStream(QIODevice& Stream, TVTMultiImage& Img)
{
    auto* icon = dynamic_cast<TVTIcon*>(&Img);
    if (!icon)
        return false;
    icon->SetPreferedExtension(ftMacIcon);
    if (Stream.size() - Stream.pos() > MaxFileSize)
        return false;
    const QByteArray file = Stream.readAll();
    if (file.size() < 8 || !file.startsWith("icns"))
        return false;
    // The header's length counts the header itself. The smaller of it and the real size is used,
    // so a cut-off file is read as far as it goes and bytes behind the icon are ignored.
    const qsizetype length = std::min<qsizetype>(file.size(), qsizetype(Be32(file.constData() + 4)));

    std::vector<TMacIconEntry> entries;
    QStringList unknown;
    qsizetype pos = 8;
    while (pos + 8 <= length) {
        const uint32_t size = Be32(file.constData() + pos + 4);
        // An element's size includes its 8-byte header, so a smaller value could not be valid and
        // 0 would never advance. A damaged size ends the reading, but the elements before it are
        // kept.
        if (size < 8 || size > uint32_t(length - pos))
            break;
        const std::string name(file.constData() + pos, 4);
        const QByteArray data = file.mid(pos + 8, qsizetype(size) - 8);
        pos += qsizetype(size);
        const TIconType* type = GetResInfo(name);
        if (!type) {
            // These two names are passed over quietly; they are not pictures that saving would
            // lose.
            if (name != "TOC " && name != "icnV")
                unknown << QString::fromLatin1(name.data(), 4);
            continue;
        }
        // Reading stops at the limit, and the elements collected so far are still loaded.
        if (int(entries.size()) == MaxEntries) {
            ShowMessage(Lang.ReadMessage("msgEntryLimit", "Too many entries in the icon."), TMsgDlgType::mtError);
            break;
        }
        entries.push_back({name, type, data});
    }

    // With duplicate names the first element wins.
    auto findEntry = [&](std::string_view name) -> const TMacIconEntry* {
        for (const TMacIconEntry& entry : entries)
            if (entry.Name == name)
                return &entry;
        return nullptr;
    };

    for (const TMacIconEntry& entry : entries) {
        const TIconType& type = *entry.Type;
        // Compares table rows by address, since size and depth alone would also match ics8, icl8
        // and ich8.
        if (GetMaskName(type.Width, type.Height) == &type)
            continue; // an 8-bit mask, applied with its picture
        const bool large = type.Width >= 256;
        std::optional<TGPBitmap> picture;
        if (large) {
            picture = LoadLarge(entry.Data, type);
            if (!picture)
                continue;
        }
        // A large picture may differ from its type's nominal size, so the frame is made at the
        // decoded size.
        const int width = picture ? picture->GetWidth() : type.Width;
        const int height = picture ? picture->GetHeight() : type.Height;
        const int index = icon->AddNewImage(width, height, TBitCount(type.BitCount));
        if (index < 0)
            continue;
        TVTImage& frame = *icon->GetImage(index);
        bool ok = true;
        if (picture) {
            frame.FBitmap = *picture;
        } else if (type.BitCount == 32) {
            // The packed data of it32 follows four extra bytes, which SaveIcon writes as zeros.
            const bool it32 = type.Name == "it32";
            const qsizetype skip = it32 ? 4 : 0;
            ok = entry.Data.size() >= skip &&
                 LoadImage32(Bytes(entry.Data) + skip, size_t(entry.Data.size() - skip), frame.FBitmap);
            if (!ok)
                ShowMessage(Lang.ReadMessage("msgNoImage", "Invalid image inside the icon."), TMsgDlgType::mtError);
            ok = true; // what was decoded stays, as the planes before the damage are sound
        } else {
            ok = LoadIndexed(entry.Data, type, frame);
        }
        // Only LoadIndexed can leave ok false here; the frame was added before decoding, so it has
        // to be taken out again.
        if (!ok) {
            icon->DeleteImage(index);
            continue;
        }
        // The # types name themselves as mask, so a 1-bit picture finds its mask in its own
        // element. If the mask is absent or too short, the frame stays as decoded.
        if (!type.Mask.empty()) {
            if (const TMacIconEntry* mask = findEntry(type.Mask)) {
                const TIconType& maskType = *mask->Type;
                if (maskType.BitCount == 1)
                    LoadMask1(Bytes(mask->Data), size_t(mask->Data.size()), frame.FBitmap);
                else
                    LoadMask8(Bytes(mask->Data), size_t(mask->Data.size()), frame.FBitmap);
            }
        }
    }

    if (!unknown.isEmpty())
        ShowMessage(ReplacePlaceholder(Lang.ReadMessage("msgUnknownImage",
                                                        "The following unknown images were found inside the icon: "
                                                        "%s1. If you save the icon these images will be lost!"),
                                       "%s1", unknown.join(", ")),
                    TMsgDlgType::mtWarning);
    if (icon->GetImageCount() == 0)
        return false;
    icon->SortImagesForViewing();
    icon->Select(0);
    return true;
}

// One storable frame is enough; AdaptToFormat asks about the others and deletes them.
bool TMacIcoIO::CanSave(TVTMultiImage& Img)
{
    for (int i = 0; i < Img.GetImageCount(); ++i) {
        const TVTImage& frame = *Img.GetImage(i);
        if (GetEntryName(frame.GetWidth(), frame.GetHeight(), frame.FDataType))
            return true;
    }
    ShowMessage(Lang.ReadMessage("msgNoImgMac",
                                 "The icon doesn't contain images that are compatible with the Macintosh icon format!"),
                TMsgDlgType::mtError);
    return false;
}

// Changes Img in place, so the save methods pass a clone. It drops frames without an element type,
// moves indexed frames to the Macintosh palettes and adds the 1-bit frames that carry masks. It
// returns false if the user declines or no frame is left.
bool TMacIcoIO::AdaptToFormat(TVTIcon& Img)
{
    const TVTImage* selected = Img.Selected();
    bool asked = false;
    // Runs downwards so that a deletion does not shift the indexes still to be visited.
    for (int i = Img.GetImageCount() - 1; i >= 0; --i) {
        const TVTImage& frame = *Img.GetImage(i);
        if (GetEntryName(frame.GetWidth(), frame.GetHeight(), frame.FDataType))
            continue;
        // The question appears once, at the first unsuitable frame, and the answer holds for the
        // rest.
        if (!asked) {
            asked = true;
            const QString question =
                Lang.ReadMessage("msgDelImg", "The icon contains images that are not compatible with the Macintosh "
                                              "icon format. These images will be deleted! Continue?");
            if (ShowMessage(question, TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrNo) {
                FWasCanceled = true;
                return false;
            }
        }
        // Cleared before the deletion, because the pointer would otherwise dangle when it is used
        // for Select below.
        if (&frame == selected)
            selected = nullptr;
        Img.DeleteImage(i);
    }
    if (Img.GetImageCount() == 0) {
        ShowMessage(Lang.ReadMessage("msgNoImg", "The icon contains no images!"), TMsgDlgType::mtWarning);
        return false;
    }

    TDataType dataType;
    for (int i = 0; i < Img.GetImageCount(); ++i) {
        TVTImage& frame = *Img.GetImage(i);
        if (frame.FDataType == bc1Bit || frame.FDataType == bc4Bits || frame.FDataType == bc8Bits) {
            FillMacPalette(*frame.FPalette, frame.FDataType);
            dataType.NewPalette(frame);
        }
    }

    static constexpr int Sizes[][2] = {{16, 12}, {16, 16}, {32, 32}, {48, 48}};
    // Indexed pictures of 4 and 8 bits have no mask of their own in the file; it sits in the #
    // element of the same size. A size that lacks a 1-bit frame therefore gets one, made from the
    // 8-bit frame if present, otherwise from the 4-bit one.
    for (const auto& size : Sizes) {
        const int w = size[0], h = size[1];
        const int eight = Img.GetImage(w, h, bc8Bits);
        const int four = Img.GetImage(w, h, bc4Bits);
        if ((eight >= 0 || four >= 0) && Img.GetImage(w, h, bc1Bit) < 0) {
            const TVTImage& source = *Img.GetImage(eight >= 0 ? eight : four);
            // Copied before the insertion, which alters the list that source was taken from.
            auto copy = TVTImage::Create(w, h, source.FDataType);
            copy->Copy(source);
            const int index = Img.InsertNewImage(w, h, bc1Bit);
            if (index >= 0) {
                TVTImage& mono = *Img.GetImage(index);
                // The new frame first takes over the pixels, palette and depth of the copy, so
                // that Change starts from a consistent picture when it reduces it to 1 bit.
                mono.FBitmap = copy->FBitmap.Clone();
                mono.FPalette->Copy(*copy->FPalette);
                mono.SetDataType(copy->FDataType);
                dataType.Change(mono, bc1Bit, pmMacintosh);
            }
        }
    }
    // One "#" mask serves the three depths of a size.
    for (const auto& size : Sizes) {
        const int w = size[0], h = size[1];
        const int one = Img.GetImage(w, h, bc1Bit);
        const int four = Img.GetImage(w, h, bc4Bits);
        const int eight = Img.GetImage(w, h, bc8Bits);
        // Nothing needs matching unless a 1-bit frame stands beside a deeper one.
        if (one < 0 || (four < 0 && eight < 0))
            continue;
        if (eight >= 0)
            TGDIBitmap::CopyAlpha(Img.GetImage(eight)->FBitmap, Img.GetImage(one)->FBitmap);
        if (four >= 0 && eight >= 0)
            TGDIBitmap::CopyAlpha(Img.GetImage(eight)->FBitmap, Img.GetImage(four)->FBitmap);
        if (four >= 0)
            TGDIBitmap::CopyAlpha(Img.GetImage(four)->FBitmap, Img.GetImage(one)->FBitmap);
    }
    // Null if the selected frame was deleted above.
    if (selected)
        Img.Select(const_cast<TVTImage*>(selected));
    return true;
}

// Packs an indexed frame in the layout LoadIndexed reads. A 1-bit frame gets its mask behind the
// picture, hence the doubled size: 32 x 32 gives 1024 / 8 * 2 = 256 bytes, while 16 x 16 at 4 bits
// gives 128. Alpha of 4- and 8-bit frames is not written here.
QByteArray TMacIcoIO::CreateRawImage(const TVTImage& frame)
{
    const int bits = int(frame.FDataType);
    const int width = frame.GetWidth();
    const size_t pixels = size_t(width) * size_t(frame.GetHeight());
    QByteArray out(qsizetype(pixels * size_t(bits) / 8 * (bits == 1 ? 2 : 1)), '\0');
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t color = frame.FBitmap.ScanLine(int(i / size_t(width)))[i % size_t(width)];
        const size_t bit = i * size_t(bits);
        const int index = PaletteIndex(*frame.FPalette, color) & ((1 << bits) - 1);
        // The bits are combined by OR, which relies on the array starting as zeros.
        dst[bit / 8] |= uint8_t(index << (8 - bits - int(bit % 8)));
        // The mask has no half tones: any alpha above 0 counts as visible.
        if (bits == 1 && (color >> 24) != 0)
            dst[pixels / 8 + i / 8] |= uint8_t(0x80 >> (i % 8));
    }
    return out;
}

// Expects an icon that AdaptToFormat has prepared; a frame without an element type makes it fail.
// Nothing reaches the stream until the whole file has been built.
bool TMacIcoIO::SaveIcon(TVTIcon& Img, QIODevice& Stream)
{
    auto isLarge = [](const TVTImage& frame) {
        return frame.GetWidth() == 256 || frame.GetWidth() == 512 || frame.GetWidth() == 1024;
    };
    bool toc = false;
    // Must equal the number of calls to element below, one per frame and one more for the mask of
    // each small 32-bit frame, because the space for the table of contents is reserved from it.
    int elements = Img.GetImageCount();
    for (int i = 0; i < Img.GetImageCount(); ++i) {
        const TVTImage& frame = *Img.GetImage(i);
        toc = toc || frame.GetWidth() == 1024;
        if (frame.FDataType == bc32Bits && !isLarge(frame))
            ++elements;
    }
    QByteArray out("icns");
    // Holds the place of the file length, which is filled in once all elements are appended.
    PutBe32(out, 0);
    // The table is written when some frame is 1024 wide. Its space, 8 bytes for its own header and
    // 8 per element, is reserved in front so that nothing has to move later.
    if (toc)
        out.append(QByteArray(8 * (elements + 1), '\0'));
    std::vector<std::pair<std::string_view, uint32_t>> written;
    // Records each name with its size including the 8-byte header, as the table of contents
    // repeats exactly these values.
    auto element = [&](std::string_view name, const QByteArray& data) {
        out.append(name.data(), qsizetype(name.size()));
        PutBe32(out, uint32_t(data.size()) + 8);
        out.append(data);
        written.emplace_back(name, uint32_t(data.size()) + 8);
    };

    for (int i = 0; i < Img.GetImageCount(); ++i) {
        const TVTImage& frame = *Img.GetImage(i);
        const TIconType* type = GetEntryName(frame.GetWidth(), frame.GetHeight(), frame.FDataType);
        if (!type)
            return false;
        QByteArray data;
        if (type->BitCount < 32)
            data = CreateRawImage(frame);
        else if (type->Name == "ic08" || type->Name == "ic09") {
            if (!TJpeg2000Codec::Encode(frame.FBitmap, data))
                return false;
        } else if (type->Name == "ic10") {
            if (!TPngCodec::Encode(frame.FBitmap, data))
                return false;
        } else {
            data = CreateRawImage32(frame.FBitmap);
            if (type->Name == "it32")
                data.prepend(QByteArray(4, '\0'));
        }
        element(type->Name, data);
    }
    // Masks follow after all the pictures; the reader pairs them by name, so their position does
    // not matter.
    for (int i = 0; i < Img.GetImageCount(); ++i) {
        const TVTImage& frame = *Img.GetImage(i);
        if (frame.FDataType != bc32Bits || isLarge(frame))
            continue;
        const TIconType* mask = GetMaskName(frame.GetWidth(), frame.GetHeight());
        if (!mask)
            return false;
        element(mask->Name, CreateRawMask8(frame.FBitmap));
    }
    PutBE32At(out, 4, uint32_t(out.size()));
    if (toc) {
        out.replace(8, 4, "TOC ");
        // For one 32 x 32 and one 1024 x 1024 frame, both 32-bit, the elements are il32, ic10 and
        // l8mk in some order, and the table takes 8 + 3 * 8 = 32 bytes, just what was reserved.
        PutBE32At(out, 12, uint32_t(8 + 8 * written.size()));
        qsizetype at = 16;
        for (const auto& [name, size] : written) {
            out.replace(at, 4, QByteArray(name.data(), 4));
            PutBE32At(out, at + 4, size);
            at += 8;
        }
    }
    // A partial write counts as a failure.
    return Stream.write(out) == out.size();
}

// The clone is changed and written first, so a refusal or a failed write leaves the document as it
// was. After success the document takes over the adapted frames and matches what was saved.
bool TMacIcoIO::SaveToStream(TVTMultiImage& Img, QIODevice& Stream)
{
    auto* icon = dynamic_cast<TVTIcon*>(&Img);
    if (!icon || !CanSave(Img))
        return false;
    std::unique_ptr<TVTMultiImage> copy = icon->Clone();
    auto* adapted = dynamic_cast<TVTIcon*>(copy.get());
    if (!adapted || !AdaptToFormat(*adapted) || !SaveIcon(*adapted, Stream))
        return false;
    icon->SwapContents(*adapted);
    return true;
}

bool TMacIcoIO::SaveToFile(TVTMultiImage& Img, const QString& FileName)
{
    auto* icon = dynamic_cast<TVTIcon*>(&Img);
    if (!icon || !CanSave(Img))
        return false;
    // The question comes before the file is opened; the document changes only once the
    // file is in place.
    std::unique_ptr<TVTMultiImage> copy = icon->Clone();
    auto* adapted = dynamic_cast<TVTIcon*>(copy.get());
    if (!adapted || !AdaptToFormat(*adapted))
        return false;
    // QSaveFile writes to a temporary file, so an existing file under this name stays untouched
    // until the commit.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!SaveIcon(*adapted, file)) {
        file.cancelWriting();
        return false;
    }
    if (!CommitSaveFile(file))
        return false;
    icon->SwapContents(*adapted);
    return true;
}

} // namespace velto
