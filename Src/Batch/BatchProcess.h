#pragma once

#include "Batch/BatchRunner.h"
#include "Model/CommonTypes.h"
#include "Model/FileTypes.h"
#include "Model/VTPalette.h"
#include "Platform/GPBitmap.h"
#include "Platform/Geometry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace velto {

class IBatchReport;
class TBatchOutput;

// One frame format of the icon job: a size and a depth.
struct TImgFormat {
    int Width = 0;
    int Height = 0;
    TBitCount BitCount = bc32Bits;
};
// In grid order: columns left to right, within a column rows top to bottom.
using TImageFormats = std::vector<TImgFormat>;

enum THotspotUnit { uPixel, uPercent };

// The hot spot of a W x H frame for the chosen point: in percent X * W div 100 and
// Y * H div 100, in pixels the point itself; either way inside the frame (at most W - 1
// and H - 1, at least 0).
TPoint GetHotSpot(THotspotUnit Unit, TPoint HotSpot, int W, int H);

// What the workers of a job use that the program holds elsewhere, read on the
// user-interface thread before the first worker starts.
struct TBatchEnvironment {
    bool OptimizedPaletteFor4Bit = false;
    bool ExportTransparency = true;
    uint32_t Background = 0x00FFFFFF;
    int DPI = 96;
    // From the settings, the language file and the colour manager.
    static TBatchEnvironment Capture();
};

// The three batch jobs: pictures into icons and cursors, icon documents into pictures,
// icon and cursor groups out of executables. Each shows a result window, runs its work
// on every core and never overwrites a file.
class TBatchProcess {
public:
    // Makes the result window a job reports to; the window owns itself and stays open
    // after the job.
    using TReportFactory = std::function<IBatchReport*()>;

    explicit TBatchProcess(TReportFactory ReportFactory);

    void LoadTexts();
    static QString GetUniqueFileName(const QString& FileName);

    void BatchIcon(const QStringList& Files, const TImageFormats& Formats, THotspotUnit HotSpotUnit, TPoint HotSpot,
                   TFileTypes FileType, const QString& Dir, TSharpenLevel Sharpen, const QString& Foreground,
                   const QString& Background);
    // Without an exporter of FileType nothing starts and no window shows.
    void BatchImage(const QStringList& Files, TFileTypes FileType, const QString& Dir);
    // ResType 0 icons, 1 cursors.
    void BatchExtract(const QStringList& Files, int ResType, const QString& Dir);

    // The work of one file of each job, for the runner (and for tests).
    TBatchWork IconWork(const TImageFormats& Formats, THotspotUnit HotSpotUnit, TPoint HotSpot, TFileTypes FileType,
                        TSharpenLevel Sharpen, const std::optional<TGPBitmap>& Foreground,
                        const std::optional<TGPBitmap>& Background) const;
    TBatchWork ImageWork(TFileTypes FileType) const;
    TBatchWork ExtractWork(int ResType) const;
    // An overlay picture fitted into 1024 x 1024, read with its messages on; none for an
    // empty path or a picture that does not load.
    static std::optional<TGPBitmap> LoadImage(const QString& FileName);

    // Runs Work for Files into Dir with a new result window.
    void Run(const QStringList& Files, const QString& Dir, const TBatchWork& Work);

    QString txtErrorOpen;
    QString txtErrorSave;
    QString txtSuccess;
    QString txtNoIcon;
    QString txtNoCur;

    // The number of worker threads; 1 runs the files one after the other.
    int ThreadCount;
    TBatchEnvironment Environment;
    // Runs just before each output is renamed into place (tests plant files there).
    std::function<void(const QString& Name)> BeforeRename;
    // Told when a job's workers start, with what stops the job at once (no file starts
    // any more, the workers are joined, the staging folder goes), and with none when the
    // job has ended.
    std::function<void(std::function<void()> Stop)> JobRunning;

private:
    TBatchTexts Texts() const;

    TReportFactory FReportFactory;
};

} // namespace velto
