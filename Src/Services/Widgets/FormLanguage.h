#pragma once

#include "Services/Widgets/BaseForm.h"

#include <memory>

class QPushButton;

namespace velto {

class TFormSetting;
class TWebBrowser;

// "Download Languages": the maker's language page in the page viewer. A link to a
// ".lng" file downloads it through the language manager instead of navigating; a page
// that cannot be shown gives the program's local error page.
class TfrmLangauge : public TfrmBase {
    Q_OBJECT
public:
    static constexpr const char* LanguagePage = "languages/index.html";

    explicit TfrmLangauge(QWidget* parent = nullptr);
    ~TfrmLangauge() override;

    void FormCreate() override;
    void FormClose(TCloseAction& action) override;

    TWebBrowser* WebBrowser1;
    QPushButton* btnClose;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool WebBrowser1BeforeNavigate(const QUrl& URL);
    void WebBrowser1NavigateError(const QUrl& URL);
    void Layout();

    std::unique_ptr<TFormSetting> FSetting;
};

// The download window while it exists.
extern TfrmLangauge* frmLangauge;

} // namespace velto
