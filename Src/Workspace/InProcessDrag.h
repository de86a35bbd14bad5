#pragma once

#include "Workspace/GDIImage.h"

#include <QPoint>
#include <QPointer>

#include <functional>

class QWidget;

namespace velto {

// A drag that never leaves the program, run through our own mouse tracking: the
// source control calls Move while the button is held and Drop at the release. Every
// registered drop target is offered drag-over and drop; the topmost target under the
// pointer decides. A target that is destroyed leaves the registry.
class TInProcessDrag {
public:
    // Target is the widget the drag ended over (none when it ended over no target or
    // was cancelled); Dropped whether that target accepted the drop.
    using TEndDragEvent = std::function<void(QWidget* Target, bool Dropped)>;

    // Registers Target; handlers get positions in Target's coordinates. Registering
    // again replaces the handlers.
    static void RegisterTarget(QWidget* Target, TDragOverEvent DragOver, TDragDropEvent DragDrop);
    static void UnregisterTarget(QWidget* Target);
    static bool IsRegistered(const QWidget* Target);

    // Starts a drag carrying Source; false when one is already running.
    static bool Begin(QObject* Source, TEndDragEvent OnEnd = nullptr);
    static bool Active();
    static QObject* Source();
    static void Move(const QPoint& GlobalPos);
    // Drops over the target under the pointer, or ends over no accepting target.
    static void Drop(const QPoint& GlobalPos);
    // Ends the drag without a drop (Escape).
    static void Cancel();
    // The target the pointer is over, none outside every target.
    static QWidget* CurrentTarget();
};

} // namespace velto
