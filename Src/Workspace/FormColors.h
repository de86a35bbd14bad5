#pragma once

#include "Model/ObserverBase.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace velto {

class IRGBColor;
class TColorSliders;
class TGDIColor;
class TGDITrackBarEdit;
class TGPGraphics;
class TGrayColorSliders;
class THSBColorSliders;
class TRGBColorSliders;

enum class TSlyderType { stGray, stRGB, stHSB };
constexpr int32_t SettingEnumLast(TSlyderType)
{
    return int32_t(TSlyderType::stHSB);
}

// The Colors panel's options, section "FormColor".
class TFrmColorSetting : public TSetting {
public:
    TFrmColorSetting() : TSetting(QStringLiteral("FormColor")) {}

    TSettingProperty<TSlyderType> SlyderType{this, "SlyderType", TSlyderType::stHSB};
};

// The Colors panel: the foreground and background swatches, one of three slider sets
// (grey, RGB, HSB) and an alpha slider editing the colour manager's selected colour, and
// the default, switch and transparent buttons. It shows the manager's colours as they
// change. The alpha slider is hidden while the current frame has a palette, since
// palette frames know only opaque and transparent.
class TfrmColors : public TfrmBaseDockable, public IObserver {
    Q_OBJECT
public:
    explicit TfrmColors(QWidget* parent = nullptr);
    ~TfrmColors() override;

    void FormCreate() override;
    void FormDestroy();
    void ApplyTheme();

    void SelectSlider(TSlyderType Kind);
    void HideSliders();
    void ShowAlphaSlider(bool Show);
    // The visible slider set.
    IRGBColor* GetSlider() const;
    // Manager to sliders.
    void UpdateSlider();
    void UpdateObserver(TSubject* Subject) override;
    // Asks for the selected colour in the colour dialog and sets the answer opaque.
    void ColorDialog();

    TFrmColorSetting& Setting() const { return *FSetting; }

    TGDIColor* colFG = nullptr;
    TGDIColor* colBG = nullptr;
    TGrayColorSliders* GraySliders = nullptr;
    TRGBColorSliders* RGBSliders = nullptr;
    THSBColorSliders* HSBSliders = nullptr;
    TGDITrackBarEdit* AlphaSlider = nullptr;
    QLabel* lblAlpha = nullptr;
    QToolButton* btnDefault = nullptr;
    QToolButton* btnSwitch = nullptr;
    QToolButton* btnTransparent = nullptr;
    QMenu* popColor = nullptr;
    QAction* actGraySlider = nullptr;
    QAction* actRGBSliders = nullptr;
    QAction* actHSBSliders = nullptr;
    QAction* actCopyHtml = nullptr;
    QAction* actDefaultColors = nullptr;
    QAction* actSwitchColors = nullptr;
    QAction* actFGTransparent = nullptr;
    QAction* actBGTransparent = nullptr;
    QAction* actTransparent = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddAction(const char* Name, const QString& Caption);
    QToolButton* AddButton(const char* Name, QAction* Action);
    void SetImages(const QIcon& Switch, const QIcon& Default, const QIcon& Transparent);
    std::vector<TSubject*> Subjects() const;
    void colFGClick();
    void colBGClick();
    void SwatchClicked(uint8_t Selected);
    void RGBSlidersChange();
    void AlphaSliderDraw(TGPGraphics& Canvas, int Width, int Height);
    void DefaultColors();
    void SwitchColors();
    int CheckedSlider() const;

    std::unique_ptr<TFrmColorSetting> FSetting;
    bool AllowUpdateSlider = true;
    bool AllowUpdateMngr = true;
    bool FDestroyed = false;
};

// The Colors panel while it exists; the tool palette's swatches run its colour dialog
// and its switch and default actions.
extern TfrmColors* frmColors;

} // namespace velto
