/*
 * Keeps undo snapshots on disk, one file per step, in a folder that is checked each time a step
 * needs it. TMemento::Create first reserves an empty file there; THistoryIOImage::Save then fills
 * such a file from a frame, and Load turns it back into the frame's depth, palette and pixels.
 * THistory owns the mementos, and destroying one deletes its files, so trimming the list also
 * frees the disk. The configured folder and the free-space query are process-wide settings shared
 * by the static folder functions.
 */
#include "Model/History.h"

#include "Model/VTImage.h"
#include "Platform/PngCodec.h"
#include "Services/Core/Utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <signal.h>
#include <unistd.h>

namespace velto {

namespace {

// Larger than any frame's snapshot can be (the largest bitmap stored raw, plus header and
// palette); a bigger file is not ours.
constexpr qint64 MaxSnapshotBytes = qint64(1) << 31;

void AppendLE32(QByteArray& data, uint32_t value)
{
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char((value >> 24) & 0xFF)};
    data.append(bytes, 4);
}

// The caller must make sure that four bytes exist from that offset on; nothing is checked here.
uint32_t ReadLE32(const QByteArray& data, qsizetype at)
{
    // Read as unsigned bytes, since a signed char of 0x80 or more would spread its sign bit over
    // the higher bytes.
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Rows are compared one at a time through ScanLine, so only the four bytes of each visible pixel
// count.
bool SamePixels(const TGPBitmap& A, const TGPBitmap& B)
{
    if (A.GetWidth() != B.GetWidth() || A.GetHeight() != B.GetHeight())
        return false;
    const size_t bytes = size_t(A.GetWidth()) * 4;
    for (int y = 0; y < A.GetHeight(); ++y)
        if (std::memcmp(A.ScanLine(y), B.ScanLine(y), bytes) != 0)
            return false;
    return true;
}

const QString SnapshotPrefix = QStringLiteral("~vt");

THistoryFolder::TFreeSpaceQuery& FreeSpaceQuery()
{
    static THistoryFolder::TFreeSpaceQuery query;
    return query;
}

QString& ConfiguredPath()
{
    static QString path;
    return path;
}

constexpr QFileDevice::Permissions OwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A folder we may keep snapshots in: a real folder (not a link planted by someone else).
// The default folder is ours alone, owned by us with access for nobody else; a folder
// the user chose is taken as it is, and a missing one is made private.
bool PrepareFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            return false;
        QFile::setPermissions(folder, OwnerOnlyFolder);
    }
    const QFileInfo info(folder);
    // isDir() follows links, so a link to a folder would pass without the separate isSymLink()
    // test.
    if (info.isSymLink() || !info.isDir())
        return false;
    if (folder != THistoryFolder::DefaultPath())
        return true;
    // Ownership is tested first, so permissions are only reset on a folder that is already ours.
    return info.ownerId() == uint(getuid()) && QFile::setPermissions(folder, OwnerOnlyFolder);
}

// The owning process of a snapshot file, from its name "~vt<pid>_<tag>.tmp".
std::optional<qint64> OwnerOf(const QString& name)
{
    if (!name.startsWith(SnapshotPrefix))
        return std::nullopt;
    // For "~vt1234_9f.tmp" the underscore is at 7 and the digits are the four characters from 3. A
    // missing underscore gives -1, so the comparison below rejects it together with an empty
    // number.
    const qsizetype end = name.indexOf('_', SnapshotPrefix.size());
    if (end <= SnapshotPrefix.size())
        return std::nullopt;
    bool ok = false;
    const qint64 pid = name.mid(SnapshotPrefix.size(), end - SnapshotPrefix.size()).toLongLong(&ok);
    // Zero and negative numbers must not reach kill(), which takes them as process groups.
    if (!ok || pid <= 0)
        return std::nullopt;
    return pid;
}

// Signal 0 delivers nothing and only tests whether the process exists; EPERM means it exists but
// belongs to another user.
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
        // NewOnly makes creation fail if the name is taken, so two callers cannot get the same
        // file. It stays behind empty, holding the name until it is written.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return name;
        // A taken name is worth another random tag; any other failure would just repeat.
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
    // Stays empty when the disk query reports a negative value, and unknown space counts as no
    // room.
    std::optional<qint64> free;
    if (FreeSpaceQuery()) {
        free = FreeSpaceQuery()(folder);
    } else if (const int64_t bytes = TSysUtilities::GetDiskFree(folder); bytes >= 0) {
        free = bytes;
    }
    return free && *free >= MinimumFreeBytes;
}

void THistoryFolder::SetFreeSpaceQuery(TFreeSpaceQuery Query)
{
    FreeSpaceQuery() = std::move(Query);
}

// Does not create or alter the folder, and leaves files whose process is still running, this one
// included.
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

// The reserved file lives exactly as long as its memento.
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

// Index 2 of five items keeps three; -1 or less keeps none. FSelected is left as it was, so the
// caller has to set it.
void THistory::KeepUntil(int Index)
{
    const int keep = std::max(Index, -1) + 1;
    if (keep < GetCount())
        FItems.resize(size_t(keep));
}

// Drops the oldest items, which shifts the remaining indexes down without adjusting FSelected.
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
    // Steps after Idx go before the limit is applied, so undone steps do not push out older ones.
    // With Max 3 and three items, Idx 0 leaves one and ends with two; Idx 2 drops the oldest and
    // ends with three.
    if (!FItems.empty())
        KeepUntil(Idx);
    if (GetCount() >= Max)
        KeepLast(Max - 1);
    FItems.push_back(std::move(Mem));
    FSelected = GetCount() - 1;
}

// The file holds the depth, then the palette, four bytes each, then a PNG.
bool THistoryIOImage::Save(const TVTImage& Frame, const QString& FileName)
{
    QByteArray data;
    AppendLE32(data, uint32_t(Frame.FDataType));
    for (int i = 0; i < Frame.FPalette->Count(); ++i)
        AppendLE32(data, Frame.FPalette->GetPalette(i));
    const TSnapshotCache* last = Frame.FLastSnapshot.get();
    // The cheap comparison of depth and palette comes before the pixels; when all match, the
    // earlier bytes are reused and encoding is skipped.
    if (last && last->File.size() > data.size() && last->File.startsWith(data) &&
        SamePixels(last->Pixels, Frame.FBitmap)) {
        data = last->File;
    } else {
        // A snapshot is written after every edit and read back only on undo: the fastest
        // deflate level keeps the step short, and the file is a PNG like any other.
        QByteArray png;
        if (!TPngCodec::Encode(Frame.FBitmap, png, 1))
            return false;
        data.append(png);
        // The cache describes encoded bytes, not a file, so it stays valid even if the writing
        // below fails.
        Frame.FLastSnapshot = std::make_unique<TSnapshotCache>(TSnapshotCache{Frame.FBitmap.Clone(), data});
    }
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Flushing here brings out write errors, such as a full disk, that buffering would hide.
    if (file.write(data) != data.size() || !file.flush())
        return false;
    file.close();
    return file.error() == QFileDevice::NoError;
}

bool THistoryIOImage::Load(TVTImage& Frame, const QString& FileName)
{
    QFile file(FileName);
    // The size is checked before readAll() so that a huge file is never taken into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxSnapshotBytes)
        return false;
    const QByteArray data = file.readAll();
    if (data.size() < 4)
        return false;
    const uint32_t bits = ReadLE32(data, 0);
    if (!IsValidBitCount(int(bits)))
        return false;
    const TBitCount depth = TBitCount(bits);
    const int count = PaletteCountOf(depth);
    // A palette of 256 entries would put the PNG at 4 + 1024 = 1028. The test below also
    // guarantees that every palette read stays inside the data.
    const qsizetype pngOffset = 4 + qsizetype(count) * 4;
    if (data.size() <= pngOffset)
        return false;
    const QByteArray png = data.mid(pngOffset);
    // The dimensions are checked before decoding, so an impossible size is refused without
    // unpacking its pixels.
    const auto size = TPngCodec::ReadSize(png);
    if (!size || !TGPBitmap::IsValidSize(size->width(), size->height()))
        return false;
    auto bitmap = TPngCodec::Decode(png);
    if (!bitmap || bitmap->IsNull())
        return false;

    // The frame is first touched here, after every check, so a rejected file leaves it unchanged.
    Frame.SetDataType(depth);
    for (int i = 0; i < count; ++i)
        Frame.FPalette->SetPalette(i, ReadLE32(data, 4 + qsizetype(i) * 4));
    Frame.FBitmap = std::move(*bitmap);
    return true;
}

} // namespace velto
