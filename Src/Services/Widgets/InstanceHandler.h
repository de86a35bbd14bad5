#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace velto {

class TInstanceListener;

// Sends the files of a later start to the instance already running. It sits on the
// main window, one per process. Check decides at start-up: a later start that names
// files hands them over (absolute against its own working folder) and ends with
// code 0; otherwise this process becomes a live instance and listens for hand-overs.
class TInstanceHandler : public QObject {
    Q_OBJECT
public:
    // What Check decided.
    enum class TCheckResult { Continue, HandedOver };

    // Owner must be a top-level form; a second handler in one process is refused.
    // Both refusals throw std::logic_error.
    explicit TInstanceHandler(QWidget* Owner);
    ~TInstanceHandler() override;

    bool AllowMultippleInstances = false;
    bool AllowInstanceWithoutParam = true;
    bool FirstInstance() const { return FFirstInstance; }

    // The parameters of this start (files; no program name) and the working folder
    // relative ones are made absolute against.
    void SetParams(const QStringList& Params, const QString& WorkingFolder);
    bool HasParams() const { return !FParams.isEmpty(); }
    const QStringList& Params() const { return FParams; }

    // The channel folder, empty when the program runs without one.
    void SetFolder(const QString& Folder) { FFolder = Folder; }
    // Waits up to WaitMs for a live instance when none acknowledges at once (another
    // instance still starting); 0 tries once.
    TCheckResult Check(int WaitMs = 0);
    bool IsOnlyInstance() const;

    // Called on the main thread with the names another start handed over; the main
    // window brought forward first.
    void SetOnInstanceDenied(std::function<void()> Handler) { FOnInstanceDenied = std::move(Handler); }
    const QStringList& DeniedInstanceParams() const { return FDeniedInstanceParams; }

    // Paths made absolute against a working folder, for the hand-over.
    static QStringList AbsolutePaths(const QStringList& Params, const QString& WorkingFolder);

private:
    void Received(const QStringList& Paths);
    void BringForward();

    QPointer<QWidget> FOwner;
    QString FFolder;
    QStringList FParams;
    QString FWorkingFolder;
    bool FFirstInstance = true;
    std::unique_ptr<TInstanceListener> FListener;
    QStringList FDeniedInstanceParams;
    std::function<void()> FOnInstanceDenied;
};

} // namespace velto
