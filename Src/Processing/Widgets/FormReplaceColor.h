#pragma once

#include "Platform/GPBitmap.h"
#include "Platform/Geometry.h"
#include "Processing/Widgets/FormPreviewBase.h"
#include "Services/Core/SettingsBase.h"

class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;

namespace velto {

class TGDIColor;
class TGDIImage;
class TGDITrackBarEdit;

// The replace-colour dialog's options, section "frmReplaceColor".
class TfrmReplaceColorSetting : public TSetting {
public:
    TfrmReplaceColorSetting() : TSetting(QStringLiteral("frmReplaceColor")) {}
    TSettingProperty<uint32_t> OldColor{this, "OldColor", 0xFFADD8E6u};
    TSettingProperty<uint32_t> NewColor{this, "NewColor", 0xFFADD8E6u};
    TSettingProperty<int32_t> Fuzziness{this, "Fuzziness", 30};
    TSettingProperty<bool> Selection{this, "Selection", true};
};

// "Replace Color": the pixels whose hue, saturation and brightness lie within the
// fuzziness of one colour are shifted by a hue, saturation and brightness change, set
// directly or through the resulting colour. A small picture of the frame shows it as it
// is or as the light mask of the pixels that change; a click on it picks the colour. The
// picker buttons leave the dialog for the canvas picker, which opens it again with the
// colour picked.
class TfrmReplaceColor : public TfrmPreviewBase {
    Q_OBJECT
public:
    static constexpr int PreviewSize = 150;

    explicit TfrmReplaceColor(QWidget* parent = nullptr);
    ~TfrmReplaceColor() override;

    void FormCreate() override;
    void Apply(bool Preview) override;
    void SeedPickedColor(TPickerForm Picker, uint32_t Color) override;

    // Opaque ARGB.
    void SetOldColor(uint32_t Value);
    uint32_t GetOldColor() const;
    // Sets the changes that turn the old colour into Value.
    void SetNewColor(uint32_t Value);
    uint32_t GetNewColor() const;
    // SetNewColor with the stored new colour, the preview left as it is.
    void LoadNewColorFromSettings();
    // The old colour through the three changes becomes the result colour.
    void RefreshNewColor();
    // The light mask into the preview picture, while "Selection" is chosen.
    void CalculateLightMask();

    const TGPBitmap& OrigBmp() const { return FOrigBmp; }
    TGPRect PrevRect() const { return FPrevRect; }

    QGroupBox* grpSelection = nullptr;
    QLabel* lblColor = nullptr;
    TGDIColor* colCol = nullptr;
    QToolButton* btnPick = nullptr;
    QLabel* lblToler = nullptr;
    TGDITrackBarEdit* barToler = nullptr;
    QRadioButton* rbImage = nullptr;
    QRadioButton* rbSelection = nullptr;
    TGDIImage* imgPrev = nullptr;
    QGroupBox* grpReplacement = nullptr;
    QLabel* lblHue = nullptr;
    TGDITrackBarEdit* barHue = nullptr;
    QLabel* lblSat = nullptr;
    TGDITrackBarEdit* barSat = nullptr;
    QLabel* lblBright = nullptr;
    TGDITrackBarEdit* barBright = nullptr;
    QLabel* lblResult = nullptr;
    TGDIColor* colNewCol = nullptr;
    QToolButton* btnPickRes = nullptr;

private:
    void MakeOrigBmp();
    void ShowPreviewPicture();
    void ChangeSlider();
    void ToleranceChanged();
    void PreviewModeChanged();
    void PickFromPreview(int X, int Y);
    void SwatchClick(bool Old);
    void StartPicker(TPickerForm Picker);

    TfrmReplaceColorSetting FSetting;
    TGPBitmap FOrigBmp;
    TGPBitmap FMask;
    TGPRect FPrevRect;
    int h = 0, s = 0, br = 0;
    int nh = 0, ns = 0, nbr = 0;
    // Set while values are put into the controls by code: the sliders then neither
    // recompute the result colour nor refresh the preview.
    bool FNoNewColor = false;
    bool FNoRefresh = false;
    bool FSeeded = false;
};

} // namespace velto
