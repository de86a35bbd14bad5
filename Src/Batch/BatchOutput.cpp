/*
 * Gives each batch item a private folder to write in, then moves finished files into the output
 * folder under names nobody else holds. Staging lies inside the output folder because a rename
 * cannot cross file systems. Publish takes a candidate from GetUniqueFileName, lets MoveNoReplace
 * settle whether it is really free, and records the number in FLastNumber for the next output of
 * that name. Callers check IsValid first, publish before removing an item's folder, and call
 * RemoveStaging last.
 */
#include "Batch/BatchOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {

// The longest file name the file systems take, in bytes.
constexpr int MaxNameBytes = 255;
// Room for " (N)" up to five digits.
constexpr int NumberRoom = 8;

QByteArray Native(const QString& Name)
{
    return QFile::encodeName(Name);
}

bool IsForbidden(char32_t c)
{
    switch (c) {
    case U'/':
    case U'\\':
    case U':':
    case U'*':
    case U'?':
    case U'"':
    case U'<':
    case U'>':
    case U'|':
        return true;
    default:
        return c < 0x20 || c == 0x7F;
    }
}

} // namespace

TBatchOutput::TBatchOutput(const QString& Dir)
{
    // Publish compares folders as text, so the path is made absolute and clean once here. Cleaning
    // drops a trailing slash except on the root, hence the test before adding one.
    FDir = QDir::cleanPath(QFileInfo(Dir).absoluteFilePath());
    if (!FDir.endsWith(QLatin1Char('/')))
        FDir += QLatin1Char('/');
    RemoveStaleStaging(FDir);
    // The process id in the name lets a later job tell whether the owner still runs; the X
    // characters are replaced with random ones.
    const QString pattern = FDir + QLatin1String(StagingPrefix) + QString::number(QCoreApplication::applicationPid()) +
                            QStringLiteral("-XXXXXX");
    FStaging = std::make_unique<QTemporaryDir>(pattern);
    // A null FStaging is the one sign of failure that the other methods test.
    if (!FStaging->isValid())
        FStaging.reset();
}

TBatchOutput::~TBatchOutput() = default;

bool TBatchOutput::IsValid() const
{
    return FStaging != nullptr;
}

QString TBatchOutput::ItemFolder(int Index) const
{
    if (!FStaging)
        return {};
    const QString folder = FStaging->path() + QLatin1Char('/') + QString::number(Index);
    // An existing folder counts as success, so asking again for the same Index returns the same
    // path.
    if (::mkdir(Native(folder).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return folder + QLatin1Char('/');
}

void TBatchOutput::RemoveItemFolder(int Index) const
{
    if (FStaging)
        QDir(FStaging->path() + QLatin1Char('/') + QString::number(Index)).removeRecursively();
}

// Tries three ways in turn, each failing with EEXIST when the name is taken, which Publish reads
// as "try the next number".
int TBatchOutput::MoveNoReplace(const QString& From, const QString& To)
{
    const QByteArray from = Native(From);
    const QByteArray to = Native(To);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only these errors mean that the flag or the call is unsupported; anything else, EEXIST
    // included, is the final answer.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // The file system refuses the flag: a hard link never replaces either.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // Without hard links: claim the name by an exclusive create, then rename over the
    // placeholder, which only this job can have made.
    const int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    ::close(fd);
    if (::rename(from.constData(), to.constData()) == 0)
        return 0;
    // Saved first because the unlink may overwrite errno.
    const int error = errno;
    ::unlink(to.constData());
    return error;
}

std::optional<QString> TBatchOutput::Publish(const QString& Staged, const QString& Wanted)
{
    const auto fail = [&]() -> std::optional<QString> {
        ::unlink(Native(Staged).constData());
        return std::nullopt;
    };
    // Wanted must lie directly in the output folder: for "/out/", "/out/a.png" passes and
    // "/out/sub/a.png" fails.
    if (QFileInfo(Wanted).absolutePath() + QLatin1Char('/') != FDir)
        return fail();
    // Every try takes a name that was free a moment ago; losing it to someone else moves
    // the output on to the next number.
    int& last = FLastNumber[Wanted];
    // A new map entry starts at 0, so the first a.png tries the plain name and records 1; the
    // second starts at 2 and gets "a (2).png". The limit ends the search if others keep taking the
    // names.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int number = 1;
        const QString name = GetUniqueFileName(Wanted, last + 1, number);
        if (BeforeRename)
            BeforeRename(name);
        const int error = MoveNoReplace(Staged, name);
        if (error == 0) {
            last = number;
            return name;
        }
        if (error != EEXIST)
            return fail();
        last = number;
    }
    return fail();
}

// Syncing a folder persists its entries, not the contents of the files. Failure is not reported.
void TBatchOutput::Sync() const
{
    const int fd = ::open(Native(FDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void TBatchOutput::RemoveStaging()
{
    FStaging.reset();
}

bool TBatchOutput::Exists(const QString& FileName)
{
    struct stat info;
    // Any lstat error counts as free, so the answer is only a hint; in Publish the move itself
    // decides.
    return ::lstat(Native(FileName).constData(), &info) == 0;
}

QString TBatchOutput::GetUniqueFileName(const QString& FileName)
{
    int number = 1;
    return GetUniqueFileName(FileName, 1, number);
}

QString TBatchOutput::GetUniqueFileName(const QString& FileName, int First, int& Number)
{
    Number = 1;
    if (First <= 1 && !Exists(FileName))
        return FileName;
    // Without a slash this is -1, which makes folder empty and name the whole string.
    const int slash = int(FileName.lastIndexOf(QLatin1Char('/')));
    const QString folder = FileName.left(slash + 1);
    const QString name = FileName.mid(slash + 1);
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    // A dot in first place starts a hidden name, not an extension: ".profile" becomes ".profile
    // (2)", while "a.tar.gz" becomes "a.tar (2).gz".
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int number = std::max(First, 2);; ++number) {
        const QString candidate =
            folder + base + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')') + extension;
        if (!Exists(candidate)) {
            Number = number;
            return candidate;
        }
    }
}

QString TBatchOutput::CleanNamePart(const QString& Part, int MaxBytes)
{
    QString result;
    int bytes = 0;
    // Whole code points are taken, so neither a surrogate pair nor a UTF-8 sequence is ever split.
    for (const char32_t c : Part.toUcs4()) {
        const QString piece = IsForbidden(c) ? QStringLiteral("_") : QString::fromUcs4(&c, 1);
        const int size = int(piece.toUtf8().size());
        // Stops at the first piece that does not fit: "éé€" with 4 bytes allowed gives "éé", since
        // the euro sign would make 7.
        if (bytes + size > MaxBytes)
            break;
        result += piece;
        bytes += size;
    }
    return result;
}

int TBatchOutput::RoomFor(const QString& Prefix, const QString& Suffix)
{
    // A 5-byte prefix and ".png" leave 255 - 8 - 5 - 4 = 238 bytes. Affixes that are too long give
    // 0, for which CleanNamePart returns an empty part.
    return std::max(0, MaxNameBytes - NumberRoom - int(Prefix.toUtf8().size()) - int(Suffix.toUtf8().size()));
}

void TBatchOutput::RemoveStaleStaging(const QString& Dir)
{
    const QString prefix = QLatin1String(StagingPrefix);
    const QDir folder(Dir);
    // The prefix starts with a dot, so Hidden is needed to list these folders at all; links are
    // left out.
    const QStringList names = folder.entryList({prefix + QLatin1Char('*')},
                                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        // The search starts after the prefix, which has dashes of its own: in
        // ".velto-batch-4242-ab12Cd" it finds the dash at 17, and characters 13 to 16 give 4242.
        const int dash = int(name.indexOf(QLatin1Char('-'), prefix.size()));
        bool ok = false;
        const qint64 pid = name.mid(prefix.size(), dash - prefix.size()).toLongLong(&ok);
        // Zero and negative ids must not reach kill, where they address process groups. This
        // process's own id may belong to another running job.
        if (!ok || dash < 0 || pid <= 0 || pid == QCoreApplication::applicationPid())
            continue;
        // Signal 0 only probes. Just ESRCH proves the process gone; EPERM means that it runs under
        // another user.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        QDir(folder.filePath(name)).removeRecursively();
    }
}

} // namespace velto
