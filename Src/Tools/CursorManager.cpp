#include "Tools/CursorManager.h"

#include <QApplication>

namespace velto {

TCusrsorMngr::~TCusrsorMngr()
{
    while (FBusyCount > 0)
        Normal();
}

void TCusrsorMngr::Busy()
{
    if (FBusyCount++ == 0)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TCusrsorMngr::Normal()
{
    if (FBusyCount == 0)
        return;
    if (--FBusyCount == 0)
        QApplication::restoreOverrideCursor();
}

} // namespace velto
