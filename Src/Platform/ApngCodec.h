#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace velto {

// Display times and the repeat choice that travel with one save or one load of an
// animated PNG. Each call gets its own, so loads on worker threads never see a save
// on another thread.
struct TApngTiming {
    // Save: whether the animation repeats forever (num_plays 0) or plays once (1).
    bool RepeatAPNG = true;
    // Seconds per frame. Save reads it from FrameNo on; load fills one entry per frame.
    std::vector<double> FrameRate;
    // Save: index of the next FrameRate entry a frame takes.
    int FrameNo = 0;
    // Load: the file's play count, 0 meaning forever (or no animation chunk).
    int LoopCount = 0;
};

// Animated PNG ("acTL", "fcTL", "fdAT" chunks) over the still-PNG codec. A file
// without animation chunks reads as one frame.
class TApngCodec {
public:
    enum TDispose : uint8_t { doNone = 0, doBackground = 1, doPrevious = 2 };
    enum TBlend : uint8_t { boSource = 0, boOver = 1 };

    struct TFrame {
        uint32_t Width = 0;
        uint32_t Height = 0;
        uint32_t X = 0;
        uint32_t Y = 0;
        uint16_t DelayNum = 0;
        uint16_t DelayDen = 0;
        uint8_t Dispose = doNone;
        uint8_t Blend = boSource;
        QByteArray Data; // the frame's zlib stream, IDAT or fdAT payloads joined
    };

    // Two or more frames make an animation: canvas of the largest frame, every
    // frame at offset 0, dispose none, blend source; one frame is a plain PNG.
    static bool Save(const std::vector<TGPBitmap>& frames, TApngTiming& timing, QByteArray& out);

    // Parses the chunks; true when at least one frame was found. Timing changes
    // only on success.
    bool Load(const QByteArray& data, TApngTiming& timing);

    int Width() const { return int(FWidth); }
    int Height() const { return int(FHeight); }
    int FrameCount() const { return FAnimated ? int(FFrames.size()) : (FStill.isEmpty() ? 0 : 1); }
    const std::vector<TFrame>& Frames() const { return FFrames; }

    // The canvas as frame Index shows it; consecutive requests continue from the
    // last one.
    std::optional<TGPBitmap> Composite(int index);

private:
    std::optional<TGPBitmap> DecodeFrame(const TFrame& frame) const;

    bool FAnimated = false;
    uint32_t FWidth = 0;
    uint32_t FHeight = 0;
    QByteArray FStill;
    QByteArray FIhdr;   // 13 bytes
    QByteArray FShared; // chunks before the image data that every frame needs (PLTE, tRNS, gAMA...)
    std::vector<TFrame> FFrames;
    TGPBitmap FCanvas;
    TGPBitmap FUnder;
    int FCanvasFrame = -1;
};

} // namespace velto
