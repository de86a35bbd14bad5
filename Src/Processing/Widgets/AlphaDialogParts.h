#pragma once

#include "Services/Widgets/ThemeManager.h"

#include <QIcon>
#include <QString>

#include <cstdint>

class QLabel;
class QWidget;

namespace velto {

class TComponentRegistry;
class TGDITrackBarEdit;

// Controls the bevel, shadow, fade-out and replace dialogs build alike.
namespace AlphaDialogParts {

// A translated label.
QLabel* NewLabel(TComponentRegistry& Components, const QString& Name, const QString& Text, QWidget* Parent);
// A slider with its number box over Min..Max, reporting every move.
TGDITrackBarEdit* NewBar(const QString& Name, int Min, int Max, QWidget* Parent);
// The frame the dialogs work on is larger than Limit pixels either way, or every frame is
// adjusted: with the preview on, such a dialog hears its sliders only after a pause.
bool LargeTarget(int Limit);
// Asks the colour request, starting from Color; an answer becomes Color, opaque. False
// when the question was cancelled.
bool AskOpaqueColor(uint32_t& Color);

// A picture of a theme list: the loaded theme's, else the built-in one.
QIcon ThemeIcon(TThemeList List, int Index);

} // namespace AlphaDialogParts

} // namespace velto
