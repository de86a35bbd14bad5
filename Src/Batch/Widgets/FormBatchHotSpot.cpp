/*
 * Adds a unit choice to the hot spot dialog and limits both coordinates to it. The constructor
 * builds the unit list and starts in pixels, FormCreate restores the stored unit, and each later
 * change of the list runs ApplyUnit; the destructor stores the unit but not the point.
 */
#include "Batch/Widgets/FormBatchHotSpot.h"

#include "Workspace/NumericEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

TfrmBatchHotSpot::TfrmBatchHotSpot() : TfrmHotSpot(QStringLiteral("frmBatchHotSpot"))
{
    btnHotSpot->hide();
    lblUnit = new QLabel(QStringLiteral("&Unit"), this);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    cmbUnit = new QComboBox(this);
    cmbUnit->setObjectName(QStringLiteral("cmbUnit"));
    cmbUnit->addItems({QStringLiteral("Pixels (px)"), QStringLiteral("Percent (%)")});
    lblUnit->setBuddy(cmbUnit);
    auto* row = new QHBoxLayout;
    row->addWidget(lblUnit);
    row->addWidget(cmbUnit, 1);
    // Between the boxes and the buttons.
    if (auto* top = qobject_cast<QVBoxLayout*>(layout()))
        top->insertLayout(1, row);
    Components().Add(lblUnit);
    Components().Add(cmbUnit);
    connect(cmbUnit, &QComboBox::currentIndexChanged, this, [this] { ApplyUnit(); });
    SetHotSpot(0, 0, MaxPixels, MaxPixels);
}

TfrmBatchHotSpot::~TfrmBatchHotSpot()
{
    if (Setting)
        Setting->UnitCmb = cmbUnit->currentIndex();
    FreeSizeSetting();
}

void TfrmBatchHotSpot::FormCreate()
{
    TfrmHotSpot::FormCreate();
    Setting = std::make_unique<TfrmBatchHotSpotSetting>();
    cmbUnit->setCurrentIndex(Setting->UnitCmb == 1 ? 1 : 0);
    // Needed when the stored unit is already the current one, as the list then sends no change
    // signal.
    ApplyUnit();
}

void TfrmBatchHotSpot::ApplyUnit()
{
    const int maximum = cmbUnit->currentIndex() == 1 ? 100 : MaxPixels;
    // Going from 300 pixels to percent gives 100, and going back leaves 100: the number is capped,
    // not converted.
    SetHotSpot(std::min(edtX->GetInteger(), maximum), std::min(edtY->GetInteger(), maximum), maximum, maximum);
}

} // namespace velto
