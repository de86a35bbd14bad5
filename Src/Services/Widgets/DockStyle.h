#pragma once

#include "Services/Core/Settings.h"

#include <QColor>
#include <QPalette>
#include <QString>

#include <array>

namespace velto {

// The colour elements of the dock painter: panel headers (active and inactive, with
// their buttons normal and under the pointer), the tabs of tab groups, the splitters and
// the site's background. An invalid colour is "no colour" (no gradient, no frame).
enum TDockColor {
    dpActivePnlHeaderBk,
    dpActivePnlHeaderBkGrd,
    dpActivePnlHeaderFont,
    dpInactivePnlHeaderBk,
    dpInactivePnlHeaderBkGrd,
    dpInactivePnlHeaderFont,
    dpActivePnlNormalBtnBk,
    dpActivePnlNormalBtnFrame,
    dpActivePnlNormalBtnGlyph,
    dpActivePnlHotBtnBk,
    dpActivePnlHotBtnFrame,
    dpActivePnlHotBtnGlyph,
    dpInactivePnlNormalBtnBk,
    dpInactivePnlNormalBtnFrame,
    dpInactivePnlNormalBtnGlyph,
    dpInactivePnlHotBtnBk,
    dpInactivePnlHotBtnFrame,
    dpInactivePnlHotBtnGlyph,
    dpZoneActiveTabBk,
    dpZoneActiveTabBkGrd,
    dpZoneActiveTabFrame,
    dpZoneActiveTabFont,
    dpZoneInactiveTabBk,
    dpZoneInactiveTabFont,
    dpZoneSplitterBk,
    dpSiteBk,
    dpColorCount
};

using TDockColors = std::array<QColor, dpColorCount>;

// The two dock styles' colour tables and the program's fixes of them; the style sheet
// that paints tabs, splitters and the site background from a table.
class TDockStylePainter {
public:
    // A style's own colours, taken from the system palette.
    static TDockColors StyleColors(TDockStyle Style, const QPalette& Palette);
    // B with Delta added to each of red, green and blue, kept within 0..255.
    static QColor Shifted(const QColor& B, int Delta);
    // Headers get a gentle gradient around the button face, tabs and splitters the
    // darker shade; the active header looks like an inactive one.
    static void FixVS2005StyleColors(TDockColors& Colors, const QColor& ButtonFace);
    // The active header and its buttons look like the inactive ones.
    static void FixVS2010StyleColors(TDockColors& Colors, const QColor& ButtonFace);
    // The main window's style sheet: its background, splitters and the tabs of the tab
    // groups that are its direct children.
    static QString StyleSheet(const TDockColors& Colors, const QString& WindowName);
};

} // namespace velto
