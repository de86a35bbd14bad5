#pragma once

#include "Workspace/PanelSeams.h"

#include <QString>

namespace velto {

class IMoveTransforms;
class TGPBitmap;
class TfrmCanvas;

// The Adjustments and Rotate/Flip commands on the current window. They follow the effect
// commands' pattern (drop the floating selection, the selected frame or every frame, the
// mask where it has the frame's size, depth, redraw, announce, one step named after the
// action); the geometry commands refuse a result whose size and depth another frame of
// the icon already has. With a selection outside quick-mask mode the flips and turns go
// to the move tool; in quick-mask mode they turn the mask itself.
class TAdjustmentManager : public IAdjustmentManager {
public:
    TAdjustmentManager() = default;
    TAdjustmentManager(const TAdjustmentManager&) = delete;
    TAdjustmentManager& operator=(const TAdjustmentManager&) = delete;

    void FlipHoriz() override;
    void FlipVert() override;
    void Rotate180();
    void RotateLeft() override;
    void RotateRight() override;

    void TransparentColorFromTool(uint32_t Color) override;
    void ReplaceColorFromTool(uint32_t Color) override;
    void ReplaceColor2FromTool(uint32_t Color) override;
    void ReplacePixelFromTool(uint32_t Color) override;
    void ReplacePixel2FromTool(uint32_t Color) override;

    // The finishing step: depth of the changed frames (every frame when AllImages or
    // "Apply Adjustments to All Layers/Images"), with Render a redraw, the announcements
    // and one step named Key.
    void HandleImageChange(const QString& Key, bool Render, bool AllImages);

    // The move tool, made current first; none when it offers no transforms.
    static IMoveTransforms* MoveTool();

private:
    void Mirror(void (*Operation)(TGPBitmap&), void (IMoveTransforms::*MoveOperation)(), const QString& Key);
    void QuarterTurn(bool Left, const QString& Key);
    void ReturnToPreviousTool();
};

// The program's adjustment manager while the main window exists.
extern TAdjustmentManager* AdjustmentMngr;

} // namespace velto
