#include "Services/Widgets/ShortcutIO.h"

#include <QAction>
#include <QHash>
#include <QKeySequence>

#include <algorithm>

namespace velto {

namespace {

// Every action's value and, for the dispatch, the actions of every value.
class TActionShortCuts {
public:
    TShortCut Of(const QAction* Action) const { return FValues.value(Action, scNone); }

    void Set(QAction* Action, TShortCut ShortCut)
    {
        const auto old = FValues.find(Action);
        if (old != FValues.end()) {
            if (*old == ShortCut)
                return;
            Unlist(Action, *old);
        } else {
            QObject::connect(Action, &QObject::destroyed, [this](QObject* gone) { Forget(gone); });
        }
        FValues.insert(Action, ShortCut);
        if (ShortCut != scNone)
            FActions[ShortCut].push_back(Action);
    }

    const std::vector<QAction*>& With(TShortCut ShortCut) const
    {
        static const std::vector<QAction*> none;
        const auto found = FActions.find(ShortCut);
        return found == FActions.end() ? none : *found;
    }

private:
    void Unlist(const QObject* Action, TShortCut ShortCut)
    {
        const auto list = FActions.find(ShortCut);
        if (list == FActions.end())
            return;
        std::erase(*list, Action);
        if (list->empty())
            FActions.erase(list);
    }

    void Forget(QObject* Action)
    {
        const auto found = FValues.find(static_cast<QAction*>(Action));
        if (found == FValues.end())
            return;
        Unlist(Action, *found);
        FValues.erase(found);
    }

    QHash<const QAction*, TShortCut> FValues;
    QHash<TShortCut, std::vector<QAction*>> FActions;
};

TActionShortCuts& ShortCuts()
{
    static TActionShortCuts shortCuts;
    return shortCuts;
}

} // namespace

TShortCut ActionShortCut(const QAction* Action)
{
    return Action ? ShortCuts().Of(Action) : scNone;
}

void SetActionShortCut(QAction* Action, TShortCut ShortCut)
{
    if (!Action)
        return;
    ShortCuts().Set(Action, ShortCut);
    const TKeyCombination key = KeyFromShortCut(ShortCut);
    Action->setShortcutContext(Qt::WidgetShortcut);
    Action->setShortcut(key.Key ? QKeySequence(QKeyCombination(key.Modifiers, Qt::Key(key.Key))) : QKeySequence());
}

const std::vector<QAction*>& ActionsWithShortCut(TShortCut ShortCut)
{
    return ShortCuts().With(ShortCut);
}

} // namespace velto
