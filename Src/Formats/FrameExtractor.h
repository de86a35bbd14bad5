#pragma once

#include "Formats/GifCodec.h"
#include "Platform/ApngCodec.h"
#include "Platform/GPBitmap.h"

#include <QString>

#include <optional>
#include <vector>

namespace velto {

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

    // One display time per frame, in seconds.
    std::vector<double> FrameRate;
    // How often the animation repeats as the file stores it; 0 means forever or not stored.
    int LoopCount = 0;

protected:
    TFrameExtractor(const QString& fileName, bool verbose) : FFileName(fileName), FVerbose(verbose) {}

    QString FFileName;
    bool FVerbose = true;
    int FFrameNumber = 0;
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
