/*
 * Writes, removes and reads back the icon that a folder or a drive names in its settings file.
 * Setting one clears the older icon files, saves the new one under a fresh name, and then enters
 * that name in the settings file, so CustomizedIconName must be filled by SaveIcon before
 * CustomizeFolder or CustomizeDrive uses it. Changes to a settings file pass through EditProfile,
 * which takes the attributes off and puts them back. Reading goes through the same two files, and
 * for a folder that names no icon falls back to the metadata.
 */
#include "Batch/IconCustomization.h"

#include "Model/VTMultiImage.h"
#include "Platform/CodePage.h"
#include "Platform/FileAttributes.h"
#include "Platform/ProfileFile.h"
#include "Services/Core/Utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {

const QString IconPrefix = QStringLiteral("Velto_Customization_");
const QString DesktopIni = QStringLiteral("Desktop.ini");
const QString AutorunInf = QStringLiteral("autorun.inf");
const QString ShellClassInfo = QStringLiteral(".ShellClassInfo");
constexpr unsigned HiddenSystemReadOnly = TFileAttributes::Hidden | TFileAttributes::System | TFileAttributes::ReadOnly;

QString Join(const QString& Folder, const QString& Name)
{
    return QDir(Folder).filePath(Name);
}

// Asks about the path itself and does not follow a link, so a link whose target is gone still
// counts as existing.
bool Exists(const QString& Path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(Path).constData(), &info) == 0;
}

// A name is absolute when it starts with "/", or with a drive letter, which names no
// file here; "\" in a relative name separates folders.
bool IsAbsolute(const QString& Name)
{
    return Name.startsWith(QLatin1Char('/')) || (Name.size() >= 2 && Name[1] == QLatin1Char(':'));
}

QString InFolder(const QString& Folder, QString Name)
{
    if (IsAbsolute(Name))
        return Name;
    // "icons\a.ico" in "/mnt/d" becomes "/mnt/d/icons/a.ico".
    Name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return Join(TPathUtilities::ExpandPath(Folder), Name);
}

bool FileExists(const QString& Name)
{
    return !Name.isEmpty() && QFileInfo(Name).isFile();
}

// Edits a settings file: its attributes cleared first, the profile loaded (false for a
// file that may not be edited), Edit run, and the file written back with hidden,
// system and read-only, or deleted when Edit left no section and DeleteWhenEmpty.
bool EditProfile(const QString& File, bool DeleteWhenEmpty, const std::function<void(TProfileFile&)>& Edit)
{
    TProfileFile profile;
    if (!profile.Load(File))
        return false;
    // Runs after Load, so a file that Load refuses keeps its attributes, and before Save, because
    // read-only is one of the attributes an earlier edit left on it. A file that does not exist
    // yet has none to clear.
    if (Exists(File) && !TFileAttributes::Set(File, 0))
        return false;
    Edit(profile);
    if (DeleteWhenEmpty && profile.IsEmpty())
        return QFile::remove(File);
    // The attributes go back on even when saving failed; the edit succeeds only if both steps did.
    const bool saved = profile.Save(File);
    const bool marked = TFileAttributes::Set(File, HiddenSystemReadOnly);
    return saved && marked;
}

void DeleteSectionIfEmpty(TProfileFile& Profile, const QString& Section)
{
    if (Profile.SectionExists(Section) && Profile.Keys(Section).isEmpty())
        Profile.EraseSection(Section);
}

} // namespace

bool TCustomize::IsDrive(const QString& Path)
{
    const QFileInfo info(Path);
    if (Path.isEmpty() || !info.isDir())
        return false;
    const QStorageInfo storage(info.canonicalFilePath());
    // Only the mount point itself is a drive: with a file system mounted on "/media/usb", that
    // path passes and "/media/usb/photos" does not. Both sides are compared without links or a
    // trailing slash.
    if (!storage.isValid() || QDir::cleanPath(storage.rootPath()) != info.canonicalFilePath())
        return false;
    // "fuseblk" is what Linux reports for a block device mounted through FUSE, as the ntfs-3g
    // driver does for NTFS.
    const QByteArray type = storage.fileSystemType().toLower();
    return type == "vfat" || type == "msdos" || type == "fat" || type == "exfat" || type == "ntfs" || type == "ntfs3" ||
           type == "fuseblk";
}

void TCustomize::DeleteVeltoIconFiles(const QString& Folder)
{
    // Must keep matching the names SaveIcon builds from IconPrefix and a GUID in braces. The text
    // between the braces is not checked, and case is ignored.
    static const QRegularExpression pattern(QStringLiteral("^Velto_Customization_\\{.*\\}\\.ico$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QDir dir(Folder);
    // QDir::System also lists links whose target is gone, which a plain file filter leaves out.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        // A link goes as a link; only our own regular files lose their attributes.
        if (S_ISREG(info.st_mode))
            TFileAttributes::Set(path, 0);
        if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))
            ::unlink(QFile::encodeName(path).constData());
    }
}

bool TCustomize::SaveIcon(const QString& Folder, TVTMultiImage& Icon)
{
    // A fresh GUID makes the name differ from that of the icon before. The member is set before
    // the save, so it changes even when the save fails.
    CustomizedIconName = IconPrefix + QUuid::createUuid().toString(QUuid::WithBraces).toUpper() + ".ico";
    const QString path = Join(Folder, CustomizedIconName);
    const bool saved = Icon.SaveToFile(path);
    if (Exists(path))
        TFileAttributes::Set(path, HiddenSystemReadOnly);
    return saved;
}

bool TCustomize::SetFolderIcon(const QString& Folder, const QString& IconFile, int IconIndex)
{
    const bool written = EditProfile(Join(Folder, DesktopIni), false, [&](TProfileFile& profile) {
        // For "a.ico" and index 3 this writes "a.ico,3"; the two entries below hold the same
        // values apart, and HasFolderCustomization reads those first.
        profile.WriteString(ShellClassInfo, QStringLiteral("IconResource"),
                            IconFile + QLatin1Char(',') + QString::number(IconIndex));
        profile.WriteString(ShellClassInfo, QStringLiteral("IconFile"), IconFile);
        profile.WriteString(ShellClassInfo, QStringLiteral("IconIndex"), QString::number(IconIndex));
    });
    if (!written)
        return false;
    // Windows reads "Desktop.ini" only in system or read-only folders; the system
    // attribute is set where the file system keeps one.
    if (TFileAttributes::Kind(Folder) != TFileAttributes::TKind::akPlain) {
        // The present attributes are read first so that the system bit is added to them and none
        // is lost. If they can't be read the folder is left as it is, and the result is still
        // true.
        const std::optional<unsigned> now = TFileAttributes::Get(Folder);
        if (now)
            TFileAttributes::Set(Folder, *now | TFileAttributes::System);
    }
    return true;
}

bool TCustomize::CustomizeFolder(const QString& Folder)
{
    return SetFolderIcon(Folder, CustomizedIconName, 0);
}

bool TCustomize::CustomizeDrive(const QString& Folder)
{
    // The entry is the bare file name without an index, which ParseName later reads as index 0.
    return EditProfile(Join(Folder, AutorunInf), false, [&](TProfileFile& profile) {
        profile.WriteString(QStringLiteral("autorun"), QStringLiteral("icon"), CustomizedIconName);
    });
}

bool TCustomize::CustomizeIcon(const QString& Folder, TVTMultiImage& Icon)
{
    if (!QFileInfo(Folder).isDir())
        return false;
    // Must come before SaveIcon, since the new icon's name matches the same pattern and would be
    // deleted too.
    DeleteVeltoIconFiles(Folder);
    if (!SaveIcon(Folder, Icon))
        return false;
    if (IsDrive(Folder))
        return CustomizeDrive(Folder);
    if (!CustomizeFolder(Folder))
        return false;
    // The metadata gets the full path, while "Desktop.ini" holds the name relative to the folder.
    // Drives have returned by now and are not recorded.
    FMetadata.SetCustomIcon(Folder, Join(Folder, CustomizedIconName));
    return true;
}

bool TCustomize::RemoveFolderCustomization(const QString& Folder)
{
    const QString file = Join(Folder, DesktopIni);
    // With no settings file there is nothing to take away, which counts as success.
    if (!Exists(file))
        return true;
    return EditProfile(file, true, [](TProfileFile& profile) {
        for (const char* key : {"IconFile", "IconResource", "IconIndex"})
            profile.DeleteKey(ShellClassInfo, QString::fromLatin1(key));
        profile.DeleteKey(ShellClassInfo + QStringLiteral(".A"), QStringLiteral("IconFile"));
        profile.DeleteKey(ShellClassInfo + QStringLiteral(".W"), QStringLiteral("IconFile"));
        // Only sections that the deletions left without keys are erased, so a section with other
        // settings stays, and with it the file.
        for (const QString& section :
             {ShellClassInfo, ShellClassInfo + QStringLiteral(".A"), ShellClassInfo + QStringLiteral(".W")})
            DeleteSectionIfEmpty(profile, section);
    });
}

bool TCustomize::RemoveDriveCustomization(const QString& Folder)
{
    const QString file = Join(Folder, AutorunInf);
    if (!Exists(file))
        return true;
    // Other keys in the section keep both it and the file; the file is deleted only when no
    // section remains.
    return EditProfile(file, true, [](TProfileFile& profile) {
        profile.DeleteKey(QStringLiteral("autorun"), QStringLiteral("icon"));
        DeleteSectionIfEmpty(profile, QStringLiteral("autorun"));
    });
}

bool TCustomize::RemoveCustomization(const QString& Folder)
{
    if (!QFileInfo(Folder).isDir())
        return false;
    DeleteVeltoIconFiles(Folder);
    if (IsDrive(Folder))
        return RemoveDriveCustomization(Folder);
    // The metadata entry is dropped whether or not the edit of "Desktop.ini" that follows
    // succeeds.
    FMetadata.UnsetCustomIcon(Folder);
    return RemoveFolderCustomization(Folder);
}

void TCustomize::ParseName(const QString& Folder, QString& Name, int& Index)
{
    if (Name.isEmpty())
        return;
    Index = 0;
    Name = InFolder(Folder, Name);
    // The whole name is tried first, so an existing file called "a,b.ico" is not split. Otherwise
    // the last comma divides it: "my,set.dll,-3" gives "my,set.dll" and index -3.
    if (!FileExists(Name) && Name.contains(QLatin1Char(','))) {
        const int comma = int(Name.lastIndexOf(QLatin1Char(',')));
        bool number = false;
        const int index = Name.mid(comma + 1).trimmed().toInt(&number);
        // Text after the comma that is no number, as in "a.ico,x", leaves an empty name and index
        // 0.
        if (!number) {
            Name.clear();
            return;
        }
        Index = index;
        Name = Name.left(comma);
    }
    if (!FileExists(Name)) {
        Name.clear();
        Index = 0;
    }
}

bool TCustomize::HasFolderCustomization(const QString& Folder, QString& IconName, int& IconIndex)
{
    IconName.clear();
    IconIndex = 0;
    TProfileFile profile;
    const QString file = Join(Folder, DesktopIni);
    if (!Exists(file) || !profile.Load(file))
        return false;
    IconName = profile.ReadString(ShellClassInfo, QStringLiteral("IconFile"));
    // An index that is missing or no number reads as 0.
    IconIndex = profile.ReadString(ShellClassInfo, QStringLiteral("IconIndex"), QStringLiteral("0")).toInt();
    if (IconName.isEmpty()) {
        IconName = profile.ReadString(ShellClassInfo, QStringLiteral("IconResource"));
        // Replaces the index read above with the one in IconResource, unless that entry is empty
        // too, when ParseName returns without touching it.
        ParseName(Folder, IconName, IconIndex);
    }
    // The shell writes "?" for what the file's code page lacks; the wide name is kept
    // in UTF-7.
    if (IconName.contains(QLatin1Char('?')))
        IconName = TCodePage::FromUtf7(
            profile.ReadString(ShellClassInfo + QStringLiteral(".W"), QStringLiteral("IconFile")).toLatin1());
    // Makes a relative name from IconFile a full path. Its existence is not checked here, unlike a
    // name that came through ParseName.
    if (!IconName.isEmpty())
        IconName = InFolder(Folder, TPathUtilities::ExpandPath(IconName));
    return !IconName.isEmpty();
}

bool TCustomize::HasDriveCustomization(const QString& Folder, QString& IconName, int& IconIndex)
{
    IconName.clear();
    IconIndex = 0;
    TProfileFile profile;
    const QString file = Join(Folder, AutorunInf);
    if (!Exists(file) || !profile.Load(file))
        return false;
    IconName = profile.ReadString(QStringLiteral("autorun"), QStringLiteral("icon"));
    // A name whose file is missing comes back empty, so the drive then counts as having no icon.
    ParseName(Folder, IconName, IconIndex);
    return !IconName.isEmpty();
}

bool TCustomize::HasCustomization(const QString& Folder, QString& IconName, int& IconIndex) const
{
    if (IsDrive(Folder))
        return HasDriveCustomization(Folder, IconName, IconIndex);
    if (HasFolderCustomization(Folder, IconName, IconIndex))
        return true;
    const QString recorded = FMetadata.CustomIcon(Folder);
    // The recorded file may have been deleted since. IconName is already empty at this point,
    // because the failed folder lookup cleared it.
    if (!FileExists(recorded))
        return false;
    IconName = recorded;
    IconIndex = 0;
    return true;
}

} // namespace velto
