/*
 * Builds a modal dialog that edits a copy of a layer's properties in its controls. The caller
 * loads the controls with SetLayer, runs ShowModal, and on mrOk writes them back with GetLayer;
 * the dialog itself never changes a layer in between. Both buttons, and the Enter and Escape keys
 * that click them, end in done(), whose result ShowModal returns. The blend mode travels as a
 * combo box index, so the list must be filled before SetLayer selects from it.
 */
#include "Workspace/FormLayerProperties.h"

#include "Model/BlendModes.h"
#include "Model/VTImage.h"
#include "Services/Core/DialogService.h"
#include "Services/Widgets/FormSetting.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The height is fixed at this value, while the width may grow from MinimumWidth upwards.
constexpr int FixedHeight = 230;
constexpr int MinimumWidth = 230;
// Wide enough for the caption in the title bar.
constexpr int StartWidth = 300;

} // namespace

TfrmLayerProperties::TfrmLayerProperties() : TfrmBase(QStringLiteral("frmLayerProperties"))
{
    FCentreOnMainForm = false;
    setWindowTitle(QStringLiteral("Layer Properties"));
    auto* layout = new QVBoxLayout(this);

    auto* layerBox = new QGroupBox(QStringLiteral(" Layer "), this);
    layerBox->setObjectName(QStringLiteral("gbLayer"));
    auto* layerGrid = new QGridLayout(layerBox);
    auto* lblName = new QLabel(QStringLiteral("&Name"), layerBox);
    lblName->setObjectName(QStringLiteral("lblName"));
    edtName = new QLineEdit(layerBox);
    edtName->setObjectName(QStringLiteral("edtName"));
    lblName->setBuddy(edtName);
    cbVisible = new QCheckBox(QStringLiteral("&Visible"), layerBox);
    cbVisible->setObjectName(QStringLiteral("cbVisible"));
    layerGrid->addWidget(lblName, 0, 0);
    layerGrid->addWidget(edtName, 0, 1);
    layerGrid->addWidget(cbVisible, 1, 1);
    layout->addWidget(layerBox);

    auto* blendBox = new QGroupBox(QStringLiteral(" Blending "), this);
    blendBox->setObjectName(QStringLiteral("gbBlending"));
    auto* blendGrid = new QGridLayout(blendBox);
    auto* lblMode = new QLabel(QStringLiteral("&Mode"), blendBox);
    lblMode->setObjectName(QStringLiteral("lblMode"));
    cmbBlendModes = new QComboBox(blendBox);
    cmbBlendModes->setObjectName(QStringLiteral("cmbBlendModes"));
    lblMode->setBuddy(cmbBlendModes);
    auto* lblOpacity = new QLabel(QStringLiteral("&Opacity"), blendBox);
    lblOpacity->setObjectName(QStringLiteral("lblOpacity"));
    barOpac = new TGDITrackBarEdit(blendBox);
    barOpac->setObjectName(QStringLiteral("barOpac"));
    barOpac->SetMin(0);
    barOpac->SetMax(100);
    barOpac->SetContinousUpdate(true);
    barOpac->setMinimumHeight(21);
    // The buddy is the edit inside the bar, so the label's Alt shortcut puts the cursor where a
    // number can be typed.
    lblOpacity->setBuddy(barOpac->Edit());
    lblPercent = new QLabel(QStringLiteral("%"), blendBox);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    // The opacity bar ends 10 pixels before the "%" label.
    auto* opacityRow = new QHBoxLayout;
    opacityRow->setSpacing(10);
    opacityRow->addWidget(barOpac, 1);
    opacityRow->addWidget(lblPercent);
    blendGrid->addWidget(lblMode, 0, 0);
    blendGrid->addWidget(cmbBlendModes, 0, 1);
    blendGrid->addWidget(lblOpacity, 1, 0);
    blendGrid->addLayout(opacityRow, 1, 1);
    layout->addWidget(blendBox);
    layout->addStretch();

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter belongs to the form, which clicks OK whatever has the focus.
    for (QPushButton* button : {btnOK, btnCancel}) {
        // In a dialog, Qt makes push buttons auto-default, so a focused Cancel would take Enter
        // for itself. Turning this off leaves the key to keyPressEvent.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    for (QWidget* widget :
         std::initializer_list<QWidget*>{layerBox, lblName, cbVisible, blendBox, lblMode, lblOpacity, btnOK, btnCancel})
        Components().Add(widget);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    // Comes before the resize below, so that sizeHint takes the filled combo box into account.
    FillBlendModes();
    setFixedHeight(FixedHeight);
    setMinimumWidth(MinimumWidth);
    // StartWidth is a lower bound: a hint of 260 opens at 300, a hint of 340 at 340.
    resize(std::max(StartWidth, sizeHint().width()), FixedHeight);
    // Each call puts its second widget right after its first, so the chain has to be built from
    // front to back. The opacity step uses the inner edit, as the label's buddy does.
    setTabOrder(edtName, cbVisible);
    setTabOrder(cbVisible, cmbBlendModes);
    setTabOrder(cmbBlendModes, barOpac->Edit());
    setTabOrder(barOpac->Edit(), btnOK);
    setTabOrder(btnOK, btnCancel);
}

// Defined here and not in the header, because the unique_ptr to TFormSetting needs the complete
// type to delete it.
TfrmLayerProperties::~TfrmLayerProperties() = default;

void TfrmLayerProperties::FillBlendModes()
{
    TBlendUtility::FillBlendCombo(*cmbBlendModes);
}

// The blend mode's numeric value is used as the row, so the combo box must list the modes in the
// order of TBlendMode.
void TfrmLayerProperties::SetLayer(const TVTImageLayer& Layer)
{
    edtName->setText(Layer.FName);
    cbVisible->setChecked(Layer.FVisible);
    cmbBlendModes->setCurrentIndex(int(Layer.GetBlendMode()));
    barOpac->SetPosition(Layer.GetOpacity());
}

void TfrmLayerProperties::GetLayer(TVTImageLayer& Layer) const
{
    Layer.FName = edtName->text();
    Layer.FVisible = cbVisible->isChecked();
    // An empty combo box or one without a choice has index -1, which is no blend mode; the layer
    // then keeps the one it had.
    if (cmbBlendModes->currentIndex() >= 0)
        Layer.SetBlendMode(TBlendMode(cmbBlendModes->currentIndex()));
    Layer.SetOpacity(barOpac->GetPosition());
}

// The name is focused and selected, so typing replaces it at once. Any result of exec other than
// mrOk is returned as mrCancel, which leaves callers just two values to handle.
int TfrmLayerProperties::ShowModal()
{
    setResult(mrCancel);
    edtName->setFocus();
    edtName->selectAll();
    return exec() == mrOk ? mrOk : mrCancel;
}

// The base runs first and may choose its own action; caHide is set afterwards so that it wins and
// the controls can still be read.
void TfrmLayerProperties::FormClose(TCloseAction& action)
{
    TfrmBase::FormClose(action);
    action = TCloseAction::caHide;
}

// Return is the main key and Enter the one on the keypad. Clicking the buttons, instead of calling
// done() here, gives the keys the same path as the mouse. The early returns keep the base from
// handling the key a second time.
void TfrmLayerProperties::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnOK->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        btnCancel->click();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

void TfrmLayerProperties::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Made on the first show and kept for later ones, so showing the dialog again does not create
    // a second settings object.
    if (!FFormSetting)
        FFormSetting = std::make_unique<TFormSetting>(this, false);
}

} // namespace velto
