#pragma once

#include "Services/Widgets/BaseForm.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velto {

class TFormSetting;
class TGDIColor;

// Swatch Edit: a swatch's colour and name. A click on the colour (or Space while it has
// the focus) asks for another colour; a name that was the old colour's HTML text follows
// the new colour. Enter confirms, Escape cancels.
class TfrmSwatchEdit : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSwatchEdit(QWidget* parent = nullptr);
    ~TfrmSwatchEdit() override;

    // Runs the dialog modally on Color and Name; true with both updated on OK.
    static bool Execute(uint32_t& Color, QString& Name);

    void colColorClick();

    TGDIColor* colColor = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* edtName = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<TFormSetting> FFormSetting;
};

// The dialog while it is open.
extern TfrmSwatchEdit* frmSwatchEdit;

} // namespace velto
