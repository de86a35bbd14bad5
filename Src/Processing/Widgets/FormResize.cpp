/*
 * Offers thirteen square presets or a typed width and height and reports the chosen size to the
 * caller. A button's place in the table is also the number kept in the settings, so table, button
 * array and stored choice must stay in step. The stored values are read at the first show and
 * written back by the destructor, with FLoaded guarding both. Every change of button passes
 * through ButtonClicked, which opens the number boxes for Custom alone.
 */
#include "Processing/Widgets/FormResize.h"

#include "Services/Widgets/FormSetting.h"
#include "Workspace/NumericEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

namespace {

// Side is 0 for the entry whose size comes from the number boxes.
struct TSizeButton {
    const char* Name;
    const char* Caption;
    int Side;
};

// By stored number; the order of the numbers is not the order on screen.
constexpr TSizeButton SizeButtons[TfrmResize::ButtonCount] = {
    {"rb16", "16 x 16", 16},         {"rb24", "24 x 24", 24},     {"rb32", "32 x 32", 32},
    {"rb48", "48 x 48", 48},         {"rb64", "64 x 64", 64},     {"rb128", "128 x 128", 128},
    {"rb256", "256 x 256", 256},     {"rb512", "512 x 512", 512}, {"rbCustom", "Custom:", 0},
    {"rb1024", "1024 x 1024", 1024}, {"rb96", "96 x 96", 96},     {"rb768", "768 x 768", 768},
    {"rb20", "20 x 20", 20},         {"rb40", "40 x 40", 40}};

// The screen order, smallest first.
constexpr int ScreenOrder[] = {0, 12, 1, 2, 13, 3, 4, 10, 5, 6, 7, 11, 9};

// Auto-default is off so that Return does not press whichever button has the focus; the dialog's
// keyPressEvent decides what it does.
QPushButton* NewButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

TfrmResize::TfrmResize(QWidget* parent) : TfrmBase(QStringLiteral("frmResize"), parent)
{
    setWindowTitle(QStringLiteral("Image Size"));
    for (int i = 0; i < ButtonCount; ++i) {
        FButtons[size_t(i)] = new QRadioButton(QString::fromLatin1(SizeButtons[i].Caption), this);
        FButtons[size_t(i)]->setObjectName(QString::fromLatin1(SizeButtons[i].Name));
        Components().Add(FButtons[size_t(i)]);
        // The signal also fires for the button going off; reacting to the one going on runs
        // ButtonClicked once per change.
        connect(FButtons[size_t(i)], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                ButtonClicked();
        });
    }
    rbCustom = FButtons[CustomButton];
    lblWidth = new QLabel(QStringLiteral("Width:"), this);
    lblWidth->setObjectName(QStringLiteral("lblWidth"));
    lblHeight = new QLabel(QStringLiteral("Height:"), this);
    lblHeight->setObjectName(QStringLiteral("lblHeight"));
    edtWidth = new TNumericEdit(this);
    edtWidth->setObjectName(QStringLiteral("edtWidth"));
    edtHeight = new TNumericEdit(this);
    edtHeight->setObjectName(QStringLiteral("edtHeight"));
    for (TNumericEdit* edit : {edtWidth, edtHeight}) {
        edit->SetMax(MaxSide);
        edit->SetMin(1);
        edit->SetInteger(32);
        edit->setFixedWidth(60);
    }
    lblWidth->setBuddy(edtWidth);
    lblHeight->setBuddy(edtHeight);
    cbSquare = new QCheckBox(QStringLiteral("Square"), this);
    cbSquare->setObjectName(QStringLiteral("cbSquare"));
    btnOK = NewButton(QStringLiteral("btnOK"), QStringLiteral("OK"), this);
    btnCancel = NewButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), this);
    for (QObject* component : std::initializer_list<QObject*>{lblWidth, lblHeight, cbSquare, btnOK, btnCancel})
        Components().Add(component);

    auto* sizes = new QGridLayout;
    int cell = 0;
    for (const int number : ScreenOrder) {
        // Fills downwards, seven to a column: cell 6 (64 x 64) ends column 0 and cell 7 (96 x 96)
        // starts column 1.
        sizes->addWidget(FButtons[size_t(number)], cell % 7, cell / 7);
        ++cell;
    }
    auto* custom = new QGridLayout;
    custom->addWidget(rbCustom, 0, 0, 1, 2);
    custom->addWidget(lblWidth, 1, 0);
    custom->addWidget(edtWidth, 1, 1);
    custom->addWidget(lblHeight, 2, 0);
    custom->addWidget(edtHeight, 2, 1);
    custom->addWidget(cbSquare, 3, 1);
    custom->setRowStretch(4, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(sizes);
    top->addSpacing(16);
    top->addLayout(custom);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    edtWidth->OnChange = [this](QObject*) { EditChanged(edtWidth); };
    edtHeight->OnChange = [this](QObject*) { EditChanged(edtHeight); };
    // This signal does not fire for setChecked, so restoring the stored check mark does not copy
    // the width over the height.
    connect(cbSquare, &QCheckBox::clicked, this, &TfrmResize::SquareClicked);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Must follow the creation of the boxes and labels: the toggle runs ButtonClicked, which
    // disables them.
    FButtons[2]->setChecked(true);
    setFixedSize(360, 260);
}

// Stores what the controls show, after Cancel as well as OK. Without the FLoaded test a dialog
// that was never shown would replace the stored values with the constructor's 32 x 32.
TfrmResize::~TfrmResize()
{
    if (!FLoaded)
        return;
    FSetting.LastWidth = edtWidth->GetInteger();
    FSetting.LastHeight = edtHeight->GetInteger();
    FSetting.Square = cbSquare->isChecked();
    FSetting.Size = CheckedNumber();
}

// Takes any number: 10 gives 96, while 8 (Custom) and numbers outside the table, such as 14 or -1,
// give 0.
int TfrmResize::ButtonSide(int Number)
{
    return Number >= 0 && Number < ButtonCount ? SizeButtons[Number].Side : 0;
}

int TfrmResize::CheckedNumber() const
{
    for (int i = 0; i < ButtonCount; ++i)
        if (FButtons[size_t(i)]->isChecked())
            return i;
    return 2;
}

void TfrmResize::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    if (!FFormSetting)
        FFormSetting = std::make_unique<TFormSetting>(this, false);
    // Loaded once: coming back from a message or another window keeps what was typed.
    if (FLoaded)
        return;
    FLoaded = true;
    rbCustom->setChecked(true);
    // The boxes clamp what the store holds to 1..1024.
    edtWidth->SetInteger(std::clamp<int>(FSetting.LastWidth, 1, MaxSide));
    edtHeight->SetInteger(std::clamp<int>(FSetting.LastHeight, 1, MaxSide));
    // Comes after both boxes: with Square already on, EditChanged could copy one stored side over
    // the other.
    cbSquare->setChecked(FSetting.Square);
    const int stored = FSetting.Size;
    // A stored number outside 0 to 13 would index past the array, so it selects 32 x 32 instead.
    FButtons[size_t(stored >= 0 && stored < ButtonCount ? stored : 2)]->setChecked(true);
    ButtonClicked();
}

void TfrmResize::ButtonClicked()
{
    const int number = CheckedNumber();
    const bool custom = number == CustomButton;
    for (QWidget* widget : std::initializer_list<QWidget*>{edtWidth, edtHeight, lblWidth, lblHeight, cbSquare})
        widget->setEnabled(custom);
}

int TfrmResize::ResultWidth() const
{
    return rbCustom->isChecked() ? edtWidth->GetInteger() : ButtonSide(CheckedNumber());
}

int TfrmResize::ResultHeight() const
{
    return rbCustom->isChecked() ? edtHeight->GetInteger() : ButtonSide(CheckedNumber());
}

// Copies the edited side to the other while Square is on. Typing 64 beside 80 makes both 64; if
// that assignment reports a change in turn, the sides are already equal and the exchange stops.
void TfrmResize::EditChanged(TNumericEdit* Edit)
{
    if (edtWidth->text().isEmpty() || edtHeight->text().isEmpty())
        return;
    TNumericEdit* other = Edit == edtWidth ? edtHeight : edtWidth;
    if (cbSquare->isChecked() && other->GetInteger() != Edit->GetInteger())
        other->SetInteger(Edit->GetInteger());
}

// The width wins on checking: 80 x 60 becomes 80 x 80. Unchecking leaves both numbers as they are.
void TfrmResize::SquareClicked()
{
    if (cbSquare->isChecked())
        edtHeight->SetInteger(edtWidth->GetInteger());
}

void TfrmResize::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    // Set after the base call so that hiding prevails over whatever action the base chose.
    action = TCloseAction::caHide;
}

void TfrmResize::keyPressEvent(QKeyEvent* event)
{
    // Return without a modifier is used up here even while OK is disabled; other keys go to the
    // base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (btnOK->isEnabled())
            btnOK->click();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

} // namespace velto
