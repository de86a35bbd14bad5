#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace velto {

// An INI file as Windows' profile functions keep it ("Desktop.ini", "autorun.inf"): the
// file's encoding (UTF-16LE with its byte-order mark, or Windows-1252), its line ends,
// comments, unknown lines, sections and key order all stay as they were; a key is
// changed or deleted in its own line, a new key goes after the last one of its section,
// a new section at the end. Section and key names compare without regard to case, as
// Windows compares them.
class TProfileFile {
public:
    // Larger files are not read: no folder or drive settings file comes near it.
    static constexpr qint64 MaxFileSize = 1024 * 1024;
    enum class TEncoding { Windows1252, Utf16Le };

    // Reads FileName. A missing file gives an empty profile (true); false, with the
    // profile empty, for something that is not a regular file (a link, a folder, a pipe),
    // a file larger than MaxFileSize, or one that cannot be read.
    bool Load(const QString& FileName);
    void LoadFromData(const QByteArray& Data);
    QByteArray SaveToData() const;
    // Through a temporary file in the same folder and a rename; the old file stays on
    // failure.
    bool Save(const QString& FileName) const;

    QString ReadString(const QString& Section, const QString& Key, const QString& Default = {}) const;
    void WriteString(const QString& Section, const QString& Key, const QString& Value);
    void DeleteKey(const QString& Section, const QString& Key);
    bool SectionExists(const QString& Section) const;
    // The keys of a section in file order.
    QStringList Keys(const QString& Section) const;
    void EraseSection(const QString& Section);
    // Whether the file holds no section.
    bool IsEmpty() const;

    TEncoding Encoding() const { return FEncoding; }
    void SetEncoding(TEncoding Value) { FEncoding = Value; }

private:
    // The line index of a section's header, -1 when it has none.
    int SectionLine(const QString& Section) const;
    // The first line after a section's last line.
    int SectionEnd(int Header) const;
    int KeyLine(const QString& Section, const QString& Key) const;
    // Inserts a line before At with the file's line end; one added after a last line
    // that has no line end takes that place, and the old last line gets the file's end.
    void InsertLine(int At, const QString& Text);
    // Removes lines First to Last - 1; when they end the file, the line before them
    // takes the last one's end.
    void EraseLines(int First, int Last);

    struct TLine {
        QString Text;
        // The line's own end as read: "\r\n", "\n", or, on the last line only, "\r" or
        // nothing.
        QString End;
    };
    std::vector<TLine> FLines;
    TEncoding FEncoding = TEncoding::Windows1252;
    // The end new lines get: the first line's.
    QString FLineEnd = QStringLiteral("\r\n");
};

} // namespace velto
