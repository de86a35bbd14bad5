/*
 * Tests that taskbar progress is sent as D-Bus signals, and that the calls just return false when
 * there is no session bus. The second test starts a private bus daemon, points the process at it
 * and collects the signals over a separate connection. The session bus address has to be in the
 * environment before Qt first uses that bus.
 */
#include "Services/Widgets/TaskbarProgress.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cstdlib>

namespace velto {

namespace {

// The string-based SLOT connection needs this class's meta-object, which is why the .moc file is
// included at the end.
class TSignalSink : public QObject {
    Q_OBJECT
public:
    std::vector<QVariantList> Updates;
public slots:
    void Update(const QDBusMessage& message) { Updates.push_back(message.arguments()); }
};

} // namespace

TEST(TaskbarProgress, SilentWithoutASessionBus)
{
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Drops any instance set earlier, so that initialization starts afresh.
    SetTaskbarProgress(nullptr);
    EXPECT_FALSE(InitializeTaskbarAPI());
    EXPECT_FALSE(CheckAPI());
    EXPECT_FALSE(SetTaskbarProgressState(TTaskBarProgressState::tbpsNormal));
    EXPECT_FALSE(SetTaskbarProgressValue(3, 10));
}

TEST(TaskbarProgress, SendsLauncherEntryUpdatesOnTheSessionBus)
{
    QProcess daemon;
    // The daemon prints its address on standard output; the test waits for that line, as the
    // address isn't known beforehand.
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000))
        GTEST_SKIP() << "no dbus-daemon";
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    setenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8().constData(), 1);
    // Qt keeps one session bus connection per process, so if it was first used without this
    // address, changing the variable no longer helps.
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "the session bus of this process was set up before";

    QDBusConnection listener = QDBusConnection::connectToBus(address, "listener");
    ASSERT_TRUE(listener.isConnected());
    TSignalSink sink;
    ASSERT_TRUE(listener.connect(QString(), "/com/velto/Velto2", "com.canonical.Unity.LauncherEntry", "Update", &sink,
                                 SLOT(Update(QDBusMessage))));

    SetTaskbarProgress(nullptr);
    ASSERT_TRUE(InitializeTaskbarAPI());
    EXPECT_TRUE(SetTaskbarProgressState(TTaskBarProgressState::tbpsNormal));
    EXPECT_TRUE(SetTaskbarProgressValue(3, 10));
    EXPECT_TRUE(SetTaskbarProgressState(TTaskBarProgressState::tbpsError));
    EXPECT_TRUE(SetTaskbarProgressState(TTaskBarProgressState::tbpsNone));
    // A total of 0 is refused and sends nothing, so the five calls give four updates.
    EXPECT_FALSE(SetTaskbarProgressValue(1, 0));

    QElapsedTimer timer;
    timer.start();
    // Signals are delivered only while events are processed; the time limit ends the loop if some
    // don't arrive.
    while (sink.Updates.size() < 4 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(sink.Updates.size(), 4u);
    for (const QVariantList& update : sink.Updates)
        EXPECT_EQ(update.at(0).toString(), "application://Velto2.desktop");
    // Argument 0 is the application's address and argument 1 the property map. Updates are in call
    // order, so index 1 holds 3 of 10, or 0.3.
    const auto properties = [&](size_t i) { return qdbus_cast<QVariantMap>(sink.Updates[i].at(1)); };
    EXPECT_TRUE(properties(0).value("progress-visible").toBool());
    EXPECT_DOUBLE_EQ(properties(1).value("progress").toDouble(), 0.3);
    EXPECT_TRUE(properties(2).value("urgent").toBool());
    EXPECT_FALSE(properties(3).value("progress-visible").toBool());

    SetTaskbarProgress(nullptr);
    QDBusConnection::disconnectFromBus("listener");
    daemon.kill();
    daemon.waitForFinished();
}

} // namespace velto

#include "TaskbarProgressTest.moc"
