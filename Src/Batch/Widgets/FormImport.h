#pragma once

#include "Formats/ImportDialogSeam.h"
#include "MainWindow/FormDialog.h"
#include "Platform/GPBitmap.h"
#include "Platform/Geometry.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Timer.h"
#include "Tools/ToolMovePix.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/ZoomBase.h"

#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;

namespace velto {

class TClickPanel;
class TGDIAdvancedImage;
class TGPGraphics;
struct TImportView;

// The Import dialog's options, section "frmImport"; values outside their ranges read as
// their defaults.
class TfrmImportSetting : public TSetting {
public:
    TfrmImportSetting() : TSetting(QStringLiteral("frmImport")) {}

    // The list index, 9 ("1024 x 1024") unless 0..9.
    int SelSizeIndex() const;
    // 0 "As is", 1 "Left bottom pixel", 2 "Custom Color"; 0 unless one of them.
    int TranspIndex() const;

    TSettingProperty<bool> FixedSel{this, "FixedSel", false};
    TSettingProperty<int32_t> SelSize{this, "SelSize", 9};
    TSettingProperty<bool> Resize{this, "Resize", true};
    TSettingProperty<int32_t> Transp{this, "Transp", 0};
    TSettingProperty<uint32_t> TranspCol{this, "TranspCol", 0xFFFFFFFFu};
};

// The zoom steps acting on the Import dialog's view.
class TSimpleZoom : public TZoomBase {
public:
    explicit TSimpleZoom(TGDIAdvancedImage& Image) : FView(Image) {}
    IZoomView* GetImage() const override { return &FView; }

private:
    mutable TAdvancedImageZoomView FView;
};

// "Import": the part of a large picture to keep, chosen on a zoomable view with a crop
// rectangle the mouse moves and resizes (or a fixed size from the list), what then
// happens to it (resized or cropped to the destination) and a colour that becomes
// transparent (none, the left-bottom pixel, or a colour picked from the picture or from
// the colour request). The dialog only collects the choice; closing hides it.
class TfrmImport : public TfrmDialog {
    Q_OBJECT
public:
    TfrmImport();
    ~TfrmImport() override;

    void FormCreate() override;

    // The picture, not owned; the rectangle becomes the whole picture.
    void SetBitmap(const TGPBitmap* Value);
    const TGPRect& SelRect() const { return FRect; }
    // 0 resize, 1 crop.
    int Action() const { return FAction; }
    bool GetHasTransparentColor() const;
    // The left-bottom pixel as stored, the custom colour made opaque, or opaque black.
    uint32_t GetTransparentColor() const;
    // The choice as the file road takes it.
    TImportChoice Choice() const;

    bool IsCustom() const { return ResizableSelection; }
    bool InPickerMode() const { return ColPicker; }
    // The view's geometry now.
    TImportView View() const;
    // The handles' places in view-control coordinates.
    const std::array<TDragPoint, 8>& Handles() const { return Points; }

    void ImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ImageMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void ImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ImageMouseEnter();
    void ImageMouseLeave();
    void PaintAdditional(TGPGraphics& Canvas);
    void Timer1Timer();
    void rbFixedClick();
    void rbCustomClick();
    void cmbSizeChange();
    void rbResizeClick();
    void rbCropClick();
    void rbOriginalClick();
    void rbCustomColorClick();
    void btnColorPickerClick();
    void pnlColorClick();
    void pnlColorMouseEnter();
    void btnColorPickerMouseEnter();
    void btnZoomInClick();
    void btnZoomOutClick();
    void btnFitClick();
    void btnOriginalClick();
    void RectToStatus();
    void ShowColor(uint32_t Color);
    void ApplyTheme();
    void FormActivate();

    TGDIAdvancedImage* imgView;
    QToolButton* btnZoomOut;
    QToolButton* btnZoomIn;
    QToolButton* btnFit;
    QToolButton* btnOriginal;
    QLabel* lblSize;
    QGroupBox* grpSelection;
    QRadioButton* rbFixed;
    QRadioButton* rbCustom;
    QComboBox* cmbSize;
    QGroupBox* grpAction;
    QRadioButton* rbResize;
    QRadioButton* rbCrop;
    QGroupBox* grpTransparency;
    QRadioButton* rbOriginal;
    QRadioButton* rbLeftBottom;
    QRadioButton* rbCustomColor;
    TClickPanel* pnlColor;
    QToolButton* btnColorPicker;
    TTimer Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void FormDestroy();
    void RefreshPointsPos();
    void SetColorTools(bool Enabled);
    void LeavePicker();
    // The picture's pixel under a control point, none outside the picture.
    std::optional<uint32_t> PixelAt(int X, int Y) const;
    void Redraw();
    uint32_t PanelColor() const;
    void SetPanelColor(uint32_t ARGB);

    const TGPBitmap* FBitmap = nullptr;
    TGPRect FRect;
    TGPRect OldRect;
    int FAction = 0;
    bool ResizableSelection = true;
    std::array<TDragPoint, 8> Points{};
    int DraggedPoint = -1;
    bool IsDown = false;
    TPoint Start, Prev, Stop;
    TPoint AbsStart, AbsPrev, AbsStop;
    TPoint ImgStart, ImgPrev, ImgStop;
    bool DragMode = false;
    int RecHPos = 0;
    int RecVPos = 0;
    bool Pan = false;
    int HorizPos = 0;
    int VertPos = 0;
    bool ColPicker = false;
    uint32_t OldCol = 0;
    bool Activated = false;
    bool FCtrlSeen = false;
    std::unique_ptr<TSimpleZoom> Zoom;
    std::unique_ptr<TfrmImportSetting> Setting;
};

} // namespace velto
