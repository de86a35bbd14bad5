#pragma once

#include "Model/CommonTypes.h"
#include "Workspace/PanelSeams.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace velto {

class IMoveTransforms;
class TfrmPreviewBase;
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
    // Makes the dialog of one adjustment command, not yet created (CreateForm does that).
    using TDialogMaker = std::function<TfrmPreviewBase*()>;
    // The twelve adjustment dialog commands: the manager's command, the action that
    // names its undo step.
    struct TAdjustmentCommand {
        const char* Command;
        const char* Key;
    };
    static const std::vector<TAdjustmentCommand>& AdjustmentCommands();

    // With the dialogs of the commands built so far.
    TAdjustmentManager();
    TAdjustmentManager(const TAdjustmentManager&) = delete;
    TAdjustmentManager& operator=(const TAdjustmentManager&) = delete;

    // The dialog an adjustment command (by its key, "actHue") opens; without one the
    // command does nothing.
    void SetDialogMaker(const QString& Key, TDialogMaker Maker);
    bool HasDialog(const QString& Key) const { return FMakers.contains(Key); }
    // Drops the floating selection, shows the dialog of Key and on OK applies it as one
    // step named Key. Seed runs on the created dialog before it shows.
    void RunAdjustment(const QString& Key, const std::function<void(TfrmPreviewBase&)>& Seed = {});

    // Image Size (ResizeImage) or Canvas Size. False only when the icon already holds a
    // frame of the chosen size and depth (after the warning): the caller shows the
    // dialog again. Cancel gives true.
    bool Resize(bool ResizeImage);
    // Expand Canvas, with the same result.
    bool Expand();
    void Trim();
    // Free rotation; with a selection the move tool turns it.
    void Rotate();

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
    void PickedColor(const QString& Key, TPickerForm Picker, uint32_t Color, bool Drop);
    // The steps after a change of the selected frame's size.
    void SizeChanged(TfrmCanvas& Window, const QString& Key);
    void Mirror(void (*Operation)(TGPBitmap&), void (IMoveTransforms::*MoveOperation)(), const QString& Key);
    void QuarterTurn(bool Left, const QString& Key);
    void ReturnToPreviousTool();

    QHash<QString, TDialogMaker> FMakers;
};

// The program's adjustment manager while the main window exists.
extern TAdjustmentManager* AdjustmentMngr;

} // namespace velto
