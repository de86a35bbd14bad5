/*
 * Prepares a crash report in fixed memory ahead of time and writes it when a fatal signal or an
 * uncaught exception ends the process. Refreshing builds the path and text with Qt and the hooks,
 * then copies both into static buffers; the signal path reads just those buffers and adds a cause
 * line. Installation has to come first, since an empty prepared path turns writing off. The
 * terminate path refreshes before it writes, so its hook lines are current.
 */
#include "Platform/CrashReport.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace velto {

namespace {

struct TState {
    std::vector<TCrashReport::TCustomData> CustomData;
    std::vector<TCrashReport::TFileName> FileNames;
    QString Folder;
    QString Version;
    QString FileName;
    QString Text;
};

// Built on first use, so a hook can be registered from another file's static initialiser whatever
// the initialisation order.
TState& State()
{
    static TState state;
    return state;
}

// What a signal handler may read: fixed buffers filled outside any handler.
constexpr size_t MaxPath = 4096;
constexpr size_t MaxText = 16384;
char PreparedPath[MaxPath] = {};
char PreparedBody[MaxText] = {};
size_t PreparedBodyLength = 0;
// Set by the first report and not cleared, so a second fault during the writing, or a later one,
// leaves that report alone.
volatile sig_atomic_t Reporting = 0;

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void WriteAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written <= 0)
            return;
        data += written;
        length -= size_t(written);
    }
}

void WriteReport(const char* cause, size_t causeLength)
{
    if (Reporting || PreparedPath[0] == 0)
        return;
    Reporting = 1;
    const int fd = ::open(PreparedPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    WriteAll(fd, PreparedBody, PreparedBodyLength);
    WriteAll(fd, cause, causeLength);
    WriteAll(fd, "\n", 1);
    ::close(fd);
}

void SignalHandler(int signal)
{
    const char* name = "signal";
    switch (signal) {
    case SIGSEGV:
        name = "Cause=SIGSEGV";
        break;
    case SIGBUS:
        name = "Cause=SIGBUS";
        break;
    case SIGFPE:
        name = "Cause=SIGFPE";
        break;
    case SIGILL:
        name = "Cause=SIGILL";
        break;
    case SIGABRT:
        name = "Cause=SIGABRT";
        break;
    default:
        break;
    }
    // The signal stays blocked while its own handler runs, so the raise below takes effect when
    // this function returns, after the report is written.
    WriteReport(name, std::strlen(name));
    // The default action ends the process as the signal would have.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void TerminateHandler()
{
    QByteArray cause = "Cause=uncaught exception";
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            cause += QByteArray(" ") + typeid(e).name() + ": " + e.what();
        } catch (...) {
        }
    }
    TCrashReport::RefreshReport();
    WriteReport(cause.constData(), size_t(cause.size()));
    // abort's own report must not replace this one.
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
}

// Cuts the source to fit and keeps room for the closing zero: a 20000-byte text in the 16384-byte
// buffer becomes 16383 bytes plus the zero. The length passed back excludes the zero.
void CopyInto(char* target, size_t capacity, const QByteArray& source, size_t* length = nullptr)
{
    const size_t count = std::min(capacity - 1, size_t(source.size()));
    std::memcpy(target, source.constData(), count);
    target[count] = 0;
    if (length)
        *length = count;
}

} // namespace

void TCrashReport::AddCustomDataHook(TCustomData Hook)
{
    State().CustomData.push_back(std::move(Hook));
}

void TCrashReport::AddFileNameHook(TFileName Hook)
{
    State().FileNames.push_back(std::move(Hook));
}

void TCrashReport::Install(const QString& Folder, const QString& Version)
{
    State().Folder = Folder;
    State().Version = Version;
    QDir().mkpath(Folder);
    // Fills the buffers before the handlers are in place, so the first signal caught finds a path
    // and a body.
    RefreshReport();
    std::set_terminate(TerminateHandler);
    for (const int signal : FatalSignals) {
        struct sigaction action {};
        action.sa_handler = SignalHandler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

void TCrashReport::RefreshReport()
{
    TState& state = State();
    if (state.Folder.isEmpty())
        return;
    QString fileName =
        QDir(state.Folder).filePath(QStringLiteral("crash-%1-%2.txt").arg(state.Version).arg(::getpid()));
    // Hooks run in the order they were added, each seeing the name the one before left.
    for (const TFileName& hook : state.FileNames)
        hook(TCrashFileKind::Text, fileName);
    QStringList lines{QStringLiteral("Program=Velto2"), QStringLiteral("Version=") + state.Version,
                      QStringLiteral("Pid=%1").arg(::getpid())};
    for (const TCustomData& hook : state.CustomData)
        hook(lines);
    state.FileName = fileName;
    state.Text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    CopyInto(PreparedPath, MaxPath, QFile::encodeName(fileName));
    CopyInto(PreparedBody, MaxText, state.Text.toUtf8(), &PreparedBodyLength);
}

QString TCrashReport::ReportFileName()
{
    return State().FileName;
}

QString TCrashReport::PreparedText()
{
    return State().Text;
}

} // namespace velto
