#pragma once

#include <QString>

#include <optional>

namespace velto {

// The DOS attributes Windows keeps for a file or folder: read-only, hidden and system.
// On FAT they are the file system's own (FAT_IOCTL_GET/SET_ATTRIBUTES), on NTFS-3G its
// "system.ntfs_attrib_be" attribute; every other file system has only read-only, taken
// from and put into the owner's write bit of a file. A folder's write bits are never
// changed, and no call follows a link: a link is refused.
class TFileAttributes {
public:
    static constexpr unsigned ReadOnly = 0x01;
    static constexpr unsigned Hidden = 0x02;
    static constexpr unsigned System = 0x04;

    enum class TKind { akFat, akNtfs3g, akPlain };
    // How the attributes are kept where Path lies; none when Path is missing or a link.
    static std::optional<TKind> Kind(const QString& Path);
    // The attributes; none when they cannot be read.
    static std::optional<unsigned> Get(const QString& Path);
    // Sets the attributes to Value (of the three above); false when they cannot be set.
    // Without hidden and system support only read-only is set, on files only.
    static bool Set(const QString& Path, unsigned Value);
};

} // namespace velto
