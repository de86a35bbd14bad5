/*
 * Runs a version check on a download job and shows the outcome. FormCreate makes the updater and
 * the job and puts the window in its waiting state; when the job ends, OnCheckFinished takes the
 * result from the updater and picks the matching message. The messages meet in SetFinished, which
 * replaces the progress bar and, for news, loads the news page and brings up the window. Closing
 * or destroying the window goes through StopCheck, which drops a job that is still there. Controls
 * are placed by hand in Layout.
 */
#include "Services/Widgets/FormUpdate.h"

#include "Services/Core/DownloadJob.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/TaskbarProgress.h"
#include "Services/Widgets/WebBrowser.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace velto {

TfrmUpdate* frmUpdate = nullptr;

namespace {

constexpr int Margin = 12;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 6;
constexpr int CheckingHeight = 150;
constexpr int NewsHeight = 300;
constexpr int BrowserHeight = 140;
constexpr int UpgradeShift = 40;

} // namespace

TfrmUpdate::TfrmUpdate(QWidget* parent) : TfrmBase(QStringLiteral("frmUpdate"), parent)
{
    setWindowTitle(QStringLiteral("Check For Updates"));
    setMinimumSize(434, CheckingHeight);
    resize(434, CheckingHeight);
    const auto add = [this](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        Components().Add(widget);
        return widget;
    };
    lblUpdate = add(new QLabel(QStringLiteral("Velto is checking for updates..."), this), "lblUpdate");
    lblUpdate->setWordWrap(true);
    lblUpdate->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ProgressBar = add(new QProgressBar(this), "ProgressBar");
    // An empty range makes Qt show a busy bar, since the check reports no progress.
    ProgressBar->setRange(0, 0);
    ProgressBar->setTextVisible(false);
    WebBrowser1 = new TWebBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    btnDownload = add(new QPushButton(QStringLiteral("Download"), this), "btnDownload");
    btnUpgrade = add(new QPushButton(QStringLiteral("Upgrade"), this), "btnUpgrade");
    cbUpdate = add(new QCheckBox(QStringLiteral("Check for updates at startup"), this), "cbUpdate");
    btnCancel = add(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    btnClose = add(new QPushButton(QStringLiteral("Close"), this), "btnClose");
    // In a dialog Qt lets Enter press an auto-default button; this turns that off.
    for (QPushButton* button : {btnDownload, btnUpgrade, btnCancel, btnClose})
        button->setAutoDefault(false);
    btnUpgrade->hide();
    connect(btnCancel, &QPushButton::clicked, this, &TfrmUpdate::btnCloseClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmUpdate::btnCloseClick);
    connect(btnDownload, &QPushButton::clicked, this, &TfrmUpdate::btnDownloadClick);
    connect(btnUpgrade, &QPushButton::clicked, this, &TfrmUpdate::btnUpgradeClick);
    // clicked, unlike toggled, isn't sent by setChecked, so filling the box in FormCreate doesn't
    // write the setting.
    connect(cbUpdate, &QCheckBox::clicked, this, &TfrmUpdate::cbUpdateClick);
    // A hidden widget gets its resize event only when shown, so the first placing is done here.
    Layout();
}

TfrmUpdate::~TfrmUpdate()
{
    StopCheck();
    if (frmUpdate == this)
        frmUpdate = nullptr;
}

void TfrmUpdate::FormCreate()
{
    TfrmBase::FormCreate();
    FUpdate = std::make_unique<TUpdate>();
    cbUpdate->setChecked(Setting ? bool(Setting->UpdateOnStartup) : true);
    TUpdate* update = FUpdate.get();
    // The job works through a raw pointer, so FUpdate must outlive FCheck. StopCheck drops the job
    // first, and the members' order of destruction agrees. The bool carries nothing: the outcome
    // is read from FUpdate->FResult.
    FCheck = std::make_unique<TDownloadJob>(
        [update](const std::atomic<bool>& cancelled) {
            update->Execute(cancelled);
            return true;
        },
        [this](bool) { OnCheckFinished(); });
    SetDefault();
}

void TfrmUpdate::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    StopCheck();
    if (frmUpdate == this)
        frmUpdate = nullptr;
}

void TfrmUpdate::StopCheck()
{
    // Closing and the destructor both come here. On a second call, or after a finished check,
    // FCheck is null and the taskbar is left alone.
    if (FCheck) {
        FCheck.reset();
        SetTaskbarProgressState(TTaskBarProgressState::tbpsNone);
    }
    WebBrowser1->Stop();
}

void TfrmUpdate::OnCheckFinished()
{
    // Dropped before the result is shown, so Checking() is already false by then.
    FCheck.reset();
    FResult = FUpdate->FResult;
    switch (FResult) {
    case TUpdateResult::urTimeout:
        SetTimeout();
        break;
    case TUpdateResult::urNoNew:
        SetNoNewVersion();
        break;
    case TUpdateResult::urNew:
        SetNewVersion();
        break;
    case TUpdateResult::urNewUpgrade:
        SetNewUpgradeVersion();
        break;
    case TUpdateResult::urNone:
        break;
    }
}

void TfrmUpdate::SetDefault()
{
    ProgressBar->show();
    SetTaskbarProgressState(TTaskBarProgressState::tbpsIndeterminate);
    WebBrowser1->hide();
    btnDownload->hide();
    btnCancel->show();
    btnClose->hide();
    resize(width(), CheckingHeight);
    Layout();
}

void TfrmUpdate::SetFinished(const QString& Key, const QString& Text, bool News)
{
    lblUpdate->setText(Lang.ReadMessage(Key, Text));
    ProgressBar->hide();
    SetTaskbarProgressState(TTaskBarProgressState::tbpsNone);
    WebBrowser1->setVisible(News);
    btnDownload->setVisible(News);
    btnCancel->hide();
    btnClose->show();
    resize(width(), News ? NewsHeight : CheckingHeight);
    // Needed besides resizeEvent: no event comes at once when the size stays the same or the
    // window is hidden, yet FButtonShift may have changed.
    Layout();
    if (News) {
        WebBrowser1->Navigate(TWebUtilities::ResolveAddress(QString::fromLatin1(NewsPage)));
        show();
        raise();
    }
}

void TfrmUpdate::SetTimeout()
{
    SetFinished(QStringLiteral("msgVersionError"), QStringLiteral("Failed to check version. - Timed out."), false);
}

void TfrmUpdate::SetNoNewVersion()
{
    SetFinished(QStringLiteral("msgVersionNO"), QStringLiteral("There are no new updates available."), false);
}

void TfrmUpdate::SetNewVersion()
{
    SetFinished(QStringLiteral("msgVersionYES"), QStringLiteral("A free update is available."), true);
}

void TfrmUpdate::SetNewUpgradeVersion()
{
    // Set before SetFinished, whose Layout call reads the shift.
    FButtonShift = UpgradeShift;
    btnUpgrade->show();
    SetFinished(QStringLiteral("msgVersionYESUpgrade"), QStringLiteral("An upgrade is available."), true);
}

void TfrmUpdate::btnCloseClick()
{
    close();
}

void TfrmUpdate::btnDownloadClick()
{
    TWebUtilities::GoToSite(TWebUtilities::ResolveAddress(QString::fromLatin1(DownloadPage)).toString());
}

void TfrmUpdate::btnUpgradeClick()
{
    TWebUtilities::GoToSite(TWebUtilities::ResolveAddress(QString::fromLatin1(UpgradePage)).toString());
}

void TfrmUpdate::cbUpdateClick()
{
    // Without settings a click changes only the box.
    if (Setting)
        Setting->UpdateOnStartup = cbUpdate->isChecked();
}

void TfrmUpdate::resizeEvent(QResizeEvent* event)
{
    TfrmBase::resizeEvent(event);
    Layout();
}

void TfrmUpdate::Layout()
{
    const int inner = width() - 2 * Margin;
    lblUpdate->setGeometry(Margin, Margin, std::min(inner, 410), 32);
    ProgressBar->setGeometry(Margin, 50, inner, 17);
    // Takes the progress bar's place; SetDefault and SetFinished never leave both visible.
    WebBrowser1->setGeometry(Margin, 48, inner, BrowserHeight);
    // Buttons and check box hang from the bottom edge: a height of 150 puts them at 113 and 83, a
    // height of 300 at 263 and 233.
    const int buttonTop = height() - Margin - ButtonHeight;
    cbUpdate->setGeometry(Margin, buttonTop - 30, inner, 22);
    const int right = width() - Margin - ButtonWidth;
    btnClose->setGeometry(right, buttonTop, ButtonWidth, ButtonHeight);
    // Cancel shares Close's place, as one is hidden whenever the other is shown.
    btnCancel->setGeometry(right, buttonTop, ButtonWidth, ButtonHeight);
    const int download = right - ButtonGap - ButtonWidth;
    // At width 434 Close stands at 347 and Download at 266. With an upgrade the shift of 40 moves
    // Download to 226 and puts Upgrade at 145.
    btnDownload->setGeometry(download - FButtonShift, buttonTop, ButtonWidth, ButtonHeight);
    btnUpgrade->setGeometry(download - ButtonGap - ButtonWidth - FButtonShift, buttonTop, ButtonWidth, ButtonHeight);
}

} // namespace velto
