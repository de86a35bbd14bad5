/*
 * Shows HTML pages in a text browser and keeps navigation in its own hands. Navigate first drops
 * earlier work, then reads a local file at once or starts a download into a temporary file, which
 * Fetched reads and deletes. Both paths end in Show or Failed, and clicks come back through
 * LinkClicked.
 */
#include "Services/Widgets/WebBrowser.h"

#include "Services/Core/DownloadJob.h"
#include "Services/Core/Utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace velto {

namespace {

bool IsWeb(const QUrl& URL)
{
    return (URL.scheme() == QLatin1String("http") || URL.scheme() == QLatin1String("https")) && !URL.host().isEmpty();
}

} // namespace

TWebBrowser::TWebBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // With the browser's own link handling off, a click only emits anchorClicked, so LinkClicked
    // decides where it leads.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &TWebBrowser::LinkClicked);
}

TWebBrowser::~TWebBrowser()
{
    Stop();
}

void TWebBrowser::Stop()
{
    // The job goes before the file it writes to. FPageFile is set only for downloads, so a local
    // page is never deleted here.
    FJob.reset();
    if (!FPageFile.isEmpty())
        QFile::remove(std::exchange(FPageFile, QString()));
}

void TWebBrowser::Navigate(const QUrl& URL)
{
    Stop();
    FLocation = URL;
    if (URL.isLocalFile()) {
        QFile file(URL.toLocalFile());
        // A missing file reports size 0 and passes the limit; open then fails and leads to Failed.
        if (QFileInfo(file).size() <= MaxPageSize && file.open(QIODevice::ReadOnly))
            Show(URL, file.readAll());
        else
            Failed(URL);
        return;
    }
    if (!IsWeb(URL)) {
        Failed(URL);
        return;
    }
    try {
        QDir().mkpath(TPathUtilities::GetTempPath());
        FPageFile = TPathUtilities::GetUniqueFileName(TPathUtilities::GetTempPath());
    } catch (const std::exception&) {
        Failed(URL);
        return;
    }
    FJob = TDownloadJob::Download(URL.toString(), FPageFile, MaxPageSize, [this](bool success) { Fetched(success); });
}

void TWebBrowser::Fetched(bool Success)
{
    QByteArray html;
    QFile file(FPageFile);
    const bool read = Success && file.open(QIODevice::ReadOnly);
    if (read)
        html = file.readAll();
    // Closed before Stop deletes it, because Windows refuses to remove an open file.
    file.close();
    // The job has ended: its thread is done once the report runs.
    Stop();
    if (read)
        Show(FLocation, html);
    else
        Failed(FLocation);
}

void TWebBrowser::Show(const QUrl& URL, const QByteArray& Html)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(Html);
    const QString text = decoder.isValid() ? decoder.decode(Html) : QString::fromUtf8(Html);
    document()->setBaseUrl(URL);
    setHtml(text);
    emit DocumentComplete(URL);
}

void TWebBrowser::Failed(const QUrl& URL)
{
    clear();
    if (FOnNavigateError)
        FOnNavigateError(URL);
}

void TWebBrowser::LinkClicked(const QUrl& Link)
{
    const QUrl target = FLocation.resolved(Link);
    if (FOnBeforeNavigate && !FOnBeforeNavigate(target))
        return;
    if (!IsWeb(target))
        return;
    if (target.host().compare(TWebUtilities::GetBaseAddress().host(), Qt::CaseInsensitive) == 0)
        Navigate(target);
    else
        TWebUtilities::GoToSite(target.toString());
}

// Returning nothing for each request keeps pictures and style sheets from being loaded, whatever
// the page refers to.
QVariant TWebBrowser::loadResource(int, const QUrl&)
{
    return {};
}

} // namespace velto
