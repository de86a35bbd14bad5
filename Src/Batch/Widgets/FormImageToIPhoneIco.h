#pragma once

#include "Batch/Widgets/IconWizard.h"

namespace velto {

// The iOS wizard's sizes, in the form's and the files' order.
const std::vector<TWizardRow>& ImageToIPhoneIcoRows();

// The iOS wizard's options, section "TfrmImageToIPhoneIco".
class TfrmImageToIPhoneIcoSetting : public TIconWizardSetting {
public:
    TfrmImageToIPhoneIcoSetting();

    TSettingProperty<QString> Path;
    TSettingProperty<bool> Overwrite{this, "Overwrite", false};
};

// "iOS Icon From Image": eight home-screen, settings and spotlight icons written under
// their fixed names into one folder.
class TfrmImageToIPhoneIco : public TfrmIconFilesWizard {
    Q_OBJECT
public:
    TfrmImageToIPhoneIco();
    ~TfrmImageToIPhoneIco() override;

protected:
    std::unique_ptr<TIconWizardSetting> CreateSetting() override;
    void RestoreOptions(TIconWizardSetting& Setting) override;
    void StoreOptions(TIconWizardSetting& Setting) override;
};

} // namespace velto
