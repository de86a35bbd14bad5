#pragma once

#include "Formats/FileRoadFakes.h"
#include "Formats/IOManager.h"
#include "Formats/MultiImageIO.h"
#include "Model/History.h"
#include "Model/VTMultiImage.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Timer.h"
#include "Support/TestSupport.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/WindowManager.h"
#include "WorkspaceFakes.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velto {
class TfrmHistory;
class TfrmLayers;
} // namespace velto

namespace velto::test {

// The real workspace context with the History and Layers panels, scripted message boxes
// and questions, and scripted document dialogs installed in the file road. Documents open
// in real windows with their first state recorded.
class EditingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TfrmCanvas* Open(std::unique_ptr<TVTMultiImage> Doc, const QString& Name = {})
    {
        EXPECT_TRUE(WinMngr->New(Name));
        TfrmCanvas* wnd = WinMngr->Selected();
        wnd->SetImage(std::move(Doc));
        wnd->Render(true);
        SubjectMngr->FWindowSelected->Notify();
        HistoryMngr->AddToHistory("frmMain", "actOpen", htAllImages);
        wnd->SetModified(false);
        return wnd;
    }
    TVTMultiImage& Doc() const { return *WinMngr->Selected()->GetImage(); }
    // The states of the shown history (the selected frame's, or the layered document's).
    int Steps() const
    {
        const THistory* h = Doc().GetHistory();
        return h ? h->GetCount() : 0;
    }
    QString LastStep() const
    {
        const THistory* h = Doc().GetHistory();
        if (!h || h->GetCount() == 0)
            return {};
        const TMemento* m = h->GetItem(h->GetCount() - 1);
        return m->FSection + "/" + m->FKey + "/" + QString::number(int(m->FHistType));
    }

    std::unique_ptr<WorkspaceFixture> Fixture;
    TScriptedDialogService Messages;
    TFakeDocumentDialogs DocumentDialogs;
    TfrmHistory* History = nullptr;
    TfrmLayers* Layers = nullptr;
    QString Folder;
};

} // namespace velto::test
