/*
 * Edits a gradient's stops: type, colour, opacity and position of the selected one. The gradient
 * control holds the data; GradientThumbSelected copies the selected stop into the other controls,
 * and their handlers write changes back to it. FUpdating is up while controls are being filled, so
 * AlphaChange and PosChange ignore values that come from the stop itself. ShowModal runs the form
 * and reduces its outcome to OK or Cancel, and closing hides the form, so one instance can be
 * shown again.
 */
#include "Processing/Widgets/FormGradientEdit.h"

#include "Processing/Widgets/GDIGradient.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Widgets/FormSetting.h"
#include "Workspace/ColorManager.h"
#include "Workspace/GDIColor.h"
#include "Workspace/GDITrackBarEdit.h"
#include "Workspace/NumericEdit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace velto {

// The editor constructed last, or null. It doesn't own the form.
TfrmGradientEdit* frmGradientEdit = nullptr;

namespace {

QLabel* NewLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* NewButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Enter belongs to the form, which clicks OK whatever has the focus.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

// Handlers are attached after the controls have their limits and starting values, so setting those
// up changes no stop. The closing GradientThumbSelected then brings the controls into line with
// the selected stop.
TfrmGradientEdit::TfrmGradientEdit(QWidget* parent) : TfrmBase(QStringLiteral("frmGradientEdit"), parent)
{
    setWindowTitle(QStringLiteral("Gradient Editor"));
    frmGradientEdit = this;

    lblName = NewLabel(QStringLiteral("lblName"), QStringLiteral("&Name:"), this);
    edtName = new QLineEdit(Lang.ReadMessage(QStringLiteral("msgCustom"), QStringLiteral("Custom")), this);
    edtName->setObjectName(QStringLiteral("edtName"));
    lblName->setBuddy(edtName);

    Gradient = new TGDIGradient(this);
    Gradient->setObjectName(QStringLiteral("Gradient"));
    Gradient->setMinimumSize(Gradient->size());

    rbCustom = new QRadioButton(QStringLiteral("C&ustom color"), this);
    rbCustom->setObjectName(QStringLiteral("rbCustom"));
    rbCustom->setChecked(true);
    rbFG = new QRadioButton(QStringLiteral("&Foreground color"), this);
    rbFG->setObjectName(QStringLiteral("rbFG"));
    rbBG = new QRadioButton(QStringLiteral("&Background color"), this);
    rbBG->setObjectName(QStringLiteral("rbBG"));

    lblColor = NewLabel(QStringLiteral("lblColor"), QStringLiteral("Color"), this);
    colColor = new TGDIColor(this);
    colColor->setObjectName(QStringLiteral("colColor"));
    colColor->setFixedSize(40, 21);
    colColor->setToolTip(QStringLiteral("Click to choose the stop's color"));
    lblAlpha = NewLabel(QStringLiteral("lblAlpha"), QStringLiteral("&Alpha"), this);
    barAlpha = new TGDITrackBarEdit(this);
    barAlpha->setObjectName(QStringLiteral("barAlpha"));
    barAlpha->SetMax(255);
    barAlpha->SetMin(0);
    barAlpha->SetPosition(255);
    barAlpha->SetContinousUpdate(true);
    barAlpha->setMinimumSize(150, 21);
    lblAlpha->setBuddy(barAlpha->Edit());
    lblPos = NewLabel(QStringLiteral("lblPos"), QStringLiteral("&Location"), this);
    edtPos = new TNumericEdit(this);
    edtPos->setObjectName(QStringLiteral("edtPos"));
    edtPos->SetMax(100);
    edtPos->SetMin(0);
    edtPos->SetDecimal(true);
    edtPos->SetDecimalDigits(2);
    edtPos->setFixedWidth(60);
    lblPos->setBuddy(edtPos);
    lblPercent = NewLabel(QStringLiteral("lblPercent"), QStringLiteral("%"), this);
    btnDelete = NewButton(QStringLiteral("btnDelete"), QStringLiteral("&Delete"), this);
    btnOK = NewButton(QStringLiteral("btnOK"), QStringLiteral("OK"), this);
    btnCancel = NewButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), this);

    // At the form's designed width of 426 the stop control is 400 wide, its bar 390;
    // it grows with the form.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(13, 10, 13, 10);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(lblName);
    nameRow->addWidget(edtName, 1);
    layout->addLayout(nameRow);
    layout->addWidget(Gradient);
    auto* stop = new QHBoxLayout;
    auto* types = new QVBoxLayout;
    types->addWidget(rbCustom);
    types->addWidget(rbFG);
    types->addWidget(rbBG);
    types->addStretch();
    stop->addLayout(types);
    auto* values = new QGridLayout;
    values->addWidget(lblColor, 0, 0);
    values->addWidget(colColor, 0, 1, Qt::AlignLeft);
    auto* pos = new QHBoxLayout;
    pos->addStretch();
    pos->addWidget(lblPos);
    pos->addWidget(edtPos);
    pos->addWidget(lblPercent);
    values->addLayout(pos, 0, 2);
    values->addWidget(lblAlpha, 1, 0);
    values->addWidget(barAlpha, 1, 1, 1, 2);
    values->addWidget(btnDelete, 2, 2, Qt::AlignRight);
    values->setColumnStretch(1, 1);
    stop->addLayout(values, 1);
    layout->addLayout(stop);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // The text box, the gradient control, the alpha bar, the position box and the percent sign are
    // left out of this list.
    for (QObject* component : std::initializer_list<QObject*>{lblName, rbCustom, rbFG, rbBG, lblColor, colColor,
                                                              lblAlpha, lblPos, btnDelete, btnOK, btnCancel})
        Components().Add(component);

    Gradient->OnThumbSelected = [this](QObject*) { GradientThumbSelected(); };
    Gradient->OnThumbMoved = [this](QObject*) { GradientThumbSelected(); };
    connect(rbCustom, &QRadioButton::clicked, this, [this] { CustomClick(); });
    connect(rbFG, &QRadioButton::clicked, this, [this] { DrawingColorClick(true); });
    connect(rbBG, &QRadioButton::clicked, this, [this] { DrawingColorClick(false); });
    colColor->OnClick = [this](QObject*) { ColorClick(); };
    barAlpha->OnChange = [this](QObject*) { AlphaChange(); };
    edtPos->OnChange = [this](QObject*) { PosChange(); };
    connect(btnDelete, &QPushButton::clicked, this, [this] { Gradient->DeleteThumb(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    GradientThumbSelected();
    // The designed width, and no more height than the controls take.
    resize(width(), sizeHint().height());
}

TfrmGradientEdit::~TfrmGradientEdit()
{
    // A second editor takes the pointer over when constructed; the first one's end must not clear
    // it then.
    if (frmGradientEdit == this)
        frmGradientEdit = nullptr;
}

// Results other than mrOk, such as the one from closing the window, come back as mrCancel, so
// callers have two cases to handle.
int TfrmGradientEdit::ShowModal()
{
    setResult(mrCancel);
    return exec() == mrOk ? mrOk : mrCancel;
}

void TfrmGradientEdit::FormClose(TCloseAction& action)
{
    // The base's step runs first and may set its own action; caHide then replaces it and keeps the
    // form, with its gradient, alive.
    TfrmBase::FormClose(action);
    action = TCloseAction::caHide;
}

void TfrmGradientEdit::GradientThumbSelected()
{
    // Read once at the start; the radio button and the enabled state below both follow from this
    // value.
    const auto type = Gradient->GetColorType();
    QRadioButton* radio = type == ctForeground ? rbFG : type == ctBackground ? rbBG : rbCustom;
    // Turning on a radio button that was off acts as its click: a drawing-colour stop
    // takes the current colour.
    if (!radio->isChecked()) {
        // setChecked doesn't emit clicked, so the click's handler has to be called by hand below.
        radio->setChecked(true);
        if (radio == rbCustom)
            CustomClick();
        else
            DrawingColorClick(radio == rbFG);
    }
    // Raised over both the colour and the position, since filling either could otherwise call a
    // handler that writes to the stop.
    FUpdating = true;
    ShowColor(Gradient->GetColor());
    edtPos->SetDouble(Gradient->GetPosition());
    FUpdating = false;
    btnDelete->setEnabled(Gradient->CanDelete());
    EnableColor(type == ctCustom);
}

void TfrmGradientEdit::ShowColor(uint32_t Color)
{
    // Puts back the earlier state instead of clearing the flag. GradientThumbSelected calls this
    // with the flag up and sets the position box afterwards; clearing it here would let that reach
    // PosChange.
    const bool updating = FUpdating;
    FUpdating = true;
    colColor->SetColorARGB(Color);
    barAlpha->SetPosition(int(Color >> 24));
    FUpdating = updating;
}

// Colour and alpha can be edited for a custom stop only, as a foreground or background stop takes
// its colour from the drawing colours. The position stays editable for all three types.
void TfrmGradientEdit::EnableColor(bool Value)
{
    lblColor->setEnabled(Value);
    colColor->setEnabled(Value);
    lblAlpha->setEnabled(Value);
    barAlpha->SetEnabled(Value);
}

// Changes the type alone: a stop that was foreground or background keeps the colour it had as its
// starting custom colour.
void TfrmGradientEdit::CustomClick()
{
    Gradient->SetColorType(ctCustom);
    EnableColor(true);
}

void TfrmGradientEdit::DrawingColorClick(bool Foreground)
{
    Gradient->SetColorType(Foreground ? ctForeground : ctBackground);
    // Without a colour manager the stop changes its type but keeps its colour.
    if (ColorMngr)
        Gradient->SetColor(Foreground ? ColorMngr->FGColor() : ColorMngr->BGColor());
    ShowColor(Gradient->GetColor());
    EnableColor(false);
}

void TfrmGradientEdit::ColorClick()
{
    // The type is checked here as well as through the disabled colour box, so a drawing colour
    // can't be replaced by a picked one.
    if (!DialogService() || Gradient->GetColorType() != ctCustom)
        return;
    const uint32_t current = Gradient->GetColor();
    // The dialog is offered the colour without its transparency: 0x80FF0000 goes in as opaque red.
    const std::optional<QColor> answer =
        DialogService()->AskColor({QColor::fromRgb(current | 0xFF000000u), TColorDialogMode::cmFull});
    if (!answer)
        return;
    // A picked colour is always made opaque, so a stop that was half transparent goes to alpha
    // 255, and ShowColor moves the bar there.
    const uint32_t chosen = 0xFF000000u | (answer->rgb() & 0xFFFFFFu);
    Gradient->SetColor(chosen);
    ShowColor(chosen);
}

void TfrmGradientEdit::AlphaChange()
{
    if (FUpdating)
        return;
    // Keeps the 24 colour bits and replaces the top byte: 0xFF336699 with the bar at 128 becomes
    // 0x80336699.
    const uint32_t color = (Gradient->GetColor() & 0xFFFFFFu) | (uint32_t(barAlpha->GetPosition()) << 24);
    Gradient->SetColor(color);
    FUpdating = true;
    // The bar already shows the new value, so the colour box alone is brought up to date.
    colColor->SetColorARGB(color);
    FUpdating = false;
}

void TfrmGradientEdit::PosChange()
{
    if (FUpdating)
        return;
    const double value = edtPos->GetDouble();
    // The stop's position is rounded to the box's two decimals before comparing. A stop at 33.3333
    // shows as 33.33 and counts as unchanged, so it keeps its finer position.
    if (std::nearbyint(Gradient->GetPosition() * 100) / 100 != value)
        Gradient->SetPosition(value);
}

void TfrmGradientEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Goes through the button, so the key does just what a click does, and returns before the
        // base can act on the same key.
        btnOK->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        btnCancel->click();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

void TfrmGradientEdit::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Created at the first showing and kept, so later showings of the same form reuse it.
    if (!FFormSetting)
        FFormSetting = std::make_unique<TFormSetting>(this, false);
    // The stops may have changed since the constructor filled the controls, so they are filled
    // again from the stop selected now.
    GradientThumbSelected();
}

} // namespace velto
