#pragma once

#include "Batch/BatchProcess.h"
#include "Batch/Widgets/FormBatchBase.h"
#include "Services/Core/SettingsBase.h"

#include <QDir>

#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QMenu;
class QSlider;
class QTableWidget;
class QToolButton;

namespace velto {

class TfrmBatchIconSettings : public TSetting {
public:
    // Every cell, column by column, six per column, each followed by ",".
    static const char* DefaultGrid;

    TfrmBatchIconSettings() : TSetting(QStringLiteral("frmBatchIcon")) {}
    TSettingProperty<QString> Folder{this, "Folder", QDir::homePath()};
    TSettingProperty<int32_t> FileType{this, "FileType", 0};
    TSettingProperty<int32_t> ColumnNumber1{this, "ColumnNumber1", 12};
    TSettingProperty<QString> FormatGrid{this, "FormatGrid", QString::fromLatin1(DefaultGrid)};
    TSettingProperty<bool> UseForeground{this, "UseForeground", false};
    TSettingProperty<bool> UseBackground{this, "UseBackground", false};
    TSettingProperty<QString> Foreground{this, "Foreground", QString()};
    TSettingProperty<QString> Background{this, "Background", QString()};
};

// The format grid's cells: column 0 the row labels, row 0 the size headers, data cells
// "x" when chosen and " " when not. Columns 1 to 11 are the built-in sizes; added
// columns follow.
struct TFormatGrid {
    static constexpr int Rows = 6;
    static constexpr int BuiltInColumns = 12;
    static constexpr int MaxAddedColumns = 1024;

    // The size a header names: "N" a square, "WxH" a width and a height, each 1 to 1024.
    static std::optional<std::pair<int, int>> SizeOf(const QString& Header);
    // The stored grid made sane: the built-in columns keep their headers (missing cells
    // read " ", only "x" is chosen), added columns with a header that names no size are
    // dropped, and no more columns than stored are taken.
    static std::vector<QStringList> Parse(const QString& Stored, int ColumnCount);
    static QString Store(const std::vector<QStringList>& Columns);
};

// "Batch Create Icons or Cursors": pictures and icon documents into icons, Macintosh
// icons, cursors or animated cursors of the formats chosen in a grid of sizes against
// depths, with overlays, sharpening and a hot spot for cursors.
class TfrmBatchIcon : public TfrmBatchBase {
    Q_OBJECT
public:
    TfrmBatchIcon();
    ~TfrmBatchIcon() override;

    void FormCreate() override;
    bool AdditionalCheck() const override;

    void SelectCol(int Index);
    QString GetText(int Column, int Row) const;
    void SetText(int Column, int Row, const QString& Text);
    int ColumnCount() const;
    // The chosen formats in grid order.
    TImageFormats Formats() const;

    void grdFormatsClick(int Row, int Column);
    void btnClrClick();
    // 0 Windows icon, 1 Macintosh icon, 2 Windows cursor.
    void Preset(int Which);
    void actAddExecute();
    void actDelExecute();
    void cmbOutputChange();
    void SharpenChange();
    void btnHotSpotClick();
    void ChooseOverlay(QLineEdit* Edit);

    QGroupBox* grpFormats;
    QTableWidget* grdFormats;
    QToolButton* SpeedButton1;
    QMenu* PopupActionBar1;
    QAction* actAdd;
    QAction* actDel;
    QPushButton* btnClr;
    QPushButton* btnWinIco;
    QPushButton* btnMacIco;
    QPushButton* btnCur;
    QPushButton* btnHotSpot;
    QCheckBox* cbSharpen;
    QSlider* barSharpen;
    QGroupBox* grpBack;
    QCheckBox* cbBack;
    QLineEdit* edtBack;
    QPushButton* btnBack;
    QCheckBox* cbFore;
    QLineEdit* edtFore;
    QPushButton* btnFore;

    TSharpenLevel FSharpen = slNone;
    TPoint FHotSpot;
    THotspotUnit FHotSpotUnit = uPixel;
    int SelCol = -1;

protected:
    void OkClicked() override;

private:
    void AppendColumn(const QString& Header);
    void RedrawColumn(int Column);
    std::unique_ptr<TfrmBatchIconSettings> Setting;
};

} // namespace velto
