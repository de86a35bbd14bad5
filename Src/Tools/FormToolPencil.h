#pragma once

#include "Model/BlendModes.h"
#include "Model/ObserverBase.h"
#include "Platform/GPBitmap.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"
#include "Tools/Tool.h"

#include <memory>

class QComboBox;
class QLabel;
class QToolButton;

namespace velto {

class TGDITrackBarEdit;

// The pencil's options, section "FormToolPencil".
class TFrmToolPencilSetting : public TSetting {
public:
    TFrmToolPencilSetting() : TSetting(QStringLiteral("FormToolPencil")) {}

    // 1 the square, any other value the circle.
    TSettingProperty<int32_t> BrushType{this, "BrushType", 0};
    TSettingProperty<int32_t> Size{this, "Size", 1};
};

// The pencil's option panel: circle or square, the stamp size and the blend mode. The
// stamp is a hard-edged bitmap in the foreground colour, rebuilt when the size, the
// shape or the colours change.
class TfrmToolPencil : public TfrmTransparent, public ISizeBarPanel, public IObserver {
    Q_OBJECT
public:
    explicit TfrmToolPencil(QWidget* parent = nullptr);
    ~TfrmToolPencil() override;

    void FormCreate() override;
    void FormDestroy();
    void SetTheme() override;
    void OnLanguageChanged();
    void UpdateObserver(TSubject* Subject) override;

    TGDITrackBarEdit* SizeBar() const override { return barSize; }
    void SizeChanged() override { barSizeChange(); }

    // The stamp of the size and shape: a square fills it, a circle takes the pixels whose
    // centre lies inside or on the circle of the stamp's diameter.
    void CreateBrush();
    static TGPBitmap MakeStamp(int Size, bool Square, uint32_t Color);
    void CreateBlendMode();
    const TBlend& GetBlendMode() const;

    void barSizeChange();
    void btnCircleClick();
    void cmbBlendModesChange();

    const TGPBitmap& Brush() const { return FBrush; }
    bool EraserMode() const { return FEraserMode; }
    void SetEraserMode(bool Value) { FEraserMode = Value; }
    bool IsBrushReady() const { return FIsBrushReady; }

    QToolButton* btnCircle = nullptr;
    QToolButton* btnSquare = nullptr;
    QLabel* lblSize = nullptr;
    TGDITrackBarEdit* barSize = nullptr;
    QLabel* lblPx = nullptr;
    QLabel* lblMode = nullptr;
    QComboBox* cmbBlendModes = nullptr;

private:
    TGPBitmap FBrush;
    std::unique_ptr<TBlend> FBlendMode;
    TErasePixel FBlendModeErase;
    bool FEraserMode = false;
    bool FIsBrushReady = false;
    std::unique_ptr<TFrmToolPencilSetting> Setting;
};

} // namespace velto
