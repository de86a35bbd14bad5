#pragma once

#include "Platform/GPBitmap.h"
#include "Workspace/FormCanvas.h"

#include <QPointer>

#include <functional>

namespace velto {

class TBlend;
class TGPGraphics;

// The frame-sized picture a drawing tool paints its shape into: shown over the canvas
// while the gesture lasts and laid into the frame, or into the selection mask in
// quick-mask mode, when it ends.
class TWorkingBitmap {
public:
    TWorkingBitmap() = delete;

    // Draws the picture over the canvas exactly where and how large the canvas shows
    // the frame, so every picture pixel covers the screen pixels of its frame pixel.
    static void DrawOverCanvas(TfrmCanvas& Window, TGPGraphics& Canvas, const TGPBitmap& Bitmap);

    // In quick-mask mode the picture goes into the selection mask (made empty first when
    // there is none) with the normal blend at the opacity, turned to grey first when
    // Grey is set, and the mask's overlay is rebuilt. Otherwise it goes into the
    // selected frame with the blend and opacity, through the selection mask when the
    // mask has the frame's size; the window is rendered (repainted when Flush is set)
    // and the image change is announced. False when there is no frame to draw on.
    static bool Commit(TfrmCanvas& Window, TGPBitmap& Bitmap, const TBlend& Blend, int Opacity, bool Grey, bool Flush);
};

// The paint-finished handler a tool keeps on one document window's canvas while a
// shape is in progress there; it is removed from that window, whichever window is
// selected by then.
class TCanvasPainter {
public:
    void Install(TfrmCanvas& Window, std::function<void(TfrmCanvas& Window, TGPGraphics& Canvas)> Paint);
    // Unhooks the handler and repaints the canvas; nothing when none is installed or
    // its window is gone.
    void Remove();
    TfrmCanvas* Window() const { return FWindow.data(); }

private:
    QPointer<TfrmCanvas> FWindow;
};

} // namespace velto
