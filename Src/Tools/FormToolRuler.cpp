/*
 * Builds a one-row read-out of six caption and value pairs. The constructor creates the labels
 * through one local helper, which also registers them with the form's components, and keeps only
 * the value labels as members. Their text can be set directly through those members, and Clear
 * turns all six back to a dash.
 */
#include "Tools/FormToolRuler.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velto {

TfrmToolRuler::TfrmToolRuler(QWidget* parent) : TfrmTransparent(QStringLiteral("frmToolRuler"), parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    auto pair = [this, layout](const char* captionName, const QString& caption, const char* valueName,
                               const QString& widest) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QString::fromLatin1(captionName));
        auto* value = new QLabel(QStringLiteral("-"), this);
        value->setObjectName(QString::fromLatin1(valueName));
        // The minimum width fits the longest expected text, for example "-00000" for X, so the
        // neighbouring labels keep their place when a dash becomes a number.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(widest));
        for (QWidget* widget : std::initializer_list<QWidget*>{label, value}) {
            layout->addWidget(widget);
            Components().Add(widget);
        }
        layout->addSpacing(8);
        return value;
    };
    lblX = pair("Label1", QStringLiteral("X: "), "lblX", QStringLiteral("-00000"));
    lblY = pair("Label2", QStringLiteral("Y: "), "lblY", QStringLiteral("-00000"));
    lblW = pair("Label3", QStringLiteral("W: "), "lblW", QStringLiteral("-00000"));
    lblH = pair("Label4", QStringLiteral("H: "), "lblH", QStringLiteral("-00000"));
    lblA = pair("Label5", QStringLiteral("Angle:"), "lblA", QStringLiteral("-000.00\u00b0"));
    lblL = pair("Label6", QStringLiteral("Length: "), "lblL", QStringLiteral("00000.00"));
    layout->addStretch(1);
    resize(sizeHint().width(), 38);
}

void TfrmToolRuler::Clear()
{
    for (QLabel* label : {lblX, lblY, lblW, lblH, lblA, lblL})
        label->setText(QStringLiteral("-"));
}

} // namespace velto
