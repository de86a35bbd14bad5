/*
 * Shows how far a piece of work has come and collects the user's wish to stop it. Cancelling
 * interrupts nothing: the button, or Escape through it, sets FCanceled, and the worker has to ask
 * for it between steps. Lower layers get the form through a factory, wrapped in a holder that
 * forwards calls while the form exists. FTaskbarProgress tells whether the taskbar state still has
 * to be ended, which FormClose does or else the destructor.
 */
#include "Services/Widgets/FormProgress.h"

#include "Services/Widgets/TaskbarProgress.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

TfrmProgress::TfrmProgress(QWidget* parent) : TfrmBase(QStringLiteral("frmProgress"), parent)
{
    setWindowTitle(QStringLiteral("Progress"));
    lblText = new QLabel(QStringLiteral("Extracting frames..."), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setAlignment(Qt::AlignCenter);
    Components().Add(lblText);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    Components().Add(btnCancel);
    connect(btnCancel, &QPushButton::clicked, this, [this] { FCanceled = true; });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblText);
    layout->addWidget(ProgressBar1);
    layout->addWidget(btnCancel, 0, Qt::AlignHCenter);
    // The height is the layout's own; the width is raised to 300 if the hint is narrower.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
    SetTaskbarProgressState(TTaskBarProgressState::tbpsNormal);
}

TfrmProgress::~TfrmProgress()
{
    // Skipped after FormClose has ended the progress, so that progress another window has started
    // since is left alone.
    if (FTaskbarProgress)
        SetTaskbarProgressState(TTaskBarProgressState::tbpsNone);
}

namespace {

// The form has the main window as its Qt parent, which frees it when the main window
// goes; the work that opened it holds it only as long as the form still exists.
class TProgressWindowHolder : public IProgressWindow {
public:
    explicit TProgressWindowHolder(TfrmProgress* form) : FForm(form) {}
    // The pointer is null once the main window has freed the form, and deleting null does nothing,
    // so the form is not freed twice.
    ~TProgressWindowHolder() override { delete FForm.data(); }

    void SetMax(int Value) override
    {
        if (FForm)
            FForm->SetMax(Value);
    }
    void StepIt() override
    {
        if (FForm)
            FForm->StepIt();
    }
    // A form that is gone cancels the work.
    bool IsCanceled() const override { return !FForm || FForm->IsCanceled(); }
    void ShowBlocking() override
    {
        if (FForm)
            FForm->ShowBlocking();
    }

private:
    QPointer<TfrmProgress> FForm;
};

} // namespace

void TfrmProgress::InstallAsProgressWindow()
{
    // The holder owns the form it is given, so releasing the progress window also destroys the
    // form.
    SetProgressWindowFactory([] { return std::make_unique<TProgressWindowHolder>(CreateForm<TfrmProgress>()); });
}

void TfrmProgress::ShowBlocking()
{
    // Set before show, because Qt does not apply a changed modality to a window that is already
    // visible. The call returns at once and the work continues in the caller.
    setWindowModality(Qt::ApplicationModal);
    show();
}

void TfrmProgress::SetMax(int value)
{
    ProgressBar1->setMaximum(value);
}

int TfrmProgress::GetMax() const
{
    return ProgressBar1->maximum();
}

void TfrmProgress::StepIt()
{
    // The bar starts over once it is full, as a stepped progress bar does.
    int position = ProgressBar1->value() + 1;
    // With a maximum of 3, steps from 0 give 1, 2, 3 and then 0 again, so SetMax should get the
    // number of steps for the bar to fill once.
    if (position > ProgressBar1->maximum())
        position = ProgressBar1->minimum();
    ProgressBar1->setValue(position);
    const int maximum = ProgressBar1->maximum();
    // A maximum of 0 is Qt's busy indicator and has no fraction to show on the taskbar.
    if (position >= 0 && maximum > 0)
        SetTaskbarProgressValue(uint64_t(position), uint64_t(maximum));
}

void TfrmProgress::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    // Hidden, not freed, because the code that opened the form still holds it and may ask
    // IsCanceled.
    action = TCloseAction::caHide;
    FTaskbarProgress = false;
    SetTaskbarProgressState(TTaskBarProgressState::tbpsNone);
}

void TfrmProgress::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Each show starts uncancelled, so a cancel from an earlier run does not stop the next one.
    FCanceled = false;
}

void TfrmProgress::keyPressEvent(QKeyEvent* event)
{
    // The base dialog would close on Escape; here it just requests the cancel, and the window
    // stays until the work ends.
    if (event->key() == Qt::Key_Escape) {
        btnCancel->click();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

} // namespace velto
