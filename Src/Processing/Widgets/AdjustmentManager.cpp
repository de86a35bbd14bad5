/*
 * Carries out the commands that change a picture in the current canvas window: mirroring, turning,
 * resizing, expanding, trimming, rotating and the adjustments with a dialog. The mirror and
 * quarter-turn commands act on the mask in quick-mask mode, on the selection through the move tool
 * when there is one, and otherwise on the frames. A direct change ends by refreshing the view,
 * notifying the rest of the program and recording a history step under the command's key. Modal
 * dialogs run an event loop, so the window is asked for again after them.
 */
#include "Processing/Widgets/AdjustmentManager.h"

#include "Model/DataType.h"
#include "Model/GDIUtils.h"
#include "Model/Selection.h"
#include "Model/VTLayeredImage.h"
#include "Processing/Adjustment.h"
#include "Processing/Widgets/FormExpandCanvas.h"
#include "Processing/Widgets/FormPreviewBase.h"
#include "Processing/Widgets/FormResize.h"
#include "Processing/Widgets/FormRotate.h"
#include "Processing/Widgets/FormTrim.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Services/Core/Language.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/ToolSeam.h"

#include <QCheckBox>
#include <QTimer>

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

// Makes a move tool current if need be and returns its transform interface. The result is null
// without a tool manager or when the current tool lacks that interface, so callers test it.
IMoveTransforms* TAdjustmentManager::MoveTool()
{
    IToolManager* tools = AppContext ? AppContext->ToolMngr : nullptr;
    if (!tools)
        return nullptr;
    const ITool* tool = tools->Tool();
    if (!tool || !tool->IsMovePixTool())
        tools->SelectMovePixTool();
    // The tool is asked for again, because the selection above may have replaced the one read
    // before.
    return dynamic_cast<IMoveTransforms*>(tools->Tool());
}

// Operation changes a bitmap in place and MoveOperation is its counterpart on the move tool; the
// state of the window decides which of the two runs. The pair passed in must describe the same
// transformation, or a selection would be changed differently from a whole frame.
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
            // Only the mask has changed, so the step goes to the selection's history and no image
            // change is announced.
            TImageCommand::Record(Key, htSelection);
        }
    } else if (selection.HasMask()) {
        // The move tool does the work here, and this method records no step for it.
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
        // HandleImageChange asks AdjustAll itself, so passing false still records all frames when
        // the loop above has changed them all.
        HandleImageChange(Key, true, false);
    }
    // The current window is asked for again, as there may be none by now.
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

// Turns the mask, the selection or the frames by 90 degrees, in that order of precedence. Unlike
// Mirror it cannot work in place, since a turn swaps width and height.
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
        // RotateFlip turns clockwise, so a turn to the left is one of 270 degrees.
        turned.RotateFlip(Left ? TRotateFlipType::Rotate270FlipNone : TRotateFlipType::Rotate90FlipNone);
        TGPBitmap& mask = selection.FMask;
        // Clears what the turned copy does not cover. A mask of 100 by 60 turns into 60 by 100, of
        // which 60 by 60 fits; the remaining 40 columns stay opaque black.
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
        // The inner block ends the busy cursor before a warning can appear.
        const TBusyCursor busy;
        turned = Left ? document.RotateLeft(all) : document.RotateRight(all);
    }
    // A refused turn ends with the warning: nothing is redrawn, announced or recorded.
    if (!turned) {
        TImageCommand::WarnNotUnique();
        return;
    }
    window->Render(true);
    // The frame's sides may have changed places, so an automatic zoom has to be worked out again.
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

// The common ending of a change to the pixels. AllImages forces the treatment of all frames;
// without it AdjustAll decides. Render is true for the mirror and trim commands and false after a
// dialog's Apply.
void TAdjustmentManager::HandleImageChange(const QString& Key, bool Render, bool AllImages)
{
    TfrmCanvas* window = TImageCommand::Window();
    if (!window)
        return;
    if (AllImages || TImageCommand::AdjustAll()) {
        // Runs before the render and the history step, so both take in whatever it does to the
        // pixels.
        if (DataTypeMngr)
            DataTypeMngr->ProcessWindowImageAll(*window);
        if (Render) {
            // A layered image has its render state reset first, so that the render after it does
            // not rest on the earlier state.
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

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. An entry here does not imply a dialog: RunAdjustment does nothing for a key without
// a maker.
const std::vector<TAdjustmentManager::TAdjustmentCommand>& TAdjustmentManager::AdjustmentCommands()
{
    static const std::vector<TAdjustmentCommand> commands = {
        {"Bevel", "actBevel"},          {"ColorBalance", "actColBalance"},
        {"Contrast", "actContrast"},    {"Curves", "actCurves"},
        {"Fadeout", "actFade"},         {"Hue", "actHue"},
        {"Levels", "actLevels"},        {"Opacity", "actOpacity"},
        {"ReplaceColor", "actReplace"}, {"ReplacePixels", "actReplacePixels"},
        {"Shadow", "actShadow"},        {"TransparentColor", "actTransp"}};
    return commands;
}

// An empty maker removes the key, and a second maker for the same key replaces the first.
void TAdjustmentManager::SetDialogMaker(const QString& Key, TDialogMaker Maker)
{
    if (Maker)
        FMakers.insert(Key, std::move(Maker));
    else
        FMakers.remove(Key);
}

// Opens the dialog of a command and applies it on acceptance. Seed may be empty; otherwise it runs
// before FormCreate, so the dialog is set up with the seeded values already in place.
void TAdjustmentManager::RunAdjustment(const QString& Key, const std::function<void(TfrmPreviewBase&)>& Seed)
{
    // A key that is not in the table gives an empty function, which the next test catches.
    const TDialogMaker maker = FMakers.value(Key);
    if (!maker || !TImageCommand::Window())
        return;
    TImageCommand::DropSelection();
    // Owned here, so the dialog is deleted on every way out, including a cancel.
    const std::unique_ptr<TfrmPreviewBase> dialog(maker());
    if (!dialog)
        return;
    if (Seed)
        Seed(*dialog);
    dialog->FormCreate();
    // The window may have been closed while the dialog ran, and then there is nothing to apply to.
    if (dialog->exec() != QDialog::Accepted || !TImageCommand::Window())
        return;
    dialog->Apply(false);
    HandleImageChange(Key, false, false);
}

// Hands a colour picked on the canvas to the dialog of Key. Drop removes the selection at once,
// whereas RunAdjustment does so only when the delayed call arrives.
void TAdjustmentManager::PickedColor(const QString& Key, TPickerForm Picker, uint32_t Color, bool Drop)
{
    ReturnToPreviousTool();
    if (Drop)
        TImageCommand::DropSelection();
    // The picker is replaced inside its own release: the dialog opens once that release
    // has finished, never in a modal loop under the tool's handler.
    QTimer::singleShot(0, [this, Key, Picker, Color] {
        RunAdjustment(Key, [Picker, Color](TfrmPreviewBase& dialog) { dialog.SeedPickedColor(Picker, Color); });
    });
}

void TAdjustmentManager::TransparentColorFromTool(uint32_t Color)
{
    PickedColor(QStringLiteral("actTransp"), pfTransparentColor, Color, false);
}

void TAdjustmentManager::ReplaceColorFromTool(uint32_t Color)
{
    PickedColor(QStringLiteral("actReplace"), pfReplaceColor1, Color, false);
}

// Opens the same dialog as ReplaceColorFromTool; the picker value alone tells SeedPickedColor
// which of the two colours was picked.
void TAdjustmentManager::ReplaceColor2FromTool(uint32_t Color)
{
    PickedColor(QStringLiteral("actReplace"), pfReplaceColor2, Color, false);
}

void TAdjustmentManager::ReplacePixelFromTool(uint32_t Color)
{
    PickedColor(QStringLiteral("actReplacePixels"), pfReplacePixel1, Color, true);
}

void TAdjustmentManager::ReplacePixel2FromTool(uint32_t Color)
{
    PickedColor(QStringLiteral("actReplacePixels"), pfReplacePixel2, Color, true);
}

// The common ending of Resize and Expand. The pixels are processed first, then rendered, and the
// zoom is fitted to the new size before the repaint.
void TAdjustmentManager::SizeChanged(TfrmCanvas& Window, const QString& Key)
{
    if (DataTypeMngr)
        DataTypeMngr->ProcessWindowImage(Window);
    if (auto* layered = dynamic_cast<TVTLayeredImage*>(Window.GetImage()))
        layered->ResetRender();
    Window.Render(true);
    if (Window.GetAutoZoom())
        Window.ZoomFit();
    TImageCommand::Repaint(Window);
    TImageCommand::NotifyImageChanged();
    TImageCommand::NotifyAllLayersChanged();
    Window.FillSidebar();
    // SameSize is asked after the change: if it holds, every frame's history takes the step,
    // otherwise only one frame's.
    TImageCommand::Record(Key, TImageCommand::SameSize(*Window.GetImage()) ? htAllImages : htImage);
}

// Returns false only when the document refuses the new size, after the warning. A cancel or a
// missing window counts as true, so true does not mean that the size has changed.
bool TAdjustmentManager::Resize(bool ResizeImage)
{
    TImageCommand::DropSelection();
    TfrmCanvas* window = TImageCommand::Window();
    if (!window)
        return true;
    // The key serves twice: with ".Caption" added it finds the dialog title, and SizeChanged
    // records the history step under it.
    const QString key = ResizeImage ? QStringLiteral("actSize") : QStringLiteral("actCanvasSize");
    QString title =
        Lang.Read(QStringLiteral("frmMain"), key + QStringLiteral(".Caption"),
                  ResizeImage ? Lang.ReadMessage(QStringLiteral("msgImageSize"), QStringLiteral("Image Size"))
                              : Lang.ReadMessage(QStringLiteral("msgCanvasSize"), QStringLiteral("Canvas Size")));
    // A command caption such as "Image Size..." becomes the title "Image Size".
    title.remove(QStringLiteral("..."));
    int width = 0, height = 0;
    {
        const std::unique_ptr<TfrmResize> dialog(CreateForm<TfrmResize>());
        dialog->setWindowTitle(title);
        if (dialog->exec() != QDialog::Accepted)
            return true;
        // Copied out because the dialog is destroyed at the end of this block, before the document
        // is resized.
        width = dialog->ResultWidth();
        height = dialog->ResultHeight();
    }
    window = TImageCommand::Window();
    if (!window)
        return true;
    if (!window->GetImage()->Resize(width, height, ResizeImage)) {
        TImageCommand::WarnNotUnique();
        return false;
    }
    SizeChanged(*window, key);
    return true;
}

// Follows the return rule of Resize: false only for a size the document refuses.
bool TAdjustmentManager::Expand()
{
    TImageCommand::DropSelection();
    TfrmCanvas* window = TImageCommand::Window();
    if (!window)
        return true;
    // Used only to fill the dialog. It must not be touched after exec, when the window may be
    // gone.
    const TVTImage& frame = *window->GetImage()->Selected();
    int x = 0, y = 0, width = 0, height = 0;
    {
        const std::unique_ptr<TfrmExpandCanvas> dialog(CreateForm<TfrmExpandCanvas>());
        dialog->SetOrigWidth(frame.GetWidth());
        dialog->SetOrigHeight(frame.GetHeight());
        if (dialog->exec() != QDialog::Accepted)
            return true;
        x = dialog->GetX();
        y = dialog->GetY();
        width = dialog->GetNewWidth();
        height = dialog->GetNewHeight();
    }
    window = TImageCommand::Window();
    if (!window)
        return true;
    if (!window->GetImage()->Expand(x, y, width, height)) {
        TImageCommand::WarnNotUnique();
        return false;
    }
    SizeChanged(*window, QStringLiteral("actExpand"));
    return true;
}

void TAdjustmentManager::Trim()
{
    TTrimColor colour = tcTransparent;
    bool top = true, left = true, bottom = true, right = true;
    {
        const std::unique_ptr<TfrmTrim> dialog(CreateForm<TfrmTrim>());
        if (dialog->exec() != QDialog::Accepted)
            return;
        colour = dialog->TrimColor();
        top = dialog->cbTop->isChecked();
        left = dialog->cbLeft->isChecked();
        bottom = dialog->cbBottom->isChecked();
        right = dialog->cbRight->isChecked();
    }
    // The selection is dropped only after acceptance, so a cancelled dialog leaves it alone.
    TImageCommand::DropSelection();
    TfrmCanvas* window = TImageCommand::Window();
    if (!window)
        return;
    // The borders are measured on the rendered picture, so it is rendered afresh before BackBuffer
    // is read.
    window->Render(false);
    const TGPBitmap* shown = window->BackBuffer();
    if (!shown || shown->IsNull())
        return;
    TGPRect rect = TGDIBitmap::GetTrimRect(*shown, colour);
    // A side that is not to be trimmed goes back to the picture's edge. The height must grow
    // before Y is cleared: Y = 12 and Height = 40 become 0 and 52, which keeps the lower edge at
    // 52.
    if (!top) {
        rect.Height += rect.Y;
        rect.Y = 0;
    }
    if (!left) {
        rect.Width += rect.X;
        rect.X = 0;
    }
    // Comes after the top and left steps because it needs the final Y. In a picture 64 high, Y =
    // 12 gives a height of 52, and Y = 0 gives 64.
    if (!bottom)
        rect.Height = shown->GetHeight() - rect.Y;
    if (!right)
        rect.Width = shown->GetWidth() - rect.X;
    TVTMultiImage& document = *window->GetImage();
    if (!document.Crop(ToRect(rect))) {
        TImageCommand::WarnNotUnique();
        return;
    }
    // SameSize is asked after the crop; if it holds, all frames are processed and recorded,
    // whatever AdjustAll says.
    HandleImageChange(QStringLiteral("actTrim"), true, TImageCommand::SameSize(document));
    if (window->GetAutoZoom())
        window->ZoomFit();
    TImageCommand::Repaint(*window);
}

void TAdjustmentManager::Rotate()
{
    TfrmCanvas* window = TImageCommand::Window();
    if (!window)
        return;
    // Read once before the dialog; the same answer decides both how the dialog is set up and where
    // the angle goes. With a mask the selection is kept, because the move tool needs it.
    const bool masked = window->GetImage()->FSelection->HasMask();
    if (!masked)
        TImageCommand::DropSelection();
    const std::unique_ptr<TfrmRotate> dialog(new TfrmRotate);
    const TVTImage& frame = *window->GetImage()->Selected();
    dialog->SetCentreRange(frame.GetWidth(), frame.GetHeight());
    // The selection turns in the move tool: no preview, no centre.
    if (masked) {
        dialog->DisablePreview();
        dialog->HideCentre();
    }
    dialog->FormCreate();
    if (dialog->exec() != QDialog::Accepted || !TImageCommand::Window())
        return;
    // The angle and direction go to the move tool, and this method records no step of its own.
    if (masked) {
        if (IMoveTransforms* move = MoveTool())
            move->Rotate(dialog->Angle(), dialog->Left());
        return;
    }
    dialog->Apply(false);
    HandleImageChange(QStringLiteral("actRotate"), false, false);
}

} // namespace velto
