/*
 * Builds two number boxes, their labels and a tick box inside an existing group widget, and keeps
 * the boxes equal while the tick is on. An edit first copies its text to the other box when
 * needed, then reports its own value through OnWidth or OnHeight, which the owner may leave unset.
 * The parts start disabled until SetEnabled is called.
 */
#include "MainWindow/CustomSizeBoxes.h"

#include "Services/Widgets/ComponentRegistry.h"
#include "Workspace/NumericEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

namespace velto {

TCustomSizeBoxes::TCustomSizeBoxes(QWidget* Group, TComponentRegistry& Components, int Maximum, int DesignValue)
    : QObject(Group)
{
    lblWidth = new QLabel(QStringLiteral("&Width:"), Group);
    lblWidth->setObjectName(QStringLiteral("lblWidth"));
    lblHeight = new QLabel(QStringLiteral("&Height:"), Group);
    lblHeight->setObjectName(QStringLiteral("lblHeight"));
    edtWidth = new TNumericEdit(Group);
    edtWidth->setObjectName(QStringLiteral("edtWidth"));
    edtHeight = new TNumericEdit(Group);
    edtHeight->setObjectName(QStringLiteral("edtHeight"));
    for (TNumericEdit* box : {edtWidth, edtHeight}) {
        box->SetMin(1);
        box->SetMax(Maximum);
        box->SetInteger(DesignValue);
        box->setFixedWidth(56);
    }
    lblWidth->setBuddy(edtWidth);
    lblHeight->setBuddy(edtHeight);
    cbSquare = new QCheckBox(QStringLiteral("S&quare"), Group);
    cbSquare->setObjectName(QStringLiteral("cbSquare"));
    cbSquare->setChecked(true);
    for (QObject* part : std::initializer_list<QObject*>{lblWidth, lblHeight, cbSquare})
        Components.Add(part);
    // Attached after the starting values and the tick are set, so construction runs none of these
    // handlers.
    edtWidth->OnChange = [this](QObject*) { edtWidthChange(); };
    edtHeight->OnChange = [this](QObject*) { edtHeightChange(); };
    connect(cbSquare, &QCheckBox::toggled, this, [this] { cbSquareClick(); });
    SetEnabled(false);
}

void TCustomSizeBoxes::SetEnabled(bool Value)
{
    for (QWidget* part : std::initializer_list<QWidget*>{lblWidth, edtWidth, lblHeight, edtHeight, cbSquare})
        part->setEnabled(Value);
}

void TCustomSizeBoxes::Place(QGridLayout& Grid, int Row, int Column)
{
    Grid.addWidget(lblWidth, Row, Column);
    Grid.addWidget(edtWidth, Row, Column + 1);
    Grid.addWidget(cbSquare, Row, Column + 2);
    Grid.addWidget(lblHeight, Row + 1, Column);
    Grid.addWidget(edtHeight, Row + 1, Column + 1);
}

// An empty box is ignored, leaving the other box and the last reported value alone while the user
// retypes. Comparing the texts first stops the two handlers from calling each other without end:
// typing 32 over 16 sets the height to 32, and a height change arriving from that finds equal
// texts and copies nothing back.
void TCustomSizeBoxes::edtWidthChange()
{
    if (edtWidth->text().isEmpty())
        return;
    if (cbSquare->isChecked() && edtWidth->text() != edtHeight->text())
        edtHeight->setText(edtWidth->text());
    if (OnWidth)
        OnWidth(edtWidth->GetInteger());
}

void TCustomSizeBoxes::edtHeightChange()
{
    if (edtHeight->text().isEmpty())
        return;
    if (cbSquare->isChecked() && edtWidth->text() != edtHeight->text())
        edtWidth->setText(edtHeight->text());
    if (OnHeight)
        OnHeight(edtHeight->GetInteger());
}

// The width wins: 32x48 becomes 32x32. Turning the tick off changes neither box.
void TCustomSizeBoxes::cbSquareClick()
{
    if (cbSquare->isChecked())
        edtHeight->setText(edtWidth->text());
}

} // namespace velto
