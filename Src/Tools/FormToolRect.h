#pragma once

#include "Model/BlendModes.h"
#include "Processing/Gradient.h"
#include "Processing/GradientToBrush.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class QWidget;

namespace velto {

class TGDITrackBarEdit;
class TGPBrush;
class TNumericEdit;
class TPngImageList;

// Whether a shape is drawn as its outline, outline and fill, or fill only; the numbers
// are stored in settings.
enum TOutlineType { otOutline = 0, otOutlineFill = 1, otFill = 2 };

// The shape tools' options, section "FormToolRect". The numbers are kept as read; the
// panel takes them into its controls' ranges.
class TFrmToolRectSetting : public TSetting {
public:
    TFrmToolRectSetting() : TSetting(QStringLiteral("FormToolRect")) {}

    TSettingProperty<int32_t> GradientType{this, "GradientType", gtSolid};
    TSettingProperty<int32_t> OutlineType{this, "OutlineType", otOutlineFill};
    TSettingProperty<int32_t> Radius{this, "Radius", 10};
    TSettingProperty<int32_t> Width{this, "Width", 1};
    TSettingProperty<int32_t> Angle{this, "Angle", 0};
    TSettingProperty<bool> Reverse{this, "Reverse", false};
};

// The option panel of the rectangle, ellipse, rounded-rectangle and custom-shape tools:
// outline width, outline type, fill type (solid or one of four gradients of the
// selected gradient preset), blend mode, opacity, the gradient's angle or its centre
// and focus scales, Reverse and the corner radius.
class TfrmToolRect : public TfrmTransparent {
    Q_OBJECT
public:
    explicit TfrmToolRect(QWidget* parent = nullptr);
    ~TfrmToolRect() override;

    // Reads the settings into the controls and presses the stored buttons.
    void FormCreate() override;
    // Writes the controls into the section, so the next panel reads them.
    void FormDestroy();
    void SetTheme() override;

    int GetLineWidth() const;
    int GetOpacity() const;
    int GetAngle() const;
    int GetCenterX() const;
    int GetCenterY() const;
    int GetFocusX() const;
    int GetFocusY() const;
    bool GetReverse() const;
    int GetRadius() const;
    TGradientType GetGradientType() const { return FGradientType; }
    TOutlineType GetOutlineType() const { return FOutlineType; }
    const TBlend& GetBlendMode() const { return *FBlendMode; }
    // The selected preset of the gradient library; a black-to-white pair while there is
    // no library.
    const TGradient* GetGradient() const;
    // The colours of the first and the last stop of that gradient.
    uint32_t GetFirstColor() const;
    uint32_t GetLastColor() const;
    // A solid brush of Col, or the gradient of the fill type laid from (X1, Y1) to
    // (X2, Y2) over a W x H bitmap.
    std::unique_ptr<TGPBrush> CreateBrush(int W, int H, int X1, int Y1, int X2, int Y2, uint32_t Col);
    void ShowRadius(bool Show);

    // Presses the button of the type and shows the options that type uses.
    void SetGradientType(TGradientType Value);
    void SetOutlineType(TOutlineType Value);

    TGDITrackBarEdit* barWidth = nullptr;
    QToolButton* btnOutline = nullptr;
    QToolButton* btnOutlineFill = nullptr;
    QToolButton* btnFill = nullptr;
    QToolButton* btnSolid = nullptr;
    QToolButton* btnLinear = nullptr;
    QToolButton* btnRadial = nullptr;
    QToolButton* btnReflected = nullptr;
    QToolButton* btnDiamond = nullptr;
    QComboBox* cmbBlendModes = nullptr;
    TGDITrackBarEdit* barOpac = nullptr;
    TNumericEdit* edtAngle = nullptr;
    TNumericEdit* edtX = nullptr;
    TNumericEdit* edtY = nullptr;
    TNumericEdit* edtFocusX = nullptr;
    TNumericEdit* edtFocusY = nullptr;
    QCheckBox* cbReverse = nullptr;
    TNumericEdit* edtRadius = nullptr;
    QLabel* lblRadius = nullptr;
    QLabel* lblAngle = nullptr;
    QWidget* pnlAngle = nullptr;
    QWidget* pnlCenter = nullptr;
    QWidget* pnlProp = nullptr;

private:
    void SetImages(const TPngImageList& Images);
    void ArrangeOptions();
    void BlendModeChanged();

    TGradientType FGradientType = gtSolid;
    TOutlineType FOutlineType = otOutlineFill;
    std::unique_ptr<TBlend> FBlendMode;
    TGradientToBrush Gtb;
    TGradient FNoLibrary;
    std::unique_ptr<TFrmToolRectSetting> Setting;
};

} // namespace velto
