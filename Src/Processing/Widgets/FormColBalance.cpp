/*
 * Turns three sliders into one red, green and blue shift of the target frames. Each slider change
 * asks the base class for a new preview. Apply then reads all three positions together and hands
 * them to the adjustment with each frame and its mask. The sliders are the only state, so there is
 * nothing else to keep in step.
 */
#include "Processing/Widgets/FormColBalance.h"

#include "Model/VTImage.h"
#include "Processing/Adjustment.h"
#include "Processing/Widgets/AdjustmentControls.h"
#include "Processing/Widgets/ImageCommand.h"

#include <QGridLayout>

namespace velto {

TfrmColBalance::TfrmColBalance(QWidget* parent) : TfrmPreviewBase(QStringLiteral("frmColBalance"), parent)
{
    setWindowTitle(QStringLiteral("Color Balance"));
    QWidget* area = ContentArea();
    lblCyan = NewAdjustmentLabel(QStringLiteral("lblCyan"), QStringLiteral("Cyan"), area);
    lblRed = NewAdjustmentLabel(QStringLiteral("lblRed"), QStringLiteral("Red"), area);
    lblMagenta = NewAdjustmentLabel(QStringLiteral("lblMagenta"), QStringLiteral("Magenta"), area);
    lblGreen = NewAdjustmentLabel(QStringLiteral("lblGreen"), QStringLiteral("Green"), area);
    lblYellow = NewAdjustmentLabel(QStringLiteral("lblYellow"), QStringLiteral("Yellow"), area);
    lblBlue = NewAdjustmentLabel(QStringLiteral("lblBlue"), QStringLiteral("Blue"), area);
    barRed = NewAdjustmentSlider(QStringLiteral("barRed"), -100, 100, area);
    barGreen = NewAdjustmentSlider(QStringLiteral("barGreen"), -100, 100, area);
    barBlue = NewAdjustmentSlider(QStringLiteral("barBlue"), -100, 100, area);
    auto* grid = new QGridLayout(area);
    // Each row runs from the colour of the slider's negative end to that of its positive end.
    const struct {
        QLabel* Less;
        TGDITrackBarEdit* Bar;
        QLabel* More;
    } rows[] = {{lblCyan, barRed, lblRed}, {lblMagenta, barGreen, lblGreen}, {lblYellow, barBlue, lblBlue}};
    int row = 0;
    for (const auto& line : rows) {
        line.Less->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(line.Less, row, 0);
        grid->addWidget(line.Bar, row, 1);
        grid->addWidget(line.More, row, 2);
        Components().Add(line.Less);
        Components().Add(line.More);
        // The handler captures only the dialog, so it does not depend on this local table, which
        // is gone after the constructor.
        line.Bar->OnChange = [this](QObject*) { RefreshPreview(); };
        ++row;
    }
    // The empty column 3 takes the spare width and keeps the rows together.
    grid->setColumnStretch(3, 1);
    resize(460, 170);
}

void TfrmColBalance::Apply(bool Preview)
{
    // Read once and copied into the lambda, so every frame gets the same shift.
    const int red = barRed->GetPosition();
    const int green = barGreen->GetPosition();
    const int blue = barBlue->GetPosition();
    ForEachTarget(Preview, [=](TVTImage& frame, const TGPBitmap* mask) {
        TAdjustment::ColorBalance(frame.FBitmap, mask, red, green, blue);
    });
    RedrawImage(TImageCommand::AdjustAll());
}

} // namespace velto
