#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace velto {

// The program's own "Classic" pictures, drawn in code: one for every name of the theme
// image tables, the new-document icons and the form icons. Drawn on a 16-unit grid and
// scaled to the size asked for.
QImage ClassicImage(const QString& name, int size);
// At 16 and 32 pixels.
QIcon ClassicIcon(const QString& name);

} // namespace velto
