/*
 * Creates the tools, keeps the current one and swaps it when another is chosen. A table of
 * factories indexed by tool class builds a tool at the moment it is selected; the outgoing one is
 * deactivated first and deleted later from the event loop. The manager remembers the palette
 * action behind the current tool and the one before it, so that passing tools can give way to
 * their predecessor. As an observer it keeps the quick-mask button in step with the selected
 * window and cancels the tool's work when another image is selected.
 */
#include "Tools/ToolManager.h"

#include "Model/Selection.h"
#include "Model/VTImage.h"
#include "Model/VTMultiImage.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/ThemeManager.h"
#include "Tools/CursorManager.h"
#include "Tools/FormTools.h"
#include "Tools/ToolBlur.h"
#include "Tools/ToolBrush.h"
#include "Tools/ToolCrop.h"
#include "Tools/ToolCurve.h"
#include "Tools/ToolCustomShape.h"
#include "Tools/ToolEllipse.h"
#include "Tools/ToolEraser.h"
#include "Tools/ToolFill.h"
#include "Tools/ToolGradient.h"
#include "Tools/ToolHotSpot.h"
#include "Tools/ToolLine.h"
#include "Tools/ToolMagicWand.h"
#include "Tools/ToolMovePix.h"
#include "Tools/ToolPan.h"
#include "Tools/ToolPencil.h"
#include "Tools/ToolPick.h"
#include "Tools/ToolRect.h"
#include "Tools/ToolRoundedRect.h"
#include "Tools/ToolRuler.h"
#include "Tools/ToolSelEllipse.h"
#include "Tools/ToolSelLasso.h"
#include "Tools/ToolSelRect.h"
#include "Tools/ToolText.h"
#include "Tools/ToolZoom.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/WindowManager.h"

#include <QAction>

namespace velto {

// The first manager constructed claims this pointer, and its destructor clears it; a further
// manager leaves it alone.
TToolManager* ToolMngr = nullptr;

namespace {

// The cursor of every class, in class order: the brush and pencil show the cross.
constexpr std::array<int, ToolClassCount> ToolCursors = {8,
                                                         9,
                                                         10,
                                                         13,
                                                         16,
                                                         12,
                                                         TCusrsorMngr::crCross,
                                                         TCusrsorMngr::crCross,
                                                         17,
                                                         18,
                                                         19,
                                                         21,
                                                         20,
                                                         22,
                                                         29,
                                                         15,
                                                         7,
                                                         23,
                                                         24,
                                                         27,
                                                         28,
                                                         25,
                                                         26,
                                                         5,
                                                         6,
                                                         1,
                                                         2,
                                                         14,
                                                         5};

// A tool whose own code is not part of the program yet: it names its palette action and
// shows its cursor, and changes nothing.
class TInertTool : public TTool {
public:
    TInertTool(const QString& KeyName, int Cursor)
    {
        FSectionName = QStringLiteral("frmTools");
        FKeyName = KeyName;
        FCursor = Cursor;
    }
};

// Constructor and destructor both go through this list, so attaching and detaching cover the same
// subjects. Without a subject manager the entries are null, and both callers skip those.
std::array<TSubject*, 3> ObservedSubjects()
{
    if (!SubjectMngr)
        return {};
    return {SubjectMngr->FWindowSelected.get(), SubjectMngr->FWindowClosed.get(), SubjectMngr->FImageSelected.get()};
}

} // namespace

TToolManager::TToolManager()
{
    // Each entry is stored at the numeric value of its class, so the order of these lines doesn't
    // matter. Nothing is built here; Make calls the factory when the tool is selected.
    FFactories[size_t(TToolClass::tcSelRect)] = [] { return std::make_unique<TToolSelRect>(); };
    FFactories[size_t(TToolClass::tcSelEllipse)] = [] { return std::make_unique<TToolSelEllipse>(); };
    FFactories[size_t(TToolClass::tcSelLasso)] = [] { return std::make_unique<TToolSelLasso>(); };
    FFactories[size_t(TToolClass::tcMagicWand)] = [] { return std::make_unique<TToolMagicWand>(); };
    FFactories[size_t(TToolClass::tcBrush)] = [] { return std::make_unique<TToolBrush>(); };
    FFactories[size_t(TToolClass::tcPencil)] = [] { return std::make_unique<TToolPencil>(); };
    FFactories[size_t(TToolClass::tcEraser)] = [] { return std::make_unique<TToolEraser>(); };
    FFactories[size_t(TToolClass::tcColEraser)] = [] { return std::make_unique<TToolColEraser>(); };
    FFactories[size_t(TToolClass::tcBrighten)] = [] { return std::make_unique<TToolBrighten>(); };
    FFactories[size_t(TToolClass::tcDarken)] = [] { return std::make_unique<TToolDarken>(); };
    FFactories[size_t(TToolClass::tcBlur)] = [] { return std::make_unique<TToolBlur>(); };
    FFactories[size_t(TToolClass::tcSharpen)] = [] { return std::make_unique<TToolSharpen>(); };
    FFactories[size_t(TToolClass::tcGradient)] = [] { return std::make_unique<TToolGradient>(); };
    FFactories[size_t(TToolClass::tcCrop)] = [] { return std::make_unique<TToolCrop>(); };
    FFactories[size_t(TToolClass::tcMovePix)] = [] { return std::make_unique<TToolMovePix>(); };
    FFactories[size_t(TToolClass::tcRuler)] = [] { return std::make_unique<TToolRuler>(); };
    FFactories[size_t(TToolClass::tcHotSpot)] = [] { return std::make_unique<TToolHotSpot>(); };
    FFactories[size_t(TToolClass::tcFill)] = [] { return std::make_unique<TToolFill>(); };
    FFactories[size_t(TToolClass::tcPick)] = [] { return std::make_unique<TToolPick>(); };
    FFactories[size_t(TToolClass::tcPickForForm)] = [] { return std::make_unique<TToolPickForForm>(); };
    FFactories[size_t(TToolClass::tcZoom)] = [] { return std::make_unique<TToolZoom>(); };
    FFactories[size_t(TToolClass::tcPan)] = [] { return std::make_unique<TToolPan>(); };
    FFactories[size_t(TToolClass::tcRect)] = [] { return std::make_unique<TToolRect>(); };
    FFactories[size_t(TToolClass::tcEllipse)] = [] { return std::make_unique<TToolEllipse>(); };
    FFactories[size_t(TToolClass::tcRoundedRect)] = [] { return std::make_unique<TToolRoundedRect>(); };
    FFactories[size_t(TToolClass::tcCustomShape)] = [] { return std::make_unique<TToolCustomShape>(); };
    FFactories[size_t(TToolClass::tcLine)] = [] { return std::make_unique<TToolLine>(); };
    FFactories[size_t(TToolClass::tcCurve)] = [] { return std::make_unique<TToolCurve>(); };
    FFactories[size_t(TToolClass::tcText)] = [] { return std::make_unique<TToolText>(); };
    for (TSubject* subject : ObservedSubjects())
        if (subject)
            subject->Attach(this);
    TKeyUtilities::IsEscDown();
    if (!ToolMngr)
        ToolMngr = this;
}

TToolManager::~TToolManager()
{
    // Detaching comes first, so that no notification reaches the manager while it is being taken
    // apart.
    for (TSubject* subject : ObservedSubjects())
        if (subject)
            subject->Detach(this);
    if (ToolMngr == this)
        ToolMngr = nullptr;
    if (FTool)
        FTool->Deactivate();
    FTool.reset();
    ActiveWindow = nullptr;
    LastWindow = nullptr;
    // These are tools whose deferred deletion may not have run yet. An entry already deleted reads
    // as null through its QPointer, and deleting null does nothing; deleting a live QObject also
    // drops its pending deferred delete.
    for (const QPointer<TTool>& tool : FReleased)
        delete tool.data();
}

int TToolManager::CursorOf(TToolClass Class)
{
    // The class is used as an index without a range check, so it must be a real tool class, below
    // ToolClassCount.
    return ToolCursors[size_t(Class)];
}

void TToolManager::RegisterTool(TToolClass Class, TToolFactory Factory)
{
    // This replaces the factory for later selections; a tool already current stays as it is. An
    // empty factory makes the class fall back to the inert tool.
    FFactories[size_t(Class)] = std::move(Factory);
}

std::unique_ptr<TTool> TToolManager::Make(TToolClass Class, QAction* Action) const
{
    // Both an empty factory and one that returns null lead to the inert tool, so the result is not
    // null. The inert tool takes its key name from the action, or an empty one without an action.
    if (const TToolFactory& factory = FFactories[size_t(Class)])
        if (std::unique_ptr<TTool> tool = factory())
            return tool;
    return std::make_unique<TInertTool>(Action ? Action->objectName() : QString(), CursorOf(Class));
}

void TToolManager::Release(std::unique_ptr<TTool> Tool)
{
    // An empty pointer is normal here: SelectTool has already moved the current tool out by the
    // time SetTool calls this again.
    if (!Tool)
        return;
    // Deactivating ends the tool's work at once, while the object itself stays alive. That matters
    // because the request can come from the tool's own code, as when the hot-spot timer asks for
    // the previous tool; deleting it here would pull it away under its running method.
    Tool->Deactivate();
    // Entries whose tool is gone are dropped at each release, so the list doesn't grow with every
    // switch.
    std::erase_if(FReleased, [](const QPointer<TTool>& tool) { return tool.isNull(); });
    // The tool is recorded before ownership is given up, so the destructor can still delete it if
    // the event loop has not.
    FReleased.emplace_back(Tool.get());
    Tool.release()->deleteLater();
}

void TToolManager::SelectTool(TToolClass Class, QAction* Action)
{
    // The window is read first, so the new tool gets the one that was active at the call, whatever
    // the steps in between do to ActiveWindow.
    TfrmCanvas* window = ActiveWindow;
    // The outgoing tool is deactivated before the new tool's constructor runs, so its hooks and
    // panel are dealt with before the new one sets up its own.
    Release(std::move(FTool));
    if (WinMngr)
        WinMngr->ResetPainters();
    SetTool(Make(Class, Action));
    SetCreator(Action);
    if (window && FTool) {
        // The pointer may already be over the canvas, and switching tools doesn't make it enter
        // again, so the new tool is told directly.
        FTool->SetWindow(window);
        FTool->MouseEnter();
    }
}

void TToolManager::SetTool(std::unique_ptr<TTool> Value)
{
    // Needed for callers that come here directly; after SelectTool there is no tool left to
    // release.
    Release(std::move(FTool));
    FTool = std::move(Value);
    if (FTool) {
        if (CursorMngr)
            CursorMngr->SetCursorOnImages(FTool->Cursor());
        FTool->ShowToolForm();
    }
    // Listeners are told last, when the new tool is in place and its form has been shown.
    Changed();
}

void TToolManager::Changed() const
{
    if (FOnChange)
        FOnChange();
}

void TToolManager::SetCreator(QAction* Action)
{
    // Choosing the same action again keeps the remembered predecessor; otherwise both pointers
    // would name the same action and the way back would be lost.
    if (Action == FCreator)
        return;
    // With brush current, choosing the hot spot stores brush as previous and hot spot as creator.
    // A null action, as from the form colour picker, stores brush as previous and leaves it as
    // creator too, so going back still leads to brush.
    FPrevCreator = FCreator;
    if (Action)
        FCreator = Action;
}

void TToolManager::SelectPreviousTool()
{
    if (!FPrevCreator)
        return;
    FPrevCreator->trigger();
    // FTool is read after the trigger, which may have replaced it, so the flag goes to the tool
    // that is current now.
    if (FTool)
        FTool->SetIgnoreNextAfterPaint(true);
}

void TToolManager::SelectColorPickerForForms(TPickerForm PickerForm)
{
    // No palette action stands behind this picker, so SetCreator records the current creator as
    // the one to return to.
    SelectTool(TToolClass::tcPickForForm, nullptr);
    // The cast is checked because RegisterTool may have put another tool at this class; the form
    // is then not passed on.
    if (auto* picker = dynamic_cast<TToolPickForForm*>(FTool.get()))
        picker->SetPickerForm(PickerForm);
}

void TToolManager::SelectMovePixTool()
{
    // With the palette present its action is triggered, so its handlers run as for a click;
    // without it the tool is selected directly and has no creator.
    if (frmTools)
        frmTools->actMove->trigger();
    else
        SelectTool(TToolClass::tcMovePix, nullptr);
}

void TToolManager::SetQuickMask(bool QuickMask)
{
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    if (!window)
        return;
    window->SetQuickMaskMode(QuickMask);
    window->imgCanvas->Image()->Repaint();
}

void TToolManager::CheckQuickMask()
{
    const TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    // Having no selected window counts as quick mask off, which clears the button after the last
    // window closes.
    const bool quickMask = window && window->GetQuickMaskMode();
    if (frmTools) {
        // In Qt, setChecked doesn't emit triggered, so handlers on that signal don't run when the
        // button is merely brought into step.
        frmTools->actQuickMask->setChecked(quickMask);
        frmTools->setFocus(Qt::OtherFocusReason);
    }
    Changed();
}

void TToolManager::UnselectQuickMask()
{
    if (frmTools)
        frmTools->actQuickMask->setChecked(false);
}

void TToolManager::ApplyQuickMaskSettings()
{
    if (!WinMngr)
        return;
    // The settings apply to all windows, so each open document with a selection gets a new
    // overlay, not just the selected one.
    for (int i = 0; i < WinMngr->GetCount(); ++i) {
        TfrmCanvas* window = WinMngr->GetWindow(i);
        TVTMultiImage* document = window ? window->GetImage() : nullptr;
        if (!document || !document->FSelection)
            continue;
        TSelection& selection = *document->FSelection;
        // A window in quick-mask mode may have a selection without a mask; it gets an empty one of
        // the frame's size before the overlay is made.
        if (window->GetQuickMaskMode() && !selection.HasMask())
            if (const TVTImage* frame = document->Selected())
                selection.CreateEmptyMask(frame->GetWidth(), frame->GetHeight());
        selection.CreateMaskOverlay(true);
        window->imgCanvas->Image()->Repaint();
    }
}

void TToolManager::UpdateObserver(TSubject* Subject)
{
    if (!SubjectMngr)
        return;
    // Subjects are told apart by address. Selecting or closing a window can change which
    // quick-mask state applies, whereas a newly selected image ends a drag whose working bitmap
    // was made for the earlier frame.
    if (Subject == SubjectMngr->FWindowSelected.get() || Subject == SubjectMngr->FWindowClosed.get())
        CheckQuickMask();
    else if (Subject == SubjectMngr->FImageSelected.get() && FTool)
        FTool->Cancel();
}

void TToolManager::WindowClosed(TfrmCanvas* Window)
{
    // Both pointers are tested separately, since the closing window may be either one or both; a
    // pointer to another window stays.
    if (ActiveWindow == Window)
        ActiveWindow = nullptr;
    if (LastWindow == Window)
        LastWindow = nullptr;
}

QStringList TToolManager::ActionNames() const
{
    QStringList names;
    if (frmTools)
        for (QAction* action : frmTools->Actions())
            names << action->objectName();
    // The names follow the palette's own action order, and the list is empty without a palette.
    return names;
}

int TToolManager::ActionImageIndex(const QString& Name) const
{
    // The first action with this name wins. An action that lacks the imageIndex property gives 0,
    // since an invalid QVariant converts to that, while -1 means no such action or no palette.
    if (frmTools)
        for (QAction* action : frmTools->Actions())
            if (action->objectName() == Name)
                return action->property("imageIndex").toInt();
    return -1;
}

QIcon TToolManager::ActionImage(int Index) const
{
    // Without a palette the result is a null icon, which callers can detect with isNull.
    return frmTools ? frmTools->ImageList().Icon(Index) : QIcon();
}

} // namespace velto
