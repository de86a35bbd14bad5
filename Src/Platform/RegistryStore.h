#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velto {

// Our stand-in for the registry: keys and string values kept in one text file.
//
// The file is UTF-8 without byte-order mark:
//
//     Velto Registry 1
//
//     [HKEY_CURRENT_USER\Software\Classes\.vel]
//     @="Shellpane.velfile"
//     "Name"="text with \" and \\ and \n escaped"
//
// A key line names the full path below its root, components separated by "\"; "@"
// is the key's unnamed (default) value. Key and value names compare without regard
// to case and keep the spelling they were created with. A key exists while a key
// line names it or a key below it.
//
// The per-user store lives in the user's configuration folder, readable by the user
// alone; the per-machine store in the first folder of $XDG_CONFIG_DIRS. Every change
// is written at once through a temporary file and a rename, so a failed write keeps
// the old file and the store's old contents. A file that does not parse reads as
// empty and is left as it is until a value is set.
class TRegistryStore {
public:
    static constexpr const char* Header = "Velto Registry 1";
    static constexpr const char* StoreFileName = "registry.reg";
    // Larger files are no store of ours.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    enum class TScope { User, Machine };

    // $XDG_CONFIG_HOME/velto/registry.reg (default ~/.config).
    static QString UserStoreFile();
    // <first folder of $XDG_CONFIG_DIRS>/velto/registry.reg (default /etc/xdg).
    static QString MachineStoreFile();

    // Reads the store of that scope.
    explicit TRegistryStore(TScope Scope = TScope::User);
    // Reads the store file at FileName; Scope decides the mode of the file it writes
    // (0600 per user, 0644 per machine).
    TRegistryStore(const QString& FileName, TScope Scope);

    QString FileName() const { return FFileName; }
    // False when the file existed but could not be read or parsed.
    bool Parsed() const { return FParsed; }

    bool KeyExists(const QString& Key) const;
    // The value, or none when the key or the value is missing. An empty name is the
    // key's default value.
    std::optional<QString> ReadValue(const QString& Key, const QString& Name) const;
    // The names of the keys directly below Key, and the value names of Key.
    QStringList GetKeyNames(const QString& Key) const;
    QStringList GetValueNames(const QString& Key) const;

    // Each change is saved at once; false (nothing changed) when the file cannot be
    // written or a name holds a control character.
    bool CreateKey(const QString& Key);
    bool WriteValue(const QString& Key, const QString& Name, const QString& Data);
    // True when the value is gone afterwards (also when it never existed).
    bool DeleteValue(const QString& Key, const QString& Name);
    // Deletes the key with everything below it; true when it is gone afterwards.
    bool DeleteKey(const QString& Key);

    // The file's text for these keys, and the parser of it; exposed for tests.
    struct TValue {
        QString Name;
        QString Data;
    };
    struct TKey {
        QString Path;
        std::vector<TValue> Values;
    };
    static QByteArray Serialize(const std::vector<TKey>& Keys);
    static std::optional<std::vector<TKey>> Parse(const QByteArray& Text);

private:
    QString FFileName;
    TScope FScope;
    bool FParsed = true;
    std::vector<TKey> FKeys;

    static std::optional<QString> NormalizeKey(const QString& Key);
    int IndexOf(const QString& Path) const;
    bool Save(const std::vector<TKey>& Keys);
};

} // namespace velto
