#pragma once

#include "Services/Core/ShortCut.h"
#include "Services/Widgets/BaseForm.h"

#include <QLineEdit>
#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableWidget;

namespace velto {

class TFormSetting;

// The three groups of the shortcut editor.
enum class TShortcutFilters { sfMenu, sfPanels, sfTools };

// What the editor and the summary list: the main menu bar, the panel forms in creation
// order (the tool palette among them, left out of the panels) and the tool palette.
struct TShortcutSources {
    QMenuBar* MainMenu = nullptr;
    std::vector<QWidget*> Panels;
    QWidget* Tools = nullptr;
};

// One row of the editor.
struct TShortcutItem {
    // None for a header row.
    QAction* Action = nullptr;
    // Six blanks per level, then the caption without its "&" marks.
    QString Caption;
    // The shortcut being edited, at first the action's.
    TShortCut HotKey = 0;
    // The row within the item's group, from 1.
    int Row = 0;
    bool IsHeader = false;
    // Menu depth; 0 for panel names and tools, 1 for panel actions.
    int Level = 0;
    TShortcutFilters Filter = TShortcutFilters::sfMenu;
};

// Records one key with its modifiers as a shortcut value. A lone modifier and a key
// outside the key table change nothing; Enter, Escape and Tab without Ctrl or Alt act on
// the dialog.
class THotKey : public QLineEdit {
    Q_OBJECT
public:
    explicit THotKey(QWidget* Parent = nullptr);
    TShortCut HotKey() const { return FHotKey; }
    // Shows the value; Changed follows when it differs.
    void SetHotKey(TShortCut Value);

signals:
    void Changed();

protected:
    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    static bool ActsOnTheDialog(const QKeyEvent& Event);

    TShortCut FHotKey = 0;
};

// The rows of all three groups on the grid, with the hot-key editor over the shortcut
// cell of the current row.
class TGridExtension : public QObject {
    Q_OBJECT
public:
    TGridExtension(QTableWidget* Grid, THotKey* Edit, TShortcutSources Sources);

    TShortcutFilters Filter() const { return FFilter; }
    void SetFilter(TShortcutFilters Value);
    // Gives every listed action its edited shortcut.
    void ApplyShortcuts();
    void FillGrid();
    void FillFromMenu();
    void FillFromPanels();
    void FillFromTools();
    void ProcessMenuRead(QMenuBar* Bar);
    void ProcessMenuItemsRead(const QList<QAction*>& ActionClients, int Level);
    void AddItem(QAction* Action, const QString& Caption, bool IsHeader, int Level, TShortcutFilters Filter);
    // The item of the shown group with that row, null when there is none.
    TShortcutItem* GetItem(int Row);
    // The headings above the item, each followed by "/ ".
    QString GetHeaderCaption(size_t Index) const;
    static bool IsShortcutValid(TShortCut ShortCut);
    // The group's name, as the grid's header shows it.
    static QString GroupName(TShortcutFilters Filter);

    const std::vector<TShortcutItem>& Items() const { return FItems; }
    // Places the editor over the current row's shortcut cell, gives it the focus and shows
    // its value; hides it while a mouse button is held on the grid or no row is current.
    void PlaceEditor();
    void GridSelectCell(int Row, int PreviousRow);
    void GridMouseDown();
    void GridMouseUp();
    void EditChange();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QTableWidget* Grid;
    THotKey* Edit;
    TShortcutSources FSources;
    std::vector<TShortcutItem> FItems;
    TShortcutFilters FFilter = TShortcutFilters::sfMenu;
    int Row = 0;
    bool Down = false;
    bool FReverting = false;
};

// The Keyboard Shortcuts editor: the shortcuts of the menus, panels and tools by group,
// each checked when typed; OK applies them, Cancel leaves them. Summarize writes the
// current shortcuts as an HTML page.
class TfrmShortcuts : public TfrmBase, public ILanguageChanged {
    Q_OBJECT
public:
    TfrmShortcuts(QWidget* Owner, TShortcutSources Sources);
    ~TfrmShortcuts() override;

    void FormCreate() override;
    void FormClose(TCloseAction& Action) override;
    void OnLanguageChanged() override;

    QLabel* lblType;
    QComboBox* cbType;
    QTableWidget* grdShortcuts;
    THotKey* edtEdit;
    QPushButton* btnSummarize;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    std::unique_ptr<TGridExtension> ExtGrid;
    std::unique_ptr<TFormSetting> SizeSettig;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void cbTypeChange();
    void btnOKClick();
    void btnSummarizeClick();
    void SetHeaderLabels();
    void ArrangeControls();

    TShortcutSources FSources;
};

// The editor while it is open.
extern QPointer<TfrmShortcuts> frmShortcuts;

} // namespace velto
