/*
 * Tests the window for editing keyboard shortcuts and the HTML summary of them, on a small program
 * built from three forms and a menu bar. The window shows the menu, panel and tool commands as
 * three groups and lays a key field over the shortcut cell of the clicked row. Typed keys change
 * only the grid until OK hands them to the actions; Cancel drops them. A scripted dialog service
 * catches messages and answers file requests, so no test waits for a user. The window deletes
 * itself after OK or Cancel, which is why the fixture only watches it.
 */
#include "Services/Widgets/FormShortcuts.h"
#include "Services/Core/DialogService.h"
#include "Services/Widgets/ShortcutIO.h"
#include "Services/Widgets/ShortcutSaver.h"
#include "Support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace velto {

namespace {

constexpr auto Ctrl = Qt::ControlModifier;

// A form owning named actions, registered in creation order.
class TOwner : public TfrmBaseDockable {
public:
    TOwner(const QString& Name, const QString& Caption) : TfrmBaseDockable(Name) { setWindowTitle(Caption); }
    // The action is a Qt child of the form, so the form frees it, and is also entered in
    // Components(). The name matters: the tests expect actions whose names begin with mnu or pnl
    // to be left out of the lists. A Key of 0 means no shortcut.
    QAction* Add(const QString& Name, const QString& Caption, TShortCut Key = 0)
    {
        auto* action = new QAction(Caption, this);
        action->setObjectName(Name);
        Components().Add(action);
        SetActionShortCut(action, Key);
        return action;
    }
};

// A small program: a main form with a two-level menu, one panel and a tool palette.
class ShortcutEditor : public ::testing::Test {
public:
    void SetUp() override
    {
        Main = std::make_unique<TOwner>("frmMain", "Main");
        Panel = std::make_unique<TOwner>("frmLayers", "Layers");
        Tools = std::make_unique<TOwner>("frmTools", "Tools");
        Bar = std::make_unique<QMenuBar>();
        QMenu* file = Bar->addMenu("&File");
        QMenu* fresh = file->addMenu("&New");
        fresh->addAction(Main->Add("actNewIcon", "New &Icon...", ShortCutFromKey(Qt::Key_N, Ctrl)));
        file->addAction(Main->Add("actOpen", "&Open..."));
        file->addSeparator();
        file->addAction(Main->Add("actSaveClose", "Save & Close"));
        file->addAction(Main->Add("mnuPlain", "Not A Command"));
        QMenu* edit = Bar->addMenu("&Edit & View");
        edit->addAction(Main->Add("actUndo", "&Undo", ShortCutFromKey(Qt::Key_Z, Ctrl)));
        QAction* hidden = Main->Add("actHidden", "Hidden");
        // Disabled and invisible, so the grid leaves it out, while the HTML summary still lists
        // it.
        hidden->setEnabled(false);
        hidden->setVisible(false);
        edit->addAction(hidden);
        Panel->Add("actNewLayer", "New &Layer", ShortCutFromKey(Qt::Key_L, Ctrl));
        Panel->Add("pnlNotAnAction", "Other");
        Tools->Add("actPen", "Pen", ShortCutFromKey(Qt::Key_F5, {}));
        // Tools is given twice, as one of the panels and as the tool palette. Its commands must
        // appear only in the tool group, so the panel group shows Layers alone.
        Sources = {Bar.get(), {Panel.get(), Tools.get()}, Tools.get()};
    }
    void TearDown() override
    {
        // The pointer is already null if OK or Cancel closed the window. Otherwise the window is
        // deleted here, while the forms and actions it works on still exist.
        if (Editor)
            delete Editor.data();
    }
    void Open()
    {
        Editor = CreateForm<TfrmShortcuts>(nullptr, Sources);
        Editor->show();
        Editor->activateWindow();
        // A field can only have the keyboard focus in an active window, so typing has to wait for
        // this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Editor));
    }
    // Returns the text with its leading blanks, since the indentation shows the menu level and is
    // part of what is tested.
    QStringList Column(int Column) const
    {
        QStringList texts;
        for (int row = 0; row < Editor->grdShortcuts->rowCount(); ++row)
            texts.append(Editor->grdShortcuts->item(row, Column)->text());
        return texts;
    }
    // Compares without the indentation and expects the caption as displayed, without the ampersand
    // that marks the access key. Headings are found too; -1 means no such row.
    int RowOf(const QString& Caption) const
    {
        for (int row = 0; row < Editor->grdShortcuts->rowCount(); ++row)
            if (Editor->grdShortcuts->item(row, 0)->text().trimmed() == Caption)
                return row;
        return -1;
    }
    // Clicks the row's caption cell, as a user picks a row.
    void Click(int Row)
    {
        QTableWidget* grid = Editor->grdShortcuts;
        // visualRect gives viewport coordinates, so the click has to go to the viewport and not to
        // the grid itself.
        const QRect cell = grid->visualRect(grid->model()->index(Row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    }
    // Keys go to the key field, not to the grid, so a row must have been clicked first to say
    // whose shortcut is being typed.
    void Type(int Key, Qt::KeyboardModifiers Modifiers) { QTest::keyClick(Editor->edtEdit, Qt::Key(Key), Modifiers); }
    QString Shortcut(int Row) const { return Editor->grdShortcuts->item(Row, 1)->text(); }

    TScriptedDialogService Dialogs;
    std::unique_ptr<TOwner> Main;
    std::unique_ptr<TOwner> Panel;
    std::unique_ptr<TOwner> Tools;
    // Declared after the forms and so destroyed before them, because its menus show actions that
    // the forms own.
    std::unique_ptr<QMenuBar> Bar;
    TShortcutSources Sources;
    // Does not own the window; it turns null by itself when the window is deleted.
    QPointer<TfrmShortcuts> Editor;
};

TEST_F(ShortcutEditor, TheWindowHasItsSizesAlsoAfterAResize)
{
    Open();
    EXPECT_EQ(Editor->windowTitle(), "Keyboard Shortcuts");
    EXPECT_EQ(Editor->size(), QSize(464, 381));
    EXPECT_EQ(Editor->minimumSize(), QSize(400, 200));
    QTableWidget* grid = Editor->grdShortcuts;
    // The opening size, a larger one and the minimum.
    for (const QSize size : {QSize(464, 381), QSize(700, 500), QSize(400, 200)}) {
        SCOPED_TRACE(size.width());
        Editor->resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->columnWidth(1), 200);
        // The shortcut column stays at 200 and the command column takes the rest less one pixel,
        // so the two together fill the viewport without needing the horizontal scroll bar that is
        // switched off.
        EXPECT_EQ(grid->columnWidth(0), grid->viewport()->width() - 201);
        // Leaves at most 12 pixels between the grid and the buttons without overlapping them.
        EXPECT_GE(grid->geometry().bottom(), Editor->btnOK->geometry().top() - 12);
        EXPECT_LE(grid->geometry().bottom(), Editor->btnOK->geometry().top());
        EXPECT_LE(Editor->btnCancel->geometry().right(), size.width());
    }
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 21);
    // A click on the grid must not take the keyboard away from the key field.
    EXPECT_EQ(grid->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(ShortcutEditor, ThreeGroupsWithHeadingsAndOnlyListedActions)
{
    Open();
    EXPECT_EQ(Editor->cbType->count(), 3);
    // Each level is indented by six blanks. Only the ampersand is removed from a caption, so "Save
    // & Close" keeps both of its blanks. The separator, the hidden action and the one named
    // mnuPlain have no row.
    EXPECT_EQ(Column(0), QStringList({"File", "      New", "            New Icon...", "      Open...",
                                      "      Save  Close", "Edit  View", "      Undo"}));
    // One entry per row, with empty text for headings and for commands that have no key.
    EXPECT_EQ(Column(1), QStringList({"", "", "Ctrl+N", "", "", "", "Ctrl+Z"}));
    EXPECT_EQ(Editor->grdShortcuts->horizontalHeaderItem(0)->text(), "Menu Command");
    EXPECT_EQ(Editor->grdShortcuts->horizontalHeaderItem(1)->text(), "Shortcut");
    const QColor heading = Editor->grdShortcuts->palette().color(QPalette::Mid);
    // Row 0 is a heading and gets the shade; row 2 is a command and has no background of its own.
    EXPECT_EQ(Editor->grdShortcuts->item(0, 0)->background().color(), heading);
    EXPECT_EQ(Editor->grdShortcuts->item(2, 0)->background().style(), Qt::NoBrush);
    // Choosing another group refills the grid and changes the title of the first column.
    Editor->cbType->setCurrentIndex(1);
    EXPECT_EQ(Column(0), QStringList({"Layers", "      New Layer"}));
    EXPECT_EQ(Column(1), QStringList({"", "Ctrl+L"}));
    EXPECT_EQ(Editor->grdShortcuts->horizontalHeaderItem(0)->text(), "Panel Command");
    Editor->cbType->setCurrentIndex(2);
    // The tool group has no heading, so its commands are not indented either.
    EXPECT_EQ(Column(0), QStringList({"Pen"}));
    EXPECT_EQ(Column(1), QStringList({"F5"}));
    EXPECT_EQ(Editor->grdShortcuts->horizontalHeaderItem(0)->text(), "Tool Panel Command");
}

TEST_F(ShortcutEditor, AClickedRowGetsTheEditorOverItsShortcutCell)
{
    Open();
    QTableWidget* grid = Editor->grdShortcuts;
    Click(RowOf("Undo"));
    EXPECT_EQ(grid->currentRow(), RowOf("Undo"));
    ASSERT_TRUE(Editor->edtEdit->isVisible());
    EXPECT_TRUE(Editor->edtEdit->hasFocus());
    // Compared without any mapping, so the field has to be positioned in the coordinates of the
    // grid's viewport.
    EXPECT_EQ(Editor->edtEdit->geometry(), grid->visualRect(grid->model()->index(RowOf("Undo"), 1)));
    EXPECT_EQ(Editor->edtEdit->text(), "Ctrl+Z");
    // A heading is never the current row.
    Click(0);
    EXPECT_EQ(grid->currentRow(), RowOf("Undo"));
    Click(RowOf("Open..."));
    EXPECT_EQ(Editor->edtEdit->geometry(), grid->visualRect(grid->model()->index(RowOf("Open..."), 1)));
    EXPECT_EQ(Editor->edtEdit->text(), "");
    // A lone modifier, Enter and Escape record nothing.
    Type(Qt::Key_Control, Ctrl);
    // 0 stands for no key: a modifier held alone is not yet a shortcut.
    EXPECT_EQ(Editor->edtEdit->HotKey(), 0);
    EXPECT_TRUE(Dialogs.Messages.empty());
}

// A key is refused if it has neither Ctrl nor Alt and is no F-key, or if another command in any of
// the three groups has it. The user gets one message and the row ends up empty.
TEST_F(ShortcutEditor, InvalidAndConflictingKeysAreRefused)
{
    Open();
    Click(RowOf("Open..."));
    const int open = RowOf("Open...");
    struct TCase {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Message;
    };
    // The message names the group and the path to the command. The captions on the way lose their
    // ampersand, while the last one keeps it, as in "Edit  View/ &Undo". The panel and tool keys
    // clash even though the menu group is the one on display.
    const TCase cases[] = {
        {Qt::Key_A, Qt::ShiftModifier,
         "\"Shift+A\" is an invalid shortcut. A shortcut must include Ctrl and/or Alt and/or an F-key!"},
        {Qt::Key_Z, Ctrl, "The shortcut Ctrl+Z is already in use by \"Menu Command: Edit  View/ &Undo\"!"},
        {Qt::Key_L, Ctrl, "The shortcut Ctrl+L is already in use by \"Panel Command: Layers/ New &Layer\"!"},
        {Qt::Key_N, Ctrl, "The shortcut Ctrl+N is already in use by \"Menu Command: File/ New/ New &Icon...\"!"},
        {Qt::Key_F5, {}, "The shortcut F5 is already in use by \"Tool Panel Command: Pen\"!"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Message);
        Dialogs.Messages.clear();
        // Gives the row a valid key first. The empty cell checked below then proves that a refused
        // key clears the row and does not bring back the earlier Ctrl+K.
        Type(Qt::Key_K, Ctrl);
        ASSERT_EQ(Shortcut(open), "Ctrl+K");
        Type(c.Key, c.Modifiers);
        ASSERT_EQ(Dialogs.Messages.size(), 1u);
        EXPECT_EQ(Dialogs.Messages[0].Message, QString::fromUtf8(c.Message));
        EXPECT_EQ(Editor->edtEdit->HotKey(), 0);
        EXPECT_EQ(Shortcut(open), "");
    }
    // Shift+F5 and Alt+X are taken; the row's own key again is no conflict.
    Dialogs.Messages.clear();
    // Plain F5 belongs to Pen, but modifiers count in the comparison, so Shift+F5 is free. It also
    // shows that an F-key needs no Ctrl or Alt.
    Type(Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(Shortcut(open), "Shift+F5");
    Type(Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(Shortcut(open), "Alt+X");
    Click(RowOf("Undo"));
    Type(Qt::Key_Z, Ctrl);
    EXPECT_EQ(Shortcut(RowOf("Undo")), "Ctrl+Z");
    EXPECT_TRUE(Dialogs.Messages.empty());
    // Nothing is applied yet.
    EXPECT_EQ(ActionShortCut(Main->findChild<QAction*>("actOpen")), 0);
}

TEST_F(ShortcutEditor, OKAppliesAndCancelChangesNothing)
{
    QAction* open = Main->findChild<QAction*>("actOpen");
    QAction* undo = Main->findChild<QAction*>("actUndo");
    // Cancel has to come first: both rounds share the same actions, and after OK the first one
    // would no longer have the 0 that the Cancel round expects.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        Open();
        Click(RowOf("Open..."));
        Type(Qt::Key_K, Ctrl);
        // Moving to another row keeps the key typed for the first one, so OK has two changes to
        // apply.
        Click(RowOf("Undo"));
        Type(Qt::Key_Y, Ctrl | Qt::AltModifier);
        QTest::mouseClick(ok ? Editor->btnOK : Editor->btnCancel, Qt::LeftButton);
        QCoreApplication::processEvents();
        // processEvents called outside an event loop does not carry out deferred deletions, so
        // they are sent explicitly. Only then can the pointer be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(Editor.isNull());
        EXPECT_EQ(ActionShortCut(open), ok ? ShortCutFromKey(Qt::Key_K, Ctrl) : 0);
        // The key must reach both places, the stored TShortCut and the shortcut of the QAction
        // that Qt reacts to.
        EXPECT_EQ(open->shortcut().toString(QKeySequence::PortableText), ok ? "Ctrl+K" : "");
        EXPECT_EQ(ActionShortCut(undo),
                  ShortCutFromKey(ok ? Qt::Key_Y : Qt::Key_Z, ok ? Ctrl | Qt::AltModifier : Ctrl));
    }
}

// The summary of the small program, line by line.
const char* const Golden = R"(<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">
<html>
	<head>
		<meta http-equiv="content-type" content="text/html;charset=UTF-8">
		<title>Velto 2 Keyboard Shortcuts</title>
		<style type="text/css" media="screen">
			<!-- .shortcutcols {border-bottom: thin solid gray }
			body{font-family:Arial, Helvetica, Geneva, Swiss, SunSans-Regular} -->
		</style>
	</head>
	<body bgcolor="#ffffff">
		<h1>Velto 2 Keyboard Shortcuts</h1>
		<table border="0" cellspacing="0" cellpadding="0">
			<tr>
				<td colspan="5">
					<h2>&nbsp;</h2>
					<h2>Application Menus</h2>
				</td>
			</tr>
			<tr>
				<th  colspan="3" align="left">Command</th>
				<th width="400"></th>
				<th align="left">Shortcut</th>
			</tr>
			<tr>
				<td colspan="5" bgcolor="#cccccc"></td>
			</tr>
			<tr>
				<td colspan="5" bgcolor="#cccccc">File</td>
			</tr>
			<tr>
				<td width="40"></td>
				<td colspan="4">New ></td>
			</tr>
			<tr>
				<td width="40"></td>
				<td width="40"></td>
				<td class="shortcutcols" colspan="2" valign="top">New &amp;Icon...</td>
				<td class="shortcutcols">Ctrl+N</td>  
			</tr>
			<tr>
				<td width="40"></td>
				<td class="shortcutcols" colspan="4" valign="top">&amp;Open...</td>
			</tr>
			<tr>
				<td width="40"></td>
				<td class="shortcutcols" colspan="4" valign="top">Save &amp; Close</td>
			</tr>
			<tr>
				<td colspan="5" bgcolor="#cccccc"></td>
			</tr>
			<tr>
				<td colspan="5" bgcolor="#cccccc">Edit &amp; View</td>
			</tr>
			<tr>
				<td width="40"></td>
				<td class="shortcutcols" colspan="3" valign="top">&amp;Undo</td>
				<td class="shortcutcols">Ctrl+Z</td>  
			</tr>
			<tr>
				<td width="40"></td>
				<td class="shortcutcols" colspan="4" valign="top">Hidden</td>
			</tr>
			<tr>
				<td colspan="5">
					<h2>&nbsp;</h2>
					<h2>Panel Menus</h2>
				</td>
			</tr>
			<tr>
				<th  colspan="3" align="left">Command</th>
				<th width="400"></th>
				<th align="left">Shortcut</th>
			</tr>
			<tr>
				<td colspan="5" bgcolor="#cccccc"></td>
			</tr>
			<tr>
				<td colspan="5" bgcolor="#cccccc">Layers</td>
			</tr>
			<tr>
				<td width="40"></td>
				<td class="shortcutcols" colspan="3" valign="top">New &amp;Layer</td>
				<td class="shortcutcols">Ctrl+L</td>  
			</tr>
			<tr>
				<td colspan="5">
					<h2>&nbsp;</h2>
					<h2>Tools</h2>
				</td>
			</tr>
			<tr>
				<th  colspan="3" align="left">Command</th>
				<th width="400"></th>
				<th align="left">Shortcut</th>
			</tr>
			<tr>
				<td width="40"></td>
				<td class="shortcutcols" colspan="3" valign="top">Pen</td>
				<td class="shortcutcols">F5</td>  
			</tr>
		</table>
	</body>
</html>
)";

// Compares the page byte for byte, so a change to the markup, the tabs or the small program in
// SetUp needs a matching change in Golden. The page differs from the grid: captions keep their
// ampersand, written as &amp;, and the hidden action is listed. A command without a key has no
// shortcut cell, so its caption spans one column more and every row still adds up to five, as 1 +
// 4 against 1 + 3 + 1.
TEST_F(ShortcutEditor, TheSummaryOfASmallProgramIsTheGoldenPage)
{
    const QString file = test::NewTempFolder() + "/summary.htm";
    // Needs only the sources; no editor window is open here.
    ASSERT_TRUE(TShortcutSaver(Sources).SaveToFile(file));
    QByteArray expected(Golden);
    // The literal has plain line feeds, while the saved file ends its lines with carriage return
    // and line feed.
    expected.replace("\n", "\r\n");
    EXPECT_EQ(test::ReadAll(file), expected);
    // An extra check of the markup that is skipped where the tool is not installed.
    if (test::HaveTool("xmllint")) {
        QByteArray out;
        EXPECT_EQ(test::RunTool("xmllint", {"--html", "--noout", file}, &out), 0) << out.constData();
    }
}

TEST_F(ShortcutEditor, SummarizeAsksForAFileAndReportsOneItCannotWrite)
{
    Open();
    const QString folder = test::NewTempFolder();
    // Queued before the click, because the file request is made and answered while the click is
    // being handled.
    Dialogs.AnswerFile(TFileAnswer{{folder + "/Velto Shortcuts.htm"}, 1});
    QTest::mouseClick(Editor->btnSummarize, Qt::LeftButton);
    ASSERT_EQ(Dialogs.FileRequests.size(), 1u);
    const TFileRequest& request = Dialogs.FileRequests[0];
    EXPECT_EQ(request.Title, "Save Shortcut Summary");
    // The name is proposed without an ending; the htm comes from the default suffix.
    EXPECT_EQ(request.FileName, "Velto Shortcuts");
    EXPECT_EQ(request.DefaultSuffix, "htm");
    ASSERT_EQ(request.Filters.size(), 1u);
    EXPECT_EQ(request.Filters[0].Description, "HTML");
    EXPECT_EQ(request.Filters[0].Patterns, QStringList{"*.htm"});
    EXPECT_TRUE(QFileInfo(folder + "/Velto Shortcuts.htm").size() > 0);
    EXPECT_TRUE(Dialogs.Messages.empty());
    // A folder that cannot be written: the message, and no file.
    const QString missing = folder + "/missing/summary.htm";
    Dialogs.AnswerFile(TFileAnswer{{missing}, 1});
    QTest::mouseClick(Editor->btnSummarize, Qt::LeftButton);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    // Names only the file, not its folder.
    EXPECT_EQ(Dialogs.Messages[0].Message, "Cannot save file summary.htm!");
    EXPECT_FALSE(QFileInfo::exists(missing));
    // Only the summary from the first save is left, so the failed one put no partial or temporary
    // file in this folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Velto Shortcuts.htm"});
}

} // namespace

} // namespace velto
