/*
 * Holds the two clipboard commands that act only on a layered image; for any other image they
 * return at once. CopyMerged prepares a flattened image and passes it to Copy, while PasteToLayer
 * takes its picture from GetClipboardAsBitmap and lets LayerMngr create the layer that receives
 * it.
 */
#include "Workspace/ClipboardManager.h"

#include "Formats/IOManager.h"
#include "Model/History.h"
#include "Model/VTLayeredImage.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/LayerManager.h"
#include "Workspace/SelectionManager.h"
#include "Workspace/WindowManager.h"

// The clipboard commands that work through the layer manager.

namespace velto {

void TClipboardManager::CopyMerged(const TVTMultiImage& Img)
{
    if (!dynamic_cast<const TVTLayeredImage*>(&Img))
        return;
    // Flattening works on a clone, so the open document keeps its layers. The clone can die on
    // return because Copy keeps bitmaps of its own.
    std::unique_ptr<TVTMultiImage> clone = Img.Clone();
    auto* layered = dynamic_cast<TVTLayeredImage*>(clone.get());
    if (!layered || layered->GetImageCount() == 0)
        return;
    TLayerManager::FlattenImage(*layered);
    Copy(*layered);
}

void TClipboardManager::PasteToLayer(TVTMultiImage& Img)
{
    auto* layered = dynamic_cast<TVTLayeredImage*>(&Img);
    if (!layered || !WinMngr || !WinMngr->Selected() || WinMngr->Selected()->GetImage() != &Img || !IOMngr ||
        !LayerMngr)
        return;
    // The clipboard is read before the selection is dropped, but the drop happens even when no
    // picture was found.
    std::optional<TGPBitmap> picture = GetClipboardAsBitmap();
    if (SelMngr)
        SelMngr->DropSelection();
    if (!picture || !Img.Selected())
        return;
    int width = Img.Selected()->GetWidth();
    int height = Img.Selected()->GetHeight();
    std::optional<TGPBitmap> resolved = IOMngr->SolveBitmapSize(width, height, false, *picture, false);
    if (!resolved || resolved->IsNull())
        return;
    // Success of New is judged by the count rising by exactly one, say from 3 to 4. Without this
    // test a refused layer would let the picture overwrite the layer that was already selected.
    const int before = Img.GetImageCount();
    LayerMngr->New();
    if (Img.GetImageCount() != before + 1 || !Img.Selected())
        return;
    TIOManager::ImageToLayer(*resolved, *Img.Selected(), TResizeAction::raResize);
    layered->CreatePreRenders();
    IOMngr->RefreshWindow(false);
    if (HistoryMngr)
        HistoryMngr->AddToHistory(QStringLiteral("frmMain"), QStringLiteral("actPaste"), htAllImages);
}

} // namespace velto
