#pragma once

#include <QPainterPath>
#include <QTransform>

#include <cstdint>
#include <vector>

namespace velto {

// The anti-aliased coverage of a filled path: for every pixel, the share of its area
// inside the path by the path's fill rule (the winding number integrated over the
// pixel, folded by the rule), 0 to 255 rounded to nearest. Pixel (x, y) is the square
// from (x, y) to (x + 1, y + 1). Curves are flattened to within a twentieth of a pixel.
// The work grows with the pixels the path spans and the length of its edges, not with
// how many edges cross a row, so polygons of thousands of vertices stay quick.
class TPathCoverage {
public:
    // The coverage of Path mapped by Transform over Width x Height pixels from the
    // origin, row by row; empty when the size is not positive.
    static std::vector<uint8_t> Rasterize(const QPainterPath& Path, const QTransform& Transform, int Width, int Height);
};

} // namespace velto
