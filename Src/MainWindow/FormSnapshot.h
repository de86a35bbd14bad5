#pragma once

#include "MainWindow/FormDialog.h"
#include "Platform/GPBitmap.h"
#include "Processing/Snapshot.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

namespace velto {

class TGDIAdvancedImage;
class TGDIColor;

// The Snapshot dialog's options, section "frmSnapshot".
class TfrmSnapshotSetting : public TSetting {
public:
    TfrmSnapshotSetting() : TSetting(QStringLiteral("frmSnapshot")) {}

    TSettingProperty<bool> All{this, "All", false};
    TSettingProperty<bool> Format32{this, "Format32", true};
    TSettingProperty<bool> Format24{this, "Format24", false};
    TSettingProperty<bool> Format8{this, "Format8", false};
    TSettingProperty<bool> Format4{this, "Format4", false};
    TSettingProperty<bool> BGTrans{this, "BGTrans", false};
    TSettingProperty<uint32_t> BGCol{this, "BGCol", 0xFFFFFFFFu};
    TSettingProperty<bool> Text{this, "Text", true};
    TSettingProperty<uint32_t> TextCol{this, "TextCol", 0xFF000000u};
    TSettingProperty<bool> Water{this, "Water", false};
    TSettingProperty<uint32_t> WaterCol{this, "WaterCol", 0xFF000000u};
    TSettingProperty<bool> Antialias{this, "Antialias", true};
    TSettingProperty<QString> Font{this, "Font", QStringLiteral("Arial")};
    TSettingProperty<int32_t> Size{this, "Size", 8};
};

// The installed font families, sorted.
QStringList InstalledFontFamilies();

// "Snapshot": every frame of the current document, or of all open documents, side by
// side at its own size in one picture, previewed and saved as PNG, BMP, JPEG, TIFF or
// JPEG 2000. Every option change paints the picture again.
class TfrmSnapshot : public TfrmDialog {
    Q_OBJECT
public:
    TfrmSnapshot();
    ~TfrmSnapshot() override;

    void FormCreate() override;

    // The options the controls show.
    TSnapshotOptions Options() const;
    // The documents the picture shows, in window order.
    std::vector<const TVTMultiImage*> Documents() const;
    void PaintImage();
    // The last picture made; null before the first.
    const TGPBitmap& Snapshot() const { return FSnapshot; }
    // The save question as it is asked.
    TFileRequest SaveRequest() const;
    // Chosen with its extension replaced by that of type entry FilterIndex (1 to 5).
    static QString SnapshotFileName(const QString& Chosen, int FilterIndex);

    void cbFormatClick();
    void PanelColorClick(TGDIColor* Panel);

    QGroupBox* grpType;
    QRadioButton* rbAll;
    QRadioButton* rbSelected;
    QGroupBox* grpFormats;
    QCheckBox* cb32bit;
    QCheckBox* cb24Bit;
    QCheckBox* cb8Bit;
    QCheckBox* cb4Bit;
    QGroupBox* grpBackground;
    QRadioButton* rbColor;
    TGDIColor* pnlColor;
    QRadioButton* rbTransparent;
    QGroupBox* grpText;
    QCheckBox* cbText;
    TGDIColor* pnlTextColor;
    QComboBox* cmbFont;
    QComboBox* cmbSize;
    QCheckBox* cbAntialias;
    QGroupBox* grpWatermark;
    QCheckBox* cbWatermark;
    TGDIColor* pnlWaterColor;
    TGDIAdvancedImage* imgSnapshot;

protected:
    void OkClicked() override;
    void showEvent(QShowEvent* event) override;

private:
    void FormDestroy();
    void ShowPicture();

    std::unique_ptr<TfrmSnapshotSetting> Setting;
    TGPBitmap FSnapshot;
    bool FCreating = true;
    bool FFontChosen = false;
};

} // namespace velto
