#pragma once

#include "Batch/Widgets/IconWizard.h"

namespace velto {

// The Macintosh wizard's boxes, in the form's order.
const std::vector<TWizardRow>& ImageToMacIcoRows();

// The Macintosh wizard's options, section "TfrmImageToMacIco".
class TfrmImageToMacIcoSetting : public TIconWizardSetting {
public:
    TfrmImageToMacIcoSetting() : TIconWizardSetting(QStringLiteral("TfrmImageToMacIco"), ImageToMacIcoRows()) {}
};

// "Macintosh Icon From Image": 15 formats of an Apple icon, 10 of them previewed. The
// previews are reduced with the Macintosh palettes the icon is made with, so the 8- and
// 4-bit ones show what OK produces.
class TfrmImageToMacIco : public TfrmIconWizard {
    Q_OBJECT
public:
    TfrmImageToMacIco();
    ~TfrmImageToMacIco() override;

protected:
    std::unique_ptr<TIconWizardSetting> CreateSetting() override;
};

} // namespace velto
