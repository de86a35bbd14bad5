#pragma once

#include "Platform/GPBitmap.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace velto {

// An animated (or still) GIF, our own reader. Loading keeps every frame's indices;
// a frame is composited on request: the canvas starts fully transparent, each
// frame's transparent index leaves the canvas as it was, and the disposal method of
// the frame before is applied first (none and "leave" keep it, "background"
// clears its rectangle to transparent, "previous" restores what lay under it).
class TGifAnimation {
public:
    struct TFrame {
        int Left = 0;
        int Top = 0;
        int Width = 0;
        int Height = 0;
        int Disposal = 0;
        int Transparent = -1;
        // Hundredths of a second; absent when the frame has no graphic control block.
        std::optional<int> Delay;
        std::vector<uint32_t> Palette; // opaque ARGB
        std::vector<uint8_t> Indices;
    };

    // Total decoded indices and colour tables a file may unpack to, over all frames.
    static constexpr int64_t MaxIndexBytes = int64_t(512) << 20;

    static bool IsGif(const QByteArray& data);

    // True when the file held at least one complete frame; frames after a damaged
    // one are dropped.
    bool Load(const QByteArray& data);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int FrameCount() const { return int(FFrames.size()); }
    const TFrame& Frame(int index) const { return FFrames[size_t(index)]; }
    // The NETSCAPE2.0 repeat count; 0 when the file has none (or repeats forever).
    int LoopCount() const { return FLoopCount; }

    // The whole canvas after frame Index; consecutive requests continue from the
    // last one instead of compositing from the start again.
    std::optional<TGPBitmap> Composite(int index);

private:
    void Draw(const TFrame& frame);
    void Dispose(const TFrame& frame);

    int FWidth = 0;
    int FHeight = 0;
    int FLoopCount = 0;
    std::vector<TFrame> FFrames;
    TGPBitmap FCanvas;
    TGPBitmap FUnder; // what the current frame covered, for "restore previous"
    int FCanvasFrame = -1;
};

} // namespace velto
