/*
 * Edits the keyboard shortcuts of menu, panel and tool actions on a working copy. TGridExtension
 * collects the actions of all three groups into FItems, shows one group at a time in the grid and
 * lays a THotKey editor over the current row's shortcut cell. A recorded key raises Changed, and
 * EditChange checks it against the rules and against every item before storing it in FItems. The
 * actions themselves change when OK calls ApplyShortcuts, so Cancel simply drops the copy. The
 * grid extension exists from FormCreate to FormClose, and code that can run outside that span
 * tests for it.
 */
#include "Services/Widgets/FormShortcuts.h"

#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Widgets/FormSetting.h"
#include "Services/Widgets/ShortcutIO.h"
#include "Services/Widgets/ShortcutSaver.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace velto {

// Turns null by itself if the form is destroyed without passing through FormClose.
QPointer<TfrmShortcuts> frmShortcuts;

namespace {

constexpr int ShortcutColumnWidth = 200;
constexpr int RowHeight = 21;

// Takes its argument by value, so the caller's caption keeps its marks: "&Save" gives "Save".
QString WithoutMarks(QString Caption)
{
    return Caption.remove(QLatin1Char('&'));
}

} // namespace

// ---------------------------------------------------------------- THotKey

THotKey::THotKey(QWidget* Parent) : QLineEdit(Parent)
{
    setObjectName(QStringLiteral("edtEdit"));
    // Typing must not edit the text, which is the name of the recorded key and is set by
    // SetHotKey.
    setReadOnly(true);
    // Without an input method, key presses arrive as plain key events and are not composed into
    // characters.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

// The text is refreshed even for an equal value, but Changed is emitted for a new one alone.
// FHotKey is set first because the receiver reads it, and the receiver may call back in here to
// clear a refused key.
void THotKey::SetHotKey(TShortCut Value)
{
    setText(ShortCutToText(Value));
    if (Value == FHotKey)
        return;
    FHotKey = Value;
    emit Changed();
}

// Shift does not matter here, so Shift+Tab still moves the focus, while Ctrl+Enter or Alt+Tab
// counts as a key to record.
bool THotKey::ActsOnTheDialog(const QKeyEvent& Event)
{
    const int key = Event.key();
    return (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Tab ||
            key == Qt::Key_Backtab) &&
           !(Event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool THotKey::event(QEvent* Event)
{
    // Every key but the dialog's own is recorded here, before mnemonics or shortcuts.
    if (Event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary press. Otherwise a
        // combination that is already a shortcut would trigger its action and could not be
        // recorded.
        if (!ActsOnTheDialog(*static_cast<QKeyEvent*>(Event))) {
            Event->accept();
            return true;
        }
        return false;
    }
    return QLineEdit::event(Event);
}

void THotKey::keyPressEvent(QKeyEvent* Event)
{
    if (ActsOnTheDialog(*Event)) {
        // An ignored key travels on to the parent widgets, so Enter and Escape can reach the
        // dialog.
        Event->ignore();
        return;
    }
    Event->accept();
    const TShortCut value = ShortCutFromKey(Event->key(), Event->modifiers());
    // A press that gives no shortcut leaves the recorded one as it is.
    if (value != scNone)
        SetHotKey(value);
}

void THotKey::contextMenuEvent(QContextMenuEvent* Event)
{
    // Accepted without calling the base class, which would open the line edit's own menu.
    Event->accept();
}

// ---------------------------------------------------------------- TGridExtension

TGridExtension::TGridExtension(QTableWidget* Grid, THotKey* Edit, TShortcutSources Sources)
    : Grid(Grid), Edit(Edit), FSources(std::move(Sources))
{
    connect(Edit, &THotKey::Changed, this, &TGridExtension::EditChange);
    connect(Grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int) { GridSelectCell(row, previousRow); });
    connect(Grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &TGridExtension::PlaceEditor);
    // Mouse, wheel and resize events of the cells arrive at the viewport, not at the grid itself.
    Grid->viewport()->installEventFilter(this);
    FillFromMenu();
    FillFromPanels();
    FillFromTools();
    // Comes last because it builds the grid from the items the three fills have collected.
    SetFilter(TShortcutFilters::sfMenu);
}

bool TGridExtension::IsShortcutValid(TShortCut ShortCut)
{
    return velto::IsShortcutValid(ShortCut);
}

QString TGridExtension::GroupName(TShortcutFilters Filter)
{
    switch (Filter) {
    case TShortcutFilters::sfMenu:
        return Lang.ReadMessage("msgMenuCmd", "Menu Command");
    case TShortcutFilters::sfPanels:
        return Lang.ReadMessage("msgPanelCmd", "Panel Command");
    case TShortcutFilters::sfTools:
        break;
    }
    return Lang.ReadMessage("msgToolCmd", "Tool Panel Command");
}

// Adds one line to the working copy; headings come with a null action and skip the test. An action
// needs a name starting with "act" and is left out when it is both disabled and hidden. Row is
// raised after that test, so the lines of a group are numbered 1, 2, 3 without gaps and grid row r
// shows item r + 1.
void TGridExtension::AddItem(QAction* Action, const QString& Caption, bool IsHeader, int Level, TShortcutFilters Filter)
{
    if (Action &&
        (!Action->objectName().startsWith(QLatin1String("act")) || !(Action->isEnabled() || Action->isVisible())))
        return;
    TShortcutItem item;
    item.Action = Action;
    item.Row = ++Row;
    // Indents by six spaces a level, so an entry at level 2 starts after 12.
    item.Caption = QString(Level * 6, QLatin1Char(' ')) + WithoutMarks(Caption);
    item.HotKey = ActionShortCut(Action);
    item.IsHeader = IsHeader;
    item.Level = Level;
    item.Filter = Filter;
    FItems.push_back(item);
}

void TGridExtension::FillFromMenu()
{
    // The numbering restarts in each group, so a row identifies an item just together with its
    // filter.
    Row = 0;
    ProcessMenuRead(FSources.MainMenu);
}

void TGridExtension::ProcessMenuRead(QMenuBar* Bar)
{
    if (Bar)
        ProcessMenuItemsRead(Bar->actions(), 0);
}

// Walks the menus depth first, so a heading is stored before its entries and one level above them,
// an order GetHeaderCaption depends on. For File, Export, Frame the levels are 0, 1 and 2.
void TGridExtension::ProcessMenuItemsRead(const QList<QAction*>& ActionClients, int Level)
{
    for (QAction* item : ActionClients) {
        if (QMenu* menu = item->menu()) {
            AddItem(nullptr, item->text(), true, Level, TShortcutFilters::sfMenu);
            ProcessMenuItemsRead(menu->actions(), Level + 1);
        } else if (!item->isSeparator() && item->text() != QLatin1String("-")) {
            AddItem(item, item->text(), false, Level, TShortcutFilters::sfMenu);
        }
    }
}

void TGridExtension::FillFromPanels()
{
    Row = 0;
    for (QWidget* form : FSources.Panels) {
        const QString name = form->objectName();
        // These two forms get no section among the panels; the tools are listed in their own group
        // from FSources.Tools.
        if (name == QLatin1String("frmTools") || name == QLatin1String("frmToolProperties"))
            continue;
        AddItem(nullptr, form->windowTitle(), true, 0, TShortcutFilters::sfPanels);
        for (QAction* action : TShortcutIO::FormActions(form))
            AddItem(action, action->text(), false, 1, TShortcutFilters::sfPanels);
    }
}

void TGridExtension::FillFromTools()
{
    Row = 0;
    // A single form supplies this group, so its actions stand at level 0 without a heading.
    if (FSources.Tools)
        for (QAction* action : TShortcutIO::FormActions(FSources.Tools))
            AddItem(action, action->text(), false, 0, TShortcutFilters::sfTools);
}

void TGridExtension::SetFilter(TShortcutFilters Value)
{
    // Switching groups rebuilds the view alone; shortcuts edited in the other groups stay in
    // FItems.
    FFilter = Value;
    FillGrid();
}

void TGridExtension::FillGrid()
{
    Edit->hide();
    // Clearing and inserting rows can change the current cell, and GridSelectCell must not act on
    // a half-built grid.
    const QSignalBlocker blocker(Grid);
    Grid->clearContents();
    Grid->setRowCount(0);
    const QBrush heading = Grid->palette().brush(QPalette::Mid);
    const QBrush text = Grid->palette().brush(QPalette::WindowText);
    for (const TShortcutItem& item : FItems) {
        // Skipping the other groups keeps the remaining items in their numbered order, so the grid
        // rows match Row - 1.
        if (item.Filter != FFilter)
            continue;
        const int row = Grid->rowCount();
        Grid->insertRow(row);
        auto* caption = new QTableWidgetItem(item.Caption);
        auto* shortcut = new QTableWidgetItem(item.IsHeader ? QString() : ShortCutToText(item.HotKey));
        for (QTableWidgetItem* cell : {caption, shortcut}) {
            if (item.IsHeader) {
                // Headings are neither current nor selected; the keyboard passes them by.
                cell->setFlags(Qt::NoItemFlags);
                cell->setBackground(heading);
                cell->setForeground(text);
            } else {
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
        }
        Grid->setItem(row, 0, caption);
        Grid->setItem(row, 1, shortcut);
    }
    // Starts without a current row, so the editor stays hidden until the user picks a line.
    Grid->setCurrentCell(-1, -1);
    Grid->clearSelection();
}

// Row counts from 1 within the shown group. Callers pass the grid row plus 1, so "no current row",
// -1, becomes 0 and finds nothing.
TShortcutItem* TGridExtension::GetItem(int Row)
{
    for (TShortcutItem& item : FItems)
        if (item.Filter == FFilter && item.Row == Row)
            return &item;
    return nullptr;
}

// Builds the path of headings above an item by walking back to the nearest heading of a lower
// level and then repeating from there. For a level 2 item under Export in File it returns "File/
// Export/ ". The level falls with each call, which ends the recursion.
QString TGridExtension::GetHeaderCaption(size_t Index) const
{
    if (Index >= FItems.size())
        return {};
    const TShortcutItem& item = FItems[Index];
    for (size_t i = Index; i-- > 0;) {
        const TShortcutItem& header = FItems[i];
        // The groups lie one after another in FItems, so a different filter means the start of
        // this group has been passed.
        if (header.Filter != item.Filter)
            break;
        // Passes over sibling entries and over headings of neighbouring or deeper submenus, which
        // do not contain the item.
        if (!header.IsHeader || header.Level >= item.Level)
            continue;
        const QString own = header.Caption.trimmed() + QStringLiteral("/ ");
        return header.Level > 0 ? GetHeaderCaption(i) + own : own;
    }
    return {};
}

void TGridExtension::GridSelectCell(int GridRow, int PreviousRow)
{
    if (FReverting)
        return;
    const TShortcutItem* item = GetItem(GridRow + 1);
    if (GridRow >= 0 && (!item || item->IsHeader)) {
        // Moving back to the previous row raises the same signal again; the flag makes that nested
        // call return at once. A previous row of -1 leaves the grid without a current line.
        FReverting = true;
        Grid->setCurrentCell(PreviousRow, 1);
        FReverting = false;
    }
    PlaceEditor();
}

// Brings the editor in line with the current row and is called after anything that may move that
// row: selection, scrolling, resizing and layout. It hides the editor first, so every early return
// leaves it hidden.
void TGridExtension::PlaceEditor()
{
    Edit->hide();
    const int row = Grid->currentRow();
    const TShortcutItem* item = GetItem(row + 1);
    if (Down || !item || item->IsHeader)
        return;
    const QRect cell = Grid->visualRect(Grid->model()->index(row, 1));
    // A current row that is scrolled out of view keeps no editor; the next scroll places it again.
    if (!Grid->viewport()->rect().intersects(cell))
        return;
    // Loading the stored key is not an edit; without the blocker Changed would send it through the
    // checks in EditChange.
    const QSignalBlocker blocker(Edit);
    Edit->setGeometry(QRect(Grid->viewport()->mapTo(Edit->parentWidget(), cell.topLeft()), cell.size()));
    Edit->SetHotKey(item->HotKey);
    Edit->show();
    Edit->raise();
    // The grid takes no focus itself, so the editor must have it to receive the keys.
    Edit->setFocus(Qt::OtherFocusReason);
}

void TGridExtension::GridMouseDown()
{
    // Keeps PlaceEditor from showing the editor while the button is held, although the press
    // already changes the current row.
    Down = true;
    Edit->hide();
}

void TGridExtension::GridMouseUp()
{
    Down = false;
    PlaceEditor();
}

bool TGridExtension::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Grid->viewport()) {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
            GridMouseDown();
            break;
        case QEvent::MouseButtonRelease:
            // The grid makes the pressed row current first.
            QMetaObject::invokeMethod(this, &TGridExtension::GridMouseUp, Qt::QueuedConnection);
            break;
        case QEvent::Wheel:
            // Swallowed, so turning the wheel over the cells does not scroll the grid.
            return true;
        case QEvent::Resize:
            // Queued, so the cell is measured after the grid has handled its new size.
            QMetaObject::invokeMethod(this, &TGridExtension::PlaceEditor, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(Watched, Event);
}

// Checks a newly recorded key and stores it with the current item. A refused key is replaced by
// scNone, which raises Changed again: the nested call stores the empty shortcut and blanks the
// cell, then the outer one returns. The item thus ends up without a shortcut, not with its earlier
// one.
void TGridExtension::EditChange()
{
    const int gridRow = Grid->currentRow();
    TShortcutItem* current = GetItem(gridRow + 1);
    if (!current || current->IsHeader)
        return;
    const TShortCut value = Edit->HotKey();
    if (value != scNone && !IsShortcutValid(value)) {
        ShowMessageDlg(ReplacePlaceholder(Lang.ReadMessage("msgBadShortcut", "\"%s1\" is an invalid shortcut. A "
                                                                             "shortcut must include Ctrl and/or Alt "
                                                                             "and/or an F-key!"),
                                          "%s1", ShortCutToText(value)),
                       TMsgDlgType::mtError, TMsgDlgButtons(TMsgDlgBtn::mbOK));
        Edit->SetHotKey(scNone);
        return;
    }
    if (value != scNone)
        for (size_t i = 0; i < FItems.size(); ++i) {
            const TShortcutItem& other = FItems[i];
            // Compares with the working copy of all groups, so keys assigned in this session but
            // not yet applied count as taken. Row and filter together exclude the item being
            // edited.
            if (other.IsHeader || other.HotKey != value || (other.Row == current->Row && other.Filter == FFilter))
                continue;
            const QString caption = other.Action ? other.Action->text() : QString();
            // Names the owner by group and path: an action with the text "Open" under File gives
            // "Menu Command: File/ Open". Tools have no headings, so their caption follows the
            // group directly.
            const QString owner = GroupName(other.Filter) + QStringLiteral(": ") +
                                  (other.Filter == TShortcutFilters::sfTools ? caption : GetHeaderCaption(i) + caption);
            const QString message = ReplacePlaceholder(
                ReplacePlaceholder(Lang.ReadMessage("msgInUse", "The shortcut %s1 is already in use by \"%s2\"!"),
                                   "%s1", ShortCutToText(value)),
                "%s2", owner);
            ShowMessageDlg(message, TMsgDlgType::mtWarning, TMsgDlgButtons(TMsgDlgBtn::mbOK));
            Edit->SetHotKey(scNone);
            return;
        }
    // Held in the item until OK; the action still has its old shortcut.
    current->HotKey = value;
    if (QTableWidgetItem* cell = Grid->item(gridRow, 1))
        cell->setText(Edit->text());
}

void TGridExtension::ApplyShortcuts()
{
    // Goes through all groups, not just the one on view. Headings have no action and are passed
    // over.
    for (const TShortcutItem& item : FItems)
        if (item.Action)
            SetActionShortCut(item.Action, item.HotKey);
}

// ---------------------------------------------------------------- TfrmShortcuts

TfrmShortcuts::TfrmShortcuts(QWidget* Owner, TShortcutSources Sources)
    : TfrmBase(QStringLiteral("frmShortcuts"), Owner), FSources(std::move(Sources))
{
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    setMinimumSize(400, 200);
    resize(464, 381);
    lblType = new QLabel(QStringLiteral("Shortcut for"), this);
    lblType->setObjectName(QStringLiteral("lblType"));
    Components().Add(lblType);
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    // The order must follow TShortcutFilters, because cbTypeChange casts the index to it.
    cbType->addItems({QStringLiteral("Menu"), QStringLiteral("Panels"), QStringLiteral("Tools")});
    lblType->setBuddy(cbType);
    Components().Add(cbType);
    grdShortcuts = new QTableWidget(0, 2, this);
    grdShortcuts->setObjectName(QStringLiteral("grdShortcuts"));
    grdShortcuts->verticalHeader()->hide();
    grdShortcuts->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdShortcuts->verticalHeader()->setDefaultSectionSize(RowHeight);
    grdShortcuts->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdShortcuts->horizontalHeader()->setHighlightSections(false);
    grdShortcuts->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grdShortcuts->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdShortcuts->setSelectionMode(QAbstractItemView::SingleSelection);
    grdShortcuts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdShortcuts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdShortcuts->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grdShortcuts->setFocusPolicy(Qt::NoFocus);
    grdShortcuts->setWordWrap(false);
    Components().Add(grdShortcuts);
    // As a child of the viewport the editor is clipped to the cell area and shares its
    // coordinates.
    edtEdit = new THotKey(grdShortcuts->viewport());
    edtEdit->hide();
    btnSummarize = new QPushButton(QStringLiteral("Summarize..."), this);
    btnSummarize->setObjectName(QStringLiteral("btnSummarize"));
    Components().Add(btnSummarize);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter pressed in the key editor is passed on and ends here as OK.
    btnOK->setDefault(true);
    Components().Add(btnOK);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    Components().Add(btnCancel);
    // Connected after the entries are added, since adding the first one already changes the
    // current index.
    connect(cbType, &QComboBox::currentIndexChanged, this, &TfrmShortcuts::cbTypeChange);
    connect(btnOK, &QPushButton::clicked, this, &TfrmShortcuts::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSummarize, &QPushButton::clicked, this, &TfrmShortcuts::btnSummarizeClick);
    ArrangeControls();
}

TfrmShortcuts::~TfrmShortcuts() = default;

void TfrmShortcuts::FormCreate()
{
    TfrmBase::FormCreate();
    // The extension gets its own copy of the sources; the form keeps FSources for the summary.
    ExtGrid = std::make_unique<TGridExtension>(grdShortcuts, edtEdit, FSources);
    SetHeaderLabels();
    // May resize the form to its stored size, so the controls are arranged again afterwards.
    SizeSettig = std::make_unique<TFormSetting>(this, false);
    ArrangeControls();
}

void TfrmShortcuts::FormClose(TCloseAction& Action)
{
    ExtGrid.reset();
    // Releasing the object writes the placement, which has to happen while the form still exists.
    SizeSettig.reset();
    if (frmShortcuts == this)
        frmShortcuts = nullptr;
    // The form is freed after closing, so callers must not keep using a pointer to it.
    Action = TCloseAction::caFree;
}

void TfrmShortcuts::OnLanguageChanged()
{
    SetHeaderLabels();
}

void TfrmShortcuts::SetHeaderLabels()
{
    // Before FormCreate and after FormClose there is no extension, and the menu heading stands in.
    const TShortcutFilters filter = ExtGrid ? ExtGrid->Filter() : TShortcutFilters::sfMenu;
    grdShortcuts->setHorizontalHeaderLabels(
        {TGridExtension::GroupName(filter), Lang.ReadMessage("msgShortcut", "Shortcut")});
}

void TfrmShortcuts::cbTypeChange()
{
    if (!ExtGrid)
        return;
    // An index of -1, a box without a selection, becomes 0 and shows the menu group.
    ExtGrid->SetFilter(TShortcutFilters(std::clamp(cbType->currentIndex(), 0, 2)));
    SetHeaderLabels();
}

void TfrmShortcuts::btnOKClick()
{
    // Applied before accept, because FormClose releases the extension and the edits with it.
    if (ExtGrid)
        ExtGrid->ApplyShortcuts();
    accept();
}

void TfrmShortcuts::btnSummarizeClick()
{
    IDialogService* dialogs = DialogService();
    if (!dialogs)
        return;
    TFileRequest request;
    request.Kind = TFileDialogKind::fkSave;
    request.Title = Lang.ReadMessage("msgSaveSummary", "Save Shortcut Summary");
    request.Filters = {{QStringLiteral("HTML"), {QStringLiteral("*.htm")}}};
    request.DefaultSuffix = QStringLiteral("htm");
    request.FileName = Lang.ReadMessage("msgFileName", "Velto Shortcuts");
    const std::optional<TFileAnswer> answer = dialogs->AskFile(request);
    if (!answer || answer->FileNames.isEmpty())
        return;
    const QString fileName = answer->FileNames.front();
    // The saver gets the sources, not the grid's items, so edits still waiting for OK are not
    // handed to it.
    if (!TShortcutSaver(FSources).SaveToFile(fileName))
        ShowMessageDlg(ReplacePlaceholder(Lang.ReadMessage("CannotSaveFile", "Cannot save file %s!"), "%s",
                                          QFileInfo(fileName).fileName()),
                       TMsgDlgType::mtError, TMsgDlgButtons(TMsgDlgBtn::mbOK));
}

void TfrmShortcuts::resizeEvent(QResizeEvent* Event)
{
    TfrmBase::resizeEvent(Event);
    ArrangeControls();
}

void TfrmShortcuts::ArrangeControls()
{
    const int w = width();
    const int h = height();
    lblType->setGeometry(8, 12, 90, 17);
    cbType->setGeometry(100, 8, 160, 23);
    // At a height of 381 the grid is 299 high and ends at 338, 8 pixels above the buttons at 346.
    grdShortcuts->setGeometry(8, 39, w - 16, h - 39 - 43);
    btnSummarize->setGeometry(8, h - 35, 110, 27);
    btnOK->setGeometry(w - 176, h - 35, 80, 27);
    btnCancel->setGeometry(w - 88, h - 35, 80, 27);
    // The grid's client width: inside its frame, beside its vertical scroll bar.
    const int client =
        grdShortcuts->width() - 2 * grdShortcuts->frameWidth() - grdShortcuts->verticalScrollBar()->sizeHint().width();
    grdShortcuts->setColumnWidth(1, ShortcutColumnWidth);
    // The caption column takes what the shortcut column leaves, less one pixel: a client width of
    // 429 gives 228. The lower bound of 0 keeps a narrow grid from asking for a negative width.
    grdShortcuts->setColumnWidth(0, std::max(0, client - ShortcutColumnWidth - 1));
    // The constructor arranges the controls before the extension exists; later the editor has to
    // follow the moved cells.
    if (ExtGrid)
        ExtGrid->PlaceEditor();
}

} // namespace velto
