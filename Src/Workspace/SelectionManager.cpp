#include "Workspace/SelectionManager.h"

#include "Model/DataType.h"
#include "Model/ObserverBase.h"
#include "Model/Selection.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"

namespace velto {

TSelectionManger* SelMngr = nullptr;

namespace {

constexpr uint32_t DeletedColor = 0x00FFFFFFu;

// The current window when it holds a document with a selected frame.
TfrmCanvas* CurrentWindow()
{
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    return window && window->GetImage() && window->GetImage()->Selected() ? window : nullptr;
}

ITool* CurrentMovePixTool()
{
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
    if (SelectionManager() == this)
        SetSelectionManager(nullptr);
}

void TSelectionManger::DropSelection()
{
    TfrmCanvas* window = CurrentWindow();
    if (!window || !window->GetImage()->FSelection->HasSelection())
        return;
    TVTMultiImage& image = *window->GetImage();
    image.FSelection->DropSelection(image.Selected()->FBitmap, CanvasZoom(*window));
    if (DataTypeMngr)
        DataTypeMngr->ProcessWindowImage(*window);
    Record(QStringLiteral("msg"), QStringLiteral("msgDrop"), htImage);
    window->Render(true);
    NotifyImageChanged();
    Repaint(*window);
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
    const bool hadSelection = quickMask ? selection.HasMask() && selection.FBRect.Width != 0 : selection.HasMask();
    selection.Deselect();
    if (quickMask) {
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

} // namespace velto
