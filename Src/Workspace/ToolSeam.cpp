/*
 * Maps between the drawing tools' conventions and Qt's: a cursor number becomes a Qt cursor shape,
 * and Qt's modifier and button masks become one TShiftState. Neither function keeps any state.
 */
#include "Workspace/ToolSeam.h"

namespace velto {

QCursor ScreenCursor(int Number)
{
    switch (Number) {
    case -1:
        return Qt::BlankCursor;
    case -3:
        return Qt::CrossCursor;
    case -4:
        return Qt::IBeamCursor;
    case -6:
        return Qt::SizeBDiagCursor;
    case -7:
        return Qt::SizeVerCursor;
    case -8:
        return Qt::SizeFDiagCursor;
    case -9:
        return Qt::SizeHorCursor;
    case -10:
        return Qt::UpArrowCursor;
    case -11:
        return Qt::WaitCursor;
    case -12:
        return Qt::DragMoveCursor;
    case -13:
    case -18:
        return Qt::ForbiddenCursor;
    case -14:
        return Qt::SplitHCursor;
    case -15:
        return Qt::SplitVCursor;
    case -16:
        return Qt::DragCopyCursor;
    case -17:
    case -19:
        return Qt::BusyCursor;
    case -20:
        return Qt::WhatsThisCursor;
    case -21:
        return Qt::PointingHandCursor;
    case -22:
        return Qt::SizeAllCursor;
    // Numbers without a case of their own end here: 0 and -2, which mean the arrow, but also -5
    // and every positive number.
    default:
        return Qt::ArrowCursor;
    }
}

// Qt's two masks do not carry a double click, so the caller has to pass it. Ctrl held with the
// left button gives 0x4 | 0x8 = 0xC.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool doubleClick)
{
    TShiftState state;
    state.setFlag(TShiftFlag::ssShift, modifiers.testFlag(Qt::ShiftModifier));
    state.setFlag(TShiftFlag::ssAlt, modifiers.testFlag(Qt::AltModifier));
    state.setFlag(TShiftFlag::ssCtrl, modifiers.testFlag(Qt::ControlModifier));
    state.setFlag(TShiftFlag::ssLeft, buttons.testFlag(Qt::LeftButton));
    state.setFlag(TShiftFlag::ssRight, buttons.testFlag(Qt::RightButton));
    state.setFlag(TShiftFlag::ssMiddle, buttons.testFlag(Qt::MiddleButton));
    state.setFlag(TShiftFlag::ssDouble, doubleClick);
    return state;
}

} // namespace velto
