#pragma once

#include "MainWindow/FormDialog.h"

#include <QString>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;

namespace velto {

// Whether Text names a resource: any text that does not begin with "#", or "#" followed
// only by decimal digits whose value is 1 to 32767. Empty text, "#" alone, signs, spaces
// and values too large for any integer are not names.
bool IsValidResName(const QString& Text);

// "Resource Properties": the display name, resource name and language of one icon or
// cursor group. OK closes only when the resource name is valid (or is the one the
// dialog was given); otherwise the field turns red until it is entered again.
class TfrmResProp : public TfrmDialog {
    Q_OBJECT
public:
    TfrmResProp();

    QString GetNameProperty() const;
    void SetNameProperty(const QString& Value);
    QString GetResNameProperty() const;
    // Also the name accepted as it is, whatever the rule says.
    void SetResNameProperty(const QString& Value);
    // The selected entry's text.
    QString GetLanguage() const;
    uint16_t GetLanguageID() const;
    // Selects the identifier's locale; 0 selects the neutral entry, and an identifier
    // no locale has is listed as an entry of its own showing its hexadecimal value.
    void SetLanguageID(uint16_t Value);
    bool GetEditable() const { return FEditable; }
    // Off leaves only the display name changeable.
    void SetEditable(bool Value);
    // Hides the Name row: the dialog becomes shorter by an edit field's height plus 4.
    void HideName();

    QLabel* lblName;
    QLineEdit* edtName;
    QLabel* lblResName;
    QLineEdit* edtResName;
    QLabel* lblLanguage;
    QComboBox* cmbLanguages;

    // Validate when closing: set by OK, cleared by Cancel.
    bool CheckName = false;

protected:
    void OkClicked() override;
    bool KeepsReturn(QWidget* Focus) const override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool NameAccepted() const;
    void SetNameColor(bool Valid);

    bool FEditable = true;
    QString FGivenResName;
    int FHeight = 160;
};

} // namespace velto
