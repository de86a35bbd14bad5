/*
 * Keeps the list of undo states for the document in the selected window and moves that document
 * between them. The document's own history is the authority: FSteps is a copy that Reload rebuilds
 * after a recording or a restore. AddToHistory flushes held steps, checks the disk and stores a
 * state; undo, redo and a click first move FSelected, then RestoreHistory loads that state and
 * refreshes the window. FlushPending and DropSelection come before an undo or redo looks at the
 * index, because both may record steps. UpdateObserver switches FImage as windows and frames are
 * selected or closed.
 */
#include "Workspace/HistoryManager.h"

#include "Model/VTImage.h"
#include "Model/VTMultiImage.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Widgets/ComponentRegistry.h"
#include "Workspace/AppContext.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace velto {

THistoryManager* HistoryMngr = nullptr;

namespace {

constexpr int MinSteps = 1;
constexpr int MaxStepsLimit = 99;

// The states of the document's shown history, none when it has none.
THistory* ShownHistory(TVTMultiImage* Image)
{
    return Image ? Image->GetHistory() : nullptr;
}

// The current index of every frame's history (of the layered document's one).
std::vector<int> CurrentStates(TVTMultiImage& Image)
{
    // RestoreHistory compares two of these lists to learn whether anything moved. An unlayered
    // document with three frames may give {3, 0, 2}; a layered one gives a single entry, or none
    // without a history.
    std::vector<int> states;
    if (Image.FHasLayers) {
        if (const THistory* history = Image.GetHistory())
            states.push_back(history->FSelected);
        return states;
    }
    for (int i = 0; i < Image.GetImageCount(); ++i)
        states.push_back(Image.GetImage(i)->FHistory->FSelected);
    return states;
}

void ShowDiskFull(bool FirstLineOnly)
{
    QString text =
        Lang.ReadMessage(QStringLiteral("msgDiskFull"), QStringLiteral("Cannot save history to %s1! |Disk is full."));
    if (FirstLineOnly) {
        // The bar separates the two lines of the message. Cutting at it leaves out the disk-full
        // line, used when the room check had passed but saving still failed.
        const qsizetype bar = text.lastIndexOf('|');
        if (bar >= 0)
            text.truncate(bar);
    }
    // Bars are replaced before the path goes in, so one inside the folder name stays as it is.
    text.replace('|', '\n');
    text.replace(QStringLiteral("%s1"), QDir::toNativeSeparators(THistoryFolder::GetPath()));
    ShowMessageDlg(text, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK);
}

} // namespace

int TFrmHistorySetting::GetMaxSteps() const
{
    // A stored 0 counts as 1 and a stored 250 as 99.
    return std::clamp<int>(MaxSteps.Get(), MinSteps, MaxStepsLimit);
}

QString TFrmHistorySetting::GetPath()
{
    const QString folder = Path.Get();
    // A folder that has vanished is reset, and the setting is then read again below. An empty
    // setting is returned as it is.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        ResetPath();
    return Path.Get();
}

THistoryManager::THistoryManager(IHistoryView* View, TPngImageList Images, TFrmHistorySetting& Setting)
    : FView(View), FImages(std::move(Images)), FSetting(Setting)
{
}

THistoryManager::~THistoryManager() = default;

// The manager keeps the bare pointer and never deletes it, so a step must unregister before it is
// destroyed. Null and repeated registrations are ignored. Listeners are told because HasUndo also
// depends on the held steps.
void THistoryManager::RegisterPendingStep(IPendingHistoryStep* Step)
{
    if (!Step || std::find(FPending.begin(), FPending.end(), Step) != FPending.end())
        return;
    FPending.push_back(Step);
    ItemSelected();
}

void THistoryManager::UnregisterPendingStep(IPendingHistoryStep* Step)
{
    if (std::erase(FPending, Step) > 0)
        ItemSelected();
}

void THistoryManager::FlushPending()
{
    // A flushed step records through AddToHistory, which must not flush again.
    if (FFlushing)
        return;
    FFlushing = true;
    // Iterates over a copy, since a Flush may unregister steps and change FPending. The lookup in
    // the loop skips a step that an earlier Flush has removed.
    const std::vector<IPendingHistoryStep*> pending = FPending;
    for (IPendingHistoryStep* step : pending)
        if (std::find(FPending.begin(), FPending.end(), step) != FPending.end())
            step->Flush();
    FFlushing = false;
}

void THistoryManager::ItemSelected()
{
    if (FOnItemSelected) {
        // Called through a copy, so a listener may replace FOnItemSelected without destroying the
        // function that is running.
        const auto call = FOnItemSelected;
        call();
    }
}

void THistoryManager::Changed(THistoryScroll Scroll)
{
    if (FView)
        FView->StepsChanged(Scroll);
}

void THistoryManager::DropSelection()
{
    if (AppContext && AppContext->SelMngr)
        AppContext->SelMngr->DropSelection();
}

TfrmCanvas* THistoryManager::ShownWindow() const
{
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    // Gives no window when the selected one holds another document than the list, so a restore
    // cannot refresh the wrong window.
    return window && FImage && window->GetImage() == FImage ? window : nullptr;
}

namespace {

// The caption the program gave the action Key of the form Section, without its mnemonic
// marks: what a step shows when the language file does not name it. Empty when no such
// action exists.
QString BuiltInActionCaption(const QString& Section, const QString& Key)
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (const QWidget* form : widgets) {
        if (form->objectName() != Section)
            continue;
        if (const auto* action = form->findChild<QAction*>(Key)) {
            QString caption;
            const QString designed = DesignedCaption(action);
            for (qsizetype i = 0; i < designed.size(); ++i) {
                // Skips the mark and keeps the character after it, so "&Save && Close" becomes
                // "Save & Close"; a lone mark at the end is dropped.
                if (designed[i] == QLatin1Char('&') && ++i == designed.size())
                    break;
                caption += designed[i];
            }
            return caption;
        }
    }
    return {};
}

} // namespace

QString THistoryManager::GetName(const QString& Section, const QString& Key)
{
    QString name;
    // For a key such as "actCrop" the language entry is "actCrop.Caption"; without it the built-in
    // caption is used, and without that "Crop". Other keys fall back to themselves.
    if (Key.startsWith(QStringLiteral("act"))) {
        QString builtIn = BuiltInActionCaption(Section, Key);
        name = Lang.Read(Section, Key + QStringLiteral(".Caption"), builtIn.isEmpty() ? Key.mid(3) : builtIn);
    } else {
        name = Lang.Read(Section, Key, Key);
    }
    name.remove(QStringLiteral("..."));
    return name;
}

int THistoryManager::GetImageIndex(const QString& Key)
{
    const IToolManager* tools = AppContext ? AppContext->ToolMngr : nullptr;
    if (!tools || !tools->ActionNames().contains(Key))
        return NoActionImage;
    const int index = tools->ActionImageIndex(Key);
    return index < 0 ? NoActionImage : index;
}

QString THistoryManager::Caption(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        return {};
    return GetName(FSteps[size_t(Index)].Section, FSteps[size_t(Index)].Key);
}

void THistoryManager::Reload(THistoryScroll Scroll)
{
    // Each step holds the bare address of a memento the document owns, so the list has to be
    // rebuilt once states are added or dropped. FSelected is -1 for an empty list, otherwise
    // clamped: 7 with five states becomes 4.
    FSteps.clear();
    FSelected = -1;
    if (const THistory* history = ShownHistory(FImage)) {
        for (const auto& memento : history->FItems)
            FSteps.push_back({memento->FSection, memento->FKey, memento.get()});
        if (!FSteps.empty())
            FSelected = std::clamp(history->FSelected, 0, GetCount() - 1);
    }
    Changed(Scroll);
    ItemSelected();
}

void THistoryManager::FillFromHistory()
{
    // Without a history the present list stays, whereas Reload would empty it.
    if (!ShownHistory(FImage))
        return;
    Reload(THistoryScroll::hsSelected);
}

bool THistoryManager::MayRecord()
{
    // The folder is set before the check, so that the room test and the path in the warning both
    // follow the current setting.
    THistoryFolder::SetPath(FSetting.GetPath());
    if (THistoryFolder::HasRoomForStep())
        return true;
    ShowDiskFull(false);
    return false;
}

void THistoryManager::AddToHistory(const QString& SectionName, const QString& KeyName, THistoryType HistType)
{
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    if (!window)
        return;
    AddToHistory(*window, window->GetImage() ? window->GetImage()->Selected() : nullptr, SectionName, KeyName,
                 HistType);
}

void THistoryManager::AddToHistory(TfrmCanvas& Window, TVTImage* Frame, const QString& SectionName,
                                   const QString& KeyName, THistoryType HistType)
{
    // Leaves before anything is flushed or marked as modified.
    if (HistType == htNone)
        return;
    FlushPending();
    TVTMultiImage* image = Window.GetImage();
    if (!image)
        return;
    // The document saves the state itself unless the step concerns one unselected frame of an
    // unlayered document; then only that frame's history receives it.
    const bool whole = image->FHasLayers || !Frame || Frame == image->Selected() || HistType == htAllImages;
    // FSelected describes this document only when the list shows it. Otherwise the index comes
    // from the document's history and the list is not reloaded.
    const bool shown = image == FImage && whole && &Window == ShownWindow();
    if (MayRecord()) {
        const int max = FSetting.GetMaxSteps();
        bool saved = false;
        if (whole) {
            const THistory* history = image->GetHistory();
            int a = shown ? std::max(FSelected, 0) : (history ? std::max(history->FSelected, 0) : 0);
            // When the document lets state a be overwritten, a layer property step passes the
            // index before it: with a = 3, the save gets 2.
            if (HistType == htLayerProp && history && history->GetCount() > 0 && image->CanOverwriteHistory(a))
                --a;
            saved = image->SaveHistoryState(a, max, SectionName, KeyName, HistType);
        } else if (auto memento = Frame->GetMemento(SectionName, KeyName, HistType, nullptr)) {
            Frame->FHistory->AddMemento(Frame->FHistory->FSelected, max, std::move(memento));
            saved = true;
        }
        if (!saved)
            ShowDiskFull(true);
        else if (shown)
            Reload(THistoryScroll::hsEnd);
    }
    // Set whether or not a state was stored, because the edit stands even without an undo step.
    Window.SetModified(true);
}

void THistoryManager::MoveTo(int Index, THistoryScroll Scroll)
{
    // Moves only the list; the document follows in RestoreHistory. The index is set first so that
    // both notifications already see it.
    FSelected = Index;
    ItemSelected();
    Changed(Scroll);
}

void THistoryManager::Undo()
{
    // Flushing and dropping may each record a state, so the index is tested afterwards. With one
    // state and a held step, the flush can raise FSelected from 0 to 1, and the undo then returns
    // to 0.
    FlushPending();
    DropSelection();
    if (FSelected <= 0)
        return;
    MoveTo(FSelected - 1, THistoryScroll::hsSelected);
    RestoreHistory(false, true);
}

void THistoryManager::Redo()
{
    FlushPending();
    DropSelection();
    // With five states the last possible redo goes from 3 to 4; the first test covers the empty
    // list, where FSelected is -1.
    if (FSelected < 0 || FSelected >= GetCount() - 1)
        return;
    MoveTo(FSelected + 1, THistoryScroll::hsSelectedEnd);
    RestoreHistory(false, true);
}

void THistoryManager::UndoAll()
{
    FlushPending();
    DropSelection();
    if (GetCount() == 0)
        return;
    MoveTo(0, THistoryScroll::hsStart);
    RestoreHistory(false, true);
}

void THistoryManager::RedoAll()
{
    FlushPending();
    DropSelection();
    if (GetCount() == 0)
        return;
    MoveTo(GetCount() - 1, THistoryScroll::hsEnd);
    RestoreHistory(false, true);
}

void THistoryManager::UndoAllImages()
{
    FlushPending();
    DropSelection();
    if (FSelected > 0)
        MoveTo(FSelected - 1, THistoryScroll::hsSelected);
    // Runs even when the shown frame is at its first state, since other frames may still have
    // states to undo.
    RestoreHistory(true, true);
}

void THistoryManager::RedoAllImages()
{
    FlushPending();
    DropSelection();
    if (FSelected >= 0 && FSelected < GetCount() - 1)
        MoveTo(FSelected + 1, THistoryScroll::hsSelectedEnd);
    RestoreHistory(true, false);
}

void THistoryManager::ItemClicked(int Index)
{
    if (Index < 0 || Index >= GetCount())
        return;
    FlushPending();
    // The state is known by its snapshot: the drop's own step may trim older states and
    // move the index down, or drop the clicked state altogether.
    const TMemento* clicked = FSteps[size_t(Index)].Memento;
    // AddToHistory takes its index from FSelected, so this places a step recorded by the drop
    // behind the last state. Recorded at the current one, it could cut off later states, including
    // the one clicked.
    FSelected = GetCount() - 1;
    DropSelection();
    const auto found = std::find_if(FSteps.begin(), FSteps.end(),
                                    [clicked](const THistoryStep& step) { return step.Memento == clicked; });
    if (found == FSteps.end()) {
        Reload(THistoryScroll::hsSelected);
        return;
    }
    // If the drop's step pushed out the oldest state, a click on index 5 now resolves to 4.
    FSelected = int(found - FSteps.begin());
    Changed(THistoryScroll::hsNone);
    RestoreHistory(false, true);
    ItemSelected();
}

// Undo matters only together with All, where it gives the direction for every frame. Otherwise
// FSelected names the state, which is why Redo can pass true.
void THistoryManager::RestoreHistory(bool All, bool Undo)
{
    TfrmCanvas* window = ShownWindow();
    TVTMultiImage* image = window ? FImage : nullptr;
    TVTImage* frame = image ? image->Selected() : nullptr;
    if (!frame) {
        // The caller may already have moved the list's index; reloading brings it back to the
        // document's own.
        Reload(THistoryScroll::hsSelected);
        return;
    }
    // The size is noted before loading, to tell later whether the view must be fitted again.
    const int width = frame->GetWidth();
    const int height = frame->GetHeight();
    const std::vector<int> before = CurrentStates(*image);
    if (All)
        image->ChangeHistoryStateOnAll(Undo);
    else
        image->LoadHistoryState(FSelected);
    // Unchanged indices mean that nothing was loaded, for instance UndoAll at the first state, so
    // the window is neither marked as modified nor redrawn.
    const bool restored = CurrentStates(*image) != before;
    // The list shows the state the document is in, restored or not.
    Reload(THistoryScroll::hsSelected);
    if (!restored)
        return;
    image->SetZoom(window->Zoom().GetImage()->GetZoom());
    window->SetModified(true);
    window->Render(false);
    // Fetched again because the restore may have replaced the frames, leaving the earlier pointer
    // stale.
    frame = image->Selected();
    const bool sameSize = frame && frame->GetWidth() == width && frame->GetHeight() == height;
    if (sameSize || !window->GetAutoZoom())
        window->imgCanvas->Image()->Repaint();
    else
        window->SetAutoZoom(true);
    if (AppContext && AppContext->ToolMngr)
        if (ITool* tool = AppContext->ToolMngr->Tool(); tool && tool->IsMovePixTool())
            tool->Reset();
    // The restored state may have other frames, sizes or depths than the thumbnails show.
    window->FillSidebar();
    if (image->FHasLayers && AppContext && AppContext->LayerMngr)
        AppContext->LayerMngr->RefreshList();
    if (SubjectMngr) {
        SubjectMngr->FImageChanged->Notify();
        SubjectMngr->FPaletteChanged->Notify();
    }
    window->imgCanvas->Image()->Repaint();
}

bool THistoryManager::HasUndo() const
{
    // A held step is recorded by the undo itself, which then takes it back.
    return GetCount() > 0 && (FSelected > 0 || !FPending.empty());
}

bool THistoryManager::HasRedo() const
{
    return GetCount() > 0 && FSelected >= 0 && FSelected < GetCount() - 1;
}

void THistoryManager::Clear()
{
    // The steps go first, because they point at mementos that ClearHistory may destroy.
    FSteps.clear();
    FSelected = -1;
    if (FImage)
        FImage->ClearHistory();
    Changed(THistoryScroll::hsStart);
    ItemSelected();
}

void THistoryManager::SetImages(TPngImageList Images)
{
    FImages = std::move(Images);
    Changed(THistoryScroll::hsNone);
}

void THistoryManager::UpdateNames()
{
    // Captions are not stored: Caption looks each one up from its section and key, so notifying
    // the view is enough after a language change.
    Changed(THistoryScroll::hsNone);
}

void THistoryManager::UpdateObserver(TSubject* Subject)
{
    if (!SubjectMngr || !Subject)
        return;
    // Subjects are told apart by address. A change of window or workspace forces a reload;
    // selecting a frame leaves the choice to WindowSelected.
    if (Subject == SubjectMngr->FWindowSelected.get())
        WindowSelected(true);
    else if (Subject == SubjectMngr->FImageSelected.get())
        WindowSelected(false);
    else if (Subject == SubjectMngr->FWindowClosed.get())
        WindowClosed();
    else if (Subject == SubjectMngr->FWorkspaceChanged.get() && WinMngr && WinMngr->GetCount() > 0)
        WindowSelected(true);
}

void THistoryManager::WindowSelected(bool Force)
{
    TfrmCanvas* window = WinMngr ? WinMngr->Selected() : nullptr;
    TVTMultiImage* image = window ? window->GetImage() : nullptr;
    if (!image)
        return;
    const bool same = image == FImage;
    FImage = image;
    // A layered document has one history for all its images, so a selection inside it leaves the
    // list valid. In an unlayered one each frame has its own history, and the list must follow.
    if (image->FHasLayers && !Force && same)
        return;
    if (ShownHistory(FImage))
        Reload(THistoryScroll::hsSelected);
}

void THistoryManager::WindowClosed()
{
    if (WinMngr && WinMngr->GetCount() > 0) {
        // The closed window's document is gone; the list follows the one now current.
        TfrmCanvas* window = WinMngr->Selected();
        if (!window || window->GetImage() != FImage) {
            FImage = window ? window->GetImage() : nullptr;
            Reload(THistoryScroll::hsSelected);
        }
        return;
    }
    // With the last window closed its document must not be touched again, so the pointer is
    // cleared before the view and the listeners are told.
    FImage = nullptr;
    FSteps.clear();
    FSelected = -1;
    Changed(THistoryScroll::hsStart);
    ItemSelected();
}

} // namespace velto
