#pragma once

#include "Model/Selection.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "ToolsFixture.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/HistoryManager.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPoint>
#include <QScrollBar>

#include <memory>
#include <string>

namespace velto::test {

// A document window on a frame at a zoom and scroll position, with the points of the
// zoom image at the centre of a pixel's zoomed square.
class CanvasAt {
public:
    CanvasAt(ToolsFixture& Fixture, const TGPBitmap& Frame, int Zoom, QPoint Scroll = {})
    {
        auto document = std::make_unique<TVTIcon>();
        document->AddNewImage(Frame.GetWidth(), Frame.GetHeight(), bc32Bits);
        document->Selected()->FBitmap = Frame.Clone();
        Window = Fixture.Open(std::move(document));
        Window->SetAutoZoom(false);
        if (QMdiSubWindow* sub = Window->SubWindow())
            sub->showNormal(), sub->resize(320, 280);
        QCoreApplication::processEvents();
        Window->Zoom().SetZoom(Zoom);
        Window->imgCanvas->HorizScroll()->setValue(Scroll.x());
        Window->imgCanvas->VertScroll()->setValue(Scroll.y());
    }

    QWidget* Image() const { return Window->imgCanvas->Image(); }
    int Zoom() const { return Window->imgCanvas->Image()->GetZoom(); }
    QPoint Scroll() const
    {
        return {Window->imgCanvas->HorizScroll()->value(), Window->imgCanvas->VertScroll()->value()};
    }
    // The control point at the centre of the pixel's zoomed square.
    QPoint At(int X, int Y) const
    {
        const int zoom = Zoom();
        const int half = std::max(1, zoom / 100) / 2;
        return QPoint(int(int64_t(X) * zoom / 100) + half, int(int64_t(Y) * zoom / 100) + half) - Scroll();
    }
    TSelection& Selection() const { return *Window->GetImage()->FSelection; }
    TGPBitmap& Frame() const { return Window->GetImage()->Selected()->FBitmap; }

    TfrmCanvas* Window = nullptr;
};

// The mask as text: '#' selected fully, '+' partly, '.' not; "none" without a mask.
inline std::string MaskText(const TSelection& Selection)
{
    if (!Selection.HasMask())
        return "none";
    std::string text;
    for (int y = 0; y < Selection.FMask.GetHeight(); ++y) {
        for (int x = 0; x < Selection.FMask.GetWidth(); ++x) {
            const int red = int((Selection.FMask.GetPixel(x, y) >> 16) & 0xFF);
            text += red == 255 ? '#' : red == 0 ? '.' : '+';
        }
        text += '\n';
    }
    return text;
}

// The mask text of a W x H frame with the rectangle's pixels selected.
inline std::string RectText(int W, int H, int Left, int Top, int Right, int Bottom)
{
    std::string text;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x)
            text += x >= Left && x <= Right && y >= Top && y <= Bottom ? '#' : '.';
        text += '\n';
    }
    return text;
}

inline int Steps()
{
    return HistoryMngr->GetCount();
}

inline QString LastStepKey()
{
    return HistoryMngr->Steps().empty() ? QString() : HistoryMngr->Steps().back().Key;
}

} // namespace velto::test
