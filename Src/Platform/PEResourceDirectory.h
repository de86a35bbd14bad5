#pragma once

#include "Platform/PEResourceReader.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace velto {

// The resource directory of a PE image, read piece by piece with every read bounded:
// offsets are relative to the directory's start, and the read function fails for
// bytes the directory does not hold. Directories may not overlap one read before (so
// none is read twice and the tree cannot loop), and entries and name characters are
// budgeted, so a hostile directory costs at most a pass over its own bytes.
class TPEResourceDirectory {
public:
    // Type, name and language.
    static constexpr int Levels = 3;

    using TRead = std::function<bool(uint64_t offset, uint64_t count, void* dst)>;

    struct THeader {
        uint32_t Characteristics = 0;
        uint32_t TimeDateStamp = 0;
        uint16_t MajorVersion = 0;
        uint16_t MinorVersion = 0;
    };

    struct TEntry {
        uint32_t NameField = 0;
        uint32_t OffsetField = 0;

        bool IsNamed() const { return (NameField & HighBit) != 0; }
        bool IsDirectory() const { return (OffsetField & HighBit) != 0; }
        uint32_t Target() const { return OffsetField & ~HighBit; }
    };

    struct TDataEntry {
        uint32_t Rva = 0;
        uint32_t Size = 0;
        uint32_t CodePage = 0;
        uint32_t Reserved = 0;
    };

    explicit TPEResourceDirectory(TRead read) : FRead(std::move(read)) {}

    // The directory at offset, or false when its bytes cannot be read, overlap a
    // directory read before or exceed the entry budget.
    bool ReadDirectory(uint32_t offset, THeader& header, std::vector<TEntry>& entries);
    // The entry's number, or its name within the name budget.
    std::optional<TResId> ReadId(const TEntry& entry);
    std::optional<TDataEntry> ReadDataEntry(uint32_t offset) const;

private:
    static constexpr uint32_t HighBit = 0x80000000u;

    bool Claim(uint64_t start, uint64_t end);

    TRead FRead;
    std::map<uint64_t, uint64_t> FClaimed;
    uint32_t FEntriesLeft = TPEResourceReader::MaxEntries;
    uint32_t FNameCharsLeft = TPEResourceReader::MaxNameChars;
};

} // namespace velto
