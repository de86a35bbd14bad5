/*
 * Keeps an active colour pair and a parked one, and exchanges them when grey mode changes. Colour
 * changes pass through SetFGColor and SetBGColor, which grey the value if needed, note what
 * changed and notify; Switch alone writes the active pair directly.
 */
#include "Workspace/ColorManager.h"

#include "Model/Convert.h"
#include "Model/GDIColors.h"

#include <QClipboard>
#include <QGuiApplication>

namespace velto {

TColorMngr* ColorMngr = nullptr;

TColorMngr::TColorMngr() : Setting(std::make_unique<TColorSetting>())
{
    SetFGColor(Setting->FGColor);
    SetBGColor(Setting->BGColor);
    OldFGColor = Setting->GrayFGColor;
    OldBGColor = Setting->GrayBGColor;
    SetSelectedColor(uint8_t(Setting->SelectedColor != 0));
    // The setters above have marked a change, and loading the settings should not count as one.
    FLastChanged = 0;
}

TColorMngr::~TColorMngr()
{
    // In grey mode the active fields hold the grey pair and the Old fields the colour pair;
    // otherwise it is the reverse.
    const bool gray = FGrayMode;
    Setting->FGColor = gray ? OldFGColor : FFGColor;
    Setting->BGColor = gray ? OldBGColor : FBGColor;
    Setting->GrayFGColor = gray ? FFGColor : OldFGColor;
    Setting->GrayBGColor = gray ? FBGColor : OldBGColor;
    Setting->SelectedColor = FSelectedColor;
}

uint32_t TColorMngr::GetColor() const
{
    return FSelectedColor != 0 ? FBGColor : FFGColor;
}

void TColorMngr::SetColor(uint32_t Value)
{
    if (FSelectedColor != 0)
        SetBGColor(Value);
    else
        SetFGColor(Value);
}

uint32_t TColorMngr::Grayed(uint32_t Value) const
{
    if (!FGrayMode)
        return Value;
    int gray = 0;
    TConvertColor::RGBToGray(int((Value >> 16) & 0xFF), int((Value >> 8) & 0xFF), int(Value & 0xFF), gray);
    const uint32_t g = uint32_t(gray);
    return (Value & 0xFF000000u) | (g << 16) | (g << 8) | g;
}

void TColorMngr::SetFGColor(uint32_t Value)
{
    FFGColor = Grayed(Value);
    FLastChanged = ctFG;
    Notify();
}

void TColorMngr::SetBGColor(uint32_t Value)
{
    FBGColor = Grayed(Value);
    FLastChanged = ctBG;
    Notify();
}

void TColorMngr::Switch()
{
    // Both values have already passed through Grayed, so they can be exchanged as they are.
    std::swap(FFGColor, FBGColor);
    FLastChanged = ctFG | ctBG;
    Notify();
}

void TColorMngr::Reset()
{
    SetFGColor(0xFF000000u);
    SetBGColor(FGrayMode ? 0xFFFFFFFFu : Transparent);
}

void TColorMngr::MakeTransparent(TColorTypes Which)
{
    if (Which & ctFG)
        SetFGColor(Transparent);
    if (Which & ctBG)
        SetBGColor(Transparent);
    if (Which == 0)
        SetColor(Transparent);
}

void TColorMngr::CopyAsHTML() const
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(TGDIColors::ColorToHTML(GetColor()));
}

void TColorMngr::SetGrayMode(bool Value)
{
    if (Value == FGrayMode)
        return;
    // The mode changes before the setters run, because Grayed reads it: the returning colour pair
    // must not be greyed. The parked pair is read first, since its fields are then overwritten
    // with the active one.
    FGrayMode = Value;
    const uint32_t fg = OldFGColor;
    const uint32_t bg = OldBGColor;
    OldFGColor = FFGColor;
    OldBGColor = FBGColor;
    SetFGColor(fg);
    SetBGColor(bg);
    if (Value) {
        // Remembers the set shown before grey mode, so that leaving it can select that set again.
        if (FSliderSwitch.Checked)
            PrevSlider = FSliderSwitch.Checked();
        if (FSliderSwitch.Select)
            FSliderSwitch.Select(1);
    } else if (FSliderSwitch.Select) {
        FSliderSwitch.Select(PrevSlider);
    }
}

} // namespace velto
