/*
 * Lets the user edit a group's display name, resource name and language, and holds the form open
 * while the resource name is unacceptable. A caller fills the fields through the setters and reads
 * them back through the getters. OkClicked and closeEvent both ask NameAccepted, with CheckName
 * deciding whether a plain close is tested too. FHeight carries the height from HideName to
 * showEvent, which applies it.
 */
#include "Batch/Widgets/FormResProperties.h"

#include "Platform/LocaleIds.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace velto {

bool IsValidResName(const QString& Text)
{
    if (Text.isEmpty() || Text == u"#")
        return false;
    if (!Text.startsWith(u'#'))
        return true;
    // The limit is tested after each digit, so value stays far below the int range however long
    // the text is: at most 32767 * 10 + 9 = 327679 before the test. "#32768" reaches 3276, then
    // 32768, and is refused.
    int value = 0;
    for (qsizetype i = 1; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
        if (value > 32767)
            return false;
    }
    // Catches "#0" and "#000". Leading zeros are otherwise allowed, so "#007" passes as 7.
    return value >= 1;
}

TfrmResProp::TfrmResProp() : TfrmDialog(QStringLiteral("frmResProp"))
{
    setWindowTitle(QStringLiteral("Resource Properties"));
    resize(340, FHeight);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    lblName = new QLabel(QStringLiteral("Name"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    lblResName = new QLabel(QStringLiteral("Resource Name"), this);
    lblResName->setObjectName(QStringLiteral("lblResName"));
    edtResName = new QLineEdit(this);
    edtResName->setObjectName(QStringLiteral("edtResName"));
    lblLanguage = new QLabel(QStringLiteral("Language"), this);
    lblLanguage->setObjectName(QStringLiteral("lblLanguage"));
    cmbLanguages = new QComboBox(this);
    cmbLanguages->setObjectName(QStringLiteral("cmbLanguages"));
    lblName->setBuddy(edtName);
    lblResName->setBuddy(edtResName);
    lblLanguage->setBuddy(cmbLanguages);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(edtName, 0, 1);
    grid->addWidget(lblResName, 1, 0);
    grid->addWidget(edtResName, 1, 1);
    grid->addWidget(lblLanguage, 2, 0);
    grid->addWidget(cmbLanguages, 2, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(CreateButtons(QStringLiteral("OK"), QStringLiteral("Cancel")));
    Components().Add(lblName);
    Components().Add(lblResName);
    Components().Add(lblLanguage);

    // The leading space keeps the neutral entry first in the sorted list.
    cmbLanguages->addItem(
        QStringLiteral(" ") + Lang.ReadMessage(QStringLiteral("msgNeutral"), QStringLiteral("Language Neutral")), 0);
    std::vector<const TLocaleId*> locales;
    for (const TLocaleId& locale : LocaleIds())
        locales.push_back(&locale);
    std::sort(locales.begin(), locales.end(), [](const TLocaleId* a, const TLocaleId* b) {
        return QString::compare(a->NameText(), b->NameText(), Qt::CaseInsensitive) < 0;
    });
    // The identifier goes in as item data, which SetLanguageID searches and GetLanguageID returns.
    for (const TLocaleId* locale : locales)
        cmbLanguages->addItem(locale->NameText(), locale->Id);
    cmbLanguages->setCurrentIndex(0);
    for (QLineEdit* edit : {edtName, edtResName})
        edit->installEventFilter(this);
    // Removes the connections from Cancel to this dialog before adding its own, so that CheckName
    // is cleared before done() runs and an invalid name cannot hold the dialog open.
    disconnect(btnCancel, &QPushButton::clicked, this, nullptr);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        CheckName = false;
        done(mrCancel);
    });
}

QString TfrmResProp::GetNameProperty() const
{
    return edtName->text();
}

void TfrmResProp::SetNameProperty(const QString& Value)
{
    edtName->setText(Value);
}

QString TfrmResProp::GetResNameProperty() const
{
    return edtResName->text();
}

void TfrmResProp::SetResNameProperty(const QString& Value)
{
    // Remembered so that an unchanged name passes OK: a group that came with "#0" can get another
    // language without being renamed.
    FGivenResName = Value;
    edtResName->setText(Value);
}

QString TfrmResProp::GetLanguage() const
{
    return cmbLanguages->currentText();
}

uint16_t TfrmResProp::GetLanguageID() const
{
    return uint16_t(cmbLanguages->currentData().toUInt());
}

void TfrmResProp::SetLanguageID(uint16_t Value)
{
    int index = cmbLanguages->findData(Value);
    // An identifier such as 0x7F without a locale gets the entry "0x007F". The entry stays in the
    // list, so asking for the same value again finds it instead of adding a second.
    if (index < 0) {
        // Listed after the neutral entry, so that the group keeps its language.
        const QString hex = QString::number(Value, 16).toUpper().rightJustified(4, u'0');
        cmbLanguages->insertItem(1, QStringLiteral("0x") + hex, Value);
        index = 1;
    }
    cmbLanguages->setCurrentIndex(index);
}

void TfrmResProp::SetEditable(bool Value)
{
    FEditable = Value;
    edtResName->setEnabled(Value);
    cmbLanguages->setEnabled(Value);
}

void TfrmResProp::HideName()
{
    // A second call would take the row's height off FHeight again. With an edit hint of 24 the
    // first call brings 160 down to 132.
    if (lblName->isHidden())
        return;
    lblName->hide();
    edtName->hide();
    FHeight -= edtName->sizeHint().height() + 4;
    setFixedHeight(FHeight);
}

bool TfrmResProp::NameAccepted() const
{
    const QString name = edtResName->text();
    return (!FGivenResName.isEmpty() && name == FGivenResName) || IsValidResName(name);
}

void TfrmResProp::SetNameColor(bool Valid)
{
    QPalette palette = edtResName->palette();
    // The normal colour comes from the dialog's palette, since the field's own may already hold
    // red.
    palette.setColor(QPalette::Text, Valid ? this->palette().color(QPalette::Text) : QColor(Qt::red));
    edtResName->setPalette(palette);
}

void TfrmResProp::OkClicked()
{
    // Set before the test and left set when the name is refused, so closing the window is then
    // held back as well, until the name is acceptable or Cancel is pressed.
    CheckName = true;
    if (!NameAccepted()) {
        SetNameColor(false);
        return;
    }
    TfrmDialog::OkClicked();
}

bool TfrmResProp::KeepsReturn(QWidget*) const
{
    // Enter anywhere in the dialog presses OK, the language list included.
    return false;
}

bool TfrmResProp::eventFilter(QObject* Watched, QEvent* Event)
{
    // Entering either field clears the red, although only edtResName shows it. The event still
    // goes on to the base.
    if (Event->type() == QEvent::FocusIn && (Watched == edtName || Watched == edtResName))
        SetNameColor(true);
    return TfrmDialog::eventFilter(Watched, Event);
}

void TfrmResProp::closeEvent(QCloseEvent* event)
{
    // Until OK has been tried CheckName is false, and an invalid name does not stop the window
    // from closing.
    if (CheckName && !NameAccepted()) {
        SetNameColor(false);
        event->ignore();
        return;
    }
    TfrmDialog::closeEvent(event);
}

void TfrmResProp::showEvent(QShowEvent* event)
{
    TfrmDialog::showEvent(event);
    // The stored place keeps its width; the height is the dialog's own.
    setFixedHeight(FHeight);
}

} // namespace velto
