#pragma once

#include "Formats/GifCodec.h"
#include "Model/VTPalette.h"
#include "Platform/ApngCodec.h"
#include "Platform/GPBitmap.h"
#include "Services/Core/Settings.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

class TVTAni;

// Opens an animated picture once and hands out its frames, their display times and
// the loop count. An unreadable file gives an extractor with no frames and, when
// verbose, an error message.
class TFrameExtractor {
public:
    // The display time of a frame whose file gives none, in seconds.
    static constexpr double DefaultFrameRate = 0.3;

    virtual ~TFrameExtractor() = default;
    TFrameExtractor(const TFrameExtractor&) = delete;
    TFrameExtractor& operator=(const TFrameExtractor&) = delete;

    // A new 32-bpp ARGB bitmap of the whole canvas as frame Index shows it; none for
    // an index outside 0 .. FrameNumber() - 1.
    virtual std::optional<TGPBitmap> Extract(int index) = 0;

    const QString& FileName() const { return FFileName; }
    bool Verbose() const { return FVerbose; }
    int FrameNumber() const { return FFrameNumber; }

    // A new animated-cursor document of every frame, each Width x Height (at most 256)
    // or, when either is 0, a square of the frame's larger side (at most 256), drawn
    // fitted (cropped with the crop import option) and reduced to BitCount. None when the
    // user cancelled the progress window or no frame could be extracted.
    std::unique_ptr<TVTAni> ExtractToAni(int Width, int Height, TBitCount BitCount);
    // The form for worker threads: the import option (crop, or else resize) and the 4-bit
    // palette rule are given, and no progress window is shown nor any event processed.
    // A second build on the same extractor while one runs gives none.
    std::unique_ptr<TVTAni> ExtractToAni(int Width, int Height, TBitCount BitCount, TResizeAction ImportAction,
                                         bool OptimizedPaletteFor4Bit);
    // The same with 32-bit frames of the picture's size, shrunk to 1024 on the larger
    // side; WasChanged tells whether they had to be shrunk.
    std::unique_ptr<TVTAni> OpenAnimation(bool& WasChanged);

    // One display time per frame, in seconds.
    std::vector<double> FrameRate;
    // How often the animation repeats as the file stores it; 0 means forever or not stored.
    int LoopCount = 0;

protected:
    TFrameExtractor(const QString& fileName, bool verbose) : FFileName(fileName), FVerbose(verbose) {}

    // Adds one extracted frame to the document; false when the document refused it.
    using TAddFrame = std::function<bool(TVTAni& Ani, const TGPBitmap& Picture, double Seconds)>;
    // The frame loop of both document builders: pending events are processed before every
    // EventsEvery-th frame, and the progress window can cancel.
    std::unique_ptr<TVTAni> BuildAni(int EventsEvery, const TAddFrame& AddFrame);

    QString FFileName;
    bool FVerbose = true;
    int FFrameNumber = 0;

private:
    // Adds one frame of ExtractToAni's kind.
    static bool AddFittedFrame(TVTAni& Ani, const TGPBitmap& Picture, double Seconds, int Width, int Height,
                               TBitCount BitCount, TResizeAction Action, bool OptimizedPaletteFor4Bit);
    bool FBuilding = false;
};

// GIF frames composited with their disposal methods and transparency.
class TGifFrameExtractor : public TFrameExtractor {
public:
    TGifFrameExtractor(const QString& fileName, bool verbose);
    std::optional<TGPBitmap> Extract(int index) override;

private:
    TGifAnimation Img;
};

// Animated PNG frames; a still PNG is one frame.
class TPNGFrameExtractor : public TFrameExtractor {
public:
    TPNGFrameExtractor(const QString& fileName, bool verbose);
    std::optional<TGPBitmap> Extract(int index) override;

private:
    TApngCodec Img;
};

} // namespace velto
