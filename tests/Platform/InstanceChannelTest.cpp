/*
 * Checks how running instances hand file paths to each other over a local socket. A message is a
 * list of paths, sent behind a four-byte length, and the listener answers with one byte, 'A' for
 * accepted or 'R' for refused. Client and listener share one thread here, so the client side has
 * to run the event loop while it waits. The tests also cover the access modes of folder and
 * socket, and the markers and locks in the folder.
 */
#include "Platform/InstanceChannel.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSysInfo>

#include <sys/stat.h>

using namespace velto;

namespace {

// Puts the size in front, highest byte first. It is a separate argument so that a test can
// announce a length that differs from the message.
QByteArray Frame(const QByteArray& message, quint32 size)
{
    QByteArray frame;
    frame.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    return frame + message;
}

// Sends raw bytes to a listener while the event loop runs; the one-byte answer.
char Exchange(const QString& socketPath, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(1000))
        return 0;
    socket.write(bytes);
    socket.flush();
    QElapsedTimer clock;
    clock.start();
    // The listener works only while events are processed, so a plain blocking wait would never see
    // its answer. After five seconds the loop gives up and the result stays 0.
    while (socket.bytesAvailable() < 1 && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        socket.waitForReadyRead(10);
    }
    char answer = 0;
    socket.getChar(&answer);
    return answer;
}

mode_t ModeOf(const QString& path)
{
    // Zeroed first, so a path that cannot be examined gives mode 0 and fails the comparisons.
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

TEST(InstanceChannel, MessagesAreAbsoluteUtf8PathsEndedByNul)
{
    const QStringList paths = {"/tmp/a.ico", "/tmp/c ü.ico", "/tmp/line\nbreak.ico"};
    EXPECT_EQ(TInstanceChannel::DecodeMessage(TInstanceChannel::EncodeMessage(paths)), paths);
    // The explicit lengths keep the final NUL in each message. The last case is the allowed
    // maximum plus one byte.
    const struct {
        const char* Name;
        QByteArray Message;
    } refused[] = {
        {"empty", QByteArray()},
        {"relative", QByteArray("a.ico\0", 6)},
        {"no final NUL", QByteArray("/tmp/a.ico")},
        {"invalid UTF-8", QByteArray("/tmp/\xff\xfe.ico\0", 12)},
        {"empty name", QByteArray("/a\0\0", 4)},
        {"over the cap", QByteArray(TInstanceChannel::MaxMessageSize, '/') + QByteArray(1, '\0')},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(TInstanceChannel::DecodeMessage(c.Message).has_value()) << c.Name;
}

TEST(InstanceChannel, TheFolderIsPrivate)
{
    const QString folder = TInstanceChannel::Folder("/opt/velto/Velto2");
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_NE(folder, TInstanceChannel::Folder("/elsewhere/Velto2"));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // With mode 0755 the folder must no longer be handed out, and the caller must learn the
    // reason.
    QString why;
    EXPECT_NE(TInstanceChannel::Folder("/opt/velto/Velto2", &why), folder);
    EXPECT_FALSE(why.isEmpty());
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

TEST(InstanceChannel, AListenerAcceptsValidMessagesAndRefusesHostileOnes)
{
    const QString folder = TInstanceChannel::Folder("/opt/velto/listener");
    TInstanceListener listener(folder);
    ASSERT_TRUE(listener.Start());
    EXPECT_EQ(ModeOf(listener.SocketPath()), 0600u);
    QList<QStringList> received;
    listener.SetOnReceived([&](const QStringList& paths) { received.append(paths); });

    // This client connects and sends nothing; it stays open to show that it does not hold up the
    // others.
    QLocalSocket silent;
    silent.connectToServer(listener.SocketPath());
    ASSERT_TRUE(silent.waitForConnected(1000));

    // Only the header is sent: the announced size alone must bring the refusal.
    EXPECT_EQ(Exchange(listener.SocketPath(), Frame(QByteArray(), quint32(TInstanceChannel::MaxMessageSize + 1))), 'R');
    EXPECT_EQ(Exchange(listener.SocketPath(), Frame(QByteArray("/a\xff\0", 4), 4)), 'R');
    EXPECT_EQ(Exchange(listener.SocketPath(), Frame(QByteArray("rel\0", 4), 4)), 'R');
    const QByteArray good = TInstanceChannel::EncodeMessage({"/tmp/x.ico", "/tmp/y.ico"});
    EXPECT_EQ(Exchange(listener.SocketPath(), Frame(good, quint32(good.size()))), 'A');
    QCoreApplication::processEvents();
    // Exactly one call shows that none of the three refused messages reached the callback.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0], QStringList({"/tmp/x.ico", "/tmp/y.ico"}));

    EXPECT_EQ(TInstanceChannel::LiveInstances(folder), QStringList{listener.SocketPath()});
}

TEST(InstanceChannel, AStaleMarkerIsRemoved)
{
    const QString folder = TInstanceChannel::Folder("/opt/velto/stale");
    // A marker whose process is gone.
    test::WriteAll(folder + "/instance-0000000000000001-999999.lock",
                   "999999\nVelto2\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    test::WriteAll(folder + "/instance-0000000000000001-999999.sock", "");
    EXPECT_TRUE(TInstanceChannel::LiveInstances(folder).isEmpty());
    EXPECT_FALSE(QFile::exists(folder + "/instance-0000000000000001-999999.sock"));
    TStartupLock first(folder);
    TStartupLock second(folder);
    EXPECT_TRUE(first.TryLock());
    EXPECT_FALSE(second.TryLock());
    first.Unlock();
    EXPECT_TRUE(second.TryLock());
}

} // namespace
