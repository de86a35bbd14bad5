#pragma once

#include "Services/Core/Update.h"
#include "Services/Widgets/BaseForm.h"

#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velto {

class TDownloadJob;
class TWebBrowser;

// "Check For Updates": checks the maker's version file on a download job when made and
// shows what it found. Only news shows the window by itself, so a check made hidden
// stays hidden until someone shows it. Closing stops the check at once and frees the
// window.
class TfrmUpdate : public TfrmBase {
    Q_OBJECT
public:
    static constexpr const char* NewsPage = "update/news.html";
    static constexpr const char* DownloadPage = "download.html";
    static constexpr const char* UpgradePage = "upgrade.html";

    explicit TfrmUpdate(QWidget* parent = nullptr);
    ~TfrmUpdate() override;

    void FormCreate() override;
    void FormClose(TCloseAction& action) override;

    // The check's result; urNone while it runs.
    TUpdateResult Result() const { return FResult; }
    bool Checking() const { return FCheck != nullptr; }

    QLabel* lblUpdate;
    QProgressBar* ProgressBar;
    TWebBrowser* WebBrowser1;
    QPushButton* btnDownload;
    QPushButton* btnUpgrade;
    QCheckBox* cbUpdate;
    QPushButton* btnCancel;
    QPushButton* btnClose;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnCheckFinished();
    void SetDefault();
    void SetTimeout();
    void SetNewVersion();
    void SetNoNewVersion();
    void SetNewUpgradeVersion();
    void SetFinished(const QString& Key, const QString& Text, bool News);
    void btnCloseClick();
    void btnDownloadClick();
    void btnUpgradeClick();
    void cbUpdateClick();
    void Layout();
    void StopCheck();

    std::unique_ptr<TUpdate> FUpdate;
    std::unique_ptr<TDownloadJob> FCheck;
    TUpdateResult FResult = TUpdateResult::urNone;
    // Download and Upgrade stand this much left of their places.
    int FButtonShift = 0;
};

// The update window while it exists.
extern TfrmUpdate* frmUpdate;

} // namespace velto
