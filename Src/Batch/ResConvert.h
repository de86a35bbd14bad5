#pragma once

#include "Batch/ResourceEditor.h"

#include <QString>

namespace velto {

// Turns a 16-bit icon (or cursor) library into a 32-bit one made from the template
// library: its groups numbered from 0 in the 16-bit file's order, with their display
// names.
class TResConverter {
public:
    // Every step is checked; on failure the half-made target is deleted. The target
    // must not exist. Cursor groups make a cursor library.
    bool Convert(const QString& Source, const QString& Target);

    TResType FResType = rtIcon;
};

} // namespace velto
