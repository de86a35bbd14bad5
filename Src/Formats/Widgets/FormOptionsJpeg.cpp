/*
 * Builds the JPEG options form and the quality row that the JPEG 2000 form reuses. The slider
 * holds the value: SetOptions and "Reset" write its position, and GetOptions reads it back.
 */
#include "Formats/Widgets/FormOptionsJpeg.h"

#include "Workspace/GDITrackBarEdit.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace velto {

namespace {

// Used for the starting position and for "Reset" here. The JPEG 2000 form repeats the number as a
// literal in its own reset, so change both together.
constexpr int DefaultQuality = 95;

} // namespace

void CreateQualityRow(TfrmOptions& Form, QBoxLayout& Layout, QLabel*& Label, TGDITrackBarEdit*& Bar,
                      QPushButton*& Reset)
{
    Label = new QLabel(QStringLiteral("Quality"), &Form);
    Label->setObjectName(QStringLiteral("lblQuality"));
    Layout.addWidget(Label);
    Bar = new TGDITrackBarEdit(&Form);
    Bar->setObjectName(QStringLiteral("barQuality"));
    Bar->SetMin(1);
    Bar->SetMax(100);
    Bar->SetPosition(DefaultQuality);
    Bar->SetContinousUpdate(true);
    Bar->setMinimumSize(240, 23);
    Reset = new QPushButton(QStringLiteral("Reset"), &Form);
    Reset->setObjectName(QStringLiteral("btnReset"));
    // An auto-default button in a dialog can be pressed by Enter, which would discard the quality
    // just typed.
    Reset->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(Bar, 1);
    row->addWidget(Reset);
    Layout.addLayout(row);
    Label->setBuddy(Bar->Edit());
}

TfrmOptionsJpeg::TfrmOptionsJpeg() : TfrmOptions(QStringLiteral("frmOptionsJpeg"), QStringLiteral("Jpeg Options"))
{
    // This must run before the connect below, because it fills btnReset and barQuality.
    CreateQualityRow(*this, *Controls(), lblQuality, barQuality, btnReset);
    connect(btnReset, &QPushButton::clicked, this, [this] { barQuality->SetPosition(DefaultQuality); });
    Components().Add(lblQuality);
    Components().Add(btnReset);
}

void TfrmOptionsJpeg::SetOptions(const TExportOptions& Options)
{
    barQuality->SetPosition(Options.Quality);
}

void TfrmOptionsJpeg::GetOptions(TExportOptions& Options) const
{
    Options.Quality = barQuality->GetPosition();
}

} // namespace velto
