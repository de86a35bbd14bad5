#pragma once

#include "Model/CommonTypes.h"

#include <QCursor>
#include <QFlags>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace velto {

class TfrmCanvas;

enum class TShiftFlag : uint32_t {
    ssShift = 0x1,
    ssAlt = 0x2,
    ssCtrl = 0x4,
    ssLeft = 0x8,
    ssRight = 0x10,
    ssMiddle = 0x20,
    // The press is the second of a double click.
    ssDouble = 0x40,
};
Q_DECLARE_FLAGS(TShiftState, TShiftFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

// The screen cursor of a tool's cursor number. The system cursors are 0 (default) and
// below: -2 arrow, -3 cross, -4 text beam, -6 to -9 the sizing arrows, -10 up arrow,
// -11 hourglass, -12 drag, -13 and -18 no-drop, -14 and -15 splitters, -16 several items,
// -17 and -19 busy, -20 help, -21 hand, -22 move; -1 hides the pointer. Any other number
// is the default cursor.
QCursor ScreenCursor(int Number);

// The keys and buttons of a mouse event, as a tool reads them.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool doubleClick = false);

// The active drawing tool as the document windows drive it. X and Y are client
// coordinates of the canvas's zoom image.
class ITool {
public:
    virtual ~ITool() = default;
    virtual void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) = 0;
    virtual void MouseMove(TShiftState Shift, int X, int Y) = 0;
    virtual void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) = 0;
    // Ends a running gesture without result.
    virtual void Cancel() = 0;
    virtual void DblClicked() = 0;
    virtual void MouseEnter() = 0;
    virtual void MouseLeave() = 0;
    // The window under the pointer, none when it left.
    virtual void SetWindow(TfrmCanvas* Value) = 0;
    // Reduces the frame to its depth and records the gesture's undo step.
    virtual void AfterPaint() = 0;
    // The screen cursor number a new window's canvas gets.
    virtual int Cursor() const = 0;
    virtual bool HasAnchor() const = 0;
    virtual bool HasWidth() const = 0;
    virtual bool HasAngle() const = 0;
    // The move-pixels tool; its drag-cancelled mark is set around the Cancel of a canvas
    // drag that ended on no target, and Reset re-binds it to the current window.
    virtual bool IsMovePixTool() const = 0;
    virtual void SetDragCanceled(bool Value) = 0;
    virtual void Reset() = 0;
};

// The move tool's transforms of the selected pixels, each lifting the selection first and
// recording its own undo step. Commands reach them through the active tool once the
// move tool is current.
class IMoveTransforms {
public:
    virtual ~IMoveTransforms() = default;
    virtual void FlipHorizontal() = 0;
    virtual void FlipVertical() = 0;
    virtual void Rotate180() = 0;
    virtual void RotateLeft() = 0;
    virtual void RotateRight() = 0;
    // Angle in degrees, to the left (counter-clockwise) when Left.
    virtual void Rotate(int Angle, bool Left) = 0;
};

// The tool manager as the workspace reaches it.
class IToolManager {
public:
    virtual ~IToolManager() = default;
    // Asked afresh at every call: a tool may replace itself inside its own handler.
    virtual ITool* Tool() const = 0;
    // Palette quick-mask button and grey mode from the current window's mode.
    virtual void CheckQuickMask() = 0;
    virtual void SetQuickMask(bool QuickMask) = 0;
    virtual void UnselectQuickMask() = 0;
    virtual void SelectMovePixTool() = 0;
    // Back to the palette tool that was current before a picker or the hot-spot tool;
    // the release in progress records no step.
    virtual void SelectPreviousTool() = 0;
    // The colour picker that hands its colour to the dialog named.
    virtual void SelectColorPickerForForms(TPickerForm PickerForm) = 0;
    // The tool unit forgets a closing window: the last-entered and the active window.
    virtual void WindowClosed(TfrmCanvas* Window) = 0;
    // The palette's actions: names ("actBrush"), their image indexes and the images.
    virtual QStringList ActionNames() const = 0;
    virtual int ActionImageIndex(const QString& Name) const = 0;
    virtual QIcon ActionImage(int Index) const = 0;
};

} // namespace velto
