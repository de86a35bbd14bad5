/*
 * Adjusts brightness and contrast of the target frames in a single call, with a choice between two
 * contrast algorithms. A change in either slider or in the check box asks the base class for a new
 * preview. Apply takes its values straight from the controls.
 */
#include "Processing/Widgets/FormContrast.h"

#include "Model/VTImage.h"
#include "Processing/Adjustment.h"
#include "Processing/Widgets/AdjustmentControls.h"
#include "Processing/Widgets/ImageCommand.h"

#include <QCheckBox>
#include <QGridLayout>

namespace velto {

TfrmContrast::TfrmContrast(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmContrast"), parent)
{
    setWindowTitle(QStringLiteral("Brightness and Contrast"));
    QWidget* area = ContentArea();
    lblBri = NewAdjustmentLabel(QStringLiteral("lblBri"), QStringLiteral("Brightness"), area);
    lblCon = NewAdjustmentLabel(QStringLiteral("lblCon"), QStringLiteral("Contrast"), area);
    barBri = NewAdjustmentSlider(QStringLiteral("barBri"), -100, 100, area);
    barCon = NewAdjustmentSlider(QStringLiteral("barCon"), -100, 100, area);
    cbLegacy = new QCheckBox(QStringLiteral("Use legacy algorithm"), area);
    cbLegacy->setObjectName(QStringLiteral("cbLegacy"));
    auto* grid = new QGridLayout(area);
    grid->addWidget(lblBri, 0, 0);
    grid->addWidget(barBri, 0, 1);
    grid->addWidget(lblCon, 1, 0);
    grid->addWidget(barCon, 1, 1);
    grid->addWidget(cbLegacy, 2, 1);
    grid->setColumnStretch(2, 1);
    for (QObject* component : std::initializer_list<QObject*>{lblBri, lblCon, cbLegacy})
        Components().Add(component);
    barBri->OnChange = [this](QObject*) { RefreshPreview(); };
    barCon->OnChange = [this](QObject*) { RefreshPreview(); };
    // The algorithm alone can change the result, so the check box needs its own preview request.
    connect(cbLegacy, &QCheckBox::toggled, this, [this] { RefreshPreview(); });
    resize(420, 160);
}

void TfrmContrast::Apply(bool Preview)
{
    const int brightness = barBri->GetPosition();
    const int contrast = barCon->GetPosition();
    const bool legacy = cbLegacy->isChecked();
    ForEachTarget(Preview, [=](TVTImage& frame, const TGPBitmap* mask) {
        // Contrast goes before brightness here, the reverse of the order on the form. Both are
        // plain integers, so swapped arguments would still compile.
        TAdjustment::Contrast(frame.FBitmap, mask, contrast, brightness, legacy);
    });
    // The redraw follows the loop, once all targets have their new pixels.
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
