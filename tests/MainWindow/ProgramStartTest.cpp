/*
 * Runs the built program in processes of its own and judges it from outside, by exit codes, timing
 * and the files it leaves. The first test starts one instance, waits until its socket is up, lets
 * a second start hand over a file and then ends the first with SIGTERM. The second test holds the
 * start-up lock itself, so that the program it starts finds another start under way. Both give the
 * program a fresh home folder but share the runtime folder with it, which is where the sockets and
 * the lock are looked for.
 */
#include "Platform/InstanceChannel.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace {

using namespace velto;

// A 1 x 1 32-bit icon.
QByteArray TinyIcon()
{
    // The lengths are passed explicitly because the data contains zero bytes, at which a
    // QByteArray made from a plain literal would end.
    QByteArray ico("\0\0\1\0\1\0", 6);
    const QByteArray entry("\1\1\0\0\1\0\x20\0\x30\0\0\0\x16\0\0\0", 16);
    QByteArray header(40, '\0');
    header[0] = 40;
    header[4] = 1;
    // In an icon the bitmap height counts the colour rows and the mask rows together, so a picture
    // one pixel high states 2.
    header[8] = 2;
    header[12] = 1;
    header[14] = 32;
    return ico + entry + header + QByteArray("\x10\x20\x30\xff", 4) + QByteArray(4, '\0');
}

// Takes the first match in the runtime folder, or gives an empty string while no program has
// created one.
QString ChannelFolder()
{
    QDirIterator it(qEnvironmentVariable("XDG_RUNTIME_DIR"), {"velto2-*"}, QDir::Dirs);
    return it.hasNext() ? it.next() : QString();
}

// Polls every 50 ms until a socket exists and the start-up lock file is gone; a socket alone may
// belong to a start that is still under way. QDir::System is needed because Qt lists sockets only
// with that filter.
bool WaitForInstance(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QString folder = ChannelFolder();
        if (!folder.isEmpty() && !QDir(folder).entryList({"instance-*.sock"}, QDir::System).isEmpty() &&
            !QFile::exists(folder + "/Velto2.lock"))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// The real program, offscreen: a later start hands its files over and ends, and
// SIGTERM closes the first as the user's close does.
TEST(ProgramStart, ALaterStartHandsOverAndTermClosesInOrder)
{
    const QString work = test::NewTempFolder();
    ASSERT_TRUE(test::WriteAll(work + "/c ü.ico", TinyIcon()));
    // Settings of their own, apart from what other tests of this process wrote; the build
    // tree's presets stand for the installation's.
    const QString home = test::NewTempFolder();
    // XDG_RUNTIME_DIR is inherited unchanged, so both programs and ChannelFolder look in the same
    // place.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    environment.insert("XDG_DATA_HOME", home + "/.local/share");
    environment.insert("XDG_DATA_DIRS", VELTO_BUILD_SHARE);
    QProcess first;
    first.setProcessEnvironment(environment);
    first.setWorkingDirectory(work);
    first.start(VELTO2_PROGRAM, {});
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(WaitForInstance(10000));
    const QString folder = ChannelFolder();
    // In Qt's permission flags 0x0070 stands for the group and 0x0007 for others, so only the
    // owner may have access.
    EXPECT_EQ(QFile(folder).permissions() & 0x0077, 0);

    QProcess second;
    second.setProcessEnvironment(environment);
    QDir(work).mkpath("sub");
    // The second start runs one folder deeper, so "../c ü.ico" leads to the icon only when
    // resolved against its own working folder, not the first program's.
    second.setWorkingDirectory(work + "/sub");
    QElapsedTimer clock;
    clock.start();
    second.start(VELTO2_PROGRAM, {"../c ü.ico"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_LT(clock.elapsed(), 5000);

    // Gives the first program time to deal with the handed-over file before it is told to close.
    QThread::msleep(300);
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(10000));
    // A process killed by an unhandled SIGTERM would be reported as CrashExit, so NormalExit shows
    // that the program handled the signal.
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    // The settings are written under .config, which the search enters only with QDir::Hidden.
    QDirIterator configs(home, {"config.cfg"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    ASSERT_TRUE(configs.hasNext());
    const QByteArray config = test::ReadAll(configs.next());
    EXPECT_TRUE(config.contains("[frmMain]"));
    EXPECT_TRUE(config.contains("Workspace=Default"));
    EXPECT_TRUE(QDir(folder).entryList({"instance-*"}, QDir::Files | QDir::System).isEmpty());
}

// While another start holds the start-up lock, a start without files ends at once with
// code 0 and becomes no instance.
TEST(ProgramStart, AStartWithoutFilesDuringAnotherStartEnds)
{
    // The folder is derived from the program's canonical path, so the lock taken here is the one
    // the started program meets.
    const QString folder = TInstanceChannel::Folder(QFileInfo(VELTO2_PROGRAM).canonicalFilePath());
    ASSERT_FALSE(folder.isEmpty());
    TStartupLock starting(folder);
    ASSERT_TRUE(starting.TryLock());
    const QString home = test::NewTempFolder();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/.config");
    QProcess empty;
    empty.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    empty.start(VELTO2_PROGRAM, {});
    ASSERT_TRUE(empty.waitForFinished(10000));
    EXPECT_EQ(empty.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(empty.exitCode(), 0);
    EXPECT_LT(clock.elapsed(), 5000);
    // Neither a socket nor a settings file may appear: the start has to end before it becomes an
    // instance or stores anything.
    EXPECT_TRUE(QDir(folder).entryList({"instance-*"}, QDir::Files | QDir::System).isEmpty());
    QDirIterator configs(home, {"config.cfg"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    EXPECT_FALSE(configs.hasNext());
    starting.Unlock();
}

} // namespace
