/*
 * Runs the longer jobs of the resource editor: loading files to be added, saving a set of edits,
 * and converting a library. Loading spreads the files over several threads that share one counter.
 * A new or converted library is built under a temporary name beside its target and renamed over it
 * at the end, while an existing library is backed up first and then edited under its own name.
 */
#include "Batch/ResourceEditJobs.h"

#include "Batch/ListFillerThreads.h"
#include "Batch/MyExtract.h"
#include "Batch/ResConvert.h"
#include "Formats/IcoIO.h"
#include "Model/FileTypes.h"
#include "Model/VTIcon.h"
#include "Platform/SafeFile.h"
#include "Platform/TemplateLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace velto {

namespace {

// Every early return hands back the record with its name set and Loaded still false, so the caller
// can tell which file was refused.
TLoadedResourceFile LoadOne(const QString& FileName, TResType Kind, QSize Picture)
{
    TLoadedResourceFile file;
    file.FileName = FileName;
    const std::optional<TFileTypes> type = GetFileType(FileName);
    if (!type || *type != (Kind == rtCursor ? ftCur : ftIco))
        return file;
    // A file the engine could not store is not offered: the save would fail on it.
    QFile source(FileName);
    // The size is tested before readAll, so an oversized file is never read into memory. CanAdd is
    // the same check AddIcon makes when saving.
    if (!source.open(QIODevice::ReadOnly) || source.size() > MaxIconFileBytes ||
        !TResourceEditor::CanAdd(source.readAll(), Kind))
        return file;
    source.close();
    std::unique_ptr<TVTIcon> doc = Kind == rtCursor ? std::make_unique<TVTCursor>() : std::make_unique<TVTIcon>();
    doc->FVerbose = false;
    // The count is checked because the thumbnail is taken from image 0.
    if (!TIcoIO(false).LoadFromFile(FileName, *doc) || doc->GetImageCount() == 0)
        return file;
    file.Loaded = true;
    file.Thumbnail = ScaleThumbnail(doc->GetImage(0)->FBitmap, Picture.width(), Picture.height());
    return file;
}

// A name beside Target that no file has, for a file made there and renamed over it.
QString FreeNameBeside(const QString& Target)
{
    const QFileInfo info(Target);
    // Opening the probe creates the file and so settles a unique name; its destructor deletes the
    // file again on return. An empty result means that no file could be created there.
    QTemporaryFile probe(
        info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
    if (!probe.open())
        return {};
    return probe.fileName();
}

// Renames From over To, replacing a file there in one step.
bool ReplaceFile(const QString& From, const QString& To)
{
    // QFile::rename refuses to overwrite an existing file, so the C function is used. It needs
    // both names on one file system, which a name beside the target ensures.
    return std::rename(QFile::encodeName(From).constData(), QFile::encodeName(To).constData()) == 0;
}

bool ApplyTo(const QString& FileName, const TResourceSave& Job, IProgressWindow* Progress)
{
    TResourceEditor editor(FileName);
    editor.FResType = Job.Kind;
    editor.FProgress = Progress;
    return editor.ApplyEdits(Job.Deletions, Job.Additions, Job.Names, Job.IsLib);
}

} // namespace

std::vector<TLoadedResourceFile> LoadResourceFiles(const QStringList& Files, TResType Kind, QSize Picture,
                                                   const std::atomic<bool>& Cancel, int Threads)
{
    std::vector<TLoadedResourceFile> loaded(size_t(Files.size()));
    // Names are filled in up front, so files not reached after a cancel still carry theirs.
    for (qsizetype i = 0; i < Files.size(); ++i)
        loaded[size_t(i)].FileName = Files[i];
    // hardware_concurrency may return 0 when the count is unknown, so at least one worker is
    // assumed.
    const int cores = Threads > 0 ? Threads : int(std::max(1u, std::thread::hardware_concurrency()));
    const int workers = int(std::min<qsizetype>(cores, Files.size()));
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        // The atomic counter gives each index to exactly one worker, and each worker writes only
        // the slot of its index, so the vector needs no lock.
        for (qsizetype i = next++; i < Files.size() && !Cancel.load(); i = next++)
            loaded[size_t(i)] = LoadOne(Files[i], Kind, Picture);
    };
    std::vector<std::thread> pool;
    // Counting starts at 1 because the calling thread works too: 8 cores and 3 files make two
    // extra threads. An empty list starts none.
    for (int t = 1; t < workers; ++t)
        pool.emplace_back(work);
    work();
    // The threads use local variables by reference, so all must end before the function returns.
    for (std::thread& thread : pool)
        thread.join();
    return loaded;
}

TResourceSaveResult SaveResources(const TResourceSave& Job, IProgressWindow* Progress)
{
    if (Job.IsNew) {
        const QString work = FreeNameBeside(Job.FileName);
        if (work.isEmpty())
            return TResourceSaveResult::rsFailed;
        QFile::remove(work);
        if (!CreateTemplateLibrary(work))
            return TResourceSaveResult::rsFailed;
        // Set before the rename, so the library never appears under its final name with other
        // permissions.
        QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther);
        if (ApplyTo(work, Job, Progress) && ReplaceFile(work, Job.FileName))
            return TResourceSaveResult::rsSaved;
        QFile::remove(work);
        return TResourceSaveResult::rsFailed;
    }
    const QString backup = Job.FileName + QStringLiteral(".bak");
    QFile original(Job.FileName);
    if (!original.open(QIODevice::ReadOnly))
        return TResourceSaveResult::rsBackupFailed;
    const QByteArray bytes = original.readAll();
    // A short read would make an incomplete backup, so the save stops before the library is
    // edited.
    if (bytes.size() != original.size())
        return TResourceSaveResult::rsBackupFailed;
    original.close();
    if (!WriteFileAtomically(backup, bytes, original.permissions()))
        return TResourceSaveResult::rsBackupFailed;
    if (ApplyTo(Job.FileName, Job, Progress))
        return TResourceSaveResult::rsSaved;
    QFile::remove(backup);
    return TResourceSaveResult::rsFailed;
}

bool ConvertResources(const QString& Source, const QString& Target, TResType Kind)
{
    const QString work = FreeNameBeside(Target);
    if (work.isEmpty())
        return false;
    // Convert requires a target that does not exist.
    QFile::remove(work);
    TResConverter converter;
    converter.FResType = Kind;
    if (converter.Convert(Source, work)) {
        QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                        QFileDevice::ReadOther);
        if (ReplaceFile(work, Target))
            return true;
    }
    // Reached when the conversion or the rename failed; after a failed conversion the file may
    // already be gone.
    QFile::remove(work);
    return false;
}

} // namespace velto
