#pragma once

#include "Tools/Tool.h"

#include <QObject>

#include <array>
#include <cstdint>

namespace velto {

class TGPGraphics;
class TSelection;
class TfrmToolMovePix;

enum TDragDirection { ddNone = -1, ddNW = 0, ddN, ddNE, ddSW, ddS, ddSE, ddW, ddE };
enum TMoveDirection { mdLeft, mdRight, mdUp, mdDown };
enum TSelectionAlignment { saLeft, saRight, saTop, saBottom, saCenterVert, saCenterHoriz, saCenter };

// A square handle around a point: the point itself and Radius pixels each way.
class TDragPoint {
public:
    uint8_t Radius() const { return FRadius; }
    void SetRadius(uint8_t Value) { FRadius = Value; }
    bool Contains(const TPoint& P) const;

    TPoint pt;

private:
    uint8_t FRadius = 4;
};

// The rectangle a handle drag gives a floating selection of rectangle Old, with Drag the
// pointer's move in frame pixels. Shift keeps a corner drag to Old's aspect ratio; the
// sides follow the plain move. No side becomes smaller than one pixel.
TGPRect ResizeRect(TDragDirection Handle, const TGPRect& Old, const TGPRect& Current, const TPoint& Drag, bool Shift);
// The eight handle points of a rectangle's corners and side midpoints, by TDragDirection;
// Right and Bottom are exclusive.
std::array<TPoint, 8> HandlePositions(const TPoint& LeftTop, const TPoint& RightBottom);
// The rectangle moved to an edge or the middle of a Width x Height frame.
TGPRect AlignRect(const TGPRect& Rect, TSelectionAlignment Alignment, int Width, int Height);
// The rectangle turned a quarter about its own centre.
TGPRect TurnRect(const TGPRect& Rect);
// The resize cursor of a handle; the tool's own for none.
int HandleCursor(TDragDirection Handle, int ToolCursor);

// Moves, resizes, flips, turns and aligns the selected pixels of the frame. The first
// operation lifts them into a floating selection (Alt copies instead of cutting) and
// records one step for that floating selection; the handles resize it, Shift+arrow
// nudges it, a right click drops it and a drag out of the window carries it elsewhere.
class TToolMovePix : public TTool, public IMoveTransforms {
    Q_OBJECT
public:
    TToolMovePix();
    ~TToolMovePix() override;

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Cancel() override;
    void Deactivate() override;
    bool IsMovePixTool() const override { return true; }
    void SetDragCanceled(bool Value) override { DragCanceled = Value; }
    // Binds the tool to the selected window again.
    void Reset() override { WindowSelected(); }

    void FitToScreen();
    void OriginalSize();
    void FlipHorizontal() override;
    void FlipVertical() override;
    void Rotate180() override;
    void RotateLeft() override;
    void RotateRight() override;
    void Rotate(int Angle, bool Left) override;
    void Align(TSelectionAlignment Alignment);
    void MoveOnePixel(TMoveDirection Direction);

    void WindowSelected();
    void PaintFinished(TGPGraphics& Canvas);
    TfrmToolMovePix* Panel() const;

    TPoint StartPos;
    TGPRect FRect;
    TGPRect OldRect;
    std::array<TDragPoint, 8> Points;
    TDragDirection DraggedPoint = ddNone;
    bool AddToHist = false;
    bool DragCanceled = false;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Lifts the selected pixels into a floating selection when there is none; Alt copies.
    void PrepareSelection(bool Alt);
    void UpdateMask();
    void AddToHistIfNeeded();
    void RectToStatus();
    void RefreshPointsPos();
    void SetCursor(const TPoint& Point);
    // Turns or flips the floating pixels and their mask; a quarter turn swaps the sides.
    void RotateFlip(TRotateFlipType Type, bool Turns);
    // The end of every transform: the mask follows, the window shows it, and the step of
    // a new floating selection is recorded.
    void FinishTransform();
    // Starts carrying the floating pixels out of the window once the pointer has left
    // the canvas; true when the drag runs.
    bool StartDragOut(int X, int Y);
    // The end of a press: a right click drops the floating pixels, a left release puts
    // the mask where they are.
    void EndGesture(Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    TSelection* Selection() const;
    bool ShowsHandles() const;

    int FShownCursor = 0;
    bool FFilterInstalled = false;
};

} // namespace velto
