#pragma once

#include "Services/Core/ProgressWindow.h"
#include "Services/Widgets/BaseForm.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace velto {

// A cancellable progress dialog, shown modelessly: the caller steps it once per unit of
// work and tests IsCanceled between units. The taskbar button shows normal progress
// from its creation to its close.
class TfrmProgress : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget* parent = nullptr);
    // Released without a close (as the lower layers do), it still ends the taskbar progress.
    ~TfrmProgress() override;

    // Lets long work in the lower layers show this window: their progress windows are
    // forms of this kind, made through CreateForm.
    static void InstallAsProgressWindow();

    void SetMax(int value);
    int GetMax() const;
    // Advances the bar by one step and mirrors it on the taskbar.
    void StepIt();
    bool IsCanceled() const { return FCanceled; }
    // Application-modal, so the main window takes no commands while the work runs.
    void ShowBlocking();
    void ResetCanceled() { FCanceled = false; }

    void FormClose(TCloseAction& action) override;

    QLabel* lblText;
    QProgressBar* ProgressBar1;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool FCanceled = false;
    bool FTaskbarProgress = true;
};

} // namespace velto
