/*
 * Asks for a workspace name and accepts only while the name is allowed and a capture box is
 * ticked. UpdateSaveButton works out that condition after a key release in the name box, a click
 * on a check box and each fresh showing, and keeps the result as the enabled state of btnSave.
 * Enter goes through ClickSave, which presses the button instead of accepting directly, so the
 * same state governs mouse and keyboard.
 */
#include "Workspace/FormSaveWorkspace.h"

#include "Services/Widgets/FormSetting.h"
#include "Workspace/NameEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace velto {

TfrmSaveWorkspace::TfrmSaveWorkspace(QWidget* parent) : TfrmBase(QStringLiteral("frmSaveWorkspace"), parent)
{
    setWindowTitle(QStringLiteral("Save Workspace"));
    resize(281, 73);
    setMinimumSize(281, 73);

    lblName = new QLabel(QStringLiteral("Name"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setGeometry(8, 12, 60, 16);
    Components().Add(lblName);

    edtName = new TNameEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->SetAllowPoint(false);
    edtName->setGeometry(72, 9, 201, 22);
    edtName->installEventFilter(this);
    lblName->setBuddy(edtName);

    // The capture choices are kept but not offered: the dialog saves the layout.
    grpCapture = new QGroupBox(QStringLiteral(" Capture "), this);
    grpCapture->setObjectName(QStringLiteral("grpCapture"));
    grpCapture->setGeometry(8, 40, 265, 60);
    grpCapture->hide();
    Components().Add(grpCapture);
    cbPanel = new QCheckBox(QStringLiteral("Panel Location"), grpCapture);
    cbPanel->setObjectName(QStringLiteral("cbPanel"));
    cbPanel->setGeometry(10, 18, 240, 18);
    Components().Add(cbPanel);
    cbShortcuts = new QCheckBox(QStringLiteral("Keyboard Shortcuts"), grpCapture);
    cbShortcuts->setObjectName(QStringLiteral("cbShortcuts"));
    cbShortcuts->setGeometry(10, 38, 240, 18);
    Components().Add(cbShortcuts);

    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setGeometry(117, 41, 75, 25);
    // Enter belongs to the form, which saves only while Save is enabled.
    btnSave->setAutoDefault(false);
    Components().Add(btnSave);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(198, 41, 75, 25);
    btnCancel->setAutoDefault(false);
    Components().Add(btnCancel);

    connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbPanel, &QCheckBox::clicked, this, &TfrmSaveWorkspace::UpdateSaveButton);
    connect(cbShortcuts, &QCheckBox::clicked, this, &TfrmSaveWorkspace::UpdateSaveButton);
    setTabOrder(edtName, btnSave);
    setTabOrder(btnSave, btnCancel);
    // Both boxes are still unticked here, so Save starts disabled; showEvent ticks cbPanel.
    UpdateSaveButton();
}

TfrmSaveWorkspace::~TfrmSaveWorkspace() = default;

void TfrmSaveWorkspace::FormClose(TCloseAction& action)
{
    action = TCloseAction::caHide;
}

void TfrmSaveWorkspace::UpdateSaveButton()
{
    // A hidden check box still reports its state, so the ticks count although grpCapture is not
    // shown.
    btnSave->setEnabled((cbPanel->isChecked() || cbShortcuts->isChecked()) && edtName->IsAllowed());
}

void TfrmSaveWorkspace::ClickSave()
{
    if (btnSave->isEnabled())
        btnSave->click();
}

bool TfrmSaveWorkspace::eventFilter(QObject* watched, QEvent* event)
{
    // On the release the name already holds the typed character, which it would not yet on the
    // press. The button is updated before Enter is tested, so ClickSave sees the state for the
    // current name.
    if (watched == edtName && event->type() == QEvent::KeyRelease) {
        UpdateSaveButton();
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            ClickSave();
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmSaveWorkspace::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The name box saves on the release of its Enter.
        if (!edtName->hasFocus())
            ClickSave();
        // Taken even when nothing is saved, so the base class does not act on the key as well.
        event->accept();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

void TfrmSaveWorkspace::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // must not reset the choices or the selection.
    if (event->spontaneous())
        return;
    cbPanel->setChecked(true);
    cbShortcuts->setChecked(false);
    // setChecked does not emit clicked, so the button has to be updated by hand.
    UpdateSaveButton();
    // Created at the first showing and kept for later ones, as closing only hides the form.
    if (!FSetting)
        FSetting = std::make_unique<TFormSetting>(this, false);
    edtName->setFocus();
    // With the whole name selected, typing replaces it.
    edtName->selectAll();
}

} // namespace velto
