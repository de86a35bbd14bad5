/*
 * Builds a slider and a check box for adding noise and passes their state to TAdjustment::Noise. A
 * change of either control calls RefreshPreview, which comes back through Apply with Preview true,
 * so the preview and the final change run the same code.
 */
#include "Processing/Widgets/FormNoise.h"

#include "Model/VTImage.h"
#include "Processing/Adjustment.h"
#include "Processing/Widgets/ImageCommand.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

namespace velto {

TfrmNoise::TfrmNoise(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmNoise"), parent)
{
    setWindowTitle(QStringLiteral("Add Noise"));
    lblAmount = new QLabel(QStringLiteral("Amount"), ContentArea());
    lblAmount->setObjectName(QStringLiteral("lblAmount"));
    barAmount = new TGDITrackBarEdit(ContentArea());
    barAmount->setObjectName(QStringLiteral("barAmount"));
    barAmount->SetMax(600);
    barAmount->SetMin(0);
    barAmount->SetPosition(0);
    barAmount->SetContinousUpdate(true);
    barAmount->setFixedSize(330, 24);
    barAmount->SetEditWidth(30);
    cbMono = new QCheckBox(QStringLiteral("Monochromatic"), ContentArea());
    cbMono->setObjectName(QStringLiteral("cbMono"));
    auto* grid = new QGridLayout(ContentArea());
    grid->addWidget(lblAmount, 0, 0);
    grid->addWidget(barAmount, 0, 1);
    grid->addWidget(cbMono, 1, 1);
    grid->setColumnStretch(2, 1);
    Components().Add(lblAmount);
    Components().Add(cbMono);
    // Attached after the range and start position are set, so the setup above cannot ask for a
    // refresh.
    barAmount->OnChange = [this](QObject*) { RefreshPreview(); };
    connect(cbMono, &QCheckBox::toggled, this, [this] { RefreshPreview(); });
    setFixedSize(440, 130);
}

void TfrmNoise::Apply(bool Preview)
{
    // Both controls are read once and captured by value, so every target frame gets the same
    // settings.
    const int amount = barAmount->GetPosition();
    const bool mono = cbMono->isChecked();
    ForEachTarget(Preview, [amount, mono](TVTImage& frame, const TGPBitmap* mask) {
        TAdjustment::Noise(frame.FBitmap, mask, amount, mono);
    });
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
