/*
 * Runs TFileManagerLink against a dbus-daemon started for the test instead of the session bus of
 * the desktop. The fixture opens a client connection, gives its name to the link and installs a
 * handler that collects the URLs the link asks to open. A test that calls StartService puts a
 * recording object behind the file manager's bus name; without that call the link has to fall back
 * to the handler. Teardown goes in order: service thread, object, connections, link settings,
 * daemon.
 */
#include "Platform/FileManagerLink.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QThread>

using namespace velto;
using namespace velto::test;

namespace {

// The file manager's D-Bus object, answering on a thread of its own as a file manager
// process would.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // The test reads the calls on its own thread while the slots run on the service thread, so the
    // list is copied under the lock.
    QStringList Calls() const
    {
        QMutexLocker lock(&FMutex);
        return FCalls;
    }

public slots:
    Q_SCRIPTABLE void ShowItems(const QStringList& Uris, const QString& StartupId)
    {
        Record("ShowItems", Uris, StartupId);
    }
    Q_SCRIPTABLE void ShowFolders(const QStringList& Uris, const QString& StartupId)
    {
        Record("ShowFolders", Uris, StartupId);
    }

private:
    void Record(const QString& Method, const QStringList& Uris, const QString&)
    {
        QMutexLocker lock(&FMutex);
        FCalls.append(Method + " " + Uris.join("|"));
    }
    mutable QMutex FMutex;
    QStringList FCalls;
};

// A private session bus for one test.
class PrivateBus : public ::testing::Test {
public:
    void SetUp() override
    {
        // The daemon prints its address as a line on standard output, which is read below. With
        // --nofork it stays the process that FDaemon started, so TearDown can kill it.
        FDaemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        ASSERT_TRUE(FDaemon.waitForStarted(5000)) << "dbus-daemon did not start";
        ASSERT_TRUE(FDaemon.waitForReadyRead(5000));
        FAddress = QString::fromUtf8(FDaemon.readLine()).trimmed();
        ASSERT_FALSE(FAddress.isEmpty());
        const QDBusConnection client = QDBusConnection::connectToBus(FAddress, "velto-link");
        ASSERT_TRUE(client.isConnected());
        TFileManagerLink::SetBusName("velto-link");
        // The handler captures the fixture, so TearDown must take it out before the fixture is
        // destroyed.
        TFileManagerLink::SetOpenUrl([this](const QUrl& url) {
            FOpened.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        // A QThread must not be destroyed while it runs, hence quit and then wait.
        if (FServiceThread.isRunning()) {
            FServiceThread.quit();
            FServiceThread.wait();
        }
        // The fake leaves the connection before it closes: the closing connection's thread
        // would otherwise reach it while the fixture destroys it.
        QDBusConnection("velto-service").unregisterObject("/org/freedesktop/FileManager1");
        QDBusConnection::disconnectFromBus("velto-service");
        QDBusConnection::disconnectFromBus("velto-link");
        TFileManagerLink::SetBusName(QString());
        TFileManagerLink::SetOpenUrl(nullptr);
        FDaemon.kill();
        FDaemon.waitForFinished(5000);
    }
    void StartService()
    {
        QDBusConnection service = QDBusConnection::connectToBus(FAddress, "velto-service");
        ASSERT_TRUE(service.isConnected());
        // Slots run on the thread the object lives in, so a call is answered even while the test's
        // thread is blocked waiting.
        FService.moveToThread(&FServiceThread);
        FServiceThread.start();
        // The object is in place before the name is claimed, so a caller that finds the name also
        // finds the object.
        ASSERT_TRUE(
            service.registerObject("/org/freedesktop/FileManager1", &FService, QDBusConnection::ExportScriptableSlots));
        ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
    }

    QProcess FDaemon;
    QString FAddress;
    QThread FServiceThread;
    FakeFileManager FService;
    QList<QUrl> FOpened;
};

} // namespace

TEST_F(PrivateBus, AFileGoesAsItsExactUriAndNothingInItsNameRuns)
{
    StartService();
    const QString dir = NewTempFolder();
    const QString file = dir + "/a\"b$(touch x);c.png";
    ASSERT_TRUE(WriteAll(file, "png"));
    // A shell that ran the touch in the file name would create x in the current directory, which
    // is why the test moves there and looks for x below.
    ASSERT_TRUE(QDir::setCurrent(dir));
    EXPECT_TRUE(TFileManagerLink::Show(file));
    EXPECT_TRUE(TFileManagerLink::Show(dir));
    const QString uri = QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded());
    EXPECT_TRUE(uri.endsWith("/a%22b$(touch%20x);c.png")) << uri.toStdString();
    EXPECT_EQ(QUrl(uri).toLocalFile(), file);
    EXPECT_EQ(FService.Calls(),
              (QStringList{"ShowItems " + uri, "ShowFolders " + QUrl::fromLocalFile(dir).toString()}));
    EXPECT_FALSE(QFileInfo::exists(dir + "/x"));
    EXPECT_FALSE(QFileInfo::exists("x"));
    EXPECT_TRUE(FOpened.isEmpty());
}

TEST_F(PrivateBus, WithoutAServiceTheDesktopOpensTheFolder)
{
    const QString dir = NewTempFolder();
    ASSERT_TRUE(WriteAll(dir + "/a.png", "png"));
    EXPECT_TRUE(TFileManagerLink::Show(dir));
    EXPECT_TRUE(TFileManagerLink::Show(dir + "/a.png"));
    EXPECT_FALSE(TFileManagerLink::Show(QString()));
    // The file falls back to its folder, so both calls give the same URL; the empty path adds
    // none.
    EXPECT_EQ(FOpened, (QList<QUrl>{QUrl::fromLocalFile(dir), QUrl::fromLocalFile(dir)}));
}

#include "FileManagerLinkTest.moc"
