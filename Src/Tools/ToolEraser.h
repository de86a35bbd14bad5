#pragma once

#include "Tools/PaintTool.h"

namespace velto {

class TBlend;
class TBrush;
class TfrmToolEraser;

// Lowers the alpha under the panel's dab, the hardness being every dab's opacity; dabs
// go straight into the frame, so overlapping ones add up. In quick-mask mode it paints
// the background colour into the mask.
class TToolEraser : public TPaintTool {
    Q_OBJECT
public:
    TToolEraser();

    void DrawBrush(int& X, int& Y, bool Dynamic, bool Show) override;
    // The dab in quick-mask mode: the background colour blended into the mask, or for
    // brighten and darken their operator applied to it.
    virtual void HandleQuickMask(int X, int Y, TBrush& Brush);

    TfrmToolEraser* Panel() const;

protected:
    bool IsBrushReady() const override;
    const TGPBitmap* OverlayDab() override;
    int DabSize() const override;
    int PathSpacing() const override;
    void ClosePanel() override;

    // The operator a dab applies to the frame.
    virtual const TBlend& FrameOperator() const;
    // The dab with its shape's alpha in the background colour.
    static TGPBitmap BackgroundDab(const TBrush& Brush);

    // Brighten and darken work on the mask with their own operator.
    bool FOperatorOnMask = false;
};

// Erases only pixels whose red, green and blue lie within the tolerance of the
// foreground colour; the panel shows its tolerance bar.
class TToolColEraser : public TToolEraser {
    Q_OBJECT
public:
    TToolColEraser();

protected:
    const TBlend& FrameOperator() const override;
};

// Raises every colour channel under the dab by hardness x dab alpha div 1000; in
// quick-mask mode it lightens the mask.
class TToolBrighten : public TToolEraser {
    Q_OBJECT
public:
    TToolBrighten();
};

// Lowers every colour channel likewise; in quick-mask mode it darkens the mask.
class TToolDarken : public TToolEraser {
    Q_OBJECT
public:
    TToolDarken();
};

} // namespace velto
