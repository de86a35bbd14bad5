#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace velto {

// The desktop's file associations for the current user, kept the freedesktop way: the
// program's desktop file "Velto2.desktop" in the user's applications folder, defaults
// as lines of the group "Default Applications" of the user's "mimeapps.list" files,
// our own MIME types in the user's MIME database, and the file managers' context
// entry (a Dolphin service menu and a Nautilus script).
//
// Files are written without byte-order mark through a temporary file and a rename;
// in a "mimeapps.list" every line but the type's own stays as it was. The desktop's
// database tools run, with argument lists, only when a file of ours changed and only
// when they are installed.
class TDesktopAssociations {
public:
    static constexpr const char* DesktopId = "Velto2.desktop";
    static constexpr const char* DefaultsGroup = "Default Applications";
    static constexpr const char* MimeAppsName = "mimeapps.list";
    // Key files past this size are no mimeapps.list.
    static constexpr qint64 MaxKeyFileSize = 4 * 1024 * 1024;

    // $XDG_CONFIG_HOME and $XDG_DATA_HOME (defaults ~/.config, ~/.local/share).
    static QString ConfigHome();
    static QString DataHome();
    // The user's mimeapps.list, and the names of the running desktop's own
    // "<desktop>-mimeapps.list" files ($XDG_CURRENT_DESKTOP, lower case), which the
    // desktop reads first.
    static QString UserMimeAppsFile();
    static QStringList DesktopMimeAppsNames();

    static QString DesktopFile();
    static QString MimeDefinitionsFile();
    static QString ServiceMenuFile();
    static QString NautilusScriptFile();

    // The desktop file of the handler whose command runs ProgramFile with the chosen
    // files; none for a path with a control character, which no command line can hold.
    static std::optional<QByteArray> DesktopFileText(const QString& ProgramFile, const QStringList& MimeTypes);
    // ProgramFile as one argument of a desktop file's command line, with the quoting
    // and escaping of a key file's string value: nothing in the path can change what
    // the command runs.
    static QString ExecArgument(const QString& ProgramFile);

    // The type's default as the desktop finds it: the first installed desktop file
    // named by the type's line in the defaults lookup order (the configuration
    // folders, then the applications folders; in each the running desktop's files
    // before "mimeapps.list"). Empty when there is none.
    static QString EffectiveDefault(const QString& MimeType);
    // Whether a desktop file of that id is installed in an applications folder.
    static bool IsInstalled(const QString& DesktopId);

    // A default line of one of the user's files.
    struct TDefaultLine {
        // False when the file exists but is no readable key file.
        bool Readable = true;
        // The text after "=", none when the file has no line for the type.
        std::optional<QString> Value;
    };
    static TDefaultLine ReadDefault(const QString& FileName, const QString& MimeType);
    // Sets the type's line to Value, or removes it when Value is none. Writes only when
    // the text changes; false when the file is no readable key file or cannot be written.
    static bool WriteDefault(const QString& FileName, const QString& MimeType, const std::optional<QString>& Value);
    // Whether a line's value names our desktop file first.
    static bool NamesUs(const QString& Value);

    // Writes the desktop file (for ProgramFile) and our MIME definitions, or removes
    // them; false when a write fails or the path cannot go into a command line.
    static bool SetHandlerFiles(bool Present, const QString& ProgramFile, const QStringList& MimeTypes);

    // The context entry: present only when both files exist and run ProgramFile.
    static bool HasContextEntry(const QString& ProgramFile);
    static bool SetContextEntry(bool Add, const QString& ProgramFile);

    // Whether a unique file can be created (and is removed again) in the user's
    // configuration folder and in the user's applications folder.
    static bool CanWrite();

private:
    static std::optional<QByteArray> ServiceMenuText(const QString& ProgramFile);
    static std::optional<QByteArray> NautilusScriptText(const QString& ProgramFile);
};

} // namespace velto
