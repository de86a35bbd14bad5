#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace velto {

// The private meeting place of the running instances of one program file for one
// user: "$XDG_RUNTIME_DIR/velto2-<hash of the program path>", or a folder of ours
// under the temporary folder. It holds the start-up lock and, per live instance, a
// lock file (its marker) and a listening socket. A copy of the program elsewhere
// has another hash and so never meets this one.
class TInstanceChannel {
public:
    // Hand-over messages larger than this are refused whole.
    static constexpr qsizetype MaxMessageSize = 1024 * 1024;

    // Creates (or checks) the folder: made 0700, refused when it is a link, another
    // user owns it or others may enter it. Empty when no private folder exists; Why
    // then says what was wrong.
    static QString Folder(const QString& ProgramPath, QString* Why = nullptr);
    // The canonical path of the running program file.
    static QString ProgramPath();

    // A message: UTF-8 absolute paths, each ended by a NUL byte.
    static QByteArray EncodeMessage(const QStringList& Paths);
    // The paths of a message, none when it breaks a rule (too large, invalid UTF-8, a
    // path that is not absolute, a missing final NUL, no path at all).
    static std::optional<QStringList> DecodeMessage(const QByteArray& Message);

    // The sockets of the live instances, oldest first. A marker left by a dead process
    // is removed with its socket.
    static QStringList LiveInstances(const QString& Folder);
    // Sends the paths to the first live instance that acknowledges them within the
    // timeout; false when none did.
    static bool HandOver(const QString& Folder, const QStringList& Paths, int TimeoutMs = 5000);
};

// The start-up lock: held by the one instance that is between its start and the end
// of its first activation. A lock of a dead process is stale and taken over.
class TStartupLock {
public:
    explicit TStartupLock(const QString& Folder);
    // Without waiting; false while another live process holds it.
    bool TryLock();
    void Unlock();
    bool IsLocked() const { return FLock && FLock->isLocked(); }

private:
    std::unique_ptr<QLockFile> FLock;
};

// One live instance: its marker lock and its listener. Accepts only peers of its own
// user, acknowledges a valid message at once and reports its paths through a queued
// call; a message breaking a rule is refused and the channel goes on serving.
class TInstanceListener : public QObject {
    Q_OBJECT
public:
    using TReceived = std::function<void(const QStringList&)>;

    explicit TInstanceListener(const QString& Folder, QObject* Parent = nullptr);
    ~TInstanceListener() override;

    // Takes the marker and starts listening; false when either failed.
    bool Start();
    void SetOnReceived(TReceived Handler) { FOnReceived = std::move(Handler); }
    QString SocketPath() const { return FSocketPath; }
    // True when another live instance's marker is held in the folder.
    bool OthersAlive() const;

    // A client that sends nothing complete within this time is dropped.
    static constexpr int ClientTimeoutMs = 3000;

private:
    void Accept();
    void Read(QLocalSocket* Client);
    void Finish(QLocalSocket* Client, bool Accepted);

    QString FFolder;
    QString FBaseName;
    QString FSocketPath;
    std::unique_ptr<QLockFile> FMarker;
    QLocalServer* FServer = nullptr;
    TReceived FOnReceived;
};

} // namespace velto
