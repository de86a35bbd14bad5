/*
 * Builds the JPEG 2000 options form: a lossless box above the shared quality row. Enabling derives
 * the row's state from the box, so code that changes the box has to call it afterwards.
 */
#include "Formats/Widgets/FormOptionsJpeg2000.h"

#include "Formats/Widgets/FormOptionsJpeg.h"
#include "Workspace/GDITrackBarEdit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace velto {

TfrmOptionsJpeg2000::TfrmOptionsJpeg2000()
    : TfrmOptions(QStringLiteral("frmOptionsJpeg2000"), QStringLiteral("Jpeg2000 Options"))
{
    cbLossless = new QCheckBox(QStringLiteral("Lossless compression"), this);
    cbLossless->setObjectName(QStringLiteral("cbLossless"));
    cbLossless->setChecked(true);
    Controls()->addWidget(cbLossless);
    CreateQualityRow(*this, *Controls(), lblQuality, barQuality, btnReset);
    // The clicked signal comes from the user's action and not from setChecked, which is why
    // SetOptions and the reset handler call Enabling themselves.
    connect(cbLossless, &QCheckBox::clicked, this, [this] { Enabling(); });
    connect(btnReset, &QPushButton::clicked, this, [this] {
        cbLossless->setChecked(true);
        barQuality->SetPosition(95);
        Enabling();
    });
    Components().Add(cbLossless);
    Components().Add(lblQuality);
    Components().Add(btnReset);
    Enabling();
}

void TfrmOptionsJpeg2000::Enabling()
{
    lblQuality->setEnabled(!cbLossless->isChecked());
    barQuality->SetEnabled(lblQuality->isEnabled());
}

void TfrmOptionsJpeg2000::SetOptions(const TExportOptions& Options)
{
    cbLossless->setChecked(Options.Lossless);
    barQuality->SetPosition(Options.Quality);
    Enabling();
}

void TfrmOptionsJpeg2000::GetOptions(TExportOptions& Options) const
{
    // The quality is stored even while lossless is ticked, so the slider's value survives in the
    // options.
    Options.Lossless = cbLossless->isChecked();
    Options.Quality = barQuality->GetPosition();
}

void TfrmOptionsJpeg2000::showEvent(QShowEvent* event)
{
    TfrmOptions::showEvent(event);
    Enabling();
}

} // namespace velto
