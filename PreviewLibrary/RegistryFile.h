#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velto {

// The registry stand-in's store file as this library writes it: the program's store
// format (a "Velto Registry 1" header line, "[ROOT\key]" lines and "@"/"name" string
// values with \\, \" and \n escaped), kept here on its own since the library links
// nothing of the program.
//
// Per user the store is $XDG_CONFIG_HOME/velto/registry.reg (mode 0600), per machine
// <first folder of $XDG_CONFIG_DIRS>/velto/registry.reg (mode 0644). A store file or
// folder that others can write, or that belongs to another user than the caller or
// root, is refused: a host would load the library that it names.
class TRegistryFile {
public:
    enum class TScope { User, Machine };

    static QString StoreFile(TScope Scope);

    // Reads the store of the scope; false when it is refused, unreadable or damaged.
    bool Open(TScope Scope);

    std::optional<QString> ReadValue(const QString& Key, const QString& Name) const;
    bool KeyExists(const QString& Key) const;
    // Whether the key has values or keys below it.
    bool HasContent(const QString& Key) const;
    QStringList ValueNames(const QString& Key) const;

    // Changes in memory; Save writes them.
    void WriteValue(const QString& Key, const QString& Name, const QString& Data);
    void DeleteValue(const QString& Key, const QString& Name);
    // Without WithSubKeys a key that has keys below it stays.
    void DeleteKey(const QString& Key, bool WithSubKeys);

    // Writes the store through a temporary file and a rename, when anything changed.
    bool Save();

private:
    struct TValue {
        QString Name;
        QString Data;
    };
    struct TKey {
        QString Path;
        std::vector<TValue> Values;
    };

    QString FFileName;
    TScope FScope = TScope::User;
    std::vector<TKey> FKeys;
    bool FChanged = false;

    TKey* Find(const QString& Key);
    const TKey* Find(const QString& Key) const;
    bool HasSubKeys(const QString& Key) const;
};

} // namespace velto
