#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <mutex>

class QEventLoop;
class QThread;

namespace velto::test {

// An HTTP server on 127.0.0.1 with a thread of its own, so it answers while the test's
// thread blocks or runs a nested loop. Every request is logged by its path; a path
// without a route gets 404. A silent server accepts and never answers.
class TLoopbackServer {
public:
    struct TRoute {
        int Status = 200;
        QByteArray Body;
        QByteArray ContentType = "text/html";
        // The announced length; -1 announces the body's own, a larger one truncates it.
        qint64 Announced = -1;
        // The answer waits this long.
        int DelayMs = 0;
    };

    TLoopbackServer();
    ~TLoopbackServer();
    TLoopbackServer(const TLoopbackServer&) = delete;
    TLoopbackServer& operator=(const TLoopbackServer&) = delete;

    // "http://127.0.0.1:<port>/".
    QUrl Base() const;
    // Path as requested, from "/" on ("/update/version.txt").
    void SetRoute(const QString& Path, const TRoute& Route);
    void SetRoute(const QString& Path, int Status, const QByteArray& Body);
    void SetSilent(bool Silent);
    // The requested paths in arrival order.
    QStringList Log() const;
    int Count(const QString& Path) const;
    void ClearLog();

private:
    class TWorker;
    friend class TWorker;
    TRoute Find(const QString& Path, bool& Silent);

    mutable std::mutex FMutex;
    QHash<QString, TRoute> FRoutes;
    bool FSilent = false;
    QStringList FLog;
    quint16 FPort = 0;
    std::unique_ptr<QThread> FThread;
    QEventLoop* FLoop = nullptr;
};

} // namespace velto::test
