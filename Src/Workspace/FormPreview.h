#pragma once

#include "Model/ObserverBase.h"
#include "Platform/Geometry.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Timer.h"
#include "Services/Widgets/BaseForm.h"
#include "Workspace/PanelSeams.h"
#include "Workspace/ZoomBase.h"

#include <QPoint>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace velto {

class TfrmCanvas;
class TGDIImage;
class TGPBitmap;
class TGPGraphics;

// The Preview panel's options, section "FormPreview". Colours are ARGB; BoxColor is a
// $00BBGGRR colour.
class TFrmPreviewSetting : public TSetting {
public:
    TFrmPreviewSetting() : TSetting(QStringLiteral("FormPreview")) {}

    // The picture's background; transparent shows the checkerboard.
    TSettingProperty<uint32_t> BKColor{this, "BKColor", 0xFFFFFFFFu};
    TSettingProperty<bool> ShowBox{this, "ShowBox", true};
    TSettingProperty<int32_t> BoxColor{this, "BoxColor", 128};
    // The nine cells of the background strip, top to bottom: opaque greys 0 to 255.
    TSettingProperty<uint32_t> BKColor1{this, "BKColor1", 0xFF000000u};
    TSettingProperty<uint32_t> BKColor2{this, "BKColor2", 0xFF202020u};
    TSettingProperty<uint32_t> BKColor3{this, "BKColor3", 0xFF404040u};
    TSettingProperty<uint32_t> BKColor4{this, "BKColor4", 0xFF606060u};
    TSettingProperty<uint32_t> BKColor5{this, "BKColor5", 0xFF808080u};
    TSettingProperty<uint32_t> BKColor6{this, "BKColor6", 0xFFA0A0A0u};
    TSettingProperty<uint32_t> BKColor7{this, "BKColor7", 0xFFC0C0C0u};
    TSettingProperty<uint32_t> BKColor8{this, "BKColor8", 0xFFE0E0E0u};
    TSettingProperty<uint32_t> BKColor9{this, "BKColor9", 0xFFFFFFFFu};

    // Cell Index (1 to 9) of the strip.
    TSettingProperty<uint32_t>& Cell(int Index);
};

// The Preview panel: the current document window's canvas bitmap fitted into the
// picture, a view box over the part the window shows, a strip of background colours,
// and an animated cursor playing while the pointer rests on the picture. The main
// window's zoom commands act through its zoom object.
class TfrmPreview : public TfrmBaseDockable, public IObserver, public IPreviewPanel {
    Q_OBJECT
public:
    explicit TfrmPreview(QWidget* parent = nullptr);
    ~TfrmPreview() override;

    void FormCreate() override;
    void FormDestroy();

    // Redraws the picture.
    void DrawPreview();
    // Places and sizes the view box from the window's zoom and scroll position.
    void UpdateRect();
    // The main window's zoom commands; the window's selection outline is not drawn
    // while they run, except in quick-mask mode.
    void ZoomIn();
    void ZoomOut();
    void ActualPixel();
    void FitScreen();
    // The zoom a frame keeps, set without touching the selection outline.
    void ZoomPercent(int Percent);

    void UpdateObserver(TSubject* Subject) override;

    // IPreviewPanel
    void UpdateViewRect() override { UpdateRect(); }
    void RefreshPreview() override { DrawPreview(); }
    void StopAnimation() override;

    TFrmPreviewSetting& Setting() const { return *FSetting; }
    // Where the canvas bitmap was last drawn inside the picture.
    TGPRectF PrevRect() const { return FPrevRect; }
    // The view box in the picture's coordinates, and whether it shows.
    TGPRect BoxRect() const { return FBox; }
    bool BoxVisible() const { return FBoxVisible; }
    bool Animating() const { return tmrAnimate.GetEnabled(); }
    int AnimStep() const { return FAnimStep; }
    // The strip row at a height of the strip.
    int StripRow(int Y) const;
    // Where the pointer is on the screen; the stop-animation poll reads it.
    void SetPointerSource(std::function<QPoint()> Source) { FPointerSource = std::move(Source); }
    // The interval the animation timer gets for a frame shown for Seconds.
    static int FrameInterval(double Seconds);

    TGDIImage* imgPrev = nullptr;
    TGDIImage* imgBKColors = nullptr;
    QMenu* popPreview = nullptr;
    QAction* actBox = nullptr;
    QAction* actBKColor = nullptr;
    TTimer tmrAnimate;
    TTimer tmrStopAnim;

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmCanvas* Window() const;
    const TGPBitmap* CanvasBitmap() const;
    // Computes PrevRect and the interpolation for a bitmap of that size.
    void PlacePicture(TGPGraphics& Canvas, int Width, int Height);
    void DrawBKColors();
    void DrawBox(TGPGraphics& Canvas) const;
    void MoveBox(int X, int Y);
    void UpdateImage();
    void SetCursor();
    void Animate(bool Start);
    void AnimateTick();
    void StopAnimTick();
    // Runs a zoom operation with the window's selection outline suspended, except in
    // quick-mask mode.
    void RunZoom(const std::function<void()>& Operation);
    void SetBackground(uint32_t Color);
    // Asks for a colour preset with the background; the chosen one, opaque.
    std::optional<uint32_t> AskBackground() const;
    void PictureMouseDown(Qt::MouseButton Button, int X, int Y);
    void PictureMouseMove(int X, int Y);
    void PictureMouseUp(Qt::MouseButton Button, int X, int Y);
    void PictureEntered();
    void StripMouseUp(int Y);
    void StripDblClick();
    void ToggleBox();

    std::unique_ptr<TFrmPreviewSetting> FSetting;
    TZoom FZoom;
    bool BoxDrag = false;
    bool FBoxPressed = false;
    QPoint Start;
    int HorizPos = 0;
    int VertPos = 0;
    TGPRectF FPrevRect;
    TGPRect FBox;
    bool FBoxVisible = false;
    int FAnimStep = 0;
    int FStripY = 0;
    std::function<QPoint()> FPointerSource;
    bool FDestroyed = false;
};

// The panel while it exists.
extern TfrmPreview* frmPreview;

} // namespace velto
