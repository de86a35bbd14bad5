#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/GPGraphics.h"
#include "Platform/Geometry.h"
#include "Workspace/ControlEvents.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QScrollBar;

namespace velto {

// Side of one checker square in pixels.
enum TCheckSize : uint8_t { csSmall = 4, csMedium = 8, csLarge = 16 };

enum class TGridStyle { gsSolid, gsDashed, gsDots };

enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// Events are single handlers an owner sets, replaces or clears (assign nullptr). A
// handler may replace itself while it runs: the control calls a copy.
// Canvas is the graphics of the current paint pass, already clipped to the paint area.
using TCanvasNotifyEvent = std::function<void(QObject* Sender, TGPGraphics& Canvas)>;
// X and Y in the control's client coordinates.
using TMouseEvent =
    std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TMouseMoveEvent =
    std::function<void(QObject* Sender, Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y)>;
// Source is the control the drag started in; the result says whether a drop is accepted.
using TDragOverEvent = std::function<bool(QObject* Sender, QObject* Source, int X, int Y, TDragState State)>;
using TDragDropEvent = std::function<void(QObject* Sender, QObject* Source, int X, int Y)>;

// A control that owns a 32-bpp ARGB back buffer (Bitmap) with a graphics object over it
// (Canvas), paints a checkerboard behind transparent pixels and lets owners draw
// overlays in three paint events.
//
// The control keeps its last composed frame. A paint pass composes into that frame
// within ClipRect and the paint event shows it; an expose shows the frame as last
// composed (composed afresh after a size change). So a pass over part of the control
// leaves the rest as last shown.
class TGDIImage : public QWidget {
    Q_OBJECT
public:
    explicit TGDIImage(QWidget* parent = nullptr);
    ~TGDIImage() override;

    // Makes sure a back buffer exists (of the control's size while AutoResizeBitmap is on).
    virtual void AllocateCanvas();
    virtual void DeAllocateCanvas();
    // Called after the back buffer was re-created.
    virtual void CanvasResized() {}
    // Called when the class-wide checker settings reached the control.
    virtual void CheckerChanged() {}
    // Paints the background of a paint pass: the checkerboard over the client area.
    virtual void Clear(TGPGraphics& Canvas);

    // Repaints only Rect (client coordinates).
    void Flush(const TGPRect& Rect);
    // Runs the paint pass within ClipRect and shows it; nothing while AllowRepaint is off.
    void Repaint();
    // Fills (0, 0, Width, Height) with the checkerboard, or the client area when either
    // is 0. The pattern moves with the image offsets.
    void RenderChecked(TGPGraphics& Canvas, float Width, float Height) const;
    // Replaces the back buffer with a transparent one; a side of 0 or less leaves none.
    void ResizeBitmap(int Width, int Height);
    void ResetClipRect();
    void SetChecker(uint32_t Color1, uint32_t Color2, TCheckSize Size);
    static void SetCheckerAll(uint32_t Color1, uint32_t Color2, TCheckSize Size);

    // Defaults of controls created from now on.
    static uint32_t DefCheckColor1() { return FDefCheckColor1; }
    static uint32_t DefCheckColor2() { return FDefCheckColor2; }
    static TCheckSize DefCheckSize() { return FDefCheckSize; }

    // None before the first paint, ResizeBitmap or AllocateCanvas.
    TGPGraphics* GetCanvas() const { return FCanvas.get(); }
    TGPBitmap* GetBitmap() const { return FBitmap.get(); }
    // The frame the paint event shows.
    const TGPBitmap& ComposedFrame() const { return FFrame; }
    const TGPBitmap* GetChecker() const { return FChecker.get(); }

    uint32_t CheckColor1ARGB() const { return FCheckColor1; }
    uint32_t CheckColor2ARGB() const { return FCheckColor2; }
    void SetCheckColor1ARGB(uint32_t Value);
    void SetCheckColor2ARGB(uint32_t Value);
    // The colours as $00BBGGRR; writing stores them opaque.
    uint32_t CheckColor1() const;
    uint32_t CheckColor2() const;
    void SetCheckColor1(uint32_t Value);
    void SetCheckColor2(uint32_t Value);
    TCheckSize CheckSize() const { return FCheckSize; }
    void SetCheckSize(TCheckSize Value);

    bool GetAllowRepaint() const { return FAllowRepaint; }
    void SetAllowRepaint(bool Value);
    bool GetAutoChangeChecker() const { return FAutoChangeChecker; }
    void SetAutoChangeChecker(bool Value) { FAutoChangeChecker = Value; }
    bool GetAutoResizeBitmap() const { return FAutoResizeBitmap; }
    void SetAutoResizeBitmap(bool Value) { FAutoResizeBitmap = Value; }
    int GetImageOffsetX() const { return FOffsetX; }
    int GetImageOffsetY() const { return FOffsetY; }
    void SetOffsetX(int Value);
    void SetOffsetY(int Value);
    TGPRect GetClipRect() const { return ClipRect; }

    TNotifyEvent OnCanvasResized;
    TCanvasNotifyEvent OnBeforePaintFinished;
    TCanvasNotifyEvent OnPaintFinished;
    TCanvasNotifyEvent OnPaintAdditional;
    TNotifyEvent OnCheckerChanged;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    // A drag of our own (InProcessDrag.h) over or onto the control; without an
    // OnDragOver handler drops are refused.
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;

protected:
    // Draws the picture of one pass; Canvas is clipped to ClipRect.
    virtual void PaintWindow(TGPGraphics& Canvas);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    std::unique_ptr<TGPBitmap> FBitmap;
    std::unique_ptr<TGPGraphics> FCanvas;
    std::unique_ptr<TGPBitmap> FChecker;
    uint32_t FCheckColor2;
    uint32_t FCheckColor1;
    TCheckSize FCheckSize;
    bool FAutoResizeBitmap = true;
    TGPRect ClipRect;
    int FOffsetX = 0;
    int FOffsetY = 0;
    bool FAllowRepaint = true;
    bool FAutoChangeChecker = true;

private:
    void CreateChecker();
    // Composes within ClipRect, or everything when the frame had to be re-created.
    void Compose();

    TGPBitmap FFrame;
    bool FFrameStale = true;
    bool FButtonDown = false;
    bool FComposing = false;
    uint64_t FSerial = 0;

    static uint32_t FDefCheckColor1;
    static uint32_t FDefCheckColor2;
    static TCheckSize FDefCheckSize;
};

// The pixel grid and helper lines laid over a zoomed image, drawn from one cached tile.
class TGrid {
public:
    TGrid() = default;

    // X and Y are the image offsets, Width and Height the control's size.
    void Draw(TGPGraphics& Canvas, int X, int Y, int Zoom, int Width, int Height);

    bool GetShow() const { return FShow; }
    void SetShow(bool Value);
    uint32_t GetColor() const { return FColor; }
    // An opaque colour is stored with alpha 244, so the picture stays visible under it.
    void SetColor(uint32_t Value);
    bool GetShowHelper() const { return FShowHelper; }
    void SetShowHelper(bool Value);
    uint32_t GetHelperColor() const { return FHelperColor; }
    void SetStrongColor(uint32_t Value);
    int GetHelperStep() const { return FHelperStep; }
    // A step below 1 is stored as 1.
    void SetStrongStep(int Value);
    TGridStyle GetStyle() const { return FStyle; }
    void SetStyle(TGridStyle Value);

    const TGPBitmap* GetTile() const { return Grid.get(); }
    int GetLastZoom() const { return LastZoom; }

private:
    void RecreateGrid(double Scale);
    void RebuildIfDrawn();
    void DrawHelperLines(TGPGraphics& Canvas, int X, int Y, double Scale, int Width, int Height) const;

    TGridStyle FStyle = TGridStyle::gsDashed;
    bool FShow = false;
    std::unique_ptr<TGPBitmap> Grid;
    int LastZoom = 0;
    bool FShowHelper = false;
    uint32_t FHelperColor = 0x80000000u;
    uint32_t FColor = 0x40800000u;
    int FHelperStep = 8;
};

// A TGDIImage that shows its bitmap at a zoom percentage with hard pixel edges, with
// an optional pixel grid over it.
class TGDIZoomImage : public TGDIImage {
    Q_OBJECT
public:
    explicit TGDIZoomImage(QWidget* parent = nullptr);

    int GetZoom() const { return FZoom; }
    // 0 or less becomes 1; above 100 it is cut down to a whole multiple of 100.
    void SetZoom(int Value);
    // Bitmap size times Zoom div 100; 0 without a bitmap.
    int GetZoomedWidth() const;
    int GetZoomedHeight() const;
    // Replaces the back buffer, only while AutoResizeBitmap is off.
    void ResizeCanvas(int Width, int Height);
    TGrid& Grid() { return FGrid; }
    bool GetOnlyPaintAdditional() const { return FOnlyPaintAdditional; }
    void SetOnlyPaintAdditional(bool Value) { FOnlyPaintAdditional = Value; }

    TNotifyEvent OnZoomed;

protected:
    void PaintWindow(TGPGraphics& Canvas) override;

private:
    int FZoom = 100;
    TGrid FGrid;
    bool FOnlyPaintAdditional = false;
};

// A panel with two scroll bars around a TGDIZoomImage: it centres an image that fits,
// scrolls one that does not, and fits the image to the visible area. The panel lays
// out its own parts: the centre container with the image, the vertical bar on the
// right, and along the bottom a container with the horizontal bar and the corner.
class TGDIAdvancedImage : public QWidget {
    Q_OBJECT
public:
    explicit TGDIAdvancedImage(QWidget* parent = nullptr);

    TGDIZoomImage* Image() const { return FImage; }
    QScrollBar* VertScroll() const { return VertScrollBar; }
    QScrollBar* HorizScroll() const { return HorzScrollBar; }
    QWidget* GetCenterCont() const { return CenterCont; }
    QWidget* GetBottomCont() const { return BottomCont; }
    QWidget* GetCorner() const { return Corner; }

    void ResizeCanvas(int Width, int Height);
    void SetZoomFit();
    void SetZoomOriginal();
    // The zoom that fits W x H into the visible area; a side of 0 or less counts as 1.
    int GetZoomFit(int W, int H) const;
    void RefreshSize();
    void RefreshScrollbars();

    QMenu* GetPopup() const { return FPopup; }
    void SetPopup(QMenu* Value) { FPopup = Value; }

    TNotifyEvent OnScrolled;
    TNotifyEvent OnBorderClicked;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayoutParts();
    void ImageResized();
    void VertScrolled(int Position);
    void HorizScrolled(int Position);

    TGDIZoomImage* FImage;
    QScrollBar* VertScrollBar;
    QScrollBar* HorzScrollBar;
    QWidget* BottomCont;
    QWidget* CenterCont;
    QWidget* Corner;
    QMenu* FPopup = nullptr;
};

} // namespace velto
