/*
 * Runs the effect commands on the current window and finishes each with the same closing steps. A
 * command stores its action, changes the pixels of the selected frame or of all frames, and then
 * calls HandleImageChanged or HandleAllImageChanged, which restore the depth, redraw, announce and
 * record one undo step. The stored action links these parts: it names the undo step, supplies the
 * caption of the last-effect action and tells LastEffect what to repeat. It must therefore be set
 * before the closing steps run. The kernel in FFilter outlives its command so that a custom filter
 * can be repeated without its dialog.
 */
#include "Processing/Widgets/EffectManager.h"

#include "Model/DataType.h"
#include "Model/Selection.h"
#include "Model/VTLayeredImage.h"
#include "Processing/Adjustment.h"
#include "Processing/GaussBlur.h"
#include "Processing/PixelOPUnary.h"
#include "Processing/Preview.h"
#include "Processing/Widgets/FormFilter.h"
#include "Processing/Widgets/FormGaussBlur.h"
#include "Processing/Widgets/FormNoise.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Services/Core/Language.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QAction>

#include <memory>

namespace velto {

TEffectManager* EffectMngr = nullptr;

namespace {

// The action is set first because ApplyPixelOP ends by recording a step under its name.
template <class TOp> void RunPixelOp(TEffectManager& Manager, QAction* Act)
{
    Manager.SetAction(Act);
    TOp op;
    Manager.ApplyPixelOP(op);
}

} // namespace

// The actions are held through QPointer, so one that is destroyed before the manager reads as null
// instead of dangling.
TEffectManager::TEffectManager(QAction* LastAction, QAction* CustomAction, TExecute Execute)
    : FLastAction(LastAction), FCustomAction(CustomAction), FExecute(std::move(Execute))
{
}

TEffectManager::~TEffectManager() = default;

void TEffectManager::RunFilter(TFilterType Type, QAction* Act)
{
    // The kernel is stored in the manager rather than passed on, since ApplyFilter and Filter()
    // read it from there.
    FFilter.SetFilterType(Type);
    SetAction(Act);
    ApplyFilter();
}

void TEffectManager::Grayscale(QAction* Act)
{
    RunPixelOp<TGrayscalePixelOp>(*this, Act);
}

void TEffectManager::Invert(QAction* Act)
{
    RunPixelOp<TInvertPixelOp>(*this, Act);
}

void TEffectManager::Red(QAction* Act)
{
    RunPixelOp<TRedPixelOp>(*this, Act);
}

void TEffectManager::Green(QAction* Act)
{
    RunPixelOp<TGreenPixelOp>(*this, Act);
}

void TEffectManager::Blue(QAction* Act)
{
    RunPixelOp<TBluePixelOp>(*this, Act);
}

void TEffectManager::Yellow(QAction* Act)
{
    RunPixelOp<TYellowPixelOp>(*this, Act);
}

void TEffectManager::Cyan(QAction* Act)
{
    RunPixelOp<TCyanPixelOp>(*this, Act);
}

void TEffectManager::Magenta(QAction* Act)
{
    RunPixelOp<TMagentaPixelOp>(*this, Act);
}

void TEffectManager::SwapRG(QAction* Act)
{
    RunPixelOp<TSwapRGPixelOp>(*this, Act);
}

void TEffectManager::SwapRB(QAction* Act)
{
    RunPixelOp<TSwapRBPixelOp>(*this, Act);
}

void TEffectManager::SwapGB(QAction* Act)
{
    RunPixelOp<TSwapGBPixelOp>(*this, Act);
}

void TEffectManager::ApplyFilter()
{
    TImageCommand::DropSelection();
    TfrmCanvas* window = TImageCommand::Window();
    if (!window)
        return;
    TVTMultiImage& document = *window->GetImage();
    TSelection& selection = *document.FSelection;
    const TProcessFilter filter;
    // In quick-mask mode the mask itself is filtered, as a single image and without regard to the
    // all-frames setting. With no mask present the frames are filtered as usual.
    if (window->GetQuickMaskMode() && selection.HasMask()) {
        filter.Process(selection.FMask, FFilter.Data, false);
        // The overlay is rebuilt from the changed mask before the redraw. Render has to be called
        // here because HandleImageChanged skips it in quick-mask mode.
        selection.CreateMaskOverlay(false);
        window->Render(true);
        HandleImageChanged();
        return;
    }
    const bool all = TImageCommand::AdjustAll();
    const bool onAlpha = TImageCommand::FilterOnAlpha();
    {
        // The block ends the life of the busy cursor before the closing steps start.
        const TBusyCursor busy;
        ForEachTarget(document, all, false, [&](TVTImage& frame, const TGPBitmap* mask) {
            if (mask)
                filter.ProcessMasked(frame.FBitmap, *mask, FFilter.Data, onAlpha);
            else
                filter.Process(frame.FBitmap, FFilter.Data, onAlpha);
        });
    }
    all ? HandleAllImageChanged() : HandleImageChanged();
}

// The caller sets the action beforehand; otherwise the step would be recorded under the name of
// the previous command.
void TEffectManager::ApplyPixelOP(TUnaryPixelOp& Op)
{
    TImageCommand::DropSelection();
    TfrmCanvas* window = TImageCommand::Window();
    // The colour commands have no meaning for the mask of quick-mask mode.
    if (!window || window->GetQuickMaskMode())
        return;
    const bool all = TImageCommand::AdjustAll();
    {
        const TBusyCursor busy;
        ForEachTarget(*window->GetImage(), all, false,
                      [&](TVTImage& frame, const TGPBitmap* mask) { TAdjustment::Run(frame.FBitmap, mask, Op); });
    }
    all ? HandleAllImageChanged() : HandleImageChanged();
}

void TEffectManager::DropShadow(QAction* Act)
{
    TImageCommand::DropSelection();
    TfrmCanvas* window = TImageCommand::Window();
    if (!window || window->GetQuickMaskMode())
        return;
    // Set after the tests above, so a refused command leaves the last effect and its caption
    // alone.
    SetAction(Act);
    const bool all = TImageCommand::AdjustAll();
    {
        const TBusyCursor busy;
        ForEachTarget(*window->GetImage(), all, false, [](TVTImage& frame, const TGPBitmap* mask) {
            TAdjustment::Shadow(frame.FBitmap, mask, 0, -30, 1, 1, 1);
        });
    }
    all ? HandleAllImageChanged() : HandleImageChanged();
}

void TEffectManager::AddNoise(QAction* Act)
{
    const std::unique_ptr<TfrmNoise> dialog(CreateForm<TfrmNoise>());
    if (dialog->exec() != QDialog::Accepted || !TImageCommand::Window())
        return;
    SetAction(Act);
    // The dialog makes the real change here, not a preview; the closing steps and the undo step
    // are left to the handlers below.
    dialog->Apply(false);
    TImageCommand::AdjustAll() ? HandleAllImageChanged() : HandleImageChanged();
}

void TEffectManager::GaussBlur(QAction* Act)
{
    const std::unique_ptr<TfrmGaussBlur> dialog(CreateForm<TfrmGaussBlur>());
    TfrmCanvas* window = nullptr;
    // The window is looked up after the dialog has closed, so it is the one current at that
    // moment. On Cancel it is not looked up at all.
    if (dialog->exec() != QDialog::Accepted || !(window = TImageCommand::Window()))
        return;
    SetAction(Act);
    TSelection& selection = *window->GetImage()->FSelection;
    // The dialog serves only for its radius here: the mask is blurred directly and the frames stay
    // untouched.
    if (window->GetQuickMaskMode() && selection.HasMask()) {
        GBlur(selection.FMask, dialog->Radius());
        selection.CreateMaskOverlay(false);
        window->Render(true);
        HandleImageChanged();
        return;
    }
    dialog->Apply(false);
    TImageCommand::AdjustAll() ? HandleAllImageChanged() : HandleImageChanged();
}

void TEffectManager::CustomFilter()
{
    const std::unique_ptr<TfrmFilter> dialog(CreateForm<TfrmFilter>());
    if (dialog->exec() != QDialog::Accepted || !TImageCommand::Window())
        return;
    // The kernel is copied out of the dialog because LastEffect may need it long after the dialog
    // is gone.
    FFilter.Data = dialog->Kernel();
    SetAction(FCustomAction);
    ApplyFilter();
}

// The object name is used rather than the caption, so the key does not change with the language.
// LastEffect passes the same name to FExecute.
QString TEffectManager::Key() const
{
    return FAction ? FAction->objectName() : QString();
}

void TEffectManager::HandleImageChanged()
{
    TfrmCanvas* window = TImageCommand::Window();
    if (!window)
        return;
    if (!window->GetQuickMaskMode()) {
        // The depth is restored before the render, so the window shows the colours the frame
        // really ends up with.
        if (DataTypeMngr)
            DataTypeMngr->ProcessWindowImage(*window);
        window->Render(true);
        TImageCommand::NotifyImageChanged();
    }
    // Quick-mask mode skips the block above but still gets its undo step and repaint, as the mask
    // may have changed.
    TImageCommand::Record(Key(), htImage);
    TImageCommand::Repaint(*window);
}

void TEffectManager::HandleAllImageChanged()
{
    TfrmCanvas* window = TImageCommand::Window();
    if (!window)
        return;
    if (!window->GetQuickMaskMode()) {
        if (DataTypeMngr)
            DataTypeMngr->ProcessWindowImageAll(*window);
        // Frames besides the selected one may have changed, so a layered image has its render
        // reset before the window is drawn again.
        if (auto* layered = dynamic_cast<TVTLayeredImage*>(window->GetImage()))
            layered->ResetRender();
        window->Render(true);
        TImageCommand::NotifyImageChanged();
        TImageCommand::NotifyAllLayersChanged();
        window->FillSidebar();
    }
    // The step is recorded as htAllImages, unlike the htImage of the single-frame handler, because
    // the change was not limited to the selected frame.
    TImageCommand::Record(Key(), htAllImages);
    TImageCommand::Repaint(*window);
}

void TEffectManager::SetAction(QAction* Act)
{
    FAction = Act;
    SetLastActionCaption();
}

void TEffectManager::SetLastActionCaption()
{
    if (!FAction || !FLastAction)
        return;
    // Both texts are read afresh, so a call after a language change updates the caption. An action
    // text "Blur..." gives "Last Effect (Blur)" with the default message.
    QString caption = FAction->text();
    if (const qsizetype dots = caption.indexOf(QStringLiteral("...")); dots >= 0)
        caption.remove(dots, 3);
    const QString text = Lang.ReadMessage(QStringLiteral("msgLastEffect"), QStringLiteral("Last Effect (%s1)"));
    FLastAction->setText(ReplacePlaceholder(text, QStringLiteral("%s1"), caption));
}

void TEffectManager::LastEffect()
{
    if (!FAction)
        return;
    // RunFilter, which replaces the kernel, replaces the action as well, so while the custom
    // action is the last one FFilter still holds its kernel. The null test above also keeps two
    // missing actions from comparing equal here.
    if (FAction == FCustomAction)
        ApplyFilter();
    else if (FExecute)
        FExecute(FAction->objectName());
}

} // namespace velto
