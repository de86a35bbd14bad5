/*
 * Adds the Android case to the shared icon wizard: a table of six densities, the options kept
 * between runs and the arrangement of the groups. The base class builds the controls, and the
 * constructor here only places them. RestoreOptions and StoreOptions are a pair and must cover the
 * same options, name, path and overwrite.
 */
#include "Batch/Widgets/FormImageToAndroidIco.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velto {

// The table is built on the first call and lives until the program ends, so the wizard and its
// settings can both refer to the same rows.
const std::vector<TWizardRow>& ImageToAndroidIcoRows()
{
    // The group name in a row must be one of those passed to the base constructor. The two largest
    // sizes go to areaLarge, the other four to areaSmall.
    static const std::vector<TWizardRow> rows = {
        {"cbXP192", "192x192 (xxxhdpi)", 192, 192, bc32Bits, 202, 202, 0, "SaveXXXHDPI", true, true, "drawable-xxxhdpi",
         "areaLarge", 0, 0},
        {"cbXP144", "144x144 (xxhdpi)", 144, 144, bc32Bits, 202, 202, 1, "SaveXXHDPI", true, true, "drawable-xxhdpi",
         "areaLarge", 0, 1},
        {"cbXP96", "96x96 (xhdpi)", 96, 96, bc32Bits, 96, 96, 2, "SaveXHDPI", true, true, "drawable-xhdpi", "areaSmall",
         0, 0},
        {"cbXP72", "72x72 (hdpi)", 72, 72, bc32Bits, 96, 96, 3, "SaveHDPI", true, true, "drawable-hdpi", "areaSmall", 0,
         1},
        {"cbXP48", "48x48 (mdpi)", 48, 48, bc32Bits, 96, 96, 4, "SaveMDPI", true, true, "drawable-mdpi", "areaSmall", 0,
         2},
        {"cbXP36", "36x36 (ldpi)", 36, 36, bc32Bits, 96, 96, 5, "SaveLDPI", true, true, "drawable-ldpi", "areaSmall", 0,
         3},
    };
    return rows;
}

TfrmImageToAndroidIcoSetting::TfrmImageToAndroidIcoSetting()
    : TIconWizardSetting(QStringLiteral("frmImageToAndroidIco"), ImageToAndroidIcoRows()),
      Path(this, "Path", QDir::homePath())
{
}

TfrmImageToAndroidIco::TfrmImageToAndroidIco()
    : TfrmIconFilesWizard(QStringLiteral("frmImageToAndroidIco"), QStringLiteral("Android Icon From Image"),
                          ImageToAndroidIcoRows(), {{"areaLarge", nullptr}, {"areaSmall", nullptr}},
                          QStringLiteral("res Folder"), true)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMsg);
    layout->addWidget(Group("areaLarge"), 0, Qt::AlignLeft);
    layout->addWidget(Group("areaSmall"), 0, Qt::AlignLeft);
    layout->addWidget(grpSharpen);
    layout->addWidget(grpOutput);
    layout->addLayout(FButtonRow);
}

TfrmImageToAndroidIco::~TfrmImageToAndroidIco()
{
    // Called here because virtual calls from a base destructor would no longer reach this class's
    // overrides.
    FormDestroy();
}

std::unique_ptr<TIconWizardSetting> TfrmImageToAndroidIco::CreateSetting()
{
    return std::make_unique<TfrmImageToAndroidIcoSetting>();
}

void TfrmImageToAndroidIco::RestoreOptions(TIconWizardSetting& Setting)
{
    // The cast is unchecked and relies on CreateSetting having made this very type.
    auto& setting = static_cast<TfrmImageToAndroidIcoSetting&>(Setting);
    const QString name = setting.Name;
    // A stored name that is too long is replaced by the default "ic_launcher", not cut short.
    edtName->setText(name.size() > MaxStoredText ? setting.Name.Default() : name);
    edtNameChange();
    RestoreOutput(setting.Path, setting.Overwrite);
}

void TfrmImageToAndroidIco::StoreOptions(TIconWizardSetting& Setting)
{
    auto& setting = static_cast<TfrmImageToAndroidIcoSetting&>(Setting);
    setting.Name = edtName->text();
    setting.Path = edtDir->text();
    setting.Overwrite = cbOverwrite->isChecked();
}

} // namespace velto
