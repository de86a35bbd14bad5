#pragma once

#include "Model/BlendModes.h"
#include "Model/ObserverBase.h"
#include "Processing/Brush.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Timer.h"
#include "Services/Widgets/BaseForm.h"
#include "Tools/Tool.h"

#include <memory>

class QComboBox;
class QLabel;
class QToolButton;

namespace velto {

class TGDIImage;
class TGDITrackBarEdit;

// The brush tool's options, section "FormToolBrush".
class TFrmToolBrushSetting : public TSetting {
public:
    TFrmToolBrushSetting() : TSetting(QStringLiteral("FormToolBrush")) {}

    TSettingProperty<int32_t> BrushSize{this, "BrushSize", 50};
    TSettingProperty<bool> Airbrush{this, "Airbrush", false};
};

// The brush tool's option panel: the dab preview, the size bar, the blend mode and the
// airbrush button with its 100 ms timer. It keeps its own copy of the Brushes panel's
// selected preset, painted in the foreground colour, and follows the preset choice
// and the drawing colours.
class TfrmToolBrush : public TfrmTransparent, public ISizeBarPanel, public IObserver {
    Q_OBJECT
public:
    explicit TfrmToolBrush(QWidget* parent = nullptr);
    ~TfrmToolBrush() override;

    void FormCreate() override;
    // Writes the section; the next panel reads it.
    void FormDestroy();
    void FormClose(TCloseAction& Action) override;
    void SetTheme() override;
    void OnLanguageChanged();
    void UpdateObserver(TSubject* Subject) override;

    TGDITrackBarEdit* SizeBar() const override { return barSize; }
    void SizeChanged() override { barSizeChange(); }

    // Copies the selected preset, shows its size on the bar and takes the colour.
    void GetBrush(bool Refresh);
    // The brush colour becomes the foreground colour, opaque black for a transparent one.
    void GetBrushColor(bool Refresh);
    // Draws the plain dab into the preview.
    void RefreshBrush();
    void CreateBlendMode();
    // The erase operator in eraser mode, the chosen blend otherwise.
    const TBlend& GetBlendMode() const;

    void barSizeChange();
    void cmbBlendModesChange();
    void btnAirBrushClick();
    void imgBrushDblClick();

    TBrush& Brush() { return *FBrush; }
    bool EraserMode() const { return FEraserMode; }
    void SetEraserMode(bool Value) { FEraserMode = Value; }
    bool IsBrushReady() const { return FIsBrushReady; }

    TGDIImage* imgBrush = nullptr;
    QLabel* lblSize = nullptr;
    TGDITrackBarEdit* barSize = nullptr;
    QLabel* lblPx = nullptr;
    QLabel* lblMode = nullptr;
    QComboBox* cmbBlendModes = nullptr;
    QToolButton* btnAirBrush = nullptr;
    TTimer Timer1;

private:
    std::unique_ptr<TBrush> FBrush;
    // The brush library followed, none while there is none.
    TSubject* FPresets = nullptr;
    std::unique_ptr<TBlend> FBlendMode;
    TErasePixel FBlendModeErase;
    bool FEraserMode = false;
    bool FIsBrushReady = false;
    std::unique_ptr<TFrmToolBrushSetting> Setting;
};

} // namespace velto
