#pragma once

#include "Services/Widgets/BaseForm.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace velto {

// "About": the program's version and notice, the system's name and memory, and the
// acknowledgements: the language file's translator, then the libraries and fonts the
// program is built with. A link opens in the user's browser, and only an http or https
// address with a host is a link. Enter or Escape closes it.
class TfrmAbout : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

    void FormCreate() override;
    void FormClose(TCloseAction& action) override;

    // The physical memory in megabytes, grouped by the current locale, with " MB": the
    // "MemTotal" of MeminfoPath, else the system's page count.
    static QString MemoryText(const QString& MeminfoPath = QStringLiteral("/proc/meminfo"));
    // Whether Address becomes a link: an http or https address with a host.
    static bool IsLinkAddress(const QString& Address);

    QTabWidget* PageControl = nullptr;
    QWidget* tsAbout = nullptr;
    QWidget* tsAcknow = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCopyright = nullptr;
    QTextBrowser* MemoAcknow = nullptr;
    QLabel* lblOS = nullptr;
    QLabel* lblMem = nullptr;
    QLabel* lblSize = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void FillAcknowledgements();
    void MemoAcknowURLClick(const QUrl& URL);
    void Layout();
};

// The About box while it exists.
extern TfrmAbout* frmAbout;

} // namespace velto
