#pragma once

#include "Tools/ToolSelRect.h"

namespace velto {

// The elliptical marquee: the rectangular one drawing ellipses.
class TToolSelEllipse : public TToolSelRect {
    Q_OBJECT
public:
    TToolSelEllipse();

    void AddShape(int X, int Y, int W, int H) override;
    void DrawShapePreview(TGPGraphics& Canvas) override;
};

} // namespace velto
