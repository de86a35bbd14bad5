/*
 * Exercises the recent-file list from adding a name to showing, selecting and storing it. Each
 * manager takes ownership of a setting object holding numbered slots, and passes changes on to its
 * pop-up menu and to up to two attached menu lists. The fixture opens a settings store before each
 * test and closes it afterwards, so managers are created while a store is open. Slots count from
 * 1, and an empty slot reads as an empty string.
 */
#include "Services/Widgets/RecentFileManager.h"
#include "Platform/RecentDocuments.h"
#include "Services/Core/SettingsBase.h"
#include "Support/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

namespace velto {

namespace {

// A menu list that keeps what it was last filled with, as slot number and caption.
class TRecordingList : public IRecentFilesMenuList {
public:
    // The manager owns the list object, so the captions are written to a string list that belongs
    // to the test and can be read directly there.
    explicit TRecordingList(QStringList* captions) : FCaptions(captions) {}
    void Fill(const TRecentFileManager& Manager) override
    {
        FCaptions->clear();
        // Empty slots are skipped but the others keep their own number: with only slots 2 and 5
        // filled, the captions start with "2:" and "5:".
        for (int i = 1; i <= TRecentFileManager::Count; ++i)
            if (!Manager.GetRecentFile(i).isEmpty())
                *FCaptions << TRecentFileManager::Caption(i, Manager.GetRecentFile(i));
    }

private:
    QStringList* FCaptions;
};

class RecentFileManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        FFile = test::NewTempFolder() + "/Settings/config.cfg";
        ASSERT_TRUE(OpenSettingsStore(FFile));
    }
    void TearDown() override { CloseSettingsStore(); }

    // Returns every slot, empty ones included, so a comparison also checks positions and the total
    // of ten.
    static QStringList Entries(const TRecentFileManager& manager)
    {
        QStringList entries;
        for (int i = 1; i <= TRecentFileManager::Count; ++i)
            entries << manager.GetRecentFile(i);
        return entries;
    }
    // Both ends are included, so Names(1, 10) gives ten names; added in that order, the last one
    // ends up in slot 1.
    static QStringList Names(int from, int to)
    {
        QStringList names;
        for (int i = from; i <= to; ++i)
            names << QString("/f/%1.ico").arg(i);
        return names;
    }

    QString FFile;
};

} // namespace

TEST_F(RecentFileManager, AddKeepsTheNewestFirst)
{
    struct TCase {
        const char* Name;
        QStringList Adds;
        QStringList Expected;
    };
    const QStringList tenNewestFirst = {"/f/10.ico", "/f/9.ico", "/f/8.ico", "/f/7.ico", "/f/6.ico",
                                        "/f/5.ico",  "/f/4.ico", "/f/3.ico", "/f/2.ico", "/f/1.ico"};
    // After names 1 to 10 are added, slot 1 holds 10 and slot 5 holds 6. Adding 6 again moves it
    // to slot 1 and shifts 10, 9, 8 and 7 down by one, while 5 to 1 stay where they are. Names
    // differing only in case are separate entries.
    const TCase cases[] = {
        {"one", {"/a.ico"}, {"/a.ico", "", "", "", "", "", "", "", "", ""}},
        {"entry 5 to the top",
         Names(1, 10) << "/f/6.ico",
         {"/f/6.ico", "/f/10.ico", "/f/9.ico", "/f/8.ico", "/f/7.ico", "/f/5.ico", "/f/4.ico", "/f/3.ico", "/f/2.ico",
          "/f/1.ico"}},
        {"the top again", Names(1, 10) << "/f/10.ico", tenNewestFirst},
        {"an eleventh drops the oldest",
         Names(1, 11),
         {"/f/11.ico", "/f/10.ico", "/f/9.ico", "/f/8.ico", "/f/7.ico", "/f/6.ico", "/f/5.ico", "/f/4.ico", "/f/3.ico",
          "/f/2.ico"}},
        {"case counts", {"/a.ico", "/A.ico"}, {"/A.ico", "/a.ico", "", "", "", "", "", "", "", ""}},
    };
    for (const TCase& c : cases) {
        TRecentFileManager manager(std::make_unique<TRecentFilesSetting>());
        // All cases run against the one store opened in SetUp, so each starts by emptying the
        // list.
        manager.Clear();
        for (const QString& name : c.Adds)
            manager.Add(name);
        EXPECT_EQ(Entries(manager), c.Expected) << c.Name;
    }
}

TEST_F(RecentFileManager, EmptySlotsKeepTheirNumbersInThePopUpAndTheLists)
{
    QStringList first;
    QStringList second;
    {
        // The slots are filled before the setting is moved into the manager, which owns it from
        // then on.
        auto setting = std::make_unique<TRecentFilesSetting>();
        setting->Recent2 = QStringLiteral("/docs/Tom & Jerry.ico");
        setting->Recent5 = QStringLiteral("/docs/b.cur");
        TRecentFileManager manager(std::move(setting));
        // Attaching a list fills it at once; the captions are compared below without any further
        // call.
        manager.SetMenu(std::make_unique<TRecordingList>(&first));
        manager.SetMenu2(std::make_unique<TRecordingList>(&second));

        // An ampersand is doubled in the caption because a menu would take a single one as a
        // mnemonic mark. The tool tip shows the name unchanged.
        const QStringList expected = {"2: /docs/Tom && Jerry.ico", "5: /docs/b.cur"};
        EXPECT_EQ(first, expected);
        EXPECT_EQ(second, expected);
        QStringList popUp;
        QStringList hints;
        for (QAction* item : manager.PopUp()->actions()) {
            popUp << item->text();
            hints << item->toolTip();
        }
        EXPECT_EQ(popUp, expected);
        EXPECT_EQ(hints, (QStringList{"/docs/Tom & Jerry.ico", "/docs/b.cur"}));

        manager.Clear();
        EXPECT_TRUE(first.isEmpty());
        EXPECT_TRUE(manager.PopUp()->actions().isEmpty());
    }
}

TEST_F(RecentFileManager, AClickHandsTheFileNameOverEvenWhenItsHandlerAddsAFile)
{
    auto setting = std::make_unique<TRecentFilesSetting>();
    setting->Recent1 = QStringLiteral("/x/one.ico");
    setting->Recent3 = QStringLiteral("/x/a&b.ico");
    TRecentFileManager manager(std::move(setting));
    QStringList selected;
    // Adding from inside the handler reorders the list, and with it the pop-up, while the clicked
    // action is still being handled. The name must therefore stay valid throughout the call.
    manager.OnSelected = [&](const QString& fileName) {
        selected << fileName;
        manager.Add(fileName);
    };
    // Empty slots have no action, so index 1 is the second filled slot, number 3. Its file then
    // moves to slot 1, and the menu still has two actions because the name was not added twice.
    manager.PopUp()->actions().at(1)->trigger();
    EXPECT_EQ(selected, QStringList{"/x/a&b.ico"});
    EXPECT_EQ(manager.GetRecentFile(1), "/x/a&b.ico");
    EXPECT_EQ(manager.PopUp()->actions().size(), 2);

    manager.Select("/x/one.ico");
    EXPECT_EQ(selected, (QStringList{"/x/a&b.ico", "/x/one.ico"}));
}

TEST_F(RecentFileManager, TheThreeListsPersistInTheirOwnSections)
{
    {
        // The inner scope ends the first three managers before the store is written and closed.
        // The new ones below can then get their names only from the reopened file.
        TRecentFileManager documents(std::make_unique<TRecentFilesSetting>());
        TRecentFileManager icons(std::make_unique<TRecentFilesIclSetting>());
        TRecentFileManager cursors(std::make_unique<TRecentFilesCulSetting>());
        documents.Add("/d/1.vel");
        icons.Add("/d/lib.icl");
        icons.Add("/d/lib2.icl");
        cursors.Add("/d/cursors.dll");
    }
    ASSERT_TRUE(UpdateFile());
    CloseSettingsStore();
    const QByteArray cfg = test::ReadAll(FFile);
    EXPECT_TRUE(cfg.contains("[RecentFilesIcl]")) << cfg.constData();
    ASSERT_TRUE(OpenSettingsStore(FFile));

    TRecentFileManager documents(std::make_unique<TRecentFilesSetting>());
    TRecentFileManager icons(std::make_unique<TRecentFilesIclSetting>());
    TRecentFileManager cursors(std::make_unique<TRecentFilesCulSetting>());
    EXPECT_EQ(Entries(documents).mid(0, 2), (QStringList{"/d/1.vel", ""}));
    EXPECT_EQ(Entries(icons).mid(0, 3), (QStringList{"/d/lib2.icl", "/d/lib.icl", ""}));
    EXPECT_EQ(Entries(cursors).mid(0, 2), (QStringList{"/d/cursors.dll", ""}));
}

TEST_F(RecentFileManager, AddAnnouncesTheFileToTheDesktopAndClearDoesNotTakeItBack)
{
    // An earlier run may have left this file behind; once it is removed, a match can come only
    // from the Add below.
    QFile::remove(TRecentDocuments::FileName());
    const QString path = test::NewTempFolder() + "/pic.png";
    ASSERT_TRUE(test::WriteAll(path, "x"));
    TRecentFileManager manager(std::make_unique<TRecentFilesSetting>());
    manager.Add(path);
    manager.Clear();
    EXPECT_TRUE(test::ReadAll(TRecentDocuments::FileName()).contains("pic.png"));
}

} // namespace velto
