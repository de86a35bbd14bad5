#pragma once

#include "Platform/GPPath.h"
#include "Tools/ToolRect.h"

namespace velto {

// The rectangle with rounded corners, on the rectangle tool's panel with its radius box.
class TToolRoundedRect : public TToolRect {
    Q_OBJECT
public:
    TToolRoundedRect();

    // The closed outline of the rectangle (X, Y, Width, Height) with corners of radius
    // min(Radius, half the shorter side); a radius of 0 gives the plain rectangle.
    static TGPGraphicsPath GetShape(int X, int Y, int Width, int Height, int Radius);

protected:
    void PrepareImage(int X1, int Y1, int X2, int Y2, TGPGraphics& Graphics) override;
    void DrawFill(int X1, int Y1, int X2, int Y2, const TGPBrush& Brush, TGPGraphics& Graphics) override;
    void DrawOutline(int X1, int Y1, int X2, int Y2, TGPGraphics& Graphics, const TGPPen& Pen) override;
    void FillCoordinateCorrection(int& X1, int& Y1, int& X2, int& Y2) override;
};

} // namespace velto
