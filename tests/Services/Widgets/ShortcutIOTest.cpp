/*
 * Tests saving and loading action shortcuts as an INI-style file, with a section for each form and
 * a key for each action's object name. The fixture builds two forms with five actions in total,
 * and its helpers set and read their shortcuts as one flat row of values. A test typically sets
 * values, saves or loads through a new TShortcutIO, and compares both the actions and the bytes on
 * disk. Shortcuts are plain numbers, with 0 meaning none.
 */
#include "Services/Widgets/ShortcutIO.h"
#include "Services/Widgets/BaseForm.h"
#include "Support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeySequence>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {

// A form with actions registered in creation order.
class TActionForm : public TfrmBase {
public:
    // The form's name becomes the section and the object name becomes the key, so both must match
    // the file. The actions are children of the form, and the pointers kept here are valid as long
    // as it lives.
    TActionForm(const QString& Name, const QStringList& Actions) : TfrmBase(Name)
    {
        for (const QString& name : Actions) {
            auto* action = new QAction(name, this);
            action->setObjectName(name);
            Components().Add(action);
            FActions.push_back(action);
        }
    }
    QAction* Action(int Index) const { return FActions[size_t(Index)]; }

private:
    std::vector<QAction*> FActions;
};

class ShortcutFiles : public ::testing::Test {
public:
    void SetUp() override
    {
        Main = std::make_unique<TActionForm>("frmMain", QStringList{"actSave", "actOpen", "actUndo"});
        Panel = std::make_unique<TActionForm>("frmLayers", QStringList{"actNewLayer", "actDelLayer"});
        Folder = test::NewTempFolder();
        File = Folder + "/Last.key";
    }
    // The forms are passed as plain pointers and stay owned by the fixture. Each call makes a new
    // object, so nothing carries over between a save and a load but the file.
    TShortcutIO IO(const QString& FileName) const { return TShortcutIO(FileName, {Main.get(), Panel.get()}); }
    // The first three values go to the main form and the next two to the panel, the same order in
    // which Values() reads them. More than five would run past the panel's actions.
    void Give(std::initializer_list<TShortCut> Values) const
    {
        int i = 0;
        for (const TShortCut value : Values) {
            QAction* action = i < 3 ? Main->Action(i) : Panel->Action(i - 3);
            SetActionShortCut(action, value);
            ++i;
        }
    }
    std::vector<TShortCut> Values() const
    {
        return {ActionShortCut(Main->Action(0)), ActionShortCut(Main->Action(1)), ActionShortCut(Main->Action(2)),
                ActionShortCut(Panel->Action(0)), ActionShortCut(Panel->Action(1))};
    }

    std::unique_ptr<TActionForm> Main;
    std::unique_ptr<TActionForm> Panel;
    QString Folder;
    QString File;
};

// The file's inode: a save through a temporary file gives the name a new one.
ino_t Inode(const QString& File)
{
    // Returns 0 if the file can't be examined.
    struct stat info {};
    return ::stat(QFile::encodeName(File).constData(), &info) == 0 ? info.st_ino : 0;
}

// The Ctrl values are 16384 plus the key's character code, so Ctrl+S is 16384 + 83 = 16467. Alt
// adds 32768 instead: 32768 + 88 = 32856 for X.
const TShortCut CtrlS = 16467;
const TShortCut CtrlO = 16463;
const TShortCut CtrlZ = 16474;
const TShortCut AltX = 32856;

TEST_F(ShortcutFiles, SaveLoadAndSaveAgainGiveTheSameBytes)
{
    Give({CtrlS, CtrlO, 0, AltX, 0});
    ASSERT_TRUE(IO(File).Save());
    const QByteArray first = test::ReadAll(File);
    EXPECT_TRUE(first.contains("[frmMain]\r\nactSave=16467\r\nactOpen=16463\r\nactUndo=0\r\n")) << first.constData();
    EXPECT_TRUE(first.contains("[frmLayers]\r\nactNewLayer=32856\r\nactDelLayer=0\r\n")) << first.constData();
    // The actions get different values before loading, so the old ones can come back only from the
    // file. Undo holds a shortcut here, which the stored 0 has to clear.
    Give({0, 0, CtrlZ, 0, 0});
    ASSERT_TRUE(IO(File).Load());
    EXPECT_EQ(Values(), (std::vector<TShortCut>{CtrlS, CtrlO, 0, AltX, 0}));
    EXPECT_EQ(Main->Action(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(Main->Action(2)->shortcut(), QKeySequence());
    const ino_t written = Inode(File);
    ASSERT_TRUE(IO(File).Save());
    EXPECT_EQ(test::ReadAll(File), first);
    EXPECT_EQ(Inode(File), written) << "a file holding these values is not written again";
    // One changed value is enough to have the file replaced, which shows as a new inode.
    Give({CtrlS, CtrlO, CtrlZ, AltX, 0});
    ASSERT_TRUE(IO(File).Save());
    EXPECT_NE(Inode(File), written);
    EXPECT_TRUE(test::ReadAll(File).contains("actUndo=16474\r\n"));
    Give({CtrlS, CtrlO, 0, AltX, 0});
    ASSERT_TRUE(IO(File).Save());
    EXPECT_EQ(test::ReadAll(File), first);
    // A folder that is missing is made.
    ASSERT_TRUE(IO(Folder + "/new/deeper/Name.key").Save());
    EXPECT_EQ(test::ReadAll(Folder + "/new/deeper/Name.key"), first);
}

TEST_F(ShortcutFiles, OtherSectionsAndKeysSurviveAndMissingKeysClearTheirActions)
{
    // No form has an action called actGone, yet its line must survive a save. actSave is updated
    // in place after it, so the order of keys is kept too.
    ASSERT_TRUE(test::WriteAll(File, "[Other]\r\nkey=text\r\n[frmMain]\r\nactGone=16467\r\nactSave=16463\r\n"));
    Give({CtrlS, CtrlO, CtrlZ, AltX, AltX});
    ASSERT_TRUE(IO(File).Load());
    // Only actSave is in the file; the others lose their keys.
    EXPECT_EQ(Values(), (std::vector<TShortCut>{CtrlO, 0, 0, 0, 0}));
    EXPECT_EQ(ActionsWithShortCut(AltX).size(), 0u);
    Give({CtrlZ, 0, 0, 0, 0});
    ASSERT_TRUE(IO(File).Save());
    const QByteArray saved = test::ReadAll(File);
    EXPECT_TRUE(saved.contains("[Other]\r\nkey=text\r\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("actGone=16467\r\nactSave=16474\r\n")) << saved.constData();
}

TEST_F(ShortcutFiles, OnlyValuesAUserMayAssignLoad)
{
    // Text that isn't a plain decimal number in 16-bit range gives 0: 70000 is above 65535, and
    // "0x4053" is refused although it equals 16467. Being in range isn't enough, as 65 and 16584
    // are also refused.
    const std::pair<const char*, TShortCut> cases[] = {
        {"abc", 0},     {"-5", 0},      {"70000", 0},     {"16467x", 0}, {"65", 0},
        {"16584", 0},   {"8308", 8308}, {"16467", CtrlS}, {"0", 0},      {"112", 112},
        {"8305", 8305}, {"", 0},        {"+16467", 0},    {"0x4053", 0}, {"99999999999999999999", 0},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(test::WriteAll(File, QByteArray("[frmMain]\r\nactSave=") + text + "\r\n"));
        // The action starts with a shortcut, so a refused value must clear it and not merely leave
        // it alone. The load as a whole still succeeds.
        Give({AltX, 0, 0, 0, 0});
        ASSERT_TRUE(IO(File).Load());
        EXPECT_EQ(ActionShortCut(Main->Action(0)), value);
    }
}

TEST_F(ShortcutFiles, AFileThatCannotBeReadIsRefusedWhole)
{
    const QByteArray good = "[frmMain]\r\nactSave=16463\r\n";
    QByteArray big = good;
    // The file begins with valid content and is refused only because of the 2 MiB of padding.
    big.append(QByteArray(2 * 1024 * 1024, ';'));
    ASSERT_TRUE(test::WriteAll(Folder + "/big.key", big));
    ASSERT_TRUE(QDir().mkpath(Folder + "/folder.key"));
    QStringList refused = {Folder + "/big.key", Folder + "/folder.key", Folder + "/missing.key"};
    // Permission bits don't stop the root user from reading, so the locked file is tried only for
    // other users.
    if (geteuid() != 0) {
        ASSERT_TRUE(test::WriteAll(Folder + "/locked.key", good));
        QFile(Folder + "/locked.key").setPermissions(QFileDevice::WriteOwner);
        refused.append(Folder + "/locked.key");
    }
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        Give({CtrlS, CtrlO, CtrlZ, AltX, 0});
        EXPECT_FALSE(IO(name).Load());
        // A failed load changes no action, unlike a successful one, which clears those missing
        // from the file.
        EXPECT_EQ(Values(), (std::vector<TShortCut>{CtrlS, CtrlO, CtrlZ, AltX, 0}));
    }
    // Saving over a file that cannot be read leaves it as it was.
    EXPECT_FALSE(IO(Folder + "/big.key").Save());
    EXPECT_EQ(test::ReadAll(Folder + "/big.key"), big);
    EXPECT_FALSE(IO(Folder + "/folder.key").Save());
    EXPECT_TRUE(QFileInfo(Folder + "/folder.key").isDir());
}

} // namespace

} // namespace velto
