/*
 * Carries out the drops that come from the Explorer and those that pass a side bar's frame to
 * another document or to the work space. The routes check the windows and managers they need first
 * and return without a message when one is missing. An Explorer picture for the canvas goes
 * through ClearSelection, Fit and Place, while a frame for another side bar is added to the target
 * document itself, then rendered and announced to the observers. The constructor enters the object
 * in AppContext and the destructor takes it out again.
 */
#include "Batch/Widgets/DragManager.h"

#include "Batch/Widgets/FormExplorer.h"
#include "Formats/IOManager.h"
#include "Model/DataType.h"
#include "Model/FileTypes.h"
#include "Model/ObserverBase.h"
#include "Model/VTAni.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTToolbar.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/ImageManager.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/WindowManager.h"

#include <QFileInfo>

namespace velto {

namespace {

TfrmCanvas* Current()
{
    return WinMngr ? WinMngr->Selected() : nullptr;
}

void NotifyImageChanged()
{
    if (SubjectMngr)
        SubjectMngr->FImageChanged->Notify();
}

// Called last by the branches that insert a frame themselves, when its pixels are in place and it
// is the selected one.
void RecordNewFrame()
{
    if (HistoryMngr)
        HistoryMngr->AddToHistory(QStringLiteral("frmMain"), QStringLiteral("actNew"), htImage);
}

} // namespace

TDragManager::TDragManager(QObject* Parent) : QObject(Parent)
{
    if (AppContext)
        AppContext->DragMngr = this;
}

TDragManager::~TDragManager()
{
    // Clears the pointer only while it still refers to this object, so a manager entered later
    // stays registered.
    if (AppContext && AppContext->DragMngr == this)
        AppContext->DragMngr = nullptr;
}

// Compares addresses only and never uses Control as a widget, so any QObject may be passed; null
// gives null.
TfrmCanvas* TDragManager::GetWindow(const QObject* Control)
{
    if (!Control || !WinMngr)
        return nullptr;
    for (int i = 0; i < WinMngr->GetCount(); ++i) {
        TfrmCanvas* window = WinMngr->GetWindow(i);
        if (window && (window->SideBar == Control || window->imgCanvas == Control))
            return window;
    }
    return nullptr;
}

void TDragManager::ExplorerToSelection()
{
    if (!frmExplorer || !Current())
        return;
    const QStringList files = frmExplorer->SelectedFiles();
    if (files.isEmpty())
        return;
    QString file = files.first();
    std::optional<TGPBitmap> bitmap;
    if (TIOManager::IsFileOK(file)) {
        // An exception while reading ends as an empty bitmap, so it leads to the same error
        // message as an unknown type or a null picture.
        try {
            const std::optional<TFileTypes> type = GetFileType(file);
            if (type)
                bitmap = TIOManager::OpenImage(file, *type, false);
        } catch (...) {
            bitmap.reset();
        }
        if (!bitmap || bitmap->IsNull()) {
            bitmap.reset();
            TIOManager::OpenErrorMessage(file);
        }
    }
    // Comes before the picture is tested and fitted, so the old floating selection is merged even
    // when the file gave no picture or the fitting is cancelled.
    ClearSelection();
    if (!bitmap)
        return;
    std::optional<TGPBitmap> fitted = Fit(*bitmap);
    bitmap.reset();
    if (fitted)
        Place(*fitted, 0, 0);
}

void TDragManager::ExplorerToMask()
{
    if (frmExplorer)
        frmExplorer->ImportSelectedFileAsMask();
}

void TDragManager::ExplorerToSidebar()
{
    if (frmExplorer)
        frmExplorer->ImportSelectedFiles();
}

void TDragManager::ExplorerToWorkspace()
{
    if (frmExplorer)
        frmExplorer->OpenSelectedFiles();
}

// The target's type decides what is added. A layered image gets a new layer through the image
// manager, and a TVTAni or TVTToolbar gets a frame with the size and data type of its selected
// one; both have the picture resized into them. Any other document gets a copy in the source's own
// size and data type. A drop on the same window, or on one that is not current, does nothing.
void TDragManager::SidebarToSidebar(QObject* FromSidebar, QObject* ToSidebar)
{
    TfrmCanvas* source = GetWindow(FromSidebar);
    TfrmCanvas* target = GetWindow(ToSidebar);
    TVTImage* from = source ? source->GetImage()->Selected() : nullptr;
    if (!from || !target || source == target || Current() != target)
        return;
    TVTMultiImage& doc = *target->GetImage();
    auto* layered = dynamic_cast<TVTLayeredImage*>(&doc);
    const bool sequence = dynamic_cast<TVTAni*>(&doc) || dynamic_cast<TVTToolbar*>(&doc);
    if (layered) {
        // The Layers panel's new-layer command, which records its own step.
        const int before = doc.GetImageCount();
        if (ImageMngr)
            ImageMngr->AddNewImage();
        TVTImage* added = doc.Selected();
        // An unchanged count means that no layer was added: with 3 layers before and 3 now,
        // Selected() is an older layer whose pixels must not be overwritten.
        if (doc.GetImageCount() == before || !added)
            return;
        TIOManager::ImageToLayer(from->FBitmap, *added, TResizeAction::raResize);
        if (AppContext && AppContext->LayerMngr)
            AppContext->LayerMngr->RefreshList();
        layered->CreatePreRenders();
        target->Render(true);
        NotifyImageChanged();
        target->ZoomFit();
        return;
    }
    if (sequence) {
        // A frame like the selected one, recorded once it holds the picture.
        const TVTImage* like = doc.Selected();
        // Without a selected frame there is no size to take over; -1 then leads to the same exit
        // as a refused insertion.
        const int index = like ? doc.InsertNewImage(like->GetWidth(), like->GetHeight(), like->FDataType) : -1;
        TVTImage* added = index >= 0 ? doc.GetImage(index) : nullptr;
        if (!added)
            return;
        doc.Select(added);
        TIOManager::ImageToLayer(from->FBitmap, *added, TResizeAction::raResize);
        if (DataTypeMngr)
            DataTypeMngr->ProcessImageWithoutAsk(*added);
        target->Render(true);
        target->FillSidebar();
        NotifyImageChanged();
        RecordNewFrame();
        return;
    }
    const int index = doc.InsertNewImage(from->GetWidth(), from->GetHeight(), from->FDataType);
    // A negative index means that the document did not take the frame. The user gets the warning,
    // and no render, notification or history step follows.
    if (index < 0) {
        ShowMessageDlg(
            Lang.ReadMessage(QStringLiteral("msgNotUnique"),
                             QStringLiteral("There is already an image with this format in the icon/cursor!")),
            TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
        return;
    }
    TVTImage* added = doc.GetImage(index);
    // The zoom given to the new frame is kept aside and put back, so that it holds whatever Copy
    // brings along from the source.
    const int zoom = added->FZoom;
    added->Copy(*from);
    added->FZoom = zoom;
    doc.Select(added);
    target->Render(true);
    target->FillSidebar();
    if (SubjectMngr) {
        SubjectMngr->FWindowSelected->Notify();
        SubjectMngr->FImageChanged->Notify();
    }
    target->ZoomFit();
    RecordNewFrame();
}

void TDragManager::SidebarToWorkspace(QObject* FromSidebar)
{
    TfrmCanvas* source = GetWindow(FromSidebar);
    TVTImage* frame = source ? source->GetImage()->Selected() : nullptr;
    if (frame && IOMngr)
        IOMngr->ImageToVEL(*frame);
}

} // namespace velto
