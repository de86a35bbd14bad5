#include "Services/Widgets/ActionHint.h"

#include "Services/Widgets/ComponentRegistry.h"

#include <QAction>

namespace velto {

void SetActionHint(const TComponentRegistry& Registry)
{
    for (QObject* object : Registry.Objects()) {
        auto* action = qobject_cast<QAction*>(object);
        if (!action)
            continue;
        // Qt answers an unset tool tip with the caption's own text; a hint set on purpose
        // differs from it.
        const QString caption = QString(action->text()).remove('&');
        if (action->toolTip().isEmpty() || action->toolTip() == caption)
            action->setToolTip(caption);
    }
}

} // namespace velto
