#pragma once

#include "Batch/Widgets/IconWizard.h"

namespace velto {

// The Android wizard's densities, in the form's and the files' order.
const std::vector<TWizardRow>& ImageToAndroidIcoRows();

// The Android wizard's options, section "frmImageToAndroidIco".
class TfrmImageToAndroidIcoSetting : public TIconWizardSetting {
public:
    TfrmImageToAndroidIcoSetting();

    TSettingProperty<QString> Name{this, "Name", QStringLiteral("ic_launcher")};
    TSettingProperty<QString> Path;
    TSettingProperty<bool> Overwrite{this, "Overwrite", false};
};

// "Android Icon From Image": the launcher icon of six densities, each written as
// "drawable-<density>/<name>" under the res folder.
class TfrmImageToAndroidIco : public TfrmIconFilesWizard {
    Q_OBJECT
public:
    TfrmImageToAndroidIco();
    ~TfrmImageToAndroidIco() override;

protected:
    std::unique_ptr<TIconWizardSetting> CreateSetting() override;
    void RestoreOptions(TIconWizardSetting& Setting) override;
    void StoreOptions(TIconWizardSetting& Setting) override;
};

} // namespace velto
