#pragma once

#include "Model/FileTypes.h"
#include "Platform/GPBitmap.h"

#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <vector>

namespace velto {

class TMultiImageExrtactor;

// Item ids are unique in the process: a result is applied only to the item that still
// carries its id, never to whatever took its place.
uint64_t NextListItemId();

// The frame fitted into a Width x Height picture without enlarging and centred, on a
// transparent picture of that size: smoothed (high-quality bilinear) when it must
// shrink, nearest neighbour otherwise. Null for an empty frame or picture size.
TGPBitmap ScaleThumbnail(const TGPBitmap& Frame, int Width, int Height);

// A worker that fills a list from outside the user-interface thread. It lists, detects,
// decodes and scales; it never touches a list. Its results are queued signals tagged
// with the filler's generation and the item's id; it never waits for the receiver.
class TListFillerThread : public QThread {
    Q_OBJECT
public:
    TListFillerThread(uint64_t Generation, int PictureWidth, int PictureHeight, QObject* parent = nullptr);

    // The worker stops before its next item; decodes in flight finish and are dropped.
    void RequestCancel() { FCancel.store(true); }
    bool CancelRequested() const { return FCancel.load(); }
    uint64_t Generation() const { return FGeneration; }

signals:
    // The picture has the item picture's size with the frame fitted in it; Width and
    // Height are the frame's own size (a JPEG is decoded no larger than the picture
    // needs, and its size is the file's).
    void ThumbnailReady(quint64 Generation, quint64 Id, QImage Picture, int Width, int Height, bool SizeHint);
    // Every item was handled; not sent after a cancel request.
    void FillEnded(quint64 Generation);

protected:
    // Runs the calling thread below the user-interface thread, so that decoding on
    // every core never keeps the window from answering.
    static void YieldToTheUserInterface();
    static constexpr int BackgroundNice = 10;
    // OwnSize is the frame's size when empty.
    void Thumbnail(uint64_t Id, const TGPBitmap& Frame, bool SizeHint, QSize OwnSize = {});

    const uint64_t FGeneration;
    const int FPictureWidth;
    const int FPictureHeight;

private:
    std::atomic<bool> FCancel{false};
};

// One thumbnail per icon of an extractor, in icon order. The extractor is the
// owner's; only LoadThumbnail is called on it, and only from this thread.
class TResourceListFillerThread : public TListFillerThread {
    Q_OBJECT
public:
    // Ids[i] is the id of the item of icon i.
    TResourceListFillerThread(uint64_t Generation, TMultiImageExrtactor* Extractor, int StartIndex,
                              std::vector<uint64_t> Ids, int PictureWidth, int PictureHeight,
                              QObject* parent = nullptr);

    int StartIndex() const { return FStartIndex; }

protected:
    void run() override { Execute(); }
    void Execute();

private:
    TMultiImageExrtactor* FExtractor;
    int FStartIndex;
    std::vector<uint64_t> FIds;
};

// One entry of a folder: what the filler needs to make its item.
struct TExplorerEntry {
    uint64_t Id = 0;
    QString FileName;
    TFileTypes FileType = ftOther;
    qint64 Size = 0;
    bool ParentFolder = false;
};

// What the explorer worker needs, copied in when it starts.
struct TExplorerFillSettings {
    QString Path;
    bool ShowDir = true;
    bool ShowImg = true;
    bool ShowRes = true;
    int PictureWidth = 0;
    int PictureHeight = 0;
    // The generic picture of a binary without a loadable icon.
    QImage ResPicture;
    // Decoding threads; 0 for one per core.
    int ThreadCount = 0;
};

// Lists one folder (folders first, ".." leading, then the files the settings keep,
// each group by name ignoring case), sends every entry, then decodes the files'
// thumbnails on a private pool of threads and sends them as they are done.
class TExplorerListFillerThread : public TListFillerThread {
    Q_OBJECT
public:
    TExplorerListFillerThread(uint64_t Generation, TExplorerFillSettings Settings, QObject* parent = nullptr);

    // The folder as listed: one trailing "/" removed, except from "/" itself.
    static QString NormalizedPath(const QString& Path);
    // Decodes in flight at most, per decoding thread.
    static constexpr int InFlightPerThread = 2;

signals:
    void EntryFound(quint64 Generation, velto::TExplorerEntry Entry);

protected:
    void run() override { Execute(); }
    void Execute();

private:
    void AddFolders(const QString& Path);
    void AddFiles(const QString& Path, std::vector<TExplorerEntry>& Files);
    void LoadThumbnail(const TExplorerEntry& Entry);
    void Send(TExplorerEntry Entry);

    TExplorerFillSettings FSettings;
};

} // namespace velto

Q_DECLARE_METATYPE(velto::TExplorerEntry)
