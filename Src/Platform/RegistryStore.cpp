/*
 * Keeps keys and values in memory as a flat list of full paths and mirrors that list to a text
 * file. The constructor reads the file once through Parse; lookups then work on FKeys without
 * touching the file. A change is made on a copy of the list and handed to Save, which writes the
 * text from Serialize and takes the copy over once the write has succeeded. Paths from callers and
 * from the file pass through NormalizeKey, so comparing them has to allow for case alone.
 */
#include "Platform/RegistryStore.h"
#include "Platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace velto {

namespace {

// Key paths stand unescaped on their line in the file, so a line break in one would end the line
// early; NormalizeKey and WriteValue refuse such text through this test. Codes from 0x80 up pass.
bool HasControl(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// Works on the UTF-8 bytes: those of multi-byte characters are 0x80 or above, so none is mistaken
// for a quote, backslash or line feed. A line feed must be escaped because Parse splits the text
// at line feeds before it looks at quotes; other control characters are written as they are.
QByteArray Quote(const QString& text)
{
    QByteArray result = "\"";
    for (char c : text.toUtf8()) {
        if (c == '\\' || c == '"')
            result += '\\';
        if (c == '\n')
            result += "\\n";
        else
            result += c;
    }
    return result + '"';
}

// Reads a quoted string starting at pos (the opening quote); pos ends after the
// closing quote. None for a bad escape or a missing closing quote.
std::optional<QString> Unquote(const QByteArray& line, qsizetype& pos)
{
    if (pos >= line.size() || line[pos] != '"')
        return std::nullopt;
    QByteArray bytes;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            const QString text = QString::fromUtf8(bytes);
            // fromUtf8 puts replacement characters in place of invalid bytes, so text that does
            // not encode back to the same bytes is refused instead of being stored altered.
            if (text.toUtf8() != bytes)
                return std::nullopt;
            return text;
        }
        if (c == '\\') {
            if (++pos >= line.size())
                return std::nullopt;
            const char escaped = line[pos];
            if (escaped == 'n')
                bytes += '\n';
            else if (escaped == '\\' || escaped == '"')
                bytes += escaped;
            else
                return std::nullopt;
        } else {
            bytes += c;
        }
    }
    return std::nullopt;
}

// An unset, empty or relative setting gives the fallback. Of a list, the first non-empty entry
// alone counts: "rel:/opt/xdg" gives the fallback because "rel" is relative, and the second entry
// is not tried.
QString ConfigFolder(const char* variable, const QString& fallback, bool firstOfList)
{
    QString value = qEnvironmentVariable(variable);
    if (firstOfList)
        value = value.split(':', Qt::SkipEmptyParts).value(0);
    if (value.isEmpty() || !QDir::isAbsolutePath(value))
        value = fallback;
    return value;
}

} // namespace

QString TRegistryStore::UserStoreFile()
{
    return ConfigFolder("XDG_CONFIG_HOME", QDir::homePath() + "/.config", false) + "/velto/" + StoreFileName;
}

QString TRegistryStore::MachineStoreFile()
{
    return ConfigFolder("XDG_CONFIG_DIRS", "/etc/xdg", true) + "/velto/" + StoreFileName;
}

TRegistryStore::TRegistryStore(TScope Scope)
    : TRegistryStore(Scope == TScope::User ? UserStoreFile() : MachineStoreFile(), Scope)
{
}

TRegistryStore::TRegistryStore(const QString& FileName, TScope Scope) : FFileName(FileName), FScope(Scope)
{
    QFile file(FFileName);
    // A missing file is an empty store and counts as parsed.
    if (!file.exists())
        return;
    if (file.size() > MaxFileSize || !file.open(QIODevice::ReadOnly)) {
        FParsed = false;
        return;
    }
    // The read is bounded as well, so a file that grows after the size check cannot fill the
    // memory.
    auto keys = Parse(file.read(MaxFileSize + 1));
    if (keys)
        FKeys = std::move(*keys);
    else
        FParsed = false;
}

std::optional<QString> TRegistryStore::NormalizeKey(const QString& Key)
{
    if (HasControl(Key))
        return std::nullopt;
    // Leading, trailing and doubled separators drop out: "\Software\\Velto\" becomes
    // "Software\Velto". The spelling is kept, so callers must compare without regard to case.
    const QStringList parts = Key.split('\\', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join('\\');
}

// Path must be normalized already. The index also fits a fresh copy of FKeys, which is how
// WriteValue and DeleteValue use it.
int TRegistryStore::IndexOf(const QString& Path) const
{
    for (size_t i = 0; i < FKeys.size(); ++i)
        if (FKeys[i].Path.compare(Path, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool TRegistryStore::KeyExists(const QString& Key) const
{
    const auto path = NormalizeKey(Key);
    if (!path)
        return false;
    // The separator at the end keeps siblings out: "Soft\" is no prefix of "Software\Velto".
    const QString prefix = *path + '\\';
    for (const TKey& key : FKeys)
        if (key.Path.compare(*path, Qt::CaseInsensitive) == 0 || key.Path.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<QString> TRegistryStore::ReadValue(const QString& Key, const QString& Name) const
{
    const auto path = NormalizeKey(Key);
    const int index = path ? IndexOf(*path) : -1;
    if (index < 0)
        return std::nullopt;
    for (const TValue& value : FKeys[size_t(index)].Values)
        if (value.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return value.Data;
    return std::nullopt;
}

QStringList TRegistryStore::GetKeyNames(const QString& Key) const
{
    QStringList names;
    const auto path = NormalizeKey(Key);
    if (!path)
        return names;
    const QString prefix = *path + '\\';
    for (const TKey& key : FKeys) {
        if (!key.Path.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // Takes the first component after the prefix, so a deeper key also yields its parent:
        // below "A", the path "A\B\C" gives "B" even if no line names "A\B". Several paths can
        // give the same name; the first spelling met is kept.
        const QString name = key.Path.mid(prefix.size()).section('\\', 0, 0);
        if (!names.contains(name, Qt::CaseInsensitive))
            names += name;
    }
    return names;
}

QStringList TRegistryStore::GetValueNames(const QString& Key) const
{
    QStringList names;
    const auto path = NormalizeKey(Key);
    const int index = path ? IndexOf(*path) : -1;
    if (index >= 0)
        for (const TValue& value : FKeys[size_t(index)].Values)
            names += value.Name;
    return names;
}

bool TRegistryStore::CreateKey(const QString& Key)
{
    const auto path = NormalizeKey(Key);
    if (!path)
        return false;
    if (IndexOf(*path) >= 0)
        return true;
    // Changing a copy leaves FKeys as it was if Save fails.
    std::vector<TKey> keys = FKeys;
    keys.push_back({*path, {}});
    return Save(keys);
}

bool TRegistryStore::WriteValue(const QString& Key, const QString& Name, const QString& Data)
{
    const auto path = NormalizeKey(Key);
    if (!path || HasControl(Name))
        return false;
    std::vector<TKey> keys = FKeys;
    int index = IndexOf(*path);
    if (index < 0) {
        keys.push_back({*path, {}});
        index = int(keys.size()) - 1;
    }
    auto& values = keys[size_t(index)].Values;
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const TValue& value) { return value.Name.compare(Name, Qt::CaseInsensitive) == 0; });
    // Equal data needs no write while the file is there. If the file has been deleted since it was
    // loaded, Save writes it again from memory.
    if (it == values.end())
        values.push_back({Name, Data});
    else if (it->Data == Data && FParsed && QFile::exists(FFileName))
        return true;
    else
        it->Data = Data;
    return Save(keys);
}

bool TRegistryStore::DeleteValue(const QString& Key, const QString& Name)
{
    const auto path = NormalizeKey(Key);
    const int index = path ? IndexOf(*path) : -1;
    if (index < 0)
        return true;
    std::vector<TKey> keys = FKeys;
    auto& values = keys[size_t(index)].Values;
    const auto end = std::remove_if(values.begin(), values.end(), [&](const TValue& value) {
        return value.Name.compare(Name, Qt::CaseInsensitive) == 0;
    });
    // Nothing matched, so the file is not rewritten; this also leaves a file that did not parse
    // untouched.
    if (end == values.end())
        return true;
    values.erase(end, values.end());
    return Save(keys);
}

bool TRegistryStore::DeleteKey(const QString& Key)
{
    const auto path = NormalizeKey(Key);
    if (!path)
        return false;
    const QString prefix = *path + '\\';
    std::vector<TKey> keys;
    for (const TKey& key : FKeys)
        if (key.Path.compare(*path, Qt::CaseInsensitive) != 0 && !key.Path.startsWith(prefix, Qt::CaseInsensitive))
            keys.push_back(key);
    // An unchanged count means that neither the key nor one below it was listed, so there is
    // nothing to write.
    if (keys.size() == FKeys.size())
        return true;
    return Save(keys);
}

QByteArray TRegistryStore::Serialize(const std::vector<TKey>& Keys)
{
    QByteArray text = QByteArray(Header) + '\n';
    for (const TKey& key : Keys) {
        text += "\n[" + key.Path.toUtf8() + "]\n";
        // The unnamed value must be written as "@", because Parse refuses an empty quoted name.
        for (const TValue& value : key.Values)
            text += (value.Name.isEmpty() ? QByteArray("@") : Quote(value.Name)) + '=' + Quote(value.Data) + '\n';
    }
    return text;
}

// One bad line rejects the whole text; no partial list is returned. The header must be the first
// line that is not blank, and a value belongs to the key line last seen above it.
std::optional<std::vector<TRegistryStore::TKey>> TRegistryStore::Parse(const QByteArray& Text)
{
    std::vector<TKey> keys;
    bool headerSeen = false;
    for (QByteArray line : Text.split('\n')) {
        // Accepts CRLF line ends. A carriage return inside quoted data is not affected, because
        // the closing quote follows it.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (!headerSeen) {
            if (line != Header)
                return std::nullopt;
            headerSeen = true;
            continue;
        }
        if (line.startsWith('[')) {
            // The last character alone has to be the bracket, so a path may contain one: "[a]b]"
            // names the key "a]b".
            if (!line.endsWith(']'))
                return std::nullopt;
            const QByteArray pathBytes = line.mid(1, line.size() - 2);
            const QString text = QString::fromUtf8(pathBytes);
            const auto path = NormalizeKey(text);
            if (text.toUtf8() != pathBytes || !path)
                return std::nullopt;
            keys.push_back({*path, {}});
            continue;
        }
        if (keys.empty())
            return std::nullopt;
        qsizetype pos = 0;
        QString name;
        if (line.startsWith('@')) {
            pos = 1;
        } else {
            const auto quoted = Unquote(line, pos);
            if (!quoted || quoted->isEmpty())
                return std::nullopt;
            name = *quoted;
        }
        if (pos >= line.size() || line[pos] != '=')
            return std::nullopt;
        ++pos;
        const auto data = Unquote(line, pos);
        // Text after the closing quote, even a space, makes the line invalid.
        if (!data || pos != line.size())
            return std::nullopt;
        keys.back().Values.push_back({name, *data});
    }
    // Reached by an empty or blank text, which is therefore not a valid store.
    if (!headerSeen)
        return std::nullopt;
    return keys;
}

bool TRegistryStore::Save(const std::vector<TKey>& Keys)
{
    const bool user = FScope == TScope::User;
    const QString folder = QFileInfo(FFileName).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    // A per-user store narrows its folder to the owner before the file is written; the machine
    // folder keeps its mode so that other users can reach the file.
    if (user)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!user)
        mode |= QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!WriteFileAtomically(FFileName, Serialize(Keys), mode))
        return false;
    // The file holds these keys from here on, so memory may follow, and a store that had failed to
    // parse counts as parsed again.
    FKeys = Keys;
    FParsed = true;
    return true;
}

} // namespace velto
