/*
 * Asks for four margins around an image and works out the enlarged size and the image's position
 * in it. The caller supplies the original width and height, and the getters compute the results
 * from the margin fields on each call, so no result can go stale. With the equal option on, a
 * margin is mirrored to its opposite side, guarded by FCopying against echoing back. The last
 * margins and the option are loaded in the constructor and stored in the destructor.
 */
#include "Processing/Widgets/FormExpandCanvas.h"

#include "Services/Core/Language.h"
#include "Services/Widgets/FormSetting.h"
#include "Workspace/NumericEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {

namespace {

QPushButton* NewButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Neither button reacts to Enter on its own; keyPressEvent directs that key to OK.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel* NewLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QString SizeText(const char* Key, const char* Default, int Value)
{
    return Lang.ReadMessage(QString::fromLatin1(Key), QString::fromLatin1(Default)) + QString::number(Value);
}

} // namespace

TfrmExpandCanvas::TfrmExpandCanvas(QWidget* parent) : TfrmBase(QStringLiteral("frmExpandCanvas"), parent)
{
    setWindowTitle(QStringLiteral("Expand Canvas"));
    grpCurrent = new QGroupBox(QStringLiteral(" Current Size "), this);
    grpCurrent->setObjectName(QStringLiteral("grpCurrent"));
    grpNew = new QGroupBox(QStringLiteral(" New Size "), this);
    grpNew->setObjectName(QStringLiteral("grpNew"));
    lblW = NewLabel(QStringLiteral("lblW"), QString(), grpCurrent);
    lblH = NewLabel(QStringLiteral("lblH"), QString(), grpCurrent);
    lblNewW = NewLabel(QStringLiteral("lblNewW"), QString(), grpNew);
    lblNewH = NewLabel(QStringLiteral("lblNewH"), QString(), grpNew);
    auto* current = new QVBoxLayout(grpCurrent);
    current->addWidget(lblW);
    current->addWidget(lblH);
    auto* resulting = new QVBoxLayout(grpNew);
    resulting->addWidget(lblNewW);
    resulting->addWidget(lblNewH);

    auto* margins = new QGridLayout;
    const std::pair<const char*, const char*> sides[] = {
        {"edtLeft", "Left"}, {"edtTop", "Top"}, {"edtRight", "Right"}, {"edtBottom", "Bottom"}};
    // The order must match sides, because the shared index links each name to the member it fills.
    TNumericEdit** edits[] = {&edtLeft, &edtTop, &edtRight, &edtBottom};
    for (int i = 0; i < 4; ++i) {
        auto* edit = new TNumericEdit(this);
        edit->setObjectName(QString::fromLatin1(sides[i].first));
        edit->SetMax(MaxSide);
        edit->SetMin(0);
        edit->SetInteger(0);
        edit->setFixedWidth(60);
        QLabel* label = NewLabel(QStringLiteral("lbl") + QString::fromLatin1(sides[i].second),
                                 QString::fromLatin1(sides[i].second), this);
        label->setBuddy(edit);
        Components().Add(label);
        margins->addWidget(label, i, 0);
        margins->addWidget(edit, i, 1);
        *edits[i] = edit;
        // Attached only after the starting values are set: MarginChanged ends in RefreshLabels,
        // which reads all four fields, and the later ones are still null in this loop.
        edit->OnChange = [this, edit](QObject*) { MarginChanged(edit); };
    }
    cbEqual = new QCheckBox(QStringLiteral("Expand sides equally"), this);
    cbEqual->setObjectName(QStringLiteral("cbEqual"));
    margins->addWidget(cbEqual, 4, 0, 1, 2);
    btnOK = NewButton(QStringLiteral("btnOK"), QStringLiteral("OK"), this);
    btnCancel = NewButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), this);
    for (QObject* component : std::initializer_list<QObject*>{grpCurrent, grpNew, cbEqual, btnOK, btnCancel})
        Components().Add(component);

    auto* groups = new QVBoxLayout;
    groups->addWidget(grpCurrent);
    groups->addWidget(grpNew);
    auto* top = new QHBoxLayout;
    top->addLayout(groups);
    top->addLayout(margins);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // Uses clicked, which setChecked does not emit, so restoring the option below does not
    // overwrite the stored margins.
    connect(cbEqual, &QCheckBox::clicked, this, &TfrmExpandCanvas::EqualClicked);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Keeps mirroring off while the fields load, so that the stored left margin does not replace
    // the right one or the reverse. The clamps bring stored values outside the permitted range
    // back into it.
    FCopying = true;
    cbEqual->setChecked(FSetting.Equal);
    edtLeft->SetInteger(std::clamp<int>(FSetting.LastLeft, 0, MaxSide));
    edtTop->SetInteger(std::clamp<int>(FSetting.LastTop, 0, MaxSide));
    edtRight->SetInteger(std::clamp<int>(FSetting.LastRight, 0, MaxSide));
    edtBottom->SetInteger(std::clamp<int>(FSetting.LastBottom, 0, MaxSide));
    FCopying = false;
    setFixedSize(380, 220);
}

// Stores the fields however the dialog was closed, Cancel included. The child widgets still exist
// here, as Qt deletes them later, in the base destructor.
TfrmExpandCanvas::~TfrmExpandCanvas()
{
    FSetting.Equal = cbEqual->isChecked();
    FSetting.LastLeft = edtLeft->GetInteger();
    FSetting.LastTop = edtTop->GetInteger();
    FSetting.LastRight = edtRight->GetInteger();
    FSetting.LastBottom = edtBottom->GetInteger();
}

void TfrmExpandCanvas::SetOrigWidth(int Value)
{
    FOrigWidth = Value;
    RefreshLabels();
}

void TfrmExpandCanvas::SetOrigHeight(int Value)
{
    FOrigHeight = Value;
    RefreshLabels();
}

// Limits the sum to MaxSide, but never below the current length, so an image already longer than
// the limit keeps its size. If the limit were 1000, margins of 300 and 100 around 800 would give
// 1000, not 1200.
int TfrmExpandCanvas::NewLength(int Before, int Current, int After)
{
    return std::min(Before + Current + After, std::max(MaxSide, Current));
}

int TfrmExpandCanvas::GetNewWidth() const
{
    return NewLength(edtLeft->GetInteger(), FOrigWidth, edtRight->GetInteger());
}

int TfrmExpandCanvas::GetNewHeight() const
{
    return NewLength(edtTop->GetInteger(), FOrigHeight, edtBottom->GetInteger());
}

// Pulls the image back when the limit cut the new width, so that it still fits. With 300 and 100
// around 800 and a width of 1000, x is 200 rather than 300, and the right margin shrinks to 0.
int TfrmExpandCanvas::GetX() const
{
    return std::min(edtLeft->GetInteger(), GetNewWidth() - FOrigWidth);
}

int TfrmExpandCanvas::GetY() const
{
    return std::min(edtTop->GetInteger(), GetNewHeight() - FOrigHeight);
}

void TfrmExpandCanvas::RefreshLabels()
{
    lblW->setText(SizeText("msgWidth", "Width: ", FOrigWidth));
    lblH->setText(SizeText("msgHeight", "Height: ", FOrigHeight));
    lblNewW->setText(SizeText("msgWidth", "Width: ", GetNewWidth()));
    lblNewH->setText(SizeText("msgHeight", "Height: ", GetNewHeight()));
}

void TfrmExpandCanvas::MarginChanged(TNumericEdit* Edit)
{
    // An emptied field is not mirrored, so clearing it to type a new number leaves the opposite
    // side alone.
    if (!FCopying && cbEqual->isChecked() && !Edit->text().isEmpty()) {
        // Pairs left with right and top with bottom; the two directions stay independent.
        TNumericEdit* other = Edit == edtLeft    ? edtRight
                              : Edit == edtRight ? edtLeft
                              : Edit == edtTop   ? edtBottom
                                                 : edtTop;
        if (other->GetInteger() != Edit->GetInteger()) {
            FCopying = true;
            other->SetInteger(Edit->GetInteger());
            FCopying = false;
        }
    }
    RefreshLabels();
}

// Left and top win when the option is switched on. Switching it off leaves all margins as they
// are.
void TfrmExpandCanvas::EqualClicked()
{
    if (!cbEqual->isChecked())
        return;
    edtRight->SetInteger(edtLeft->GetInteger());
    edtBottom->SetInteger(edtTop->GetInteger());
}

void TfrmExpandCanvas::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Created at the first showing and kept for later ones.
    if (!FFormSetting)
        FFormSetting = std::make_unique<TFormSetting>(this, false);
    RefreshLabels();
}

void TfrmExpandCanvas::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    // Set after the base call so that this choice prevails. A hidden dialog keeps its fields, and
    // the getters can still be read after closing.
    action = TCloseAction::caHide;
}

void TfrmExpandCanvas::keyPressEvent(QKeyEvent* event)
{
    // Plain Return clicks OK. If OK is disabled, the key is still consumed and does not reach the
    // base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (btnOK->isEnabled())
            btnOK->click();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

} // namespace velto
