#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace velto::test {

// Makes a folder refuse new entries while it lives: by its permissions, or, for root
// (whom permissions do not stop), by the file system's immutable flag.
class TUnwritableFolder {
public:
    explicit TUnwritableFolder(const QString& Dir) : FDir(Dir) { FValid = Set(true); }
    ~TUnwritableFolder()
    {
        if (FValid)
            Set(false);
    }
    TUnwritableFolder(const TUnwritableFolder&) = delete;
    TUnwritableFolder& operator=(const TUnwritableFolder&) = delete;
    // False when the folder could not be made unwritable (no such flag on this file
    // system, or no right to set it).
    bool IsValid() const { return FValid; }

private:
    bool Set(bool On) const
    {
        if (::geteuid() != 0)
            return QFile(FDir).setPermissions(On ? QFile::ReadOwner | QFile::ExeOwner
                                                 : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const int fd = ::open(QFile::encodeName(FDir).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = On ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QString FDir;
    bool FValid = false;
};

} // namespace velto::test
