#pragma once

#include "Services/Core/ShortCut.h"

#include <QObject>

class QAction;
class QEvent;
class QKeyEvent;

namespace velto {

class TfrmMain;

// The program-wide look at keys and wheel turns, before any widget sees them.
// A key stands for a command when its value is held by an action of an enabled form;
// the form focused most recently wins and the first such action in its creation order
// runs: a main-window command through the catalogue, another form's action by its
// trigger while it is enabled. A disabled command still takes its key. Plain Backspace
// and Delete delete the selection unless some form's active control takes typing. While
// a modal window or a pop-up list is open, no key reaches a command. A key that stands
// for no command goes its usual way.
class TApplicationEvents : public QObject {
    Q_OBJECT
public:
    explicit TApplicationEvents(TfrmMain& Main);
    ~TApplicationEvents() override;

    // Runs the command a key press stands for; Handled tells that the key was taken.
    void ApplicationEvents1ShortCut(const QKeyEvent& Msg, bool& Handled);
    // A wheel turn over a thumbnail list's surface gives the surface the focus and scrolls
    // the list.
    void ApplicationEvents1Message(QObject* Receiver, const QEvent& Msg, bool& Handled);
    // The action a value stands for now, null when it is left to the focused widget.
    QAction* ActionOf(TShortCut Value) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Run(QAction* Action);

    TfrmMain& FMain;
};

} // namespace velto
