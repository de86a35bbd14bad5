/*
 * Declares the trim dialog and the options it keeps between uses. The options fill the controls
 * when the dialog is constructed and are written back when it is destroyed; while it lives, the
 * controls are what counts.
 */
#pragma once

#include "Model/CommonTypes.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace velto {

// A forward declaration is enough for the unique_ptr below because the destructor is defined in
// the .cpp file, where the type is complete.
class TFormSetting;

// The trim dialog's options, section "frmTrim".
class TfrmTrimSetting : public TSetting {
public:
    TfrmTrimSetting() : TSetting(QStringLiteral("frmTrim")) {}
    // These three flags spell out one choice; the dialog writes them from radio buttons that
    // exclude each other.
    TSettingProperty<bool> ColTransp{this, "ColTransp", true};
    TSettingProperty<bool> ColTop{this, "ColTop", false};
    TSettingProperty<bool> ColBottom{this, "ColBottom", false};
    TSettingProperty<bool> TrimTop{this, "TrimTop", true};
    TSettingProperty<bool> TrimLeft{this, "TrimLeft", true};
    TSettingProperty<bool> TrimBottom{this, "TrimBottom", true};
    TSettingProperty<bool> TrimRight{this, "TrimRight", true};
};

// "Trim": which colour is trimmed away and from which sides. A picture of a frame shows
// a marker on each side that will be trimmed.
class TfrmTrim : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmTrim(QWidget* parent = nullptr);
    ~TfrmTrim() override;

    void FormClose(TCloseAction& action) override;
    TTrimColor TrimColor() const;

    QGroupBox* grpColor = nullptr;
    QGroupBox* grpTrim = nullptr;
    QRadioButton* rbTransp = nullptr;
    QRadioButton* rbTop = nullptr;
    QRadioButton* rbBottom = nullptr;
    // The sides have no accessor like TrimColor: a caller reads them from these boxes.
    QCheckBox* cbTop = nullptr;
    QCheckBox* cbLeft = nullptr;
    QCheckBox* cbBottom = nullptr;
    QCheckBox* cbRight = nullptr;
    QLabel* imgFrame = nullptr;
    QLabel* imgTop = nullptr;
    QLabel* imgLeft = nullptr;
    QLabel* imgBottom = nullptr;
    QLabel* imgRight = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowSides();

    TfrmTrimSetting FSetting;
    std::unique_ptr<TFormSetting> FFormSetting;
};

} // namespace velto
