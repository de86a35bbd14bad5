#pragma once

#include "Batch/ListFillerThreads.h"
#include "Model/FileTypes.h"
#include "Workspace/GDIList.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace velto {

class TMultiImageExrtactor;

// An item that keeps its picture: it redraws it in BitmapRedraw over the list's
// checkerboard (or over nothing, for placeholders), so a checkerboard change keeps it.
// Selected, it shows a 1-pixel frame in the button-highlight colour inside its cell.
class TGDIListItemPicture : public TGDIListItem {
public:
    explicit TGDIListItemPicture(uint64_t Id) : FId(Id) {}

    uint64_t Id() const { return FId; }
    // Picture drawn centred over the background; Checker puts the checkerboard under
    // both. A background of $00FFFFFF paints nothing.
    void SetPicture(TGPBitmap Picture, uint32_t Background, bool Checker);
    const TGPBitmap& Picture() const { return FPicture; }

    void BitmapRedraw() override;
    void DrawAdditional(TGPGraphics& Canvas, float X, float Y) override;

private:
    uint64_t FId;
    TGPBitmap FPicture;
    uint32_t FBackground = NoBackground;
    bool FChecker = true;

public:
    static constexpr uint32_t NoBackground = 0x00FFFFFF;
};

// A group of the Extract dialog's and the resource editor's lists.
class TGDIListItemExtract : public TGDIListItemPicture {
public:
    using TGDIListItemPicture::TGDIListItemPicture;

    QString FResName;
    uint16_t LanguageID = 0;
};

// A folder or file of the Explorer panel; ftDirectory for folders.
class TGDIListItemExplorer : public TGDIListItemPicture {
public:
    using TGDIListItemPicture::TGDIListItemPicture;

    QString FFileName;
    TFileTypes FFileType = ftOther;
};

// Fills a list and loads its pictures on a worker. Destroying a filler stops its
// worker and waits for the decodes in flight; after that nothing more is added,
// drawn or hinted, and no end event is raised.
class TListFiller : public QObject {
    Q_OBJECT
public:
    explicit TListFiller(QObject* parent = nullptr);
    ~TListFiller() override;

    // Starts filling and returns at once.
    virtual void Fill(TGDIList* Lst) = 0;
    // Stops filling without waiting: the worker, asked to cancel and cut off from this
    // filler, goes to the caller, who waits for it before freeing it. Null when none runs.
    std::unique_ptr<TListFillerThread> Release();

    // Raised after each repaint of the whole list.
    std::function<void()> OnListRepainted;

protected:
    struct TResult {
        uint64_t Id = 0;
        QImage Picture;
        int Width = 0;
        int Height = 0;
        bool SizeHint = false;
    };

    void Start(std::unique_ptr<TListFillerThread> Thread);
    void RepaintList();
    // An entry the worker found, added after what came before it.
    void QueueEntry(quint64 Generation, TExplorerEntry Entry);
    // Makes the item of a queued entry; none when the filler lists no entries.
    virtual TGDIListItemPicture* AddContent(const TExplorerEntry& Entry);
    // Applies a result to the item that still carries its id.
    virtual void Apply(TGDIListItemPicture& Item, const TResult& Result) = 0;
    // At the end of each turn, with the number of items in view it drew a picture on.
    virtual void Applied(int Count);
    virtual void Ended();
    bool Current(quint64 Generation) const { return FThread && Generation == FThread->Generation(); }

    TGDIList* FLst = nullptr;
    std::unique_ptr<TListFillerThread> FThread;

private:
    void Queue(quint64 Generation, quint64 Id, QImage Picture, int Width, int Height, bool SizeHint);
    void PostDrain();
    void ApplyPending();

    // What arrived from the worker, in its order. One turn of the event loop works on it
    // for a slice of time at most and leaves the rest to the next turn, so the window
    // keeps answering however much arrives at once.
    std::deque<std::variant<TResult, TExplorerEntry>> FPending;
    bool FDrainPosted = false;
    // The worker ended: the end is raised once everything before it was applied.
    bool FEndQueued = false;
};

// The icons (or cursors) of an extractor: every caption at once, then a thumbnail per
// group. The extractor is the owner's and must outlive the filler.
class TResourceListFiller : public TListFiller {
    Q_OBJECT
public:
    explicit TResourceListFiller(TMultiImageExrtactor* Extractor, QObject* parent = nullptr);

    void Fill(TGDIList* Lst) override;
    virtual QString GetResNam(const QString& ResName, const QString& DisplayName, int ImageCount, int IconIndex) const;

    // Items in the list before filling.
    int ListIndex = 0;

protected:
    void Apply(TGDIListItemPicture& Item, const TResult& Result) override;
    void Ended() override;
    QString IndexedCaption(const QString& Key, const QString& Default, const QString& DisplayName, int ImageCount,
                           int IconIndex) const;

    TMultiImageExrtactor* FExtractor;

private:
    std::vector<uint64_t> FIds;
};

class TCursorResourceListFiller : public TResourceListFiller {
    Q_OBJECT
public:
    using TResourceListFiller::TResourceListFiller;
    QString GetResNam(const QString& ResName, const QString& DisplayName, int ImageCount, int IconIndex) const override;
};

class TResourceEditorListFiller : public TResourceListFiller {
    Q_OBJECT
public:
    using TResourceListFiller::TResourceListFiller;
    QString GetResNam(const QString& ResName, const QString& DisplayName, int ImageCount, int IconIndex) const override;

    bool ShowResName = false;
};

// One folder of the Explorer panel: folders, pictures and binaries with their
// thumbnails. One filler fills once; the owner makes a new one per folder.
class TExplorerListFiller : public TListFiller {
    Q_OBJECT
public:
    explicit TExplorerListFiller(QObject* parent = nullptr);

    void Fill(TGDIList* Lst) override;

    QString FPath;
    bool FShowText = true;
    uint32_t FBGColor = TGDIListItemPicture::NoBackground;
    bool ShowDir = true;
    bool ShowImg = true;
    bool ShowRes = true;
    // Decoding threads; 0 for one per core.
    int ThreadCount = 0;
    // Raised once when the whole folder was handled.
    std::function<void(QObject* Sender)> OnFillEnded;

protected:
    TGDIListItemPicture* AddContent(const TExplorerEntry& Entry) override;
    void Apply(TGDIListItemPicture& Item, const TResult& Result) override;
    void Applied(int Count) override;
    void Ended() override;

private:
    int FAdded = 0;
    bool FRepaintDue = false;
    QImage FWait;
    QImage FFolder;
    QImage FFolderUp;
};

// "N KB": bytes / 1024 with two decimals and the locale's thousands separator.
QString KilobyteText(qint64 Bytes);

} // namespace velto
