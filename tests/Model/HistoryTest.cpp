#include "Model/History.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace velto {

namespace {

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override { THistoryFolder::SetPath(test::NewTempFolder() + "/history"); }
    void TearDown() override { THistoryFolder::SetPath(QString()); }

    static std::unique_ptr<TMemento> Step(const QString& key)
    {
        auto memento = TMemento::Create();
        EXPECT_NE(memento, nullptr);
        if (memento)
            memento->FKey = key;
        return memento;
    }

    static QStringList Keys(const THistory& history)
    {
        QStringList keys;
        for (int i = 0; i < history.GetCount(); ++i)
            keys << history.GetItem(i)->FKey;
        return keys;
    }
};

} // namespace

TEST_F(HistoryTest, MementoReservesAPrivateFileAndFreesIt)
{
    QString name;
    {
        auto memento = TMemento::Create();
        ASSERT_NE(memento, nullptr);
        name = memento->FFileName;
        const QFileInfo info(name);
        EXPECT_TRUE(info.exists());
        EXPECT_EQ(info.size(), 0);
        EXPECT_TRUE(info.fileName().startsWith("~vt" + QString::number(getpid()) + "_"));
        EXPECT_EQ(info.absolutePath(), QFileInfo(THistoryFolder::GetPath()).absoluteFilePath());
        EXPECT_EQ(QFileInfo(THistoryFolder::GetPath()).permissions() & 0x0077, 0) << "folder open to others";
        memento->FSelectionFileName = THistoryFolder::GetPath() + "/~vtmask.png";
        ASSERT_TRUE(test::WriteAll(memento->FSelectionFileName, "x"));
    }
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_FALSE(QFile::exists(THistoryFolder::GetPath() + "/~vtmask.png"));
}

TEST_F(HistoryTest, DefaultFolderIsPrivateInsideTemp)
{
    THistoryFolder::SetPath(QString());
    auto memento = TMemento::Create();
    ASSERT_NE(memento, nullptr);
    EXPECT_TRUE(THistoryFolder::GetPath().startsWith(QDir::tempPath() + "/"));
    const QFileInfo folder(THistoryFolder::GetPath());
    EXPECT_EQ(folder.permissions() & 0x0077, 0);
    EXPECT_TRUE(THistoryFolder::HasRoomForStep());
}

TEST_F(HistoryTest, FolderPlantedAsLinkIsRefused)
{
    const QString base = test::NewTempFolder();
    ASSERT_TRUE(QDir().mkpath(base + "/elsewhere"));
    ASSERT_TRUE(QFile::link(base + "/elsewhere", base + "/history"));
    THistoryFolder::SetPath(base + "/history");
    EXPECT_EQ(TMemento::Create(), nullptr);
    EXPECT_FALSE(THistoryFolder::HasRoomForStep());
    EXPECT_TRUE(QDir(base + "/elsewhere").isEmpty());
}

TEST_F(HistoryTest, UnwritableFolderGivesNoMemento)
{
    const QString base = test::NewTempFolder();
    ASSERT_TRUE(test::WriteAll(base + "/file", "x"));
    THistoryFolder::SetPath(base + "/file/history");
    EXPECT_EQ(TMemento::Create(), nullptr);
}

TEST_F(HistoryTest, MaximumKeepsTheNewestStates)
{
    THistory history;
    EXPECT_EQ(history.FSelected, -1);
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        auto step = Step(QString::number(i));
        files << step->FFileName;
        history.AddMemento(history.FSelected, 3, std::move(step));
    }
    EXPECT_EQ(Keys(history), QStringList({"2", "3", "4"}));
    EXPECT_EQ(history.FSelected, 2);
    EXPECT_FALSE(QFile::exists(files[0]));
    EXPECT_FALSE(QFile::exists(files[1]));
    EXPECT_TRUE(QFile::exists(files[2]));
    EXPECT_EQ(history.GetItem(history.GetCount()), nullptr);
    EXPECT_EQ(history.GetItem(-1), nullptr);
}

TEST_F(HistoryTest, AddingCutsTheRedoBranch)
{
    THistory history;
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        auto step = Step(QString::number(i));
        files << step->FFileName;
        history.AddMemento(history.FSelected, 20, std::move(step));
    }
    history.FSelected = 1;
    history.AddMemento(history.FSelected, 20, Step("new"));
    EXPECT_EQ(Keys(history), QStringList({"0", "1", "new"}));
    EXPECT_EQ(history.FSelected, 2);
    for (int i = 2; i < 5; ++i)
        EXPECT_FALSE(QFile::exists(files[i])) << i;
}

TEST_F(HistoryTest, KeepOperationsAndClear)
{
    THistory history;
    for (int i = 0; i < 4; ++i)
        history.AddMemento(history.FSelected, 20, Step(QString::number(i)));
    history.KeepLast(4);
    history.KeepLast(-1);
    EXPECT_EQ(history.GetCount(), 4);
    history.KeepLast(2);
    EXPECT_EQ(Keys(history), QStringList({"2", "3"}));
    history.KeepUntil(5);
    EXPECT_EQ(history.GetCount(), 2);
    history.KeepUntil(0);
    EXPECT_EQ(Keys(history), QStringList({"2"}));
    history.KeepUntil(-1);
    EXPECT_EQ(history.GetCount(), 0);

    history.AddMemento(-1, 20, Step("a"));
    history.AddMemento(0, 1, Step("b"));
    EXPECT_EQ(Keys(history), QStringList({"b"}));
    const QString file = history.GetItem(0)->FFileName;
    history.Clear();
    EXPECT_EQ(history.GetCount(), 0);
    EXPECT_EQ(history.FSelected, -1);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(HistoryTest, LeftoversOfDeadInstancesOnlyAreRemoved)
{
    const QString folder = THistoryFolder::GetPath();
    auto mine = TMemento::Create();
    ASSERT_NE(mine, nullptr);

    // A process number above the kernel's limit stands for an instance that has ended.
    QProcess running;
    running.start("sleep", {"30"});
    ASSERT_TRUE(running.waitForStarted());

    const QString dead = folder + "/~vt" + "999999999_1.tmp";
    const QString live = folder + "/~vt" + QString::number(running.processId()) + "_2.tmp";
    const QString foreign = folder + "/~vtABCD.tmp";
    const QString unrelated = folder + "/notes.txt";
    for (const QString& path : {dead, live, foreign, unrelated})
        ASSERT_TRUE(test::WriteAll(path, "x"));

    EXPECT_EQ(THistoryFolder::RemoveLeftovers(), 1);
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_TRUE(QFile::exists(unrelated));
    EXPECT_TRUE(QFile::exists(mine->FFileName));
    running.kill();
    running.waitForFinished();
}

} // namespace velto
