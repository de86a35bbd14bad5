/*
 * Builds the fill tool's option bar and moves its tolerance between the stored setting and a track
 * bar. The constructor only makes the widgets; FormCreate then opens the setting and loads it, and
 * the destructor runs FormDestroy, which writes the bar's position back and saves it.
 */
#include "Tools/FormToolFill.h"

#include "Workspace/GDITrackBarEdit.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velto {

TfrmToolFill::TfrmToolFill(QWidget* parent) : TfrmTransparent(QStringLiteral("frmToolFill"), parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    lnlTolerance = new QLabel(QStringLiteral("Tolerance"), this);
    lnlTolerance->setObjectName(QStringLiteral("lnlTolerance"));
    barTolerance = new TGDITrackBarEdit(this);
    barTolerance->setObjectName(QStringLiteral("barTolerance"));
    barTolerance->SetMin(0);
    barTolerance->SetMax(100);
    barTolerance->setFixedWidth(150);
    Label1 = new QLabel(QStringLiteral("%"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    for (QWidget* widget : std::initializer_list<QWidget*>{lnlTolerance, barTolerance, Label1}) {
        layout->addWidget(widget);
        Components().Add(widget);
    }
    layout->addStretch(1);
    resize(sizeHint().width(), 38);
}

TfrmToolFill::~TfrmToolFill()
{
    FormDestroy();
}

void TfrmToolFill::FormCreate()
{
    TfrmTransparent::FormCreate();
    Setting = std::make_unique<TFrmToolFillSetting>();
    barTolerance->SetPosition(Setting->FillTolerance.Get());
}

void TfrmToolFill::FormDestroy()
{
    // Setting exists only after FormCreate, so a panel that was constructed but never created
    // leaves the stored tolerance alone instead of overwriting it.
    if (!Setting)
        return;
    Setting->FillTolerance.Set(GetTolerance());
    Setting->Save();
}

int TfrmToolFill::GetTolerance() const
{
    return barTolerance->GetPosition();
}

} // namespace velto
