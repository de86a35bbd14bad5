/*
 * Shows a tool's picture over the canvas and merges it into the document, and manages the paint
 * callback that a tool keeps on one window. DrawOverCanvas only paints to the screen, while Commit
 * changes the frame or the selection mask. TCanvasPainter remembers the window it hooked, so that
 * the callback is taken off the same canvas it was put on.
 */
#include "Tools/WorkingBitmap.h"

#include "Model/GDIUtils.h"
#include "Model/ObserverBase.h"
#include "Model/Selection.h"
#include "Model/VTImage.h"
#include "Model/VTMultiImage.h"
#include "Platform/GPGraphics.h"
#include "Processing/PixelOPUnary.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"

namespace velto {

void TWorkingBitmap::DrawOverCanvas(TfrmCanvas& Window, TGPGraphics& Canvas, const TGPBitmap& Bitmap)
{
    const TGDIZoomImage* image = Window.imgCanvas->Image();
    // Without a picture or a frame on the canvas there is nothing to line up, and the graphics
    // modes stay as they were.
    if (Bitmap.IsNull() || !image->GetBitmap())
        return;
    // The canvas draws the frame with these modes and this rectangle; the picture
    // follows it whatever the painter before left in the graphics.
    Canvas.SetInterpolationMode(TInterpolationMode::InterpolationModeNearestNeighbor);
    Canvas.SetSmoothingMode(TSmoothingMode::SmoothingModeNone);
    Canvas.SetPixelOffsetMode(TPixelOffsetMode::PixelOffsetModeHighQuality);
    Canvas.SetCompositingMode(TCompositingMode::CompositingModeSourceOver);
    // The scroll offsets are negated because scrolling moves the frame up and left: with an offset
    // of 30 the picture starts at -30. The whole picture is stretched to the zoomed frame size, so
    // it has to be as large as the frame.
    Canvas.DrawImage(Bitmap, TGPRectF{float(-image->GetImageOffsetX()), float(-image->GetImageOffsetY()),
                                      float(image->GetZoomedWidth()), float(image->GetZoomedHeight())});
}

bool TWorkingBitmap::Commit(TfrmCanvas& Window, TGPBitmap& Bitmap, const TBlend& Blend, int Opacity, bool Grey,
                            bool Flush)
{
    TVTMultiImage* document = Window.GetImage();
    TVTImage* frame = document ? document->Selected() : nullptr;
    // All of this is checked before anything is written, so a false result leaves the document and
    // the picture untouched.
    if (!frame || frame->FBitmap.IsNull() || Bitmap.IsNull())
        return false;
    TGPBitmap& target = frame->FBitmap;
    const int width = target.GetWidth();
    const int height = target.GetHeight();
    TSelection* selection = document->FSelection.get();
    if (Window.GetQuickMaskMode() && selection) {
        if (!selection->HasMask())
            selection->CreateEmptyMask(width, height);
        // The grey conversion works on the caller's bitmap itself, which therefore stays grey
        // after the call.
        if (Grey) {
            TGrayscalePixelOp grey;
            TImageProcess::Process(Bitmap, grey);
        }
        TGDIBitmap::Merge(Bitmap, selection->FMask, 0, 0, width, height, NormalBlend, Opacity);
        // This branch returns without rendering the window or sending the image change, since the
        // frame's pixels were not touched.
        selection->CreateMaskOverlay(true);
        return true;
    }
    // A mask of another size is left out of the merge, and the picture then goes in as if nothing
    // were selected.
    const bool masked = selection && selection->HasMask() && selection->FMask.GetWidth() == width &&
                        selection->FMask.GetHeight() == height;
    if (masked)
        TGDIBitmap::MergeMask(Bitmap, target, selection->FMask, 0, 0, width, height, Blend, Opacity);
    else
        TGDIBitmap::Merge(Bitmap, target, 0, 0, width, height, Blend, Opacity);
    Window.Render(Flush);
    if (SubjectMngr)
        SubjectMngr->FImageChanged->Notify();
    return true;
}

void TCanvasPainter::Install(TfrmCanvas& Window, std::function<void(TfrmCanvas& Window, TGPGraphics& Canvas)> Paint)
{
    // The previous window is released first; once FWindow points to the new one, nothing here
    // could reach the old handler.
    Remove();
    FWindow = &Window;
    TfrmCanvas* window = &Window;
    Window.imgCanvas->Image()->OnPaintFinished = [window, Paint = std::move(Paint)](QObject*, TGPGraphics& Canvas) {
        Paint(*window, Canvas);
    };
}

void TCanvasPainter::Remove()
{
    // The QPointer turns null when the window is destroyed, so a tool may call this after its
    // document was closed.
    if (TfrmCanvas* window = FWindow.data()) {
        window->imgCanvas->Image()->OnPaintFinished = nullptr;
        window->imgCanvas->Image()->Repaint();
    }
    FWindow = nullptr;
}

} // namespace velto
