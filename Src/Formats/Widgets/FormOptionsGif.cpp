/*
 * Builds the options form for GIF and animated-PNG export around one check box that starts ticked;
 * SetOptions loads it from the Repeat field of TExportOptions, and GetOptions writes that field
 * back and leaves the others alone.
 */
#include "Formats/Widgets/FormOptionsGif.h"

#include <QBoxLayout>
#include <QCheckBox>

namespace velto {

TfrmOptionsGif::TfrmOptionsGif() : TfrmOptions(QStringLiteral("frmOptionsGif"), QStringLiteral("Gif/Apng Options"))
{
    cbRepeat = new QCheckBox(QStringLiteral("Repeat animation forever"), this);
    cbRepeat->setObjectName(QStringLiteral("cbRepeat"));
    cbRepeat->setChecked(true);
    Controls()->addWidget(cbRepeat);
    Components().Add(cbRepeat);
}

void TfrmOptionsGif::SetOptions(const TExportOptions& Options)
{
    cbRepeat->setChecked(Options.Repeat);
}

void TfrmOptionsGif::GetOptions(TExportOptions& Options) const
{
    Options.Repeat = cbRepeat->isChecked();
}

} // namespace velto
