#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/Geometry.h"
#include "Services/Core/Timer.h"
#include "Tools/Tool.h"
#include "Tools/WorkingBitmap.h"

#include <memory>
#include <optional>
#include <utility>

namespace velto {

class TGPGraphics;
class TfrmToolText;

// Places one line of text on the selected frame. A click places it at the clicked
// pixel, a drag anywhere moves it, and the panel edits text, font, size, style and
// angle live over the canvas with the text's box and a blinking caret. Apply, Enter in
// the text box, a double click or putting the tool away lays it into the frame (the
// selection mask in quick-mask mode) as one undo step; Cancel, Escape or a click into
// another document window discards it. While the tool lives, keys typed over the program
// (not into a text input) go into the panel's text box.
class TToolText : public TTool {
    Q_OBJECT
public:
    TToolText();
    ~TToolText() override;

    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override;
    void Cancel() override;
    void DblClicked() override;
    // Applies the placed text unless Escape discarded it last.
    void Deactivate() override;

    // Lays the placed text into the frame or the mask and records its step; nothing
    // without a placed text.
    void Apply();
    // Discards the placed text.
    void Canceled();
    // The panel changed what the text looks like.
    void Changed();

    TfrmToolText* Panel() const { return Frm; }
    bool IsPlaced() const { return bmp != nullptr; }
    const TGPBitmap* WorkingBitmap() const { return bmp.get(); }
    TGPPointF GetTextPos() const { return TextPos; }
    bool CaretShown() const { return FBlink; }
    // Draws the text into the working bitmap as the preview and the commit do.
    void DrawShape();
    // The canvas rectangle of the text's box, turned with the text (the box of the
    // rotated corners); empty without a placed text.
    TGPRect BoundingRectangle() const;
    // The caret's two ends on the canvas; none without a placed text.
    std::optional<std::pair<TPoint, TPoint>> CaretLine() const;
    // Places a text at a frame pixel of the selected window, as a click there does, for
    // callers that draw without the mouse (the benchmarks).
    bool Place(const TPoint& At);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Cleanup();
    void OnCursorTimer();
    void PaintFinished(TfrmCanvas& Window, TGPGraphics& Canvas);
    void Repaint();
    bool RedirectsKeys() const;
    // A frame point on the canvas: rounded, zoomed and scrolled.
    TPoint ToCanvas(const TGPPointF& Point) const;

    std::unique_ptr<TGPBitmap> bmp;
    TGPPointF TextPos;
    TGPPointF OrigPos;
    TGPPointF ClickPos;
    bool DblClick = false;
    int StartedWin = 0;
    TTimer CursorTimer;
    bool FBlink = false;
    bool FRedirecting = false;
    TCanvasPainter Painter;
    TfrmToolText* Frm;
};

} // namespace velto
