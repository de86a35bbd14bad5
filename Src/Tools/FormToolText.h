#pragma once

#include "Model/ObserverBase.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velto {

class TNumericEdit;
class TPngImageList;

// The text tool's options, section "FormToolText". The font is stored as its index in
// the font list.
class TfrmToolTextSetting : public TSetting {
public:
    TfrmToolTextSetting() : TSetting(QStringLiteral("FormToolText")) {}

    TSettingProperty<QString> Text{this, "Text", QStringLiteral("Text")};
    TSettingProperty<int32_t> Font{this, "Font", 0};
    TSettingProperty<QString> Size{this, "Size", QStringLiteral("10")};
    TSettingProperty<bool> Bold{this, "Bold", false};
    TSettingProperty<bool> Italic{this, "Italic", false};
    TSettingProperty<bool> Under{this, "Under", false};
    TSettingProperty<bool> Strike{this, "Strike", false};
    TSettingProperty<int32_t> Angle{this, "Angle", 0};
};

// The text tool's option panel: the text, the font family, size and style, the angle,
// and Apply and Cancel for the text placed on the canvas. Every change of what the text
// looks like, and of the drawing colours, calls OnChange.
class TfrmToolText : public TfrmTransparent, public IObserver {
    Q_OBJECT
public:
    explicit TfrmToolText(QWidget* parent = nullptr);
    ~TfrmToolText() override;

    void FormCreate() override;
    // Writes the controls into the section, so the next panel reads them.
    void FormDestroy();
    void SetTheme() override;
    void UpdateObserver(TSubject* Subject) override;

    QString GetText() const;
    // The selected family's name.
    QString GetFont() const;
    // The size box as a whole number of pixels, 1 to 500; 10 when it is not a number.
    int GetFontSize() const;
    // Bold 1, italic 2, underline 4, strikeout 8.
    int GetStyle() const;
    // 0 to 359 degrees.
    int GetAngle() const;
    // Apply and Cancel work only while a text is placed.
    void EnableButtons(bool Enable);

    // Fills a list with the installed font families, in the order the font database
    // lists them.
    static void GetFonts(QComboBox& Combo);

    std::function<void()> FOnApply;
    std::function<void()> FOnCancel;
    std::function<void()> FOnChange;

    QLineEdit* edtText = nullptr;
    QComboBox* cmbFont = nullptr;
    QComboBox* cmbSize = nullptr;
    QToolButton* btnBold = nullptr;
    QToolButton* btnItalic = nullptr;
    QToolButton* btnUnderline = nullptr;
    QToolButton* btnStrike = nullptr;
    TNumericEdit* edtAngle = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void SetImages(const TPngImageList& Images);
    void Changed();

    std::unique_ptr<TfrmToolTextSetting> Setting;
};

} // namespace velto
