#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace velto {

// The 6-byte header of an icon or cursor group resource.
struct TGroupHeader {
    uint16_t Reserved = 0;
    uint16_t Type = 0; // 1 icon, 2 cursor
    uint16_t Count = 0;
};

// One 14-byte entry of an icon group resource.
struct TIconGroupEntry {
    uint8_t Width = 0;
    uint8_t Height = 0;
    uint8_t ColorCount = 0;
    uint8_t Reserved = 0;
    uint16_t Planes = 0;
    uint16_t BitCount = 0;
    uint32_t BytesInRes = 0;
    uint16_t Id = 0;
};

// One 14-byte entry of a cursor group resource. Height counts the image and its
// mask, so it is twice the cursor's height.
struct TCursorGroupEntry {
    uint16_t Width = 0;
    uint16_t Height = 0;
    uint16_t Planes = 0;
    uint16_t BitCount = 0;
    uint32_t BytesInRes = 0;
    uint16_t Id = 0;
};

// A cursor member starts with its hot spot, two 16-bit words, before the image.
struct THotSpot {
    uint16_t X = 0;
    uint16_t Y = 0;
};

constexpr int GroupHeaderSize = 6;
constexpr int GroupEntrySize = 14;
constexpr int HotSpotSize = 4;

// Reading fails when the bytes are too few for the header or for the entries it
// announces; nothing else is judged here.
std::optional<TGroupHeader> ReadGroupHeader(const QByteArray& group);
std::optional<std::vector<TIconGroupEntry>> ReadIconGroup(const QByteArray& group);
std::optional<std::vector<TCursorGroupEntry>> ReadCursorGroup(const QByteArray& group);
std::optional<THotSpot> ReadHotSpot(const QByteArray& member);

// More than 65535 entries cannot be counted in the header: the result is empty.
QByteArray WriteIconGroup(const std::vector<TIconGroupEntry>& entries);
QByteArray WriteCursorGroup(const std::vector<TCursorGroupEntry>& entries);

} // namespace velto
