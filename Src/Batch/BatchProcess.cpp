/*
 * Each Batch method builds a work function for one file and hands it to Run, which gives it to a
 * TBatchRunner that calls it on several worker threads. The work functions capture their settings,
 * texts and overlay pictures by value, so they do not depend on the TBatchProcess while they run.
 * A work function writes its results under staging names and records them in the item. The runner
 * later moves them to their final names, in list order. Failures become lines of the item too, and
 * the job goes on with the next file.
 */
#include "Batch/BatchProcess.h"

#include "Batch/BatchOutput.h"
#include "Batch/BatchReport.h"
#include "Batch/Extractors.h"
#include "Formats/Exporters.h"
#include "Formats/FrameExtractor.h"
#include "Formats/IOManager.h"
#include "Model/BlendModes.h"
#include "Model/Convert.h"
#include "Model/GDIUtils.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Model/VTLayeredImage.h"
#include "Platform/GPGraphics.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <set>

namespace velto {

namespace {

// The input's name without folder and extension.
QString BaseName(const QString& FileName)
{
    // Only the last extension goes: "a.b.png" gives "a.b".
    return QFileInfo(FileName).completeBaseName();
}

// Where output number Output of the item is written under its own name: the item's
// staging folder, or a sub-folder of its own when the item already staged that name
// (one folder per file keeps the writers' folder syncs few).
QString StageName(TBatchItem& Item, int Output, const QString& Name, std::set<QString>& Used)
{
    // The folder is made on the first request. When that fails the empty name travels back to the
    // caller, which then records a save error instead of writing.
    const QString folder = Item.StagingFolder();
    if (folder.isEmpty())
        return {};
    // The insert succeeds only for a name this item has not used yet. If output 3 repeats
    // "app-1.ico", it goes to the sub-folder "3" under the same name, so the earlier staged file
    // stays intact until both are published.
    if (Used.insert(Name).second)
        return folder + Name;
    // Callers must pass a different Output for each file of an item, or two equal names could meet
    // in one sub-folder.
    const QString sub = folder + QString::number(Output);
    if (!QFileInfo::exists(sub) && !QDir().mkdir(sub))
        return {};
    return sub + QLatin1Char('/') + Name;
}

// Draws Picture stretched over the whole of Bitmap with the program's resampling.
void DrawStretched(TGPBitmap& Bitmap, const TGPBitmap& Picture)
{
    // The target rectangle is the whole bitmap, so the proportions of Picture are not kept: a
    // square overlay on a 200 x 100 bitmap is drawn twice as wide as high.
    TGPGraphics graphics(Bitmap);
    graphics.SetInterpolationMode(InterpolationSetting());
    graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
    graphics.DrawImage(Picture, TGPRectF{0, 0, float(Bitmap.GetWidth()), float(Bitmap.GetHeight())});
}

std::unique_ptr<TVTMultiImage> NewIconDocument(TFileTypes Kind)
{
    // The default also takes ftMacIcon, which has no document class of its own here.
    switch (Kind) {
    case ftCur:
        return std::make_unique<TVTCursor>();
    case ftAni:
        return std::make_unique<TVTAni>();
    default:
        return std::make_unique<TVTIcon>();
    }
}

std::unique_ptr<TVTMultiImage> NewInputDocument(TFileTypes Type)
{
    // Null marks a type that cannot be read as an icon document; ImageWork turns it into an open
    // error for that file.
    switch (Type) {
    case ftIco:
    case ftMacIcon:
        return std::make_unique<TVTIcon>();
    case ftCur:
        return std::make_unique<TVTCursor>();
    case ftAni:
        return std::make_unique<TVTAni>();
    case ftVel:
        return std::make_unique<TVTLayeredImage>();
    default:
        return nullptr;
    }
}

} // namespace

TPoint GetHotSpot(THotspotUnit Unit, TPoint HotSpot, int W, int H)
{
    // For 50 percent of a 32 x 32 frame the result is 16, 16. For 100 percent it is first 32, 32,
    // which lies just outside, and the clamp brings it back to 31, 31.
    TPoint result = HotSpot;
    if (Unit == uPercent) {
        // The product is formed in 64 bits so that a large coordinate cannot overflow, and the
        // division drops the fraction: 33 percent of 48 is 1584 / 100, which gives 15.
        result.X = int(int64_t(HotSpot.X) * W / 100);
        result.Y = int(int64_t(HotSpot.Y) * H / 100);
    }
    // A hot spot lies on a pixel of the frame.
    result.X = std::clamp(result.X, 0, std::max(0, W - 1));
    // The inner max keeps the upper bound at 0 for an empty frame; std::clamp must not get an
    // upper bound below the lower one.
    result.Y = std::clamp(result.Y, 0, std::max(0, H - 1));
    return result;
}

TBatchEnvironment TBatchEnvironment::Capture()
{
    // The result is a snapshot: a setting changed afterwards reaches a job only if Environment is
    // assigned again before its work function is built.
    TBatchEnvironment environment;
    environment.OptimizedPaletteFor4Bit = GlobalSetting().UseOptimizedPaletteFor4Bit;
    environment.ExportTransparency = GlobalSetting().ExportTransparency;
    environment.DPI = GlobalSetting().DPI;
    environment.Background = ExportBackgroundColor();
    return environment;
}

TBatchProcess::TBatchProcess(TReportFactory ReportFactory)
    : ThreadCount(TBatchRunner::DefaultThreadCount()), Environment(TBatchEnvironment::Capture()),
      FReportFactory(std::move(ReportFactory))
{
    // The texts must be in place before the first job, since each work function takes its own copy
    // of them.
    LoadTexts();
}

void TBatchProcess::LoadTexts()
{
    txtErrorOpen = Lang.ReadMessage(QStringLiteral("msgErrOpen"), QStringLiteral("Cannot open file"));
    txtErrorSave = Lang.ReadMessage(QStringLiteral("msgErrSave"), QStringLiteral("Cannot save file"));
    txtSuccess = Lang.ReadMessage(QStringLiteral("msgSuccessReason"), QStringLiteral("File created successfully"));
    txtNoIcon = Lang.ReadMessage(QStringLiteral("msgNoIcon"), QStringLiteral("The file does not contain icons"));
    txtNoCur = Lang.ReadMessage(QStringLiteral("msgNoCur"), QStringLiteral("The file does not contain cursors"));
}

TBatchTexts TBatchProcess::Texts() const
{
    // The values are matched to the fields of TBatchTexts by position. All are strings, so a
    // changed order would still compile and show the wrong messages.
    return {txtErrorOpen, txtErrorSave, txtSuccess, txtNoIcon, txtNoCur};
}

QString TBatchProcess::GetUniqueFileName(const QString& FileName)
{
    return TBatchOutput::GetUniqueFileName(FileName);
}

void TBatchProcess::Run(const QStringList& Files, const QString& Dir, const TBatchWork& Work)
{
    // Without a report window there is nobody to tell the results to, so no file is processed.
    IBatchReport* report = FReportFactory ? FReportFactory() : nullptr;
    if (!report)
        return;
    // The output is declared before the runner and therefore destroyed after it. The runner's
    // destructor waits for its workers, which still use the output.
    TBatchOutput output(Dir);
    output.BeforeRename = BeforeRename;
    TBatchRunner runner(*report, output, Texts(), ThreadCount);
    // The callback refers to two local variables, so it may be called only until JobRunning
    // receives the empty function below. Abort comes first because it joins the workers; removing
    // the staging folder earlier would take it away under their writes.
    if (JobRunning)
        JobRunning([&runner, &output] {
            runner.Abort();
            output.RemoveStaging();
        });
    // This call blocks in a local event loop until the job ends, which keeps the local objects
    // alive for the callback.
    runner.Run(Files, Work);
    if (JobRunning)
        JobRunning({});
    // This is reached after a cancel or a stop as well, since the runner returns normally in those
    // cases.
    output.Sync();
}

std::optional<TGPBitmap> TBatchProcess::LoadImage(const QString& FileName)
{
    if (FileName.isEmpty())
        return std::nullopt;
    const std::optional<TFileTypes> type = GetFileType(FileName);
    if (!type)
        return std::nullopt;
    std::optional<TGPBitmap> picture = TIOManager::OpenImage(FileName, *type, true);
    if (!picture || picture->IsNull())
        return std::nullopt;
    // Smaller pictures are returned unchanged and are not enlarged to the limit.
    if (picture->GetWidth() <= 1024 && picture->GetHeight() <= 1024)
        return picture;
    const TPoint size = TConvertCoordinate::GetImportedSize(picture->GetWidth(), picture->GetHeight(), 1024);
    TGPBitmap fitted(size.X, size.Y);
    // A bitmap that could not be created counts as no overlay, the same as a picture that fails to
    // load.
    if (fitted.IsNull())
        return std::nullopt;
    TIOManager::ImageToImage(*picture, fitted, TResizeAction::raResize);
    return fitted;
}

void TBatchProcess::BatchIcon(const QStringList& Files, const TImageFormats& Formats, THotspotUnit HotSpotUnit,
                              TPoint HotSpot, TFileTypes FileType, const QString& Dir, TSharpenLevel Sharpen,
                              const QString& Foreground, const QString& Background)
{
    // The overlays load once, here, where a picture that does not decode may say so.
    const std::optional<TGPBitmap> foreground = LoadImage(Foreground);
    // An overlay that is missing or unreadable does not stop the job; the icons are then made
    // without it.
    const std::optional<TGPBitmap> background = LoadImage(Background);
    Run(Files, Dir, IconWork(Formats, HotSpotUnit, HotSpot, FileType, Sharpen, foreground, background));
}

TBatchWork TBatchProcess::IconWork(const TImageFormats& Formats, THotspotUnit HotSpotUnit, TPoint HotSpot,
                                   TFileTypes FileType, TSharpenLevel Sharpen,
                                   const std::optional<TGPBitmap>& Foreground,
                                   const std::optional<TGPBitmap>& Background) const
{
    // These local copies matter: a lambda with [=] that used the member directly would capture the
    // this pointer instead, and the workers would read fields that can change or vanish.
    const TBatchEnvironment environment = Environment;
    const TBatchTexts texts = Texts();
    return [=](TBatchItem& Item) {
        const QString& file = Item.FileName();
        const QString base = BaseName(file);
        const QString extension = ExtensionFromType(FileType);
        // This is the wished name. The runner settles the real one when it publishes the file, and
        // error lines are based on it too.
        const QString wanted = Item.OutputDir() + base + extension;
        const std::optional<TFileTypes> type = GetFileType(file);
        if (!type) {
            Item.AddResult(TMsgDlgType::mtError, file, texts.ErrorOpen);
            return;
        }
        std::unique_ptr<TVTMultiImage> doc;
        // An animated source going into an animated cursor keeps its frames and skips the
        // single-picture path below, so the overlays and Sharpen play no part here.
        if ((*type == ftGif || *type == ftApng) && FileType == ftAni) {
            // An animation takes just one size and depth, the first in the list, so the list must
            // not be empty before front() is called.
            if (Formats.empty()) {
                Item.AddResult(TMsgDlgType::mtError, file, texts.ErrorSave);
                return;
            }
            std::unique_ptr<TFrameExtractor> extractor;
            if (*type == ftGif)
                extractor = std::make_unique<TGifFrameExtractor>(file, false);
            else
                extractor = std::make_unique<TPNGFrameExtractor>(file, false);
            const TImgFormat& first = Formats.front();
            std::unique_ptr<TVTAni> ani =
                extractor->ExtractToAni(first.Width, first.Height, first.BitCount, TResizeAction::raResize,
                                        environment.OptimizedPaletteFor4Bit);
            if (!ani) {
                // No output name exists yet: the line names the input.
                Item.AddResult(TMsgDlgType::mtError, file, texts.ErrorSave);
                return;
            }
            doc = std::move(ani);
        } else {
            int width = 1024;
            int height = 1024;
            bool changed = false;
            std::optional<TGPBitmap> picture =
                TIOManager::ImportToImage(width, height, true, file, *type, TResizeAction::raResize, changed);
            if (!picture) {
                Item.AddResult(TMsgDlgType::mtError, file, texts.ErrorOpen);
                return;
            }
            // The 1 x 1 image is only a holder; its bitmap is replaced by the imported picture,
            // which all formats are then made from.
            TVTImage work(1, 1, bc32Bits);
            work.FBitmap = std::move(*picture);
            if (Background) {
                // The picture is both source and target here, so it is copied before the bitmap is
                // cleared. The layers then go on from the bottom up: background, picture,
                // foreground.
                const TGPBitmap copy = work.FBitmap.Clone();
                // The fill has alpha 0, so places where the background picture is transparent stay
                // transparent instead of turning white.
                work.FBitmap.Fill(0x00FFFFFF);
                DrawStretched(work.FBitmap, *Background);
                TGPGraphics graphics(work.FBitmap);
                graphics.SetInterpolationMode(InterpolationSetting());
                graphics.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
                graphics.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
                graphics.DrawImage(copy, 0, 0);
            }
            if (Foreground)
                DrawStretched(work.FBitmap, *Foreground);
            doc = NewIconDocument(FileType);
            doc->FVerbose = false;
            // A format that cannot be made is left out and the others still go in. If none
            // succeeds the document stays empty, and the check before saving reports it.
            for (const TImgFormat& format : Formats) {
                if (!TIOManager::CreateImageFromImage(*doc, work, format.Width, format.Height, format.BitCount, Sharpen,
                                                      FileType != ftMacIcon, environment.OptimizedPaletteFor4Bit))
                    continue;
                if (FileType == ftCur) {
                    // The cast holds because ftCur gave a TVTCursor above. The code relies on the
                    // frame just added being the selected one.
                    auto* frame = static_cast<TVTImageCursor*>(doc->Selected());
                    // The spot is worked out for each size: 50 percent gives 16 in a 32-pixel
                    // frame and 24 in a 48-pixel one.
                    const TPoint spot = GetHotSpot(HotSpotUnit, HotSpot, format.Width, format.Height);
                    frame->FHotSpotX = spot.X;
                    frame->FHotSpotY = spot.Y;
                }
            }
        }
        // The animated path has not turned the messages off yet, so it is done here for both paths
        // before saving on a worker thread.
        doc->FVerbose = false;
        // An animation has one hot spot for the whole document, measured on its first frame, so at
        // least one frame must exist.
        if (FileType == ftAni && doc->GetImageCount() > 0) {
            auto& ani = static_cast<TVTAni&>(*doc);
            const TVTImage& first = *ani.GetImage(0);
            const TPoint spot = GetHotSpot(HotSpotUnit, HotSpot, first.GetWidth(), first.GetHeight());
            ani.FHotSpotX = spot.X;
            ani.FHotSpotY = spot.Y;
        }
        std::set<QString> used;
        const QString staged = StageName(Item, 0, base + extension, used);
        // The checks run from left to right and stop at the first failure, so nothing is written
        // without a staging name or without images. Each of these failures ends in the same single
        // save-error line.
        if (!staged.isEmpty() && doc->GetImageCount() > 0 && doc->SaveToFile(staged))
            Item.AddOutput(staged, wanted);
        else
            Item.AddSaveError(wanted);
    };
}

void TBatchProcess::BatchImage(const QStringList& Files, TFileTypes FileType, const QString& Dir)
{
    // This exporter only answers whether the type is supported and is dropped at once, before a
    // window opens. The work function makes its own for each file.
    if (!TExporterFactory::CreateExporter(FileType))
        return;
    Run(Files, Dir, ImageWork(FileType));
}

TBatchWork TBatchProcess::ImageWork(TFileTypes FileType) const
{
    const TBatchEnvironment environment = Environment;
    const TBatchTexts texts = Texts();
    return [=](TBatchItem& Item) {
        const QString& file = Item.FileName();
        const QString base = BaseName(file);
        const QString extension = ExtensionFromType(FileType);
        const std::optional<TFileTypes> type = GetFileType(file);
        std::unique_ptr<TVTMultiImage> doc = type ? NewInputDocument(*type) : nullptr;
        if (!doc) {
            Item.AddResult(TMsgDlgType::mtError, file, texts.ErrorOpen);
            return;
        }
        doc->FVerbose = false;
        // A document that loads but holds no image is treated as unreadable, so the code below can
        // count on a first image.
        if (!doc->LoadFromFile(file) || doc->GetImageCount() == 0) {
            Item.AddResult(TMsgDlgType::mtError, file, texts.ErrorOpen);
            return;
        }
        // Each file needs an exporter of its own: the bit depth and the animation are set on it,
        // and files are processed in parallel.
        std::unique_ptr<TExport> exporter =
            TExporterFactory::CreateExporter(FileType, environment.DPI, environment.Background);
        if (!exporter) {
            Item.AddResult(TMsgDlgType::mtError, file, texts.ErrorOpen);
            return;
        }
        exporter->SetVerbose(false);
        // The exporter writes to the staging folder, so it has no reason to ask about existing
        // files; clashes in the output folder are settled on publishing.
        exporter->SetForceOverwrite(true);
        int output = 0;
        std::set<QString> used;
        const auto write = [&](const TGPBitmap& Picture, const QString& Name) {
            const QString wanted = Item.OutputDir() + Name;
            // The number goes up for failed outputs too, which keeps it different for each call of
            // this function.
            const QString staged = StageName(Item, output++, Name, used);
            if (!staged.isEmpty() && exporter->ExportImage(Picture, staged))
                Item.AddOutput(staged, wanted);
            else
                Item.AddSaveError(wanted);
        };
        // The animation becomes one file. The exporter takes the frames from the document it was
        // given, so the bitmap passed along is empty. The document is declared before the exporter
        // and thus outlives it.
        if (*type == ftAni && (FileType == ftGif || FileType == ftApng)) {
            auto* ani = static_cast<TVTAni*>(doc.get());
            if (auto* gif = dynamic_cast<TExportGif*>(exporter.get()))
                gif->SetAni(ani);
            else if (auto* png = dynamic_cast<TExportAPNG*>(exporter.get()))
                png->SetAni(ani);
            write(TGPBitmap(), base + extension);
            return;
        }
        const bool layered = *type == ftVel;
        // JPEG cannot store transparency, so it gets a solid ground whatever the setting says.
        const bool fill = !environment.ExportTransparency || FileType == ftJpg;
        const uint32_t background = environment.Background;
        // The fill is made opaque in either case. A colour with alpha 0 becomes black, so
        // 0x00FFFFFF gives 0xFF000000, while 0x80FF0000 keeps its red and gives 0xFFFF0000.
        const uint32_t fillColor = (background >> 24) == 0 ? 0xFF000000u : (background | 0xFF000000u);
        // A layered document is rendered as a whole into one picture, so its layers do not become
        // separate files.
        const int frames = layered ? 1 : doc->GetImageCount();
        for (int index = 0; index < frames; ++index) {
            TVTImage& frame = *doc->GetImage(index);
            // Frames of an animation are told apart by their index, from 0; icon frames by size
            // and FDataType, as in "app_32x32-" and a number. Two icon frames can share a name,
            // which StageName and the numbering on publishing resolve.
            QString name;
            if (*type == ftAni)
                name = base + QLatin1Char('-') + QString::number(index) + extension;
            else if (layered)
                name = base + extension;
            else
                name = base + QLatin1Char('_') + QString::number(frame.GetWidth()) + QLatin1Char('x') +
                       QString::number(frame.GetHeight()) + QLatin1Char('-') + QString::number(int(frame.FDataType)) +
                       extension;
            // The depth is set again for each frame because the frames of one icon may differ in
            // it.
            exporter->SetBitCount(frame.FDataType);
            TGPBitmap bitmap(frame.GetWidth(), frame.GetHeight());
            bitmap.Fill(fill ? fillColor : 0x00000000u);
            if (layered)
                static_cast<TVTLayeredImage&>(*doc).RenderToBitmap(bitmap);
            else
                TGDIBitmap::Merge(frame.FBitmap, bitmap, 0, 0, frame.GetWidth(), frame.GetHeight(), NormalBlend, 100);
            write(bitmap, name);
            // The test follows the write, so at least one frame is written even after a cancel,
            // and the outputs recorded so far are still published.
            if (Item.IsCanceled())
                break;
        }
    };
}

void TBatchProcess::BatchExtract(const QStringList& Files, int ResType, const QString& Dir)
{
    Run(Files, Dir, ExtractWork(ResType));
}

TBatchWork TBatchProcess::ExtractWork(int ResType) const
{
    const TBatchTexts texts = Texts();
    return [=](TBatchItem& Item) {
        const QString& file = Item.FileName();
        const std::optional<TFileTypes> type = GetFileType(file);
        if (!type) {
            Item.AddResult(TMsgDlgType::mtError, file, texts.ErrorOpen);
            return;
        }
        const TFileActions action = GetFileAction(*type);
        // Any ResType other than 0 selects cursors.
        const bool icons = ResType == 0;
        QString extension = QStringLiteral(".ico");
        std::unique_ptr<TMultiImageExrtactor> extractor;
        // The extractor depends on the kind of container. Only Mac icons get another extension;
        // Mac cursors use the same class as the general case at the end and are saved as ".cur".
        if (action == faExtractMac) {
            if (icons) {
                extractor = std::make_unique<TMacIcoExtract>(file, false);
                extension = QStringLiteral(".icns");
            } else {
                extractor = std::make_unique<TCursorExtract>(file, false);
            }
        } else if (action == faExtractWin16) {
            if (icons)
                extractor = std::make_unique<TWin16IcoExtract>(file, false);
            else
                extractor = std::make_unique<TWin16CursorExtract>(file, false);
        } else if (icons) {
            extractor = std::make_unique<TIcoExtract>(file, false);
        } else {
            extractor = std::make_unique<TCursorExtract>(file, false);
        }
        if (!icons)
            extension = QStringLiteral(".cur");
        const QString base = BaseName(file);
        const int count = extractor->IconNumber();
        // A file without matching resources is no error: it gets an information line without a
        // file name, and no staging folder is made.
        if (count <= 0) {
            Item.AddResult(TMsgDlgType::mtInformation, QString(), icons ? texts.NoIcon : texts.NoCur);
            return;
        }
        const QString prefix = base + QLatin1Char('-');
        std::set<QString> used;
        for (int index = 0; index < count; ++index) {
            // The name is taken from the first source that has one: the extractor's name, then its
            // resource name, then the position counted from 1, so index 0 becomes "1".
            QString name = extractor->GetName(index);
            if (name.isEmpty())
                name = extractor->GetResName(index);
            if (name.isEmpty())
                name = QString::number(index + 1);
            // The name can come from inside the input file, so it is cleaned before it becomes
            // part of a path, with its room worked out from the prefix and extension around it.
            const QString part = TBatchOutput::CleanNamePart(name, TBatchOutput::RoomFor(prefix, extension));
            const QString fileName = prefix + part + extension;
            const QString wanted = Item.OutputDir() + fileName;
            // Different resources can end up with the same name after cleaning; the index then
            // keeps their staged files apart.
            const QString staged = StageName(Item, index, fileName, used);
            if (!staged.isEmpty() && extractor->Extract(index, staged))
                Item.AddOutput(staged, wanted);
            else
                Item.AddSaveError(wanted);
            if (Item.IsCanceled())
                break;
        }
    };
}

} // namespace velto
