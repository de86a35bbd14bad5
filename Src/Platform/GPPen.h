#pragma once

#include <cstdint>
#include <vector>

namespace velto {

enum class TLineCap { LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2 };
enum class TLineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2 };

// A pen of the raster layer. Widths are in world units; a width below one pixel on
// aliased drawing still draws one pixel, as the platform raster engine does. Dash
// patterns are dash and gap lengths in multiples of the width; empty means solid.
class TGPPen {
public:
    explicit TGPPen(uint32_t color, float width = 1.0f) : FColor(color), FWidth(width) {}

    uint32_t GetColor() const { return FColor; }
    void SetColor(uint32_t color) { FColor = color; }
    float GetWidth() const { return FWidth; }
    void SetWidth(float width) { FWidth = width; }
    // Both ends and every dash get the same cap.
    TLineCap GetLineCap() const { return FCap; }
    void SetLineCap(TLineCap cap) { FCap = cap; }
    TLineJoin GetLineJoin() const { return FJoin; }
    void SetLineJoin(TLineJoin join) { FJoin = join; }
    const std::vector<float>& GetDashPattern() const { return FDashPattern; }
    // Lengths must be positive and come in dash/gap pairs; anything else leaves a
    // solid pen and returns false.
    bool SetDashPattern(const std::vector<float>& pattern);
    float GetDashOffset() const { return FDashOffset; }
    void SetDashOffset(float offset) { FDashOffset = offset; }

private:
    uint32_t FColor;
    float FWidth;
    TLineCap FCap = TLineCap::LineCapFlat;
    TLineJoin FJoin = TLineJoin::LineJoinMiter;
    std::vector<float> FDashPattern;
    float FDashOffset = 0;
};

} // namespace velto
