/*
 * Fills lists with thumbnails from worker threads, one kind for the icons of an extractor and one
 * for the contents of a folder. Both lower their priority, load frame after frame, and pass each
 * through Thumbnail, which scales it and emits it with the generation and item id. The folder
 * worker emits its entries before any decoding starts, then shares the files among the threads of
 * a pool. The cancel flag is the state these threads share; it is tested between steps, and once
 * it is seen set no end signal follows.
 */
#include "Batch/ListFillerThreads.h"

#include "Batch/Extractors.h"
#include "Formats/AniIO.h"
#include "Formats/DecodeLimits.h"
#include "Formats/IcoIO.h"
#include "Formats/Importers.h"
#include "Formats/JpegCodec.h"
#include "Formats/MacIcoIO.h"
#include "Formats/VelIO.h"
#include "Model/Convert.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Platform/GPGraphics.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSemaphore>
#include <QThreadPool>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace velto {

uint64_t NextListItemId()
{
    // Counting starts at 1, so 0 is free to mean that no id was given yet. The atomic step lets
    // several fillers draw ids at once without getting the same one.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

TGPBitmap ScaleThumbnail(const TGPBitmap& Frame, int Width, int Height)
{
    if (Frame.IsNull() || !TGPBitmap::IsValidSize(Width, Height))
        return {};
    TGPBitmap picture(Width, Height);
    // A 100 x 50 frame in a 32 x 32 picture lands as 32 x 16, 8 pixels from the top, and counts as
    // shrinking; a 16 x 16 frame keeps its size and its hard pixels.
    const TGPRectF dest = TConvertCoordinate::GetImgDest(
        TGPRectF{0, 0, float(Width), float(Height)}, TGPRectF{0, 0, float(Frame.GetWidth()), float(Frame.GetHeight())});
    TGPGraphics graphics(picture);
    // Source copy writes the frame's alpha as it is instead of blending it with the empty picture.
    graphics.SetCompositingMode(TCompositingMode::CompositingModeSourceCopy);
    const bool shrinks = Frame.GetWidth() > dest.Width || Frame.GetHeight() > dest.Height;
    graphics.SetInterpolationMode(shrinks ? TInterpolationMode::InterpolationModeHighQualityBilinear
                                          : TInterpolationMode::InterpolationModeNearestNeighbor);
    graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
    graphics.DrawImage(Frame, dest);
    return picture;
}

void TListFillerThread::YieldToTheUserInterface()
{
    // Only this thread is lowered (Linux keeps a nice value per thread); it ends with
    // the fill.
    thread_local bool lowered = false;
    // Pool threads come here again for each file they take, so the flag keeps the system call to
    // one per thread. If the call fails, the thread goes on at its normal priority.
    if (!lowered)
        setpriority(PRIO_PROCESS, gettid(), BackgroundNice);
    lowered = true;
}

TListFillerThread::TListFillerThread(uint64_t Generation, int PictureWidth, int PictureHeight, QObject* parent)
    : QThread(parent), FGeneration(Generation), FPictureWidth(PictureWidth), FPictureHeight(PictureHeight)
{
}

void TListFillerThread::Thumbnail(uint64_t Id, const TGPBitmap& Frame, bool SizeHint, QSize OwnSize)
{
    TGPBitmap picture = ScaleThumbnail(Frame, FPictureWidth, FPictureHeight);
    // Tested after scaling, so a cancel that arrives during the decode or the scaling still drops
    // the picture.
    if (picture.IsNull() || CancelRequested())
        return;
    // A default QSize has negative sides and counts as empty, so callers that pass none get the
    // frame's size.
    if (OwnSize.isEmpty())
        OwnSize = QSize(Frame.GetWidth(), Frame.GetHeight());
    emit ThumbnailReady(FGeneration, Id, picture.Image(), OwnSize.width(), OwnSize.height(), SizeHint);
}

TResourceListFillerThread::TResourceListFillerThread(uint64_t Generation, TMultiImageExrtactor* Extractor,
                                                     int StartIndex, std::vector<uint64_t> Ids, int PictureWidth,
                                                     int PictureHeight, QObject* parent)
    : TListFillerThread(Generation, PictureWidth, PictureHeight, parent), FExtractor(Extractor),
      FStartIndex(StartIndex), FIds(std::move(Ids))
{
}

void TResourceListFillerThread::Execute()
{
    YieldToTheUserInterface();
    // The smaller count keeps both the icon index and FIds in range. Without an extractor the
    // count is 0, and the end signal is still sent.
    const int count = std::min<int>(FExtractor ? FExtractor->IconNumber() : 0, int(FIds.size()));
    for (int i = 0; i < count && !CancelRequested(); ++i) {
        TVTIcon doc;
        doc.FVerbose = false;
        // An icon that fails to load sends nothing, and the loop goes on to the next one.
        if (FExtractor->LoadThumbnail(i, doc) && doc.GetImageCount() > 0)
            Thumbnail(FIds[size_t(i)], doc.GetImage(0)->FBitmap, false);
    }
    if (!CancelRequested())
        emit FillEnded(FGeneration);
}

TExplorerListFillerThread::TExplorerListFillerThread(uint64_t Generation, TExplorerFillSettings Settings,
                                                     QObject* parent)
    : TListFillerThread(Generation, Settings.PictureWidth, Settings.PictureHeight, parent),
      FSettings(std::move(Settings))
{
}

QString TExplorerListFillerThread::NormalizedPath(const QString& Path)
{
    if (Path.size() > 1 && Path.endsWith(QLatin1Char('/')))
        return Path.left(Path.size() - 1);
    return Path;
}

namespace {

// Names in the order of a Windows listing: ignoring case, then exactly.
void SortNames(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // "a.ico" and "A.ico" are equal when case is ignored; the exact comparison then puts
        // "A.ico" first, which gives one fixed order for names that differ only in case.
        return c != 0 ? c < 0 : a < b;
    });
}

QString Join(const QString& folder, const QString& name)
{
    // Only the root already ends in "/", given a normalized path; the test avoids "//name" there.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool IsBinaryType(TFileTypes type)
{
    switch (type) {
    case ftMacBinary:
    case ftAppleSingle:
    case ftAppleDouble:
    case ftRawRes:
    case ftWin16Binary:
    case ftWin32Binary:
        return true;
    default:
        return false;
    }
}

// Taking the temporary by reference keeps the derived importer whole, so its own Import runs.
std::optional<TGPBitmap> ImportQuiet(TImport&& importer, const QString& fileName)
{
    importer.FVerbose = false;
    return importer.Import(fileName);
}

// Through the format's own reader, with messages off.
template <class Doc, class IO> std::optional<TGPBitmap> FirstFrame(const QString& fileName)
{
    Doc doc;
    doc.FVerbose = false;
    if (!IO(false).LoadFromFile(fileName, doc) || doc.GetImageCount() == 0)
        return std::nullopt;
    // Cloned because the document and its frames end with this function.
    return doc.GetImage(0)->FBitmap.Clone();
}

// A JPEG decoded no larger than its fit into the box needs, and its own size.
std::optional<TGPBitmap> LoadJpeg(const QString& fileName, QSize box, QSize& ownSize)
{
    const std::optional<QByteArray> data = ReadImportFile(fileName);
    if (!data)
        return std::nullopt;
    return TJpegCodec::Decode(*data, box, &ownSize);
}

// A picture or document's frame, and whether its size goes into the hint; a picture
// decoded at a reduced scale for the box gives its own size in ownSize.
std::optional<TGPBitmap> LoadPicture(const TExplorerEntry& entry, QSize box, bool& sizeHint, QSize& ownSize)
{
    sizeHint = true;
    switch (entry.FileType) {
    case ftJpg:
        return LoadJpeg(entry.FileName, box, ownSize);
    case ftPng:
    case ftGif:
    case ftTiff:
        return ImportQuiet(TImportGeneral(), entry.FileName);
    case ftBmp:
        return ImportQuiet(TImportBMP(), entry.FileName);
    case ftJpg2000:
    case ftJpg2000CS:
        return ImportQuiet(TImportJpeg2000(), entry.FileName);
    case ftXpm:
        return ImportQuiet(TImportXPM(), entry.FileName);
    case ftApng:
        return ImportQuiet(TImportPngFrame(), entry.FileName);
    case ftVel:
        return TVelIO(false).LoadPreview(entry.FileName);
    default:
        break;
    }
    // Types not handled by the first switch get here: icons, cursors and animations, whose size
    // stays out of the hint, and anything else, which gives no picture.
    sizeHint = false;
    switch (entry.FileType) {
    case ftIco:
        return FirstFrame<TVTIcon, TIcoIO>(entry.FileName);
    case ftMacIcon:
        return FirstFrame<TVTIcon, TMacIcoIO>(entry.FileName);
    case ftCur:
        return FirstFrame<TVTCursor, TIcoIO>(entry.FileName);
    case ftAni:
        return FirstFrame<TVTAni, TAniIO>(entry.FileName);
    default:
        return std::nullopt;
    }
}

std::unique_ptr<TMultiImageExrtactor> BinaryExtractor(const TExplorerEntry& entry)
{
    switch (entry.FileType) {
    case ftMacBinary:
    case ftAppleSingle:
    case ftAppleDouble:
    case ftRawRes:
        return std::make_unique<TMacIcoExtract>(entry.FileName, false);
    case ftWin16Binary:
        return std::make_unique<TWin16IcoExtract>(entry.FileName, false);
    case ftWin32Binary: {
        auto icons = std::make_unique<TIcoExtract>(entry.FileName, false);
        // Cursors are tried only when the file has no icons, so a file with both shows an icon.
        if (icons->IconNumber() == 0)
            return std::make_unique<TCursorExtract>(entry.FileName, false);
        return icons;
    }
    default:
        return nullptr;
    }
}

// The first icon of a binary as a 32-bit frame; none when it has none that loads.
std::optional<TGPBitmap> LoadBinaryIcon(const TExplorerEntry& entry)
{
    const std::unique_ptr<TMultiImageExrtactor> extractor = BinaryExtractor(entry);
    if (!extractor || extractor->IconNumber() < 1)
        return std::nullopt;
    // An icon document serves for a cursor group as well, since only the first frame's bitmap is
    // taken from it.
    TVTIcon doc;
    doc.FVerbose = false;
    if (!extractor->LoadThumbnail(0, doc) || doc.GetImageCount() == 0)
        return std::nullopt;
    return doc.GetImage(0)->FBitmap.Clone();
}

} // namespace

void TExplorerListFillerThread::Send(TExplorerEntry Entry)
{
    // Overwrites the 0 that AddFolders passes. The id need not be kept, because folders get no
    // thumbnail later.
    Entry.Id = NextListItemId();
    emit EntryFound(FGeneration, Entry);
}

void TExplorerListFillerThread::Execute()
{
    YieldToTheUserInterface();
    const QString path = NormalizedPath(FSettings.Path);
    if (FSettings.ShowDir)
        AddFolders(path);
    std::vector<TExplorerEntry> files;
    AddFiles(path, files);

    QThreadPool pool;
    const int threads = FSettings.ThreadCount > 0 ? FSettings.ThreadCount : QThread::idealThreadCount();
    pool.setMaxThreadCount(std::max(1, threads));
    // Limits the tasks queued or running: with 4 threads there are 8 permits, and the ninth file
    // waits until a task releases one.
    QSemaphore inFlight(std::max(1, threads) * InFlightPerThread);
    for (const TExplorerEntry& entry : files) {
        // Waits in steps of 20 ms, so that a cancel is noticed even while no permit comes free.
        while (!CancelRequested() && !inFlight.tryAcquire(1, 20)) {
        }
        if (CancelRequested())
            break;
        // The entry is copied into the task, but the semaphore and this object are used by
        // reference and must outlive it.
        pool.start([this, entry, &inFlight] {
            YieldToTheUserInterface();
            if (!CancelRequested())
                LoadThumbnail(entry);
            // Released on the cancelled path too, so each permit taken by the loop is given back.
            inFlight.release();
        });
    }
    // Needed after a cancel as well: the semaphore is declared after the pool and so is destroyed
    // first, while tasks could still be using it.
    pool.waitForDone();
    if (!CancelRequested())
        emit FillEnded(FGeneration);
}

void TExplorerListFillerThread::AddFolders(const QString& Path)
{
    const QDir dir(Path);
    // The root has no parent to offer, and a folder that does not exist gets no parent entry
    // either.
    if (Path != QLatin1String("/") && dir.exists())
        Send({0, QFileInfo(Path).absolutePath(), ftDirectory, 0, true});
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    SortNames(names);
    for (const QString& name : names) {
        if (CancelRequested())
            return;
        Send({0, Join(Path, name), ftDirectory, 0, false});
    }
}

void TExplorerListFillerThread::AddFiles(const QString& Path, std::vector<TExplorerEntry>& Files)
{
    if (!FSettings.ShowImg && !FSettings.ShowRes)
        return;
    QStringList names = QDir(Path).entryList(QDir::Files, QDir::NoSort);
    SortNames(names);
    for (const QString& name : names) {
        if (CancelRequested())
            return;
        const QString fileName = Join(Path, name);
        const QFileInfo info(fileName);
        // The file may have gone or changed since the folder was listed.
        if (!info.isFile())
            continue;
        const TFileTypes type = GetFileType(fileName).value_or(ftOther);
        // Each setting admits its own kinds: with ShowImg off and ShowRes on, ftWin32Binary is
        // kept and ftPng is dropped.
        if (!(FSettings.ShowImg && IsPictureType(type)) && !(FSettings.ShowRes && IsBinaryType(type)))
            continue;
        // The id is drawn here and not in Send, because the stored copy needs the same one for its
        // thumbnail to reach the right item.
        TExplorerEntry entry{NextListItemId(), fileName, type, info.size(), false};
        emit EntryFound(FGeneration, entry);
        Files.push_back(entry);
    }
}

void TExplorerListFillerThread::LoadThumbnail(const TExplorerEntry& Entry)
{
    // A binary that loads no icon falls back to the generic picture, whereas a picture file that
    // can't be decoded sends no thumbnail.
    if (IsBinaryType(Entry.FileType)) {
        if (std::optional<TGPBitmap> icon = LoadBinaryIcon(Entry))
            Thumbnail(Entry.Id, *icon, false);
        else
            Thumbnail(Entry.Id, TGPBitmap(FSettings.ResPicture), false);
        return;
    }
    bool sizeHint = false;
    // Stays empty unless the JPEG reader fills it, and Thumbnail then reports the frame's own
    // size.
    QSize ownSize;
    if (std::optional<TGPBitmap> picture = LoadPicture(Entry, QSize(FPictureWidth, FPictureHeight), sizeHint, ownSize))
        Thumbnail(Entry.Id, *picture, sizeHint, ownSize);
}

} // namespace velto
