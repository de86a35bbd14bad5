#pragma once

#include "Workspace/PanelSeams.h"

#include <QCursor>
#include <QString>

#include <array>

namespace velto {

// The program's screen cursors and the busy cursor. Slots 1 to 29 hold the tool cursors,
// loaded by name when the manager is made; 0 and below are the system cursors of
// ScreenCursor (-3 the cross of the brush and pencil, -11 the hourglass). Busy and Normal
// count, and the wait cursor shows over the whole program while the count is above zero.
class TCusrsorMngr : public ICursorManager {
public:
    static constexpr int CursorCount = 29;
    static constexpr int crDefault = 0;
    static constexpr int crCross = -3;
    static constexpr int crHourGlass = -11;

    TCusrsorMngr();
    ~TCusrsorMngr() override;
    TCusrsorMngr(const TCusrsorMngr&) = delete;
    TCusrsorMngr& operator=(const TCusrsorMngr&) = delete;

    void Busy() override;
    void Normal() override;
    int BusyCount() const { return FBusyCount; }

    // A number outside the table gives the default cursor.
    QCursor GetCursor(int Number) const override;
    // Gives the canvas of every open document window the cursor.
    void SetCursorOnImages(int Number) const;

    // The resource names in slot order, slot 1 first.
    static const std::array<const char*, CursorCount>& CursorNames();
    // The slot of a name, 0 for none.
    static int CursorSlot(const QString& Name);
    // One cursor drawn by name, 32 x 32 with its hot spot; the default cursor for an
    // unknown name.
    static QCursor LoadCursor(const QString& Name);

private:
    std::array<QCursor, CursorCount> FCursors;
    int FBusyCount = 0;
};

// The program's cursor manager: the first one made, while it exists.
extern TCusrsorMngr* CursorMngr;

} // namespace velto
