#pragma once

#include "Services/Core/ShortCut.h"

#include <vector>

class QAction;

namespace velto {

// The shortcut value kept on an action, 0 when it has none.
TShortCut ActionShortCut(const QAction* Action);
// Gives the action its value; its key is shown by menus only (the key itself reaches the
// command through the program's own dispatch, never through Qt's shortcut map).
void SetActionShortCut(QAction* Action, TShortCut ShortCut);
// The actions holding a value, in the order they got it.
const std::vector<QAction*>& ActionsWithShortCut(TShortCut ShortCut);

} // namespace velto
