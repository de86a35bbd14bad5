/*
 * Applies the selection commands to the current window's document through its FSelection, which
 * holds both the mask and any floating pixels. Commands that change the mask then rebuild its
 * region or overlay, repaint and record a history step; those that change pixels render the window
 * and notify the image observers. The manager globals may be null, so the helpers at the top test
 * them and a command simply goes on without the absent one. Documents reach Deselect for a given
 * document through the interface that the constructor installs.
 */
#include "Workspace/SelectionManager.h"

#include "Formats/Exporters.h"
#include "Formats/IOManager.h"
#include "Model/DataType.h"
#include "Model/ObserverBase.h"
#include "Model/Selection.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"

#include <QFileInfo>

namespace velto {

TSelectionManger* SelMngr = nullptr;

namespace {

// White with alpha 0, so erased pixels end up fully transparent.
constexpr uint32_t DeletedColor = 0x00FFFFFFu;

// The current window when it holds a document with a selected frame.
TfrmCanvas* CurrentWindow()
{
    // A non-null result guarantees a document and a selected frame; the commands dereference both
    // without testing again.
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    return window && window->GetImage() && window->GetImage()->Selected() ? window : nullptr;
}

ITool* CurrentMovePixTool()
{
    // Null also when another kind of tool is current, so callers can use the result both as a test
    // and as the tool to reset.
    ITool* tool = AppContext && AppContext->ToolMngr ? AppContext->ToolMngr->Tool() : nullptr;
    return tool && tool->IsMovePixTool() ? tool : nullptr;
}

void ResetMovePixTool()
{
    if (ITool* tool = CurrentMovePixTool())
        tool->Reset();
}

void Record(const QString& Section, const QString& Key, THistoryType Type)
{
    if (HistoryMngr)
        HistoryMngr->AddToHistory(Section, Key, Type);
}

void NotifyImageChanged()
{
    if (SubjectMngr)
        SubjectMngr->FImageChanged->Notify();
}

void Repaint(TfrmCanvas& Window)
{
    Window.imgCanvas->Image()->Repaint();
}

int CanvasZoom(TfrmCanvas& Window)
{
    return Window.Zoom().GetImage()->GetZoom();
}

} // namespace

TSelectionManger::TSelectionManger()
{
    SetSelectionManager(this);
}

TSelectionManger::~TSelectionManger()
{
    // Another instance may have been installed since; only this one's own registration is removed.
    if (SelectionManager() == this)
        SetSelectionManager(nullptr);
}

void TSelectionManger::DropSelection()
{
    TfrmCanvas* window = CurrentWindow();
    if (!window || !window->GetImage()->FSelection->HasSelection())
        return;
    TVTMultiImage& image = *window->GetImage();
    // The floating pixels go into the frame's bitmap first, because the data type pass, the
    // rendering and the notification below all work on the merged result.
    image.FSelection->DropSelection(image.Selected()->FBitmap, CanvasZoom(*window));
    if (DataTypeMngr)
        DataTypeMngr->ProcessWindowImage(*window);
    Record(QStringLiteral("msg"), QStringLiteral("msgDrop"), htImage);
    window->Render(true);
    NotifyImageChanged();
    Repaint(*window);
    // With a pixel-moving tool current, that tool is selected again after the drop, where the mask
    // commands only reset it.
    if (CurrentMovePixTool() && AppContext->ToolMngr)
        AppContext->ToolMngr->SelectMovePixTool();
}

void TSelectionManger::SelectAll()
{
    TfrmCanvas* window = CurrentWindow();
    if (!window)
        return;
    TVTMultiImage& image = *window->GetImage();
    image.FSelection->SelectAll(image.Selected()->GetWidth(), image.Selected()->GetHeight());
    image.FSelection->CreateMaskRegion(image.GetZoom(), true);
    ResetMovePixTool();
    Repaint(*window);
    Record(QStringLiteral("frmMain"), QStringLiteral("actSelAll"), htSelection);
}

void TSelectionManger::Deselect()
{
    TfrmCanvas* window = CurrentWindow();
    if (!window)
        return;
    TVTMultiImage& image = *window->GetImage();
    TSelection& selection = *image.FSelection;
    const bool quickMask = window->GetQuickMaskMode();
    // Must be read before the mask is dropped below. In quick mask mode a mask exists even with
    // nothing selected, since this method itself puts an empty one back, so HasMask alone would
    // record a step for nothing; the width of FBRect decides there.
    const bool hadSelection = quickMask ? selection.HasMask() && selection.FBRect.Width != 0 : selection.HasMask();
    selection.Deselect();
    if (quickMask) {
        // Quick mask mode needs a mask to stay in place, so an empty one of the frame's size
        // replaces the old one and the overlay is rebuilt from it. Outside that mode only the
        // region is refreshed.
        selection.CreateEmptyMask(image.Selected()->GetWidth(), image.Selected()->GetHeight());
        selection.CreateMaskOverlay(true);
    } else {
        selection.CreateMaskRegion(image.Selected()->FZoom, true);
    }
    Repaint(*window);
    if (hadSelection)
        Record(QStringLiteral("frmMain"), QStringLiteral("actSelNone"), htSelection);
}

void TSelectionManger::Deselect(TVTMultiImage& Document)
{
    TfrmCanvas* window = CurrentWindow();
    // Compares addresses, so only the very document shown in the current window takes the full
    // route with repaint and history. For another one the floating pixels are discarded, not
    // merged, and then the mask goes.
    if (window && window->GetImage() == &Document) {
        Deselect();
        return;
    }
    Document.FSelection->DeleteSelection();
    Document.FSelection->Deselect();
}

void TSelectionManger::InvertSelection()
{
    TfrmCanvas* window = CurrentWindow();
    if (!window)
        return;
    TVTMultiImage& image = *window->GetImage();
    image.FSelection->InvertMask();
    image.FSelection->CreateMaskRegion(image.Selected()->FZoom, true);
    ResetMovePixTool();
    Repaint(*window);
    Record(QStringLiteral("frmMain"), QStringLiteral("actSelInvert"), htSelection);
}

void TSelectionManger::Delete()
{
    TfrmCanvas* window = CurrentWindow();
    if (!window)
        return;
    TVTMultiImage& image = *window->GetImage();
    TSelection& selection = *image.FSelection;
    // Floating pixels take precedence over the mask: they are discarded and the method returns, so
    // the frame's own pixels under the mask are not erased by the same command.
    if (selection.HasSelection()) {
        selection.DeleteSelection();
        selection.Deselect();
        window->Render(true);
        NotifyImageChanged();
        ResetMovePixTool();
        return;
    }
    if (!selection.HasMask())
        return;
    // Here the frame's bitmap itself changes, so it passes through the data type manager before it
    // is rendered and recorded as an image step rather than a selection step.
    selection.Delete(image.Selected()->FBitmap, DeletedColor);
    if (DataTypeMngr)
        DataTypeMngr->ProcessWindowImage(*window);
    window->Render(true);
    Repaint(*window);
    NotifyImageChanged();
    Record(QStringLiteral("frmMain"), QStringLiteral("actDel"), htImage);
}

void TSelectionManger::SetForeground(bool Value)
{
    TfrmCanvas* window = CurrentWindow();
    if (!window)
        return;
    // Only a flag changes and no history step is recorded; the window is rendered again because
    // the flag affects the composed picture.
    window->GetImage()->FSelection->FSelForeground = Value;
    window->Render(true);
    NotifyImageChanged();
    Repaint(*window);
}

void TSelectionManger::BringToFront()
{
    SetForeground(true);
}

void TSelectionManger::SendToBack()
{
    SetForeground(false);
}

void TSelectionManger::LoadSelection(const QString& FileName)
{
    TfrmCanvas* window = CurrentWindow();
    if (!window || !IOMngr)
        return;
    const TVTImage& frame = *window->GetImage()->Selected();
    int width = frame.GetWidth();
    int height = frame.GetHeight();
    bool changed = false;
    const std::optional<TGPBitmap> picture = IOMngr->ImportToImage(width, height, false, FileName, ftPng, changed);
    if (!picture)
        return;
    TGPBitmap mask(width, height);
    if (mask.IsNull())
        return;
    // Opaque black is level 0, not selected. Whatever the copy below does not reach keeps this
    // value.
    mask.Fill(0xFF000000u);
    // Copies only the overlap, so neither bitmap is read or written outside its bounds. A 100 by
    // 50 picture and an 80 by 80 mask give 80 by 50 pixels, and the lower 30 rows stay unselected.
    const int w = std::min(width, picture->GetWidth());
    const int h = std::min(height, picture->GetHeight());
    for (int y = 0; y < h; ++y) {
        const uint32_t* in = picture->ScanLine(y);
        uint32_t* out = mask.ScanLine(y);
        // Spreads the alpha byte over red, green and blue: alpha 0x80 times 0x010101 is 0x808080,
        // stored as 0xFF808080. The product is at most 0xFFFFFF, so it never runs into the mask's
        // own alpha.
        for (int x = 0; x < w; ++x)
            out[x] = 0xFF000000u | (in[x] >> 24) * 0x010101u;
    }
    // Comes after the last early return, so a failed import leaves floating pixels alone. If there
    // are any, they are merged into the frame with their own history step before the new mask
    // replaces the old one.
    DropSelection();
    TVTMultiImage& image = *window->GetImage();
    image.FSelection->SetMask(mask);
    image.FSelection->CreateMaskRegion(image.GetZoom(), true);
    ResetMovePixTool();
    Repaint(*window);
    Record(QStringLiteral("frmMain"), QStringLiteral("actLoadSelection"), htSelection);
}

bool TSelectionManger::SaveSelection(const QString& FileName)
{
    TfrmCanvas* window = CurrentWindow();
    if (!window || !window->GetImage()->FSelection->HasMask())
        return false;
    const TGPBitmap& mask = window->GetImage()->FSelection->FMask;
    TGPBitmap picture(mask.GetWidth(), mask.GetHeight());
    if (picture.IsNull())
        return false;
    for (int y = 0; y < mask.GetHeight(); ++y) {
        const uint32_t* in = mask.ScanLine(y);
        uint32_t* out = picture.ScanLine(y);
        // The reverse of LoadSelection: the level is taken from the red byte and becomes the alpha
        // of a black pixel, so 0xFF808080 is written as 0x80000000 and loads back as the same
        // level.
        for (int x = 0; x < mask.GetWidth(); ++x)
            out[x] = (in[x] >> 16 & 0xFFu) << 24;
    }
    TExportPng exporter;
    if (exporter.ExportImage(picture, FileName))
        return true;
    // A cancelled export also returns false but shows no message, as the user chose it.
    if (!exporter.WasCanceled())
        ShowMessageDlg(ReplacePlaceholder(Lang.ReadMessage("msgErrorSave", "Cannot save file %s!"), "%s",
                                          QFileInfo(FileName).fileName()),
                       TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return false;
}

} // namespace velto
