#pragma once

#include "Model/BlendModes.h"
#include "Model/ObserverBase.h"
#include "Processing/Brush.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"
#include "Tools/Tool.h"

#include <memory>

class QLabel;

namespace velto {

class TGDIImage;
class TGDITrackBarEdit;

// The options of the eraser, colour eraser, brighten and darken tools, section
// "FormToolEraser".
class TFrmToolEraserSetting : public TSetting {
public:
    TFrmToolEraserSetting() : TSetting(QStringLiteral("FormToolEraser")) {}

    TSettingProperty<int32_t> BrushSize{this, "BrushSize", 50};
    TSettingProperty<int32_t> Hardness{this, "Hardness", 100};
    TSettingProperty<int32_t> Tolerancy{this, "Tolerancy", 0};
};

// The option panel the eraser family shares: the dab preview, size and hardness (the
// opacity of every dab) and, for the colour eraser only, the tolerance. It holds the
// family's operator, the erase operator unless brighten or darken replace it, and the
// colour-erase operator keyed to the foreground colour.
class TfrmToolEraser : public TfrmTransparent, public ISizeBarPanel, public IObserver {
    Q_OBJECT
public:
    static constexpr int PanelWidth = 352;
    static constexpr int ToleranceWidth = 510;

    explicit TfrmToolEraser(QWidget* parent = nullptr);
    ~TfrmToolEraser() override;

    void FormCreate() override;
    void FormDestroy();
    void FormClose(TCloseAction& Action) override;
    void UpdateObserver(TSubject* Subject) override;

    TGDITrackBarEdit* SizeBar() const override { return barSize; }
    void SizeChanged() override { barSizeChange(); }

    void GetBrush();
    // Only the dab's alpha matters here: the brush is opaque black; the colour eraser
    // keys to the foreground colour.
    void GetBrushColor();
    void RefreshBrush();
    int GetHardness() const;
    int GetTolerance() const;
    // Shows the tolerance bar and its labels and widens the panel.
    void ShowTolerance();
    // Brighten and darken put their operator in place of the erase operator.
    void SetBlendMode(std::unique_ptr<TBlend> Blend) { FBlendMode = std::move(Blend); }

    void barSizeChange();
    void barToleranceChange();
    void imgBrushDblClick();

    TBrush& Brush() { return *FBrush; }
    const TBlend& BlendMode() const { return *FBlendMode; }
    TColErasePixel& ColBlendMode() { return FColBlendMode; }
    bool IsBrushReady() const { return FIsBrushReady; }

    TGDIImage* imgBrush = nullptr;
    QLabel* lblSize = nullptr;
    TGDITrackBarEdit* barSize = nullptr;
    QLabel* lblPx = nullptr;
    QLabel* lblHardness = nullptr;
    TGDITrackBarEdit* barHardness = nullptr;
    QLabel* lblPercent = nullptr;
    QLabel* lblTolerance = nullptr;
    TGDITrackBarEdit* barTolerance = nullptr;
    QLabel* lblTolPercent = nullptr;

private:
    std::unique_ptr<TBrush> FBrush;
    // The brush library followed, none while there is none.
    TSubject* FPresets = nullptr;
    std::unique_ptr<TBlend> FBlendMode;
    TColErasePixel FColBlendMode;
    bool FIsBrushReady = false;
    std::unique_ptr<TFrmToolEraserSetting> Setting;
};

} // namespace velto
