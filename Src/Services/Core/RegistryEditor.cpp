/*
 * Associating a type and taking it back both start from a snapshot of the user's default lines,
 * made by ReadUserDefaults, so an unreadable file stops the work before anything is written.
 * Associating then follows a fixed order: remember foreign defaults in the registry store, install
 * the handler files, write our default into the lines. Removal writes the remembered defaults
 * back, drops the undo key and removes the handler files once neither a MIME type nor the context
 * menu needs them.
 */
#include "Services/Core/RegistryEditor.h"

#include "Platform/DesktopAssociations.h"
#include "Platform/RegistryStore.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <iterator>

namespace velto {

namespace {

struct TTypeEntry {
    const char* Extension;
    const char* MimeType;
};

// In the order of TExtensionType.
constexpr TTypeEntry Types[] = {
    {".ico", "image/vnd.microsoft.icon"},
    {".icns", "image/x-icns"},
    {".icl", "application/x-velto-icon-library"},
    {".cur", "image/x-win-bitmap"},
    {".ani", "application/x-navi-animation"},
    {".cul", "application/x-velto-cursor-library"},
    {".bmp", "image/bmp"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".jp2", "image/jp2"},
    {".j2k", "image/x-jp2-codestream"},
    {".png", "image/png"},
    {".gif", "image/gif"},
    {".tif", "image/tiff"},
    {".tiff", "image/tiff"},
    {".vel", "image/x-velto-layered"},
    {".xpm", "image/x-xpixmap"},
    {".pm", ""},
    {".apng", "image/apng"},
};
// Types is indexed by the ordinal, so a member inserted before etApng without its row stops the
// build. A member added after etApng needs this check moved to the new last one.
static_assert(std::size(Types) == etApng + 1);

bool InRange(TExtensionType Type)
{
    return int(Type) >= 0 && int(Type) < int(std::size(Types));
}

QString RunningProgramFile()
{
    // canonicalFilePath resolves symbolic links but is empty when the file does not exist; the
    // unresolved path then stands in.
    const QString file = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return file.isEmpty() ? QCoreApplication::applicationFilePath() : file;
}

} // namespace

TRegistryEditor::TRegistryEditor() : FProgramFile(RunningProgramFile()) {}

TRegistryEditor::TRegistryEditor(const QString& ProgramFile) : FProgramFile(ProgramFile) {}

QString TRegistryEditor::GetKeyPath()
{
    return TDesktopAssociations::UserMimeAppsFile();
}

QString TRegistryEditor::GetExtensionName(TExtensionType Type)
{
    return InRange(Type) ? QString::fromLatin1(Types[Type].Extension) : QString();
}

QString TRegistryEditor::GetMimeType(TExtensionType Type)
{
    return InRange(Type) ? QString::fromLatin1(Types[Type].MimeType) : QString();
}

QStringList TRegistryEditor::GetMimeTypes()
{
    QStringList types;
    // The 19 rows give 16 types: .pm has none, and .jpeg and .tiff repeat those of .jpg and .tif.
    for (const TTypeEntry& entry : Types)
        if (*entry.MimeType && !types.contains(entry.MimeType))
            types += entry.MimeType;
    return types;
}

QString TRegistryEditor::GetDefaultAssociation(TExtensionType)
{
    return {};
}

QString TRegistryEditor::UndoKey(const QString& MimeType)
{
    return "HKEY_CURRENT_USER\\Software\\Classes\\" + MimeType + "\\UndoClass";
}

std::optional<std::vector<TRegistryEditor::TUserDefault>> TRegistryEditor::ReadUserDefaults(const QString& MimeType)
{
    // The user's mimeapps.list must stay first: the loop recognises it by files.front() and keeps
    // its entry even without a value, so a successful result has at least one place for our
    // default.
    QStringList files{TDesktopAssociations::UserMimeAppsFile()};
    for (const QString& name : TDesktopAssociations::DesktopMimeAppsNames())
        files += TDesktopAssociations::ConfigHome() + '/' + name;
    std::vector<TUserDefault> defaults;
    for (const QString& file : files) {
        const auto line = TDesktopAssociations::ReadDefault(file, MimeType);
        // One unreadable file voids the whole result, so callers never act on a partial list.
        if (!line.Readable)
            return std::nullopt;
        // The desktop's own files take our default only where they name the type.
        if (line.Value || file == files.front())
            defaults.push_back({file, line.Value});
    }
    return defaults;
}

bool TRegistryEditor::isAssociated(TExtensionType Type) const
{
    const QString mimeType = GetMimeType(Type);
    return !mimeType.isEmpty() && TDesktopAssociations::EffectiveDefault(mimeType) == TDesktopAssociations::DesktopId;
}

void TRegistryEditor::SetAssociation(TExtensionType Type, bool Associate, const QString& Icon)
{
    if (Associate)
        SetFileAssociation(Type, FProgramFile, Icon);
    else
        DeleteFileAssociation(Type);
}

void TRegistryEditor::SetFileAssociation(TExtensionType Type, const QString& ExeName, const QString&)
{
    const QString mimeType = GetMimeType(Type);
    if (mimeType.isEmpty() || !CanWriteRegistry())
        return;
    const auto defaults = ReadUserDefaults(mimeType);
    if (!defaults)
        return;
    // The former default is kept before anything of ours is written, and never
    // overwritten with our own.
    TRegistryStore store;
    // Each value is stored under the bare file name, so "viewer.desktop;" found in mimeapps.list
    // becomes the value "mimeapps.list" of the type's undo key. A failed store write returns while
    // the default lines are still unchanged.
    for (const TUserDefault& line : *defaults) {
        if (line.Value && !line.Value->trimmed().isEmpty() && !TDesktopAssociations::NamesUs(*line.Value) &&
            !store.WriteValue(UndoKey(mimeType), QFileInfo(line.File).fileName(), *line.Value))
            return;
    }
    // The handler files must be in place before a default line refers to them; a failure here
    // leaves those lines untouched. They are written for all our MIME types, not just this one.
    if (!TDesktopAssociations::SetHandlerFiles(true, ExeName, GetMimeTypes()))
        return;
    const QString ours = QString(TDesktopAssociations::DesktopId) + ';';
    for (const TUserDefault& line : *defaults)
        if (!line.Value || !TDesktopAssociations::NamesUs(*line.Value))
            TDesktopAssociations::WriteDefault(line.File, mimeType, ours);
}

void TRegistryEditor::DeleteFileAssociation(TExtensionType Type)
{
    const QString mimeType = GetMimeType(Type);
    // The effective default decides here: if another program holds it, the lines and the undo key
    // both stay.
    if (mimeType.isEmpty() || !CanWriteRegistry() || !isAssociated(Type))
        return;
    const auto defaults = ReadUserDefaults(mimeType);
    if (!defaults)
        return;
    TRegistryStore store;
    for (const TUserDefault& line : *defaults) {
        if (!line.Value || !TDesktopAssociations::NamesUs(*line.Value))
            continue;
        const auto former = store.ReadValue(UndoKey(mimeType), QFileInfo(line.File).fileName());
        TDesktopAssociations::WriteDefault(line.File, mimeType, former);
    }
    // The key holds one value per file, so it may go only after the loop has read them all.
    store.DeleteKey(UndoKey(mimeType));
    // Asked after the lines are rewritten, because AnythingOurs looks up the effective defaults
    // afresh.
    if (!AnythingOurs())
        TDesktopAssociations::SetHandlerFiles(false, FProgramFile, GetMimeTypes());
}

// Associations and the context menu entry share the handler files, so both removal paths ask this
// first.
bool TRegistryEditor::AnythingOurs() const
{
    if (isInContextMenu())
        return true;
    for (const QString& mimeType : GetMimeTypes())
        if (TDesktopAssociations::EffectiveDefault(mimeType) == TDesktopAssociations::DesktopId)
            return true;
    return false;
}

bool TRegistryEditor::isInContextMenu() const
{
    return TDesktopAssociations::HasContextEntry(FProgramFile);
}

void TRegistryEditor::SetContextMenu(bool Add)
{
    if (!CanWriteRegistry())
        return;
    if (Add) {
        if (TDesktopAssociations::SetHandlerFiles(true, FProgramFile, GetMimeTypes()))
            TDesktopAssociations::SetContextEntry(true, FProgramFile);
        return;
    }
    // The entry has to go before AnythingOurs runs, which would otherwise find it and keep the
    // handler files.
    TDesktopAssociations::SetContextEntry(false, FProgramFile);
    if (!AnythingOurs())
        TDesktopAssociations::SetHandlerFiles(false, FProgramFile, GetMimeTypes());
}

bool TRegistryEditor::CanWriteRegistry() const
{
    return TDesktopAssociations::CanWrite();
}

} // namespace velto
