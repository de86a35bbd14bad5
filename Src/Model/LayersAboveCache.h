#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/Geometry.h"

#include <cstdint>
#include <vector>

namespace velto {

class TVTImageLayer;

// The layers above the selected one of a layered document, merged over the picture
// below them as merging them one by one would, without merging them anew at every
// render. Per pixel the stack is known once: no layer has weight there (the picture
// stays, only a transparent pixel becomes transparent black), an opaque Normal layer at
// full opacity decides the result whatever lies below (kept composed), or the result
// depends on the picture below (those pixels are merged layer by layer). The stack is
// checked at every use by the layers, their pixels, visibility, blend mode and opacity,
// so any change to them is seen.
class TLayersAboveCache {
public:
    // Merges the visible ones of Above (bottom first) into Dst inside Rect (clipped to Dst).
    void Merge(const std::vector<TVTImageLayer*>& Above, TGPBitmap& Dst, const TRect& Rect);
    void Clear();

private:
    enum TKind : uint8_t { kdKeep, kdComposed, kdBelow };
    struct TLayerKey {
        const TVTImageLayer* Layer = nullptr;
        qint64 Pixels = 0;
        int BlendMode = 0;
        int Opacity = 0;
        friend bool operator==(const TLayerKey&, const TLayerKey&) = default;
    };

    static std::vector<TLayerKey> KeysOf(const std::vector<TVTImageLayer*>& Visible);
    void Build(const std::vector<TVTImageLayer*>& Visible, int Width, int Height);

    std::vector<TLayerKey> FKeys;
    TGPBitmap FComposed;
    std::vector<TKind> FKinds;
};

} // namespace velto
