/*
 * Fills a table of dock colours from a palette, adjusts it around a button face colour, and turns
 * it into style sheet text. A table starts in StyleColors, one of the two fix functions can then
 * overwrite entries in place, and StyleSheet reads the result. Entries that are not assigned stay
 * invalid QColors, which come out as transparent or as a fill without a gradient. No state is kept
 * between calls, so the order of these steps is up to the caller.
 */
#include "Services/Widgets/DockStyle.h"

#include <algorithm>

namespace velto {

namespace {

// The validity test is needed because QColor::name gives black for an invalid colour. HexRgb drops
// the alpha channel, so a half transparent red still comes out as #ff0000.
QString Css(const QColor& color)
{
    return color.isValid() ? color.name(QColor::HexRgb) : QStringLiteral("transparent");
}

// A vertical gradient, or the plain colour when the gradient colour is none.
QString Fill(const QColor& from, const QColor& to)
{
    // An invalid start colour also ends here and gives transparent, even when the gradient colour
    // is valid.
    if (!to.isValid() || !from.isValid())
        return Css(from);
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)").arg(Css(from), Css(to));
}

// Copies the inactive entries as they are at the time of the call, invalid ones included, so they
// must hold their final values before this runs.
void ActiveButtonsAsInactive(TDockColors& c)
{
    c[dpActivePnlNormalBtnBk] = c[dpInactivePnlNormalBtnBk];
    c[dpActivePnlNormalBtnFrame] = c[dpInactivePnlNormalBtnFrame];
    c[dpActivePnlNormalBtnGlyph] = c[dpInactivePnlNormalBtnGlyph];
    c[dpActivePnlHotBtnBk] = c[dpInactivePnlHotBtnBk];
    c[dpActivePnlHotBtnFrame] = c[dpInactivePnlHotBtnFrame];
    c[dpActivePnlHotBtnGlyph] = c[dpInactivePnlHotBtnGlyph];
}

} // namespace

TDockColors TDockStylePainter::StyleColors(TDockStyle Style, const QPalette& Palette)
{
    const QColor button = Palette.color(QPalette::Button);
    const QColor buttonText = Palette.color(QPalette::ButtonText);
    const QColor highlight = Palette.color(QPalette::Highlight);
    const QColor highlightText = Palette.color(QPalette::HighlightedText);
    const QColor dark = Palette.color(QPalette::Dark);
    const QColor light = Palette.color(QPalette::Light);
    // The array starts with invalid colours. The normal button backgrounds and frames are not
    // assigned in either style, so those buttons have no face or border colour.
    TDockColors c;
    c[dpActivePnlHeaderBk] = highlight;
    c[dpActivePnlHeaderFont] = highlightText;
    c[dpActivePnlNormalBtnGlyph] = highlightText;
    // A factor of 130 multiplies the HSV value by 1.3, so a value of 100 becomes 130, while pure
    // black stays black.
    c[dpActivePnlHotBtnBk] = highlight.lighter(130);
    c[dpActivePnlHotBtnFrame] = highlightText;
    c[dpActivePnlHotBtnGlyph] = highlightText;
    c[dpZoneActiveTabBk] = Palette.color(QPalette::Base);
    c[dpZoneActiveTabFont] = buttonText;
    if (Style == TDockStyle::dsVS2010) {
        // The gradient end equals the start colour, which makes the header flat in this style.
        c[dpActivePnlHeaderBkGrd] = highlight;
        c[dpInactivePnlHeaderBk] = dark;
        c[dpInactivePnlHeaderBkGrd] = dark;
        c[dpInactivePnlHeaderFont] = light;
        c[dpInactivePnlNormalBtnGlyph] = light;
        c[dpInactivePnlHotBtnBk] = dark.lighter(130);
        c[dpInactivePnlHotBtnFrame] = light;
        c[dpInactivePnlHotBtnGlyph] = light;
        c[dpZoneInactiveTabBk] = dark;
        c[dpZoneInactiveTabFont] = light;
        c[dpZoneSplitterBk] = dark;
        c[dpSiteBk] = dark;
    } else {
        c[dpActivePnlHeaderBkGrd] = highlight.lighter(140);
        c[dpInactivePnlHeaderBk] = button;
        // A factor of 110 divides the HSV value by 1.1, so 220 becomes 200 at the lower end of the
        // gradient.
        c[dpInactivePnlHeaderBkGrd] = button.darker(110);
        c[dpInactivePnlHeaderFont] = buttonText;
        c[dpInactivePnlNormalBtnGlyph] = buttonText;
        c[dpInactivePnlHotBtnBk] = light;
        c[dpInactivePnlHotBtnFrame] = dark;
        c[dpInactivePnlHotBtnGlyph] = buttonText;
        // The other style leaves this entry invalid, so its selected tab gets a transparent
        // border.
        c[dpZoneActiveTabFrame] = dark;
        c[dpZoneInactiveTabBk] = button;
        c[dpZoneInactiveTabFont] = dark;
        c[dpZoneSplitterBk] = button;
        c[dpSiteBk] = button;
    }
    return c;
}

QColor TDockStylePainter::Shifted(const QColor& B, int Delta)
{
    // Clamping keeps QColor's arguments valid: 240 + 30 stops at 255 and 20 - 30 at 0. Alpha is
    // not carried over, so the result is opaque.
    const auto channel = [Delta](int value) { return std::clamp(value + Delta, 0, 255); };
    return QColor(channel(B.red()), channel(B.green()), channel(B.blue()));
}

void TDockStylePainter::FixVS2005StyleColors(TDockColors& Colors, const QColor& ButtonFace)
{
    // A button face of 240 in each channel gives 210 for the dark shade and 255 for the light one.
    const QColor dk = Shifted(ButtonFace, -30);
    const QColor lt = Shifted(ButtonFace, 30);
    const auto headers = [&] {
        Colors[dpActivePnlHeaderBk] = lt;
        Colors[dpActivePnlHeaderBkGrd] = ButtonFace;
        Colors[dpInactivePnlHeaderBk] = Colors[dpActivePnlHeaderBk];
        Colors[dpInactivePnlHeaderBkGrd] = Colors[dpActivePnlHeaderBkGrd];
    };
    Colors[dpZoneActiveTabBk] = ButtonFace;
    Colors[dpZoneActiveTabBkGrd] = dk;
    headers();
    // The active header takes its font and buttons from the inactive entries, so the table must
    // already hold a style's own colours.
    Colors[dpActivePnlHeaderFont] = Colors[dpInactivePnlHeaderFont];
    ActiveButtonsAsInactive(Colors);
    Colors[dpZoneSplitterBk] = dk;
    Colors[dpSiteBk] = dk;
    Colors[dpZoneActiveTabFrame] = ButtonFace;
    // Without a gradient colour Fill paints the selected tab in plain ButtonFace, the same colour
    // as its frame.
    Colors[dpZoneActiveTabBkGrd] = QColor();
    Colors[dpZoneInactiveTabFont] = Colors[dpZoneActiveTabFont];
    headers();
}

void TDockStylePainter::FixVS2010StyleColors(TDockColors& Colors, const QColor& ButtonFace)
{
    // ButtonFace reaches just the selected tab here; the header entries are copies of the inactive
    // ones, and splitter and site colours stay as they were.
    Colors[dpZoneActiveTabBk] = ButtonFace;
    Colors[dpActivePnlHeaderBk] = Colors[dpInactivePnlHeaderBk];
    Colors[dpActivePnlHeaderBkGrd] = Colors[dpInactivePnlHeaderBkGrd];
    Colors[dpActivePnlHeaderFont] = Colors[dpInactivePnlHeaderFont];
    ActiveButtonsAsInactive(Colors);
}

QString TDockStylePainter::StyleSheet(const TDockColors& Colors, const QString& WindowName)
{
    // The selector matches by object name, so the window must carry WindowName as its objectName.
    const QString window = QStringLiteral("QMainWindow#") + WindowName;
    QString sheet;
    sheet += QStringLiteral("%1 { background: %2; }\n").arg(window, Css(Colors[dpSiteBk]));
    sheet += QStringLiteral("%1::separator { background: %2; width: 4px; height: 4px; }\n")
                 .arg(window, Css(Colors[dpZoneSplitterBk]));
    // The transparent border takes up the same pixel as the selected tab's frame, so a tab keeps
    // its size when the selection changes.
    sheet += QStringLiteral("%1 > QTabBar::tab { background: %2; color: %3; padding: 2px 8px; "
                            "border: 1px solid transparent; }\n")
                 .arg(window, Css(Colors[dpZoneInactiveTabBk]), Css(Colors[dpZoneInactiveTabFont]));
    sheet += QStringLiteral("%1 > QTabBar::tab:selected { background: %2; color: %3; border: 1px solid %4; }\n")
                 .arg(window, Fill(Colors[dpZoneActiveTabBk], Colors[dpZoneActiveTabBkGrd]),
                      Css(Colors[dpZoneActiveTabFont]), Css(Colors[dpZoneActiveTabFrame]));
    return sheet;
}

} // namespace velto
