/*
 * Shows a web page in an embedded browser and turns a navigation to a .lng file into a download by
 * the language manager. The constructor connects both browser callbacks before FormCreate starts
 * the first navigation, so that one passes through them too. A failed navigation leads to a local
 * error page, and closing stops the browser.
 */
#include "Services/Widgets/FormLanguage.h"

#include "Services/Core/Utilities.h"
#include "Services/Widgets/FormSetting.h"
#include "Services/Widgets/LanguageManager.h"
#include "Services/Widgets/WebBrowser.h"

#include <QFileInfo>
#include <QPushButton>

namespace velto {

TfrmLangauge* frmLangauge = nullptr;

namespace {

QString ErrorPage()
{
    return TPathUtilities::GetHtmlPath() + QStringLiteral("/Error.html");
}

} // namespace

TfrmLangauge::TfrmLangauge(QWidget* parent) : TfrmBase(QStringLiteral("frmLangauge"), parent)
{
    setWindowTitle(QStringLiteral("Download Languages"));
    setMinimumSize(400, 200);
    resize(560, 420);
    setSizeGripEnabled(true);
    WebBrowser1 = new TWebBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    Components().Add(btnClose);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    WebBrowser1->SetOnBeforeNavigate([this](const QUrl& url) { return WebBrowser1BeforeNavigate(url); });
    WebBrowser1->SetOnNavigateError([this](const QUrl& url) { WebBrowser1NavigateError(url); });
    Layout();
}

TfrmLangauge::~TfrmLangauge()
{
    if (frmLangauge == this)
        frmLangauge = nullptr;
}

void TfrmLangauge::FormCreate()
{
    TfrmBase::FormCreate();
    WebBrowser1->Navigate(TWebUtilities::ResolveAddress(QString::fromLatin1(LanguagePage)));
}

void TfrmLangauge::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    WebBrowser1->Stop();
    if (frmLangauge == this)
        frmLangauge = nullptr;
}

bool TfrmLangauge::WebBrowser1BeforeNavigate(const QUrl& URL)
{
    // Testing just the path ignores a query, so "/de.LNG?x=1" counts as a language file.
    if (!URL.path().endsWith(QStringLiteral(".lng"), Qt::CaseInsensitive))
        return true;
    // Without a language manager nothing is downloaded, but the navigation is still refused.
    if (LanguageMngr)
        LanguageMngr->DownloadLanguage(URL.toString());
    return false;
}

void TfrmLangauge::WebBrowser1NavigateError(const QUrl& URL)
{
    const QUrl error = QUrl::fromLocalFile(ErrorPage());
    // If the error page itself fails to load, navigating to it again could repeat without end.
    if (URL == error)
        return;
    if (QFileInfo(ErrorPage()).isFile())
        WebBrowser1->Navigate(error);
}

void TfrmLangauge::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Created at the first show and kept, so later shows reuse the same object.
    if (!FSetting)
        FSetting = std::make_unique<TFormSetting>(this, false);
}

void TfrmLangauge::resizeEvent(QResizeEvent* event)
{
    TfrmBase::resizeEvent(event);
    Layout();
}

void TfrmLangauge::Layout()
{
    constexpr int Margin = 8;
    constexpr int ButtonHeight = 25;
    // At a height of 420 the button starts at 387 and the browser gets the 379 pixels above the
    // margin.
    const int buttonTop = height() - Margin - ButtonHeight;
    WebBrowser1->setGeometry(0, 0, width(), buttonTop - Margin);
    btnClose->setGeometry(width() - Margin - 75, buttonTop, 75, ButtonHeight);
}

} // namespace velto
