/*
 * Loads a small text store of keys and string values into a vector, answers lookups and edits from
 * memory, and writes the whole text back on request. Open must come first: it fixes the scope and
 * file name that Save uses later and replaces whatever was held. Lookups normalize the key and
 * scan linearly, ignoring case, while the stored spelling is kept. Edits only touch memory and
 * raise FChanged, without which Save leaves the disk alone. The file and its folder are checked
 * for ownership and mode both on reading and again before writing.
 */
#include "RegistryFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {

constexpr const char* Header = "Velto Registry 1";
constexpr qint64 MaxStoreSize = 16 * 1024 * 1024;

QString ConfigFolder(const char* variable, const QString& fallback, bool firstOfList)
{
    QString value = qEnvironmentVariable(variable);
    // Empty entries are skipped, so ":/a:/b" gives "/a"; an empty list gives an empty string and
    // thus the fallback.
    if (firstOfList)
        value = value.split(':', Qt::SkipEmptyParts).value(0);
    return value.isEmpty() || !QDir::isAbsolutePath(value) ? fallback : value;
}

// A path that others may replace or that another user owns is not trusted. A missing
// path is fine: it will be made by us.
bool Trusted(const QString& path)
{
    struct stat info {};
    // lstat looks at a link itself instead of its target, which the link test below needs. Only
    // ENOENT counts as missing; a path that cannot be examined for another reason is refused.
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT;
    if (S_ISLNK(info.st_mode))
        return false;
    // Mode 0755 passes, while 0775 fails on its group write bit.
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && (info.st_uid == geteuid() || info.st_uid == 0);
}

QByteArray Quote(const QString& text)
{
    QByteArray result = "\"";
    // Working on UTF-8 bytes is enough: every byte of a multi-byte character is 0x80 or above, so
    // none can be taken for a quote, a backslash or a newline.
    for (char c : text.toUtf8()) {
        // Open splits the file at newlines before it looks at quotes, so a raw newline in a value
        // would break its line in two.
        if (c == '\n') {
            result += "\\n";
            continue;
        }
        if (c == '\\' || c == '"')
            result += '\\';
        result += c;
    }
    return result + '"';
}

// Reads one quoted string starting at pos and leaves pos just past the closing quote, so calls can
// be chained: in "a"="b" the name ends with pos 3 at the equals sign, and the data read from 4
// ends at 7, the line's size. None for a missing quote, an unknown escape or an unfinished string.
std::optional<QString> Unquote(const QByteArray& line, qsizetype& pos)
{
    if (pos >= line.size() || line[pos] != '"')
        return std::nullopt;
    QByteArray bytes;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            ++pos;
            return QString::fromUtf8(bytes);
        }
        if (c != '\\') {
            bytes += c;
            continue;
        }
        if (++pos >= line.size())
            return std::nullopt;
        const char escaped = line[pos];
        if (escaped == 'n')
            bytes += '\n';
        else if (escaped == '\\' || escaped == '"')
            bytes += escaped;
        else
            return std::nullopt;
    }
    return std::nullopt;
}

QString Normalize(const QString& key)
{
    return key.split('\\', Qt::SkipEmptyParts).join('\\');
}

} // namespace

QString TRegistryFile::StoreFile(TScope Scope)
{
    const QString folder = Scope == TScope::User ? ConfigFolder("XDG_CONFIG_HOME", QDir::homePath() + "/.config", false)
                                                 : ConfigFolder("XDG_CONFIG_DIRS", "/etc/xdg", true);
    return folder + "/velto/registry.reg";
}

bool TRegistryFile::Open(TScope Scope)
{
    FScope = Scope;
    FFileName = StoreFile(Scope);
    FKeys.clear();
    FChanged = false;
    if (!Trusted(QFileInfo(FFileName).absolutePath()) || !Trusted(FFileName))
        return false;
    QFile file(FFileName);
    // A store that does not exist yet is a valid empty one. A file that exists but is blank fails
    // instead, because no header is seen.
    if (!file.exists())
        return true;
    if (file.size() > MaxStoreSize || !file.open(QIODevice::ReadOnly))
        return false;
    bool headerSeen = false;
    for (QByteArray line : file.readAll().split('\n')) {
        // Accepts files with CRLF line ends; the header and value checks below compare up to the
        // exact end of the line.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (!headerSeen) {
            if (line != Header)
                return false;
            headerSeen = true;
        } else if (line.startsWith('[') && line.endsWith(']')) {
            const QString path = Normalize(QString::fromUtf8(line.mid(1, line.size() - 2)));
            if (path.isEmpty())
                return false;
            // A path listed twice gives two entries; Find answers with the first, DeleteKey
            // removes both.
            FKeys.push_back({path, {}});
        } else {
            if (FKeys.empty())
                return false;
            // The sign @ stands for the value with the empty name, so name starts as an empty
            // string rather than none.
            qsizetype pos = line.startsWith('@') ? 1 : 0;
            std::optional<QString> name = QString();
            if (pos == 0)
                name = Unquote(line, pos);
            if (!name || pos >= line.size() || line[pos] != '=')
                return false;
            ++pos;
            const auto data = Unquote(line, pos);
            // Text after the closing quote makes the whole store damaged.
            if (!data || pos != line.size())
                return false;
            FKeys.back().Values.push_back({*name, *data});
        }
    }
    return headerSeen;
}

// The pointer leads into FKeys and is valid only until a key is added or erased.
TRegistryFile::TKey* TRegistryFile::Find(const QString& Key)
{
    const QString path = Normalize(Key);
    for (TKey& key : FKeys)
        if (key.Path.compare(path, Qt::CaseInsensitive) == 0)
            return &key;
    return nullptr;
}

const TRegistryFile::TKey* TRegistryFile::Find(const QString& Key) const
{
    // The shared search changes nothing, and the result becomes const again on return.
    return const_cast<TRegistryFile*>(this)->Find(Key);
}

bool TRegistryFile::HasSubKeys(const QString& Key) const
{
    // The closing separator keeps A\BC from counting as a key below A\B.
    const QString prefix = Normalize(Key) + '\\';
    return std::any_of(FKeys.begin(), FKeys.end(),
                       [&](const TKey& key) { return key.Path.startsWith(prefix, Qt::CaseInsensitive); });
}

std::optional<QString> TRegistryFile::ReadValue(const QString& Key, const QString& Name) const
{
    if (const TKey* key = Find(Key))
        for (const TValue& value : key->Values)
            if (value.Name.compare(Name, Qt::CaseInsensitive) == 0)
                return value.Data;
    return std::nullopt;
}

// A key can exist without an entry of its own: with only A\B\C stored, A\B exists too.
bool TRegistryFile::KeyExists(const QString& Key) const
{
    return Find(Key) || HasSubKeys(Key);
}

bool TRegistryFile::HasContent(const QString& Key) const
{
    const TKey* key = Find(Key);
    return (key && !key->Values.empty()) || HasSubKeys(Key);
}

QStringList TRegistryFile::ValueNames(const QString& Key) const
{
    QStringList names;
    if (const TKey* key = Find(Key))
        for (const TValue& value : key->Values)
            names += value.Name;
    return names;
}

void TRegistryFile::WriteValue(const QString& Key, const QString& Name, const QString& Data)
{
    TKey* key = Find(Key);
    if (!key) {
        FKeys.push_back({Normalize(Key), {}});
        // A new key has no values, so the loop finds nothing and the code after it adds the value
        // and marks the change.
        key = &FKeys.back();
    }
    for (TValue& value : key->Values) {
        if (value.Name.compare(Name, Qt::CaseInsensitive) == 0) {
            // Writing equal data does not mark a change, but a mark set earlier stays. The name
            // keeps its first spelling.
            FChanged = FChanged || value.Data != Data;
            value.Data = Data;
            return;
        }
    }
    key->Values.push_back({Name, Data});
    FChanged = true;
}

// A key that loses its last value stays in FKeys and is still saved as a bare section.
void TRegistryFile::DeleteValue(const QString& Key, const QString& Name)
{
    TKey* key = Find(Key);
    if (!key)
        return;
    const auto end = std::remove_if(key->Values.begin(), key->Values.end(), [&](const TValue& value) {
        return value.Name.compare(Name, Qt::CaseInsensitive) == 0;
    });
    // Must run before the erase, which invalidates this iterator.
    FChanged = FChanged || end != key->Values.end();
    key->Values.erase(end, key->Values.end());
}

void TRegistryFile::DeleteKey(const QString& Key, bool WithSubKeys)
{
    if (!WithSubKeys && HasSubKeys(Key))
        return;
    const QString path = Normalize(Key);
    const QString prefix = path + '\\';
    const auto end = std::remove_if(FKeys.begin(), FKeys.end(), [&](const TKey& key) {
        // Without WithSubKeys this point is reached only when no path has the prefix, so just the
        // key itself goes.
        return key.Path.compare(path, Qt::CaseInsensitive) == 0 || key.Path.startsWith(prefix, Qt::CaseInsensitive);
    });
    FChanged = FChanged || end != FKeys.end();
    FKeys.erase(end, FKeys.end());
}

bool TRegistryFile::Save()
{
    if (!FChanged)
        return true;
    const bool user = FScope == TScope::User;
    const QString folder = QFileInfo(FFileName).absolutePath();
    // The checks are repeated because the disk may have changed since Open; the folder is made
    // first so that its real owner and mode are examined.
    if (!QDir().mkpath(folder) || !Trusted(folder) || !Trusted(FFileName))
        return false;
    if (user)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QByteArray text = QByteArray(Header) + '\n';
    for (const TKey& key : FKeys) {
        text += "\n[" + key.Path.toUtf8() + "]\n";
        for (const TValue& value : key.Values)
            text += (value.Name.isEmpty() ? QByteArray("@") : Quote(value.Name)) + '=' + Quote(value.Data) + '\n';
    }
    QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!user)
        mode |= QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The mode is set before any text is written, so the contents never sit in the temporary file
    // under wider permissions. Until the commit the old store stays in place.
    QSaveFile file(FFileName);
    // The flush reports a short write that the commit alone would not.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(mode) || file.write(text) != text.size() ||
        !file.flush()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    // Cleared only after the commit, so a failed Save can be tried again.
    FChanged = false;
    return true;
}

} // namespace velto
