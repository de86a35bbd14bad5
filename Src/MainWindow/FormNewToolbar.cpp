/*
 * Builds a dialog for the cell size and depth of an image strip from two button tables, its own
 * sizes and the depths shared with the new-frame dialogs. Checking a button updates the size or
 * depth field through rb16Click or rb32BitClick, while the custom boxes write the size themselves
 * as long as Custom is checked. FormCreate restores the stored options and then applies the
 * checked size once more by hand; FormDestroy stores them from the destructor and needs FormCreate
 * to have run.
 */
#include "MainWindow/FormNewToolbar.h"

#include "MainWindow/CustomSizeBoxes.h"
#include "MainWindow/FormNewIcon.h"
#include "Workspace/NumericEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The strip's depths are the new-frame depths without 1 bit.
constexpr size_t FirstDepth = 1;

} // namespace

TfrmNewToolbar::TfrmNewToolbar() : TfrmDialog(QStringLiteral("frmNewToolbar"))
{
    setWindowTitle(QStringLiteral("New Toolbar Image Strip"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    grpSize = new QGroupBox(QStringLiteral(" Size "), this);
    grpSize->setObjectName(QStringLiteral("grpSize"));
    auto* sizeColumn = new QVBoxLayout(grpSize);
    auto* sizeRow = new QHBoxLayout;
    for (size_t i = 0; i < ToolbarSizeButtons.size(); ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(ToolbarSizeButtons[i].Caption), grpSize);
        button->setObjectName(QString::fromLatin1(ToolbarSizeButtons[i].Name));
        SizeRadios[i] = button;
        Components().Add(button);
        sizeRow->addWidget(button);
    }
    // The size connections are made further down, so this check does not reach rb16Click, which
    // uses Custom and the edit boxes before they exist.
    SizeRadios[0]->setChecked(true);
    sizeRow->addStretch();
    sizeColumn->addLayout(sizeRow);
    rbCustom = new QRadioButton(QStringLiteral("Custom:"), grpSize);
    rbCustom->setObjectName(QStringLiteral("rbCustom"));
    Custom = new TCustomSizeBoxes(grpSize, Components(), 256, 96);
    // Ignored while a fixed size is checked, so that filling the boxes cannot replace, say, 16 by
    // the last custom width.
    Custom->OnWidth = [this](int value) {
        if (rbCustom->isChecked())
            FToolbarWidth = value;
    };
    Custom->OnHeight = [this](int value) {
        if (rbCustom->isChecked())
            FToolbarHeight = value;
    };
    edtWidth = Custom->edtWidth;
    edtHeight = Custom->edtHeight;
    cbSquare = Custom->cbSquare;
    auto* customGrid = new QGridLayout;
    customGrid->addWidget(rbCustom, 0, 0);
    Custom->Place(*customGrid, 0, 1);
    customGrid->setColumnStretch(4, 1);
    sizeColumn->addLayout(customGrid);
    layout->addWidget(grpSize);

    grpColors = new QGroupBox(QStringLiteral(" Colors "), this);
    grpColors->setObjectName(QStringLiteral("grpColors"));
    auto* colorGrid = new QGridLayout(grpColors);
    for (size_t i = 0; i < DepthRadios.size(); ++i) {
        // Skips the 1-bit entry: i = 0 gives 4 bits and i = 3 gives 32 bits, the last of the five
        // table entries.
        const TDepthButton& depth = DepthButtons[FirstDepth + i];
        auto* button = new QRadioButton(QString::fromLatin1(depth.Caption), grpColors);
        button->setObjectName(QString::fromLatin1(depth.Name));
        DepthRadios[i] = button;
        Components().Add(button);
        // Fills column by column: 4 and 8 bits stand in the left column, 24 and 32 bits in the
        // right one.
        colorGrid->addWidget(button, int(i % 2), int(i / 2));
        connect(button, &QRadioButton::toggled, this, [this, button](bool on) {
            if (on)
                rb32BitClick(button);
        });
    }
    // Unlike the size buttons, these are connected already, so this check sets FToolbarBitCount to
    // 32 bits.
    DepthRadios.back()->setChecked(true);
    layout->addWidget(grpColors);
    layout->addLayout(CreateButtons(QStringLiteral("OK"), QStringLiteral("Cancel")));

    for (QRadioButton* button : SizeRadios)
        connect(button, &QRadioButton::toggled, this, [this, button](bool on) {
            if (on)
                rb16Click(button);
        });
    connect(rbCustom, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rb16Click(rbCustom);
    });
    for (QObject* part : std::initializer_list<QObject*>{grpSize, rbCustom, grpColors})
        Components().Add(part);
}

TfrmNewToolbar::~TfrmNewToolbar()
{
    FormDestroy();
}

void TfrmNewToolbar::FormCreate()
{
    TfrmDialog::FormCreate();
    FToolbarWidth = FToolbarHeight = 16;
    FToolbarBitCount = bc32Bits;
    Setting = std::make_unique<TfrmNewToolbarSetting>();
    cbSquare->setChecked(Setting->Square);
    edtWidth->SetInteger(Setting->LastWidth);
    edtHeight->SetInteger(Setting->LastHeight);
    // A stored depth that matches none of the four, such as 1 bit, leaves the 32-bit button
    // checked, which agrees with the value assigned to FToolbarBitCount above.
    for (size_t i = 0; i < DepthRadios.size(); ++i)
        if (int(DepthButtons[FirstDepth + i].BitCount) == Setting->BitCount)
            DepthRadios[i]->setChecked(true);
    // The stored index doubles as the position in SizeRadios, so the Index column of
    // ToolbarSizeButtons has to count up from 0. A value outside 0 to 4 leaves the 16 x 16 button
    // checked.
    const int index = Setting->Size;
    if (index == ToolbarCustomIndex)
        rbCustom->setChecked(true);
    else if (index >= 0 && index < int(SizeRadios.size()))
        SizeRadios[size_t(index)]->setChecked(true);
    // The 16 x 16 button is checked from construction, so restoring it sends no signal. Without
    // this call the custom boxes would not be disabled for it.
    rb16Click(CheckedSize());
}

void TfrmNewToolbar::FormDestroy()
{
    if (!Setting)
        return;
    FreeSizeSetting();
    Setting->LastWidth = edtWidth->GetInteger();
    Setting->LastHeight = edtHeight->GetInteger();
    Setting->Square = cbSquare->isChecked();
    Setting->BitCount = int(FToolbarBitCount);
    // Starts as Custom and is replaced when a fixed size is checked; with 24 x 24 checked, 1 is
    // stored.
    int index = ToolbarCustomIndex;
    for (size_t i = 0; i < SizeRadios.size(); ++i)
        if (SizeRadios[i]->isChecked())
            index = ToolbarSizeButtons[i].Index;
    Setting->Size = index;
    Setting.reset();
}

// The fixed sizes and rbCustom share the parent grpSize, so Qt lets one of them be checked at a
// time. When no fixed size is, the choice is Custom.
QRadioButton* TfrmNewToolbar::CheckedSize() const
{
    for (QRadioButton* button : SizeRadios)
        if (button->isChecked())
            return button;
    return rbCustom;
}

// Custom takes its size from the boxes as they stand; a fixed size sets both sides from the table,
// so 32 x 32 gives 32 and 32. A button found in neither place changes no size.
void TfrmNewToolbar::rb16Click(QRadioButton* Button)
{
    const bool custom = Button == rbCustom;
    Custom->SetEnabled(custom);
    if (custom) {
        FToolbarWidth = edtWidth->GetInteger();
        FToolbarHeight = edtHeight->GetInteger();
        return;
    }
    for (size_t i = 0; i < SizeRadios.size(); ++i)
        if (SizeRadios[i] == Button)
            FToolbarWidth = FToolbarHeight = ToolbarSizeButtons[i].Size;
}

void TfrmNewToolbar::rb32BitClick(QRadioButton* Button)
{
    for (size_t i = 0; i < DepthRadios.size(); ++i)
        if (DepthRadios[i] == Button)
            FToolbarBitCount = DepthButtons[FirstDepth + i].BitCount;
}

} // namespace velto
