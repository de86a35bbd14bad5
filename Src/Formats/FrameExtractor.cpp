/*
 * Turns the frames of a GIF or animated PNG file into an animated-cursor document. The
 * constructors read and decode the file once, then fill in the frame count, display times and loop
 * count; on failure the count stays 0, so the building loops never run and the result is null. The
 * builders pull pictures one at a time through the virtual Extract and add them to a new document.
 * Interactive builds share BuildAni, which runs pending events and is guarded by one process-wide
 * flag; the form for worker threads has its own loop and a flag per extractor.
 */
#include "Formats/FrameExtractor.h"

#include "Formats/DecodeLimits.h"
#include "Formats/IOManager.h"
#include "Model/Convert.h"
#include "Model/DataType.h"
#include "Model/VTAni.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/ProgressWindow.h"
#include "Services/Core/Settings.h"

#include <QCoreApplication>

#include <algorithm>

namespace velto {

TGifFrameExtractor::TGifFrameExtractor(const QString& fileName, bool verbose) : TFrameExtractor(fileName, verbose)
{
    const auto data = ReadImportFile(fileName);
    if (!data || !Img.Load(*data)) {
        if (FVerbose)
            ShowMessageDlg(Lang.ReadMessage("msgNotGIF", "Invalid gif file!"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        return;
    }
    FFrameNumber = Img.FrameCount();
    FrameRate.reserve(size_t(FFrameNumber));
    for (int i = 0; i < FFrameNumber; ++i) {
        const auto& delay = Img.Frame(i).Delay;
        // Delays are in hundredths, so 10 becomes 0.1 seconds. The test is for presence, not
        // value: a stored delay of 0 stays 0.0 and does not become the default.
        FrameRate.push_back(delay ? *delay / 100.0 : DefaultFrameRate);
    }
    LoopCount = Img.LoopCount();
}

std::optional<TGPBitmap> TGifFrameExtractor::Extract(int index)
{
    if (index < 0 || index >= FFrameNumber)
        return std::nullopt;
    // Ascending requests continue on the codec's kept canvas; asking for an earlier frame
    // composites again from frame 0.
    return Img.Composite(index);
}

TPNGFrameExtractor::TPNGFrameExtractor(const QString& fileName, bool verbose) : TFrameExtractor(fileName, verbose)
{
    const auto data = ReadImportFile(fileName);
    TApngTiming timing;
    // The size test has to come last, as the dimensions are known only once Load has succeeded.
    if (!data || !Img.Load(*data, timing) || !IsImportableSize(Img.Width(), Img.Height())) {
        if (FVerbose)
            ShowMessageDlg(Lang.ReadMessage("msgNotAPNG", "Invalid apng file!  "), TMsgDlgType::mtError,
                           TMsgDlgBtn::mbOK);
        return;
    }
    FFrameNumber = Img.FrameCount();
    // The reader's times count only when there is one per frame.
    if (timing.FrameRate.size() == size_t(FFrameNumber))
        FrameRate = timing.FrameRate;
    else
        FrameRate.assign(size_t(FFrameNumber), DefaultFrameRate);
    LoopCount = timing.LoopCount;
}

std::optional<TGPBitmap> TPNGFrameExtractor::Extract(int index)
{
    if (index < 0 || index >= FFrameNumber)
        return std::nullopt;
    return Img.Composite(index);
}

namespace {

// The frame loops process pending events; a command started from those events must
// not begin a second loop over the same windows.
bool BuildingAni = false;

} // namespace

std::unique_ptr<TVTAni> TFrameExtractor::BuildAni(int EventsEvery, const TAddFrame& AddFrame)
{
    // A nested call gets null, the same answer as a cancelled build, so callers cannot tell the
    // two apart.
    if (BuildingAni)
        return nullptr;
    BuildingAni = true;
    // The destructor clears the flag on every way out, including the early return on cancel;
    // otherwise no later build could start.
    struct TDone {
        ~TDone() { BuildingAni = false; }
    } done;

    std::unique_ptr<IProgressWindow> progress = FVerbose ? CreateProgressWindow() : nullptr;
    if (progress) {
        progress->SetMax(FFrameNumber);
        progress->ShowBlocking();
    }
    auto ani = std::make_unique<TVTAni>();
    ani->FVerbose = FVerbose;
    for (int index = 0; index < FFrameNumber; ++index) {
        // With EventsEvery at 5, events run before frames 0, 5, 10 and so on. It is a divisor, so
        // it must not be 0.
        if (index % EventsEvery == 0)
            QCoreApplication::processEvents();
        // Cancelling discards the frames already added, so no partial document is returned.
        if (progress && progress->IsCanceled())
            return nullptr;
        const std::optional<TGPBitmap> picture = Extract(index);
        // A frame that cannot be extracted is left out, yet the progress bar still advances for
        // it.
        if (picture) {
            const double seconds = size_t(index) < FrameRate.size() ? FrameRate[size_t(index)] : DefaultFrameRate;
            AddFrame(*ani, *picture, seconds);
        }
        if (progress)
            progress->StepIt();
    }
    if (ani->GetImageCount() == 0)
        return nullptr;
    ani->Select(0);
    return ani;
}

std::unique_ptr<TVTAni> TFrameExtractor::ExtractToAni(int Width, int Height, TBitCount BitCount)
{
    // Any import option other than crop is treated as resize.
    const TResizeAction action =
        GlobalSetting().ImportAction == TResizeAction::raCrop ? TResizeAction::raCrop : TResizeAction::raResize;
    const bool optimized4 = GlobalSetting().UseOptimizedPaletteFor4Bit;
    return BuildAni(1, [&](TVTAni& Ani, const TGPBitmap& Picture, double Seconds) {
        return AddFittedFrame(Ani, Picture, Seconds, Width, Height, BitCount, action, optimized4);
    });
}

std::unique_ptr<TVTAni> TFrameExtractor::ExtractToAni(int Width, int Height, TBitCount BitCount,
                                                      TResizeAction ImportAction, bool OptimizedPaletteFor4Bit)
{
    if (FBuilding)
        return nullptr;
    FBuilding = true;
    struct TDone {
        // Bound to this extractor's member, so builds on other extractors are not blocked by this
        // one.
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FBuilding};
    const TResizeAction action =
        ImportAction == TResizeAction::raCrop ? TResizeAction::raCrop : TResizeAction::raResize;
    auto ani = std::make_unique<TVTAni>();
    ani->FVerbose = false;
    for (int index = 0; index < FFrameNumber; ++index) {
        const std::optional<TGPBitmap> picture = Extract(index);
        if (!picture)
            continue;
        const double seconds = size_t(index) < FrameRate.size() ? FrameRate[size_t(index)] : DefaultFrameRate;
        AddFittedFrame(*ani, *picture, seconds, Width, Height, BitCount, action, OptimizedPaletteFor4Bit);
    }
    if (ani->GetImageCount() == 0)
        return nullptr;
    ani->Select(0);
    return ani;
}

bool TFrameExtractor::AddFittedFrame(TVTAni& Ani, const TGPBitmap& Picture, double Seconds, int Width, int Height,
                                     TBitCount BitCount, TResizeAction Action, bool OptimizedPaletteFor4Bit)
{
    int w = std::min(Width, 256);
    int h = std::min(Height, 256);
    // A request of 300 x 48 becomes 256 x 48. If either side is 0, both are replaced: a 100 x 40
    // picture gives 100 x 100, and a 600 x 400 one gives 256 x 256.
    if (Width == 0 || Height == 0)
        w = h = std::min(std::max(Picture.GetWidth(), Picture.GetHeight()), 256);
    const int index = Ani.AddNewImage(w, h, BitCount);
    if (index < 0)
        return false;
    auto& frame = static_cast<TVTImageAni&>(*Ani.GetImage(index));
    frame.SetFrameRate(Seconds);
    TIOManager::ImageToImage(Picture, frame.FBitmap, Action);
    // One-bit frames always take pmWindows; 4-bit frames take it only when the optimized palette
    // is turned off.
    TPaletteMode mode = pmOptimized;
    if (BitCount == bc1Bit || (BitCount == bc4Bits && !OptimizedPaletteFor4Bit))
        mode = pmWindows;
    TDataType().Change(frame, BitCount, mode);
    return true;
}

std::unique_ptr<TVTAni> TFrameExtractor::OpenAnimation(bool& WasChanged)
{
    WasChanged = false;
    return BuildAni(5, [&](TVTAni& Ani, const TGPBitmap& Picture, double Seconds) {
        TPoint size{Picture.GetWidth(), Picture.GetHeight()};
        // A 1023 x 500 picture keeps its size; one with a side of 1024 or more goes through
        // GetImportedSize.
        if (size.X >= 1024 || size.Y >= 1024)
            size = TConvertCoordinate::GetImportedSize(size.X, size.Y, 1024);
        WasChanged = size.X != Picture.GetWidth() || size.Y != Picture.GetHeight();
        const int index = Ani.AddNewImage(size.X, size.Y, bc32Bits);
        if (index < 0)
            return false;
        auto& frame = static_cast<TVTImageAni&>(*Ani.GetImage(index));
        frame.SetFrameRate(Seconds);
        TIOManager::ImageToImage(Picture, frame.FBitmap, TResizeAction::raResize);
        return true;
    });
}

} // namespace velto
