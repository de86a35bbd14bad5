#include "MainWindow/ApplicationEvents.h"

#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "Services/Widgets/ScreenForms.h"
#include "Services/Widgets/ShortcutIO.h"
#include "Workspace/GDIImage.h"
#include "Workspace/GDIList.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>

namespace velto {

namespace {

constexpr TShortCut vkBack = 8;
constexpr TShortCut vkDelete = 46;

bool SomeFormTakesTyping()
{
    const auto& forms = ScreenForms().Forms();
    return std::any_of(forms.begin(), forms.end(), [](const TScreenForms::TEntry& entry) {
        return TScreenForms::IsEditControl(entry.ActiveControl);
    });
}

TShortCut ValueOf(const QKeyEvent& Key)
{
    return ShortCutFromKey(Key.key(), Key.modifiers());
}

// A text box with the focus keeps the keys that edit its text (select all, copy, cut,
// paste, undo, redo), whatever command holds them; the other held keys still run their
// commands from inside the box.
bool FocusedBoxEdits(const QKeyEvent& Key)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !TScreenForms::IsEditControl(focus))
        return false;
    if (const auto* combo = qobject_cast<const QComboBox*>(focus); combo && !combo->isEditable())
        return false;
    for (const QKeySequence::StandardKey key : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                                QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo})
        if (Key.matches(key))
            return true;
    return false;
}

} // namespace

TApplicationEvents::TApplicationEvents(TfrmMain& Main) : FMain(Main)
{
    qApp->installEventFilter(this);
}

TApplicationEvents::~TApplicationEvents()
{
    qApp->removeEventFilter(this);
}

QAction* TApplicationEvents::ActionOf(TShortCut Value) const
{
    if (Value == scNone || TScreenForms::IsModal())
        return nullptr;
    if ((Value == vkBack || Value == vkDelete) && !SomeFormTakesTyping())
        return FMain.Action(QStringLiteral("actDelete"));
    const std::vector<QAction*>& held = ActionsWithShortCut(Value);
    if (held.empty())
        return nullptr;
    const TScreenForms& screen = ScreenForms();
    for (const TScreenForms::TEntry& entry : screen.Forms()) {
        if (!entry.Form->isEnabled())
            continue;
        std::vector<QAction*> own;
        for (QAction* action : held)
            if (screen.FormOf(action) == entry.Form)
                own.push_back(action);
        if (own.size() == 1 || (!own.empty() && !entry.Components))
            return own.front();
        if (own.empty())
            continue;
        // Several actions of one form: the first in its creation order.
        for (QObject* component : entry.Components->Objects())
            if (const auto found = std::find(own.begin(), own.end(), component); found != own.end())
                return *found;
        return own.front();
    }
    return nullptr;
}

void TApplicationEvents::Run(QAction* Action)
{
    TCommandCatalogue& catalogue = FMain.Catalogue();
    if (catalogue.Action(Action->objectName()) == Action) {
        catalogue.Execute(Action->objectName());
        return;
    }
    if (Action->isEnabled())
        Action->trigger();
}

void TApplicationEvents::ApplicationEvents1ShortCut(const QKeyEvent& Msg, bool& Handled)
{
    QAction* action = ActionOf(ValueOf(Msg));
    if (!action)
        return;
    Handled = true;
    // The command may close the form that holds it.
    const QPointer<QAction> guarded(action);
    Run(guarded);
}

void TApplicationEvents::ApplicationEvents1Message(QObject* Receiver, const QEvent& Msg, bool& Handled)
{
    Handled = false;
    if (Msg.type() != QEvent::Wheel || !Receiver->isWidgetType())
        return;
    auto* surface = qobject_cast<TGDIImage*>(Receiver);
    auto* list = surface ? qobject_cast<TGDIList*>(surface->parent()) : nullptr;
    if (!list || list->InnerImage() != surface)
        return;
    surface->setFocus(Qt::MouseFocusReason);
    // The list scrolls by the turn.
    const auto& wheel = static_cast<const QWheelEvent&>(Msg);
    QWheelEvent forwarded(list->mapFromGlobal(wheel.globalPosition()), wheel.globalPosition(), wheel.pixelDelta(),
                          wheel.angleDelta(), wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(),
                          wheel.source());
    QApplication::sendEvent(list, &forwarded);
    Handled = true;
}

bool TApplicationEvents::eventFilter(QObject* Watched, QEvent* Event)
{
    // Keys are judged where the widgets get them: a window passes its keys on to its
    // focused widget, which sees them next.
    switch (Event->type()) {
    case QEvent::ShortcutOverride: {
        if (!Watched->isWidgetType() || FocusedBoxEdits(*static_cast<QKeyEvent*>(Event)))
            return false;
        const TShortCut value = ValueOf(*static_cast<QKeyEvent*>(Event));
        // A key that is ours: the focused widget and the menu mnemonics stand back. An
        // open menu gets it as a plain key, so that none of its items runs from it.
        if (ActionOf(value) || (QApplication::activePopupWidget() && !ActionsWithShortCut(value).empty())) {
            Event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress:
        if (Watched->isWidgetType() && !FocusedBoxEdits(*static_cast<QKeyEvent*>(Event))) {
            bool handled = false;
            ApplicationEvents1ShortCut(*static_cast<QKeyEvent*>(Event), handled);
            return handled;
        }
        return false;
    case QEvent::Wheel: {
        bool handled = false;
        ApplicationEvents1Message(Watched, *Event, handled);
        return handled;
    }
    default:
        return false;
    }
}

} // namespace velto
