#pragma once

#include "Platform/GPBrush.h"
#include "Processing/Gradient.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velto {

// The numbers are stored in settings.
enum TGradientType { gtLinear = 0, gtRadial = 1, gtReflected = 2, gtDiamond = 3, gtAngle = 4, gtSolid = 5 };

// A gradient and two points as one brush over a W x H bitmap whose pixel coordinates
// the points are in. The stops' colours, not the brushes' own two, decide what is
// painted. The gradient is used only during the call.
class TGradientToBrush {
public:
    // Null for gtSolid, a type out of range or no gradient.
    std::unique_ptr<TGPBrush> CreateGradientBrush(const TGradient* Gradient, int W, int H, int X1, int Y1, int X2,
                                                  int Y2, bool Reverse, TGradientType GradientType);

    // The first stop on P1, the last on P2; the end colours go on unchanged for one
    // image diagonal beyond either point, so a fill of the bitmap never shows the
    // brush's repetition. With P1 = P2 nothing is painted.
    std::unique_ptr<TGPLinearGradientBrush> CreateLinearGradientBrush(int W, int H, int X1, int Y1, int X2, int Y2,
                                                                      bool Reverse);
    // The first stop on the ellipse of the rectangle P1-P2, the last at its centre.
    std::unique_ptr<TGPPathGradientBrush> CreateRadialGradientBrush(int W, int H, int X1, int Y1, int X2, int Y2,
                                                                    bool Reverse);
    // Mirrored about the midpoint of P1P2: the last stop on P1 and P2, the first on
    // the midpoint (the other way round with Reverse).
    std::unique_ptr<TGPLinearGradientBrush> CreateReflectedGradientBrush(int W, int H, int X1, int Y1, int X2, int Y2,
                                                                         bool Reverse);
    // As the radial brush on the rectangle between the two corners.
    std::unique_ptr<TGPPathGradientBrush> CreateDiamondGradientBrush(int W, int H, int X1, int Y1, int X2, int Y2,
                                                                     bool Reverse);
    // A ruler of 360 units from (0, 0) to (360, 0): column c has the colour at c / 360,
    // the last stop at column 360. Points and size are not used.
    std::unique_ptr<TGPLinearGradientBrush> CreateAngleGradientBrush(int W, int H, int X1, int Y1, int X2, int Y2,
                                                                     bool Reverse);

    // The stops (last to first at 1 - position with Reverse) between an entry at 0.0
    // with the first colour and one at 1.0 with the last: the stop count + 2 entries.
    // A gradient without stops gives two transparent entries.
    int GetColorsAndPos(std::vector<uint32_t>& Colors, std::vector<float>& Positions, bool Reverse) const;

private:
    const TGradient* FGradient = nullptr;
};

// The conic gradient around (X, Y) from the 360-unit ruler of an angle brush: the
// ruler's column 0 (the first stop) lies on the ray at Angle degrees (clockwise on
// screen from the positive x axis) and the colours advance clockwise; every pixel
// takes the column of its own angle from (X, Y), rounded to a whole degree. Nothing
// happens to a null bitmap.
void DrawAngleGradient(TGPBitmap& Bitmap, const TGPBrush& Ruler, int X, int Y, int Angle);

} // namespace velto
