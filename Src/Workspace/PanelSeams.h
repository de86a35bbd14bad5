#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class QCursor;
class QObject;

namespace velto {

class TGPGraphics;
struct TLine;

// What the document windows use of managers and panels that later parts of the
// program provide. Each is reached through the application context, which holds none
// until its provider exists; every caller checks.

// The Layers panel's manager.
class ILayerManager {
public:
    virtual ~ILayerManager() = default;
    // Moves a layer and records the undo step.
    virtual void Move(int OldIndex, int NewIndex) = 0;
    virtual void RefreshList() = 0;
};

// The Preview panel.
class IPreviewPanel {
public:
    virtual ~IPreviewPanel() = default;
    // Follows the current canvas's visible rectangle.
    virtual void UpdateViewRect() = 0;
    virtual void RefreshPreview() = 0;
    virtual void StopAnimation() = 0;
};

// The workspace manager: whether document windows show their local tool bar; the
// Brushes panel shown on request.
class IWorkspaceManager {
public:
    virtual ~IWorkspaceManager() = default;
    virtual bool LocalToolBarVisible() const = 0;
    // Shows the Brushes panel when it is hidden; a shown panel stays.
    virtual void ShowBrushesPanel() {}
};

// The selection manager as the document windows use it.
class IWindowSelectionManager {
public:
    virtual ~IWindowSelectionManager() = default;
    // Drops a floating selection into its frame, recording its own undo step.
    virtual void DropSelection() = 0;
};

// The marching-ants painter: one phase step per timer tick.
class IMarchingAnts {
public:
    virtual ~IMarchingAnts() = default;
    virtual void Advance() = 0;
    // Paints the outline segments moved by (X, Y) into the paint pass.
    virtual void March(TGPGraphics& Canvas, const std::vector<TLine>& Lines, int X, int Y) = 0;
};

// The cursor manager: the busy counter and the screen cursors by number (0 the
// default, -3 the cross, 1 to 29 the program's own).
class ICursorManager {
public:
    virtual ~ICursorManager() = default;
    virtual void Busy() = 0;
    virtual void Normal() = 0;
    virtual QCursor GetCursor(int Number) const = 0;
};

// The rotate and flip commands and the colour returns of the picker for dialogs, each on
// the current window; a return goes back to the previous tool and reopens its dialog
// with the colour (ARGB).
class IAdjustmentManager {
public:
    virtual ~IAdjustmentManager() = default;
    virtual void FlipHoriz() = 0;
    virtual void FlipVert() = 0;
    virtual void RotateLeft() = 0;
    virtual void RotateRight() = 0;
    virtual void TransparentColorFromTool(uint32_t Color) = 0;
    virtual void ReplaceColorFromTool(uint32_t Color) = 0;
    virtual void ReplaceColor2FromTool(uint32_t Color) = 0;
    virtual void ReplacePixelFromTool(uint32_t Color) = 0;
    virtual void ReplacePixel2FromTool(uint32_t Color) = 0;
};

// The Palette panel: highlights a colour among its entries.
class IPalettePanel {
public:
    virtual ~IPalettePanel() = default;
    virtual void SelectColor(uint32_t Color) = 0;
};

// The Info panel's colour read-out.
class IInfoPanel {
public:
    virtual ~IInfoPanel() = default;
    // R, G and B with hue, saturation and brightness of an ARGB colour.
    virtual void ShowColor(uint32_t Color) = 0;
    virtual void ClearAll() = 0;
};

// The Explorer panel's options that Preferences edits, as its settings keep them.
struct TExplorerOptions {
    bool ShowDir = true;
    bool ShowImg = true;
    bool ShowRes = true;
    // thumbnail side in pixels
    int32_t ThumbSize = 75;
    // file names under the thumbnails
    bool ShowText = true;
    // ARGB; $00FFFFFF is transparent
    uint32_t ThumbBKColor = 0xFF808080u;
};

// The Explorer panel: its options as Preferences applies them, and its folder and
// background listing, parked while the panels are rearranged.
class IExplorerPanel {
public:
    virtual ~IExplorerPanel() = default;
    virtual TExplorerOptions Options() const = 0;
    // Writes the options into the panel's settings; ApplySettings brings them to the list.
    virtual void SetOptions(const TExplorerOptions& Options) = 0;
    // Lists the folder again when Force is set or a listed option changed.
    virtual void ApplySettings(bool Force) = 0;
    virtual QString GetPath() const = 0;
    virtual void SetPath(const QString& Path) = 0;
    // While set, changes of the folder tree start no listing.
    virtual void SetIgnoreChange(bool Ignore) = 0;
    // Stops the background listing and thumbnail filling.
    virtual void StopShowContent() = 0;
    // The file list drags start from.
    virtual QObject* FileList() const = 0;
};

// The image manager as the hot-spot tool reaches it with the point clicked on the
// canvas, in frame pixels: the previous tool becomes current again and the hot-spot
// dialog opens with that point.
class IImageManager {
public:
    virtual ~IImageManager() = default;
    virtual void SetHotSpotFromTool(int HotX, int HotY) = 0;
};

// The Histogram panel.
class IHistogramPanel {
public:
    virtual ~IHistogramPanel() = default;
    virtual void RefreshHistogram() = 0;
};

} // namespace velto
