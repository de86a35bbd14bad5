/*
 * Runs one drag at a time from two function-local statics: the list of drop targets and the state
 * of the running drag. Begin fills the state and installs the Escape filter, and Move then finds
 * the target under the pointer and sends it enter, move and leave. Drop repeats Move at the
 * release point before it ends the drag; Cancel ends it with a leave but no drop. Both empty the
 * state through Finish before they call handlers, and the end event comes last. Handlers may
 * change the targets or the drag, so they are copied first and the state is read again afterwards.
 */
#include "Workspace/InProcessDrag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace velto {

namespace {

// Widget reads null once the widget is destroyed. Destroyed is kept so that unregistering can cut
// the connection made in RegisterTarget.
struct TTarget {
    QPointer<QWidget> Widget;
    TDragOverEvent DragOver;
    TDragDropEvent DragDrop;
    QMetaObject::Connection Destroyed;
};

std::vector<TTarget>& Targets()
{
    static std::vector<TTarget> targets;
    return targets;
}

// The pointer leads into the vector and holds until a target is added or removed, so copy the
// handlers before calling one.
const TTarget* FindTarget(const QWidget* widget)
{
    for (const TTarget& target : Targets())
        if (target.Widget == widget)
            return &target;
    return nullptr;
}

// Escape cancels a running drag wherever the keyboard focus is.
class TEscapeFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            TInProcessDrag::Cancel();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Source and Current are weak, so either may turn null during a drag. Accepted is Current's last
// answer to an enter or move and decides whether Drop delivers.
struct TDrag {
    bool Active = false;
    QPointer<QObject> Source;
    TInProcessDrag::TEndDragEvent OnEnd;
    QPointer<QWidget> Current;
    bool Accepted = false;
    std::unique_ptr<TEscapeFilter> Filter;
};

TDrag& State()
{
    static TDrag drag;
    return drag;
}

bool Visible(const QWidget* widget)
{
    return widget && widget->isVisible() && widget->isEnabled();
}

bool Covers(const QWidget* widget, const QPoint& globalPos)
{
    return Visible(widget) && widget->rect().contains(widget->mapFromGlobal(globalPos));
}

// The registered target under the pointer: the one the widget under the pointer
// belongs to, or else the innermost registered widget covering the point.
QWidget* TargetAt(const QPoint& globalPos)
{
    // Climbing the parents lets an unregistered child count for the target that contains it.
    for (QWidget* widget = QApplication::widgetAt(globalPos); widget; widget = widget->parentWidget())
        if (FindTarget(widget) && Covers(widget, globalPos))
            return widget;
    QWidget* found = nullptr;
    for (const TTarget& target : Targets()) {
        QWidget* widget = target.Widget;
        if (!Covers(widget, globalPos))
            continue;
        // A later entry wins only when it lies inside the one found. Of unrelated widgets that
        // overlap, the first registered stays.
        if (!found || found->isAncestorOf(widget))
            found = widget;
    }
    return found;
}

// A target without a DragOver handler answers false, so it cannot accept a drop even if it has a
// DragDrop handler.
bool Offer(QWidget* widget, const QPoint& globalPos, TDragState state)
{
    const TTarget* target = FindTarget(widget);
    if (!target || !target->DragOver)
        return false;
    const TDragOverEvent handler = target->DragOver;
    const QPoint pos = widget->mapFromGlobal(globalPos);
    return handler(widget, State().Source, pos.x(), pos.y(), state);
}

// Clears the drag before anything is told of its end, so a handler may start a new one.
TDrag Finish()
{
    TDrag& drag = State();
    if (drag.Filter)
        qApp->removeEventFilter(drag.Filter.get());
    // Moving a bool leaves its value behind, so the fresh TDrag on the next line is what makes
    // Active false.
    TDrag ended = std::move(drag);
    drag = TDrag();
    return ended;
}

} // namespace

void TInProcessDrag::RegisterTarget(QWidget* Target, TDragOverEvent DragOver, TDragDropEvent DragDrop)
{
    if (!Target)
        return;
    for (TTarget& target : Targets())
        if (target.Widget == Target) {
            target.DragOver = std::move(DragOver);
            target.DragDrop = std::move(DragDrop);
            return;
        }
    TTarget target{Target, std::move(DragOver), std::move(DragDrop), {}};
    // The captured pointer serves as a key and is not dereferenced. Widget may already read null
    // when this signal comes, which is why UnregisterTarget removes null entries too.
    target.Destroyed = QObject::connect(Target, &QObject::destroyed, [Target] { UnregisterTarget(Target); });
    Targets().push_back(std::move(target));
}

void TInProcessDrag::UnregisterTarget(QWidget* Target)
{
    auto& targets = Targets();
    for (auto it = targets.begin(); it != targets.end();) {
        // An entry whose widget is gone (QPointer cleared) leaves with it.
        if (it->Widget == Target || it->Widget.isNull()) {
            QObject::disconnect(it->Destroyed);
            it = targets.erase(it);
        } else {
            ++it;
        }
    }
}

bool TInProcessDrag::IsRegistered(const QWidget* Target)
{
    return FindTarget(Target) != nullptr;
}

// A null Source is refused like a second drag, and then OnEnd is not kept.
bool TInProcessDrag::Begin(QObject* Source, TEndDragEvent OnEnd)
{
    TDrag& drag = State();
    if (drag.Active || !Source)
        return false;
    drag.Active = true;
    drag.Source = Source;
    drag.OnEnd = std::move(OnEnd);
    drag.Filter = std::make_unique<TEscapeFilter>();
    qApp->installEventFilter(drag.Filter.get());
    return true;
}

bool TInProcessDrag::Active()
{
    return State().Active;
}

QObject* TInProcessDrag::Source()
{
    return State().Source;
}

QWidget* TInProcessDrag::CurrentTarget()
{
    return State().Current;
}

void TInProcessDrag::Move(const QPoint& GlobalPos)
{
    TDrag& drag = State();
    if (!drag.Active)
        return;
    // The source was destroyed during the drag: the current target still gets its leave and OnEnd
    // still runs.
    if (!drag.Source) {
        Cancel();
        return;
    }
    QWidget* target = TargetAt(GlobalPos);
    if (target != drag.Current) {
        QPointer<QWidget> previous = drag.Current;
        drag.Current = target;
        drag.Accepted = false;
        if (previous)
            Offer(previous, GlobalPos, TDragState::dsDragLeave);
        // The leave handler may have ended the drag, begun another or destroyed the new target,
        // which clears Current. In those cases no enter is sent.
        if (target && State().Active && State().Current == target)
            State().Accepted = Offer(target, GlobalPos, TDragState::dsDragEnter);
    } else if (target) {
        drag.Accepted = Offer(target, GlobalPos, TDragState::dsDragMove);
    }
}

void TInProcessDrag::Drop(const QPoint& GlobalPos)
{
    if (!State().Active)
        return;
    // Brings Current and Accepted up to date for the release point, which may lie over another
    // target than the last move did.
    Move(GlobalPos);
    if (!State().Active)
        return;
    TDrag ended = Finish();
    QPointer<QWidget> target = ended.Current;
    const bool dropped = target && ended.Accepted;
    if (target) {
        // Both handlers are copied before the leave, since that call may unregister the target. An
        // accepting target gets the leave first and the drop after it.
        const TTarget* entry = FindTarget(target);
        const TDragOverEvent over = entry ? entry->DragOver : nullptr;
        const TDragDropEvent drop = entry ? entry->DragDrop : nullptr;
        const QPoint pos = target->mapFromGlobal(GlobalPos);
        if (over)
            over(target, ended.Source, pos.x(), pos.y(), TDragState::dsDragLeave);
        if (dropped && drop && target)
            drop(target, ended.Source, pos.x(), pos.y());
    }
    if (ended.OnEnd)
        ended.OnEnd(dropped ? target.data() : nullptr, dropped);
}

void TInProcessDrag::Cancel()
{
    if (!State().Active)
        return;
    TDrag ended = Finish();
    if (ended.Current) {
        const TTarget* entry = FindTarget(ended.Current);
        if (entry && entry->DragOver) {
            const TDragOverEvent over = entry->DragOver;
            // No pointer position is known here, so the leave carries 0, 0.
            over(ended.Current, ended.Source, 0, 0, TDragState::dsDragLeave);
        }
    }
    if (ended.OnEnd)
        ended.OnEnd(nullptr, false);
}

} // namespace velto
