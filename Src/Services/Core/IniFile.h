#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace velto {

// An INI file held in memory: sections and keys keep the order in which they were
// first met, and both are looked up without regard to case. The reader is tolerant
// (optional UTF-8 byte-order mark, CR LF or LF, comment lines, stray lines and
// duplicates ignored); the writer always writes UTF-8 with a byte-order mark and
// CR LF line ends, the form the settings, language, shortcut, link and folder files
// have on Windows.
class TIniFile {
public:
    // Files larger than this are not read: no settings or language file comes near it.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    TIniFile() = default;
    // Reads the file when it exists; a missing or unreadable file gives an empty image
    // that still writes to FileName.
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return FFileName; }
    // Changes where UpdateFile writes; the image in memory stays.
    void SetFileName(const QString& fileName) { FFileName = fileName; }

    // Replaces the image with the file's contents. False (and an empty image) when the
    // file is missing, unreadable or too large.
    bool LoadFromFile(const QString& fileName);
    void LoadFromData(const QByteArray& data);
    // The same with the one section named (any case) kept and the others skipped, for a
    // look at a few values of a large file.
    void LoadSectionFromData(const QByteArray& data, const QString& section);
    QByteArray SaveToData() const;
    // Writes through a temporary file in the target folder and renames it, creating
    // the folder when missing; on failure the old file is left as it was.
    bool SaveToFile(const QString& fileName) const;
    bool UpdateFile() const { return SaveToFile(FFileName); }

    QStringList ReadSections() const;
    // The keys of a section in file order.
    QStringList ReadSection(const QString& section) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);
    void Clear();

    std::optional<QString> Value(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Decimal, or hexadecimal with the prefix "0x" (or "$") taken as a 32-bit pattern;
    // anything else, or a decimal outside 32 bits, gives the default.
    int32_t ReadInteger(const QString& section, const QString& key, int32_t defaultValue) const;
    // Any non-zero number is True; text that is not a number gives the default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    // Accepts "." or "," as the decimal separator, whatever the locale.
    double ReadFloat(const QString& section, const QString& key, double defaultValue) const;

    // Line breaks in a value would split the line and are replaced by spaces.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int32_t value);
    void WriteBool(const QString& section, const QString& key, bool value);
    // Always with "." as the decimal separator.
    void WriteFloat(const QString& section, const QString& key, double value);

    static std::optional<int32_t> ParseInteger(const QString& text);
    static std::optional<double> ParseFloat(const QString& text);
    static QString FormatFloat(double value);

private:
    void Load(const QByteArray& data, const QString* onlySection);

    struct TEntry {
        QString Key;
        QString Value;
    };
    // Look-ups go through hashes of the case-folded names, so that reading a large or
    // hostile file stays linear.
    struct TSection {
        QString Name;
        std::vector<TEntry> Entries;
        QHash<QString, size_t> Index;

        const TEntry* Find(const QString& key) const;
        TEntry* Find(const QString& key);
        void Add(const QString& key, const QString& value);
        void Reindex();
    };

    const TSection* FindSection(const QString& name) const;
    TSection* FindSection(const QString& name);
    TSection& AddSection(const QString& name);
    void ReindexSections();

    QString FFileName;
    std::vector<TSection> FSections;
    QHash<QString, size_t> FSectionIndex;
};

} // namespace velto
