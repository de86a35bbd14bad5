#pragma once

#include "Tools/ToolRect.h"

namespace velto {

// The ellipse inscribed in the dragged rectangle, on the rectangle tool's panel.
class TToolEllipse : public TToolRect {
    Q_OBJECT
public:
    TToolEllipse();

protected:
    void PrepareImage(int X1, int Y1, int X2, int Y2, TGPGraphics& Graphics) override;
    void DrawFill(int X1, int Y1, int X2, int Y2, const TGPBrush& Brush, TGPGraphics& Graphics) override;
    void DrawOutline(int X1, int Y1, int X2, int Y2, TGPGraphics& Graphics, const TGPPen& Pen) override;
    void FillCoordinateCorrection(int& X1, int& Y1, int& X2, int& Y2) override;
};

} // namespace velto
