/*
 * Turns the command line into start parameters, settles who holds the startup lock, sets up the
 * services the whole program shares and runs the main window. The lock is tried before Qt is set
 * up, so a start without files that finds it taken ends at once. The window lives in an inner
 * block: after the event loop it is destroyed first, and only then are the settings store closed
 * and the dialog service withdrawn. Termination signals reach the window through a pipe that the
 * event loop watches.
 */
#include "Batch/FileRoadExtraction.h"
#include "Batch/Widgets/BatchWindowCommands.h"
#include "Formats/MultiImageIO.h"
#include "Formats/Widgets/FormOptions.h"
#include "MainWindow/FormMain.h"
#include "Platform/CrashReport.h"
#include "Platform/InstanceChannel.h"
#include "Processing/Filters.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/FormProgress.h"
#include "Services/Widgets/MessageDialog.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int SignalPipe[2] = {-1, -1};

// Runs in signal context, where little more than a plain write is allowed, so it only leaves a
// byte for the event loop.
void RequestClose(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT close the program as the user's close does.
void RouteTermination(QWidget& window)
{
    // Non-blocking at both ends: the handler can't hang on a full pipe, and the draining loop
    // below ends once the pipe is empty.
    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        // Several signals may have left several bytes; all are taken, or the notifier would fire
        // again for the rest.
        while (::read(SignalPipe[0], &byte, 1) > 0) {
        }
        window.close();
    });
    struct sigaction action {};
    action.sa_handler = RequestClose;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace velto;
    // Every parameter is a file; Qt gets the program name alone.
    TStartParams start;
    for (int i = 1; i < argc; ++i)
        start.Params.append(QString::fromLocal8Bit(argv[i]));
    start.WorkingFolder = QDir::currentPath();
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};

    QString why;
    start.ChannelFolder = TInstanceChannel::Folder(TInstanceChannel::ProgramPath(), &why);
    if (start.ChannelFolder.isEmpty())
        std::fprintf(stderr, "Velto2: running without the instance channel: %s\n", qPrintable(why));
    TStartupLock startupLock(start.ChannelFolder);
    if (!start.ChannelFolder.isEmpty()) {
        // With the lock, the window gets a pointer to it; without it, a start with files goes on
        // with a hand-over wait of 10000 ms.
        if (startupLock.TryLock())
            start.StartupLock = &startupLock;
        else if (start.Params.isEmpty())
            return 0;
        else
            start.HandOverWaitMs = 10000;
    }

    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName("Velto2");
    QApplication::setApplicationDisplayName("Velto");
    TSysUtilities::CreateMutexes("Velto2Setup");
    OpenSettingsStore();
    TCrashReport::Install(TPathUtilities::GetDataFolder(), QStringLiteral(VELTO_VERSION));
    TMessageBoxDialogService dialogs;
    SetDialogService(&dialogs);
    RegisterDocumentFormats();
    RegisterFileRoadExtraction();
    InstallSharpenFilter();
    TfrmProgress::InstallAsProgressWindow();
    InstallOptionsDialogs(dialogs);

    int result = 0;
    {
        TfrmMain window(start);
        if (window.HandedOver())
            return 0;
        RouteTermination(window);
        ConnectBatchWindowCommands(window.Catalogue(), window);
        window.CreatePanels();
        window.FirstActivation();
        result = app.exec();
    }
    CloseSettingsStore();
    SetDialogService(nullptr);
    return result;
}
