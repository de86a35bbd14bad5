/*
 * Answers HTTP requests from a table of routes on a second thread. The constructor starts that
 * thread and waits until the port is known; there a TWorker owns the listening socket, gathers the
 * header of a request and asks Find for the route. Routes, log and silent flag are shared with the
 * test's thread and guarded by FMutex. The destructor ends the event loop and joins the thread.
 */
#include "Support/LoopbackServer.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <condition_variable>

namespace velto::test {

class TLoopbackServer::TWorker : public QObject {
public:
    explicit TWorker(TLoopbackServer& Owner) : FOwner(Owner)
    {
        // Port 0 lets the system pick a free port, so test processes running side by side do not
        // collide.
        FServer.listen(QHostAddress::LocalHost, 0);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection())
                Serve(socket);
        });
    }
    quint16 Port() const { return FServer.serverPort(); }

private:
    void Serve(QTcpSocket* socket)
    {
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            // The header may arrive in several pieces, which are gathered until the blank line.
            // Once that is there, later data such as a request body brings no second answer.
            if (request->contains("\r\n\r\n"))
                return;
            *request += socket->readAll();
            const qsizetype end = request->indexOf("\r\n\r\n");
            if (end < 0) {
                if (request->size() > 64 * 1024)
                    socket->abort();
                return;
            }
            // "GET /a?b=1 HTTP/1.1" gives "/a?b=1": a query stays part of the path that routes and
            // log use.
            const QList<QByteArray> first = request->left(request->indexOf("\r\n")).split(' ');
            const QString path = first.size() >= 2 ? QString::fromLatin1(first[1]) : QString();
            bool silent = false;
            const TRoute route = FOwner.Find(path, silent);
            if (silent)
                return;
            const QByteArray reason = route.Status / 100 == 2 ? "OK" : "Error";
            const QByteArray answer = "HTTP/1.1 " + QByteArray::number(route.Status) + " " + reason +
                                      "\r\nContent-Type: " + route.ContentType + "\r\nContent-Length: " +
                                      QByteArray::number(route.Announced < 0 ? route.Body.size() : route.Announced) +
                                      "\r\nConnection: close\r\n\r\n" + route.Body;
            // With the socket as context, the timer is dropped if the socket is deleted first.
            // disconnectFromHost sends what is still buffered before it closes.
            QTimer::singleShot(route.DelayMs, socket, [socket, answer] {
                socket->write(answer);
                socket->disconnectFromHost();
            });
        });
    }

    TLoopbackServer& FOwner;
    QTcpServer FServer;
};

TLoopbackServer::TLoopbackServer()
{
    std::mutex ready;
    std::condition_variable started;
    bool up = false;
    FThread.reset(QThread::create([this, &ready, &started, &up] {
        TWorker worker(*this);
        QEventLoop loop;
        {
            std::lock_guard lock(ready);
            FPort = worker.Port();
            FLoop = &loop;
            up = true;
        }
        started.notify_one();
        loop.exec();
    }));
    FThread->start();
    std::unique_lock lock(ready);
    started.wait(lock, [&] { return up; });
}

TLoopbackServer::~TLoopbackServer()
{
    // Queued, so that a quit posted before loop.exec() has begun is still handled inside it; a
    // direct call that early would be lost.
    QMetaObject::invokeMethod(FLoop, &QEventLoop::quit, Qt::QueuedConnection);
    FThread->wait();
}

QUrl TLoopbackServer::Base() const
{
    return QUrl(QString("http://127.0.0.1:%1/").arg(FPort));
}

void TLoopbackServer::SetRoute(const QString& Path, const TRoute& Route)
{
    std::lock_guard lock(FMutex);
    FRoutes.insert(Path, Route);
}

void TLoopbackServer::SetRoute(const QString& Path, int Status, const QByteArray& Body)
{
    TRoute route;
    route.Status = Status;
    route.Body = Body;
    SetRoute(Path, route);
}

void TLoopbackServer::SetSilent(bool Silent)
{
    std::lock_guard lock(FMutex);
    FSilent = Silent;
}

QStringList TLoopbackServer::Log() const
{
    std::lock_guard lock(FMutex);
    return FLog;
}

int TLoopbackServer::Count(const QString& Path) const
{
    std::lock_guard lock(FMutex);
    return int(FLog.count(Path));
}

void TLoopbackServer::ClearLog()
{
    std::lock_guard lock(FMutex);
    FLog.clear();
}

// Logs the path even when the server is silent or has no such route. The result is a copy, so the
// worker can go on using it after the lock is released while a test replaces the route.
TLoopbackServer::TRoute TLoopbackServer::Find(const QString& Path, bool& Silent)
{
    std::lock_guard lock(FMutex);
    FLog.append(Path);
    Silent = FSilent;
    if (const auto found = FRoutes.find(Path); found != FRoutes.end())
        return *found;
    TRoute missing;
    missing.Status = 404;
    missing.Body = "not found";
    return missing;
}

} // namespace velto::test
