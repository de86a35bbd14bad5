#pragma once

#include "MainWindow/CommandState.h"
#include "Model/ObserverBase.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QWidget;

namespace velto {

class TComponentRegistry;
class TPngImageList;

// One command of the main window: its action's name (also the language key in section
// "frmMain" and the name of the undo steps it records), category, English caption and
// hint, image in the tool-bar image list (-1: none) and the rule of its state.
struct TCommandRow {
    const char* Name;
    const char* Category;
    const char* Caption;
    const char* Hint;
    int Image;
    TCommandRule Rule;
};

// The main window's commands: one named QAction per row, in table order, owned by the
// main window. A command runs only through Execute; it stays disabled until a handler
// is connected, whatever its rule.
class TCommandCatalogue : public QObject, private IObserver {
    Q_OBJECT
public:
    using THandler = std::function<void()>;
    using TSnapshot = std::function<std::optional<TCommandState>()>;

    // Creates the actions and adds them to the registry in table order.
    TCommandCatalogue(QWidget* Owner, TComponentRegistry& Registry);
    ~TCommandCatalogue() override;

    static const std::vector<TCommandRow>& Rows();
    // The row of a command, null for an unknown name.
    static const TCommandRow* Row(const QString& Name);
    // The panel a panel command shows or hides (its index in the main window's panel
    // order), -1 for other commands.
    static int PanelOf(const QString& Name);
    // The dock panel ("pnlColors") of a panel index.
    static QString PanelName(int Panel);

    QAction* Action(const QString& Name) const { return FActions.value(Name); }
    const std::vector<QAction*>& Actions() const { return FOrder; }

    void Connect(const QString& Name, THandler Handler);
    bool IsConnected(const QString& Name) const { return FHandlers.contains(Name); }
    // Refreshes the command from a fresh snapshot and, when enabled, runs its handler;
    // an exception is logged with the command's name and shown.
    void Execute(const QString& Name);

    // Where the rules' state comes from; none (or no value) leaves every command as it is.
    void SetSnapshot(TSnapshot Snapshot) { FSnapshot = std::move(Snapshot); }
    // All commands from one snapshot, now.
    void UpdateAll();
    // All commands from one snapshot once the event loop is idle; many requests give one update.
    void RequestUpdate();
    // The subjects whose changes the rules read; each change requests an update.
    void Watch(TSubjectManager& Subjects);
    // Once set, no rule runs any more and no subject is watched (shut-down).
    void SetClosing();

    void SetImages(const TPngImageList& Images);

protected:
    // A watched bar shown or hidden requests an update.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void UpdateObserver(TSubject* Subject) override;
    void Unwatch();
    void Apply(QAction* Action, const TCommandRow& Row, const TCommandState& State) const;

    QHash<QString, QAction*> FActions;
    std::vector<QAction*> FOrder;
    QHash<QString, THandler> FHandlers;
    TSnapshot FSnapshot;
    QTimer FUpdateTimer;
    std::vector<TSubject*> FWatched;
    bool FClosing = false;
};

} // namespace velto
