/*
 * Closes the main window: the document windows go first, then the managers are taken down in a
 * fixed order and the event loop ends. closeEvent asks FormCloseQuery and goes on to Deinitialize
 * only when no document window is left. The context and the global pointers lead to objects the
 * window owns, so such a pointer is cleared before its object is freed.
 */
#include "MainWindow/FormMain.h"

#include "Formats/IOManager.h"
#include "MainWindow/ApplicationEvents.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/DocumentDialogs.h"
#include "MainWindow/DynamicMenu.h"
#include "MainWindow/EffectCommands.h"
#include "MainWindow/FileCommands.h"
#include "MainWindow/StatusBarManager.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/FormSetting.h"
#include "Services/Widgets/FormUpdate.h"
#include "Services/Widgets/LanguageManager.h"
#include "Tools/CursorManager.h"
#include "Tools/ToolManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/WindowManager.h"
#include "Workspace/WorkspaceManager.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>

namespace velto {

void TfrmMain::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    IsClosing = true;
    // An exception from the shut-down must not keep quit from being reached.
    try {
        Deinitialize();
    } catch (...) {
    }
    QCoreApplication::quit();
}

void TfrmMain::FormCloseQuery(bool& CanClose)
{
    if (Deinitialized)
        return;
    if (WinMngr) {
        WinMngr->CloseAll();
        // A window that is still open after CloseAll keeps the program running.
        if (WinMngr->GetCount() > 0)
            CanClose = false;
    }
    if (CanClose) {
        try {
            hide();
        } catch (...) {
        }
    }
}

void TfrmMain::Probe(const char* Step)
{
    if (FShutdownProbe)
        FShutdownProbe(Step);
}

void TfrmMain::Deinitialize()
{
    if (Deinitialized)
        return;
    // Set before any work, so a call that arrives during the shut-down returns at once.
    Deinitialized = true;
    IsClosing = true;
    if (FContext)
        FContext->RunShutdownSteps();
    FApplicationEvents.reset();
    if (FCatalogue)
        FCatalogue->SetClosing();
    // An exception skips the rest of this block only. If the step "Panels" throws, the block below
    // still frees the context and the managers.
    try {
        Probe("Begin");
        setEnabled(false);
        if (FCursorMngr)
            FCursorMngr->Busy();
        if (FFileCommands)
            FFileCommands->SetDropTarget(false);
        Probe("Workspace");
        if (FWorkspaceMngr && Setting) {
            // The shortcuts of this run go to "Last"; the current workspace stays.
            const QString workspace = Setting->Workspace;
            FWorkspaceMngr->SetFileExistsAction(TFileExistAction::feOverwrite);
            FWorkspaceMngr->Save("Last", TPathUtilities::GetConfigFilePath(), TSaveOption::soShortcut);
            Setting->Workspace = workspace;
        }
        if (FContext)
            FContext->ToolMngr = nullptr;
        Probe("Panels");
        for (int i = 0; i < PanelCount; ++i)
            if (FPanels[size_t(i)])
                FPanels[size_t(i)]->hide();
        for (int i = 0; i < PanelCount; ++i) {
            // The slot is emptied before the delete, so code that runs from the form's destructor
            // finds null there instead of a half-destroyed form.
            TfrmBaseDockable* panel = std::exchange(FPanels[size_t(i)], nullptr);
            delete panel;
        }
        FToolMngr.reset();
        Probe("Managers");
        // A check still running is cancelled and its thread joined here, before the
        // context goes.
        delete FHiddenUpdate.data();
        delete frmUpdate;
        if (FContext) {
            FContext->WorkspaceMngr = nullptr;
            FContext->CursorMngr = nullptr;
        }
    } catch (...) {
    }
    // The context frees Setting last, which writes section "Global"; the window's
    // placement follows.
    try {
        FStatusBarMngr.reset();
        FEffectCommands.reset();
        WorkspaceMngr = nullptr;
        FWorkspaceMngr.reset();
        // The dialogs are freed after the context, and the IO manager lets go of them while both
        // still exist.
        if (FContext)
            FContext->IOManager().SetDocumentDialogs(nullptr);
        LanguageMngr = nullptr;
        FLanguageMngr.reset();
        FLanguageMenu.reset();
        FContext.reset();
        FDocumentDialogs.reset();
    } catch (...) {
    }
    FSizeSetting.reset();
    FCursorMngr.reset();
}

} // namespace velto
