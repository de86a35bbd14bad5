/*
 * Asks for a width and height of 1 to 1024, with an option that keeps the two equal. The boxes'
 * change signals drive the copying, which ends once both texts agree. FormCreate loads the last
 * sizes and the Square state and the destructor hands them back. SideOf is the shared test of a
 * box's text: OkClicked keeps the dialog open when it fails, while GetWidth and GetHeight fall
 * back to a clamped number.
 */
#include "Batch/Widgets/FormNewCol.h"

#include "Workspace/NumericEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace velto {

namespace {

constexpr int MaxSide = 1024;

// The box's number when its text is a whole number of 1 to 1024.
std::optional<int> SideOf(const TNumericEdit& Box)
{
    const std::optional<double> value = TNumericEdit::ParseNumber(Box.text());
    // 1 and 1024 pass; 0, 1025, 64.5 and a text that is no number do not. The range is tested
    // before the conversion, so the cast to int cannot overflow.
    if (!value || *value < 1 || *value > MaxSide || *value != std::floor(*value))
        return std::nullopt;
    return int(*value);
}

} // namespace

TfrmNewCol::TfrmNewCol() : TfrmDialog(QStringLiteral("frmNewCol"))
{
    setWindowTitle(QStringLiteral("New Image Size"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* grid = new QGridLayout;
    lblWidth = new QLabel(QStringLiteral("&Width"), this);
    lblWidth->setObjectName(QStringLiteral("lblWidth"));
    lblHeight = new QLabel(QStringLiteral("&Height"), this);
    lblHeight->setObjectName(QStringLiteral("lblHeight"));
    edtWidth = new TNumericEdit(this);
    edtWidth->setObjectName(QStringLiteral("edtWidth"));
    edtHeight = new TNumericEdit(this);
    edtHeight->setObjectName(QStringLiteral("edtHeight"));
    for (TNumericEdit* box : {edtWidth, edtHeight}) {
        box->SetMax(MaxSide);
        box->SetMin(1);
        box->SetInteger(64);
        box->setFixedWidth(80);
    }
    lblWidth->setBuddy(edtWidth);
    lblHeight->setBuddy(edtHeight);
    cbSquare = new QCheckBox(QStringLiteral("&Square"), this);
    cbSquare->setObjectName(QStringLiteral("cbSquare"));
    cbSquare->setChecked(true);
    grid->addWidget(lblWidth, 0, 0);
    grid->addWidget(edtWidth, 0, 1);
    grid->addWidget(cbSquare, 0, 2, 2, 1);
    grid->addWidget(lblHeight, 1, 0);
    grid->addWidget(edtHeight, 1, 1);
    layout->addLayout(grid);
    layout->addLayout(CreateButtons(QStringLiteral("OK"), QStringLiteral("Cancel")));
    connect(edtWidth, &QLineEdit::textChanged, this, [this] { BoxChanged(edtWidth, edtHeight); });
    connect(edtHeight, &QLineEdit::textChanged, this, [this] { BoxChanged(edtHeight, edtWidth); });
    connect(cbSquare, &QCheckBox::toggled, this, [this](bool On) {
        if (On)
            edtHeight->setText(edtWidth->text());
    });
    for (QObject* part : std::initializer_list<QObject*>{lblWidth, lblHeight, cbSquare})
        Components().Add(part);
}

TfrmNewCol::~TfrmNewCol()
{
    // Setting is null when FormCreate never ran. The boxes can still be read here, since Qt
    // deletes child widgets later, in the base destructor.
    if (Setting) {
        Setting->LastWidth = GetWidth();
        Setting->LastHeight = GetHeight();
        Setting->Square = cbSquare->isChecked();
    }
    FreeSizeSetting();
}

void TfrmNewCol::FormCreate()
{
    TfrmDialog::FormCreate();
    Setting = std::make_unique<TfrmNewColSetting>();
    const auto side = [](int Value) { return std::clamp(Value, 1, MaxSide); };
    // Set before the sizes: the constructor left Square checked, and stored sizes of 32 and 48
    // would be copied into each other.
    cbSquare->setChecked(Setting->Square);
    edtWidth->SetInteger(side(Setting->LastWidth));
    edtHeight->SetInteger(side(Setting->LastHeight));
}

int TfrmNewCol::GetWidth() const
{
    return SideOf(*edtWidth).value_or(std::clamp(edtWidth->GetInteger(), 1, MaxSide));
}

int TfrmNewCol::GetHeight() const
{
    return SideOf(*edtHeight).value_or(std::clamp(edtHeight->GetInteger(), 1, MaxSide));
}

void TfrmNewCol::OkClicked()
{
    if (!SideOf(*edtWidth) || !SideOf(*edtHeight))
        return;
    TfrmDialog::OkClicked();
}

void TfrmNewCol::BoxChanged(TNumericEdit* Changed, TNumericEdit* Other)
{
    // Setting the other text brings this method back with the boxes swapped, and equal texts then
    // end the exchange. An emptied box is not copied, so the other keeps its number meanwhile.
    if (cbSquare->isChecked() && !Changed->text().isEmpty() && Changed->text() != Other->text())
        Other->setText(Changed->text());
}

} // namespace velto
