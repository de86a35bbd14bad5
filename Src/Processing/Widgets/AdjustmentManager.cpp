#include "Processing/Widgets/AdjustmentManager.h"

#include "Model/DataType.h"
#include "Model/GDIUtils.h"
#include "Model/Selection.h"
#include "Model/VTLayeredImage.h"
#include "Processing/Adjustment.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/ToolSeam.h"

#include <algorithm>

namespace velto {

TAdjustmentManager* AdjustmentMngr = nullptr;

namespace {

// The outline, bounds and overlay of a mask changed in quick-mask mode.
void MaskChanged(TfrmCanvas& Window)
{
    TVTMultiImage& document = *Window.GetImage();
    document.FSelection->CreateMaskRegion(document.GetZoom(), true);
    Window.Render(true);
}

} // namespace

IMoveTransforms* TAdjustmentManager::MoveTool()
{
    IToolManager* tools = AppContext ? AppContext->ToolMngr : nullptr;
    if (!tools)
        return nullptr;
    const ITool* tool = tools->Tool();
    if (!tool || !tool->IsMovePixTool())
        tools->SelectMovePixTool();
    return dynamic_cast<IMoveTransforms*>(tools->Tool());
}

void TAdjustmentManager::Mirror(void (*Operation)(TGPBitmap&), void (IMoveTransforms::*MoveOperation)(),
                                const QString& Key)
{
    TfrmCanvas* window = TImageCommand::Window();
    if (!window)
        return;
    TVTMultiImage& document = *window->GetImage();
    TSelection& selection = *document.FSelection;
    if (window->GetQuickMaskMode()) {
        TImageCommand::DropSelection();
        if (selection.HasMask()) {
            Operation(selection.FMask);
            MaskChanged(*window);
            TImageCommand::Record(Key, htSelection);
        }
    } else if (selection.HasMask()) {
        if (IMoveTransforms* move = MoveTool())
            (move->*MoveOperation)();
    } else {
        TImageCommand::DropSelection();
        if (TImageCommand::AdjustAll()) {
            const TBusyCursor busy;
            for (int i = 0; i < document.GetImageCount(); ++i)
                Operation(document.GetImage(i)->FBitmap);
        } else {
            Operation(document.Selected()->FBitmap);
        }
        HandleImageChange(Key, true, false);
    }
    if (TfrmCanvas* current = TImageCommand::Window())
        TImageCommand::Repaint(*current);
}

void TAdjustmentManager::FlipHoriz()
{
    Mirror(&TAdjustment::FlipHoriz, &IMoveTransforms::FlipHorizontal, QStringLiteral("actFlipHoriz"));
}

void TAdjustmentManager::FlipVert()
{
    Mirror(&TAdjustment::FlipVert, &IMoveTransforms::FlipVertical, QStringLiteral("actFlipVert"));
}

void TAdjustmentManager::Rotate180()
{
    Mirror(&TAdjustment::Rotate180, &IMoveTransforms::Rotate180, QStringLiteral("actRotate180"));
}

void TAdjustmentManager::QuarterTurn(bool Left, const QString& Key)
{
    TfrmCanvas* window = TImageCommand::Window();
    if (!window)
        return;
    TVTMultiImage& document = *window->GetImage();
    TSelection& selection = *document.FSelection;
    if (window->GetQuickMaskMode()) {
        TImageCommand::DropSelection();
        if (!selection.HasMask())
            return;
        // The mask keeps its size: what turns out of it is cut off.
        TGPBitmap turned = selection.FMask.Clone();
        turned.RotateFlip(Left ? TRotateFlipType::Rotate270FlipNone : TRotateFlipType::Rotate90FlipNone);
        TGPBitmap& mask = selection.FMask;
        mask.Fill(0xFF000000u);
        TGDIBitmap::Copy(turned, mask, 0, 0, std::min(mask.GetWidth(), turned.GetWidth()),
                         std::min(mask.GetHeight(), turned.GetHeight()));
        MaskChanged(*window);
        if (window->GetAutoZoom())
            window->ZoomFit();
        TImageCommand::Repaint(*window);
        TImageCommand::Record(Key, htSelection);
        return;
    }
    if (selection.HasMask()) {
        if (IMoveTransforms* move = MoveTool())
            Left ? move->RotateLeft() : move->RotateRight();
        return;
    }
    TImageCommand::DropSelection();
    const bool all = TImageCommand::AdjustAll();
    bool turned = false;
    {
        const TBusyCursor busy;
        turned = Left ? document.RotateLeft(all) : document.RotateRight(all);
    }
    if (!turned) {
        TImageCommand::WarnNotUnique();
        return;
    }
    window->Render(true);
    if (window->GetAutoZoom())
        window->ZoomFit();
    TImageCommand::Repaint(*window);
    TImageCommand::NotifyImageChanged();
    TImageCommand::NotifyAllLayersChanged();
    window->FillSidebar();
    // Whenever more than the selected frame may have turned, every frame's history takes
    // the step, so one Undo turns them all back.
    TImageCommand::Record(Key, all || TImageCommand::SameSize(document) ? htAllImages : htImage);
}

void TAdjustmentManager::RotateLeft()
{
    QuarterTurn(true, QStringLiteral("actRotateLeft"));
}

void TAdjustmentManager::RotateRight()
{
    QuarterTurn(false, QStringLiteral("actRotateRight"));
}

void TAdjustmentManager::HandleImageChange(const QString& Key, bool Render, bool AllImages)
{
    TfrmCanvas* window = TImageCommand::Window();
    if (!window)
        return;
    if (AllImages || TImageCommand::AdjustAll()) {
        if (DataTypeMngr)
            DataTypeMngr->ProcessWindowImageAll(*window);
        if (Render) {
            if (auto* layered = dynamic_cast<TVTLayeredImage*>(window->GetImage()))
                layered->ResetRender();
            window->Render(true);
        }
        TImageCommand::NotifyImageChanged();
        TImageCommand::NotifyAllLayersChanged();
        window->FillSidebar();
        TImageCommand::Record(Key, htAllImages);
    } else {
        if (DataTypeMngr)
            DataTypeMngr->ProcessWindowImage(*window);
        if (Render)
            window->Render(true);
        TImageCommand::NotifyImageChanged();
        TImageCommand::Record(Key, htImage);
    }
}

void TAdjustmentManager::ReturnToPreviousTool()
{
    if (AppContext && AppContext->ToolMngr)
        AppContext->ToolMngr->SelectPreviousTool();
}

void TAdjustmentManager::TransparentColorFromTool(uint32_t)
{
    ReturnToPreviousTool();
}

void TAdjustmentManager::ReplaceColorFromTool(uint32_t)
{
    ReturnToPreviousTool();
}

void TAdjustmentManager::ReplaceColor2FromTool(uint32_t)
{
    ReturnToPreviousTool();
}

void TAdjustmentManager::ReplacePixelFromTool(uint32_t)
{
    ReturnToPreviousTool();
}

void TAdjustmentManager::ReplacePixel2FromTool(uint32_t)
{
    ReturnToPreviousTool();
}

} // namespace velto
