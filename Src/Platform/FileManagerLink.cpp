/*
 * The D-Bus service is asked first, and the caller's thread blocks until a reply, an error or the
 * timeout. Without a proper reply the folder goes to the URL opener instead. The bus name and the
 * opener are process-wide and have no lock, so set them before other threads call Show.
 */
#include "Platform/FileManagerLink.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>

namespace velto {

namespace {

QString BusName;
TFileManagerLink::TOpenUrl OpenUrl;

const QString Service = QStringLiteral("org.freedesktop.FileManager1");
const QString ObjectPath = QStringLiteral("/org/freedesktop/FileManager1");
// A file manager that is started on demand answers within this.
constexpr int ReplyTimeoutMs = 5000;

bool AskService(const QString& Method, const QUrl& Url)
{
    QDBusConnection bus = BusName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(BusName);
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, ObjectPath, Service, Method);
    call << QStringList{QString::fromUtf8(Url.toEncoded())} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, ReplyTimeoutMs);
    // A timeout or a service that cannot be started comes back as an error message, which leads
    // Show to its fallback.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

bool TFileManagerLink::Show(const QString& Path)
{
    if (Path.isEmpty())
        return false;
    const QFileInfo info(Path);
    const QString absolute = info.absoluteFilePath();
    // A link to a folder counts as a folder; a missing path counts as a file.
    const bool folder = info.isDir();
    const QUrl url = QUrl::fromLocalFile(absolute);
    if (AskService(folder ? QStringLiteral("ShowFolders") : QStringLiteral("ShowItems"), url))
        return true;
    // For /a/b.txt this opens /a, with nothing selected.
    const QUrl fallback = folder ? url : QUrl::fromLocalFile(info.absolutePath());
    return OpenUrl ? OpenUrl(fallback) : QDesktopServices::openUrl(fallback);
}

void TFileManagerLink::SetBusName(const QString& Name)
{
    BusName = Name;
}

void TFileManagerLink::SetOpenUrl(TOpenUrl Open)
{
    OpenUrl = std::move(Open);
}

} // namespace velto
