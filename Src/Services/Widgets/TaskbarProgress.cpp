/*
 * Forwards progress calls to one process-wide backend, which by default announces them as D-Bus
 * signals. InitializeTaskbarAPI or SetTaskbarProgress has to install the backend first; until then
 * the setters return false. The D-Bus backend remembers state and fraction, and a change to either
 * sends both.
 */
#include "Services/Widgets/TaskbarProgress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace velto {

namespace {

std::unique_ptr<ITaskbarProgress>& Progress()
{
    static std::unique_ptr<ITaskbarProgress> progress;
    return progress;
}

} // namespace

bool InitializeTaskbarAPI()
{
    if (Progress())
        return true;
    // Without a session bus nothing is stored, so a later call tries again.
    if (QDBusConnection::sessionBus().isConnected())
        Progress() = std::make_unique<TLauncherEntryProgress>();
    return Progress() != nullptr;
}

bool CheckAPI()
{
    return Progress() != nullptr;
}

bool SetTaskbarProgressState(TTaskBarProgressState state)
{
    return Progress() && Progress()->SetState(state);
}

bool SetTaskbarProgressValue(uint64_t completed, uint64_t total)
{
    if (!Progress() || total == 0)
        return false;
    // The zero test above protects the backend's division, and the cap keeps the fraction at 1 or
    // below: 12 of 10 is sent as 10 of 10.
    return Progress()->SetValue(completed > total ? total : completed, total);
}

void SetTaskbarProgress(std::unique_ptr<ITaskbarProgress> progress)
{
    Progress() = std::move(progress);
}

bool TLauncherEntryProgress::SetState(TTaskBarProgressState state)
{
    FState = state;
    return Send();
}

bool TLauncherEntryProgress::SetValue(uint64_t completed, uint64_t total)
{
    FProgress = double(completed) / double(total);
    return Send();
}

bool TLauncherEntryProgress::Send()
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/velto/Velto2"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), FProgress);
    // Progress stays hidden until a state other than tbpsNone is set, even if values arrive
    // earlier. Indeterminate, normal and paused send identical properties.
    properties.insert(QStringLiteral("progress-visible"), FState != TTaskBarProgressState::tbpsNone);
    properties.insert(QStringLiteral("urgent"), FState == TTaskBarProgressState::tbpsError);
    signal << QString::fromLatin1(AppUri) << properties;
    // True means the message was queued, not that a dock received it.
    return QDBusConnection::sessionBus().send(signal);
}

} // namespace velto
