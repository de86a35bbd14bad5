// A small program that starts as Velto2 starts, as far as the instances go: it takes
// the start-up lock, lets the instance handler hand its files over or become a live
// instance, and "opens" its own files before those handed over during its start.
// Opening a file prints "open <absolute path>"; it also prints "first" or "not first"
// and then "instance" once it listens, and "handed-over" when another instance took
// its files. Each line on its standard input prints "only yes" or "only no" (whether
// it is the only instance); it ends when its standard input closes.
//
//   InstanceHost [--hold <ms>] [--multiple] [files...]
//
// --hold keeps the start-up lock for that long before the own files open; --multiple
// lets every start run on its own.

#include "Platform/InstanceChannel.h"
#include "Services/Widgets/InstanceHandler.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void Say(const QString& line)
{
    std::fputs(qPrintable(line + '\n'), stdout);
    std::fflush(stdout);
}

void Open(const QStringList& paths)
{
    for (const QString& path : paths)
        Say(QStringLiteral("open ") + path);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace velto;
    QStringList params;
    int holdMs = 0;
    bool multiple = false;
    for (int i = 1; i < argc; ++i) {
        if (params.isEmpty() && QByteArray(argv[i]) == "--hold" && i + 1 < argc)
            holdMs = QByteArray(argv[++i]).toInt();
        else if (params.isEmpty() && QByteArray(argv[i]) == "--multiple")
            multiple = true;
        else
            params.append(QString::fromLocal8Bit(argv[i]));
    }
    const QString workingFolder = QDir::currentPath();

    const QString folder = TInstanceChannel::Folder(TInstanceChannel::ProgramPath());
    TStartupLock startupLock(folder);
    int waitMs = 0;
    if (!folder.isEmpty() && !startupLock.TryLock()) {
        if (params.isEmpty())
            return 0;
        waitMs = 10000;
    }

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QWidget owner;
    TInstanceHandler handler(&owner);
    handler.AllowMultippleInstances = multiple;
    handler.SetFolder(folder);
    handler.SetParams(params, workingFolder);
    bool ownFilesOpen = false;
    QList<QStringList> pending;
    handler.SetOnInstanceDenied([&] {
        if (ownFilesOpen)
            Open(handler.DeniedInstanceParams());
        else
            pending.append(handler.DeniedInstanceParams());
    });
    if (handler.Check(waitMs) == TInstanceHandler::TCheckResult::HandedOver) {
        Say(QStringLiteral("handed-over"));
        return 0;
    }
    Say(handler.FirstInstance() ? QStringLiteral("first") : QStringLiteral("not first"));
    Say(QStringLiteral("instance"));

    QTimer::singleShot(holdMs, &app, [&] {
        Open(TInstanceHandler::AbsolutePaths(params, workingFolder));
        ownFilesOpen = true;
        startupLock.Unlock();
        for (const QStringList& names : std::exchange(pending, {}))
            Open(names);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t size = ::read(STDIN_FILENO, buffer, sizeof(buffer));
        if (size <= 0)
            app.quit();
        for (ssize_t i = 0; i < size; ++i)
            if (buffer[i] == '\n')
                Say(handler.IsOnlyInstance() ? QStringLiteral("only yes") : QStringLiteral("only no"));
    });
    return app.exec();
}
