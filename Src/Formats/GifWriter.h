#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace velto {

// One frame for the GIF writer: indices into its own colour table, rows top to bottom,
// covering the whole logical screen.
struct TGifImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Palette; // RGB; alpha is not stored
    std::vector<uint8_t> Indices;
    int Transparent = -1;
    // Hundredths of a second; a frame without a delay and without a transparent index
    // gets no graphic control block.
    std::optional<int> Delay;
    int Disposal = 0;
};

// GIF89a through giflib, written into memory. A single frame uses the global colour
// table; animation frames carry local tables. With Loop, the NETSCAPE2.0 block with a
// repeat count of 0 (forever) precedes the first frame.
class TGifWriter {
public:
    static constexpr int MaxSide = 65535;
    // Disposal method: restore the frame's area to the background.
    static constexpr int DisposeBackground = 2;

    // Fails for frames of another size than the first, a side above MaxSide, an empty
    // or oversized colour table or an index outside it.
    static bool Write(const std::vector<TGifImage>& frames, bool Loop, QByteArray& out);

    // The table trimmed to the entries the indices use, in the order of first use and
    // padded to the smallest power of two; the indices and the transparent index are
    // renumbered to match.
    static void OptimizePalette(TGifImage& frame);
};

} // namespace velto
