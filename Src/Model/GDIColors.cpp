#include "Model/GDIColors.h"

#include "Model/Convert.h"

#include <QGuiApplication>
#include <QPalette>

namespace velto {

namespace {

QPalette SystemPalette()
{
    return qGuiApp ? QGuiApplication::palette() : QPalette();
}

uint32_t RoleColor(QPalette::ColorRole role)
{
    return SystemPalette().color(QPalette::Active, role).rgb() | 0xFF000000u;
}

} // namespace

// The desktop has no colour of its own under Qt; the window background stands in.
uint32_t TGDIColors::Background()
{
    return RoleColor(QPalette::Window);
}
uint32_t TGDIColors::BtnFace()
{
    return RoleColor(QPalette::Button);
}
uint32_t TGDIColors::BtnHighlight()
{
    return RoleColor(QPalette::Light);
}
uint32_t TGDIColors::BtnShadow()
{
    return RoleColor(QPalette::Dark);
}
uint32_t TGDIColors::BtnText()
{
    return RoleColor(QPalette::ButtonText);
}
uint32_t TGDIColors::Window()
{
    return RoleColor(QPalette::Base);
}

// A selected flat tool button is framed in the highlight colour and filled with a
// light tint of it over the window colour.
uint32_t TGDIColors::BtnFrame()
{
    return RoleColor(QPalette::Highlight);
}

uint32_t TGDIColors::BtnSelected()
{
    const uint32_t highlight = RoleColor(QPalette::Highlight);
    const uint32_t base = RoleColor(QPalette::Base);
    uint32_t result = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t h = (highlight >> shift) & 0xFF;
        const uint32_t b = (base >> shift) & 0xFF;
        result |= ((h * 30 + b * 70) / 100) << shift;
    }
    return result;
}

QString TGDIColors::ColorToHTML(uint32_t Color)
{
    return TConvertColor::RGBToHTML(int((Color >> 16) & 0xFF), int((Color >> 8) & 0xFF), int(Color & 0xFF));
}

uint32_t TGDIColors::MakeColor(uint8_t Alpha, uint32_t Color)
{
    return (uint32_t(Alpha) << 24) | (Color & 0xFFFFFFu);
}

uint32_t TGDIColors::MakeColorFromTColor(uint8_t Alpha, uint32_t Color)
{
    const uint32_t r = Color & 0xFF;
    const uint32_t g = (Color >> 8) & 0xFF;
    const uint32_t b = (Color >> 16) & 0xFF;
    return (uint32_t(Alpha) << 24) | (r << 16) | (g << 8) | b;
}

uint32_t TGDIColors::MakeOpaque(uint32_t Color)
{
    return Color | 0xFF000000u;
}

} // namespace velto
