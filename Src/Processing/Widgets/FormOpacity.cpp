/*
 * Offers one slider for a signed opacity change and hands its position to TAdjustment::Opacity for
 * each target frame. Moving the slider leads through RefreshPreview back to Apply.
 */
#include "Processing/Widgets/FormOpacity.h"

#include "Model/VTImage.h"
#include "Processing/Adjustment.h"
#include "Processing/Widgets/AdjustmentControls.h"
#include "Processing/Widgets/ImageCommand.h"

#include <QHBoxLayout>

namespace velto {

TfrmOpacity::TfrmOpacity(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmOpacity"), parent)
{
    setWindowTitle(QStringLiteral("Opacity"));
    QWidget* area = ContentArea();
    lblOpacity = NewAdjustmentLabel(QStringLiteral("lblOpacity"), QStringLiteral("Opacity"), area);
    lblPercent = NewAdjustmentLabel(QStringLiteral("lblPercent"), QStringLiteral("%"), area);
    barOpacity = NewAdjustmentSlider(QStringLiteral("barOpacity"), -100, 100, area);
    auto* row = new QHBoxLayout(area);
    row->addWidget(lblOpacity);
    row->addWidget(barOpacity);
    row->addWidget(lblPercent);
    row->addStretch();
    Components().Add(lblOpacity);
    barOpacity->OnChange = [this](QObject*) { RefreshPreview(); };
    resize(420, 110);
}

void TfrmOpacity::Apply(bool Preview)
{
    // Read before the loop, so all frames share one value; it is a change, not a final opacity:
    // -100 is the lowest, 0 the middle.
    const int change = barOpacity->GetPosition();
    ForEachTarget(Preview,
                  [=](TVTImage& frame, const TGPBitmap* mask) { TAdjustment::Opacity(frame.FBitmap, mask, change); });
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
