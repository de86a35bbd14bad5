#pragma once

#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace velto {

class TFormSetting;
class TNumericEdit;

// The image-size and canvas-size dialog's options, section "frmResize".
class TfrmResizeSetting : public TSetting {
public:
    TfrmResizeSetting() : TSetting(QStringLiteral("frmResize")) {}
    // The chosen size button by its stored number.
    TSettingProperty<int32_t> Size{this, "Size", 2};
    TSettingProperty<int32_t> LastWidth{this, "LastWidth", 80};
    TSettingProperty<int32_t> LastHeight{this, "LastHeight", 80};
    TSettingProperty<bool> Square{this, "Square", true};
};

// Image Size and Canvas Size: a size button or "Custom:" with width and height 1 to
// 1024, kept square when "Square" is checked. The result is read after OK.
class TfrmResize : public TfrmBase {
    Q_OBJECT
public:
    static constexpr int MaxSide = 1024;
    static constexpr int ButtonCount = 14;
    // The stored number of "Custom:".
    static constexpr int CustomButton = 8;

    explicit TfrmResize(QWidget* parent = nullptr);
    ~TfrmResize() override;

    void FormClose(TCloseAction& action) override;
    // The chosen button's size, or the boxes for "Custom:".
    int ResultWidth() const;
    int ResultHeight() const;
    // The side of a size button by its stored number; 0 for "Custom:".
    static int ButtonSide(int Number);
    // The button of a stored number.
    QRadioButton* Button(int Number) const { return FButtons[size_t(Number)]; }

    std::array<QRadioButton*, ButtonCount> FButtons{};
    QRadioButton* rbCustom = nullptr;
    QLabel* lblWidth = nullptr;
    QLabel* lblHeight = nullptr;
    TNumericEdit* edtWidth = nullptr;
    TNumericEdit* edtHeight = nullptr;
    QCheckBox* cbSquare = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ButtonClicked();
    void EditChanged(TNumericEdit* Edit);
    void SquareClicked();
    int CheckedNumber() const;

    TfrmResizeSetting FSetting;
    std::unique_ptr<TFormSetting> FFormSetting;
    bool FLoaded = false;
};

} // namespace velto
