#pragma once

#include "Platform/Geometry.h"
// The tool header needs the option panels' base complete.
#include "Services/Widgets/BaseForm.h"
#include "Tools/ToolMovePix.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace velto {

// How the Import dialog's view shows its picture: the picture's size, its size at the
// current zoom and the scroll positions. Control coordinates plus the scroll positions
// are zoomed-picture coordinates; a zoomed coordinate times the picture size divided by
// the zoomed size (truncated) is a picture coordinate, and back. A zoomed size below 1
// counts as 1, so a tiny picture at a small zoom divides by nothing.
struct TImportView {
    int PictureWidth = 1;
    int PictureHeight = 1;
    int ZoomedWidth = 1;
    int ZoomedHeight = 1;
    int ScrollX = 0;
    int ScrollY = 0;

    TPoint ControlToZoomed(const TPoint& P) const;
    TPoint ZoomedToPicture(const TPoint& P) const;
    TPoint ControlToPicture(const TPoint& P) const { return ZoomedToPicture(ControlToZoomed(P)); }
    TPoint PictureToControl(const TPoint& P) const;
};

// The rectangle's rules, on its X, Y, Width, Height form inside a picture of W x H.
// X and Y not below 0.
TGPRect NormalizeRectXY(TGPRect R);
// Pulled back left or up when its right or bottom edge passes the picture's.
TGPRect NormalizeRectXY2(TGPRect R, int W, int H);
// Inside the picture and at least 1 x 1.
TGPRect NormalizeRect(TGPRect R, int W, int H);
// The rectangle of size Rect moved from its place at the press, Origin, by Delta.
TGPRect MoveImportRect(const TPoint& Origin, const TGPRect& Rect, const TPoint& Delta, int W, int H);
// Handle Handle of Old dragged by Delta picture pixels: 0, 3 and 6 move the left edge,
// 0, 1 and 2 the top, 2, 5 and 7 the right, 3, 4 and 5 the bottom. A moved left or top
// edge stops one pixel before the opposite edge and at the picture's border.
TGPRect DragImportHandle(int Handle, const TGPRect& Old, const TPoint& Delta, int W, int H);
// The eight handle points of a rectangle given by its control-coordinate corners (right
// and bottom at X + Width, Y + Height): 0 top-left, 1 top-centre, 2 top-right,
// 3 bottom-left, 4 bottom-centre, 5 bottom-right, 6 middle-left, 7 middle-right.
std::array<TPoint, 8> ImportHandlePoints(int Left, int Top, int Right, int Bottom);
// The first handle whose square holds P; -1 for none.
int ImportHandleAt(const std::array<TDragPoint, 8>& Points, const TPoint& P);
// Left and top inclusive, right and bottom exclusive.
bool InImportRect(const TGPRect& R, const TPoint& P);

// A size of the fixed-size list ("64 x 64"): the number before " x" and the one after
// the "x"; none for a text that is not such a pair.
std::optional<TPoint> ParseSelSize(const QString& Text);
// The fixed rectangle at the top-left corner, cut to the picture.
std::optional<TGPRect> FixedImportRect(const QString& Text, int W, int H);

// "(X,Y)-(X+Width-1,Y+Height-1) " then the width label, the width, " ", the height
// label and the height.
QString ImportRectText(const TGPRect& R, const QString& WidthLabel, const QString& HeightLabel);
// The red, green and blue values of an ARGB colour behind their labels.
QString ImportColorText(uint32_t Color, const QString& RedLabel, const QString& GreenLabel, const QString& BlueLabel);

// The view's cursor for the pointer's place.
enum class TImportCursor { icDefault, icHand, icMove, icSizeNWSE, icSizeNS, icSizeNESW, icSizeWE };
// Ctrl shows the hand; else a handle (Custom mode only) its sizing cursor, inside the
// rectangle the move cursor, outside the default.
TImportCursor ImportCursorFor(bool Ctrl, bool Custom, int Handle, bool Inside);

} // namespace velto
