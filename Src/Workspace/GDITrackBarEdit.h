#pragma once

#include "Workspace/GDIImage.h"
#include "Workspace/NumericEdit.h"

#include <QWidget>

#include <memory>

namespace velto {

class TTimer;

// Paints the inner track of a track bar: Canvas is a (Width x Height) bitmap already
// filled with the control's checkerboard.
using TDrawNotifyEvent = std::function<void(QObject* Sender, TGPGraphics& Canvas, int Width, int Height)>;

// A horizontal slider drawn into its back buffer: a sunken groove, a zero mark when the
// range straddles 0, an optional owner-painted track and a 9-pixel thumb.
//
// With W the control's width and r = (W - 9) / (Max - Min), the thumb is centred at
// c = Round((Position - Min) x r) + 4 and spans c - 4 .. c + 4. Positions set before
// the first paint (or AllocateCanvas) are stored without a change event.
class TGDITrackBar : public TGDIImage {
    Q_OBJECT
public:
    explicit TGDITrackBar(QWidget* parent = nullptr);

    int GetPosition() const { return FPosition; }
    // Clamped into [Min, Max] (Min while Max <= Min); redraws and raises OnChange once
    // the control has been painted, and only for a real change.
    void SetPosition(int Value);
    int GetMin() const { return FMin; }
    int GetMax() const { return FMax; }
    // Stored unchecked; the position follows into the range. Neither redraws.
    void SetMin(int Value);
    void SetMax(int Value);
    uint32_t GetBGColor() const { return FBGColor; }
    // The ARGB colour the buffer is cleared with before drawing; stored only.
    void SetBGColor(uint32_t Value) { FBGColor = Value; }

    // The thumb's centre for the current position and size.
    int ThumbCenter() const;
    bool IsDragging() const { return FDrag; }
    bool IsOverThumb() const { return FOver; }

    // Draws the slider into the back buffer, when there is one.
    void DrawTrackBar();
    // DrawTrackBar, then repaint.
    void ForceRepaint();

    // The checker colours without rebuilding the tile; the next rebuild uses them.
    void SetRawCheckColor1(uint32_t Value) { FCheckColor1 = Value; }
    void SetRawCheckColor2(uint32_t Value) { FCheckColor2 = Value; }

    TNotifyEvent OnChange;
    TDrawNotifyEvent OnDraw;
    TNotifyEvent OnScrollStart;
    TNotifyEvent OnScrollEnd;

    void CanvasResized() override;
    void CheckerChanged() override;
    // The opaque button face instead of the checkerboard.
    void Clear(TGPGraphics& Canvas) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void HandleMove(int X);
    void DrawOwnerTrack(TGPGraphics& Canvas);
    void DrawThumb(TGPGraphics& Canvas, int Center, bool HalfTransparent);

    int FMax = 100;
    int FMin = 0;
    int FPosition = 0;
    bool FDrag = false;
    bool FOver = false;
    uint32_t FBGColor = 0;
};

// A track bar with a number box to its right, kept in step both ways. With
// ContinousUpdate every change raises OnChange at once; without it OnChange follows
// 500 ms after the last change, or at once when a drag ends.
class TGDITrackBarEdit : public QWidget {
    Q_OBJECT
public:
    explicit TGDITrackBarEdit(QWidget* parent = nullptr);
    ~TGDITrackBarEdit() override;

    TGDITrackBar* Track() const { return FTrack; }
    TNumericEdit* Edit() const { return FEdit; }

    int GetPosition() const { return FTrack->GetPosition(); }
    void SetPosition(int Value);
    int GetMin() const { return FTrack->GetMin(); }
    int GetMax() const { return FTrack->GetMax(); }
    // Accepted only while the range stays non-empty: Min below Max.
    void SetMin(int Value);
    void SetMax(int Value);
    int GetEditWidth() const;
    // Ignored unless Value > 0.
    void SetEditWidth(int Value);
    // Re-lays the parts after a resize: the box keeps its width at the right, the track
    // takes the rest less 3 pixels.
    void RefreshWidth();
    void ForceRepaint() { FTrack->ForceRepaint(); }
    uint32_t GetBGColor() const { return FTrack->GetBGColor(); }
    // The track's colour (ARGB) and the panel's; repaints nothing.
    void SetBGColor(uint32_t Value);
    bool GetContinousUpdate() const { return FContinousUpdate; }
    void SetContinousUpdate(bool Value);
    // The panel, the track and the box together.
    void SetEnabled(bool Value);
    // The delay timer, present only while ContinousUpdate is off.
    TTimer* DelayTimer() const { return FTimer.get(); }

    const TDrawNotifyEvent& GetOnDraw() const { return FTrack->OnDraw; }
    void SetOnDraw(TDrawNotifyEvent Value) { FTrack->OnDraw = std::move(Value); }
    // The track's events; setting OnScrollEnd replaces the pair's own end-of-drag flush.
    const TNotifyEvent& GetOnScrollStart() const { return FTrack->OnScrollStart; }
    void SetOnScrollStart(TNotifyEvent Value) { FTrack->OnScrollStart = std::move(Value); }
    const TNotifyEvent& GetOnScrollEnd() const { return FTrack->OnScrollEnd; }
    void SetOnScrollEnd(TNotifyEvent Value) { FTrack->OnScrollEnd = std::move(Value); }

    // The track's checker colours: as $00BBGGRR with a tile rebuild, or as raw ARGB
    // fields without one.
    uint32_t CheckColor1() const { return FTrack->CheckColor1(); }
    uint32_t CheckColor2() const { return FTrack->CheckColor2(); }
    void SetCheckColor1(uint32_t Value) { FTrack->SetCheckColor1(Value); }
    void SetCheckColor2(uint32_t Value) { FTrack->SetCheckColor2(Value); }
    uint32_t CheckColor1ARGB() const { return FTrack->CheckColor1ARGB(); }
    uint32_t CheckColor2ARGB() const { return FTrack->CheckColor2ARGB(); }
    void SetCheckColor1ARGB(uint32_t Value) { FTrack->SetRawCheckColor1(Value); }
    void SetCheckColor2ARGB(uint32_t Value) { FTrack->SetRawCheckColor2(Value); }

    TNotifyEvent OnChange;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void MyTrackChange();
    void MyEditChange();
    void MyTrackScrollEnd();
    void MyTimer();

    std::unique_ptr<TTimer> FTimer;
    TGDITrackBar* FTrack;
    TNumericEdit* FEdit;
    bool FContinousUpdate = false;
};

} // namespace velto
