#include "MainWindow/FormDialog.h"

#include "Services/Core/DialogService.h"
#include "Services/Widgets/FormSetting.h"
#include "Workspace/GDIList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>

namespace velto {

namespace {

// Room a title bar keeps beside the title for the window's icon and its buttons.
constexpr int TitleBarButtonsWidth = 110;

// The width a title bar needs to show the dialog's title whole, in the bold that title
// bars draw in, with the program's name the window system appends.
int TitleBarWidth(const QWidget& Dialog)
{
    QFont bold = Dialog.font();
    bold.setBold(true);
    QString title = Dialog.windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && title != program)
        title += QStringLiteral(" \u2014 ") + program;
    return QFontMetrics(bold).horizontalAdvance(title) + TitleBarButtonsWidth;
}

} // namespace

TfrmDialog::TfrmDialog(const QString& name, QWidget* parent) : TfrmBase(name, parent)
{
    // Return reaches the focus widget before the dialog; the filter sees it first, so
    // that a line edit or a button does not act on it.
    qApp->installEventFilter(this);
}

TfrmDialog::~TfrmDialog()
{
    qApp->removeEventFilter(this);
}

QLayout* TfrmDialog::CreateButtons(const QString& OkCaption, const QString& CancelCaption)
{
    btnOK = new QPushButton(OkCaption, this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(CancelCaption, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* button : {btnOK, btnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        Components().Add(button);
    }
    connect(btnOK, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    return row;
}

void TfrmDialog::OkClicked()
{
    done(mrOk);
}

int TfrmDialog::ShowModal()
{
    setResult(mrCancel);
    return exec() == mrOk ? mrOk : mrCancel;
}

void TfrmDialog::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    action = TCloseAction::caHide;
}

bool TfrmDialog::KeepsReturn(QWidget* Focus) const
{
    for (QWidget* w = Focus; w && w != this; w = w->parentWidget())
        if (qobject_cast<const TGDIList*>(w) || qobject_cast<const QComboBox*>(w) ||
            qobject_cast<const QAbstractItemView*>(w))
            return true;
    return false;
}

bool TfrmDialog::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress || !isVisible() || !btnOK)
        return TfrmBase::eventFilter(Watched, Event);
    auto* key = static_cast<QKeyEvent*>(Event);
    auto* widget = qobject_cast<QWidget*>(Watched);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !widget || widget->window() != this ||
        KeepsReturn(widget))
        return TfrmBase::eventFilter(Watched, Event);
    if (btnOK->isEnabled())
        btnOK->click();
    return true;
}

void TfrmDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && btnCancel) {
        btnCancel->click();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

void TfrmDialog::FreeSizeSetting()
{
    SizeSetting.reset();
}

void TfrmDialog::showEvent(QShowEvent* event)
{
    // A title bar cuts a title wider than itself, so the dialog is at least as wide as
    // its title needs; a dialog of fixed size takes that width through its layout.
    const int titleWidth = TitleBarWidth(*this);
    if (titleWidth > FTitleWidth) {
        FTitleWidth = titleWidth;
        auto* column = qobject_cast<QVBoxLayout*>(layout());
        if (column && column->sizeConstraint() == QLayout::SetFixedSize)
            column->addStrut(titleWidth);
        else
            setMinimumWidth(std::max(minimumWidth(), titleWidth));
    }
    TfrmBase::showEvent(event);
    if (!SizeSetting)
        SizeSetting = std::make_unique<TFormSetting>(this, false);
}

} // namespace velto
