#pragma once

#include "Workspace/PanelSeams.h"

namespace velto {

// The busy cursor: Busy and Normal count, and the wait cursor shows over the whole
// program while the count is above zero.
class TCusrsorMngr : public ICursorManager {
public:
    TCusrsorMngr() = default;
    ~TCusrsorMngr() override;
    TCusrsorMngr(const TCusrsorMngr&) = delete;
    TCusrsorMngr& operator=(const TCusrsorMngr&) = delete;

    void Busy() override;
    void Normal() override;
    int BusyCount() const { return FBusyCount; }

private:
    int FBusyCount = 0;
};

} // namespace velto
