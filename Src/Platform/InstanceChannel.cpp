/*
 * Lets a newly started program pass its file paths to an instance that is already running, over a
 * local socket in a folder private to the user. The sender lists the marker locks in that folder,
 * connects to the socket beside each held one and sends a length header and the paths until one
 * instance answers with an acceptance byte. The listener takes its marker first and its socket
 * second, collects a message over as many reads as it needs, answers, and then queues the handler.
 * The folder is the state both sides share, so they must derive it from the same program path.
 */
#include "Platform/InstanceChannel.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velto {

namespace {

constexpr char AckAccepted = 'A';
constexpr char AckRefused = 'R';
constexpr int HeaderSize = 4;
const QString LockSuffix = QStringLiteral(".lock");
const QString SocketSuffix = QStringLiteral(".sock");

// The first 16 hex digits, 64 bits of the digest, keep the folder name short; Linux limits a Unix
// socket path to about 108 bytes.
QString ProgramHash(const QString& programPath)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(programPath.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// True when the path is a real folder of this user that nobody else may enter; it is
// made when missing.
bool PrivateFolder(const QString& path, QString* why)
{
    const QByteArray native = QFile::encodeName(path);
    // An existing folder is no error here: the checks below apply to it just as to a new one.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (why)
            *why = QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat info {};
    // lstat does not follow links, so a symbolic link fails the folder test even when it points to
    // a folder.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        if (why)
            *why = QStringLiteral("%1 is not a folder").arg(path);
        return false;
    }
    if (info.st_uid != ::getuid()) {
        if (why)
            *why = QStringLiteral("%1 belongs to another user").arg(path);
        return false;
    }
    // 077 covers all group and other permissions: a folder of mode 0750 leaves 050 and is refused,
    // one of mode 0700 leaves 0.
    if ((info.st_mode & 077) != 0) {
        if (why)
            *why = QStringLiteral("others may enter %1").arg(path);
        return false;
    }
    return true;
}

// Most significant byte first: a size of 300 is written as 00 00 01 2C.
void WriteHeader(QByteArray& out, quint32 size)
{
    out.append(char((size >> 24) & 0xFF));
    out.append(char((size >> 16) & 0xFF));
    out.append(char((size >> 8) & 0xFF));
    out.append(char(size & 0xFF));
}

// Needs four bytes in the array. Going through uchar matters: where char is signed, a byte of 0xFF
// would otherwise widen to 0xFFFFFFFF and spoil the other bytes.
quint32 ReadHeader(const QByteArray& in)
{
    const auto byte = [&](int i) { return quint32(uchar(in[i])); };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

// The kernel supplies the peer's user id, so it does not depend on anything the client sends. When
// it cannot be obtained, the client counts as another user.
bool PeerIsThisUser(QLocalSocket* client)
{
    struct ucred cred {};
    socklen_t length = sizeof(cred);
    const int fd = int(client->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == ::getuid();
}

QString NewInstanceName()
{
    // Zero-padded start time first, so the names sort oldest first.
    return QStringLiteral("instance-%1-%2")
        .arg(QDateTime::currentMSecsSinceEpoch(), 16, 10, QLatin1Char('0'))
        .arg(qint64(::getpid()));
}

} // namespace

QString TInstanceChannel::ProgramPath()
{
    // The canonical path is empty when the target no longer exists, for instance when the program
    // file was replaced while running; the link's own text is used then.
    const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return path.isEmpty() ? QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget() : path;
}

QString TInstanceChannel::Folder(const QString& ProgramPath, QString* Why)
{
    const QString name = QStringLiteral("velto2-") + ProgramHash(ProgramPath);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QFile::decodeName(runtime)).isDir()) {
        const QString path = QDir(QFile::decodeName(runtime)).filePath(name);
        // A refused runtime folder leads to the fallback, not to failure. Why may then hold the
        // first reason although a folder is returned, so it has a meaning only with an empty
        // result.
        if (PrivateFolder(path, Why))
            return path;
    }
    // The temporary folder is shared by all users, so the name also carries the user id.
    const QString fallback =
        QDir(QDir::tempPath()).filePath(QStringLiteral("velto2-%1-%2").arg(::getuid()).arg(ProgramHash(ProgramPath)));
    return PrivateFolder(fallback, Why) ? fallback : QString();
}

QByteArray TInstanceChannel::EncodeMessage(const QStringList& Paths)
{
    QByteArray message;
    for (const QString& path : Paths) {
        message.append(path.toUtf8());
        message.append('\0');
    }
    return message;
}

std::optional<QStringList> TInstanceChannel::DecodeMessage(const QByteArray& Message)
{
    if (Message.isEmpty() || Message.size() > MaxMessageSize || !Message.endsWith('\0'))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() only prepares the conversion, and storing it in a QString runs it, so hasError()
    // has to be asked afterwards.
    const QString text = decoder.decode(Message);
    if (decoder.hasError())
        return std::nullopt;
    QStringList paths = text.split(QChar(0));
    // The final NUL leaves an empty last part: "/a", NUL, "/b", NUL splits into "/a", "/b" and "".
    // Any other empty part makes the whole message invalid.
    paths.removeLast();
    for (const QString& path : paths)
        if (path.isEmpty() || !QDir::isAbsolutePath(path))
            return std::nullopt;
    return paths;
}

QStringList TInstanceChannel::LiveInstances(const QString& Folder)
{
    QStringList sockets;
    const QDir dir(Folder);
    QStringList locks = dir.entryList({QStringLiteral("instance-*") + LockSuffix}, QDir::Files, QDir::Name);
    for (const QString& lockName : locks) {
        const QString base = dir.filePath(lockName.chopped(LockSuffix.size()));
        QLockFile probe(base + LockSuffix);
        // Zero switches off staleness by age, so a long-running instance keeps its marker;
        // QLockFile still takes over the lock of a process that has died.
        probe.setStaleLockTime(0);
        // A marker that can be taken has no living owner. Unlocking deletes the lock file, and the
        // socket beside it is removed as well.
        if (probe.tryLock(0)) {
            probe.unlock();
            QFile::remove(base + SocketSuffix);
            continue;
        }
        // Only a lock held by someone else counts as live; other errors, such as missing
        // permission, prove no owner.
        if (probe.error() == QLockFile::LockFailedError)
            sockets.append(base + SocketSuffix);
    }
    return sockets;
}

bool TInstanceChannel::HandOver(const QString& Folder, const QStringList& Paths, int TimeoutMs)
{
    const QByteArray message = EncodeMessage(Paths);
    if (message.size() > MaxMessageSize)
        return false;
    QByteArray frame;
    WriteHeader(frame, quint32(message.size()));
    frame.append(message);
    QElapsedTimer clock;
    clock.start();
    // One time budget covers all instances: if the first uses 1200 of 5000 ms, the next gets 3800.
    // It is cut off at zero because Qt takes a negative timeout as waiting without limit.
    const auto remaining = [&] { return std::max(0, TimeoutMs - int(clock.elapsed())); };
    for (const QString& path : LiveInstances(Folder)) {
        if (remaining() == 0)
            break;
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(remaining()))
            continue;
        socket.write(frame);
        while (socket.bytesToWrite() > 0 && remaining() > 0)
            if (!socket.waitForBytesWritten(remaining()))
                break;
        while (socket.bytesAvailable() < 1 && remaining() > 0)
            if (!socket.waitForReadyRead(remaining()))
                break;
        char answer = 0;
        // A refusal, a closed connection or silence all lead to the next instance.
        if (socket.bytesAvailable() >= 1 && socket.getChar(&answer) && answer == AckAccepted)
            return true;
    }
    return false;
}

TStartupLock::TStartupLock(const QString& Folder)
{
    // Without a folder there is no lock object, and TryLock and IsLocked then return false.
    if (!Folder.isEmpty()) {
        FLock = std::make_unique<QLockFile>(QDir(Folder).filePath(QStringLiteral("Velto2.lock")));
        FLock->setStaleLockTime(0);
    }
}

bool TStartupLock::TryLock()
{
    return FLock && FLock->tryLock(0);
}

void TStartupLock::Unlock()
{
    if (FLock && FLock->isLocked())
        FLock->unlock();
}

TInstanceListener::TInstanceListener(const QString& Folder, QObject* Parent) : QObject(Parent), FFolder(Folder) {}

TInstanceListener::~TInstanceListener()
{
    // The marker is released last, so the instance's name stays claimed until its socket is gone.
    // FSocketPath is empty when Start did not succeed, and nothing is removed then.
    if (FServer)
        FServer->close();
    if (!FSocketPath.isEmpty())
        QFile::remove(FSocketPath);
    if (FMarker)
        FMarker->unlock();
}

bool TInstanceListener::Start()
{
    if (FFolder.isEmpty())
        return false;
    FBaseName = NewInstanceName();
    const QString base = QDir(FFolder).filePath(FBaseName);
    FMarker = std::make_unique<QLockFile>(base + LockSuffix);
    FMarker->setStaleLockTime(0);
    // The marker comes before the socket because LiveInstances finds sockets through their
    // markers. A sender that sees the marker too early merely fails to connect and moves on.
    if (!FMarker->tryLock(0)) {
        FMarker.reset();
        return false;
    }
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    QFile::remove(base + SocketSuffix);
    if (!FServer->listen(base + SocketSuffix)) {
        FMarker->unlock();
        FMarker.reset();
        return false;
    }
    FSocketPath = base + SocketSuffix;
    ::chmod(QFile::encodeName(FSocketPath).constData(), 0600);
    connect(FServer, &QLocalServer::newConnection, this, &TInstanceListener::Accept);
    return true;
}

bool TInstanceListener::OthersAlive() const
{
    // This instance's own marker also looks live to the probe, so its socket is left out.
    const QString own = QDir(FFolder).filePath(FBaseName) + SocketSuffix;
    const QStringList live = TInstanceChannel::LiveInstances(FFolder);
    return std::any_of(live.begin(), live.end(), [&](const QString& s) { return s != own; });
}

void TInstanceListener::Accept()
{
    while (QLocalSocket* client = FServer->nextPendingConnection()) {
        if (!PeerIsThisUser(client)) {
            client->abort();
            client->deleteLater();
            continue;
        }
        auto* timer = new QTimer(client);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, client, [this, client] { Finish(client, false); });
        timer->start(ClientTimeoutMs);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { Read(client); });
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        // Bytes that arrived before readyRead was connected may bring no further signal, so they
        // are read at once.
        if (client->bytesAvailable() > 0)
            Read(client);
    }
}

// Runs again whenever more bytes arrive and keeps its progress in the socket's properties: "size"
// once the header was read, "done" once an answer was given. With a 20-byte message, 10 bytes
// first arriving set "size" and leave 6 in the buffer; the body is taken when all 20 are there.
void TInstanceListener::Read(QLocalSocket* Client)
{
    if (Client->property("done").toBool())
        return;
    if (Client->bytesAvailable() < HeaderSize && !Client->property("size").isValid())
        return;
    if (!Client->property("size").isValid()) {
        const quint32 size = ReadHeader(Client->read(HeaderSize));
        // Refused from the header alone, without waiting for a body.
        if (size == 0 || size > quint32(TInstanceChannel::MaxMessageSize)) {
            Finish(Client, false);
            return;
        }
        Client->setProperty("size", size);
    }
    const qint64 size = Client->property("size").toLongLong();
    if (Client->bytesAvailable() < size)
        return;
    const std::optional<QStringList> paths = TInstanceChannel::DecodeMessage(Client->read(size));
    // The answer goes out before the handler runs, and the handler is queued, so slow work there
    // does not use up the sender's timeout.
    Finish(Client, paths.has_value());
    if (paths && FOnReceived)
        QMetaObject::invokeMethod(
            this, [this, list = *paths] { FOnReceived(list); }, Qt::QueuedConnection);
}

void TInstanceListener::Finish(QLocalSocket* Client, bool Accepted)
{
    // The timeout and the reader can both get here; the first one decides the answer.
    if (Client->property("done").toBool())
        return;
    Client->setProperty("done", true);
    Client->write(QByteArray(1, Accepted ? AckAccepted : AckRefused));
    Client->flush();
    Client->disconnectFromServer();
    // With the peer already gone, no later disconnected signal may come to delete the socket.
    // Calling deleteLater twice does no harm.
    if (Client->state() == QLocalSocket::UnconnectedState)
        Client->deleteLater();
}

} // namespace velto
