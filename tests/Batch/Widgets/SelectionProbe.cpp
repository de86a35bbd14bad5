/*
 * Lets tests look into a canvas window's selection and put floating pixels there, reaching it
 * through the window's image.
 */
#include "Batch/Widgets/SelectionProbe.h"

#include "Model/Selection.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"

namespace velto::test {

bool HasFloating(const TfrmCanvas& Window)
{
    return Window.GetImage()->FSelection->HasSelection();
}

TGPBitmap Floating(const TfrmCanvas& Window)
{
    // A clone is handed out, not the selection's own bitmap.
    return Window.GetImage()->FSelection->FSel.Clone();
}

TGPRect FloatingRect(const TfrmCanvas& Window)
{
    return Window.GetImage()->FSelection->FSelRect;
}

bool HasMask(const TfrmCanvas& Window)
{
    return Window.GetImage()->FSelection->HasMask();
}

TGPBitmap Mask(const TfrmCanvas& Window)
{
    return Window.GetImage()->FSelection->FMask.Clone();
}

void MakeFloating(TfrmCanvas& Window, const TGPBitmap& Pixels, int X, int Y)
{
    TVTImage* frame = Window.GetImage()->Selected();
    // A frame must be selected, since its bitmap is passed on without a null check.
    Window.GetImage()->FSelection->SetSelection(frame->FBitmap, Pixels, Window.Zoom().GetImage()->GetZoom(), X, Y);
    Window.Render(true);
}

} // namespace velto::test
