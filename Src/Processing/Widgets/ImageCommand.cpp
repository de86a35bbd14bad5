/*
 * Gives effect and adjustment commands one guarded way to the program's global managers and
 * settings. When a global is absent, queries fall back to a fixed answer and most actions do
 * nothing, so commands need no null tests of their own. Repaint is different: it relies on a
 * window that the caller has already obtained, normally from Window.
 */
#include "Processing/Widgets/ImageCommand.h"

#include "Model/ObserverBase.h"
#include "Model/VTMultiImage.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/WindowManager.h"

namespace velto {

TfrmCanvas* TImageCommand::Window()
{
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    // A non-null result guarantees an image with a selected frame, so callers can follow that
    // chain without testing it again.
    return window && window->GetImage() && window->GetImage()->Selected() ? window : nullptr;
}

bool TImageCommand::AdjustAll()
{
    // Without settings this option is off, while FilterOnAlpha and PreviewAdjustments are on.
    return Setting && Setting->AdjustAll;
}

bool TImageCommand::FilterOnAlpha()
{
    return !Setting || Setting->FilterOnAlpha;
}

bool TImageCommand::PreviewAdjustments()
{
    return !Setting || Setting->PreviewAdjustments;
}

void TImageCommand::SetPreviewAdjustments(bool Value)
{
    if (Setting)
        Setting->PreviewAdjustments = Value;
}

void TImageCommand::DropSelection()
{
    if (AppContext && AppContext->SelMngr)
        AppContext->SelMngr->DropSelection();
}

void TImageCommand::Record(const QString& Key, THistoryType Type)
{
    if (HistoryMngr)
        HistoryMngr->AddToHistory(QStringLiteral("frmMain"), Key, Type);
}

void TImageCommand::NotifyImageChanged()
{
    if (SubjectMngr)
        SubjectMngr->FImageChanged->Notify();
}

void TImageCommand::NotifyAllLayersChanged()
{
    if (SubjectMngr)
        SubjectMngr->FAllLayersChanged->Notify();
}

void TImageCommand::Repaint(TfrmCanvas& Window)
{
    Window.imgCanvas->Image()->Repaint();
}

void TImageCommand::WarnNotUnique()
{
    ShowMessageDlg(Lang.ReadMessage(QStringLiteral("msgNotUnique"),
                                    QStringLiteral("There is already an image with this format in the icon/cursor!")),
                   TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
}

bool TImageCommand::SameSize(const TVTMultiImage& Document)
{
    // Either condition is enough: a document with layers counts even when its same-size flag is
    // off.
    return Document.FSameSizeOnAllImages || Document.FHasLayers;
}

TBusyCursor::TBusyCursor()
{
    if (AppContext && AppContext->CursorMngr)
        AppContext->CursorMngr->Busy();
}

TBusyCursor::~TBusyCursor()
{
    // The managers are tested again because they may have gone since the constructor ran.
    if (AppContext && AppContext->CursorMngr)
        AppContext->CursorMngr->Normal();
}

} // namespace velto
