#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velto {

enum TExtensionType {
    etIco,
    etIcns,
    etIcl,
    etCur,
    etAni,
    etCul,
    etBmp,
    etJpg,
    etJpeg,
    etJp2,
    etJ2K,
    etPng,
    etGif,
    etTif,
    etTiff,
    etVel,
    etXpm,
    etPm,
    etApng
};

// Makes the program the desktop's handler of its file types and takes it back, and
// puts the program on the file managers' context menu of every file.
//
// A type is associated while the effective default of its MIME type is our desktop
// file. Associating remembers the type's former default of the user's mimeapps.list
// files in the registry store (per MIME type), so removing the association gives it
// back; an association that another program took over since is left alone. Two
// extensions of one MIME type go together. ".pm" names Perl modules on this system
// and is never ours.
//
// No operation reports failure: a folder that cannot be written, or a mimeapps.list
// that is no readable key file, makes the operation change nothing.
class TRegistryEditor {
public:
    // For the program file that is running.
    TRegistryEditor();
    // For another program file (tests, a program that was moved).
    explicit TRegistryEditor(const QString& ProgramFile);

    // The user's mimeapps.list.
    static QString GetKeyPath();
    // The extension with its dot; empty for a value outside the type list.
    static QString GetExtensionName(TExtensionType Type);
    // The MIME type the extension stands for; empty for ".pm".
    static QString GetMimeType(TExtensionType Type);
    // Every MIME type of the list, each once, in the order of the list.
    static QStringList GetMimeTypes();
    // A former handler known without a remembered one: there is none here.
    static QString GetDefaultAssociation(TExtensionType Type);

    bool isAssociated(TExtensionType Type) const;
    void SetAssociation(TExtensionType Type, bool Associate, const QString& Icon);
    // Icon is accepted for the callers' sake: a file's icon belongs to its MIME type.
    void SetFileAssociation(TExtensionType Type, const QString& ExeName, const QString& Icon);
    void DeleteFileAssociation(TExtensionType Type);

    bool isInContextMenu() const;
    void SetContextMenu(bool Add);

    bool CanWriteRegistry() const;
    // The desktop's opener of web pages always exists.
    bool IsHTMLRegistered() const { return true; }

    // The store key that holds a MIME type's former defaults, one value per file name.
    static QString UndoKey(const QString& MimeType);

private:
    QString FProgramFile;

    // The type's lines in the user's files that take a default for it: mimeapps.list,
    // and each of the running desktop's own files that names the type. None when one
    // of them is no readable key file.
    struct TUserDefault {
        QString File;
        std::optional<QString> Value;
    };
    static std::optional<std::vector<TUserDefault>> ReadUserDefaults(const QString& MimeType);
    bool AnythingOurs() const;
};

} // namespace velto
