#include "Model/History.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>

#include <signal.h>
#include <unistd.h>

namespace velto {

namespace {

const QString SnapshotPrefix = QStringLiteral("~vt");

QString& ConfiguredPath()
{
    static QString path;
    return path;
}

// A folder we may keep snapshots in: a real folder of our own (not a link planted by
// someone else), readable and writable by us alone.
bool PrepareFolder(const QString& folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != uint(getuid()))
        return false;
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The owning process of a snapshot file, from its name "~vt<pid>_<tag>.tmp".
std::optional<qint64> OwnerOf(const QString& name)
{
    if (!name.startsWith(SnapshotPrefix))
        return std::nullopt;
    const qsizetype end = name.indexOf('_', SnapshotPrefix.size());
    if (end <= SnapshotPrefix.size())
        return std::nullopt;
    bool ok = false;
    const qint64 pid = name.mid(SnapshotPrefix.size(), end - SnapshotPrefix.size()).toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    return pid;
}

bool IsRunning(qint64 pid)
{
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

void THistoryFolder::SetPath(const QString& Folder)
{
    ConfiguredPath() = Folder;
}

QString THistoryFolder::DefaultPath()
{
    return QDir::tempPath() + "/Velto2History-" + QString::number(getuid());
}

QString THistoryFolder::GetPath()
{
    return ConfiguredPath().isEmpty() ? DefaultPath() : ConfiguredPath();
}

std::optional<QString> THistoryFolder::ReserveFile()
{
    const QString folder = GetPath();
    if (!PrepareFolder(folder))
        return std::nullopt;
    const QString stem = folder + "/" + SnapshotPrefix + QString::number(qint64(getpid())) + "_";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = stem + QString::number(QRandomGenerator::global()->generate(), 16) + ".tmp";
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return name;
        }
        if (file.exists())
            continue;
        return std::nullopt;
    }
    return std::nullopt;
}

bool THistoryFolder::HasRoomForStep()
{
    const QString folder = GetPath();
    if (!PrepareFolder(folder))
        return false;
    QStorageInfo storage(folder);
    return storage.isValid() && storage.bytesAvailable() >= MinimumFreeBytes;
}

int THistoryFolder::RemoveLeftovers()
{
    const QString folder = GetPath();
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink() || info.ownerId() != uint(getuid()))
        return 0;
    int removed = 0;
    const QStringList names = QDir(folder).entryList({SnapshotPrefix + "*"}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        const auto owner = OwnerOf(name);
        if (!owner || *owner == getpid() || IsRunning(*owner))
            continue;
        if (QFile::remove(folder + "/" + name))
            ++removed;
    }
    return removed;
}

std::unique_ptr<TMemento> TMemento::Create()
{
    auto fileName = THistoryFolder::ReserveFile();
    if (!fileName)
        return nullptr;
    return std::unique_ptr<TMemento>(new TMemento(*fileName));
}

TMemento::~TMemento()
{
    QFile::remove(FFileName);
    if (!FSelectionFileName.isEmpty())
        QFile::remove(FSelectionFileName);
}

void THistory::Clear()
{
    FItems.clear();
    FSelected = -1;
}

TMemento* THistory::GetItem(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        return nullptr;
    return FItems[size_t(Index)].get();
}

void THistory::KeepUntil(int Index)
{
    const int keep = std::max(Index, -1) + 1;
    if (keep < GetCount())
        FItems.resize(size_t(keep));
}

void THistory::KeepLast(int N)
{
    if (N < 0 || N >= GetCount())
        return;
    FItems.erase(FItems.begin(), FItems.end() - N);
}

void THistory::AddMemento(int Idx, int Max, std::unique_ptr<TMemento> Mem)
{
    if (!Mem)
        return;
    if (!FItems.empty())
        KeepUntil(Idx);
    if (GetCount() >= Max)
        KeepLast(Max - 1);
    FItems.push_back(std::move(Mem));
    FSelected = GetCount() - 1;
}

} // namespace velto
