#pragma once

#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace velto {

class TFormSetting;
class TNumericEdit;

// The expand-canvas dialog's options, section "frmExpandCanvas".
class TfrmExpandCanvasSetting : public TSetting {
public:
    TfrmExpandCanvasSetting() : TSetting(QStringLiteral("frmExpandCanvas")) {}
    TSettingProperty<bool> Equal{this, "Equal", false};
    TSettingProperty<int32_t> LastTop{this, "LastTop", 0};
    TSettingProperty<int32_t> LastBottom{this, "LastBottom", 0};
    TSettingProperty<int32_t> LastLeft{this, "LastLeft", 0};
    TSettingProperty<int32_t> LastRight{this, "LastRight", 0};
};

// "Expand Canvas": margins of 0 to 1024 on each side, shown with the size they give. A
// side never grows beyond 1024 and never shrinks: a frame already longer keeps its
// length. It opens with the margins of its last use.
class TfrmExpandCanvas : public TfrmBase {
    Q_OBJECT
public:
    static constexpr int MaxSide = 1024;

    explicit TfrmExpandCanvas(QWidget* parent = nullptr);
    ~TfrmExpandCanvas() override;

    void FormClose(TCloseAction& action) override;
    void SetOrigWidth(int Value);
    void SetOrigHeight(int Value);
    int GetNewWidth() const;
    int GetNewHeight() const;
    // Where the old picture lands on the new canvas.
    int GetX() const;
    int GetY() const;
    // The new length of a side: both margins added, capped at 1024 or the current length
    // when that is larger.
    static int NewLength(int Before, int Current, int After);

    QGroupBox* grpCurrent = nullptr;
    QGroupBox* grpNew = nullptr;
    QLabel* lblW = nullptr;
    QLabel* lblH = nullptr;
    QLabel* lblNewW = nullptr;
    QLabel* lblNewH = nullptr;
    TNumericEdit* edtLeft = nullptr;
    TNumericEdit* edtTop = nullptr;
    TNumericEdit* edtRight = nullptr;
    TNumericEdit* edtBottom = nullptr;
    QCheckBox* cbEqual = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MarginChanged(TNumericEdit* Edit);
    void EqualClicked();
    void RefreshLabels();

    TfrmExpandCanvasSetting FSetting;
    std::unique_ptr<TFormSetting> FFormSetting;
    int FOrigWidth = 0;
    int FOrigHeight = 0;
    bool FCopying = false;
};

} // namespace velto
