#include "Platform/ResourceGroup.h"

namespace velto {

namespace {

uint16_t U16(const QByteArray& bytes, qsizetype at)
{
    return uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
}

uint32_t U32(const QByteArray& bytes, qsizetype at)
{
    return uint32_t(U16(bytes, at)) | (uint32_t(U16(bytes, at + 2)) << 16);
}

void Put16(QByteArray& bytes, uint16_t value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

void Put32(QByteArray& bytes, uint32_t value)
{
    Put16(bytes, uint16_t(value & 0xFFFF));
    Put16(bytes, uint16_t(value >> 16));
}

std::optional<uint16_t> EntryCount(const QByteArray& group)
{
    const auto header = ReadGroupHeader(group);
    if (!header || group.size() < GroupHeaderSize + qsizetype(header->Count) * GroupEntrySize)
        return std::nullopt;
    return header->Count;
}

QByteArray Header(uint16_t type, size_t count)
{
    QByteArray bytes;
    Put16(bytes, 0);
    Put16(bytes, type);
    Put16(bytes, uint16_t(count));
    return bytes;
}

} // namespace

std::optional<TGroupHeader> ReadGroupHeader(const QByteArray& group)
{
    if (group.size() < GroupHeaderSize)
        return std::nullopt;
    return TGroupHeader{U16(group, 0), U16(group, 2), U16(group, 4)};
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
        entry.Width = uint8_t(group[at]);
        entry.Height = uint8_t(group[at + 1]);
        entry.ColorCount = uint8_t(group[at + 2]);
        entry.Reserved = uint8_t(group[at + 3]);
        entry.Planes = U16(group, at + 4);
        entry.BitCount = U16(group, at + 6);
        entry.BytesInRes = U32(group, at + 8);
        entry.Id = U16(group, at + 12);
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
        entry.Width = U16(group, at);
        entry.Height = U16(group, at + 2);
        entry.Planes = U16(group, at + 4);
        entry.BitCount = U16(group, at + 6);
        entry.BytesInRes = U32(group, at + 8);
        entry.Id = U16(group, at + 12);
    }
    return entries;
}

std::optional<THotSpot> ReadHotSpot(const QByteArray& member)
{
    if (member.size() < HotSpotSize)
        return std::nullopt;
    return THotSpot{U16(member, 0), U16(member, 2)};
}

QByteArray WriteIconGroup(const std::vector<TIconGroupEntry>& entries)
{
    if (entries.size() > 0xFFFF)
        return {};
    QByteArray bytes = Header(1, entries.size());
    for (const TIconGroupEntry& entry : entries) {
        bytes.append(char(entry.Width));
        bytes.append(char(entry.Height));
        bytes.append(char(entry.ColorCount));
        bytes.append(char(entry.Reserved));
        Put16(bytes, entry.Planes);
        Put16(bytes, entry.BitCount);
        Put32(bytes, entry.BytesInRes);
        Put16(bytes, entry.Id);
    }
    return bytes;
}

QByteArray WriteCursorGroup(const std::vector<TCursorGroupEntry>& entries)
{
    if (entries.size() > 0xFFFF)
        return {};
    QByteArray bytes = Header(2, entries.size());
    for (const TCursorGroupEntry& entry : entries) {
        Put16(bytes, entry.Width);
        Put16(bytes, entry.Height);
        Put16(bytes, entry.Planes);
        Put16(bytes, entry.BitCount);
        Put32(bytes, entry.BytesInRes);
        Put16(bytes, entry.Id);
    }
    return bytes;
}

} // namespace velto
