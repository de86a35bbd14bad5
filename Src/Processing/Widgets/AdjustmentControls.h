#pragma once

#include "Workspace/GDITrackBarEdit.h"

#include <QLabel>
#include <QString>

namespace velto {

// The controls the adjustment dialogs are built from.
inline QLabel* NewAdjustmentLabel(const QString& Name, const QString& Text, QWidget* Parent)
{
    auto* label = new QLabel(Text, Parent);
    label->setObjectName(Name);
    return label;
}

// A slider with its number box that reports every move, at 0 (or Min when 0 is outside).
inline TGDITrackBarEdit* NewAdjustmentSlider(const QString& Name, int Min, int Max, QWidget* Parent)
{
    auto* bar = new TGDITrackBarEdit(Parent);
    bar->setObjectName(Name);
    bar->SetMax(Max);
    bar->SetMin(Min);
    bar->SetPosition(0);
    bar->SetContinousUpdate(true);
    bar->setFixedSize(280, 24);
    bar->SetEditWidth(40);
    return bar;
}

} // namespace velto
