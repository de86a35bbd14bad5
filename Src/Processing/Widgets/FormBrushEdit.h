#pragma once

#include "Processing/Brush.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Widgets/BaseForm.h"

#include <array>
#include <cstdint>
#include <memory>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace velto {

class TFormSetting;
class TGDIImage;
class TGDITrackBarEdit;

// The Brush Editor's options, section "FormBrushEdit".
class TFrmBrushEditSetting : public TSetting {
public:
    TFrmBrushEditSetting() : TSetting(QStringLiteral("FormBrushEdit")) {}

    // The colour the preview stroke is painted in.
    TSettingProperty<uint32_t> PreviewColor{this, "PreviewColor", 0xFF000000u};
};

// "Brush Editor": the preset's name, fifteen sliders on four tabs (the brush, its shape
// and colour dynamics and its scattering), a mask picture and a preview of the tip and
// a stroke. Every slider sets its value on the working brush at once and redraws the
// preview. Enter clicks OK, except in the mask box, where it loads the mask.
class TfrmBrushEdit : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBrushEdit(QWidget* parent = nullptr);
    ~TfrmBrushEdit() override;

    // mrOk or mrCancel.
    int ShowModal();
    void FormClose(TCloseAction& action) override;

    TBrush& Brush() { return *FBrush; }
    // Loads the picture as the working brush's mask; a missing or unreadable file is
    // reported and keeps the mask.
    bool LoadMask(const QString& FileName);
    void RefreshPreview();
    // The sliders show the working brush.
    void ShowBrush();
    void btnBrowseClick();
    void imgPrevClick();
    uint32_t PreviewColor() const;

    QLineEdit* edtName = nullptr;
    QTabWidget* PageControl1 = nullptr;
    // The sliders by their number, 1 to 16; number 4 is not used.
    std::array<TGDITrackBarEdit*, 17> GDITrackBarEdit{};
    QLineEdit* edtMask = nullptr;
    QPushButton* btnBrowse = nullptr;
    TGDIImage* imgPrev = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TFrmBrushEditSetting> Setting;
    std::unique_ptr<TFormSetting> FFormSetting;
    bool FUpdating = false;
};

// The editor while it is open; none otherwise.
extern TfrmBrushEdit* frmBrushEdit;

} // namespace velto
