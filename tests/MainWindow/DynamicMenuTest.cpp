/*
 * Checks the menu lists that are filled at run time: recent files, workspaces, open documents and
 * languages. Each list stands after the fixed items of its menu, so the tests skip those, compare
 * captions and ticks, and trigger entries by position. The first three tests build a list on a
 * bare menu, the others use the menus of a started main window. Some refills wait for the event
 * loop, which is why a test may call processEvents between a change and the next look at the menu.
 */
#include "MainWindow/DynamicMenu.h"
#include "MainWindow/MainMenus.h"
#include "MainWindow/MainWindowFixture.h"
#include "Services/Core/RecentFilesSetting.h"
#include "Services/Core/Settings.h"
#include "Services/Widgets/LanguageManager.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>

namespace velto {

namespace {

// Shows separators as "-" so that positions stay visible, and keeps the text as the action holds
// it: an ampersand meant to be seen appears as "&&".
QStringList Captions(const QMenu& Menu)
{
    QStringList captions;
    for (QAction* action : Menu.actions())
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

// Gives captions and not positions, so of two entries with the same caption it cannot tell which
// one is ticked.
QStringList Ticked(const QMenu& Menu)
{
    QStringList ticked;
    for (QAction* action : Menu.actions())
        if (action->isChecked())
            ticked << action->text();
    return ticked;
}

// A menu with the fixed items a list stands after.
std::unique_ptr<QMenu> FixedMenu()
{
    // The caption and the separator take indexes 0 and 1, so the first list entry is at index 2 in
    // the tests that use this menu.
    auto menu = std::make_unique<QMenu>();
    menu->addAction(QStringLiteral("&Clear"));
    menu->addSeparator();
    return menu;
}

void Touch(const QString& FileName)
{
    // Opening for writing creates an empty file, which is enough because the list is checked by
    // file names only.
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << FileName.toStdString();
}

} // namespace

TEST(RecentFilesList, ACommandOpensByItsDataAndMayRefillItsOwnList)
{
    TRecentFileManager manager(std::make_unique<TRecentFilesSetting>());
    auto menu = FixedMenu();
    manager.SetMenu(std::make_unique<TRecentFilesListDynamicMenu>(menu.get(), &manager));
    // Each Add goes to the top, so adding three, two, one gives the order one, two, three.
    for (const char* name : {"/d/three.ico", "/d/two.ico", "/d/one.ico"})
        manager.Add(QString::fromUtf8(name));
    ASSERT_EQ(menu->actions().size(), 5);

    QStringList opened;
    manager.OnSelected = [&](const QString& fileName) {
        opened << fileName;
        manager.Add(fileName); // as opening does: the list is refilled inside its own click
    };
    // Index 4 is two fixed items plus two entries, which makes it the third entry, three.ico.
    menu->actions().at(4)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringList{"/d/three.ico"});
    // The reopened file moves to the top and is not listed twice; one and two each go down a place
    // and are renumbered.
    EXPECT_EQ(Captions(*menu), (QStringList{"&Clear", "-", "1: /d/three.ico", "2: /d/one.ico", "3: /d/two.ico"}));
    EXPECT_TRUE(Ticked(*menu).isEmpty());
}

TEST(RecentFilesList, AnEmptyPositionKeepsTheNumbersOfTheOthers)
{
    // Positions 1, 2 and 4 filled, 3 empty, as a settings file may hold them.
    auto setting = std::make_unique<TRecentFilesSetting>();
    // The positions are filled before the setting moves into the manager, which owns it from then
    // on.
    setting->Recent1 = QStringLiteral("/a/one.ico");
    setting->Recent2 = QStringLiteral("/a/R&D.ico");
    setting->Recent4 = QStringLiteral("/a/four.ico");
    TRecentFileManager manager(std::move(setting));
    auto menu = FixedMenu();
    manager.SetMenu(std::make_unique<TRecentFilesListDynamicMenu>(menu.get(), &manager));
    manager.RefreshMenu();
    // The file in position 4 is the third entry of the menu but still reads "4:". The ampersand is
    // doubled in the caption so that it shows and does not become a mnemonic.
    EXPECT_EQ(Captions(*menu), (QStringList{"&Clear", "-", "1: /a/one.ico", "2: /a/R&&D.ico", "4: /a/four.ico"}));
    // The action's data holds the path with its single ampersand, so a click need not take the
    // path from the caption.
    EXPECT_EQ(menu->actions().at(3)->data().toString(), QStringLiteral("/a/R&D.ico"));
}

TEST(WorkspaceList, NamesOncePerNameInNameOrderTheCurrentTicked)
{
    TGlobalSetting settings;
    // Puts a local object in place of the global setting until the last line restores it. An early
    // return in between would leave Setting pointing to a dead local, so the checks in this body
    // are EXPECT_ and not ASSERT_.
    TGlobalSetting* saved = std::exchange(Setting, &settings);
    const QString folder = test::NewTempFolder();
    // The names cover the cases: zeta has two files and appears once; beta and BETA differ only in
    // case and also give one entry; notes.txt, upper.WRK and the nameless .wrk give none.
    for (const char* name :
         {"zeta.wrk", "zeta.key", "Alpha.key", "beta.wrk", "BETA.key", "R&D.wrk", "notes.txt", "upper.WRK", ".wrk"})
        Touch(folder + "/" + QString::fromUtf8(name));
    // A folder whose name ends in .wrk must not be listed as a workspace.
    QDir(folder).mkdir(QStringLiteral("Default.wrk"));
    Setting->Workspace = QStringLiteral("zeta");

    QStringList loaded;
    auto menu = FixedMenu();
    TWorkspaceListDynamicMenu list(menu.get(), folder, [&](const QString& name) { loaded << name; });
    list.Fill();
    // The second Fill must replace the entries of the first; if it appended, each name would show
    // twice.
    list.Fill();
    EXPECT_EQ(Captions(*menu), (QStringList{"&Clear", "-", "Alpha", "BETA", "R&&D", "zeta"}));
    EXPECT_EQ(Ticked(*menu), QStringList{"zeta"});
    // Index 4 is the third entry. The callback must receive "R&D", without the doubled ampersand
    // of the caption.
    menu->actions().at(4)->trigger();
    EXPECT_EQ(loaded, QStringList{"R&D"});
    Setting = saved;
}

// The empty subclass gives these tests their own suite name on the shared fixture.
class MenuListsInTheMainWindow : public test::MainWindowFixture {};

TEST_F(MenuListsInTheMainWindow, RecentFilesFillTheFileMenuAndTheOpenDropDown)
{
    Start();
    ASSERT_NE(RecentFileMngr, nullptr);
    QStringList opened;
    // The opener stands in for real loading, so the paths need not exist, and it records what the
    // menu asks to open.
    FWindow->SetFileOpener([&](const QString& fileName) {
        opened << fileName;
        return true;
    });
    RecentFileMngr->Add(QStringLiteral("/x/first.ico"));
    RecentFileMngr->Add(QStringLiteral("/x/second.cur"));
    const TMainMenus& menus = FWindow->Menus();
    EXPECT_EQ(Captions(*menus.RecentFiles).mid(2), (QStringList{"1: /x/second.cur", "2: /x/first.ico"}));
    // The drop-down keeps its invisible placeholder first.
    EXPECT_EQ(Captions(*menus.OpenDropDown).mid(1), (QStringList{"1: /x/second.cur", "2: /x/first.ico"}));
    // After the placeholder at index 0, index 2 is the second entry, first.ico.
    menus.OpenDropDown->actions().at(2)->trigger();
    EXPECT_EQ(opened, QStringList{"/x/first.ico"});
}

TEST_F(MenuListsInTheMainWindow, TheWindowMenuListsTheDocumentsAndSelectsTheClickedOne)
{
    Start();
    ASSERT_NE(WinMngr, nullptr);
    QMenu* menu = FWindow->Menus().Window;
    // Counted before any document is open, so the entry for window i is at index fixed + i.
    const qsizetype fixed = menu->actions().size();
    // Two paths share the file name same.ico. Their captions are equal, so the clicks below must
    // find the right window by something other than the caption.
    for (const char* name : {"/one/same.ico", "/two/same.ico", "/r/R&D.ico"})
        ASSERT_TRUE(WinMngr->New(QString::fromUtf8(name)));
    ASSERT_EQ(menu->actions().size(), fixed + 3);
    EXPECT_EQ(Captions(*menu).mid(int(fixed)), (QStringList{"same.ico", "same.ico", "R&&D.ico"}));
    EXPECT_EQ(Ticked(*menu), QStringList{"R&&D.ico"});

    menu->actions().at(fixed)->trigger();
    EXPECT_EQ(WinMngr->Selected(), WinMngr->GetWindow(0));
    menu->actions().at(fixed + 1)->trigger();
    EXPECT_EQ(WinMngr->Selected(), WinMngr->GetWindow(1));
    EXPECT_EQ(Ticked(*menu), QStringList{"same.ico"});
    // The tick's caption fits both same.ico entries, so the position has to be checked as well.
    EXPECT_TRUE(menu->actions().at(fixed + 1)->isChecked());

    // A command whose window has gone does nothing, even before the list is refilled.
    QAction* first = menu->actions().at(fixed);
    WinMngr->GetWindow(0)->SetModified(false);
    WinMngr->Close(WinMngr->GetWindow(0));
    ASSERT_EQ(WinMngr->GetCount(), 2);
    // With window 0 closed the others move down by one, so index 1 is now R&D.ico. The stale
    // command must not change this selection.
    WinMngr->Select(WinMngr->GetWindow(1));
    first->trigger();
    EXPECT_EQ(WinMngr->Selected(), WinMngr->GetWindow(1));
    // The closed window's entry leaves the menu once the event loop has run; until then the action
    // could still be triggered.
    QCoreApplication::processEvents();
    EXPECT_EQ(menu->actions().size(), fixed + 2);
}

TEST_F(MenuListsInTheMainWindow, TheLanguagesListSwitchesTheProgramAndItsUntitledCaptions)
{
    // The language files are written before Start, so that they are there when the window fills
    // its list.
    QDir().mkpath(TPathUtilities::GetLanguagePath());
    // The two letters f are written as \x66 because a plain f after \x96 would be read as another
    // hex digit of that escape.
    ASSERT_TRUE(test::WriteAll(TPathUtilities::GetLanguagePath() + "/German.lng",
                               "[General]\r\nLanguageName=German\r\nLocalizedLanguageName=Deutsch\r\n"
                               "[MSG]\r\nmsgUntitled=Unbenannt\r\n"
                               "[frmMain]\r\nactOpen.Caption=\xC3\x96\x66\x66nen...\r\n"));
    ASSERT_TRUE(test::WriteAll(TPathUtilities::GetLanguagePath() + "/English.lng",
                               "[General]\r\nLanguageName=English\r\nLocalizedLanguageName=English\r\n"));
    Start();
    ASSERT_NE(LanguageMngr, nullptr);
    ASSERT_TRUE(WinMngr->New(QString()));
    // A file name that looks like the program's own untitled caption, to show that a language
    // change leaves it alone.
    ASSERT_TRUE(WinMngr->New(QStringLiteral("/x/Untitled-9.ico")));
    QMenu* menu = FWindow->Menus().Languages;
    const QStringList fixed = Captions(*menu).mid(0, 2);
    // In file-name order.
    EXPECT_EQ(Captions(*menu).mid(2), (QStringList{"English (English)", "Deutsch (German)"}));
    EXPECT_EQ(Ticked(*menu), QStringList{"English (English)"});
    EXPECT_EQ(menu->actions().at(3)->toolTip(), "German.lng");

    // Two fixed items and English come first, so index 3 is German.
    menu->actions().at(3)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Setting->LanguageFile.Get(), "German.lng");
    EXPECT_EQ(FWindow->Action("actOpen")->text(), QString::fromUtf8("\xC3\x96\x66\x66nen..."));
    EXPECT_EQ(Captions(*menu).mid(0, 2), fixed);
    EXPECT_EQ(Ticked(*menu), QStringList{"Deutsch (German)"});
    // Only the start is compared, as the number after the dash does not matter here; the caption
    // hint and the Window menu must show this same title.
    const QString untitled = WinMngr->GetWindow(0)->windowTitle();
    EXPECT_TRUE(untitled.startsWith("Unbenannt-")) << untitled.toStdString();
    EXPECT_EQ(WinMngr->GetWindow(0)->GetCaptionHint(), untitled);
    // A file's own name is never the program's text.
    EXPECT_EQ(WinMngr->GetWindow(1)->windowTitle(), "Untitled-9.ico");
    QStringList windows = Captions(*FWindow->Menus().Window);
    EXPECT_TRUE(windows.contains(untitled));

    // English.lng has no text for actOpen, so switching back must restore the built-in "Open..."
    // and not keep the German caption.
    menu->actions().at(2)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(FWindow->Action("actOpen")->text(), "Open...");
    EXPECT_TRUE(WinMngr->GetWindow(0)->windowTitle().startsWith("Untitled-"));
    EXPECT_EQ(Ticked(*menu), QStringList{"English (English)"});
}

} // namespace velto
