/*
 * Starts and ends the program around shortcut files on disk and checks what is read, kept and
 * written. A test prepares Last.key or leaves it out, calls Start, looks at the actions, and calls
 * Exit before it reads the files again, because the shortcuts are stored at the end of a run. Two
 * further tests drive the shortcut editor through its modal dialog and count the rows of the HTML
 * summary against the commands found in the menus, panels and tools.
 */
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/CommandForwards.h"
#include "MainWindow/DefaultShortcuts.h"
#include "MainWindow/MainMenus.h"
#include "MainWindow/MainWindowFixture.h"
#include "Model/VTIcon.h"
#include "Services/Core/IniFile.h"
#include "Services/Core/Settings.h"
#include "Services/Widgets/FormShortcuts.h"
#include "Services/Widgets/ShortcutIO.h"
#include "Services/Widgets/ShortcutSaver.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace velto {
namespace {

class ShortcutFilesInTheProgram : public test::MainWindowFixture {
public:
    QString LastFile() const { return TPathUtilities::GetConfigFilePath() + "/Last.key"; }
    QString DefaultFile() const { return TPathUtilities::GetWorkspacePath() + "/Default/Default.key"; }
    // Ends a run inside a test so that the files can be inspected or another Start can follow. The
    // window goes first, while the settings store is still open.
    void Exit()
    {
        FWindow.reset();
        CloseSettingsStore();
    }
    bool Reported(const QString& Text) const
    {
        // Compares the whole message, so a text that merely contains the wanted one does not
        // count.
        for (const TMessageRequest& message : FDialogs.Messages)
            if (message.Message == Text)
                return true;
        return false;
    }
};

TEST_F(ShortcutFilesInTheProgram, TheFirstStartTakesTheShippedDefaultsAndTheExitKeepsThem)
{
    Start();
    EXPECT_TRUE(QFileInfo(DefaultFile()).isFile());
    // Last.key is still absent after the start and can be loaded after Exit, so it is the end of
    // the run that writes it.
    EXPECT_FALSE(QFileInfo::exists(LastFile()));
    // The shipped file holds exactly the built-in defaults.
    TIniFile shipped(DefaultFile());
    ASSERT_TRUE(shipped.LoadFromFile(DefaultFile()));
    EXPECT_EQ(shipped.ReadSections(), QStringList{"frmMain"});
    // Equal counts together with the equal values below mean that the file has neither a missing
    // nor an extra entry. A missing one would read as -1, which matches no shortcut.
    EXPECT_EQ(shipped.ReadSection("frmMain").size(), qsizetype(DefaultShortcuts().size()));
    for (const auto& [name, value] : DefaultShortcuts())
        EXPECT_EQ(shipped.ReadInteger("frmMain", name, -1), value) << name;
    EXPECT_EQ(FWindow->Action("actSave")->shortcut().toString(QKeySequence::PortableText), "Ctrl+S");
    // A missing Last.key is normal on a first start and must not raise a message.
    EXPECT_TRUE(FDialogs.Messages.empty());
    Exit();
    TIniFile last(LastFile());
    ASSERT_TRUE(last.LoadFromFile(LastFile()));
    EXPECT_EQ(last.ReadString("frmMain", "actSave", QString()), "16467");
    // A command without a key is written as 0. The empty default tells that apart from an entry
    // that is not there at all.
    EXPECT_EQ(last.ReadString("frmMain", "actGrid", QString()), "0");
    EXPECT_TRUE(last.SectionExists("frmColors"));
}

TEST_F(ShortcutFilesInTheProgram, TheNextStartTakesTheLastShortcuts)
{
    ASSERT_TRUE(QDir().mkpath(TPathUtilities::GetConfigFilePath()));
    // Ctrl+S (16467) moves from Save to Save As, and the section [Mine] belongs to no form. The
    // file has to exist before Start, which reads it.
    ASSERT_TRUE(test::WriteAll(LastFile(), "[frmMain]\r\nactSave=0\r\nactSaveAs=16467\r\n[Mine]\r\nkept=1\r\n"));
    Start();
    EXPECT_EQ(ActionShortCut(FWindow->Action("actSave")), 0);
    EXPECT_EQ(ActionShortCut(FWindow->Action("actSaveAs")), 16467);
    // A first start adds the shipped keys the last run had not heard of.
    EXPECT_EQ(ActionShortCut(FWindow->Action("actOpen")), 16463);
    // The 0 in the file counts as a choice: Save stays without a key and is not given its default
    // back.
    EXPECT_TRUE(FWindow->Action("actSave")->shortcut().isEmpty());
    ASSERT_TRUE(WinMngr->New("/k/typed.ico"));
    auto icon = std::make_unique<TVTIcon>();
    icon->AddNewImage(16, 16, bc32Bits);
    WinMngr->Selected()->SetImage(std::move(icon));
    FWindow->show();
    FWindow->activateWindow();
    QCoreApplication::processEvents();
    // Ctrl+S now has to open the Save As dialog; the single request also shows that Save did not
    // answer as well.
    QTest::keyClick(FWindow->WorkSpace(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(FDialogs.FileRequests.size(), 1u);
    EXPECT_EQ(FDialogs.FileRequests[0].Kind, TFileDialogKind::fkSave);
    EXPECT_EQ(FDialogs.FileRequests[0].Title, "Save As");
    WinMngr->Selected()->SetModified(false);
    Exit();
    const QByteArray saved = test::ReadAll(LastFile());
    EXPECT_TRUE(saved.contains("[Mine]\r\nkept=1\r\n")) << saved.constData();
    // The two entries are still next to each other and in their old order, so the file is updated
    // and not built anew.
    EXPECT_TRUE(saved.contains("actSave=0\r\nactSaveAs=16467\r\n")) << saved.constData();
    const QByteArray config = test::ReadAll(TPathUtilities::GetConfigFileName());
    EXPECT_TRUE(config.contains("Workspace=Default")) << config.constData();
}

TEST_F(ShortcutFilesInTheProgram, ALastFileThatCannotBeReadIsReportedAndKept)
{
    // The file begins with a valid entry and is then filled up with 2 MiB of semicolons. If part
    // of it were used, Save would have lost its key, which the check for 16467 would reveal.
    QByteArray big = "[frmMain]\r\nactSave=0\r\n";
    big.append(QByteArray(2 * 1024 * 1024, ';'));
    // The second pass puts a folder with content where the file should be, which cannot be opened
    // as a file at all.
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder);
        // Both passes share one fixture, so the folder and the message list are emptied to keep
        // the first pass out of the second.
        QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(TPathUtilities::GetConfigFilePath()));
        if (folder)
            ASSERT_TRUE(QDir().mkpath(LastFile() + "/inside"));
        else
            ASSERT_TRUE(test::WriteAll(LastFile(), big));
        FDialogs.Messages.clear();
        Start();
        EXPECT_TRUE(Reported("Cannot open file Last.key!"));
        EXPECT_EQ(FDialogs.Messages.size(), 1u);
        // The shortcuts stay the built-in ones.
        EXPECT_EQ(ActionShortCut(FWindow->Action("actSave")), 16467);
        // The end of a run normally writes Last.key. Here it must leave the unreadable one alone,
        // which the comparison afterwards checks.
        Exit();
        if (folder)
            EXPECT_TRUE(QFileInfo(LastFile() + "/inside").isDir());
        else
            EXPECT_EQ(test::ReadAll(LastFile()), big);
    }
}

// The menu item that runs a command, searched through the menu tree.
QAction* MenuItem(const QList<QAction*>& Items, const QString& Name, QStringList& Path)
{
    // Searches depth first. A submenu's title is added to Path before the descent and taken off
    // again if nothing was found there, so Path ends up holding just the menus that lead to the
    // item, such as "&Window", "&Workspace". A failed search leaves Path as it was.
    for (QAction* item : Items) {
        if (item->objectName() == Name)
            return item;
        if (QMenu* menu = item->menu()) {
            Path.append(item->text());
            if (QAction* found = MenuItem(menu->actions(), Name, Path))
                return found;
            Path.removeLast();
        }
    }
    return nullptr;
}

// Gives the first row whose caption matches without surrounding spaces, or -1. Each row needs an
// item in column 0.
int RowOf(const QTableWidget& Grid, const QString& Caption)
{
    for (int row = 0; row < Grid.rowCount(); ++row)
        if (Grid.item(row, 0)->text().trimmed() == Caption)
            return row;
    return -1;
}

TEST_F(ShortcutFilesInTheProgram, TheEditorFromTheWindowMenuAppliesItsKeysOnOK)
{
    Start();
    FWindow->show();
    FWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    QStringList path;
    QAction* item = MenuItem(FWindow->Menus().MenuBar->actions(), "actShortcuts", path);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(path, QStringList({"&Window", "&Workspace"}));
    EXPECT_EQ(item->text(), "Keyboard Shortcuts...");
    QStringList messages;
    bool driven = false;
    // trigger opens the editor and does not return until it closes, so the steps are queued first
    // and run in the dialog's event loop. A failed ASSERT leaves just the lambda; driven then
    // stays false and the check after trigger fails the test.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TfrmShortcuts*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor, frmShortcuts.data());
        QTableWidget* grid = editor->grdShortcuts;
        EXPECT_EQ(grid->item(0, 0)->text(), "File");
        const auto pick = [&](const QString& Caption) {
            const int row = RowOf(*grid, Caption);
            ASSERT_GE(row, 0) << Caption.toStdString();
            // The row must be scrolled into view first, because the click goes to its place in the
            // viewport.
            grid->scrollToItem(grid->item(row, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(row, 0)).center());
            QCoreApplication::processEvents();
            EXPECT_EQ(grid->currentRow(), row);
        };
        pick("Open...");
        // Both keys are taken, by Undo and by New Icon, so each is refused with a message. The
        // free Ctrl+K that follows is accepted.
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_Z, Qt::ControlModifier}, std::pair{Qt::Key_N, Qt::ControlModifier}}) {
            QTest::keyClick(editor->edtEdit, key, modifiers);
        }
        QTest::keyClick(editor->edtEdit, Qt::Key_K, Qt::ControlModifier);
        // Copied before OK is clicked, so the list holds what the key presses alone reported.
        for (const TMessageRequest& message : FDialogs.Messages)
            messages.append(message.Message);
        QTest::mouseClick(editor->btnOK, Qt::LeftButton);
        driven = true;
    });
    item->trigger();
    // Qt handles a deferred delete when control returns to an event loop, which does not happen
    // here. Sending these events by hand lets the closed editor go, so that frmShortcuts is null
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(driven);
    EXPECT_EQ(messages,
              QStringList({"The shortcut Ctrl+Z is already in use by \"Menu Command: Edit/ Undo\"!",
                           "The shortcut Ctrl+N is already in use by \"Menu Command: File/ New/ New Icon...\"!"}));
    EXPECT_TRUE(frmShortcuts.isNull());
    QAction* open = FWindow->Action("actOpen");
    EXPECT_EQ(open->shortcut().toString(QKeySequence::PortableText), "Ctrl+K");
    int opened = 0;
    FWindow->Catalogue().Connect("actOpen", [&opened] { ++opened; });
    FWindow->activateWindow();
    QCoreApplication::processEvents();
    QTest::keyClick(FWindow->WorkSpace(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(FWindow->WorkSpace(), Qt::Key_O, Qt::ControlModifier);
    // Two presses but one run: Ctrl+K opens, and the old Ctrl+O no longer does.
    EXPECT_EQ(opened, 1);
}

TEST_F(ShortcutFilesInTheProgram, TheProgramsSummaryIsValidHtmlWithARowPerCommand)
{
    Start();
    const QString file = test::NewTempFolder() + "/summary.htm";
    ASSERT_TRUE(TShortcutSaver(ShortcutSources(*FWindow)).SaveToFile(file));
    const QString page = QString::fromUtf8(test::ReadAll(file));
    // The check of the markup is skipped where xmllint is not installed; the row checks below run
    // regardless.
    if (test::HaveTool("xmllint")) {
        QByteArray out;
        EXPECT_EQ(test::RunTool("xmllint", {"--html", "--noout", file}, &out), 0) << out.constData();
    }
    // Every command of the menus, the panels and the tools has its row.
    int commands = 0;
    // A std::function, because the lambda has to call itself by name. An item with a submenu is
    // entered but not counted.
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& Items) {
        for (QAction* item : Items) {
            if (item->menu())
                walk(item->menu()->actions());
            else if (item->objectName().startsWith("act"))
                ++commands;
        }
    };
    walk(FWindow->Menus().MenuBar->actions());
    const int menuCommands = commands;
    EXPECT_GT(menuCommands, 150);
    // The tools form is left out here because it is counted on its own below; otherwise its
    // commands could count twice.
    for (QWidget* form : ShortcutSources(*FWindow).Panels)
        if (form->objectName() != "frmTools")
            for (QAction* action : TShortcutIO::FormActions(form))
                commands += action->objectName().startsWith("act");
    if (QWidget* tools = ShortcutSources(*FWindow).Tools)
        for (QAction* action : TShortcutIO::FormActions(tools))
            commands += action->objectName().startsWith("act");
    // Makes sure the panels or tools added something, so the row count covers more than the menus.
    EXPECT_GT(commands, menuCommands);
    // The cell with a colspan serves as the mark of a command's row. The cell that holds the key
    // itself, as for Save below, has no colspan and is not counted.
    EXPECT_EQ(page.count("<td class=\"shortcutcols\" colspan="), commands);
    EXPECT_TRUE(page.contains("valign=\"top\">Save</td>\r\n\t\t\t\t<td class=\"shortcutcols\">Ctrl+S</td>  \r\n"));
}

} // namespace
} // namespace velto
