/*
 * Pins down the channel order and alpha handling of the colour helpers, and checks that system
 * colours are fully opaque and that button text differs from the window colour.
 */
#include "Model/GDIColors.h"

#include <gtest/gtest.h>

namespace velto {

TEST(GDIColors, ArgbHelpers)
{
    EXPECT_EQ(TGDIColors::MakeColor(0x10, 0xFFABCDEFu), 0x10ABCDEFu);
    // The input holds blue, green, red from the top down, so red 0x11 moves up and 0x332211
    // becomes 0x112233.
    EXPECT_EQ(TGDIColors::MakeColorFromTColor(0x80, 0x00332211u), 0x80112233u);
    EXPECT_EQ(TGDIColors::MakeColorFromTColor(0xFF, 0xFF0000FFu), 0xFFFF0000u); // top byte ignored
    EXPECT_EQ(TGDIColors::MakeOpaque(0x00123456u), 0xFF123456u);
    EXPECT_EQ(TGDIColors::ColorToHTML(0x00FF0010u), "#FF0010");
}

TEST(GDIColors, SystemColoursAreOpaque)
{
    for (uint32_t colour :
         {TGDIColors::Background(), TGDIColors::BtnFace(), TGDIColors::BtnHighlight(), TGDIColors::BtnShadow(),
          TGDIColors::BtnText(), TGDIColors::Window(), TGDIColors::BtnFrame(), TGDIColors::BtnSelected()})
        EXPECT_EQ(colour >> 24, 0xFFu);
    EXPECT_NE(TGDIColors::BtnText(), TGDIColors::Window());
}

} // namespace velto
