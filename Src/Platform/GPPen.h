#pragma once

#include <cstdint>
#include <vector>

namespace velto {

// The numbers are the platform raster engine's; settings store them.
enum class TLineCap {
    LineCapFlat = 0,
    LineCapSquare = 1,
    LineCapRound = 2,
    LineCapTriangle = 3,
    LineCapSquareAnchor = 17,
    LineCapRoundAnchor = 18,
    LineCapDiamondAnchor = 19,
    LineCapArrowAnchor = 20
};
enum class TLineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2 };

// A pen of the raster layer. Widths are in world units; a width below one pixel on
// aliased drawing still draws one pixel, as the platform raster engine does. Dash
// patterns are dash and gap lengths in multiples of the width; empty means solid.
//
// Caps sit at the two ends of every open figure only; the ends of the dashes between
// them are flat. With w the width (at least one pixel; at least two for the anchors), a
// cap at an end point E that the line leaves in direction d is:
// - flat: nothing beyond E;
// - square: a square of side w centred on the line, reaching w/2 beyond E;
// - round: a disc of diameter w centred on E;
// - triangle: a triangle on the line's end, w wide, its tip w/2 beyond E;
// - square anchor: a square of side 2w centred on E, two sides along d;
// - round anchor: a disc of diameter 2w centred on E;
// - diamond anchor: a square of diagonal 2w centred on E, one diagonal along d;
// - arrow anchor: a triangle with its tip w beyond E and its base, 2w wide, w behind E.
// The stroke and its caps are one shape, filled once.
class TGPPen {
public:
    explicit TGPPen(uint32_t color, float width = 1.0f) : FColor(color), FWidth(width) {}

    uint32_t GetColor() const { return FColor; }
    void SetColor(uint32_t color) { FColor = color; }
    float GetWidth() const { return FWidth; }
    void SetWidth(float width) { FWidth = width; }
    // Both ends at once.
    void SetLineCap(TLineCap cap) { FStartCap = FEndCap = cap; }
    TLineCap GetStartCap() const { return FStartCap; }
    void SetStartCap(TLineCap cap) { FStartCap = cap; }
    TLineCap GetEndCap() const { return FEndCap; }
    void SetEndCap(TLineCap cap) { FEndCap = cap; }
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
    TLineCap FStartCap = TLineCap::LineCapFlat;
    TLineCap FEndCap = TLineCap::LineCapFlat;
    TLineJoin FJoin = TLineJoin::LineJoinMiter;
    std::vector<float> FDashPattern;
    float FDashOffset = 0;
};

} // namespace velto
