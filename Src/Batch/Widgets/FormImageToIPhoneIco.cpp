/*
 * Adds the iOS case to the shared icon wizard: eight sizes with fixed file names, sorted into
 * three titled groups. The base class builds the controls from the table, and the constructor here
 * arranges them. Only the folder and the overwrite choice are restored and stored here, since the
 * user has no file name to enter.
 */
#include "Batch/Widgets/FormImageToIPhoneIco.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velto {

const std::vector<TWizardRow>& ImageToIPhoneIcoRows()
{
    // Names with "@2x" have twice the size of their plain partner: 144 to 72, 114 to 57, 100 to 50
    // and 58 to 29. The running number from 0 to 7 follows the row order, so a new row means
    // renumbering those after it.
    static const std::vector<TWizardRow> rows = {
        {"cbXP144", "144x144", 144, 144, bc32Bits, 144, 144, 0, "Save144", true, true, "Icon-72@2x.png", "grpiPad", 0,
         0},
        {"cbXP114", "114x114", 114, 114, bc32Bits, 144, 144, 1, "Save114", true, true, "Icon@2x.png", "grpiPhone", 0,
         0},
        {"cbXP100", "100x100", 100, 100, bc32Bits, 100, 100, 2, "Save100", true, true, "Icon-Small-50@2x.png",
         "grpSetting", 0, 0},
        {"cbXP72", "72x72", 72, 72, bc32Bits, 72, 72, 3, "Save72", true, true, "Icon-72.png", "grpiPad", 0, 1},
        {"cbXP58", "58x58", 58, 58, bc32Bits, 100, 100, 4, "Save58", true, true, "Icon-Small@2x.png", "grpSetting", 0,
         1},
        {"cbXP57", "57x57", 57, 57, bc32Bits, 72, 72, 5, "Save57", true, true, "Icon.png", "grpiPhone", 0, 1},
        {"cbXP50", "50x50", 50, 50, bc32Bits, 100, 100, 6, "Save50", true, true, "Icon-Small-50.png", "grpSetting", 0,
         2},
        {"cbXP29", "29x29", 29, 29, bc32Bits, 100, 100, 7, "Save29", true, true, "Icon-Small.png", "grpSetting", 0, 3},
    };
    return rows;
}

// The section name starts with a "T", unlike the name given to the wizard. Changing it would lose
// the options users have already stored.
TfrmImageToIPhoneIcoSetting::TfrmImageToIPhoneIcoSetting()
    : TIconWizardSetting(QStringLiteral("TfrmImageToIPhoneIco"), ImageToIPhoneIcoRows()),
      Path(this, "Path", QDir::homePath())
{
}

TfrmImageToIPhoneIco::TfrmImageToIPhoneIco()
    : TfrmIconFilesWizard(QStringLiteral("frmImageToIPhoneIco"), QStringLiteral("iOS Icon From Image"),
                          ImageToIPhoneIcoRows(),
                          {{"grpiPad", " iPad home screen icons "},
                           {"grpiPhone", " iPhone home screen icons "},
                           {"grpSetting", " Settings and Spotlight search icons "}},
                          QStringLiteral("Folder"), false)
{
    // The two home screen groups share a row, and the stretch after them keeps both at their
    // natural width.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMsg);
    auto* top = new QHBoxLayout;
    top->addWidget(Group("grpiPad"));
    top->addWidget(Group("grpiPhone"));
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(Group("grpSetting"), 0, Qt::AlignLeft);
    layout->addWidget(grpSharpen);
    layout->addWidget(grpOutput);
    layout->addLayout(FButtonRow);
}

TfrmImageToIPhoneIco::~TfrmImageToIPhoneIco()
{
    // This has to happen while the object still is this class, as its overrides are out of reach
    // once the base destructor runs.
    FormDestroy();
}

std::unique_ptr<TIconWizardSetting> TfrmImageToIPhoneIco::CreateSetting()
{
    return std::make_unique<TfrmImageToIPhoneIcoSetting>();
}

void TfrmImageToIPhoneIco::RestoreOptions(TIconWizardSetting& Setting)
{
    // Valid only because CreateSetting above returns this type. Change the two together.
    auto& setting = static_cast<TfrmImageToIPhoneIcoSetting&>(Setting);
    RestoreOutput(setting.Path, setting.Overwrite);
}

void TfrmImageToIPhoneIco::StoreOptions(TIconWizardSetting& Setting)
{
    // Writes back exactly what RestoreOptions reads, so an option added to one belongs in the
    // other too.
    auto& setting = static_cast<TfrmImageToIPhoneIcoSetting&>(Setting);
    setting.Path = edtDir->text();
    setting.Overwrite = cbOverwrite->isChecked();
}

} // namespace velto
