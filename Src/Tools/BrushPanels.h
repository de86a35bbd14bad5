#pragma once

#include "Processing/Brush.h"

namespace velto {

class IObserver;
class TGDIImage;
class TSubject;

// What the option panels of the brush-driven tools share.
namespace BrushPanels {

// The Brushes panel's selected preset; none while there is no library or it is empty,
// and the panels keep painting with the brush they have.
const TBrush* SelectedPreset();
// A panel follows the preset choice while the library exists; Attach hands back the
// library it follows, for Detach.
TSubject* Attach(IObserver* Panel);
void Detach(IObserver* Panel, TSubject* Presets);
// The dab drawn into the largest rectangle of its aspect centred in the preview, over
// a transparent back buffer.
void ShowDab(TGDIImage& Preview, const TGPBitmap& Dab);
// A double click on a preview asks for the Brushes panel.
void ShowBrushesPanel();
// The brush size in whole pixels the size bars offer.
constexpr int MaxSize = TBrush::MaxSize;

} // namespace BrushPanels

} // namespace velto
