#pragma once

namespace velto {

// The selection manager of the current document window.
class IFloatingSelection {
public:
    virtual ~IFloatingSelection() = default;
    // Merges floating pixels into their frame; nothing without them.
    virtual void DropSelection() = 0;
};

} // namespace velto
