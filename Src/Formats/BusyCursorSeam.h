#pragma once

namespace velto {

// The program's busy cursor: a counter, shown while above zero.
class IBusyCursor {
public:
    virtual ~IBusyCursor() = default;
    virtual void Busy() = 0;
    virtual void Normal() = 0;
};

// Holds the busy cursor for its scope, on every exit; a null cursor does nothing.
class TBusyScope {
public:
    explicit TBusyScope(IBusyCursor* Cursor) : FCursor(Cursor)
    {
        if (FCursor)
            FCursor->Busy();
    }
    ~TBusyScope()
    {
        if (FCursor)
            FCursor->Normal();
    }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    IBusyCursor* FCursor;
};

} // namespace velto
