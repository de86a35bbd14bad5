#pragma once

#include "Batch/Widgets/IconWizard.h"

namespace velto {

// The Windows wizard's boxes, in the form's order.
const std::vector<TWizardRow>& ImageToIcoRows();

// The Windows wizard's options, section "TfrmImageToIco".
class TfrmImageToIcoSetting : public TIconWizardSetting {
public:
    TfrmImageToIcoSetting() : TIconWizardSetting(QStringLiteral("TfrmImageToIco"), ImageToIcoRows()) {}
};

// "Windows Icon From Image": 25 formats of a Windows icon, 22 of them previewed.
class TfrmImageToIco : public TfrmIconWizard {
    Q_OBJECT
public:
    TfrmImageToIco();
    ~TfrmImageToIco() override;

protected:
    std::unique_ptr<TIconWizardSetting> CreateSetting() override;
};

} // namespace velto
