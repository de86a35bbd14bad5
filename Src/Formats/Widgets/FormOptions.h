#pragma once

#include "Services/Core/DialogService.h"
#include "Services/Widgets/BaseForm.h"

#include <memory>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QPushButton;

namespace velto {

class TFormSetting;
class TMessageBoxDialogService;

// The common part of the export option dialogs: a fixed-size dialog with "Use this
// setting as default", OK and Cancel. Enter anywhere clicks OK, Escape cancels. Closing
// only hides the dialog, so that its creator can read the controls after ShowModal
// before freeing it; its position is kept in the settings store from the first time it
// is shown until it is freed.
class TfrmOptions : public TfrmBase {
    Q_OBJECT
public:
    ~TfrmOptions() override;

    // Shows the options and the preset, runs the dialog modally and gives the values
    // chosen, or none when it was cancelled.
    std::optional<TExportOptions> Execute(const TExportOptionsRequest& Request);
    // Modal result mrOk or mrCancel.
    int ShowModal();

    void FormClose(TCloseAction& action) override;

    QCheckBox* cbDefault;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    TfrmOptions(const QString& name, const QString& caption);
    // The dialog's own controls go into this layout, above cbDefault.
    QBoxLayout* Controls() const { return FControls; }
    virtual void SetOptions(const TExportOptions& Options) = 0;
    virtual void GetOptions(TExportOptions& Options) const = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QBoxLayout* FControls;
    std::unique_ptr<TFormSetting> FFormSetting;
};

// Lets the program's dialog service answer option requests with the three dialogs.
void InstallOptionsDialogs(TMessageBoxDialogService& Service);

} // namespace velto
