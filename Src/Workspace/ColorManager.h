#pragma once

#include "Model/ObserverBase.h"
#include "Services/Core/SettingsBase.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace velto {

enum TColorType : uint8_t { ctFG = 1, ctBG = 2 };
// A set of TColorType: the members or-ed together.
using TColorTypes = uint8_t;

// The drawing colours as they persist, section "Colors". Colours are ARGB; $00FFFFFF is
// the transparent colour.
class TColorSetting : public TSetting {
public:
    TColorSetting() : TSetting(QStringLiteral("Colors")) {}

    TSettingProperty<uint32_t> FGColor{this, "FGColor", 0xFF000000u};
    TSettingProperty<uint32_t> BGColor{this, "BGColor", 0x00FFFFFFu};
    // 0 the foreground is the selected colour, any other value the background
    TSettingProperty<int32_t> SelectedColor{this, "SelectedColor", 0};
    TSettingProperty<uint32_t> GrayFGColor{this, "GrayFGColor", 0xFF000000u};
    TSettingProperty<uint32_t> GrayBGColor{this, "GrayBGColor", 0xFFFFFFFFu};
};

// The two drawing colours, which of them is selected, and a grey mode in which both stay
// grey. Every change notifies the observers; LastChanged says which colour it touched.
class TColorMngr : public TSubject {
public:
    static constexpr uint32_t Transparent = 0x00FFFFFFu;

    // Reads the colours from the settings store.
    TColorMngr();
    // Writes the colour pair (never the grey pair, whatever the mode), the remembered
    // grey pair and the selected colour.
    ~TColorMngr() override;

    uint32_t FGColor() const { return FFGColor; }
    uint32_t BGColor() const { return FBGColor; }
    TColorTypes LastChanged() const { return FLastChanged; }
    // 0 the foreground, 1 the background.
    uint8_t SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(uint8_t Value) { FSelectedColor = Value != 0 ? 1 : 0; }
    bool GrayMode() const { return FGrayMode; }

    // The selected colour.
    uint32_t GetColor() const;
    void SetColor(uint32_t Value);
    // In grey mode the colour is made grey first, its alpha kept.
    void SetFGColor(uint32_t Value);
    void SetBGColor(uint32_t Value);
    // Exchanges the two as they are, with one notification.
    void Switch();
    // Opaque black over transparent (opaque white in grey mode), two notifications.
    void Reset();
    // The colours named in Which become transparent; an empty set the selected colour.
    void MakeTransparent(TColorTypes Which);
    // The selected colour as "#RRGGBB" on the clipboard.
    void CopyAsHTML() const;
    // Entering grey mode brings back the grey pair last used in it and leaving it the
    // colour pair; the Colors panel's slider set follows through the slider switch.
    void SetGrayMode(bool Value);

    // How the Colors panel's slider set follows grey mode: Checked gives the set shown
    // (1 grey, 2 RGB, 3 HSB), Select shows one. Empty functions: no panel.
    struct TSliderSwitch {
        std::function<int()> Checked;
        std::function<void(int)> Select;
    };
    void SetSliderSwitch(TSliderSwitch Value) { FSliderSwitch = std::move(Value); }

private:
    uint32_t Grayed(uint32_t Value) const;

    std::unique_ptr<TColorSetting> Setting;
    uint32_t FFGColor = 0xFF000000u;
    uint32_t FBGColor = Transparent;
    uint32_t OldFGColor = 0xFF000000u;
    uint32_t OldBGColor = 0xFFFFFFFFu;
    TColorTypes FLastChanged = 0;
    uint8_t FSelectedColor = 0;
    bool FGrayMode = false;
    int PrevSlider = 3;
    TSliderSwitch FSliderSwitch;
};

// The program's colour manager while the application context exists.
extern TColorMngr* ColorMngr;

} // namespace velto
