#pragma once

#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"

#include <memory>

class QLabel;

namespace velto {

class TGDITrackBarEdit;

// The fill tool's options, section "FormToolFill".
class TFrmToolFillSetting : public TSetting {
public:
    TFrmToolFillSetting() : TSetting(QStringLiteral("FormToolFill")) {}

    // The colour distance a fill spreads over, in percent.
    TSettingProperty<int32_t> FillTolerance{this, "FillTolerance", 0};
};

// The fill tool's option panel: the tolerance bar, 0 to 100 %.
class TfrmToolFill : public TfrmTransparent {
    Q_OBJECT
public:
    explicit TfrmToolFill(QWidget* parent = nullptr);
    ~TfrmToolFill() override;

    // Reads the setting into the bar.
    void FormCreate() override;
    // Writes the bar into the section, so the next panel reads it.
    void FormDestroy();

    int GetTolerance() const;

    QLabel* lnlTolerance = nullptr;
    TGDITrackBarEdit* barTolerance = nullptr;
    QLabel* Label1 = nullptr;

private:
    std::unique_ptr<TFrmToolFillSetting> Setting;
};

} // namespace velto
