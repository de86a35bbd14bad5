/*
 * Passes the file names of a later start to an instance already running, or else makes this
 * process a listener itself. SetParams and SetFolder must run before Check, which reads what they
 * stored. A hand-over that arrives later goes through Received, which stores the paths, raises the
 * windows and then runs the callback.
 */
#include "Services/Widgets/InstanceHandler.h"

#include "Platform/InstanceChannel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <stdexcept>

namespace velto {

namespace {

TInstanceHandler* TheHandler = nullptr;
constexpr int RetryMs = 50;

} // namespace

TInstanceHandler::TInstanceHandler(QWidget* Owner) : QObject(Owner), FOwner(Owner)
{
    if (!Owner || !Owner->isWindow())
        throw std::logic_error("The component is not on the main form!");
    if (TheHandler)
        throw std::logic_error("Only one instance of this component can be used per application!");
    TheHandler = this;
}

TInstanceHandler::~TInstanceHandler()
{
    FListener.reset();
    if (TheHandler == this)
        TheHandler = nullptr;
}

void TInstanceHandler::SetParams(const QStringList& Params, const QString& WorkingFolder)
{
    FParams = Params;
    FWorkingFolder = WorkingFolder;
}

QStringList TInstanceHandler::AbsolutePaths(const QStringList& Params, const QString& WorkingFolder)
{
    QStringList paths;
    const QDir base(WorkingFolder);
    for (const QString& param : Params)
        paths.append(QDir::cleanPath(base.absoluteFilePath(param)));
    return paths;
}

TInstanceHandler::TCheckResult TInstanceHandler::Check(int WaitMs)
{
    FFirstInstance = true;
    if (FFolder.isEmpty())
        return TCheckResult::Continue;
    // Looked up before this process starts its own listener, so the flag describes what was there
    // at start-up.
    FFirstInstance = TInstanceChannel::LiveInstances(FFolder).isEmpty();
    // With the default flags a start without files runs normally, while one with a file tries to
    // hand over.
    const bool wantHandOver = !AllowMultippleInstances && !(!HasParams() && AllowInstanceWithoutParam);
    if (wantHandOver && (!FFirstInstance || WaitMs > 0)) {
        const QStringList paths = AbsolutePaths(FParams, FWorkingFolder);
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (TInstanceChannel::HandOver(FFolder, paths))
                return TCheckResult::HandedOver;
            // The clock is tested after the attempt, so even 0 tries once; 120 gives tries at
            // about 0, 50, 100 and 150 ms.
            if (clock.elapsed() >= WaitMs)
                break;
            QThread::msleep(RetryMs);
        }
    }
    FListener = std::make_unique<TInstanceListener>(FFolder);
    if (FListener->Start())
        FListener->SetOnReceived([this](const QStringList& paths) { Received(paths); });
    else
        FListener.reset();
    return TCheckResult::Continue;
}

bool TInstanceHandler::IsOnlyInstance() const
{
    if (FFolder.isEmpty())
        return true;
    if (FListener)
        return !FListener->OthersAlive();
    return TInstanceChannel::LiveInstances(FFolder).isEmpty();
}

void TInstanceHandler::Received(const QStringList& Paths)
{
    // Stored before the callback, which takes no arguments and has to read the paths from here.
    FDeniedInstanceParams = Paths;
    BringForward();
    if (FOnInstanceDenied)
        FOnInstanceDenied();
}

void TInstanceHandler::BringForward()
{
    if (!FOwner)
        return;
    // Clearing just this bit lets a maximized window come back maximized.
    if (FOwner->isMinimized())
        FOwner->setWindowState(FOwner->windowState() & ~Qt::WindowMinimized);
    FOwner->raise();
    FOwner->activateWindow();
    // Raised after the main window, which would otherwise cover the program's open dialogs.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != FOwner && window->isVisible())
            window->raise();
}

} // namespace velto
