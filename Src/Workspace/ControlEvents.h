#pragma once

#include <functional>

class QObject;

namespace velto {

// A control's event: one handler that the owner sets, replaces or clears (an empty
// function). Sender is the control that raises it.
using TNotifyEvent = std::function<void(QObject* Sender)>;

} // namespace velto
