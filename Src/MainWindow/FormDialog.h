#pragma once

#include "Services/Widgets/BaseForm.h"

#include <memory>

class QPushButton;

namespace velto {

class TFormSetting;

// The base of the program's modal document dialogs: closing only hides the dialog, so
// that its creator reads the controls after ShowModal and frees it; Enter anywhere
// clicks the OK button (a focused list or drop-down keeps it) and Escape cancels; the
// place (and for a resizable dialog the size) is kept in the settings store from the
// first show on.
class TfrmDialog : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmDialog(const QString& name, QWidget* parent = nullptr);
    ~TfrmDialog() override;

    void FormClose(TCloseAction& action) override;
    // mrOk after OK (or Enter), mrCancel otherwise.
    int ShowModal();

    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    // Makes the two buttons, with modal results OK and Cancel, and lays them out at the
    // bottom right of a new row; the dialog's own layout takes the row.
    QLayout* CreateButtons(const QString& OkCaption, const QString& CancelCaption);
    // The OK button's click: ends the modal run with OK. Dialogs that check first
    // override it.
    virtual void OkClicked();
    // Whether the focus widget keeps Return for itself.
    virtual bool KeepsReturn(QWidget* Focus) const;

    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Writes the place now; destruction handlers call it before they store their options.
    void FreeSizeSetting();

    std::unique_ptr<TFormSetting> SizeSetting;

private:
    // The widest title the dialog has been widened for.
    int FTitleWidth = 0;
};

} // namespace velto
