#pragma once

#include "Model/History.h"
#include "Platform/Geometry.h"
#include "Services/Core/Timer.h"
#include "Workspace/ToolSeam.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;

namespace velto {

class TGDITrackBarEdit;
class TGPBitmap;
class TPngImageList;
class TPngSpeedButtonCorner;
class TfrmCanvas;
class TfrmTransparent;

// The document window the pointer is over; none outside every canvas.
extern TfrmCanvas* ActiveWindow;
// The document window the pointer last entered; cleared when a tool is replaced and
// when that window closes.
extern TfrmCanvas* LastWindow;
// LastWindow, or the window manager's selected window when it is none. Every coordinate
// conversion and GetImage/GetMask work on this window.
TfrmCanvas* GetLastWindow();

// An option panel with a brush-size bar: the palette's size steps act on it.
class ISizeBarPanel {
public:
    virtual ~ISizeBarPanel() = default;
    virtual TGDITrackBarEdit* SizeBar() const = 0;
    // Runs after a size step moved the bar: a bar that has never been painted raises no
    // change of its own.
    virtual void SizeChanged() {}
};

// The base of every canvas tool. Exactly one exists at a time, owned by the tool
// manager. The document window forwards its canvas's mouse events here; the tool keeps
// the press, previous and current points in control, scrolled and image coordinates,
// feeds the coordinate subject, watches Escape and Shift while a button is held and,
// after the release, records one undo step named by its section and key.
//
// A tool is a QObject only so that a tool replaced from inside its own handler can be
// released later (deleteLater); it has no signals.
class TTool : public QObject, public ITool {
    Q_OBJECT
public:
    TTool();
    ~TTool() override;

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Cancel() override;
    void DblClicked() override {}
    void MouseEnter() override {}
    void MouseLeave() override;
    void SetWindow(TfrmCanvas* Window) override;
    void AfterPaint() override;
    int Cursor() const override { return FCursor; }
    bool HasAnchor() const override { return FHasAnchor; }
    bool HasWidth() const override { return FHasWidth; }
    bool HasAngle() const override { return FHasAngle; }
    bool IsMovePixTool() const override { return false; }
    void SetDragCanceled(bool) override {}
    void Reset() override {}

    // Ends the tool's work when another tool replaces it: unhooks its painters, stops its
    // timer, hides its option panel and writes the panel's options, and forgets the last
    // window. The object itself is released later. Tools with more to finish extend it.
    virtual void Deactivate();
    // Whether the gesture in progress paints the selection mask rather than the frame;
    // painting tools do in quick-mask mode.
    virtual bool PaintsOnMask() const;

    TfrmCanvas* GetWindow() const { return ActiveWindow; }
    // The selected frame's bitmap and the selection mask of GetLastWindow's document;
    // none without them.
    TGPBitmap* GetImage() const;
    TGPBitmap* GetMask() const;
    // Control to scrolled coordinates and back, on GetLastWindow's canvas.
    TPoint GetAbsoluteCoordinate(int X, int Y) const;
    TPoint GetRealCoordinate(int X, int Y) const;
    // Scrolled to image coordinates: x × bitmap width / zoomed width, truncated, in 64
    // bits; (0, 0) without a window, a frame, or with a zoomed side of 0.
    TPoint GetImageCoordinate(int X, int Y) const;
    // Image to zoomed coordinates; (0, 0) without a frame.
    TPoint GetCoordinate(int X, int Y) const;
    // Whether a scrolled point lies on the frame's zoomed extent; never without a frame.
    bool IsOnImage(const TPoint& Scrolled) const;

    // Shows the option panel as a child of the main window's "ToolProperties" bar.
    void ShowToolForm();
    void RefreshLanguage();
    void ApplyTheme();
    TfrmTransparent* ToolForm() const { return Form; }
    void OnTimer();

    bool IgnoreNextAfterPaint() const { return FIgnoreNextAfterPaint; }
    void SetIgnoreNextAfterPaint(bool Value) { FIgnoreNextAfterPaint = Value; }
    bool WasCanceled() const { return FWasCanceled; }
    const QString& SectionName() const { return FSectionName; }
    const QString& KeyName() const { return FKeyName; }
    THistoryType HistoryType() const { return FHistoryType; }
    bool CanBeCanceled() const { return FCanBeCanceled; }
    bool ChangesImage() const { return FChangesImage; }
    const TTimer& DragTimer() const { return Timer; }

    bool IsDown = false;
    Qt::MouseButton LastMouseButton = Qt::NoButton;
    bool LastShift = false;
    TPoint LastPos;
    TPoint Start{-100, -100};
    TPoint Stop{-100, -100};
    TPoint Prev{-100, -100};
    TPoint AbsStart{-100, -100};
    TPoint AbsStop{-100, -100};
    TPoint AbsPrev{-100, -100};
    TPoint ImgStart{-100, -100};
    TPoint ImgStop{-100, -100};
    TPoint ImgPrev{-100, -100};
    bool CanceledByEsc = false;

protected:
    // Takes the panel; the tool frees it.
    void SetToolForm(TfrmTransparent* Value);
    // The image point of a control point, through the scrolled coordinates.
    TPoint ControlToImage(int X, int Y) const;
    // Applies the Shift constraint to a pointer position.
    void ConstrainShift(int& X, int& Y) const;
    // Keeps watching Escape after a release, for gestures that span several clicks.
    void KeepDragTimer() { Timer.SetEnabled(true); }

    bool FIgnoreNextAfterPaint = false;
    bool FWasCanceled = false;
    bool FCanBeCanceled = true;
    bool FHasWidth = false;
    bool FHasAngle = false;
    bool FHasAnchor = false;
    bool FCheckShift = true;
    bool FChangesImage = false;
    THistoryType FHistoryType = htNone;
    bool FAllowDrop = true;
    QString FSectionName;
    QString FKeyName;
    int FCursor = 0;
    bool FSurpressCoordinateNotification = false;

private:
    QPointer<TfrmTransparent> Form;
    TTimer Timer;
};

// One group button of the tool palette: the family's current tool action shown on the
// button.
class TToolGroup {
public:
    explicit TToolGroup(TPngSpeedButtonCorner* Button) : FButton(Button) {}

    QAction* SelectedTool() const { return FSelectedTool; }
    // The action the button runs: its caption becomes the hint, the button is pressed
    // and shows the action's picture.
    void SetSelectedTool(QAction* Action);
    void RefreshImage();
    const TPngImageList* ImageList() const { return FImageList; }
    void SetImageList(const TPngImageList* List);
    // The hint becomes the selected action's caption, or its own hint.
    void RefreshHint();
    void ResetHint();
    TPngSpeedButtonCorner* Button() const { return FButton; }

private:
    QAction* FSelectedTool = nullptr;
    TPngSpeedButtonCorner* FButton;
    const TPngImageList* FImageList = nullptr;
};

} // namespace velto
