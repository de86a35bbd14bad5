#include "Formats/FrameExtractor.h"

#include "Formats/DecodeLimits.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"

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
        FrameRate.push_back(delay ? *delay / 100.0 : DefaultFrameRate);
    }
    LoopCount = Img.LoopCount();
}

std::optional<TGPBitmap> TGifFrameExtractor::Extract(int index)
{
    if (index < 0 || index >= FFrameNumber)
        return std::nullopt;
    return Img.Composite(index);
}

TPNGFrameExtractor::TPNGFrameExtractor(const QString& fileName, bool verbose) : TFrameExtractor(fileName, verbose)
{
    const auto data = ReadImportFile(fileName);
    TApngTiming timing;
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

} // namespace velto
