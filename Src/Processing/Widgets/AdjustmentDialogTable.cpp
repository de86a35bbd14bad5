/*
 * Fills the manager's table of dialog makers on construction, so that RunAdjustment can find a
 * dialog by its command key. Each maker returns a newly allocated dialog that the caller owns, and
 * a key without a maker opens nothing.
 */
#include "Processing/Widgets/AdjustmentManager.h"

#include "Processing/Widgets/FormBevel.h"
#include "Processing/Widgets/FormFadeout.h"
#include "Processing/Widgets/FormReplaceColor.h"
#include "Processing/Widgets/FormReplacePixels.h"
#include "Processing/Widgets/FormShadow.h"

namespace velto {

// The dialogs of the adjustment commands, by the key of each command.
TAdjustmentManager::TAdjustmentManager()
{
    SetDialogMaker(QStringLiteral("actBevel"), [] { return new TfrmBevel; });
    SetDialogMaker(QStringLiteral("actShadow"), [] { return new TfrmShadow; });
    SetDialogMaker(QStringLiteral("actFade"), [] { return new TfrmFadeout; });
    SetDialogMaker(QStringLiteral("actReplace"), [] { return new TfrmReplaceColor; });
    SetDialogMaker(QStringLiteral("actReplacePixels"), [] { return new TfrmReplacePixels; });
}

} // namespace velto
