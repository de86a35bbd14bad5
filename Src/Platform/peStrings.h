#pragma once

#include <QString>

namespace velto {

// True when text begins with prefix, letter case ignored.
bool PosTextIs1(const QString& prefix, const QString& text);

// Ordinal comparison of the UTF-16 code units, case-sensitive: below 0, 0 or above 0.
int CompareStr(const QString& a, const QString& b);

} // namespace velto
