#pragma once

#include "Model/CommonTypes.h"
#include "Tools/Tool.h"

#include <optional>

namespace velto {

class TfrmToolPick;

// The colour under the pointer of a canvas: the rendered picture at image resolution,
// or, in quick-mask mode, the mask's grey (opaque black without a mask). None off the
// frame.
std::optional<uint32_t> ColorUnderPointer(const TTool& Tool, const TPoint& Scrolled, const TPoint& Image);

// What both pickers share: the panel shows the colour under the pointer while it moves
// over a canvas and at a press, and nothing once the pointer left.
class TToolPickBase : public TTool {
    Q_OBJECT
public:
    TToolPickBase();

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;

    TfrmToolPick* Panel() const;
    // Whether the panel shows a colour of the frame.
    bool HasColor() const { return FHasColor; }

private:
    void ShowColor();

    bool FHasColor = false;
};

// Shows the colour under the pointer and makes it the selected drawing colour on a left
// click, the background colour on any other; Shift with the click goes back to the
// previous tool. A click beside the frame picks nothing.
class TToolPick : public TToolPickBase {
    Q_OBJECT
public:
    TToolPick();

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
};

// The picker a colour dialog starts: a left click hands the colour under it back to that
// dialog, which brings the previous tool back. Other buttons do nothing.
class TToolPickForForm : public TToolPickBase {
    Q_OBJECT
public:
    TToolPickForForm();

    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;

    TPickerForm PickerForm() const { return FPickerForm; }
    void SetPickerForm(TPickerForm Value) { FPickerForm = Value; }

private:
    TPickerForm FPickerForm = pfTransparentColor;
};

} // namespace velto
