/*
 * Each public call opens the path once and works on that descriptor alone, so the probe and the
 * change concern the same file even if the path is renamed meanwhile. The FAT ioctl is tried
 * first, then the NTFS-3G extended attribute, and the mode bits are used when both fail. The query
 * that succeeds also decides how a change is written back. Nothing is remembered between calls.
 */
#include "Platform/FileAttributes.h"

#include <QFile>

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>

namespace velto {

namespace {

const char* const NtfsAttribute = "system.ntfs_attrib_be";
constexpr unsigned Known = TFileAttributes::ReadOnly | TFileAttributes::Hidden | TFileAttributes::System;

// An open descriptor of Path that did not follow a link; -1 otherwise.
class TNoFollow {
public:
    // O_NOFOLLOW refuses a link only as the last part of the path; links among the parent folders
    // are still followed. O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. A
    // file the user may not read also gives -1.
    explicit TNoFollow(const QString& Path)
        : FFd(::open(QFile::encodeName(Path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK))
    {
    }
    ~TNoFollow()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TNoFollow(const TNoFollow&) = delete;
    TNoFollow& operator=(const TNoFollow&) = delete;
    int Fd() const { return FFd; }

private:
    int FFd;
};

bool FatAttributes(int Fd, uint32_t& Value)
{
    return ::ioctl(Fd, FAT_IOCTL_GET_ATTRIBUTES, &Value) == 0;
}

bool NtfsAttributes(int Fd, uint32_t& Value)
{
    unsigned char bytes[4] = {};
    if (::fgetxattr(Fd, NtfsAttribute, bytes, sizeof bytes) != sizeof bytes)
        return false;
    // The most significant byte comes first: 00 00 00 06 gives 6, hidden and system.
    Value = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    return true;
}

} // namespace

std::optional<TFileAttributes::TKind> TFileAttributes::Kind(const QString& Path)
{
    const TNoFollow file(Path);
    if (file.Fd() < 0)
        return std::nullopt;
    uint32_t value = 0;
    if (FatAttributes(file.Fd(), value))
        return TKind::akFat;
    if (NtfsAttributes(file.Fd(), value))
        return TKind::akNtfs3g;
    return TKind::akPlain;
}

std::optional<unsigned> TFileAttributes::Get(const QString& Path)
{
    const TNoFollow file(Path);
    if (file.Fd() < 0)
        return std::nullopt;
    uint32_t value = 0;
    if (FatAttributes(file.Fd(), value) || NtfsAttributes(file.Fd(), value))
        return value & Known;
    struct stat info {};
    if (::fstat(file.Fd(), &info) != 0)
        return std::nullopt;
    // The owner's bit alone decides: mode 0464 is read-only although the group may write.
    return (info.st_mode & S_IWUSR) ? 0u : ReadOnly;
}

bool TFileAttributes::Set(const QString& Path, unsigned Value)
{
    const TNoFollow file(Path);
    if (file.Fd() < 0)
        return false;
    uint32_t value = 0;
    if (FatAttributes(file.Fd(), value)) {
        // Bits outside the three survive: a stored 0x21 set to Hidden becomes 0x22.
        value = (value & ~Known) | (Value & Known);
        return ::ioctl(file.Fd(), FAT_IOCTL_SET_ATTRIBUTES, &value) == 0;
    }
    if (NtfsAttributes(file.Fd(), value)) {
        value = (value & ~Known) | (Value & Known);
        const unsigned char bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                                        uint8_t(value)};
        return ::fsetxattr(file.Fd(), NtfsAttribute, bytes, sizeof bytes, 0) == 0;
    }
    struct stat info {};
    if (::fstat(file.Fd(), &info) != 0)
        return false;
    // A folder, or anything else but a regular file, stays unchanged and counts as success.
    if (!S_ISREG(info.st_mode))
        return true;
    const mode_t write = S_IWUSR | S_IWGRP | S_IWOTH;
    // Read-only takes every write bit away; writable gives the owner's back.
    const mode_t mode = (Value & ReadOnly) ? (info.st_mode & ~write) : (info.st_mode | S_IWUSR);
    // 0666 becomes 0444 with ReadOnly and then 0644 without it, as the group's and others' bits
    // are not restored. The mask drops the file type bits that st_mode also holds.
    return ::fchmod(file.Fd(), mode & 07777) == 0;
}

} // namespace velto
