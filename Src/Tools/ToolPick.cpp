/*
 * Reads the colour under the pointer and hands it on. ColorUnderPointer does the reading, and the
 * shared base calls it at presses and moves, keeping the result in the panel and in FHasColor.
 * TToolPick uses that result at once on the press, while TToolPickForForm waits for the release
 * and passes it to the adjustment manager. Both derived tools rely on the base having refreshed
 * the panel before they ask it for a colour.
 */
#include "Tools/ToolPick.h"

#include "Model/Selection.h"
#include "Model/VTMultiImage.h"
#include "Tools/FormToolPick.h"
#include "Tools/ToolManager.h"
#include "Workspace/AppContext.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/PanelSeams.h"

namespace velto {

namespace {

IPalettePanel* PalettePanel()
{
    return AppContext ? AppContext->Palette : nullptr;
}

} // namespace

std::optional<uint32_t> ColorUnderPointer(const TTool& Tool, const TPoint& Scrolled, const TPoint& Image)
{
    const TfrmCanvas* window = GetLastWindow();
    // Scrolled decides whether the pointer is on the frame, Image which pixel is read; both must
    // describe the same pointer position.
    if (!window || !Tool.IsOnImage(Scrolled))
        return std::nullopt;
    if (window->GetQuickMaskMode()) {
        const TGPBitmap* mask = Tool.GetMask();
        if (!mask)
            return 0xFF000000u;
        // The grey is the mask pixel's red byte, repeated in all three channels with full alpha: a
        // red of 0x40 gives 0xFF404040. The mask's own alpha is dropped.
        const uint32_t grey = (mask->GetPixel(Image.X, Image.Y) >> 16) & 0xFF;
        return 0xFF000000u | grey << 16 | grey << 8 | grey;
    }
    const TGPBitmap* picture = window->imgCanvas->Image()->GetBitmap();
    if (!picture || Image.X >= picture->GetWidth() || Image.Y >= picture->GetHeight())
        return std::nullopt;
    return picture->GetPixel(Image.X, Image.Y);
}

TToolPickBase::TToolPickBase()
{
    FCanBeCanceled = false;
    FCursor = 5;
    SetToolForm(CreateForm<TfrmToolPick>());
}

TfrmToolPick* TToolPickBase::Panel() const
{
    return static_cast<TfrmToolPick*>(ToolForm());
}

// Sets the flag and the panel together, so Panel()->Color() is to be used only while HasColor() is
// true.
void TToolPickBase::ShowColor()
{
    const std::optional<uint32_t> color = ColorUnderPointer(*this, AbsStop, ImgStop);
    FHasColor = color.has_value();
    if (color)
        Panel()->SetColor(*color);
    else
        Panel()->NoColor();
}

void TToolPickBase::MouseMove(TShiftState Shift, int X, int Y)
{
    TTool::MouseMove(Shift, X, Y);
    if (GetWindow())
        ShowColor();
}

void TToolPickBase::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseDown(Button, Shift, X, Y);
    // The press point is read as a move there would be: a click needs no move first.
    ShowColor();
}

void TToolPickBase::MouseLeave()
{
    TTool::MouseLeave();
    FHasColor = false;
    Panel()->NoColor();
}

TToolPick::TToolPick()
{
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actColPicker");
}

// The base call must come first: it reads the colour at the press point, and HasColor() would
// otherwise still tell of the last move. In quick-mask mode the palette is left alone, since the
// colour is a mask grey, but the drawing colours are still set.
void TToolPick::MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TToolPickBase::MouseDown(Button, Shift, X, Y);
    if (!HasColor() || !ColorMngr)
        return;
    const uint32_t color = Panel()->Color();
    const TfrmCanvas* window = GetLastWindow();
    const bool quickMask = window && window->GetQuickMaskMode();
    if (Button == Qt::LeftButton) {
        if (!quickMask)
            if (IPalettePanel* palette = PalettePanel())
                palette->SelectColor(color);
        ColorMngr->SetColor(color);
    } else {
        // The palette follows a background pick only while SelectedColor() is not 0; the
        // background colour itself is set either way.
        if (!quickMask && ColorMngr->SelectedColor() != 0)
            if (IPalettePanel* palette = PalettePanel())
                palette->SelectColor(color);
        ColorMngr->SetBGColor(color);
    }
}

void TToolPick::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    TTool::MouseUp(Button, Shift, X, Y);
    // The colour was already picked at the press, so the release has only the switch left to do.
    // Shift counts as it is at the release, and a middle click never switches.
    if ((Button == Qt::LeftButton || Button == Qt::RightButton) && Shift.testFlag(TShiftFlag::ssShift) && ToolMngr)
        // The switch releases this tool: nothing of it may be touched after.
        ToolMngr->SelectPreviousTool();
}

TToolPickForForm::TToolPickForForm() = default;

void TToolPickForForm::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    // Saved before the base handler runs, so that the test below is about the press that this
    // release ends. A release without a press hands over nothing.
    const bool pressed = IsDown;
    TTool::MouseUp(Button, Shift, X, Y);
    IAdjustmentManager* adjustments = AppContext ? AppContext->AdjustMngr : nullptr;
    if (Button != Qt::LeftButton || !pressed || !adjustments || !HasColor())
        return;
    // This is the colour the panel shows from the last press or move; it is copied out before the
    // call that releases the tool and its hold on the panel.
    const uint32_t color = Panel()->Color();
    // Each return brings the previous tool back, which releases this one: the call is
    // the last thing done here.
    switch (FPickerForm) {
    case pfTransparentColor:
        adjustments->TransparentColorFromTool(color);
        break;
    case pfReplaceColor1:
        adjustments->ReplaceColorFromTool(color);
        break;
    case pfReplaceColor2:
        adjustments->ReplaceColor2FromTool(color);
        break;
    case pfReplacePixel1:
        adjustments->ReplacePixelFromTool(color);
        break;
    case pfReplacePixel2:
        adjustments->ReplacePixel2FromTool(color);
        break;
    }
}

} // namespace velto
