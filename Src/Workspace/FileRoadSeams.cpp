/*
 * Connects the file code's interfaces to the workspace's managers. The window seam forwards to the
 * manager it was constructed with, which must outlive it; the other class looks up a global
 * manager at each call.
 */
#include "Workspace/FileRoadSeams.h"

#include "Services/Widgets/RecentFileManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/SelectionManager.h"
#include "Workspace/WindowManager.h"

namespace velto {

bool TWindowManagerSeam::New(const QString& Name)
{
    return FManager.New(Name);
}

IDocumentWindow* TWindowManagerSeam::Selected() const
{
    return FManager.Selected();
}

int TWindowManagerSeam::GetCount() const
{
    return FManager.GetCount();
}

IDocumentWindow* TWindowManagerSeam::GetWindow(int Index) const
{
    return FManager.GetWindow(Index);
}

// Takes an index where the manager expects the window itself; an index for which GetWindow returns
// null leaves the selection as it is.
void TWindowManagerSeam::Select(int Index)
{
    if (TfrmCanvas* wnd = FManager.GetWindow(Index))
        FManager.Select(wnd);
}

void TWindowManagerSeam::Rename(const QString& Name)
{
    FManager.Rename(Name);
}

void TWindowManagerSeam::HideVelto()
{
    FManager.HideVelto();
}

void TWindowManagerSeam::ShowVelto()
{
    FManager.ShowVelto();
}

void TWorkspaceFileRoad::AddToHistory(const QString& SectionName, const QString& KeyName, THistoryType HistType)
{
    // Tested at each call because the global pointer can be null; the step is then left out
    // without an error.
    if (HistoryMngr)
        HistoryMngr->AddToHistory(SectionName, KeyName, HistType);
}

void TWorkspaceFileRoad::Add(const QString& FileName)
{
    if (RecentFileMngr)
        RecentFileMngr->Add(FileName);
}

void TWorkspaceFileRoad::Busy()
{
    // The context can exist without a cursor manager, so both pointers are tested.
    if (AppContext && AppContext->CursorMngr)
        AppContext->CursorMngr->Busy();
}

void TWorkspaceFileRoad::Normal()
{
    if (AppContext && AppContext->CursorMngr)
        AppContext->CursorMngr->Normal();
}

void TWorkspaceFileRoad::DropSelection()
{
    if (SelMngr)
        SelMngr->DropSelection();
}

} // namespace velto
