/*
 * Reads the records of a PE resource directory through a supplied read function and checks them
 * against budgets shared by the whole walk. A caller reads a directory for its raw entries, turns
 * each entry into an id, and follows its target to another directory or to a data entry. The
 * claimed ranges and both budgets only tighten as reading goes on, so one object serves one pass
 * and a second read of the same directory fails.
 */
#include "Platform/PEResourceDirectory.h"

#include "Platform/ByteCursor.h"

namespace velto {

namespace {

constexpr uint32_t HeaderSize = 16;
constexpr uint32_t EntrySize = 8;
constexpr uint32_t DataEntrySize = 16;

} // namespace

// Claimed ranges are half-open and do not overlap, so checking the neighbour on either side is
// enough. With 0 to 40 claimed, 32 to 56 is refused because 40 lies above 32, while 40 to 64 is
// accepted.
bool TPEResourceDirectory::Claim(uint64_t start, uint64_t end)
{
    auto next = FClaimed.lower_bound(start);
    if (next != FClaimed.end() && next->first < end)
        return false;
    if (next != FClaimed.begin() && std::prev(next)->second > start)
        return false;
    FClaimed.emplace(start, end);
    return true;
}

bool TPEResourceDirectory::ReadDirectory(uint32_t offset, THeader& header, std::vector<TEntry>& entries)
{
    uint8_t raw[HeaderSize];
    if (!FRead(offset, sizeof raw, raw))
        return false;
    TByteCursor fields(raw, sizeof raw);
    uint16_t named = 0, numbered = 0;
    fields.Le32(header.Characteristics);
    fields.Le32(header.TimeDateStamp);
    fields.Le16(header.MajorVersion);
    fields.Le16(header.MinorVersion);
    fields.Le16(named);
    fields.Le16(numbered);
    const uint32_t count = uint32_t(named) + numbered;
    // Tested before the table is allocated, so the counts in the header cannot ask for more memory
    // than the budget allows.
    if (count > FEntriesLeft)
        return false;
    // Computed in 64 bits so that an offset near 4 GiB cannot wrap. Three entries at offset 16 end
    // at 16 + 16 + 24 = 56.
    const uint64_t end = uint64_t(offset) + HeaderSize + uint64_t(count) * EntrySize;
    if (!Claim(offset, end))
        return false;
    std::vector<uint8_t> table(size_t(count) * EntrySize);
    if (!FRead(uint64_t(offset) + HeaderSize, table.size(), table.data()))
        return false;
    FEntriesLeft -= count;
    TByteCursor cursor(table.data(), table.size());
    entries.resize(count);
    for (TEntry& entry : entries) {
        cursor.Le32(entry.NameField);
        cursor.Le32(entry.OffsetField);
    }
    return true;
}

std::optional<TResId> TPEResourceDirectory::ReadId(const TEntry& entry)
{
    if (!entry.IsNamed()) {
        // Ids are 16 bits wide; a larger number is rejected, not cut down to a different id.
        if (entry.NameField > 0xFFFF)
            return std::nullopt;
        return TResId::Number(uint16_t(entry.NameField));
    }
    // Without its high bit the field is the offset of a length-prefixed UTF-16 string: 0x80000120
    // points to 0x120.
    const uint32_t offset = entry.NameField & ~HighBit;
    uint8_t lengthBytes[2];
    if (!FRead(offset, 2, lengthBytes))
        return std::nullopt;
    const uint16_t length = Le16(lengthBytes);
    // Entries may share one name: the budget keeps a small file from being read as
    // far more text than it holds.
    if (length > FNameCharsLeft)
        return std::nullopt;
    std::vector<uint8_t> raw(size_t(length) * 2);
    if (!FRead(uint64_t(offset) + 2, raw.size(), raw.data()))
        return std::nullopt;
    FNameCharsLeft -= length;
    QString name(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        name[i] = QChar(Le16(raw.data() + size_t(i) * 2));
    return TResId::Name(name);
}

std::optional<TPEResourceDirectory::TDataEntry> TPEResourceDirectory::ReadDataEntry(uint32_t offset) const
{
    uint8_t raw[DataEntrySize];
    if (!FRead(offset, sizeof raw, raw))
        return std::nullopt;
    TByteCursor fields(raw, sizeof raw);
    TDataEntry entry;
    fields.Le32(entry.Rva);
    fields.Le32(entry.Size);
    fields.Le32(entry.CodePage);
    fields.Le32(entry.Reserved);
    return entry;
}

} // namespace velto
