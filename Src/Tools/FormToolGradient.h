#pragma once

#include "Model/ObserverBase.h"
#include "Processing/Gradient.h"
#include "Processing/GradientFill.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"

#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

namespace velto {

class TBlend;
class TGDIImage;
class TGDITrackBarEdit;
class TGradientMngr;
class TNumericEdit;

constexpr int32_t SettingEnumLast(TGradientType)
{
    return int32_t(gtAngle);
}

// The gradient tool's options, section "FormToolGradient".
class TFrmToolGradientSetting : public TSetting {
public:
    TFrmToolGradientSetting() : TSetting(QStringLiteral("FormToolGradient")) {}

    TSettingProperty<TGradientType> GradientType{this, "GradientType", gtLinear};
    TSettingProperty<bool> Reverse{this, "Reverse", false};
};

// The gradient tool's option panel: the geometry, a strip of its own copy of the
// library's selected gradient (reversed when asked), blend mode, opacity, and for
// radial and diamond gradients the centre and focus scales.
class TfrmToolGradient : public TfrmTransparent, public IObserver {
    Q_OBJECT
public:
    explicit TfrmToolGradient(QWidget* parent = nullptr);
    ~TfrmToolGradient() override;

    void FormCreate() override;
    void FormDestroy();
    void SetTheme() override;

    // The panel's copy of the library's selected gradient, reversed when Reverse is
    // ticked; the built-in black-to-white one without a library.
    void GetGradient();
    void RefreshGradient();
    void ShowOptions(bool Value);
    void SetGradientType(TGradientType Type);
    // The gradient subject: another preset, or the library changed.
    void UpdateObserver(TSubject* Subject) override;

    // How a drag from Start to Stop lays the panel's gradient out; Reverse for the right
    // button.
    TGradientLayout Layout(const TPoint& Start, const TPoint& Stop, bool Reverse) const;
    const TGradient& Gradient() const { return FGradient; }
    TGradientType GradientType() const { return FGradientType; }
    const TBlend& BlendMode() const { return *FBlendMode; }
    int GetOpacity() const;
    int GetCenterX() const;
    int GetCenterY() const;
    int GetFocusX() const;
    int GetFocusY() const;
    bool IsReady() const { return FIsGradientReady; }

    std::array<QToolButton*, 5> TypeButtons{};
    QToolButton* btnLinear = nullptr;
    QToolButton* btnRadial = nullptr;
    QToolButton* btnReflected = nullptr;
    QToolButton* btnDiamond = nullptr;
    QToolButton* btnAngle = nullptr;
    TGDIImage* imgGradient = nullptr;
    QComboBox* cmbBlendModes = nullptr;
    TGDITrackBarEdit* barOpac = nullptr;
    TNumericEdit* edtX = nullptr;
    TNumericEdit* edtY = nullptr;
    TNumericEdit* edtFocusX = nullptr;
    TNumericEdit* edtFocusY = nullptr;
    QCheckBox* cbReverse = nullptr;
    QWidget* pnlCenter = nullptr;

private:
    TNumericEdit* AddPercent(const char* Name, int Value);
    void Attach();
    void Detach();

    TGradient FGradient;
    TGradientType FGradientType = gtLinear;
    std::unique_ptr<TBlend> FBlendMode;
    std::unique_ptr<TFrmToolGradientSetting> Setting;
    bool FIsGradientReady = false;
    TGradientMngr* FAttachedTo = nullptr;
};

} // namespace velto
