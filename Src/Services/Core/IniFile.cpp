/*
 * Turns INI text into a list of sections, each with a list of entries, and turns that image back
 * into text. Beside each list stands a hash from the case-folded name to the position in the list:
 * look-ups go through the hash, while saving and listing walk the list to keep the order. Typed
 * readers go through Value and typed writers through WriteString, so the rules for missing and
 * unacceptable names sit in one place. Positions shift when something is erased, so the hash must
 * be rebuilt after it.
 */
#include "Services/Core/IniFile.h"
#include "Platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto {

namespace {

// Index keys and the names compared with them must all pass through here, or a stored name would
// be missed.
QString Folded(const QString& name)
{
    return name.toCaseFolded();
}

// The pair CR LF goes first so that it becomes one space, not two: "a\r\nb" gives "a b".
QString OneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

// The result of the load is dropped: the name is stored before the file is opened, so UpdateFile
// can create a file that was missing.
TIniFile::TIniFile(const QString& fileName)
{
    LoadFromFile(fileName);
}

bool TIniFile::LoadFromFile(const QString& fileName)
{
    Clear();
    FFileName = fileName;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > MaxFileSize)
        return false;
    // Asks for one byte more than the limit, so a file that grew after the size check is noticed
    // and refused instead of being cut off.
    const QByteArray data = file.read(MaxFileSize + 1);
    if (data.size() > MaxFileSize)
        return false;
    LoadFromData(data);
    return true;
}

// List and index go together, since old positions would point outside the emptied list. The file
// name stays.
void TIniFile::Clear()
{
    FSections.clear();
    FSectionIndex.clear();
}

void TIniFile::LoadFromData(const QByteArray& data)
{
    Load(data, nullptr);
}

// The name is folded once here for all comparisons. It is not trimmed, while names read from the
// data are, so a name with outer spaces matches nothing.
void TIniFile::LoadSectionFromData(const QByteArray& data, const QString& section)
{
    const QString folded = Folded(section);
    Load(data, &folded);
}

void TIniFile::Load(const QByteArray& data, const QString* onlySection)
{
    Clear();
    QByteArrayView bytes(data);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const QString text = QString::fromUtf8(bytes);

    // Null while lines are to be skipped: before the first section, and inside a section that is
    // not wanted. It points into FSections, which may move when a section is added, so it is set
    // anew at each such place.
    TSection* current = nullptr;
    qsizetype start = 0;
    // With start equal to the size one last empty line is read, which does nothing; start then
    // passes the size and ends the loop. Empty data takes the same way.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        // Trimming also removes the CR left before the LF, so both kinds of line end read alike.
        QStringView line = QStringView(text).sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A header without its closing bracket is ignored, and the keys after it still go to
            // the section before it.
            if (close < 0)
                continue;
            const QString name = line.sliced(1, close - 1).trimmed().toString();
            if (onlySection && Folded(name) != *onlySection) {
                current = nullptr;
                continue;
            }
            // A repeated header reopens the section met first, so the keys of both parts end up in
            // one section.
            current = FindSection(name);
            if (!current)
                current = &AddSection(name);
            continue;
        }
        // The first equals sign splits the line: "a=b=c" gives the key "a" and the value "b=c".
        const qsizetype equals = line.indexOf(u'=');
        if (!current || equals <= 0)
            continue;
        const QString key = line.first(equals).trimmed().toString();
        if (key.isEmpty())
            continue;
        // Of duplicate keys the first one wins. Add relies on this check, as it does not look for
        // an existing key.
        if (!current->Find(key))
            current->Add(key, line.sliced(equals + 1).trimmed().toString());
    }
}

// Writes from the lists alone, so comment lines and stray lines of a loaded file are not in the
// result.
QByteArray TIniFile::SaveToData() const
{
    QString text;
    for (const TSection& section : FSections) {
        text += QLatin1Char('[') + section.Name + QLatin1String("]\r\n");
        for (const TEntry& entry : section.Entries)
            text += entry.Key + QLatin1Char('=') + entry.Value + QLatin1String("\r\n");
        text += QLatin1String("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool TIniFile::SaveToFile(const QString& fileName) const
{
    if (fileName.isEmpty())
        return false;
    const QFileInfo info(fileName);
    // The temporary file is made in the target folder, so the folder must exist before the open;
    // mkpath also succeeds when it is already there.
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = SaveToData();
    // A short write, on a full disk for instance, must not replace the old file, so the temporary
    // one is given up.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

// The pointer leads into Entries and holds only until an entry is added or erased.
const TIniFile::TEntry* TIniFile::TSection::Find(const QString& key) const
{
    const auto it = Index.constFind(Folded(key));
    return it == Index.constEnd() ? nullptr : &Entries[it.value()];
}

TIniFile::TEntry* TIniFile::TSection::Find(const QString& key)
{
    return const_cast<TEntry*>(std::as_const(*this).Find(key));
}

// The key must not be present yet: a second one would take over the index while the old entry
// stayed in the list. The size is taken before the entry is appended, so the third entry gets
// position 2.
void TIniFile::TSection::Add(const QString& key, const QString& value)
{
    Index.insert(Folded(key), Entries.size());
    Entries.push_back({key, value});
}

// Needed after each erasure: with entry 1 of three gone, the entry at position 2 moves to 1 and
// its old index would be out of range.
void TIniFile::TSection::Reindex()
{
    Index.clear();
    for (size_t i = 0; i < Entries.size(); ++i)
        Index.insert(Folded(Entries[i].Key), i);
}

const TIniFile::TSection* TIniFile::FindSection(const QString& name) const
{
    const auto it = FSectionIndex.constFind(Folded(name));
    return it == FSectionIndex.constEnd() ? nullptr : &FSections[it.value()];
}

TIniFile::TSection* TIniFile::FindSection(const QString& name)
{
    return const_cast<TSection*>(std::as_const(*this).FindSection(name));
}

// The reference holds only until the next section is added or erased, as the vector may move its
// elements.
TIniFile::TSection& TIniFile::AddSection(const QString& name)
{
    FSectionIndex.insert(Folded(name), FSections.size());
    FSections.push_back({name, {}, {}});
    return FSections.back();
}

void TIniFile::ReindexSections()
{
    FSectionIndex.clear();
    for (size_t i = 0; i < FSections.size(); ++i)
        FSectionIndex.insert(Folded(FSections[i].Name), i);
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const TSection& section : FSections)
        names << section.Name;
    return names;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const TSection* found = FindSection(section))
        for (const TEntry& entry : found->Entries)
            keys << entry.Key;
    return keys;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return Value(section, key).has_value();
}

void TIniFile::EraseSection(const QString& section)
{
    const QString folded = Folded(section);
    FSections.erase(
        std::remove_if(FSections.begin(), FSections.end(), [&](const TSection& s) { return Folded(s.Name) == folded; }),
        FSections.end());
    ReindexSections();
}

// The section stays, even when its last key goes.
void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    TSection* found = FindSection(section);
    if (!found)
        return;
    const QString folded = Folded(key);
    auto& entries = found->Entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const TEntry& entry) { return Folded(entry.Key) == folded; }),
                  entries.end());
    found->Reindex();
}

// Tells a missing key from an empty value: "Key=" gives an empty string, so ReadString returns
// that and not its default.
std::optional<QString> TIniFile::Value(const QString& section, const QString& key) const
{
    if (const TSection* found = FindSection(section))
        if (const TEntry* entry = found->Find(key))
            return entry->Value;
    return std::nullopt;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return Value(section, key).value_or(defaultValue);
}

std::optional<int32_t> TIniFile::ParseInteger(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || trimmed.startsWith(QLatin1Char('$'))) {
        const QString digits = trimmed.mid(trimmed.startsWith(QLatin1Char('$')) ? 1 : 2);
        // A sign after the prefix is refused here, before the conversion can see it: the digits
        // are a bit pattern, not a signed number.
        if (digits.isEmpty() || digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
            return std::nullopt;
        const qulonglong pattern = digits.toULongLong(&ok, 16);
        // Parsing in 64 bits makes excess visible: "0x100000000" is 4294967296, one above the
        // largest 32-bit pattern, and is refused.
        if (!ok || pattern > std::numeric_limits<uint32_t>::max())
            return std::nullopt;
        // The top bit becomes the sign: "$FF" gives 255, but "0xFFFFFFFF" gives -1.
        return int32_t(uint32_t(pattern));
    }
    const qlonglong value = trimmed.toLongLong(&ok, 10);
    // Decimal text has no such wrap: "2147483648" is refused, though "0x80000000" is taken as
    // -2147483648.
    if (!ok || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(value);
}

std::optional<double> TIniFile::ParseFloat(const QString& text)
{
    QString normalised = text.trimmed();
    // "1,5" and "1.5" both give 1.5. Grouped digits fail: "1.234,5" becomes "1.234.5", which is no
    // number.
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    // The conversion accepts words such as "inf" and "nan", so a finite result is asked for
    // separately.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString TIniFile::FormatFloat(double value)
{
    // Fifteen significant digits, the precision of the general float text the
    // settings files have always held; QString::number ignores the locale.
    return QString::number(value, 'g', 15);
}

int32_t TIniFile::ReadInteger(const QString& section, const QString& key, int32_t defaultValue) const
{
    const std::optional<QString> text = Value(section, key);
    if (!text)
        return defaultValue;
    return ParseInteger(*text).value_or(defaultValue);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    const std::optional<QString> text = Value(section, key);
    if (!text)
        return defaultValue;
    const std::optional<int32_t> number = ParseInteger(*text);
    // Only integers count: "$0" is false, while "true" and "1.5" give the default.
    return number ? *number != 0 : defaultValue;
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double defaultValue) const
{
    const std::optional<QString> text = Value(section, key);
    if (!text)
        return defaultValue;
    return ParseFloat(*text).value_or(defaultValue);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString cleanKey = OneLine(key).trimmed();
    // Such a key would read back as a section line, a comment or another key.
    if (cleanKey.isEmpty() || cleanKey.contains(QLatin1Char('=')) || cleanKey.startsWith(QLatin1Char('[')) ||
        cleanKey.startsWith(QLatin1Char(';')))
        return;
    // Cleaned before the look-up, so the name takes the trimmed form that loading gives to section
    // names.
    const QString cleanSection = OneLine(section).trimmed();
    TSection* found = FindSection(cleanSection);
    if (!found)
        found = &AddSection(cleanSection);
    const QString cleanValue = OneLine(value);
    // An existing entry keeps its place and spelling: writing "NAME" over "Name" changes the value
    // only.
    if (TEntry* entry = found->Find(cleanKey))
        entry->Value = cleanValue;
    else
        found->Add(cleanKey, cleanValue);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int32_t value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, FormatFloat(value));
}

} // namespace velto
