#pragma once

#include "Processing/Filters.h"

#include <QPointer>
#include <QString>

#include <functional>

class QAction;

namespace velto {

class TUnaryPixelOp;

// The Effects, Blur, Sharpen, Edges, Emboss and Colors commands on the current window:
// each drops a floating selection, changes the selected frame (every frame with
// "Apply Adjustments to All Layers/Images"), through the selection mask where it has the
// frame's size and, in quick-mask mode, the mask itself where the command allows it;
// the changed frames are brought back to their depth, redrawn and announced, and one
// undo step named after the command's action is recorded. The manager remembers the
// last command run and keeps the last-effect action's caption in step.
class TEffectManager {
public:
    // Runs a main-window action by name through its enabling rule.
    using TExecute = std::function<void(const QString& ActionName)>;

    TEffectManager(QAction* LastAction, QAction* CustomAction, TExecute Execute);
    ~TEffectManager();
    TEffectManager(const TEffectManager&) = delete;
    TEffectManager& operator=(const TEffectManager&) = delete;

    // The kernel commands; Act is the action that invoked the command.
    void EmbosColor(QAction* Act) { RunFilter(ftEmbossColor, Act); }
    void EmbossLight(QAction* Act) { RunFilter(ftEmbossLight, Act); }
    void Emboss(QAction* Act) { RunFilter(ftEmboss, Act); }
    void EmbossDark(QAction* Act) { RunFilter(ftEmbossDark, Act); }
    void Blur(QAction* Act) { RunFilter(ftBlur, Act); }
    void BlurSoft(QAction* Act) { RunFilter(ftBlurSoft, Act); }
    void BlurMore(QAction* Act) { RunFilter(ftBlurMore, Act); }
    void MotionBlur(QAction* Act) { RunFilter(ftBlurMotion, Act); }
    void Sharpen(QAction* Act) { RunFilter(ftSharpen, Act); }
    void SharpenMore(QAction* Act) { RunFilter(ftSharpenMore, Act); }
    void SharpenLess(QAction* Act) { RunFilter(ftSharpenLess, Act); }
    void SharpenDirectional(QAction* Act) { RunFilter(ftSharpenDirectional, Act); }
    void FindEdgesVert(QAction* Act) { RunFilter(ftFindEdgesVert, Act); }
    void FindEdgesHoriz(QAction* Act) { RunFilter(ftFindEdgesHoriz, Act); }
    void EnhanceEdges(QAction* Act) { RunFilter(ftEdgesEnhance, Act); }
    void DetectEdges(QAction* Act) { RunFilter(ftEdgesDetect, Act); }
    void EdgesStrong(QAction* Act) { RunFilter(ftEdgesStrong, Act); }
    void EdgesWeak(QAction* Act) { RunFilter(ftEdgesWeak, Act); }
    void Contour(QAction* Act) { RunFilter(ftContour, Act); }
    void Average(QAction* Act) { RunFilter(ftAverage, Act); }
    void Glow(QAction* Act) { RunFilter(ftGlow, Act); }
    void Waggle(QAction* Act) { RunFilter(ftWaggle, Act); }
    void Pattern(QAction* Act) { RunFilter(ftPattern, Act); }
    void PaintDark(QAction* Act) { RunFilter(ftPaintDark, Act); }
    void PaintBright(QAction* Act) { RunFilter(ftPaintBright, Act); }
    void ShakeLess(QAction* Act) { RunFilter(ftShakeLess, Act); }
    void Shake(QAction* Act) { RunFilter(ftShake, Act); }
    void Pale(QAction* Act) { RunFilter(ftPale, Act); }
    void Scene(QAction* Act) { RunFilter(ftScene, Act); }

    // The colour commands.
    void Grayscale(QAction* Act);
    void Invert(QAction* Act);
    void Red(QAction* Act);
    void Green(QAction* Act);
    void Blue(QAction* Act);
    void Yellow(QAction* Act);
    void Cyan(QAction* Act);
    void Magenta(QAction* Act);
    void SwapRG(QAction* Act);
    void SwapRB(QAction* Act);
    void SwapGB(QAction* Act);

    // A black shadow one pixel right and down, alpha lowered by 30 %, blurred by one.
    void DropShadow(QAction* Act);
    // The dialog commands: nothing changes, the last effect neither, unless OK.
    void AddNoise(QAction* Act);
    void GaussBlur(QAction* Act);
    // The dialog's kernel becomes the manager's and runs as a kernel command.
    void CustomFilter();

    // Runs the last command again: the custom filter with the kernel it ran with, any
    // other through its action, which opens a dialog again where the command has one.
    void LastEffect();
    bool HasLastEffect() const { return !FAction.isNull(); }
    // "Last Effect (caption)" in the current language, the caption without its "...".
    void SetLastActionCaption();
    void SetAction(QAction* Act);
    QAction* Action() const { return FAction; }

    // The kernel of the filter last run.
    const TFilter& Filter() const { return FFilter; }
    void ApplyFilter();
    void ApplyPixelOP(TUnaryPixelOp& Op);
    void HandleImageChanged();
    void HandleAllImageChanged();

private:
    void RunFilter(TFilterType Type, QAction* Act);
    QString Key() const;

    TFilter FFilter;
    QPointer<QAction> FLastAction;
    QPointer<QAction> FCustomAction;
    QPointer<QAction> FAction;
    TExecute FExecute;
};

// The program's effect manager while the main window exists.
extern TEffectManager* EffectMngr;

} // namespace velto
