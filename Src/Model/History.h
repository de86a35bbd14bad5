#pragma once

#include "Model/VTPalette.h"
#include "Platform/GPBitmap.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

class TVTImage;

// The scope of an undo step.
enum THistoryType : int {
    htNone,
    htImage,
    htSelection,
    htAllImages,
    htLayer,
    htLayerProp,
};

// Where the snapshot files live. Each file is created exclusively with the prefix "~vt"
// followed by the number of the process that owns it, so that a later start can tell
// the leftovers of a dead instance from the files of one that still runs.
class THistoryFolder {
public:
    THistoryFolder() = delete;

    // The History panel's folder setting; empty returns to the default.
    static void SetPath(const QString& Folder);
    // The folder in use: the one set, else a private per-user folder (mode 0700) inside
    // the temporary folder, created when missing.
    static QString GetPath();
    static QString DefaultPath();
    // A new, empty, uniquely named file in the folder; none when it cannot be made.
    static std::optional<QString> ReserveFile();
    // At least 1 MiB free on the file system that holds the folder: a step may be recorded.
    // Free space that cannot be determined counts as too little.
    static bool HasRoomForStep();
    // The free bytes of the file system that holds a folder; none when unknown.
    using TFreeSpaceQuery = std::function<std::optional<qint64>(const QString& Folder)>;
    // Replaces the file system's answer; an empty query puts it back.
    static void SetFreeSpaceQuery(TFreeSpaceQuery Query);
    // Deletes the snapshot files of instances that no longer run; returns how many.
    static int RemoveLeftovers();
    static constexpr qint64 MinimumFreeBytes = 1024 * 1024;
};

// One snapshot: the file that holds the state and the name of the step that made it.
// Freeing the memento is the only way its files go away.
class TMemento {
public:
    // Reserves the snapshot file; none when the folder refuses it.
    static std::unique_ptr<TMemento> Create();
    ~TMemento();
    TMemento(const TMemento&) = delete;
    TMemento& operator=(const TMemento&) = delete;

    QString FFileName;
    int FImgIndex = 0;
    QString FSection;
    QString FKey;
    THistoryType FHistType = htNone;
    // Size and depth of the frame (of the selected layer) when the snapshot was taken, so
    // a restore can be tested before any file is read.
    int FWidth = 0;
    TBitCount FBitCount = bc32Bits;
    int FHeight = 0;
    QString FSelectionFileName;

private:
    explicit TMemento(QString fileName) : FFileName(std::move(fileName)) {}
};

// The snapshots of one frame (or one layered document), oldest first.
class THistory {
public:
    THistory() = default;
    ~THistory() { Clear(); }
    THistory(const THistory&) = delete;
    THistory& operator=(const THistory&) = delete;

    // Frees every snapshot with its files; nothing is current any more.
    void Clear();
    int GetCount() const { return int(FItems.size()); }
    // None outside 0 .. count - 1.
    TMemento* GetItem(int Index) const;
    // Keeps the snapshots 0 .. Index (-1 empties the list).
    void KeepUntil(int Index);
    // Keeps the N newest when 0 <= N < count.
    void KeepLast(int N);
    // Drops the redo branch after Idx, then the oldest so that at most Max remain, then
    // appends Mem as the current state.
    void AddMemento(int Idx, int Max, std::unique_ptr<TMemento> Mem);

    int FSelected = -1;
    std::vector<std::unique_ptr<TMemento>> FItems;
};

class THistoryIO {
public:
    virtual ~THistoryIO() = default;
    virtual bool Save(const TVTImage& Frame, const QString& FileName) = 0;
    virtual bool Load(TVTImage& Frame, const QString& FileName) = 0;
};

// The last snapshot file written of one frame with a copy of the pixels it holds: a step
// that left depth, palette and pixels as they were (a selection change) writes the same
// bytes again without encoding them.
struct TSnapshotCache {
    TGPBitmap Pixels;
    QByteArray File;
};

// The frame snapshot file: the bit count (32-bit little-endian), the palette entries
// (32-bit ARGB each, as many as the depth carries), then the bitmap as PNG.
class THistoryIOImage : public THistoryIO {
public:
    bool Save(const TVTImage& Frame, const QString& FileName) override;
    // Reads and checks the whole file first; replaces depth, palette and pixels together
    // or, on any failure, changes nothing.
    bool Load(TVTImage& Frame, const QString& FileName) override;
};

} // namespace velto
