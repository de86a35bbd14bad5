#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

// Standard resource type numbers of Windows executables.
constexpr uint16_t RT_CURSOR = 1;
constexpr uint16_t RT_BITMAP = 2;
constexpr uint16_t RT_ICON = 3;
constexpr uint16_t RT_RCDATA = 10;
constexpr uint16_t RT_GROUP_CURSOR = 12;
constexpr uint16_t RT_GROUP_ICON = 14;

// Single-byte text in the Windows code page (1252), as NE names and the library
// names resource store it.
QString DecodeWindows1252(const QByteArray& bytes);

// A resource type or name: either a 16-bit number or a text. Names compare without
// regard to case, as the Windows resource functions compare them.
class TResId {
public:
    TResId() = default;
    static TResId Number(uint16_t value);
    static TResId Name(const QString& value);
    // "#" followed by decimal digits is the numbered resource, any other text a name;
    // "#" followed by anything that is not a number in 0..65535 gives nothing.
    static std::optional<TResId> FromText(const QString& text);

    bool IsNumber() const { return FIsNumber; }
    uint16_t GetNumber() const { return FNumber; }
    const QString& GetName() const { return FName; }
    // "#" and the decimal number for a numbered resource, the name itself otherwise.
    QString ToText() const;

    bool operator==(const TResId& other) const;

private:
    bool FIsNumber = true;
    uint16_t FNumber = 0;
    QString FName;
};

// Where a resource's bytes lie in the file; both were checked against the file.
struct TResourceData {
    uint64_t Offset = 0;
    uint32_t Size = 0;
};

struct TResourceLanguage {
    uint16_t Language = 0;
    TResourceData Data;
};

struct TResourceName {
    TResId Name;
    std::vector<TResourceLanguage> Languages;
};

struct TResourceType {
    TResId Type;
    std::vector<TResourceName> Names;
};

// Resources of a 32- or 64-bit Windows executable (PE) or of a 16-bit one (NE),
// read as data: nothing of the file is loaded or run. Every offset, length, count
// and name is checked against the file before it is read; the directory is walked
// to the depth of type, name and language only, and no directory is read twice,
// so a hostile file costs at most a pass over its own bytes. NE resources have no
// language: they are listed with language 0. Reading keeps a block cache, so one
// reader serves one thread at a time.
class TPEResourceReader {
public:
    enum TExeFormat { efNone, efPE32, efPE64, efNE };

    TPEResourceReader();
    ~TPEResourceReader();
    TPEResourceReader(const TPEResourceReader&) = delete;
    TPEResourceReader& operator=(const TPEResourceReader&) = delete;

    // True when the file is a PE or NE executable; its resources are then listed,
    // skipping any part of the directory that is damaged. The file stays open for
    // reading resource data until Close or destruction; only the parts that are
    // needed are read.
    bool Open(const QString& fileName);
    bool OpenData(const QByteArray& data);
    void Close();

    TExeFormat GetFormat() const { return FFormat; }
    bool IsOpen() const { return FFormat != efNone; }

    // The whole directory, in the file's order.
    const std::vector<TResourceType>& GetTypes() const { return FTypes; }
    const TResourceType* FindType(const TResId& type) const;
    std::vector<TResId> GetNames(const TResId& type) const;
    std::vector<uint16_t> GetLanguages(const TResId& type, const TResId& name) const;

    // With a language, only that language matches; without one, the first language
    // the name's directory lists.
    std::optional<TResourceData> Find(const TResId& type, const TResId& name,
                                      std::optional<uint16_t> language = std::nullopt) const;
    std::optional<QByteArray> ReadData(const TResourceData& data) const;
    std::optional<QByteArray> Load(const TResId& type, const TResId& name,
                                   std::optional<uint16_t> language = std::nullopt) const;

    // NE only: the length-prefixed strings that follow the type records of the
    // resource table, up to the first empty one.
    const std::vector<QByteArray>& GetNEResourceStrings() const { return FNEStrings; }

    // Limits that keep a hostile directory from costing more than a real one would.
    static constexpr uint32_t MaxEntries = 1u << 22;
    static constexpr uint32_t MaxNameChars = 1u << 22;
    static constexpr int MaxNEAlignShift = 16;

private:
    class TSource;

    bool Parse();
    bool ParsePE(uint32_t headerOffset);
    bool ParseNE(uint32_t headerOffset);
    void Reset();

    std::unique_ptr<TSource> FSource;
    TExeFormat FFormat = efNone;
    std::vector<TResourceType> FTypes;
    std::vector<QByteArray> FNEStrings;
};

} // namespace velto
