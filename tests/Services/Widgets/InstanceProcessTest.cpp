/*
 * Starts real processes of the instance host and judges them by their printed lines, their exit
 * codes and the files in their channel folder. THost wraps one process: its constructor starts it,
 * the waiting methods gather output until a condition holds, and Close() ends it through its
 * input. Most tests keep one instance running and start others, which hand their names over or run
 * on their own. The folder depends on the program's path, so the tests share it and a host left
 * running would disturb the next test.
 */
#include "Platform/InstanceChannel.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <memory>
#include <sys/stat.h>

using namespace velto;

namespace {

// One process of the instance host; what it printed, line by line.
class THost {
public:
    // A failed start is not reported here; it shows when the first wait for a line fails.
    THost(const QStringList& arguments, const QString& workingFolder = QDir::currentPath(),
          const QString& program = INSTANCE_HOST)
    {
        FProcess.setWorkingDirectory(workingFolder);
        FProcess.start(program, arguments);
        FProcess.waitForStarted(5000);
    }
    // Ends a host that a failed assertion left running, so that later tests do not meet it as a
    // live instance.
    ~THost()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }

    // Adds new output to the buffer and splits the whole of it again. The piece after the last
    // newline is either empty or an unfinished line and is dropped: "first\ninst" gives just
    // "first".
    QStringList Lines()
    {
        FOutput += FProcess.readAllStandardOutput();
        QStringList lines = QString::fromUtf8(FOutput).split('\n');
        lines.removeLast();
        return lines;
    }
    // The names it opened, in order.
    QStringList Opened()
    {
        QStringList names;
        for (const QString& line : Lines())
            if (line.startsWith("open "))
                names.append(line.mid(5));
        return names;
    }
    // Tests the condition before the clock, so output that is already there succeeds without
    // waiting. Each turn then waits up to 50 ms for more output.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > timeoutMs)
                return false;
            FProcess.waitForReadyRead(50);
        }
        return true;
    }
    bool WaitForLine(const QString& line)
    {
        return WaitFor([&] { return Lines().contains(line); });
    }
    bool WaitForOpened(int count)
    {
        // More names than asked for also end the wait, so the callers compare the exact list
        // afterwards.
        return WaitFor([&] { return Opened().size() >= count; });
    }
    // Whether it sees itself as the only live instance.
    bool IsOnlyInstance()
    {
        const auto answers = [&] { return Lines().filter(QRegularExpression("^only ")); };
        // The host answers an empty input line with an "only" line. Counting the earlier answers
        // first keeps an old one from being taken for the new one; no answer in time counts as no.
        const qsizetype before = answers().size();
        FProcess.write("\n");
        FProcess.waitForBytesWritten(2000);
        if (!WaitFor([&] { return answers().size() > before; }))
            return false;
        return answers().last() == "only yes";
    }
    // Ends it as closing its input does; its exit code, -1 when it did not end.
    int Close()
    {
        FProcess.closeWriteChannel();
        return Finish();
    }
    int Finish(int timeoutMs = 15000)
    {
        // A crash or a kill gives -1 as well as a timeout, so a test that expects 0 also proves a
        // normal end.
        if (!FProcess.waitForFinished(timeoutMs) || FProcess.exitStatus() != QProcess::NormalExit)
            return -1;
        Lines();
        return FProcess.exitCode();
    }
    // SIGKILL cannot be caught, so the host gets no chance to remove its socket or release its
    // lock in an orderly way.
    void Kill()
    {
        ::kill(pid_t(FProcess.processId()), SIGKILL);
        FProcess.waitForFinished(5000);
    }

private:
    QProcess FProcess;
    QByteArray FOutput;
};

// Derived from the canonical path of the program, which is why a copy elsewhere gets a folder of
// its own.
QString HostFolder()
{
    return TInstanceChannel::Folder(QFileInfo(INSTANCE_HOST).canonicalFilePath());
}

mode_t ModeOf(const QString& path)
{
    // Zeroed first, so a path that cannot be examined yields mode 0 and fails the comparison.
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

// Puts the size before the message as four bytes, highest first: 100 becomes 0, 0, 0, 100. The
// size is passed separately so that a test can announce a length other than the one it sends.
QByteArray Frame(const QByteArray& message, quint32 size)
{
    QByteArray frame;
    frame.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    return frame + message;
}

TEST(InstanceProcess, LaterStartsHandTheirNamesOverInOrderAsAbsolutePaths)
{
    // Links are resolved because the system reports a process's working folder in resolved form,
    // and the expected paths have to match that.
    const QString work = QDir(test::NewTempFolder()).canonicalPath();
    ASSERT_TRUE(QDir(work).mkpath("sub"));
    THost first({});
    ASSERT_TRUE(first.WaitForLine("instance"));
    const QStringList live = TInstanceChannel::LiveInstances(HostFolder());
    ASSERT_EQ(live.size(), 1);
    EXPECT_EQ(ModeOf(HostFolder()), 0700u);
    EXPECT_EQ(ModeOf(live[0]), 0600u);

    QStringList many, manyAbsolute;
    for (int i = 0; i < 300; ++i) {
        // Zero-padded from n000.ico to n299.ico, so each name is distinct and a lost or swapped
        // one shows in the comparison.
        many.append(QString("n%1.ico").arg(i, 3, 10, QChar('0')));
        manyAbsolute.append(work + "/" + many.last());
    }
    const struct {
        const char* Name;
        QString WorkingFolder;
        QStringList Arguments;
        QStringList Expected;
    } cases[] = {
        {"relative from another folder, non-ASCII",
         work + "/sub",
         {"../c ü.ico", "./d.ico", "/elsewhere/e.ico"},
         {work + "/c ü.ico", work + "/sub/d.ico", "/elsewhere/e.ico"}},
        {"300 names", work, many, manyAbsolute},
    };
    int opened = 0;
    for (const auto& c : cases) {
        THost later(c.Arguments, c.WorkingFolder);
        EXPECT_EQ(later.Finish(), 0) << c.Name;
        EXPECT_EQ(later.Lines(), QStringList{"handed-over"}) << c.Name;
        ASSERT_TRUE(first.WaitForOpened(opened + int(c.Expected.size()))) << c.Name;
        // Skips the names of earlier cases: after the first case opened three, the 300 names are
        // compared from index 3.
        EXPECT_EQ(first.Opened().mid(opened), c.Expected) << c.Name;
        opened += int(c.Expected.size());
    }
    EXPECT_EQ(first.Close(), 0);
    // QDir::System is needed because sockets are not listed as ordinary files.
    EXPECT_TRUE(QDir(HostFolder()).entryList(QDir::Files | QDir::System).isEmpty());
}

TEST(InstanceProcess, NamesHandedOverDuringAStartOpenAfterItsOwn)
{
    // The hold has to outlast both later starts, since the test then expects that nothing has been
    // opened yet.
    THost first({"--hold", "3000", "/w/a.ico"});
    ASSERT_TRUE(first.WaitForLine("instance"));
    // While it holds the start-up lock: files are handed over, a start without files ends.
    THost later({"/w/b.ico", "/w/c.ico"});
    EXPECT_EQ(later.Finish(), 0);
    EXPECT_EQ(later.Lines(), QStringList{"handed-over"});
    THost empty({});
    EXPECT_EQ(empty.Finish(), 0);
    EXPECT_TRUE(empty.Lines().isEmpty());
    EXPECT_TRUE(first.Opened().isEmpty());

    ASSERT_TRUE(first.WaitForOpened(3));
    EXPECT_EQ(first.Opened(), QStringList({"/w/a.ico", "/w/b.ico", "/w/c.ico"}));
    EXPECT_EQ(first.Close(), 0);
}

TEST(InstanceProcess, AKilledInstanceBlocksNoLaterStart)
{
    {
        // Killed while it holds the start-up lock and listens.
        THost killed({"--hold", "60000", "/w/a.ico"});
        ASSERT_TRUE(killed.WaitForLine("instance"));
        killed.Kill();
    }
    // Proves that the kill left files behind; without them the next start would have nothing to
    // overcome.
    EXPECT_FALSE(QDir(HostFolder()).entryList(QDir::Files | QDir::System).isEmpty());

    QElapsedTimer clock;
    clock.start();
    THost next({"/w/b.ico"});
    ASSERT_TRUE(next.WaitForOpened(1));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(next.Opened(), QStringList{"/w/b.ico"});
    // Counts instances that answer as live, whatever the killed one left in the folder.
    EXPECT_EQ(TInstanceChannel::LiveInstances(HostFolder()).size(), 1);

    THost later({"/w/c.ico"});
    EXPECT_EQ(later.Finish(), 0);
    ASSERT_TRUE(next.WaitForOpened(2));
    EXPECT_EQ(next.Opened(), QStringList({"/w/b.ico", "/w/c.ico"}));
    EXPECT_EQ(next.Close(), 0);
    EXPECT_TRUE(QDir(HostFolder()).entryList(QDir::Files | QDir::System).isEmpty());
}

TEST(InstanceProcess, HostileClientsAreRefusedWhileTheChannelServes)
{
    THost first({});
    ASSERT_TRUE(first.WaitForLine("instance"));
    const QStringList live = TInstanceChannel::LiveInstances(HostFolder());
    ASSERT_EQ(live.size(), 1);

    // Each entry breaks one rule of the message format. "half a message" announces 100 bytes and
    // sends 4, while "over the cap" announces one byte too many. The last two have correct
    // lengths, counting the zero that ends a name: "/w/", one bad byte, ".ico" and the zero make
    // 9.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } hostile[] = {
        {"silent", QByteArray()},
        {"half a message", Frame("/w/x", 100)},
        {"over the cap", Frame(QByteArray(64 * 1024, '/'), quint32(TInstanceChannel::MaxMessageSize + 1))},
        {"invalid UTF-8", Frame(QByteArray("/w/\xff.ico\0", 9), 9)},
        {"relative path", Frame(QByteArray("w.ico\0", 6), 6)},
    };
    // Held here so that the connections stay open during the real hand-over. The pointers are
    // needed because a QLocalSocket can be neither copied nor moved.
    std::vector<std::unique_ptr<QLocalSocket>> clients;
    for (const auto& c : hostile) {
        clients.push_back(std::make_unique<QLocalSocket>());
        clients.back()->connectToServer(live[0]);
        ASSERT_TRUE(clients.back()->waitForConnected(2000)) << c.Name;
        clients.back()->write(c.Bytes);
        clients.back()->waitForBytesWritten(2000);
    }

    // While the silent ones stay connected, a real hand-over goes through at once.
    QElapsedTimer clock;
    clock.start();
    THost later({"/w/good.ico"});
    EXPECT_EQ(later.Finish(), 0);
    EXPECT_LT(clock.elapsed(), 2000);
    ASSERT_TRUE(first.WaitForOpened(1));

    for (size_t i = 0; i < clients.size(); ++i) {
        QLocalSocket& client = *clients[i];
        QElapsedTimer wait;
        wait.start();
        // Ends on an answer, a disconnect or after six seconds. The silent client sends nothing to
        // react to, so its refusal has to come from the host giving up on it.
        while (client.bytesAvailable() < 1 && client.state() == QLocalSocket::ConnectedState && wait.elapsed() < 6000)
            client.waitForReadyRead(100);
        // Stays 0 if no byte came, so a missing answer fails like a wrong one.
        char answer = 0;
        client.getChar(&answer);
        EXPECT_EQ(answer, 'R') << hostile[i].Name;
    }
    EXPECT_EQ(first.Opened(), QStringList{"/w/good.ico"});
    EXPECT_EQ(first.Close(), 0);
}

TEST(InstanceProcess, StartsThatRunOnTheirOwn)
{
    THost first({});
    ASSERT_TRUE(first.WaitForLine("instance"));
    // Read without a further wait, so the host has to print this line before "instance".
    EXPECT_TRUE(first.Lines().contains("first"));
    EXPECT_TRUE(first.IsOnlyInstance());

    // The copy has another canonical path and so another channel folder, which makes it a first
    // instance beside the running one.
    const QString copy = test::NewTempFolder() + "/InstanceHost";
    ASSERT_TRUE(QFile::copy(INSTANCE_HOST, copy));
    const struct {
        const char* Name;
        QString Program;
        QStringList Arguments;
        QStringList Opened;
        bool FirstInstance;
    } cases[] = {
        {"a start without files", INSTANCE_HOST, {}, {}, false},
        {"multiple instances allowed", INSTANCE_HOST, {"--multiple", "/w/m.ico"}, {"/w/m.ico"}, false},
        {"a copy in another folder", copy, {"/w/k.ico"}, {"/w/k.ico"}, true},
    };
    for (const auto& c : cases) {
        THost own(c.Arguments, QDir::currentPath(), c.Program);
        ASSERT_TRUE(own.WaitForLine("instance")) << c.Name;
        EXPECT_TRUE(own.Lines().contains(c.FirstInstance ? "first" : "not first")) << c.Name;
        ASSERT_TRUE(own.WaitForOpened(int(c.Opened.size()))) << c.Name;
        EXPECT_EQ(own.Opened(), c.Opened) << c.Name;
        EXPECT_EQ(own.IsOnlyInstance(), c.FirstInstance) << c.Name;
        // Both sides are asked, because each must see the other when they share a folder and
        // neither may when they do not.
        EXPECT_EQ(first.IsOnlyInstance(), c.FirstInstance) << c.Name;
        EXPECT_EQ(own.Close(), 0) << c.Name;
        EXPECT_TRUE(first.IsOnlyInstance()) << c.Name;
    }
    EXPECT_TRUE(first.Opened().isEmpty());
    EXPECT_EQ(first.Close(), 0);
}

} // namespace
