/*
 * Runs a flood fill on release, seeded at the pressed pixel and bounded by the tolerance and the
 * mask. MouseUp checks the press, fills the image, renders the window and then notifies the image
 * observers; a failed check or fill sets FWasCanceled and ends there.
 */
#include "Tools/ToolFill.h"

#include "Model/ObserverBase.h"
#include "Processing/FloodFill.h"
#include "Tools/FormToolFill.h"
#include "Workspace/AppContext.h"
#include "Workspace/ColorManager.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/PanelSeams.h"

namespace velto {

namespace {

// The wait cursor for as long as the object lives.
class TBusyCursor {
public:
    TBusyCursor() : FCursors(AppContext ? AppContext->CursorMngr : nullptr)
    {
        if (FCursors)
            FCursors->Busy();
    }
    ~TBusyCursor()
    {
        if (FCursors)
            FCursors->Normal();
    }
    // A copy would call Normal a second time for a single Busy.
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    ICursorManager* FCursors;
};

} // namespace

TToolFill::TToolFill()
{
    FSectionName = QStringLiteral("frmTools");
    FKeyName = QStringLiteral("actFill");
    FHistoryType = htImage;
    FChangesImage = true;
    FCanBeCanceled = false;
    FCursor = 15;
    SetToolForm(CreateForm<TfrmToolFill>());
}

TfrmToolFill* TToolFill::Panel() const
{
    return static_cast<TfrmToolFill*>(ToolForm());
}

void TToolFill::MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    // Kept before the base handler runs, because the test below needs the state from before the
    // release.
    const bool pressed = IsDown;
    TTool::MouseUp(Button, Shift, X, Y);
    TfrmCanvas* window = GetLastWindow();
    TGPBitmap* image = GetImage();
    // A release without its press, or a press beside the frame, fills nothing.
    if (!pressed || !window || !image || !ColorMngr || !IsOnImage(AbsStart)) {
        FWasCanceled = true;
        return;
    }
    {
        // The inner scope restores the cursor on the failed return as well, and before the
        // observers are notified.
        TBusyCursor busy;
        const uint32_t color = Button == Qt::LeftButton ? ColorMngr->FGColor() : ColorMngr->BGColor();
        TFloodFill fill;
        if (!fill.FloodFill(*image, GetMask(), ImgStart.X, ImgStart.Y, Panel()->GetTolerance(), color)) {
            FWasCanceled = true;
            return;
        }
        window->Render(true);
    }
    if (SubjectMngr)
        SubjectMngr->FImageChanged->Notify();
}

void TToolFill::Deactivate()
{
    Panel()->FormDestroy();
    TTool::Deactivate();
}

} // namespace velto
