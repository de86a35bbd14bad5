#pragma once

#include "Batch/ResourceEditor.h"
#include "Platform/GPBitmap.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

namespace velto {

// One file the resource editor was asked to add: whether it is an icon (or cursor)
// file that loads with at least one frame, and its first frame fitted into the item's
// picture.
struct TLoadedResourceFile {
    QString FileName;
    bool Loaded = false;
    TGPBitmap Thumbnail;
};

// Loads the files on Threads workers (0: one per core) and returns them in the order
// given. A file of another kind, damaged or without frames is not loaded; nothing is
// shown. Cancel stops the workers before their next file; the files not reached are
// not loaded.
std::vector<TLoadedResourceFile> LoadResourceFiles(const QStringList& Files, TResType Kind, QSize Picture,
                                                   const std::atomic<bool>& Cancel, int Threads = 0);

// What one save of the resource editor writes.
struct TResourceSave {
    // The file edited; for a new library the name it is saved under.
    QString FileName;
    // A new library: made from the template in a temporary file beside FileName and
    // renamed over it only when every edit succeeded.
    bool IsNew = false;
    // A library of the kind: its names resource is written.
    bool IsLib = false;
    TResType Kind = rtIcon;
    TDeleteArray Deletions;
    TAddArray Additions;
    TAddArray Names;
};

enum class TResourceSaveResult { rsSaved, rsBackupFailed, rsFailed };

// Saves all or nothing. An existing file is first copied to FileName + ".bak" through a
// temporary file and a rename (an older copy is replaced); without the copy nothing is
// saved. After a failure the file is as it was and the copy is removed; after a
// success it stays. No temporary file is left in any case.
TResourceSaveResult SaveResources(const TResourceSave& Job, IProgressWindow* Progress);

// Converts a 16-bit library into Target through a temporary file beside it, renamed
// over Target only on success; a failure leaves Target as it was.
bool ConvertResources(const QString& Source, const QString& Target, TResType Kind);

} // namespace velto
