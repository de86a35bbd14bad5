#pragma once

#include <QTextBrowser>
#include <QUrl>

#include <functional>
#include <memory>

namespace velto {

class TDownloadJob;

// The program's page viewer: a text browser without scripts and without remote
// pictures. Navigate fetches an http or https page in a download job and shows it with
// links resolved against it; a local file is read at once. A click on a link asks the
// before-navigation hook first (false cancels); then a page of the maker's site
// (the base address's host) opens here, another http or https address in the user's
// browser, and any other address does nothing. A page that cannot be fetched goes to
// the failed-navigation hook.
class TWebBrowser : public QTextBrowser {
    Q_OBJECT
public:
    // Pages larger than this are not shown.
    static constexpr qint64 MaxPageSize = 1024 * 1024;

    using TBeforeNavigate = std::function<bool(const QUrl& URL)>;
    using TNavigateError = std::function<void(const QUrl& URL)>;

    explicit TWebBrowser(QWidget* parent = nullptr);
    ~TWebBrowser() override;

    void Navigate(const QUrl& URL);
    // The address of the page shown or being fetched.
    QUrl LocationURL() const { return FLocation; }
    bool Busy() const { return FJob != nullptr; }
    // Stops a fetch; nothing is shown or reported for it.
    void Stop();

    void SetOnBeforeNavigate(TBeforeNavigate Hook) { FOnBeforeNavigate = std::move(Hook); }
    void SetOnNavigateError(TNavigateError Hook) { FOnNavigateError = std::move(Hook); }

    QVariant loadResource(int type, const QUrl& name) override;

signals:
    // A page is shown.
    void DocumentComplete(const QUrl& URL);

private:
    void LinkClicked(const QUrl& Link);
    void Fetched(bool Success);
    void Show(const QUrl& URL, const QByteArray& Html);
    void Failed(const QUrl& URL);

    QUrl FLocation;
    QString FPageFile;
    std::unique_ptr<TDownloadJob> FJob;
    TBeforeNavigate FOnBeforeNavigate;
    TNavigateError FOnNavigateError;
};

} // namespace velto
