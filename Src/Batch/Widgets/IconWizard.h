#pragma once

#include "MainWindow/FormDialog.h"
#include "Model/CommonTypes.h"
#include "Model/VTIcon.h"
#include "Services/Core/SettingsBase.h"

#include <QFrame>

#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace velto {

class TGDIImage;
class TVTImage;
struct TIconFormat;

// One format box of an icon wizard. A box named "cbXP16" has, when it previews, the
// panel "pnlXP16" holding the image "imgXP16"; the panel is the preview plus a 2-pixel
// frame on each side. Index is the preview frame's position in the preview icon.
struct TWizardRow {
    const char* Box;
    const char* Caption;
    int Width;
    int Height;
    TBitCount Bits;
    int PreviewWidth; // 0: no preview
    int PreviewHeight;
    int Index; // -1: no preview
    const char* Key;
    bool Default;
    bool Recommended;
    const char* Output; // the folder or file an Android or iOS box writes
    const char* Group;  // the area or group box the box stands in
    int GridRow;
    int GridColumn;
    const char* NoteName = nullptr; // a label beside the box
    const char* Note = nullptr;
};

// An area of a wizard's boxes: a group box with its caption, or a plain area without.
struct TWizardGroup {
    const char* Name;
    const char* Caption;
};

// A wizard's options: one Boolean key per box of its table, the sharpening, and what a
// subclass adds.
class TIconWizardSetting : public TSetting {
public:
    TIconWizardSetting(const QString& Section, const std::vector<TWizardRow>& Rows);

    // SharpenValue as stored when it lies in 1..3, else 1.
    int SharpenLevel() const;

    TSettingProperty<bool> Sharpen{this, "Sharpen", false};
    TSettingProperty<int32_t> SharpenValue{this, "SharpenValue", 1};
    // By row of the table.
    std::vector<std::unique_ptr<TSettingProperty<bool>>> Boxes;
};

// A panel of one colour that reports left clicks: the frame around a preview, a colour
// swatch.
class TClickPanel : public QFrame {
    Q_OBJECT
public:
    explicit TClickPanel(QWidget* Parent);
    // The frame's colour.
    void SetColor(const QColor& Color);
    QColor Color() const;
    // A panel has no layout of its own: its size is what it was given.
    QSize sizeHint() const override { return minimumSize(); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool FPressed = false;
};

// The mechanics every icon-from-image wizard shares: from one table of rows it makes
// the format boxes and their preview panels in table order, renders the source into a
// preview icon of one frame per previewed row, colours the panels of ticked boxes,
// enables OK while a box is ticked, sharpens scaled frames on request, and keeps its
// options and place between runs. Closing only hides it: the creator reads the boxes
// after the modal run, then frees it, which stores the options (after Cancel too).
class TfrmIconWizard : public TfrmDialog {
    Q_OBJECT
public:
    // Windows: the previews are reduced with Windows palettes, else Macintosh ones.
    TfrmIconWizard(const QString& Name, const QString& Caption, const std::vector<TWizardRow>& Rows,
                   const std::vector<TWizardGroup>& Groups, bool Windows);
    ~TfrmIconWizard() override;

    void FormCreate() override;

    // The source picture, not owned; it must outlive the dialog's run.
    void SetBmp(const TVTImage* Value);
    TSharpenLevel Sharpen() const { return FSharpen; }
    const TVTIcon* Ico() const { return FIco.get(); }
    // The preview frame of a row, none for a row without preview.
    const TVTImage* PreviewFrame(const TWizardRow& Row) const;

    const std::vector<TWizardRow>& Rows() const { return FRows; }
    QCheckBox* Box(size_t Row) const { return FBoxes[Row]; }
    TClickPanel* Panel(size_t Row) const { return FPanels[Row]; }
    TGDIImage* Image(size_t Row) const { return FImages[Row]; }
    // The box of that name, none for another name.
    QCheckBox* Box(const QString& Name) const;
    // The ticked state of each format of Set, matched by size and depth.
    std::vector<bool> Ticked(const std::vector<TIconFormat>& Set) const;

    void CreatePreview();
    void PreviewToImg();
    void SetImageSelection();
    // Enables OK while any format box is ticked.
    virtual void SetButton();
    void SelectAll();
    void SelectNone();
    // Any format box's click.
    void cbXP16Click();
    // A preview panel's click toggles its box.
    void pnlClick(size_t Row);
    void cbSharpenClick();
    void barSharpenChange();
    // "Recommended": every box, less those the table leaves out of the recommended set.
    void btnRecomendedClick();
    void btnNoneClick();

    QLabel* lblMsg;
    QGroupBox* grpSharpen;
    QCheckBox* cbSharpen;
    QSlider* barSharpen;
    // Only in the wizards that make an icon document.
    QPushButton* btnRecomended = nullptr;
    QPushButton* btnNone = nullptr;

protected:
    // Puts "Recommended" and "None" before OK and Cancel.
    void AddChoiceButtons();
    virtual std::unique_ptr<TIconWizardSetting> CreateSetting() = 0;
    // The options beyond the boxes and the sharpening; Setting is the object
    // CreateSetting made.
    virtual void RestoreOptions(TIconWizardSetting& Setting) { (void)Setting; }
    virtual void StoreOptions(TIconWizardSetting& Setting) { (void)Setting; }
    // The area or group box made for a name of the groups table.
    QWidget* Group(const char* Name) const;
    // The subclass's destructor calls it: the place, then the options are stored.
    void FormDestroy();

    void showEvent(QShowEvent* event) override;

    // OK and Cancel at its end.
    QHBoxLayout* FButtonRow = nullptr;

private:
    void FormShow();

    std::vector<TWizardRow> FRows;
    std::vector<QCheckBox*> FBoxes;
    std::vector<TClickPanel*> FPanels;
    std::vector<TGDIImage*> FImages;
    std::vector<std::pair<QString, QWidget*>> FGroups;
    bool FWindows;
    const TVTImage* FBmp = nullptr;
    TSharpenLevel FSharpen = slNone;
    std::unique_ptr<TVTIcon> FIco;
    std::unique_ptr<TIconWizardSetting> Setting;
    bool FShown = false;
};

// The Android and iOS wizards: their frames are the files written, into the folder of
// the output group; OK needs a ticked size and a folder that exists (and, for Android,
// an icon name that can be a file name).
class TfrmIconFilesWizard : public TfrmIconWizard {
    Q_OBJECT
public:
    TfrmIconFilesWizard(const QString& Name, const QString& Caption, const std::vector<TWizardRow>& Rows,
                        const std::vector<TWizardGroup>& Groups, const QString& FolderCaption, bool WithName);

    void SetButton() override;
    void edtDirChange();
    void edtNameChange();
    // OK's rule, recomputed on every box, panel, folder and name change.
    void RefreshOKEnabling();
    void btnBrowseClick();
    // Whether a text can name the icon file: not empty, ".", ".." or holding "/".
    static bool IsValidName(const QString& Name);
    // The light red of an edit whose text names nothing usable.
    static QColor InvalidColor() { return QColor(255, 100, 100); }
    // Longer stored folders and names are taken for damage and read as their defaults.
    static constexpr int MaxStoredText = 4096;

    QGroupBox* grpOutput;
    QLabel* lblFolder;
    QLineEdit* edtDir;
    QPushButton* btnBrowse;
    QLabel* lblName = nullptr;
    QLineEdit* edtName = nullptr;
    QCheckBox* cbOverwrite;

protected:
    void showEvent(QShowEvent* event) override;
    // The folder and the overwrite box of a settings object, its Path longer than 4,096
    // characters read as the user's home folder.
    void RestoreOutput(const QString& Path, bool Overwrite);

private:
    bool FFixedHeight = false;
};

} // namespace velto
