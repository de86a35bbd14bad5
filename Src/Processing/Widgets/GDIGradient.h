#pragma once

#include "Processing/Gradient.h"
#include "Workspace/ControlEvents.h"
#include "Workspace/GDIImage.h"

#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace velto {

// A marker of 11 x 15 pixels that points up at its place on a bar: filled with its
// colour, or white with two small squares for a foreground or background stop.
class TGDIThumb : public TGDIImage {
    Q_OBJECT
public:
    static constexpr int ThumbWidth = 11;
    static constexpr int ThumbHeight = 15;

    explicit TGDIThumb(QWidget* parent = nullptr);

    uint32_t GetColor() const { return FColor; }
    void SetColor(uint32_t Value);
    bool GetIsSelected() const { return FIsSelected; }
    void SetIsSelected(bool Value);
    Gradient::TColorType GetColorType() const { return FColorType; }
    void SetColorType(Gradient::TColorType Value);
    // The outline of a selected marker as $00BBGGRR.
    uint32_t GetSelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(uint32_t Value);
    // In percent of the bar, 0 to 100.
    double GetPosition() const { return FPosition; }
    void SetPosition(double Value) { FPosition = Value; }

    // Draws the marker into the back buffer and shows it.
    void DrawThumb();
    void CanvasResized() override;

private:
    uint32_t FSelectedColor = 0;
    uint32_t FColor = 0xFFFFFFFFu;
    bool FIsSelected = false;
    double FPosition = 0;
    Gradient::TColorType FColorType = ctCustom;
};

// Edits the stops of a gradient: a preview bar with one marker per stop beneath it. A
// press in the band below the bar adds a stop in the bar's colour there and drags it at
// once; a marker is selected by a press and dragged along the bar; dragging it more
// than 10 pixels above or below, or more than 20 pixels past an end, hides it while
// more than two stops exist, and releasing it hidden deletes it. At most MaxStops
// stops.
//
// A marker's left edge in control coordinates is the bar coordinate of its stop, so
// its centre stands over that point of the bar; position = left x 100 / (bar width - 1).
// The control takes every press itself (the markers let the mouse through), so the
// marker being dragged keeps the pointer for as long as the button is held.
class TGDIGradient : public QWidget {
    Q_OBJECT
public:
    static constexpr int BarLeft = 5;
    static constexpr int BarTop = 2;
    static constexpr int BarHeight = 26;
    static constexpr int ThumbTop = 30;

    explicit TGDIGradient(QWidget* parent = nullptr);
    ~TGDIGradient() override;

    // The markers of Grad's stops at their positions taken to whole percent, the first
    // one selected.
    void InitFromGradient(const TGradient& Grad);
    // Grad's stops become the markers', in order; its name stays.
    void GetGradient(TGradient& Grad) const;
    // A marker that is neither sorted in nor selected.
    TGDIThumb* AddThumb(int Left, uint32_t Color, Gradient::TColorType ColorType);
    // Removes the first selected marker when CanDelete and selects the first one.
    void DeleteThumb();
    bool CanDelete() const { return int(Thumbs.size()) > 2; }
    void UnselectAll();

    // Of the first selected marker: 0, ctCustom and 0 when none is selected.
    uint32_t GetColor() const;
    Gradient::TColorType GetColorType() const;
    double GetPosition() const;
    // Every selected marker.
    void SetColor(uint32_t Value);
    // The first selected marker.
    void SetColorType(Gradient::TColorType Value);
    // Percent; ignored above 100. Raises no event.
    void SetPosition(double Value);
    void RefreshGradient(bool Repaint);

    int ThumbCount() const { return int(Thumbs.size()); }
    TGDIThumb* Thumb(int Index) const;
    TGDIImage* Bar() const { return FBar; }
    int BarWidth() const;
    // The marker being dragged, none between drags.
    TGDIThumb* DraggedThumb() const { return FDragged; }

    TNotifyEvent OnThumbSelected;
    TNotifyEvent OnThumbMoved;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SortThumbs();
    TGDIThumb* ThumbAt(const QPoint& Point) const;
    TGDIThumb* FirstSelected() const;
    void ThumbMouseDown(TGDIThumb* Thumb, const QPoint& GlobalPos);
    // Y in the marker's own coordinates.
    void ThumbMouseMove(TGDIThumb* Thumb, const QPoint& GlobalPos, int Y);
    void ThumbMouseUp(TGDIThumb* Thumb);
    void PlaceThumb(TGDIThumb* Thumb, int Left);

    std::vector<TGDIThumb*> Thumbs;
    TGDIImage* FBar;
    TGDIThumb* FDragged = nullptr;
    QPoint OldPt;
    int Buffer = 0;
};

// A bar of two markers for a range of levels: a black one for the low end and a white
// one for the high end, each dragged along the bar and never onto the other. A
// marker's left edge is its value: at the default width of 266 the left edges 0..255
// are the levels 0..255. The markers' positions hold left x 100 / (width - 11), 0 on a
// bar no wider than a marker.
class TGDITwoThumbsSilder : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultWidth = 266;

    explicit TGDITwoThumbsSilder(QWidget* parent = nullptr);
    ~TGDITwoThumbsSilder() override;

    // A marker of that colour at that left edge, appended to the markers.
    TGDIThumb* AddThumb(int Left, uint32_t Color);
    // The highest left edge a marker can take.
    int MaxLeft() const { return std::max(0, width() - TGDIThumb::ThumbWidth); }
    // The marker being dragged, none between drags.
    TGDIThumb* DraggedThumb() const { return FDragged; }
    // Puts a marker's left edge there, unchecked, and keeps its position in step.
    void PlaceThumb(TGDIThumb* Thumb, int Left);

    std::vector<TGDIThumb*> Thumbs;
    TGDIThumb* Thumb1 = nullptr;
    TGDIThumb* Thumb2 = nullptr;

    TNotifyEvent OnThumbSelected;
    TNotifyEvent OnThumbMoved;

protected:
    // Runs after an outer marker moved.
    virtual void ThumbMoved() {}
    // The left edges Thumb may take while dragged; none when it cannot move.
    virtual bool DragRange(const TGDIThumb* Thumb, int& Low, int& High) const;
    // After Thumb moved by a drag.
    virtual void ThumbDragged(TGDIThumb* Thumb);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TGDIThumb* ThumbAt(const QPoint& Point) const;

    TGDIThumb* FDragged = nullptr;
    QPoint OldPt;
    int Buffer = 0;
};

// The range bar with a grey middle marker between the two ends, kept at Percent of the
// way from the low to the high marker when an end moves. With the ends side by side the
// middle marker sits on the low one and Percent stays.
class TGDIThreeThumbsSilder : public TGDITwoThumbsSilder {
    Q_OBJECT
public:
    explicit TGDIThreeThumbsSilder(QWidget* parent = nullptr);

    int Percent() const { return FPercent; }
    void SetPercent(int Value);
    void SetThumb1Pos(int Value);
    void SetThumb2Pos(int Value);

    TGDIThumb* ThumbMiddle = nullptr;

protected:
    void ThumbMoved() override;
    bool DragRange(const TGDIThumb* Thumb, int& Low, int& High) const override;
    void ThumbDragged(TGDIThumb* Thumb) override;

private:
    uint8_t FPercent = 50;
};

} // namespace velto
