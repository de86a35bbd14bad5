#pragma once

#include <QString>

#include <cstdint>

namespace velto {

// System and ARGB colour helpers; every colour returned is ARGB.
class TGDIColors {
public:
    // The desktop's colours of those roles, opaque.
    static uint32_t Background();
    static uint32_t BtnFace();
    static uint32_t BtnHighlight();
    static uint32_t BtnShadow();
    static uint32_t BtnText();
    static uint32_t Window();
    // Frame and fill of a selected tool button.
    static uint32_t BtnFrame();
    static uint32_t BtnSelected();

    static QString ColorToHTML(uint32_t Color);
    static uint32_t MakeColor(uint8_t Alpha, uint32_t Color);
    // Color is a $00BBGGRR value; its top byte is ignored.
    static uint32_t MakeColorFromTColor(uint8_t Alpha, uint32_t Color);
    static uint32_t MakeOpaque(uint32_t Color);
};

} // namespace velto
