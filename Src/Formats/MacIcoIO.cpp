#include "Formats/MacIcoIO.h"

#include <array>
#include <cstring>
#include <vector>

namespace velto {

namespace {

constexpr std::array<TIconType, TMacIcoIO::TypeCount> IconTypes = {{
    {"SICN", 16, 16, 1, ""},     {"ICON", 32, 32, 1, ""},     {"icm#", 16, 12, 1, "icm#"},
    {"ics#", 16, 16, 1, "ics#"}, {"ICN#", 32, 32, 1, "ICN#"}, {"ich#", 48, 48, 1, "ich#"},
    {"icm4", 16, 12, 4, "icm#"}, {"ics4", 16, 16, 4, "ics#"}, {"icl4", 32, 32, 4, "ICN#"},
    {"ich4", 48, 48, 4, "ich#"}, {"icm8", 16, 12, 8, "icm#"}, {"ics8", 16, 16, 8, "ics#"},
    {"icl8", 32, 32, 8, "ICN#"}, {"ich8", 48, 48, 8, "ich#"}, {"is32", 16, 16, 32, "s8mk"},
    {"il32", 32, 32, 32, "l8mk"}, {"ih32", 48, 48, 32, "h8mk"}, {"it32", 128, 128, 32, "t8mk"},
    {"ic08", 256, 256, 32, ""},  {"ic09", 512, 512, 32, ""},  {"ic10", 1024, 1024, 32, ""},
    {"s8mk", 16, 16, 8, ""},     {"l8mk", 32, 32, 8, ""},     {"h8mk", 48, 48, 8, ""},
    {"t8mk", 128, 128, 8, ""},
}};

// The byte of one plane (0 red, 1 green, 2 blue) of a pixel word.
uint8_t Channel(uint32_t argb, int plane) { return uint8_t(argb >> (16 - 8 * plane)); }

// Packs one plane: runs of three or more equal values become repeat packets of at
// most 128, everything else literal packets of up to 128 values. Calling it with
// out null only counts the bytes.
size_t PackPlane(const std::vector<uint8_t>& values, QByteArray* out)
{
    const size_t n = values.size();
    auto equalRun = [&](size_t at) { return at + 2 < n && values[at] == values[at + 1] && values[at] == values[at + 2]; };
    size_t bytes = 0;
    size_t i = 0;
    while (i < n) {
        if (equalRun(i)) {
            size_t count = 1;
            while (i + count < n && count < 128 && values[i + count] == values[i])
                ++count;
            if (out) {
                out->append(char(count + 125));
                out->append(char(values[i]));
            }
            bytes += 2;
            i += count;
        } else {
            size_t count = 0;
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

const TIconType& TMacIcoIO::Row(int index) { return IconTypes[size_t(index)]; }

const TIconType* TMacIcoIO::GetResInfo(std::string_view name)
{
    for (const TIconType& type : IconTypes)
        if (type.Name == name)
            return &type;
    return nullptr;
}

const TIconType* TMacIcoIO::GetEntryName(int width, int height, int bitCount)
{
    for (size_t i = 2; i <= 20; ++i)
        if (IconTypes[i].Width == width && IconTypes[i].Height == height && IconTypes[i].BitCount == bitCount)
            return &IconTypes[i];
    return nullptr;
}

const TIconType* TMacIcoIO::GetMaskName(int width, int height)
{
    for (size_t i = 20; i < IconTypes.size(); ++i)
        if (IconTypes[i].Width == width && IconTypes[i].Height == height && IconTypes[i].BitCount == 8)
            return &IconTypes[i];
    return nullptr;
}

bool TMacIcoIO::IsPng(const QByteArray& data) { return data.startsWith("\x89PNG"); }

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
                if (done + count > pixels || pos + count > size)
                    return false;
                for (size_t i = 0; i < count; ++i)
                    put(done + i, plane, data[pos + i]);
                pos += count;
                done += count;
            } else {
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

QByteArray TMacIcoIO::CreateRawImage32(const TGPBitmap& bitmap)
{
    QByteArray out;
    out.reserve(qsizetype(GetImageSize32(bitmap)));
    for (int plane = 0; plane < 3; ++plane)
        PackPlane(PlaneOf(bitmap, plane), &out);
    return out;
}

size_t TMacIcoIO::GetImageSize32(const TGPBitmap& bitmap)
{
    size_t bytes = 0;
    for (int plane = 0; plane < 3; ++plane)
        bytes += PackPlane(PlaneOf(bitmap, plane), nullptr);
    return bytes;
}

bool TMacIcoIO::LoadMask8(const uint8_t* data, size_t size, TGPBitmap& bitmap)
{
    const int width = bitmap.GetWidth();
    if (size < size_t(width) * size_t(bitmap.GetHeight()))
        return false;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        uint32_t* row = bitmap.ScanLine(y);
        const uint8_t* alpha = data + size_t(y) * size_t(width);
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

bool TMacIcoIO::LoadMask1(const uint8_t* data, size_t size, TGPBitmap& bitmap)
{
    const size_t pixels = size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight());
    const size_t half = pixels / 8;
    if (size < 2 * half)
        return false;
    const uint8_t* mask = data + half;
    for (size_t i = 0; i < pixels; ++i) {
        uint32_t& pixel = bitmap.ScanLine(int(i / size_t(bitmap.GetWidth())))[i % size_t(bitmap.GetWidth())];
        const bool visible = (mask[i / 8] >> (7 - i % 8)) & 1;
        pixel = visible ? pixel | 0xFF000000u : 0u;
    }
    return true;
}

} // namespace velto
