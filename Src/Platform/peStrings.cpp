/*
 * Tests prefixes and orders strings for QString, each call with its case rule fixed.
 */
#include "Platform/peStrings.h"

namespace velto {

bool PosTextIs1(const QString& prefix, const QString& text)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

int CompareStr(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseSensitive);
}

} // namespace velto
