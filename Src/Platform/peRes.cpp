/*
 * Edits the resources of a PE file as a tree in memory and writes the result in one go.
 * BeginUpdateResourceW opens and locks the file, reads the tree of types, names and languages, and
 * hands out a handle. Changes and reads work on that tree, so the file keeps its content until
 * EndUpdateResourceW writes or drops the update and frees the handle. Live handles sit in one
 * shared set that is consulted before a handle is used. SetError keeps the last reason for each
 * thread separately.
 */
#include "Platform/peRes.h"

#include "Platform/ResourceGroup.h"
#include "Platform/peResWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

using namespace peres;

namespace {

// Success does not reset it, so it is to be read only after a call has failed, on the same thread.
thread_local uint32_t LastError = 0;

void SetError(uint32_t error)
{
    LastError = error;
}

// Updates still open. The ones a caller never ended are released at shut-down, which
// also removes their spill files.
class TOpenUpdates {
public:
    ~TOpenUpdates()
    {
        for (TResourceUpdate* update : FUpdates)
            delete update;
    }
    void Add(TResourceUpdate* update)
    {
        std::lock_guard lock(FMutex);
        FUpdates.insert(update);
    }
    bool Contains(TResourceUpdate* update)
    {
        std::lock_guard lock(FMutex);
        return FUpdates.count(update) != 0;
    }
    // Of several callers with the same handle only one gets true, and that one takes over
    // ownership.
    bool Remove(TResourceUpdate* update)
    {
        std::lock_guard lock(FMutex);
        return FUpdates.erase(update) != 0;
    }

private:
    // Guards the set alone. The updates it points to have no lock here, so one handle must not be
    // used by two threads at the same time.
    std::mutex FMutex;
    std::set<TResourceUpdate*> FUpdates;
};

TOpenUpdates& OpenUpdates()
{
    static TOpenUpdates updates;
    return updates;
}

// Compares the pointer without following it, so a handle that was already ended is refused instead
// of being dereferenced.
bool IsValid(TResourceUpdateHandle handle)
{
    if (handle && OpenUpdates().Contains(handle))
        return true;
    SetError(ERROR_INVALID_HANDLE);
    return false;
}

// Data up to MaxMemoryResourceBytes is held in Memory and larger data in Spill; the other member
// stays empty.
struct TPayload {
    uint32_t Size = 0;
    QByteArray Memory;
    std::unique_ptr<QTemporaryFile> Spill;
};

bool MakePayload(const void* data, uint32_t size, TPayload& payload)
{
    payload.Size = size;
    if (size <= MaxMemoryResourceBytes) {
        payload.Memory = QByteArray(static_cast<const char*>(data), qsizetype(size));
        return true;
    }
    auto spill = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/velto-res-XXXXXX"));
    // The flush brings out a full disk here, while the tree is still unchanged.
    if (!spill->open() || spill->write(static_cast<const char*>(data), qint64(size)) != qint64(size) ||
        !spill->flush()) {
        SetError(ERROR_WRITE_FAULT);
        return false;
    }
    payload.Spill = std::move(spill);
    return true;
}

// Replaces whatever the leaf held. ReadLeaf prefers a file offset to the memory buffer, so an
// offset left behind would bring back the old data.
void SetData(TResItem* leaf, TPayload&& payload)
{
    leaf->fileOffset.reset();
    leaf->size = payload.Size;
    leaf->codePage = 0;
    leaf->strBuf = std::move(payload.Memory);
    leaf->fileBuf = std::move(payload.Spill);
}

// At most limit bytes from the start of the leaf's data.
bool ReadLeaf(TResourceUpdate& update, const TResItem& leaf, QByteArray& data, uint32_t limit = UINT32_MAX)
{
    const uint32_t size = std::min(leaf.size, limit);
    data = QByteArray(qsizetype(size), Qt::Uninitialized);
    if (leaf.fileBuf)
        return leaf.fileBuf->seek(0) && leaf.fileBuf->read(data.data(), data.size()) == data.size();
    if (leaf.fileOffset)
        return ReadAt(update.File, *leaf.fileOffset, data.data(), size);
    data = leaf.strBuf.left(qsizetype(size));
    return true;
}

// A group's header and as many entries as its count can name; groups may share one
// larger block of data.
constexpr uint32_t MaxGroupBytes = GroupHeaderSize + 0xFFFF * GroupEntrySize;

// The member list is read first, because it goes away with the group. The group is then deleted
// before the remaining ones are scanned, or it would count its own members as used. If A lists 1
// and 2 and B lists 2 and 3, deleting A removes member 1 and keeps 2.
bool DeleteGroup(TResourceUpdateHandle handle, uint16_t groupType, uint16_t memberType, const TResId& name,
                 uint16_t language)
{
    if (!IsValid(handle))
        return false;
    TResItem* root = handle->Root.get();
    const TResItem* leaf = FindLeaf(FindDirectory(FindDirectory(root, TResId::Number(groupType)), name), language);
    // A group that does not exist counts as deleted.
    if (!leaf)
        return true;
    QByteArray group;
    // The limit is 6 + 65535 * 14 = 917516 bytes.
    if (!ReadLeaf(*handle, *leaf, group, MaxGroupBytes))
        return false;
    // Icon and cursor group entries both end with the member's identifier.
    const auto entries = ReadIconGroup(group);
    if (!UpdateResourceW(handle, TResId::Number(groupType), name, language, nullptr, 0))
        return false;
    // Without a readable list nobody knows which members belonged to the group, so they all stay.
    if (!entries)
        return true;

    // Members that a remaining group of the same language still lists stay.
    std::set<uint16_t> used;
    // Looked up again because deleting the last group of a type also removes the type's directory.
    if (TResItem* groups = FindDirectory(root, TResId::Number(groupType)))
        for (const auto& groupName : groups->child)
            if (TResItem* leaf = groupName->isDir ? FindLeaf(groupName.get(), language) : nullptr) {
                QByteArray other;
                if (!ReadLeaf(*handle, *leaf, other, MaxGroupBytes))
                    return false;
                if (const auto otherEntries = ReadIconGroup(other))
                    for (const TIconGroupEntry& entry : *otherEntries)
                        used.insert(entry.Id);
            }
    // One failed removal does not stop the others: the call stands left of &&, so it runs even
    // when ok is already false.
    bool ok = true;
    for (const TIconGroupEntry& entry : *entries)
        if (!used.count(entry.Id))
            ok = UpdateResourceW(handle, TResId::Number(memberType), TResId::Number(entry.Id), language, nullptr, 0) &&
                 ok;
    return ok;
}

} // namespace

uint32_t GetResourceUpdateError()
{
    return LastError;
}

TResourceUpdateHandle BeginUpdateResourceW(const QString& fileName, bool deleteExisting)
{
    try {
        // The smart pointer owns the update until the end, so an early return closes the file and
        // thereby drops its lock.
        auto update = std::make_unique<TResourceUpdate>();
        update->FileName = fileName;
        update->File.setFileName(fileName);
        if (!update->File.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
            SetError(QFileInfo::exists(fileName) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        struct stat status;
        if (::fstat(update->File.handle(), &status) != 0 || !S_ISREG(status.st_mode)) {
            SetError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // Another update of the same file would be overwritten by this one.
        if (::flock(update->File.handle(), LOCK_EX | LOCK_NB) != 0) {
            SetError(ERROR_SHARING_VIOLATION);
            return nullptr;
        }
        // Read only once the lock is held, so no other update can change the file in between.
        if (const uint32_t error = ReadLayout(update->File, update->Layout)) {
            SetError(error);
            return nullptr;
        }
        if (deleteExisting) {
            // The existing resources are left out by starting from an empty root; the layout is
            // read either way.
            update->Root = NewDirectory(TResId::Number(0));
        } else {
            update->Root = ReadTree(update->File, update->Layout);
            if (!update->Root) {
                SetError(ERROR_INVALID_DATA);
                return nullptr;
            }
        }
        // Registered before the release: if the insertion throws, the smart pointer still frees
        // the update.
        OpenUpdates().Add(update.get());
        return update.release();
    } catch (...) {
        SetError(ERROR_INVALID_DATA);
        return nullptr;
    }
}

// Non-null data adds or replaces a resource, and a size of 0 then stores an empty one. Null data
// deletes, and deleting something absent succeeds.
bool UpdateResourceW(TResourceUpdateHandle handle, const TResId& type, const TResId& name, uint16_t language,
                     const void* data, uint32_t size)
{
    if (!IsValid(handle))
        return false;
    // The resource format stores a name's length in 16 bits.
    if ((!type.IsNumber() && type.GetName().size() > 0xFFFF) || (!name.IsNumber() && name.GetName().size() > 0xFFFF)) {
        SetError(ERROR_INVALID_DATA);
        return false;
    }
    try {
        TResItem* root = handle->Root.get();
        TResItem* typeDir = FindDirectory(root, type);
        TResItem* nameDir = FindDirectory(typeDir, name);
        TResItem* leaf = FindLeaf(nameDir, language);
        if (data) {
            // Made before any directory is inserted, so a failed spill leaves the old data in
            // place and no empty directories.
            TPayload payload;
            if (!MakePayload(data, size, payload))
                return false;
            if (!leaf) {
                if (!typeDir) {
                    auto dir = NewDirectory(type);
                    typeDir = Insert(root, std::move(dir));
                }
                if (!nameDir)
                    nameDir = Insert(typeDir, NewDirectory(name));
                auto item = std::make_unique<TResItem>();
                item->id = TResId::Number(language);
                leaf = Insert(nameDir, std::move(item));
            }
            SetData(leaf, std::move(payload));
            return true;
        }
        // Emptied directories are removed from the bottom up, so no type or name without content
        // stays in the tree.
        if (leaf) {
            Remove(nameDir, leaf);
            if (nameDir->child.empty())
                Remove(typeDir, nameDir);
            if (typeDir->child.empty())
                Remove(root, typeDir);
        } else if (nameDir && language == 0) {
            Remove(typeDir, nameDir);
            if (typeDir->child.empty())
                Remove(root, typeDir);
        } else if (!nameDir && typeDir && language == 0 && name == TResId::Number(0)) {
            // Likewise, name 0 with language 0 removes the whole type when no resource has that
            // name.
            Remove(root, typeDir);
        }
        return true;
    } catch (...) {
        SetError(ERROR_INVALID_DATA);
        return false;
    }
}

bool EndUpdateResourceW(TResourceUpdateHandle handle, bool discard)
{
    // Taking the handle out of the set first makes a second call fail and keeps the shut-down
    // clean-up from freeing it again.
    if (!IsValid(handle) || !OpenUpdates().Remove(handle))
        return false;
    // From here on the update is freed on each path, so the handle is dead even when writing
    // fails.
    std::unique_ptr<TResourceUpdate> update(handle);
    if (discard)
        return true;
    uint32_t error = 0;
    bool ok = false;
    try {
        ok = WriteUpdate(*update, error);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        SetError(error != 0 ? error : ERROR_WRITE_FAULT);
    return ok;
}

// Shows the pending state: data set earlier in this update is returned, and a deleted resource is
// not found.
bool GetResourceW(TResourceUpdateHandle handle, const TResId& type, const TResId& name, uint16_t language,
                  QByteArray& data)
{
    if (!IsValid(handle))
        return false;
    const TResItem* leaf = FindLeaf(FindDirectory(FindDirectory(handle->Root.get(), type), name), language);
    if (!leaf) {
        SetError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    try {
        if (ReadLeaf(*handle, *leaf, data))
            return true;
    } catch (...) {
    }
    // Reached by a failed read and by an exception alike; data may have been overwritten by then.
    SetError(ERROR_INVALID_DATA);
    return false;
}

bool GetIconGroupResourceW(TResourceUpdateHandle handle, const TResId& name, uint16_t language, QByteArray& group)
{
    return GetResourceW(handle, TResId::Number(RT_GROUP_ICON), name, language, group);
}

bool GetCursorGroupResourceW(TResourceUpdateHandle handle, const TResId& name, uint16_t language, QByteArray& group)
{
    return GetResourceW(handle, TResId::Number(RT_GROUP_CURSOR), name, language, group);
}

bool DeleteIconGroupResourceW(TResourceUpdateHandle handle, const TResId& name, uint16_t language)
{
    return DeleteGroup(handle, RT_GROUP_ICON, RT_ICON, name, language);
}

bool DeleteCursorGroupResourceW(TResourceUpdateHandle handle, const TResId& name, uint16_t language)
{
    return DeleteGroup(handle, RT_GROUP_CURSOR, RT_CURSOR, name, language);
}

} // namespace velto
