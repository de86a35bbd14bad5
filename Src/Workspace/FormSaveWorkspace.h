#pragma once

#include "Services/Widgets/BaseForm.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace velto {

class TFormSetting;
class TNameEdit;

// The Save Workspace dialog: the workspace's name and what to capture. Save is enabled
// while the name is a plain file name without a point and something is ticked; Enter
// saves when Save is enabled. Closing only hides it; the caller frees it.
class TfrmSaveWorkspace : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSaveWorkspace(QWidget* parent = nullptr);
    ~TfrmSaveWorkspace() override;

    void FormClose(TCloseAction& action) override;
    // Enables Save by the name and the check boxes.
    void UpdateSaveButton();

    QLabel* lblName;
    TNameEdit* edtName;
    QGroupBox* grpCapture;
    QCheckBox* cbPanel;
    QCheckBox* cbShortcuts;
    QPushButton* btnSave;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ClickSave();

    std::unique_ptr<TFormSetting> FSetting;
};

} // namespace velto
