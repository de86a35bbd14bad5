#pragma once

#include "Platform/FolderIconMetadata.h"

#include <QString>

namespace velto {

class TVTMultiImage;

// Gives a folder or a drive its own icon as Windows shows it, or takes it away. The
// icon goes into the folder (the drive's root) as a hidden, system, read-only file
// "Velto_Customization_{GUID}.ico", named in "Desktop.ini" for a folder and in
// "autorun.inf" for a drive. A drive is the mount point of a FAT, exFAT or NTFS file
// system, the media Windows reads "autorun.inf" from; every other folder is a folder.
// A settings file that is not a regular file, or is larger than 1 MiB, is not edited;
// links named like the icon file are unlinked, their targets untouched. A folder's
// icon is also recorded in the file managers' metadata, so Linux desktops show it; the
// result is always that of the files.
class TCustomize {
public:
    explicit TCustomize(IFolderIconMetadata& Metadata = TFolderIconMetadata::Gio()) : FMetadata(Metadata) {}

    static bool IsDrive(const QString& Path);
    bool CustomizeIcon(const QString& Folder, TVTMultiImage& Icon);
    bool RemoveCustomization(const QString& Folder);
    // The icon file (full path) and index the folder or drive names now, for a folder
    // without one in "Desktop.ini" the file its metadata names; false with an empty
    // name when it names none.
    bool HasCustomization(const QString& Folder, QString& IconName, int& IconIndex) const;

    // The icon file written by the last SaveIcon, without its folder.
    QString CustomizedIconName;

    static void DeleteVeltoIconFiles(const QString& Folder);
    bool SaveIcon(const QString& Folder, TVTMultiImage& Icon);
    bool CustomizeFolder(const QString& Folder);
    bool CustomizeDrive(const QString& Folder);
    static bool RemoveFolderCustomization(const QString& Folder);
    static bool RemoveDriveCustomization(const QString& Folder);
    static bool HasFolderCustomization(const QString& Folder, QString& IconName, int& IconIndex);
    static bool HasDriveCustomization(const QString& Folder, QString& IconName, int& IconIndex);
    // Splits "file,index" when no file of the whole name exists; a relative name is
    // taken in Folder. An empty name when the file does not exist.
    static void ParseName(const QString& Folder, QString& Name, int& Index);
    // [.ShellClassInfo] of "Desktop.ini": IconResource as name "," index, IconFile and
    // IconIndex; the folder gets the system attribute where its file system keeps one.
    static bool SetFolderIcon(const QString& Folder, const QString& IconFile, int IconIndex);

private:
    IFolderIconMetadata& FMetadata;
};

} // namespace velto
