#pragma once

#include "Tools/PaintTool.h"
#include "Tools/StrokeCompositing.h"

namespace velto {

class TfrmToolBrush;

// Paints strokes of the panel's brush in its blend mode. The dabs of a stroke gather in
// a transparent stroke layer by normal blending, and every touched pixel is the
// stroke-start pixel blended with the stroke layer, so a mode acts once per stroke
// however the dabs overlap. With the airbrush on, a held button lays a dab at the
// pointer every 100 ms.
class TToolBrush : public TPaintTool {
    Q_OBJECT
public:
    TToolBrush();
    ~TToolBrush() override;

    void DrawBrush(int& X, int& Y, bool Dynamic, bool Show) override;
    void ComposeDabs() override;
    void DrawBrushNoMask(int& X, int& Y, bool Dynamic, bool Show);
    void DrawBrushMask(int& X, int& Y, bool Dynamic, bool Show);
    // A tick of the panel's airbrush timer.
    void AirBrush();

    TfrmToolBrush* Panel() const;

protected:
    bool IsBrushReady() const override;
    const TGPBitmap* OverlayDab() override;
    int DabSize() const override;
    int PathSpacing() const override;
    void ClosePanel() override;

private:
    // Takes the colour of the pressed button and readies the dab for one stamp.
    void PrepareDab(int& X, int& Y, bool Dynamic);
    void Stamp(int& X, int& Y, bool Dynamic, bool Show, TGPBitmap* Target, const TGPBitmap* Mask);

    // The stroke layer's pixels laid since they were last composed onto FDabTarget
    // through FDabMask.
    TStrokeSpans FSpans;
    TGPBitmap* FDabTarget = nullptr;
    const TGPBitmap* FDabMask = nullptr;
};

} // namespace velto
