#pragma once

#include "Model/ObserverBase.h"
#include "Tools/Tool.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;

namespace velto {

// Every tool the manager can make: the palette's tools, the hot-spot tool and the
// picker for dialogs.
enum class TToolClass {
    tcSelRect,
    tcSelEllipse,
    tcSelLasso,
    tcMagicWand,
    tcCrop,
    tcMovePix,
    tcBrush,
    tcPencil,
    tcLine,
    tcCurve,
    tcRect,
    tcEllipse,
    tcRoundedRect,
    tcCustomShape,
    tcText,
    tcFill,
    tcGradient,
    tcEraser,
    tcColEraser,
    tcBlur,
    tcSharpen,
    tcBrighten,
    tcDarken,
    tcPick,
    tcRuler,
    tcZoom,
    tcPan,
    tcHotSpot,
    tcPickForForm,
};
inline constexpr int ToolClassCount = int(TToolClass::tcPickForForm) + 1;

using TToolFactory = std::function<std::unique_ptr<TTool>()>;

// Owns the one active tool and switches tools; remembers the palette action that made
// the current tool and the one before it, so a picker or the hot-spot tool can hand
// control back; keeps the selected window's quick-mask mode in step with the palette's
// quick-mask button and the colours' grey mode.
class TToolManager : public IToolManager, public IObserver {
public:
    // Attaches to the window-selected, window-closed and image-selected subjects and
    // starts watching Escape, so the first drag already sees it.
    TToolManager();
    ~TToolManager() override;
    TToolManager(const TToolManager&) = delete;
    TToolManager& operator=(const TToolManager&) = delete;

    // None before the palette's start-up and while a switch runs.
    TTool* Tool() const override { return FTool.get(); }
    QAction* Creator() const { return FCreator; }
    QAction* PrevCreator() const { return FPrevCreator; }

    // A class that has no factory makes an inert tool that only names its action.
    void RegisterTool(TToolClass Class, TToolFactory Factory);
    // The single way tools change. The replaced tool is deactivated at once and released
    // once the event in progress has been handled, so a tool may switch from inside its
    // own handler and must touch nothing of its own afterwards.
    void SelectTool(TToolClass Class, QAction* Action);
    void SetTool(std::unique_ptr<TTool> Value);
    void SetCreator(QAction* Action);
    void SelectPreviousTool() override;
    void SelectColorPickerForForms(TPickerForm PickerForm) override;
    void SelectHotSpotTool() { SelectTool(TToolClass::tcHotSpot, nullptr); }

    void SelectSelRectTool(QAction* Action) { SelectTool(TToolClass::tcSelRect, Action); }
    void SelectSelEllipseTool(QAction* Action) { SelectTool(TToolClass::tcSelEllipse, Action); }
    void SelectSelLassoTool(QAction* Action) { SelectTool(TToolClass::tcSelLasso, Action); }
    void SelectMagicWandTool(QAction* Action) { SelectTool(TToolClass::tcMagicWand, Action); }
    void SelectCropTool(QAction* Action) { SelectTool(TToolClass::tcCrop, Action); }
    void SelectMovePixTool(QAction* Action) { SelectTool(TToolClass::tcMovePix, Action); }
    void SelectBrushTool(QAction* Action) { SelectTool(TToolClass::tcBrush, Action); }
    void SelectPencilTool(QAction* Action) { SelectTool(TToolClass::tcPencil, Action); }
    void SelectLineTool(QAction* Action) { SelectTool(TToolClass::tcLine, Action); }
    void SelectCurveTool(QAction* Action) { SelectTool(TToolClass::tcCurve, Action); }
    void SelectRectTool(QAction* Action) { SelectTool(TToolClass::tcRect, Action); }
    void SelectEllipseTool(QAction* Action) { SelectTool(TToolClass::tcEllipse, Action); }
    void SelectRoundedRectTool(QAction* Action) { SelectTool(TToolClass::tcRoundedRect, Action); }
    void SelectCustomShapeTool(QAction* Action) { SelectTool(TToolClass::tcCustomShape, Action); }
    void SelectTextTool(QAction* Action) { SelectTool(TToolClass::tcText, Action); }
    void SelectFillTool(QAction* Action) { SelectTool(TToolClass::tcFill, Action); }
    void SelectGradientTool(QAction* Action) { SelectTool(TToolClass::tcGradient, Action); }
    void SelectEraserTool(QAction* Action) { SelectTool(TToolClass::tcEraser, Action); }
    void SelectColEraserTool(QAction* Action) { SelectTool(TToolClass::tcColEraser, Action); }
    void SelectBlurTool(QAction* Action) { SelectTool(TToolClass::tcBlur, Action); }
    void SelectSharpenTool(QAction* Action) { SelectTool(TToolClass::tcSharpen, Action); }
    void SelectBrightenTool(QAction* Action) { SelectTool(TToolClass::tcBrighten, Action); }
    void SelectDarkenTool(QAction* Action) { SelectTool(TToolClass::tcDarken, Action); }
    void SelectPickTool(QAction* Action) { SelectTool(TToolClass::tcPick, Action); }
    void SelectRulerTool(QAction* Action) { SelectTool(TToolClass::tcRuler, Action); }
    void SelectZoomTool(QAction* Action) { SelectTool(TToolClass::tcZoom, Action); }
    void SelectPanTool(QAction* Action) { SelectTool(TToolClass::tcPan, Action); }

    // Told after every change of the active tool or of the selected window's quick-mask
    // mode, which enable commands of the main window.
    void SetOnChange(std::function<void()> Handler) { FOnChange = std::move(Handler); }
    void SetQuickMask(bool QuickMask) override;
    void CheckQuickMask() override;
    void UnselectQuickMask() override;
    // After the quick-mask options changed: every window in quick-mask mode without a
    // mask gets an empty one, and every window's overlay is rebuilt.
    void ApplyQuickMaskSettings();
    void UpdateObserver(TSubject* Subject) override;

    // The palette's move action, or the move tool without an action.
    void SelectMovePixTool() override;
    void WindowClosed(TfrmCanvas* Window) override;
    QStringList ActionNames() const override;
    int ActionImageIndex(const QString& Name) const override;
    QIcon ActionImage(int Index) const override;

    // The cursor a class's tool shows.
    static int CursorOf(TToolClass Class);

private:
    std::unique_ptr<TTool> Make(TToolClass Class, QAction* Action) const;
    void Release(std::unique_ptr<TTool> Tool);

    void Changed() const;

    std::unique_ptr<TTool> FTool;
    std::function<void()> FOnChange;
    // The palette may be made anew: its old actions are gone then.
    QPointer<QAction> FCreator;
    QPointer<QAction> FPrevCreator;
    std::array<TToolFactory, ToolClassCount> FFactories;
    // Replaced tools not yet released; freed with the manager at the latest.
    std::vector<QPointer<TTool>> FReleased;
};

// The program's tool manager while it exists.
extern TToolManager* ToolMngr;

} // namespace velto
