#pragma once

#include "Platform/Geometry.h"

#include <QFont>
#include <QString>

namespace velto {

enum TFontStyle : int {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8
};

// A font by family, em size in pixels and style flags.
class TGPFont {
public:
    TGPFont(const QString& family, float emSize, int style = FontStyleRegular);
    // A size in points at 96 dots per inch: points * 96 / 72 pixels.
    static TGPFont FromPoints(const QString& family, double points, int style = FontStyleRegular);

    QString GetFamily() const { return FFont.family(); }
    float GetSize() const { return float(FFont.pixelSize()); }
    int GetStyle() const { return FStyle; }
    // Line spacing in pixels.
    float GetHeight() const;
    // The box the text takes when drawn at the origin: its advance width and one line
    // height per line.
    TGPRectF MeasureString(const QString& text) const;

    const QFont& Font() const { return FFont; }

private:
    QFont FFont;
    int FStyle;
};

} // namespace velto
