#pragma once

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// The parts of the resource writer share these; only its own files include them.
namespace velto::peres {

inline uint64_t Align(uint64_t value, uint64_t n)
{
    return (value + n - 1) / n * n;
}

inline bool IsPowerOfTwo(uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

inline constexpr uint32_t DirectoryHeaderSize = 16;
inline constexpr uint32_t DirectoryEntrySize = 8;
inline constexpr uint32_t DataEntrySize = 16;
inline constexpr uint32_t SectionHeaderSize = 40;
inline constexpr uint32_t DebugEntrySize = 28;
inline constexpr uint32_t HighBit = 0x80000000u;
inline constexpr uint32_t IMAGE_SCN_MEM_DISCARDABLE = 0x02000000u;
inline constexpr qint64 CopyBlockSize = qint64(1) << 20;
inline constexpr int CertificateEntry = 4;
inline constexpr int ResourceEntry = 2;
inline constexpr int RelocationEntry = 5;
inline constexpr int DebugEntry = 6;

bool ReadAt(QFile& file, uint64_t offset, void* dst, uint64_t count);

struct TSectionHeader {
    uint64_t At = 0;
    QByteArray Name;
    uint32_t VirtualSize = 0;
    uint32_t VirtualAddress = 0;
    uint32_t SizeOfRawData = 0;
    uint32_t PointerToRawData = 0;
    uint32_t Characteristics = 0;

    // A virtual size of 0 means the raw size, as the loader reads it.
    uint32_t VirtualExtent() const { return VirtualSize != 0 ? VirtualSize : SizeOfRawData; }
    bool ContainsRva(uint32_t rva) const
    {
        return rva >= VirtualAddress && rva - VirtualAddress < std::max(VirtualSize, SizeOfRawData);
    }
};

struct TDataDirectory {
    uint32_t Address = 0;
    uint32_t Size = 0;
};

// What the headers say, checked against the file.
struct TPELayout {
    uint64_t FileSize = 0;
    uint32_t NtHeaders = 0;
    uint32_t OptionalHeader = 0;
    uint32_t DataDirectories = 0;
    uint32_t DirectoryCount = 0;
    uint32_t FileAlignment = 0;
    uint32_t SectionAlignment = 0;
    uint32_t PointerToSymbolTable = 0;
    std::array<TDataDirectory, 16> Directories{};
    std::vector<TSectionHeader> Sections;
    uint64_t SectionTableEnd = 0;
    size_t ResourceSection = 0;

    const TSectionHeader& Resource() const { return Sections[ResourceSection]; }
    TDataDirectory Directory(int index) const
    {
        return uint32_t(index) < DirectoryCount ? Directories[size_t(index)] : TDataDirectory{};
    }
    // Resource bytes the file holds.
    uint32_t ResourceExtent() const
    {
        const TSectionHeader& res = Resource();
        return uint32_t(std::min<uint64_t>(res.SizeOfRawData, FileSize - res.PointerToRawData));
    }
};

// 0 when the file is a PE image whose resources can be updated, else the error.
uint32_t ReadLayout(QFile& file, TPELayout& layout);

bool SameLayout(const TPELayout& a, const TPELayout& b);

// The debug directory's entries, as far as they lie inside its section's stored bytes.
struct TDebugDirectory {
    uint64_t FileOffset = 0;
    std::vector<std::array<uint8_t, DebugEntrySize>> Entries;
};

bool ReadDebugDirectory(QFile& file, const TPELayout& layout, TDebugDirectory& debug);

} // namespace velto::peres
