/*
 * Registers the program with the desktop for the current user and reads or edits which application
 * opens a MIME type. Handler and file-manager entries are built as text, compared with what is on
 * disk and written only when they differ, so the desktop's databases are rebuilt only after a real
 * change. Default applications live in key files shared with other programs; these are loaded as
 * raw lines, edited one line at a time and replaced as a whole, which keeps foreign lines and
 * comments. A file that cannot be parsed is refused rather than rewritten.
 */
#include "Platform/DesktopAssociations.h"
#include "Platform/SafeFile.h"

#include "MimeDefinitions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace velto {

namespace {

constexpr QFileDevice::Permissions ExecutableMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// A relative path in the variable counts as unset, because it would depend on the current
// directory.
QString Folder(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() || !QDir::isAbsolutePath(value) ? fallback : value;
}

// Relative entries are dropped one by one; the fallback applies only when nothing absolute
// remains.
QStringList FolderList(const char* variable, const QString& fallback)
{
    QStringList folders;
    for (const QString& folder : qEnvironmentVariable(variable).split(':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            folders += folder;
    return folders.isEmpty() ? fallback.split(':') : folders;
}

// A line break inside a value would start a new line in the generated file, so callers refuse such
// text instead of escaping it.
bool HasControl(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// The lines of a key file, as they are, for editing single lines.
struct TKeyFileLines {
    QList<QByteArray> Lines;
    // Whether the last line ended in a newline, so that an edit elsewhere in the file leaves its
    // end as it was.
    bool FinalNewline = true;
};

enum class TLineKind { Blank, Comment, Group, Entry, Bad };

// What a key file line is; Name is the group's or entry's name, Value the text after
// "=" without its leading blanks.
TLineKind Classify(QByteArray line, QByteArray* name = nullptr, QByteArray* value = nullptr)
{
    // Drops the carriage return of a CRLF file for classification only; the stored line keeps it.
    if (line.endsWith('\r'))
        line.chop(1);
    qsizetype start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    line = line.mid(start);
    if (line.isEmpty())
        return TLineKind::Blank;
    if (line.startsWith('#'))
        return TLineKind::Comment;
    if (line.startsWith('[')) {
        const QByteArray trimmed = line.trimmed();
        const QByteArray group = trimmed.mid(1, trimmed.size() - 2);
        if (!trimmed.endsWith(']') || group.isEmpty() || group.contains('[') || group.contains(']'))
            return TLineKind::Bad;
        if (name)
            *name = group;
        return TLineKind::Group;
    }
    const qsizetype equals = line.indexOf('=');
    // An entry needs a name before its "=", so both "=x" and "  =x" are bad lines.
    if (equals <= 0 || line.left(equals).trimmed().isEmpty())
        return TLineKind::Bad;
    if (name)
        *name = line.left(equals).trimmed();
    if (value) {
        qsizetype from = equals + 1;
        while (from < line.size() && (line[from] == ' ' || line[from] == '\t'))
            ++from;
        *value = line.mid(from);
    }
    return TLineKind::Entry;
}

// The file's lines; an empty list for a missing file, none for a file that exists
// but cannot be read, is too large, is not UTF-8 or has a line that is no key file
// line (an entry before the first group included).
std::optional<TKeyFileLines> LoadKeyFile(const QString& fileName)
{
    QFileInfo info(fileName);
    if (!info.exists())
        return TKeyFileLines{};
    QFile file(fileName);
    if (!info.isFile() || info.size() > TDesktopAssociations::MaxKeyFileSize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.read(TDesktopAssociations::MaxKeyFileSize + 1);
    // Decoding replaces invalid bytes, so text that is not UTF-8 no longer matches once encoded
    // again.
    if (file.error() != QFileDevice::NoError || QString::fromUtf8(data).toUtf8() != data)
        return std::nullopt;
    TKeyFileLines result;
    if (data.isEmpty())
        return result;
    // The final newline is removed before splitting, or "a\nb\n" would give a third, empty line
    // and the file would gain a newline when joined again.
    result.FinalNewline = data.endsWith('\n');
    if (result.FinalNewline)
        data.chop(1);
    result.Lines = data.split('\n');
    bool inGroup = false;
    for (const QByteArray& line : result.Lines) {
        const TLineKind kind = Classify(line);
        if (kind == TLineKind::Bad || (kind == TLineKind::Entry && !inGroup))
            return std::nullopt;
        inGroup = inGroup || kind == TLineKind::Group;
    }
    return result;
}

// The indexes of the type's lines in the defaults group, and where a new one goes:
// after the group's last entry or comment, or none when the file has no such group.
struct TDefaultLines {
    std::vector<qsizetype> Matches;
    std::optional<qsizetype> InsertAt;
};

TDefaultLines FindDefaultLines(const QList<QByteArray>& lines, const QByteArray& mimeType)
{
    TDefaultLines result;
    bool inDefaults = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray name;
        const TLineKind kind = Classify(lines[i], &name);
        if (kind == TLineKind::Group) {
            inDefaults = name == TDesktopAssociations::DefaultsGroup;
            if (inDefaults && !result.InsertAt)
                result.InsertAt = i + 1;
        } else if (inDefaults && (kind == TLineKind::Entry || kind == TLineKind::Comment)) {
            if (kind == TLineKind::Entry && name == mimeType)
                result.Matches.push_back(i);
            if (result.InsertAt && *result.InsertAt <= i)
                result.InsertAt = i + 1;
        }
    }
    return result;
}

// Writes Data to FileName unless it already holds exactly that; Changed tells whether
// it wrote.
bool WriteIfChanged(const QString& fileName, const QByteArray& data, QFileDevice::Permissions mode, bool& changed)
{
    changed = false;
    QFile existing(fileName);
    // The "user" bits repeat the owner's for the caller; only the others are compared.
    const QFileDevice::Permissions own = QFileDevice::Permissions(existing.permissions().toInt() & ~0x0F00);
    // An empty mode means the permissions do not matter and the content alone decides. With a mode
    // given, a file with the right content but other permissions is written again.
    if (existing.open(QIODevice::ReadOnly) && existing.size() == data.size() && existing.readAll() == data &&
        (mode == QFileDevice::Permissions() || own == mode))
        return true;
    existing.close();
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()) || !WriteFileAtomically(fileName, data, mode))
        return false;
    changed = true;
    return true;
}

bool RemoveIfPresent(const QString& fileName, bool& changed)
{
    changed = false;
    // The link test comes first because the existence check follows links: a dangling link would
    // otherwise count as absent and stay behind.
    if (!QFileInfo(fileName).isSymLink() && !QFileInfo::exists(fileName))
        return true;
    changed = QFile::remove(fileName);
    return changed;
}

// False when there is no text to compare with, which is how a refused program path arrives here.
// The size is compared first to avoid reading a file that cannot match.
bool FileHolds(const QString& fileName, const std::optional<QByteArray>& data)
{
    QFile file(fileName);
    return data && file.size() == data->size() && file.open(QIODevice::ReadOnly) && file.readAll() == *data;
}

// Runs one of the desktop's database tools on a folder when it is installed.
void RunDatabaseTool(const QString& tool, const QString& folder)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {folder});
    // Waits so that the tool is not cut off when the process object goes away, but for 30 seconds
    // at most; then it is killed. Its result is not passed on, so a failing tool does not fail the
    // registration.
    if (process.waitForStarted() && !process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
}

bool FindDesktopFile(const QString& folder, const QString& rest, int depth)
{
    if (QFileInfo(folder + '/' + rest).isFile())
        return true;
    // "vendor-name.desktop" also names "vendor/name.desktop".
    if (depth >= 8)
        return false;
    // Tries each dash as a folder separator, from the left. For "a-b-c.desktop" these are
    // "a/b-c.desktop", "a/b/c.desktop" and "a-b/c.desktop", entering only folders that exist. A
    // dash in first place is skipped, as it would give an empty folder name.
    for (qsizetype i = rest.indexOf('-'); i > 0; i = rest.indexOf('-', i + 1)) {
        const QString sub = folder + '/' + rest.left(i);
        if (QFileInfo(sub).isDir() && FindDesktopFile(sub, rest.mid(i + 1), depth + 1))
            return true;
    }
    return false;
}

// The launcher replaces "%F" with the selected files, so it stays outside the quoted program
// argument.
QByteArray ExecLine(const QString& programFile)
{
    return "Exec=" + TDesktopAssociations::ExecArgument(programFile).toUtf8() + " %F\n";
}

} // namespace

QString TDesktopAssociations::ConfigHome()
{
    return Folder("XDG_CONFIG_HOME", QDir::homePath() + "/.config");
}

QString TDesktopAssociations::DataHome()
{
    return Folder("XDG_DATA_HOME", QDir::homePath() + "/.local/share");
}

QString TDesktopAssociations::UserMimeAppsFile()
{
    return ConfigHome() + '/' + MimeAppsName;
}

QStringList TDesktopAssociations::DesktopMimeAppsNames()
{
    QStringList names;
    // The names become parts of file names, so an element with a slash or a dot name, which could
    // point to another folder, is left out. Order is kept, as earlier desktops take precedence.
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts))
        if (!desktop.contains('/') && desktop != "." && desktop != "..")
            names += desktop.toLower() + '-' + MimeAppsName;
    names.removeDuplicates();
    return names;
}

QString TDesktopAssociations::DesktopFile()
{
    return DataHome() + "/applications/" + DesktopId;
}

QString TDesktopAssociations::MimeDefinitionsFile()
{
    return DataHome() + "/mime/packages/velto2.xml";
}

QString TDesktopAssociations::ServiceMenuFile()
{
    return DataHome() + "/kio/servicemenus/Velto2.desktop";
}

QString TDesktopAssociations::NautilusScriptFile()
{
    return DataHome() + "/nautilus/scripts/Velto";
}

QString TDesktopAssociations::ExecArgument(const QString& ProgramFile)
{
    // Inside double quotes a command line escapes '"', '`', '$' and '\' with a
    // backslash and writes '%' as "%%"; the key file then doubles every backslash.
    QString argument = "\"";
    // For "/opt/a$b" this loop gives "/opt/a\$b" in quotes, and the replacement at the end makes
    // it "/opt/a\\$b". A backslash in the path itself ends up as four. The doubling has to come
    // last so that it also covers the backslashes added here.
    for (QChar c : ProgramFile) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            argument += '\\';
        argument += c;
        if (c == '%')
            argument += '%';
    }
    argument += '"';
    return argument.replace("\\", "\\\\");
}

std::optional<QByteArray> TDesktopAssociations::DesktopFileText(const QString& ProgramFile,
                                                                const QStringList& MimeTypes)
{
    if (ProgramFile.isEmpty() || HasControl(ProgramFile))
        return std::nullopt;
    // The entry is hidden from application menus but still offered for the listed types. Each type
    // is closed by a semicolon, the last one included.
    QByteArray text = "[Desktop Entry]\nType=Application\nName=Velto\nNoDisplay=true\nMimeType=";
    for (const QString& type : MimeTypes)
        text += type.toUtf8() + ';';
    return text + '\n' + ExecLine(ProgramFile);
}

std::optional<QByteArray> TDesktopAssociations::ServiceMenuText(const QString& ProgramFile)
{
    if (ProgramFile.isEmpty() || HasControl(ProgramFile))
        return std::nullopt;
    return "[Desktop Entry]\nType=Service\nMimeType=all/allfiles;\nActions=openWithVelto;\n"
           "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n\n[Desktop Action openWithVelto]\nName=Velto\n" +
           ExecLine(ProgramFile);
}

std::optional<QByteArray> TDesktopAssociations::NautilusScriptText(const QString& ProgramFile)
{
    if (ProgramFile.isEmpty() || HasControl(ProgramFile))
        return std::nullopt;
    // In single quotes the shell takes everything literally but the quote itself.
    QString quoted = ProgramFile;
    // Closes the quotes, adds an escaped quote and opens them again: "it's" becomes 'it'\''s'.
    quoted.replace("'", "'\\''");
    return "#!/bin/sh\nexec '" + quoted.toUtf8() + "' \"$@\"\n";
}

bool TDesktopAssociations::IsInstalled(const QString& DesktopId)
{
    // The id is joined to folder names below, so one with a slash is refused before it can lead
    // out of them.
    if (!DesktopId.endsWith(".desktop") || DesktopId.contains('/') || DesktopId.startsWith('.'))
        return false;
    QStringList folders{DataHome()};
    folders += FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    for (const QString& folder : folders)
        if (FindDesktopFile(folder + "/applications", DesktopId, 0))
            return true;
    return false;
}

// Walks the folders from the user's configuration down to the system's data, and in each the
// desktop-specific files before the general one. The first listed id that is installed wins, so an
// entry for a removed application falls through to the next id or file. Empty when nothing
// matches.
QString TDesktopAssociations::EffectiveDefault(const QString& MimeType)
{
    QStringList folders{ConfigHome()};
    folders += FolderList("XDG_CONFIG_DIRS", "/etc/xdg");
    folders += DataHome() + "/applications";
    for (const QString& folder : FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        folders += folder + "/applications";
    const QStringList names = DesktopMimeAppsNames() + QStringList{MimeAppsName};
    for (const QString& folder : folders) {
        for (const QString& name : names) {
            const TDefaultLine line = ReadDefault(folder + '/' + name, MimeType);
            // A file that cannot be read is passed over like one without the entry, so a damaged
            // file does not hide those after it.
            if (!line.Readable || !line.Value)
                continue;
            for (const QString& id : line.Value->split(';', Qt::SkipEmptyParts))
                if (IsInstalled(id.trimmed()))
                    return id.trimmed();
        }
    }
    return {};
}

TDesktopAssociations::TDefaultLine TDesktopAssociations::ReadDefault(const QString& FileName, const QString& MimeType)
{
    // An unreadable file is reported apart from a missing entry, so a caller can tell "no default"
    // from "unknown".
    const auto file = LoadKeyFile(FileName);
    if (!file)
        return {false, std::nullopt};
    const TDefaultLines lines = FindDefaultLines(file->Lines, MimeType.toUtf8());
    if (lines.Matches.empty())
        return {};
    // Of repeated lines the last one counts, as the desktop reads them.
    QByteArray value;
    Classify(file->Lines[lines.Matches.back()], nullptr, &value);
    return {true, QString::fromUtf8(value)};
}

// Sets the type's default, or removes it when there is no value. Repeated lines for the type are
// reduced to one on the way. Returns true when nothing needed changing.
bool TDesktopAssociations::WriteDefault(const QString& FileName, const QString& MimeType,
                                        const std::optional<QString>& Value)
{
    // An "=" in the type would move the point where the line is split, and a control character
    // could break the line in two.
    if (MimeType.isEmpty() || HasControl(MimeType) || MimeType.contains('=') || (Value && HasControl(*Value)))
        return false;
    const auto file = LoadKeyFile(FileName);
    if (!file)
        return false;
    QList<QByteArray> lines = file->Lines;
    bool finalNewline = file->FinalNewline;
    const TDefaultLines found = FindDefaultLines(lines, MimeType.toUtf8());
    const QByteArray entry = MimeType.toUtf8() + '=' + (Value ? Value->toUtf8() : QByteArray());
    for (auto it = found.Matches.rbegin(); it != found.Matches.rend(); ++it) {
        if (Value && std::next(it) == found.Matches.rend())
            lines[*it] = entry;
        else
            lines.removeAt(*it);
    }
    if (Value && found.Matches.empty()) {
        if (found.InsertAt) {
            lines.insert(*found.InsertAt, entry);
            // If the new entry became the last line, it gets a newline even where the old last
            // line had none.
            finalNewline = finalNewline || *found.InsertAt == lines.size() - 1;
        } else {
            // Sets the new group off with one blank line, unless the file is empty or already ends
            // in one.
            if (!lines.isEmpty() && Classify(lines.back()) != TLineKind::Blank)
                lines += QByteArray();
            lines += QByteArray("[") + DefaultsGroup + ']';
            lines += entry;
            finalNewline = true;
        }
    }
    // Skips the write when the lines are as before; removing a default from a missing file
    // therefore does not create it.
    if (lines == file->Lines)
        return true;
    QByteArray data = lines.join('\n');
    if (finalNewline && !lines.isEmpty())
        data += '\n';
    return QDir().mkpath(QFileInfo(FileName).absolutePath()) && WriteFileAtomically(FileName, data);
}

// Only the first id in the list counts; being named later as an alternative gives false, and so
// does an empty value.
bool TDesktopAssociations::NamesUs(const QString& Value)
{
    return Value.split(';', Qt::SkipEmptyParts).value(0).trimmed() == DesktopId;
}

bool TDesktopAssociations::SetHandlerFiles(bool Present, const QString& ProgramFile, const QStringList& MimeTypes)
{
    bool desktopChanged = false;
    bool mimeChanged = false;
    bool ok;
    if (Present) {
        const auto text = DesktopFileText(ProgramFile, MimeTypes);
        // The chain stops at the first failure, so the MIME definitions are not written if the
        // desktop file could not be.
        ok = text && WriteIfChanged(DesktopFile(), *text, {}, desktopChanged) &&
             WriteIfChanged(MimeDefinitionsFile(), MimeDefinitionsXml, {}, mimeChanged);
    } else {
        ok = RemoveIfPresent(DesktopFile(), desktopChanged);
        // The removal stands before "&& ok" so that it is tried even when the first one failed.
        ok = RemoveIfPresent(MimeDefinitionsFile(), mimeChanged) && ok;
    }
    // Depends on the change and not on overall success: if only one of the two files was updated,
    // its database still has to follow.
    if (desktopChanged)
        RunDatabaseTool("update-desktop-database", DataHome() + "/applications");
    if (mimeChanged)
        RunDatabaseTool("update-mime-database", DataHome() + "/mime");
    return ok;
}

// Both files must hold exactly the text for this program path, so an entry left by a copy in
// another folder counts as absent.
bool TDesktopAssociations::HasContextEntry(const QString& ProgramFile)
{
    return FileHolds(ServiceMenuFile(), ServiceMenuText(ProgramFile)) &&
           FileHolds(NautilusScriptFile(), NautilusScriptText(ProgramFile));
}

bool TDesktopAssociations::SetContextEntry(bool Add, const QString& ProgramFile)
{
    bool changed = false;
    if (!Add) {
        // The first result is kept aside so that the second file is removed whatever happened to
        // the first.
        const bool menuRemoved = RemoveIfPresent(ServiceMenuFile(), changed);
        return RemoveIfPresent(NautilusScriptFile(), changed) && menuRemoved;
    }
    const auto menu = ServiceMenuText(ProgramFile);
    const auto script = NautilusScriptText(ProgramFile);
    // Both texts must exist before either file is written, so a refused program path leaves the
    // disk untouched. The files get execute permission because the script is run directly.
    return menu && script && WriteIfChanged(ServiceMenuFile(), *menu, ExecutableMode, changed) &&
           WriteIfChanged(NautilusScriptFile(), *script, ExecutableMode, changed);
}

// Finds out by trying: it creates the folders if needed and opens a temporary file in each, which
// Qt deletes when the probe goes out of scope. The folders stay.
bool TDesktopAssociations::CanWrite()
{
    for (const QString& folder : {ConfigHome(), DataHome() + "/applications"}) {
        if (!QDir().mkpath(folder))
            return false;
        QTemporaryFile probe(folder + "/.velto-write-test-XXXXXX");
        if (!probe.open())
            return false;
    }
    return true;
}

} // namespace velto
