/*
 * Decides which commands are enabled and which carry a check mark, in two stages. TakeCommandState
 * first copies the facts from the global managers, the selected canvas window and the main
 * window's bars into a TCommandState, leaving the struct's defaults wherever a source is null.
 * RuleEnables and RuleChecks then answer from that copy alone, so commands tested against one copy
 * agree with each other. Nothing here refreshes an old copy, so a new one must be taken after the
 * program's state changes.
 */
#include "MainWindow/CommandState.h"

#include "MainWindow/CommandCatalogue.h"
#include "Model/Selection.h"
#include "Model/VTAni.h"
#include "Model/VTIcon.h"
#include "Model/VTLayeredImage.h"
#include "Model/VTToolbar.h"
#include "Processing/Widgets/EffectManager.h"
#include "Services/Core/Settings.h"
#include "Workspace/AppContext.h"
#include "Workspace/ClipboardManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/HistoryManager.h"
#include "Workspace/ImageManager.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/ToolSeam.h"
#include "Workspace/WindowManager.h"
#include "Workspace/WorkspaceManager.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>

namespace velto {

namespace {

// In quick mask mode a mask whose bounds have zero width counts as no selection; outside it the
// presence of a mask is enough. HasMask with MaskWidth 0 thus gives false in quick mask mode and
// true otherwise.
bool HasSelectedMask(const TCommandState& S)
{
    return S.QuickMask ? S.HasMask && S.MaskWidth != 0 : S.HasMask;
}

bool Is(const TCommandState& S, TDocumentKind Kind)
{
    return S.Kind == Kind;
}

void TakeDocument(const TfrmCanvas& Window, TCommandState& S)
{
    S.QuickMask = Window.GetQuickMaskMode();
    S.Modified = Window.GetModified();
    const TVTMultiImage* document = Window.GetImage();
    // The two flags above come from the window and are kept even when it has no image. The other
    // fields then stay at their defaults: Kind None, FrameCount 0, FrameIndex -1.
    if (!document)
        return;
    S.Kind = DocumentKindOf(*document);
    S.FrameCount = document->GetImageCount();
    S.FrameIndex = document->SelectedIndex();
    if (const TSelection* selection = document->FSelection.get()) {
        S.HasMask = selection->HasMask();
        S.MaskWidth = selection->FBRect.Width;
        S.HasSelection = selection->HasSelection();
        S.SelForeground = selection->FSelForeground;
        const TGPBitmap& orig = selection->getOrigMask();
        S.HasOrigMask = !orig.IsNull();
        // The bitmap is measured only when it is not null. An original mask of 32x32 with a
        // selection rectangle of 48x32 gives true; a rectangle that was only moved gives false.
        S.SelSizeDiffersFromOrig = S.HasOrigMask && (selection->FSelRect.Width != orig.GetWidth() ||
                                                     selection->FSelRect.Height != orig.GetHeight());
    }
}

// isVisibleTo asks whether the widget would show if Main did, so a hidden main window does not
// make its bars count as hidden. A null widget, from a failed lookup, counts as hidden.
bool Shown(const QWidget* Widget, const QMainWindow& Main)
{
    return Widget && Widget->isVisibleTo(&Main);
}

} // namespace

// dynamic_cast also matches derived classes, so the order of the tests matters: the first match
// wins. A document that matches none is an Icon, so None is never returned and keeps its meaning
// of no document.
TDocumentKind DocumentKindOf(const TVTMultiImage& Document)
{
    if (dynamic_cast<const TVTAni*>(&Document))
        return TDocumentKind::AnimatedCursor;
    if (dynamic_cast<const TVTCursor*>(&Document))
        return TDocumentKind::Cursor;
    if (dynamic_cast<const TVTToolbar*>(&Document))
        return TDocumentKind::Strip;
    if (dynamic_cast<const TVTLayeredImage*>(&Document))
        return TDocumentKind::Layered;
    return TDocumentKind::Icon;
}

TCommandState TakeCommandState(const QMainWindow& Main)
{
    TCommandState S;
    if (WinMngr && WinMngr->GetCount() > 0 && WinMngr->Selected()) {
        S.HasWindow = true;
        TakeDocument(*WinMngr->Selected(), S);
    }
    if (AppContext && AppContext->ToolMngr)
        if (const ITool* tool = AppContext->ToolMngr->Tool())
            S.MoveToolActive = tool->IsMovePixTool();
    S.HasLastEffect = EffectMngr && EffectMngr->HasLastEffect();
    // RuleEnables tests Next and Prev before it asks for a window, so this condition is what keeps
    // both disabled when no window is selected.
    if (S.HasWindow && ImageMngr) {
        S.HasNextImage = ImageMngr->HasNextImage();
        S.HasPrevImage = ImageMngr->HasPrevImage();
    }
    S.ClipboardHasPicture = TClipboardManager::HasPicture();
    if (HistoryMngr) {
        S.HasUndo = HistoryMngr->HasUndo();
        S.HasRedo = HistoryMngr->HasRedo();
    }
    // The loop index is the same panel index that RuleChecks later receives. Only direct children
    // are searched, so a dock widget of the same name deeper in the tree is not picked up.
    for (int i = 0; i < TCommandState::PanelCount; ++i)
        S.PanelVisible[size_t(i)] =
            Shown(Main.findChild<QDockWidget*>(TCommandCatalogue::PanelName(i), Qt::FindDirectChildrenOnly), Main);
    S.ToolbarVisible = Shown(Main.findChild<QToolBar*>(QStringLiteral("ToolBar")), Main);
    S.ToolPropertiesVisible = Shown(Main.findChild<QToolBar*>(QStringLiteral("ToolProperties")), Main);
    S.StatusbarVisible = Shown(Main.findChild<QStatusBar*>(QStringLiteral("StatusBar")), Main);
    if (AppContext && AppContext->WorkspaceMngr)
        S.LocalToolbarVisible = AppContext->WorkspaceMngr->LocalToolBarVisible();
    if (WorkspaceMngr)
        S.CanDeleteWorkspace = WorkspaceMngr->CanDeleteCurrentWorkspace();
    // Without settings Workspace stays empty and the toggles stay false, so their marks come out
    // cleared.
    if (Setting) {
        S.Workspace = Setting->Workspace;
        S.Antialiasing = Setting->Antialiasing;
        S.TransSel = Setting->TransSel;
        S.FilterOnAlpha = Setting->FilterOnAlpha;
        S.AdjustAll = Setting->AdjustAll;
    }
    return S;
}

// Works in three steps whose order matters: rules that need no window, then mark rules, then rules
// that do need one. Moving a rule between the two switches changes whether it can be enabled with
// no document window.
bool RuleEnables(TCommandRule Rule, const TCommandState& S)
{
    using R = TCommandRule;
    switch (Rule) {
    case R::None:
        return true;
    case R::PasteNew:
        return S.ClipboardHasPicture;
    case R::Next:
        return S.HasNextImage;
    case R::Prev:
        return S.HasPrevImage;
    default:
        break;
    }
    // Relies on the order of the enum: the mark rules stand last, from MarkDefaultWorkspace on. An
    // enabling rule added after that point would be enabled in every state.
    if (Rule >= R::MarkDefaultWorkspace)
        return true;
    // Every other rule needs a document window first.
    if (!S.HasWindow)
        return false;
    switch (Rule) {
    case R::ThereIsAWindow:
        return true;
    case R::ThereIsAWindowNoQM:
        return !S.QuickMask;
    case R::ThereIsASelection:
        return HasSelectedMask(S);
    case R::IsAnImage:
        return HasSelectedMask(S) && Is(S, TDocumentKind::Layered);
    case R::IsAnimation:
        return Is(S, TDocumentKind::AnimatedCursor);
    case R::IsCursor:
        return Is(S, TDocumentKind::AnimatedCursor) || Is(S, TDocumentKind::Cursor);
    case R::IsNotAnImage:
        return !Is(S, TDocumentKind::Layered);
    case R::IsToolbar:
        return Is(S, TDocumentKind::Strip);
    case R::CanDelete:
        return S.FrameCount > 1;
    case R::Save:
        return S.Modified;
    case R::FrameUp:
        return Is(S, TDocumentKind::AnimatedCursor) && S.FrameIndex > 0;
    case R::ImageUp:
        return Is(S, TDocumentKind::Strip) && S.FrameIndex > 0;
    // With 3 frames, indexes 0 and 1 pass and 2 does not. The test for >= 0 is needed because -1,
    // no frame selected, would otherwise pass as less than 2. ImageDown uses the same range for
    // strips.
    case R::FrameDown:
        return Is(S, TDocumentKind::AnimatedCursor) && S.FrameIndex >= 0 && S.FrameIndex < S.FrameCount - 1;
    case R::ImageDown:
        return Is(S, TDocumentKind::Strip) && S.FrameIndex >= 0 && S.FrameIndex < S.FrameCount - 1;
    // The same clipboard test as PasteNew, but reached only past the window check: Paste needs a
    // document window, PasteNew does not.
    case R::Paste:
        return S.ClipboardHasPicture;
    case R::PasteLayer:
        return Is(S, TDocumentKind::Layered) && S.ClipboardHasPicture;
    case R::SelFit:
        return S.HasSelection && S.MoveToolActive;
    // Also off when the size already matches the original mask, since there is nothing to restore.
    case R::SelOrig:
        return S.HasSelection && S.MoveToolActive && S.HasOrigMask && S.SelSizeDiffersFromOrig;
    case R::SelToFront:
        return S.HasSelection && !S.SelForeground;
    case R::SelToBack:
        return S.HasSelection && S.SelForeground;
    case R::Last:
        return S.HasLastEffect;
    case R::Undo:
        return S.HasUndo;
    case R::Redo:
        return S.HasRedo;
    case R::DeleteWorkspace:
        return S.CanDeleteWorkspace;
    default:
        return true;
    }
}

// An empty result differs from false: false means a mark that is cleared, empty means that the
// rule has no mark at all.
std::optional<bool> RuleChecks(TCommandRule Rule, int Panel, const TCommandState& S)
{
    using R = TCommandRule;
    switch (Rule) {
    case R::MarkDefaultWorkspace:
        return S.Workspace == QLatin1String("Default");
    // The range is tested before the cast, as -1 would turn into a huge index. Valid panels are 0
    // to 11.
    case R::MarkPanel:
        return Panel >= 0 && Panel < TCommandState::PanelCount && S.PanelVisible[size_t(Panel)];
    case R::MarkToolbar:
        return S.ToolbarVisible;
    case R::MarkStatusbar:
        return S.StatusbarVisible;
    case R::MarkToolProperties:
        return S.ToolPropertiesVisible;
    case R::MarkLocalToolbar:
        return S.LocalToolbarVisible;
    case R::MarkAntialiasing:
        return S.Antialiasing;
    case R::MarkSelTrans:
        return S.TransSel;
    case R::MarkFilterAlpha:
        return S.FilterOnAlpha;
    case R::MarkAdjustAll:
        return S.AdjustAll;
    default:
        return std::nullopt;
    }
}

} // namespace velto
