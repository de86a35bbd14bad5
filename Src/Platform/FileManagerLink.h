#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace velto {

// Shows a file or a folder in the desktop's file manager. No command line is built: the
// path travels as a file URI to the file manager's D-Bus service
// (org.freedesktop.FileManager1), a file through ShowItems (its folder opens with it
// selected), a folder through ShowFolders. When no service answers, the folder is
// opened as a URL by the desktop.
class TFileManagerLink {
public:
    using TOpenUrl = std::function<bool(const QUrl&)>;

    // False for an empty path or when neither the service nor the desktop took it.
    static bool Show(const QString& Path);

    // The bus the service is asked on; empty for the session bus. Tests use a private
    // one, named as QDBusConnection::connectToBus named it.
    static void SetBusName(const QString& Name);
    // What opens a folder when no service answers; none for QDesktopServices::openUrl.
    static void SetOpenUrl(TOpenUrl OpenUrl);
};

} // namespace velto
