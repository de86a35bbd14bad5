/*
 * Translates icon and cursor group directories between their little-endian bytes and lists of
 * entries. Both kinds share a six-byte header and, from the fifth byte of an entry on, the same
 * layout; they differ in how the first four bytes hold the size. The readers check the length once
 * through EntryCount and then read at fixed offsets, while the writers append the fields in that
 * same order.
 */
#include "Platform/ResourceGroup.h"

#include "Platform/ByteOrder.h"

namespace velto {

namespace {

// Gives the count only if the bytes hold that many entries, which lets the readers index without
// further checks. Extra bytes at the end are accepted. The type field is not compared, so the
// caller must pick the reader that fits.
std::optional<uint16_t> EntryCount(const QByteArray& group)
{
    const auto header = ReadGroupHeader(group);
    if (!header || group.size() < GroupHeaderSize + qsizetype(header->Count) * GroupEntrySize)
        return std::nullopt;
    return header->Count;
}

// The count is cut to 16 bits here, so the writers check it first.
QByteArray Header(uint16_t type, size_t count)
{
    QByteArray bytes;
    PutLe16(bytes, 0);
    PutLe16(bytes, type);
    PutLe16(bytes, uint16_t(count));
    return bytes;
}

} // namespace

std::optional<TGroupHeader> ReadGroupHeader(const QByteArray& group)
{
    if (group.size() < GroupHeaderSize)
        return std::nullopt;
    return TGroupHeader{Le16(group.constData() + 0), Le16(group.constData() + 2), Le16(group.constData() + 4)};
}

std::optional<std::vector<TIconGroupEntry>> ReadIconGroup(const QByteArray& group)
{
    const auto count = EntryCount(group);
    if (!count)
        return std::nullopt;
    std::vector<TIconGroupEntry> entries(*count);
    for (qsizetype i = 0; i < *count; ++i) {
        const qsizetype at = GroupHeaderSize + i * GroupEntrySize;
        TIconGroupEntry& entry = entries[size_t(i)];
        // Icon sizes are single bytes, and a 0, which stands for 256 in the icon format, is handed
        // on as 0.
        entry.Width = uint8_t(group[at]);
        entry.Height = uint8_t(group[at + 1]);
        entry.ColorCount = uint8_t(group[at + 2]);
        entry.Reserved = uint8_t(group[at + 3]);
        entry.Planes = Le16(group.constData() + at + 4);
        entry.BitCount = Le16(group.constData() + at + 6);
        entry.BytesInRes = Le32(group.constData() + at + 8);
        entry.Id = Le16(group.constData() + at + 12);
    }
    return entries;
}

std::optional<std::vector<TCursorGroupEntry>> ReadCursorGroup(const QByteArray& group)
{
    const auto count = EntryCount(group);
    if (!count)
        return std::nullopt;
    std::vector<TCursorGroupEntry> entries(*count);
    for (qsizetype i = 0; i < *count; ++i) {
        const qsizetype at = GroupHeaderSize + i * GroupEntrySize;
        TCursorGroupEntry& entry = entries[size_t(i)];
        // Cursor sizes take 16 bits each, filling the four bytes that an icon entry uses for
        // width, height, colour count and a reserved byte.
        entry.Width = Le16(group.constData() + at);
        entry.Height = Le16(group.constData() + at + 2);
        entry.Planes = Le16(group.constData() + at + 4);
        entry.BitCount = Le16(group.constData() + at + 6);
        entry.BytesInRes = Le32(group.constData() + at + 8);
        entry.Id = Le16(group.constData() + at + 12);
    }
    return entries;
}

// The hot spot is read from the first four bytes of the cursor's own data, x before y, not from
// the group.
std::optional<THotSpot> ReadHotSpot(const QByteArray& member)
{
    if (member.size() < HotSpotSize)
        return std::nullopt;
    return THotSpot{Le16(member.constData() + 0), Le16(member.constData() + 2)};
}

QByteArray WriteIconGroup(const std::vector<TIconGroupEntry>& entries)
{
    // Too many entries for the 16-bit count give an empty array; an empty list still gives a
    // header with count 0, so the two can be told apart.
    if (entries.size() > 0xFFFF)
        return {};
    QByteArray bytes = Header(1, entries.size());
    for (const TIconGroupEntry& entry : entries) {
        bytes.append(char(entry.Width));
        bytes.append(char(entry.Height));
        bytes.append(char(entry.ColorCount));
        bytes.append(char(entry.Reserved));
        PutLe16(bytes, entry.Planes);
        PutLe16(bytes, entry.BitCount);
        PutLe32(bytes, entry.BytesInRes);
        PutLe16(bytes, entry.Id);
    }
    return bytes;
}

QByteArray WriteCursorGroup(const std::vector<TCursorGroupEntry>& entries)
{
    if (entries.size() > 0xFFFF)
        return {};
    // Type 2 marks cursors, where WriteIconGroup writes 1.
    QByteArray bytes = Header(2, entries.size());
    for (const TCursorGroupEntry& entry : entries) {
        PutLe16(bytes, entry.Width);
        PutLe16(bytes, entry.Height);
        PutLe16(bytes, entry.Planes);
        PutLe16(bytes, entry.BitCount);
        PutLe32(bytes, entry.BytesInRes);
        PutLe16(bytes, entry.Id);
    }
    return bytes;
}

} // namespace velto
