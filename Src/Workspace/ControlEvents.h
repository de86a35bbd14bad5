#pragma once

#include <functional>
#include <utility>

class QObject;

namespace velto {

// A control's event: one handler that the owner sets, replaces or clears (an empty
// function). Sender is the control that raises it.
using TNotifyEvent = std::function<void(QObject* Sender)>;

// Calls the handler when one is set. It runs from a copy, so it may replace itself.
template <typename Handler, typename... Args> void RaiseEvent(const Handler& handler, Args&&... args)
{
    if (handler) {
        const Handler call = handler;
        call(std::forward<Args>(args)...);
    }
}

} // namespace velto
