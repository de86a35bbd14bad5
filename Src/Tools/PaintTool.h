#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/Geometry.h"
#include "Tools/Tool.h"

namespace velto {

class TGPGraphics;

// The common road of the tools that stamp a dab along the pointer's path (brush,
// pencil, eraser family, blur and sharpen): the stroke from press to release with a
// copy of the target taken at the press (and, for tools that want one, a transparent
// stroke layer of the target's size), the path walk with its spacing counter, the
// pointer overlay that shows the plain dab at its zoomed size while no button is held,
// and the target of a stroke, which is the selection mask in quick-mask mode and the
// selected frame otherwise. In quick-mask mode a document without a mask gets an empty
// one at the press.
class TPaintTool : public TTool {
    Q_OBJECT
public:
    TPaintTool();

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    // A stroke ended without its release leaves the target as the stroke found it.
    void Cancel() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void Deactivate() override;

    // One dab with its top-left corner at image point (X, Y); with Dynamic the brush's
    // scatter offsets are added (and handed back), with Show the dab is shown at once.
    virtual void DrawBrush(int& X, int& Y, bool Dynamic, bool Show) = 0;
    // Completes the dabs that DrawBrush laid without Show; the path walk calls it once
    // it laid its dabs, before they are shown.
    virtual void ComposeDabs() {}

    // The overlay rectangle in control coordinates.
    const TGPRect& GetRefreshRect() const { return RefreshRect; }
    void CalculateRefreshRect();
    // Hooks the overlay on the selected window's canvas and repaints it; nothing
    // without a window.
    void AddPainter();
    void RemovePainter();
    void PaintFinished(TGPGraphics& Canvas);

protected:
    // Whether the option panel finished its set-up; until then the mouse does nothing.
    virtual bool IsBrushReady() const = 0;
    // The plain dab the overlay draws; none when there is nothing to draw.
    virtual const TGPBitmap* OverlayDab() = 0;
    // The dab's side in image pixels.
    virtual int DabSize() const = 0;
    // The path points between two dabs.
    virtual int PathSpacing() const = 0;
    // Writes the panel's options when the tool goes.
    virtual void ClosePanel() = 0;

    // The mask in quick-mask mode, the frame otherwise; none without them.
    TGPBitmap* Target() const;
    // The selection mask outside quick-mask mode, when it has the frame's size.
    const TGPBitmap* FrameMask() const;
    // In quick-mask mode a document without a mask gets an empty one of the frame's size
    // and its whole overlay; false when there is no document.
    bool EnsureQuickMask() const;
    // Shows image rectangle Rect: in quick-mask mode its overlay is rebuilt and the
    // canvas repainted, otherwise the window renders it.
    void ShowRect(const TGPRect& Rect) const;
    // The whole quick-mask overlay rebuilt and the canvas repainted.
    void ShowWholeMask() const;
    // Walks the path from ImgPrev to ImgStop, a dab every SpacingPx points counted on
    // from the previous move; shows the dabs laid.
    void WalkPath(int SpacingPx);
    // Without a button: the old and new overlay rectangles are flushed.
    void MovePointer();

    // Whether a stroke is running: the press found a target.
    bool InStroke() const { return FInStroke; }
    // Ends the stroke. Its bitmaps keep their memory for the next press, which writes
    // over it rather than having a large frame's worth allocated and cleared anew.
    virtual void FreeStroke();

    TGPRect RefreshRect;
    // Path points walked since the last dab.
    int Spacing = 0;
    // The stroke layer, only for tools that set FUsesStrokeLayer, and the target at the
    // press; they hold the stroke's pixels only while it runs, and their memory until
    // the tool goes.
    TGPBitmap TmpBmp;
    TGPBitmap OrigBmp;
    bool FUsesStrokeLayer = false;
    bool FInStroke = false;
};

} // namespace velto
