#pragma once

#include "MainWindow/FormHotSpot.h"
#include "Services/Core/SettingsBase.h"

#include <memory>

class QComboBox;

namespace velto {

class TfrmBatchHotSpotSetting : public TSetting {
public:
    TfrmBatchHotSpotSetting() : TSetting(QStringLiteral("frmBatchHotSpot")) {}
    TSettingProperty<int32_t> UnitCmb{this, "UnitCmb", 0};
};

// The batch icon job's hot spot: "Cursor Hot Spot" without its find button, with the
// point in pixels (0 to 511) or in percent of the frame (0 to 100).
class TfrmBatchHotSpot : public TfrmHotSpot {
    Q_OBJECT
public:
    static constexpr int MaxPixels = 511;

    TfrmBatchHotSpot();
    ~TfrmBatchHotSpot() override;

    void FormCreate() override;
    // Both boxes' maximum for the unit list's choice.
    void ApplyUnit();

    QLabel* lblUnit;
    QComboBox* cmbUnit;

private:
    std::unique_ptr<TfrmBatchHotSpotSetting> Setting;
};

} // namespace velto
