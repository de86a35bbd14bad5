/*
 * Edits one colour and its name in a small modal dialog. Execute builds the form, copies the
 * caller's values into the colour box and the edit, runs it, and copies them back on acceptance.
 * While it is open, a click or Space on the box goes through colColorClick, which asks the dialog
 * service for another colour. frmSwatchEdit points at the form from Execute until the destructor
 * clears it.
 */
#include "Workspace/FormSwatchEdit.h"

#include "Model/GDIColors.h"
#include "Services/Core/DialogService.h"
#include "Services/Widgets/FormSetting.h"
#include "Workspace/GDIColor.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velto {

TfrmSwatchEdit* frmSwatchEdit = nullptr;

TfrmSwatchEdit::TfrmSwatchEdit(QWidget* parent) : TfrmBase(QStringLiteral("frmSwatchEdit"), parent)
{
    setWindowTitle(QStringLiteral("Swatch Edit"));
    setFixedSize(260, 110);
    colColor = new TGDIColor(this);
    colColor->setObjectName(QStringLiteral("colColor"));
    colColor->setGeometry(10, 10, 50, 50);
    // Space reaches the event filter only while the box holds the keyboard focus, so it needs a
    // focus policy of its own.
    colColor->setFocusPolicy(Qt::StrongFocus);
    colColor->OnClick = [this](QObject*) { colColorClick(); };
    colColor->installEventFilter(this);
    lblName = new QLabel(QStringLiteral("&Name"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setGeometry(70, 10, 180, 17);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setGeometry(70, 30, 180, 23);
    lblName->setBuddy(edtName);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(94, 75, 75, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(175, 75, 75, 25);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(edtName, colColor);
    setTabOrder(colColor, btnOK);
    setTabOrder(btnOK, btnCancel);
    for (QWidget* w : std::initializer_list<QWidget*>{lblName, btnOK, btnCancel})
        Components().Add(w);
}

TfrmSwatchEdit::~TfrmSwatchEdit()
{
    // The pointer is cleared only while it still names this form, so the end of one dialog cannot
    // drop the pointer to another.
    if (frmSwatchEdit == this)
        frmSwatchEdit = nullptr;
}

bool TfrmSwatchEdit::Execute(uint32_t& Color, QString& Name)
{
    std::unique_ptr<TfrmSwatchEdit> form(CreateForm<TfrmSwatchEdit>());
    frmSwatchEdit = form.get();
    // The box gets an opaque colour, so accepting returns an opaque colour even when the caller
    // passed one with alpha.
    form->colColor->SetColorARGB(TGDIColors::MakeOpaque(Color));
    form->edtName->setText(Name);
    form->edtName->setFocus();
    form->edtName->selectAll();
    // Another result leaves Color and Name as the caller passed them.
    if (form->exec() != QDialog::Accepted)
        return false;
    Color = form->colColor->ColorARGB();
    Name = form->edtName->text();
    return true;
}

void TfrmSwatchEdit::colColorClick()
{
    if (!DialogService())
        return;
    // The old colour is read before the box changes, because the name is compared with its HTML
    // text below; a name the user typed is kept.
    const uint32_t old = colColor->ColorARGB();
    TColorRequest request;
    request.Initial = QColor::fromRgb(old);
    request.Mode = TColorDialogMode::cmFull;
    const std::optional<QColor> answer = DialogService()->AskColor(request);
    if (!answer || !answer->isValid())
        return;
    const uint32_t color = TGDIColors::MakeOpaque(answer->rgb());
    colColor->SetColorARGB(color);
    if (edtName->text() == TGDIColors::ColorToHTML(old))
        edtName->setText(TGDIColors::ColorToHTML(color));
}

void TfrmSwatchEdit::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Created at the first show and kept, so showing again makes no second one.
    if (!FFormSetting)
        FFormSetting = std::make_unique<TFormSetting>(this, false);
}

bool TfrmSwatchEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == colColor && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        colColorClick();
        return true;
    }
    return TfrmBase::eventFilter(watched, event);
}

} // namespace velto
