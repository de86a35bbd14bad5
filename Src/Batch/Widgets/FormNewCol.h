#pragma once

#include "MainWindow/FormDialog.h"
#include "Services/Core/SettingsBase.h"

#include <memory>

class QCheckBox;
class QLabel;

namespace velto {

class TNumericEdit;

class TfrmNewColSetting : public TSetting {
public:
    TfrmNewColSetting() : TSetting(QStringLiteral("frmNewCol")) {}
    TSettingProperty<int32_t> LastWidth{this, "LastWidth", 64};
    TSettingProperty<int32_t> LastHeight{this, "LastHeight", 64};
    TSettingProperty<bool> Square{this, "Square", true};
};

// "New Image Size": the width and height, 1 to 1024 each, of a size column to add; with
// "Square" checked a change of either box is copied into the other.
class TfrmNewCol : public TfrmDialog {
    Q_OBJECT
public:
    TfrmNewCol();
    ~TfrmNewCol() override;

    void FormCreate() override;

    int ImgWidth() const { return GetWidth(); }
    int ImgHeight() const { return GetHeight(); }
    int GetWidth() const;
    int GetHeight() const;

    QLabel* lblWidth;
    TNumericEdit* edtWidth;
    QLabel* lblHeight;
    TNumericEdit* edtHeight;
    QCheckBox* cbSquare;

protected:
    // Only numbers of 1 to 1024 in both boxes close the dialog.
    void OkClicked() override;

private:
    void BoxChanged(TNumericEdit* Changed, TNumericEdit* Other);
    std::unique_ptr<TfrmNewColSetting> Setting;
};

} // namespace velto
