#include "Formats/Widgets/FormOptionsGif.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPushButton>

namespace velto {

TfrmOptionsGif::TfrmOptionsGif() : TfrmOptions(QStringLiteral("frmOptionsGif"), QStringLiteral("Gif/Apng Options"))
{
    cbRepeat = new QCheckBox(QStringLiteral("Repeat animation forever"), this);
    cbRepeat->setObjectName(QStringLiteral("cbRepeat"));
    cbRepeat->setChecked(true);
    Controls()->addWidget(cbRepeat);
    Components().Add(cbRepeat);
    Components().Add(cbDefault);
    Components().Add(btnOK);
    Components().Add(btnCancel);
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
