/*
 * Checks how the dock painter derives the colours of headers, tabs, splitters and the site from a
 * button face colour, and how they end up in a style sheet. A test starts from StyleColors for a
 * style and the application palette, lets a fix change that set in place and then reads single
 * entries. Values needed for comparison are copied out before the fix, since it overwrites them.
 */
#include "Services/Widgets/DockStyle.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace velto {

namespace {

// An invalid colour means that the entry is not set. Its channels read 0, 0, 0, so without the
// word "none" it would pass for black. Alpha is left out of the text.
QString Rgb(const QColor& color)
{
    return color.isValid() ? QString("%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue()) : "none";
}

} // namespace

TEST(DockStyle, TheVS2005FixShadesAroundTheButtonFace)
{
    // Button face, the darker and the lighter shade, each channel kept within 0..255.
    const struct {
        // The shades lie 30 below and 30 above the face. For 10, 128, 250 the darker one is -20,
        // 98, 220 with the first cut to 0, and the lighter one is 40, 158, 280 with the last cut
        // to 255.
        QColor Face;
        const char* Dark;
        const char* Light;
    } cases[] = {{QColor(20, 20, 20), "0,0,0", "50,50,50"},
                 {QColor(240, 240, 240), "210,210,210", "255,255,255"},
                 {QColor(10, 128, 250), "0,98,220", "40,158,255"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Rgb(c.Face).toStdString());
        // Built anew for each face, because the fix works on the set it is given and a second pass
        // would start from changed colours.
        TDockColors colors = TDockStylePainter::StyleColors(TDockStyle::dsVS2005, QApplication::palette());
        // Both fonts are sources for the fix, so they are read before it runs.
        const QColor inactiveFont = colors[dpInactivePnlHeaderFont];
        const QColor activeTabFont = colors[dpZoneActiveTabFont];
        TDockStylePainter::FixVS2005StyleColors(colors, c.Face);
        EXPECT_EQ(Rgb(colors[dpZoneActiveTabBk]), Rgb(c.Face));
        // The tab's gradient set first is cleared again.
        EXPECT_EQ(Rgb(colors[dpZoneActiveTabBkGrd]), "none");
        EXPECT_EQ(Rgb(colors[dpZoneActiveTabFrame]), Rgb(c.Face));
        // Active and inactive headers get the same pair of colours, the lighter shade as
        // background and the plain face as gradient.
        for (const TDockColor header : {dpActivePnlHeaderBk, dpInactivePnlHeaderBk})
            EXPECT_EQ(Rgb(colors[header]), c.Light);
        for (const TDockColor gradient : {dpActivePnlHeaderBkGrd, dpInactivePnlHeaderBkGrd})
            EXPECT_EQ(Rgb(colors[gradient]), Rgb(c.Face));
        EXPECT_EQ(Rgb(colors[dpZoneSplitterBk]), c.Dark);
        EXPECT_EQ(Rgb(colors[dpSiteBk]), c.Dark);
        // The fonts move in opposite directions: the active header takes the inactive font, while
        // the inactive tab takes the active one.
        EXPECT_EQ(colors[dpActivePnlHeaderFont], inactiveFont);
        EXPECT_EQ(colors[dpZoneInactiveTabFont], activeTabFont);
    }
}

TEST(DockStyle, BothFixesGiveTheActiveHeaderTheInactiveLook)
{
    const QColor face(200, 190, 180);
    for (const TDockStyle style : {TDockStyle::dsVS2005, TDockStyle::dsVS2010}) {
        SCOPED_TRACE(int(style));
        TDockColors colors = TDockStylePainter::StyleColors(style, QApplication::palette());
        // The style's own colours tell active from inactive headers.
        EXPECT_NE(colors[dpActivePnlHeaderBk], colors[dpInactivePnlHeaderBk]);
        // A full copy, so that entries the VS2010 fix must leave alone can be compared later.
        const TDockColors before = colors;
        if (style == TDockStyle::dsVS2005)
            TDockStylePainter::FixVS2005StyleColors(colors, face);
        else
            TDockStylePainter::FixVS2010StyleColors(colors, face);
        // Active entries with their inactive twins, down to the normal and hot button states. Only
        // equality is checked, not which colour they share.
        const std::pair<TDockColor, TDockColor> pairs[] = {{dpActivePnlHeaderBk, dpInactivePnlHeaderBk},
                                                           {dpActivePnlHeaderBkGrd, dpInactivePnlHeaderBkGrd},
                                                           {dpActivePnlHeaderFont, dpInactivePnlHeaderFont},
                                                           {dpActivePnlNormalBtnBk, dpInactivePnlNormalBtnBk},
                                                           {dpActivePnlNormalBtnFrame, dpInactivePnlNormalBtnFrame},
                                                           {dpActivePnlNormalBtnGlyph, dpInactivePnlNormalBtnGlyph},
                                                           {dpActivePnlHotBtnBk, dpInactivePnlHotBtnBk},
                                                           {dpActivePnlHotBtnFrame, dpInactivePnlHotBtnFrame},
                                                           {dpActivePnlHotBtnGlyph, dpInactivePnlHotBtnGlyph}};
        for (const auto& [active, inactive] : pairs)
            EXPECT_EQ(Rgb(colors[active]), Rgb(colors[inactive])) << active;
        EXPECT_EQ(Rgb(colors[dpZoneActiveTabBk]), Rgb(face));
        // The VS2005 fix shades these entries from the face. Here they must not move, so the
        // header backgrounds can have become equal only through a change on the active side.
        if (style == TDockStyle::dsVS2010) {
            // The VS2010 fix keeps the inactive header, splitters and site as they were.
            for (const TDockColor kept : {dpInactivePnlHeaderBk, dpZoneSplitterBk, dpSiteBk, dpZoneActiveTabBkGrd})
                EXPECT_EQ(colors[kept], before[kept]) << kept;
        }
    }
}

TEST(DockStyle, TheStyleSheetPaintsTheWindowsOwnTabsAndSeparators)
{
    TDockColors colors = TDockStylePainter::StyleColors(TDockStyle::dsVS2005, QApplication::palette());
    TDockStylePainter::FixVS2005StyleColors(colors, QColor(240, 240, 240));
    // The window's name goes into the selectors, so the rules reach only that window. With face
    // 240 the darker shade is 210, hex d2, and the face itself is f0.
    const QString sheet = TDockStylePainter::StyleSheet(colors, "frmMain");
    EXPECT_TRUE(sheet.contains("QMainWindow#frmMain { background: #d2d2d2; }")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("QMainWindow#frmMain::separator { background: #d2d2d2;")) << sheet.toStdString();
    // No gradient colour: the selected tab is plain.
    EXPECT_TRUE(sheet.contains("QMainWindow#frmMain > QTabBar::tab:selected { background: #f0f0f0;"))
        << sheet.toStdString();
}

} // namespace velto
