/*
 * Links the tools' option panels to the brush library in BrushMngr, and draws brush previews.
 * Panels should keep what Attach returns, since Detach compares it with the current library before
 * using it.
 */
#include "Tools/BrushPanels.h"

#include "Platform/GPGraphics.h"
#include "Processing/Widgets/BrushManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/GDIImage.h"
#include "Workspace/PanelSeams.h"

#include <algorithm>

namespace velto::BrushPanels {

const TBrush* SelectedPreset()
{
    return BrushMngr ? BrushMngr->GetSelectedBrush() : nullptr;
}

TSubject* Attach(IObserver* Panel)
{
    if (!BrushMngr)
        return nullptr;
    BrushMngr->Attach(Panel);
    return BrushMngr;
}

void Detach(IObserver* Panel, TSubject* Presets)
{
    // A library that went before the panel has no observers left to drop.
    if (Presets && Presets == BrushMngr)
        BrushMngr->Detach(Panel);
}

void ShowDab(TGDIImage& Preview, const TGPBitmap& Dab)
{
    Preview.AllocateCanvas();
    TGPGraphics* canvas = Preview.GetCanvas();
    TGPBitmap* bitmap = Preview.GetBitmap();
    if (!canvas || !bitmap || Dab.IsNull())
        return;
    canvas->Clear(0);
    // The smaller ratio makes the dab fit both ways, enlarging small ones too. A 50 x 20 dab in a
    // 100 x 100 preview gets scale min(2, 5) = 2, so it is drawn 100 x 40 at (0, 30).
    const double scale =
        std::min(double(bitmap->GetWidth()) / Dab.GetWidth(), double(bitmap->GetHeight()) / Dab.GetHeight());
    const float w = float(Dab.GetWidth() * scale);
    const float h = float(Dab.GetHeight() * scale);
    canvas->SetInterpolationMode(TInterpolationMode::InterpolationModeHighQualityBicubic);
    canvas->DrawImage(Dab, TGPRectF{(bitmap->GetWidth() - w) / 2, (bitmap->GetHeight() - h) / 2, w, h});
    Preview.Repaint();
}

void ShowBrushesPanel()
{
    if (AppContext && AppContext->WorkspaceMngr)
        AppContext->WorkspaceMngr->ShowBrushesPanel();
}

} // namespace velto::BrushPanels
