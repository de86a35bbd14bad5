/*
 * Shows one ARGB colour as a swatch and as numbers, with the swatch doubling as the storage that
 * Color() reads. SetColor fills everything from a single value, and NoColor clears the swatch and
 * the colour numbers. Creating the panel and each showing of it go through NoColor, so a picked
 * colour does not survive hiding and showing.
 */
#include "Tools/FormToolPick.h"

#include "Model/Convert.h"
#include "Workspace/GDIColor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

namespace velto {

TfrmToolPick::TfrmToolPick(QWidget* parent) : TfrmTransparent(QStringLiteral("frmToolPick"), parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    colColor = new TGDIColor(this);
    colColor->setObjectName(QStringLiteral("colColor"));
    colColor->setFixedSize(30, 30);
    layout->addWidget(colColor);
    Components().Add(colColor);
    layout->addSpacing(6);
    // Room for four digits is reserved, so the row does not shift when a value changes between "-"
    // and up to three digits.
    const int valueWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000"));
    // The label pointers are taken by reference because the lambda creates the labels and stores
    // them in the panel's members.
    auto pair = [&](QLabel*& caption, const char* captionName, const QString& text, QLabel*& value,
                    const char* valueName) {
        caption = new QLabel(text, this);
        caption->setObjectName(QString::fromLatin1(captionName));
        value = new QLabel(QStringLiteral("-"), this);
        value->setObjectName(QString::fromLatin1(valueName));
        value->setMinimumWidth(valueWidth);
        layout->addWidget(caption);
        layout->addWidget(value);
        Components().Add(caption);
        Components().Add(value);
    };
    pair(lblRed, "lblRed", QStringLiteral("R: "), lblR, "lblR");
    pair(lblGreen, "lblGreen", QStringLiteral("G: "), lblG, "lblG");
    pair(lblBlue, "lblBlue", QStringLiteral("B: "), lblB, "lblB");
    layout->addSpacing(8);
    pair(lblHue, "lblHue", QStringLiteral("H: "), lblH, "lblH");
    pair(lblSat, "lblSat", QStringLiteral("S: "), lblS, "lblS");
    pair(lblBright, "lblBright", QStringLiteral("B: "), lblBr, "lblBr");
    layout->addSpacing(8);
    pair(lblAlpha, "lblAlpha", QStringLiteral("A: "), lblA, "lblA");
    layout->addSpacing(8);
    cbIgnoreAlpha = new QCheckBox(QStringLiteral("Ignore Alpha"), this);
    cbIgnoreAlpha->setObjectName(QStringLiteral("cbIgnoreAlpha"));
    layout->addWidget(cbIgnoreAlpha);
    Components().Add(cbIgnoreAlpha);
    layout->addStretch(1);
    resize(sizeHint().width(), 38);
}

void TfrmToolPick::FormCreate()
{
    TfrmTransparent::FormCreate();
    NoColor();
}

void TfrmToolPick::showEvent(QShowEvent* event)
{
    TfrmTransparent::showEvent(event);
    NoColor();
}

void TfrmToolPick::SetColor(uint32_t Color)
{
    const int a = int(Color >> 24);
    const int r = int((Color >> 16) & 0xFF);
    const int g = int((Color >> 8) & 0xFF);
    const int b = int(Color & 0xFF);
    int h = 0, s = 0, br = 0;
    // Hue, saturation and brightness come from the colour channels alone; alpha has no part in
    // them.
    TConvertColor::RGBToHSB(r, g, b, h, s, br);
    // With the box checked, 0x80FF0000 shows "-" for alpha and the swatch, and so Color(), gets
    // 0xFFFF0000; unchecked, alpha reads 128 and the value stays as it is. The box is read at each
    // call, and this class connects nothing to it, so toggling it does not convert the colour
    // already shown.
    if (cbIgnoreAlpha->isChecked()) {
        lblA->setText(QStringLiteral("-"));
        Color |= 0xFF000000u;
    } else {
        lblA->setText(QString::number(a));
    }
    colColor->SetColorARGB(Color);
    lblR->setText(QString::number(r));
    lblG->setText(QString::number(g));
    lblB->setText(QString::number(b));
    lblH->setText(QString::number(h));
    lblS->setText(QString::number(s));
    lblBr->setText(QString::number(br));
}

void TfrmToolPick::NoColor()
{
    colColor->SetColorARGB(0x00000000u);
    for (QLabel* label : {lblR, lblG, lblB, lblH, lblS, lblBr})
        label->setText(QStringLiteral("-"));
}

uint32_t TfrmToolPick::Color() const
{
    return colColor->ColorARGB();
}

} // namespace velto
