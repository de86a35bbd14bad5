/*
 * Builds a QFont from family, pixel size and style flags, and takes line height and text extents
 * from that font's metrics.
 */
#include "Platform/GPFont.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace velto {

TGPFont TGPFont::FromPoints(const QString& family, double points, int style)
{
    // 12 points give 16 pixels.
    return TGPFont(family, float(points * 96.0 / 72.0), style);
}

TGPFont::TGPFont(const QString& family, float emSize, int style) : FStyle(style)
{
    FFont.setFamily(family);
    // Whole pixels: QFont keeps pixel sizes as integers.
    FFont.setPixelSize(std::max(1, int(std::lrint(std::clamp(emSize, 1.0f, 4096.0f)))));
    FFont.setBold(style & FontStyleBold);
    FFont.setItalic(style & FontStyleItalic);
    FFont.setUnderline(style & FontStyleUnderline);
    FFont.setStrikeOut(style & FontStyleStrikeout);
    // Outlines without hinting keep glyph shapes and advances from being fitted to the pixel grid.
    FFont.setStyleStrategy(QFont::PreferOutline);
    FFont.setHintingPreference(QFont::PreferNoHinting);
}

float TGPFont::GetHeight() const
{
    return float(QFontMetricsF(FFont).lineSpacing());
}

TGPRectF TGPFont::MeasureString(const QString& text) const
{
    const QFontMetricsF metrics(FFont);
    const QStringList lines = text.split(QChar('\n'));
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // Splitting empty text still gives one line, so its height is set to 0 here. A trailing line
    // break counts as a further line.
    const double height = text.isEmpty() ? 0 : metrics.lineSpacing() * double(lines.size());
    return {0, 0, float(width), float(height)};
}

} // namespace velto
