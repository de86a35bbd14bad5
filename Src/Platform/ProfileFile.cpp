/*
 * Keeps an INI file as a list of lines, each with its text and its own line end, so that joining
 * them in order gives the text back. Loading fills the list, the encoding and the line end for new
 * lines. Lookups parse the line texts afresh each time, so edits have no index to keep in step. An
 * edit finds the section's header, takes the range up to the next header and changes, inserts or
 * erases lines there; a line index holds only until the next insertion or erasure.
 */
#include "Platform/ProfileFile.h"

#include "Platform/CodePage.h"
#include "Platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace velto {

namespace {

const QByteArray Utf16Bom("\xFF\xFE", 2);

// The name runs to the first closing bracket and what follows is ignored, so "[A] x" is the header
// of A. Name is left alone when the line is no header.
bool IsHeader(const QString& Line, QString* Name = nullptr)
{
    const QString text = Line.trimmed();
    if (!text.startsWith(QLatin1Char('[')))
        return false;
    const int close = text.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (Name)
        *Name = text.mid(1, close - 1).trimmed();
    return true;
}

// The key of a "key=value" line; empty for comments and other lines.
QString KeyOf(const QString& Line)
{
    const QString text = Line.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')))
        return {};
    const int equals = text.indexOf(QLatin1Char('='));
    // An equals sign in first place gives no key, so "=x" counts as one of the other lines.
    return equals > 0 ? text.left(equals).trimmed() : QString();
}

bool Same(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

bool TProfileFile::Load(const QString& FileName)
{
    // Reset before any check, so that an early return leaves the defaults and not the previous
    // file's lines.
    FLines.clear();
    FEncoding = TEncoding::Windows1252;
    FLineEnd = QStringLiteral("\r\n");
    struct stat info {};
    // lstat does not follow links, so a link is seen as itself and fails the regular file test
    // below.
    if (::lstat(QFile::encodeName(FileName).constData(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISREG(info.st_mode) || info.st_size > MaxFileSize)
        return false;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte over the limit is asked for, so a file that grew after the size check is still
    // noticed.
    const QByteArray data = file.read(MaxFileSize + 1);
    if (data.size() > MaxFileSize || file.error() != QFileDevice::NoError)
        return false;
    LoadFromData(data);
    return true;
}

void TProfileFile::LoadFromData(const QByteArray& Data)
{
    FLines.clear();
    QString text;
    if (Data.startsWith(Utf16Bom)) {
        FEncoding = TEncoding::Utf16Le;
        // The code units as they are: a second byte-order mark or a lone surrogate in the
        // text is kept, not taken as a mark or replaced.
        const QByteArray body = Data.mid(2);
        // Halving the size drops an odd last byte: 5 bytes give 2 characters.
        text = QString(reinterpret_cast<const QChar*>(body.constData()), body.size() / 2);
    } else {
        FEncoding = TEncoding::Windows1252;
        text = TCodePage::FromWindows1252(Data);
    }
    // The first line's end is the file's.
    const int lf = text.indexOf(QLatin1Char('\n'));
    // Testing lf > 0 keeps the look back inside the text when it starts with a newline. Text
    // without any newline gets "\r\n".
    FLineEnd = lf > 0 && text[lf - 1] == QLatin1Char('\r') ? QStringLiteral("\r\n")
               : lf >= 0                                   ? QStringLiteral("\n")
                                                           : QStringLiteral("\r\n");
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype stop = newline < 0 ? text.size() : newline;
        // "a=1\r\nb=2" becomes "a=1" with "\r\n" and "b=2" with no end. The stop > start test
        // keeps an empty line from looking at the character before it.
        const bool cr = stop > start && text[stop - 1] == QLatin1Char('\r');
        TLine line{text.mid(start, stop - start - (cr ? 1 : 0)), {}};
        if (newline >= 0)
            line.End = cr ? QStringLiteral("\r\n") : QStringLiteral("\n");
        else if (cr)
            line.End = QStringLiteral("\r");
        FLines.push_back(line);
        start = newline < 0 ? text.size() : newline + 1;
    }
}

QByteArray TProfileFile::SaveToData() const
{
    QString text;
    for (const TLine& line : FLines)
        text += line.Text + line.End;
    // The mark is put back because loading strips it. FEncoding alone decides the form, so
    // SetEncoding after a load changes what is saved.
    if (FEncoding == TEncoding::Utf16Le)
        return Utf16Bom +
               QByteArray(reinterpret_cast<const char*>(text.utf16()), qsizetype(text.size()) * qsizetype(2));
    return TCodePage::ToWindows1252(text);
}

bool TProfileFile::Save(const QString& FileName) const
{
    return WriteFileAtomically(FileName, SaveToData());
}

// The first match wins: of two sections with the same name, reads and edits reach only the upper
// one.
int TProfileFile::SectionLine(const QString& Section) const
{
    QString name;
    for (size_t i = 0; i < FLines.size(); ++i)
        if (IsHeader(FLines[i].Text, &name) && Same(name, Section))
            return int(i);
    return -1;
}

// Header must be a valid header index. Comments and blank lines before the next header count as
// part of this section.
int TProfileFile::SectionEnd(int Header) const
{
    int end = Header + 1;
    while (end < int(FLines.size()) && !IsHeader(FLines[size_t(end)].Text))
        ++end;
    return end;
}

int TProfileFile::KeyLine(const QString& Section, const QString& Key) const
{
    const int header = SectionLine(Section);
    if (header < 0)
        return -1;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (Same(KeyOf(FLines[size_t(i)].Text), Key))
            return i;
    return -1;
}

QString TProfileFile::ReadString(const QString& Section, const QString& Key, const QString& Default) const
{
    const int line = KeyLine(Section, Key);
    if (line < 0)
        return Default;
    const QString& text = FLines[size_t(line)].Text;
    // Only the first equals sign splits, so "a = b=c" reads as "b=c". A key with nothing after the
    // sign gives an empty string, not Default.
    return text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
}

void TProfileFile::WriteString(const QString& Section, const QString& Key, const QString& Value)
{
    const int line = KeyLine(Section, Key);
    if (line >= 0) {
        // The key keeps its own spelling and its line its end.
        QString& text = FLines[size_t(line)].Text;
        // Spaces around the key go: "  Foo = 1" set to 2 becomes "Foo=2".
        text = KeyOf(text) + QLatin1Char('=') + Value;
        return;
    }
    const int header = SectionLine(Section);
    if (header < 0) {
        // A new section ends the file with a line end.
        if (!FLines.empty() && !FLines.back().End.endsWith(QLatin1Char('\n')))
            FLines.back().End = FLineEnd;
        FLines.push_back({QLatin1Char('[') + Section + QLatin1Char(']'), FLineEnd});
        FLines.push_back({Key + QLatin1Char('=') + Value, FLineEnd});
        return;
    }
    // After the section's last line that is not blank.
    int at = SectionEnd(header);
    // With the header at 0, a key at 1, a blank line at 2 and the next header at 3, at moves from
    // 3 to 2, so the blank line still parts the sections. It never moves above the header.
    while (at > header + 1 && FLines[size_t(at - 1)].Text.trimmed().isEmpty())
        --at;
    InsertLine(at, Key + QLatin1Char('=') + Value);
}

void TProfileFile::InsertLine(int At, const QString& Text)
{
    TLine line{Text, FLineEnd};
    // Only the last line may lack a newline, or two lines would run together on saving. The ends
    // are swapped before the insertion, while back() is still the old last line.
    if (At == int(FLines.size()) && At > 0 && !FLines.back().End.endsWith(QLatin1Char('\n'))) {
        line.End = FLines.back().End;
        FLines.back().End = FLineEnd;
    }
    FLines.insert(FLines.begin() + At, line);
}

void TProfileFile::DeleteKey(const QString& Section, const QString& Key)
{
    const int line = KeyLine(Section, Key);
    if (line >= 0)
        EraseLines(line, line + 1);
}

void TProfileFile::EraseLines(int First, int Last)
{
    // The end is copied before the erasure destroys it. A file that had no final newline thus
    // still has none.
    if (Last == int(FLines.size()) && First > 0)
        FLines[size_t(First - 1)].End = FLines.back().End;
    FLines.erase(FLines.begin() + First, FLines.begin() + Last);
}

bool TProfileFile::SectionExists(const QString& Section) const
{
    return SectionLine(Section) >= 0;
}

// A key that occurs twice is listed twice, though ReadString gives only the first value.
QStringList TProfileFile::Keys(const QString& Section) const
{
    QStringList keys;
    const int header = SectionLine(Section);
    if (header < 0)
        return keys;
    const int end = SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const QString key = KeyOf(FLines[size_t(i)].Text);
        if (!key.isEmpty())
            keys.append(key);
    }
    return keys;
}

void TProfileFile::EraseSection(const QString& Section)
{
    const int header = SectionLine(Section);
    if (header >= 0)
        EraseLines(header, SectionEnd(header));
}

// Comments and keys above the first header do not count, so a profile can be empty here and still
// save text.
bool TProfileFile::IsEmpty() const
{
    for (const TLine& line : FLines)
        if (IsHeader(line.Text))
            return false;
    return true;
}

} // namespace velto
