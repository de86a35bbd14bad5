/*
 * Lets document windows run in a benchmark without the full main window, and fills bitmaps with
 * repeatable test pictures. Code under test reaches the form and its QMdiArea through IMainWindow;
 * the other overrides give fixed answers or do nothing. PaintPhoto depends on nothing but its
 * arguments, so equal seeds and sizes give equal pixels.
 */
#pragma once

#include "Platform/GPBitmap.h"
#include "Workspace/MainWindowSeam.h"

#include <QMainWindow>
#include <QMdiArea>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace velto {

// A main window for benchmarks of the document windows: an offscreen form whose work
// space holds them, answering every other question of the main window with nothing.
class BenchMainWindow : public IMainWindow {
public:
    // FForm is declared before FArea, so it exists when the area takes it as parent. The form owns
    // the area and deletes it; FArea is a plain pointer.
    BenchMainWindow() : FArea(new QMdiArea(&FForm))
    {
        FForm.setCentralWidget(FArea);
        FForm.resize(1400, 900);
        FForm.show();
    }
    QWidget* Form() const override { return const_cast<QMainWindow*>(&FForm); }
    void ExecuteAction(const QString&) override {}
    void SetCaption(const QString&) override {}
    QMdiArea* WorkSpace() const override { return FArea; }
    QWidget* ToolProperties() const override { return nullptr; }
    bool WorkSpaceDragOver(QObject*, Qt::KeyboardModifiers) override { return false; }
    void WorkSpaceDragDrop(QObject*, Qt::KeyboardModifiers) override {}
    std::vector<IDockSite*> DockSites() const override { return {}; }
    void SetVisible(bool) override {}
    QRect DesktopBounds() const override { return {0, 0, 1920, 1080}; }
    bool IsOnlyInstance() const override { return true; }
    void ShowPreferences(const QString&) override {}
    bool HistogramVisible() const override { return true; }

private:
    QMainWindow FForm;
    QMdiArea* FArea;
};

// Smooth gradients with fine noise, like a photograph; partly transparent when asked.
inline void PaintPhoto(TGPBitmap& bitmap, uint32_t seed, bool transparent)
{
    TBitmapWriteView view = bitmap.WriteView();
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < view.Height(); ++y) {
        uint32_t* row = view.Row(y);
        for (int x = 0; x < view.Width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so the noise runs from -8 to 7. Red can start as low
            // as 7 and reach -1, which unclamped would spill into the other channels.
            const int noise = int(state >> 28) - 8;
            const int r = std::clamp(int(127 + 120 * std::sin((x + seed) * 0.013)) + noise, 0, 255);
            const int g = std::clamp(int(127 + 120 * std::cos((y + seed) * 0.017)) + noise, 0, 255);
            const int b = std::clamp((x + y) * 255 / (view.Width() + view.Height()) + noise, 0, 255);
            // Alpha falls from left to right: at a width of 256, x = 0 gives 255 and x = 255 gives
            // 255 - 254 = 1.
            const int a = transparent ? std::clamp(int(255 - (x * 255 / std::max(1, view.Width()))), 0, 255) : 255;
            row[x] = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    }
}

} // namespace velto
