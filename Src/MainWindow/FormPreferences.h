#pragma once

#include "Services/Widgets/BaseForm.h"

#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace velto {

class TColorBox;
class TFormSetting;
class TGDIColor;
class TGDIImage;
class TGDITrackBarEdit;
class TGDIZoomImage;
class TLanguageEnumerator;
class TNumericEdit;
class TRegistryEditor;

// The checkerboard entries of the Transparency page: 0 "Custom", 1 and 6 blank
// separators, 2 to 5 the greys, 7 to 11 the colours.
constexpr int CheckCustom = 0;
constexpr int CheckEntries = 12;
// The colour pair (first, second; ARGB, opaque) of a preset entry; none for "Custom"
// and the separators.
std::optional<std::pair<uint32_t, uint32_t>> CheckerPreset(int Entry);
// The entry a stored index opens on: the index itself when it names "Custom" or a
// preset, else "Extra Light".
int CheckerEntry(int Stored);
// A colour with the alpha of an opacity percentage (rounded to nearest, halves to
// even), and the percentage an alpha shows as.
uint32_t ColorWithOpacity(uint32_t Color, int Opacity);
int OpacityOfColor(uint32_t Color);
// The themes of a folder as the theme list names them: every "*.dll" with the first
// "Dark.dll", then the first "Light.dll", then the first ".dll" taken from its name, each
// name once, in name order.
QStringList ThemeNames(const QString& Folder);

// The Preferences dialog: a category list and one page per category over the
// application-wide options, a few options of the Preview, Explorer and History panels,
// the file associations, portable mode, the theme and the language. Modeless, one at a
// time (frmPreferences). OK (or Enter anywhere) writes every page back, applies what
// must take effect at once and closes; Cancel and the close box change nothing.
class TfrmPreferences : public TfrmBase {
    Q_OBJECT
public:
    static constexpr int CategoryCount = 12;
    static constexpr int CategoryExplorer = 6;
    static constexpr int CategoryHistory = 7;
    static constexpr int CategoryAssociations = 9;

    explicit TfrmPreferences(QWidget* parent = nullptr);
    ~TfrmPreferences() override;

    void FormCreate() override;
    void FormClose(TCloseAction& action) override;

    void LoadFromSettings();
    void SaveToSettings();
    // Shows the page of the selected category and reloads the colour boxes.
    void lbCategoryClick();
    // Selects a category by index (out of range: the first) and shows its page.
    void SelectCategory(int Index);
    void GetThemes();

    // The icon location a file type is associated with: the icon library beside the
    // program and an index; empty for the types that show their own image.
    static QString IconLocation(int ExtensionType);

    QListWidget* lbCategory;
    QStackedWidget* Pages;

    // General
    QWidget* pnlGeneral;
    QCheckBox* cbTips;
    QCheckBox* cbPortable;
    QComboBox* cmbInterpolation;
    QCheckBox* cbPreviewAdjustments;
    QCheckBox* cbAntialias;
    QCheckBox* cbClipbrd;
    QCheckBox* cbSelTrans;
    QCheckBox* cbDragAndDrop;
    // Transparency
    QWidget* pnlTransp;
    QComboBox* cmbSize;
    QComboBox* cmbGrid;
    TColorBox* cbColor1;
    TColorBox* cbColor2;
    TGDIImage* imgPreview;
    // Grid
    QWidget* pnlGrid;
    QComboBox* cmbStyle;
    TColorBox* cbGridColor;
    TGDITrackBarEdit* barGridOpac;
    QCheckBox* cbShowLines;
    TNumericEdit* edtLineSpacing;
    TColorBox* cbLineColor;
    TGDITrackBarEdit* barLineOpac;
    QFrame* Bevel4;
    TGDIZoomImage* imgGridPrev = nullptr;
    // Preview
    QWidget* pnlPreview;
    QRadioButton* rbTransparent;
    QRadioButton* rbSolid;
    TColorBox* cbPrevBKCol;
    QCheckBox* cbShowBox;
    TColorBox* cbViewBoxCol;
    // Actions
    QWidget* pnlActions;
    QComboBox* cmbPalette;
    QComboBox* cmbImport;
    QComboBox* cmbPaste;
    QComboBox* cmbOpen;
    QComboBox* cmbToolbar;
    QComboBox* cmbLink;
    // Options
    QWidget* pnlOptions;
    QCheckBox* cbAdjustAll;
    QCheckBox* cbAlpha;
    QCheckBox* cbCompress;
    QCheckBox* cbDithering;
    QCheckBox* cbExportAlpha;
    QCheckBox* cbOptimPal;
    QRadioButton* rbFit;
    QRadioButton* rbFixed;
    TNumericEdit* edtZoomLevel;
    QCheckBox* cbJpegOptions;
    QCheckBox* cbJpeg2000Options;
    QCheckBox* cbGifOptions;
    QPushButton* btnJpegOptions;
    QPushButton* btnJpeg2000Options;
    QPushButton* btnGifOptions;
    TNumericEdit* edtDPI;
    QPushButton* btnResetDPI;
    // Explorer
    QWidget* pnlExplorer;
    QCheckBox* cbDir;
    QCheckBox* cbImg;
    QCheckBox* cbRes;
    TGDITrackBarEdit* tbThumbSize;
    QCheckBox* cbShowName;
    QRadioButton* rbThumbTransp;
    QRadioButton* rbThumbSolid;
    TColorBox* cbThumbBGCol;
    // History
    QWidget* pnlHistory;
    TNumericEdit* edtHistStep;
    QLineEdit* edtHistPath;
    QPushButton* btnHistPath;
    // Quick Mask
    QWidget* pnlQuickMask;
    QRadioButton* rbMask;
    QRadioButton* rbSel;
    TGDIColor* colQuickMask;
    TGDITrackBarEdit* barMaskOpacity;
    // Associations
    QWidget* pnlAssoc;
    QListWidget* lbAssoc;
    QCheckBox* cbContext;
    QPushButton* btnAll;
    QPushButton* btnNone;
    QPushButton* btnIcons;
    QPushButton* btnCursors;
    // Update
    QWidget* pnlUpdate;
    QCheckBox* cbUpdate;
    // Interface
    QWidget* pnlInterface;
    QComboBox* cmbTheme;
    QLabel* imgTheme;
    QLabel* imgInfo;
    QLabel* lblRestart;
    QListWidget* lstLang;

    QPushButton* btnOK;
    QPushButton* btnCancel;

    // What the "Default..." buttons edited, stored by OK.
    int tmpJpegQuality = 95;
    int tmpJpeg2000Quality = 95;
    bool tmpJpeg2000Lossless = true;
    bool tmpGifRepeat = true;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* AddPage(const char* Name, const QString& Category);
    void CreateGeneralPage();
    void CreateTransparencyPage();
    void CreateGridPage();
    void CreatePreviewPage();
    void CreateActionsPage();
    void CreateOptionsPage();
    void CreateExplorerPage();
    void CreateHistoryPage();
    void CreateQuickMaskPage();
    void CreateAssociationsPage();
    void CreateUpdatePage();
    void CreateInterfacePage();
    TColorBox* NewColorBox(QWidget* Parent, const char* Name);

    void LoadAssociations();
    void SaveAssociations();
    void CheckRows(int First, int Last, bool Checked);
    void FillLanguages();
    void ShowThemePicture();
    void SaveCheckerboard(bool& CheckerChanged);
    void SaveExplorer(bool Force);
    void SaveHistory();

    void CheckerEntryChosen();
    void RedrawChecker();
    void RedrawGrid();
    void EnableControls();
    void AskDefaultOptions(int Kind);
    void BrowseHistoryPath();
    void PickQuickMaskColor();
    void ClickOK();

    std::unique_ptr<TRegistryEditor> RegEditor;
    std::unique_ptr<TLanguageEnumerator> Lng;
    std::unique_ptr<TFormSetting> SizeSetting;
    // The checkerboard entry in effect, and the custom colours kept while a preset shows.
    int FCheckEntry = 2;
    uint32_t FCustomColor1 = 0xFFEFEFEFu;
    uint32_t FCustomColor2 = 0xFFFFFFFFu;
    // The theme entry shown on opening.
    int FThemeShown = 0;
    bool FLoading = false;
};

// The dialog while it exists.
extern QPointer<TfrmPreferences> frmPreferences;

// Opens the dialog on a category (its index as text; anything else the first), or
// brings the open one forward on it.
void ShowPreferences(const QString& Category);

} // namespace velto
