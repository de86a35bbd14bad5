#pragma once

#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/LanguageManager.h"

#include <memory>

class QListWidget;
class QPushButton;

namespace velto {

class TFormSetting;

// The Select Language dialog: the installed languages with their flags, the current one
// selected. OK, Enter anywhere and a double click apply the selected language through
// the language manager; with nothing selected they only close.
class TfrmLanguageSelect : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmLanguageSelect(QWidget* parent = nullptr);
    ~TfrmLanguageSelect() override;

    void FormCreate() override;
    // The entry of the selected line; an empty one without a selection.
    TLanguageInfo SelectedLanguage() const;

    QListWidget* lstLang;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillList();
    void ClickOK();
    void Layout();

    std::unique_ptr<TLanguageEnumerator> FEnumerator;
    std::unique_ptr<TFormSetting> FSetting;
};

} // namespace velto
