#pragma once

#include "Platform/Geometry.h"

#include <QString>

#include <array>

namespace velto {

// The scrolling canvas a zoom acts on: its zoom in percent (the control keeps its own
// rule: at least 1, above 100 whole hundreds), its scroll positions and client size,
// fitting, actual pixels and suspended repainting.
class IZoomView {
public:
    virtual ~IZoomView() = default;
    virtual int GetZoom() const = 0;
    virtual void SetZoom(int zoom) = 0;
    virtual int GetHorzPosition() const = 0;
    virtual int GetVertPosition() const = 0;
    virtual void SetHorzPosition(int position) = 0;
    virtual void SetVertPosition(int position) = 0;
    virtual int GetClientWidth() const = 0;
    virtual int GetClientHeight() const = 0;
    virtual void SetZoomFit() = 0;
    virtual void SetZoomOriginal() = 0;
    virtual void SetAllowRepaint(bool allow) = 0;
};

// Zoom logic shared by every zoomable view: the 25 steps, zooming by steps about a
// point, to a rectangle, to a typed value, fitting and actual pixels. Every operation
// does nothing when GetImage has no view; every change notifies the zoom-changed subject.
class TZoomBase {
public:
    static constexpr int MinZoom = 2;
    static constexpr int MaxZoom = 10000;
    static constexpr std::array<int, 25> ZoomSteps{2,   3,   4,   5,   6,   8,   12,  16,   25,   33,   50,   66,   100,
                                                   200, 300, 400, 500, 600, 700, 800, 1200, 1600, 3200, 6400, 10000};

    TZoomBase() = default;
    virtual ~TZoomBase() = default;
    TZoomBase(const TZoomBase&) = delete;
    TZoomBase& operator=(const TZoomBase&) = delete;

    virtual IZoomView* GetImage() const = 0;

    static int GetNextZoom(int zoom);
    static int GetPrevZoom(int zoom);
    // The number of a zoom text: everything from the first "%" on dropped, blanks
    // trimmed, the rest a decimal integer; 0 when it is none or does not fit 32 bits.
    static int GetZoom(const QString& text);
    // "100 %" below five digits, "10000%" from five on.
    static QString FormatZoom(int zoom);

    // One step in or out, the view point under the given client point brought to the
    // middle of the view; without a point about the middle of the view.
    void ZoomIn(const TPoint& point);
    void ZoomOut(const TPoint& point);
    void ZoomIn();
    void ZoomOut();
    // Zooms so that a rectangle in client coordinates fills the view, centred.
    void SetZoom(const TGPRectF& rect);
    // Clamped to 2..10000.
    void SetZoom(int zoom);
    // Applies a typed zoom of at least 1 and answers true; refuses anything else with
    // false. True without a view.
    bool SetZoom(const QString& text);
    // The current zoom as FormatZoom writes it; empty without a view.
    QString GetZoomStr() const;
    void ZoomFit();
    void ZoomOrig();

private:
    void ZoomAbout(const TPoint& point, int zoom);
};

// The zoom of the current document window's canvas; with no current window every
// operation does nothing.
class TZoom : public TZoomBase {
public:
    IZoomView* GetImage() const override;
};

} // namespace velto
