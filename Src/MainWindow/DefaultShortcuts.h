#pragma once

#include "Services/Core/ShortCut.h"

#include <utility>
#include <vector>

namespace velto {

class TCommandCatalogue;

// The shortcuts the main window's commands have until a shortcut file says otherwise:
// the usual desktop keys. Panels and tools have none.
const std::vector<std::pair<const char*, TShortCut>>& DefaultShortcuts();
void ApplyDefaultShortcuts(TCommandCatalogue& Catalogue);

} // namespace velto
