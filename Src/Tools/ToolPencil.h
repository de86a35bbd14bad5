#pragma once

#include "Tools/PaintTool.h"

namespace velto {

class TfrmToolPencil;

// Paints hard pixels: the panel's stamp at every point of the path, each pixel at most
// once per stroke (a marker layer keeps which), with the blend mode and the full colour
// of the pressed button.
class TToolPencil : public TPaintTool {
    Q_OBJECT
public:
    TToolPencil();

    void DrawBrush(int& X, int& Y, bool Dynamic, bool Show) override;
    void DrawBrushNoMask(int X, int Y, bool Show);
    void DrawBrushMask(int X, int Y, bool Show);

    TfrmToolPencil* Panel() const;

protected:
    bool IsBrushReady() const override;
    const TGPBitmap* OverlayDab() override;
    int DabSize() const override;
    int PathSpacing() const override { return 1; }
    void ClosePanel() override;

private:
    // The pressed button's colour; a transparent one erases with opaque black.
    uint32_t StampColor();
};

} // namespace velto
