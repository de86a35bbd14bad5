#pragma once

#include "MainWindow/FormDialog.h"
#include "Services/Core/SettingsBase.h"

#include <memory>

class QLineEdit;
class QPushButton;

namespace velto {

class TCommandCatalogue;
class TfrmMain;
class TGDIImage;
class TVTIcon;

// Section "frmIconCustomization": the folder shown last.
class TfrmIconCustomizationSettings : public TSetting {
public:
    TfrmIconCustomizationSettings();
    TSettingProperty<QString> LastFolder;
};

// "Icon Customization": a folder or drive, its present icon, and one pending action:
// a chosen icon (Apply customises) or a removal (Apply removes).
class TfrmIconCustomization : public TfrmDialog {
    Q_OBJECT
public:
    TfrmIconCustomization();
    ~TfrmIconCustomization() override;

    // The folder to show; without one the dialog shows the folder used last.
    void SetFolder(const QString& Folder);
    // The icon of a file: an icon or Macintosh icon file, or one group of a program,
    // library or Macintosh file (chosen in the Extract dialog for Index -1). An icon
    // without frames for anything else; none when the file's type cannot be read.
    std::unique_ptr<TVTIcon> GetIcon(const QString& FileName, int Index);
    // The first frame of Icon in the 32 x 32 picture.
    void PaintIcon(const TVTIcon& Icon);
    void ClearIcon();
    void Apply();

    // Reads the folder's state: its icon, and which buttons apply.
    void edtFolderChange();
    void btnBrowseClick();
    void btnCustomizeClick();
    void btnRemoveClick();

    QLineEdit* edtFolder;
    QPushButton* btnBrowse;
    TGDIImage* imgIcon;
    QPushButton* btnCustomize;
    QPushButton* btnRemove;
    QPushButton* btnApply;

    std::unique_ptr<TVTIcon> Icon;
    bool RemoveCustomization = false;

protected:
    void showEvent(QShowEvent* Event) override;
    // OK applies a pending action first.
    void OkClicked() override;

private:
    std::unique_ptr<TfrmIconCustomizationSettings> Setting;
    bool FFolderGiven = false;
    bool FShown = false;
};

// Tools > Icon Customization... opens the dialog on the folder used last.
void ConnectIconCustomizationCommands(TCommandCatalogue& Catalogue, TfrmMain& Main);

} // namespace velto
