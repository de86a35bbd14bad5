/*
 * Connects the icon wizards and the Import dialog to the file road, and the four conversion
 * commands to the selected document. A command calls a conversion on IOMngr, and the file road can
 * ask the registered TWizardDialogs for the user's choice. That object runs a form modally and
 * returns plain data, or nothing after Cancel. IOMngr must exist when ConnectWizardCommands runs,
 * or the dialogs are not installed, whereas the commands look it up afresh each time they run.
 */
#include "Batch/Widgets/WizardCommands.h"

#include "Batch/Widgets/FormImageToAndroidIco.h"
#include "Batch/Widgets/FormImageToIPhoneIco.h"
#include "Batch/Widgets/FormImageToIco.h"
#include "Batch/Widgets/FormImageToMacIco.h"
#include "Batch/Widgets/FormImport.h"
#include "Formats/IOManager.h"
#include "Formats/IconWizardSeam.h"
#include "Formats/ImportDialogSeam.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <QCheckBox>
#include <QLineEdit>

namespace velto {

namespace {

// Runs a wizard modally on the source; its choice after OK, none after Cancel. The
// dialog is freed before the choice is used, which stores its options.
template <class TForm, class TChoice>
std::optional<TChoice> RunWizard(const TVTImage& Source, const std::function<TChoice(TForm&)>& Read)
{
    std::unique_ptr<TForm> form(CreateForm<TForm>());
    form->SetBmp(&Source);
    std::optional<TChoice> choice;
    if (form->ShowModal() == mrOk)
        choice = Read(*form);
    return choice;
}

// Builds Ticked in the order of Set, one entry for each pair, whatever order the form shows its
// rows in. A row matches only when both output name and width agree, so one name may occur at
// several sizes. A pair without a row on the form stays unticked.
TIconFilesChoice FilesChoice(const TfrmIconFilesWizard& Form, const std::vector<std::pair<QString, int>>& Set)
{
    TIconFilesChoice choice;
    for (const auto& [output, side] : Set) {
        bool ticked = false;
        for (size_t i = 0; i < Form.Rows().size(); ++i)
            if (QString::fromLatin1(Form.Rows()[i].Output) == output && Form.Rows()[i].Width == side)
                ticked = Form.Box(i)->isChecked();
        choice.Ticked.push_back(ticked);
    }
    choice.Sharpen = Form.Sharpen();
    choice.Folder = Form.edtDir->text();
    // The name field is optional on these forms, and without one Name keeps its default.
    if (Form.edtName)
        choice.Name = Form.edtName->text();
    choice.Overwrite = Form.cbOverwrite->isChecked();
    return choice;
}

// The wizards and the Import dialog as the file road asks for them, owned by the main
// window.
class TWizardDialogs : public QObject, public IIconWizards, public IImportDialog {
public:
    explicit TWizardDialogs(QObject* Owner) : QObject(Owner)
    {
        // Without a manager nothing is registered and FRoad stays null. FRoad records which
        // manager received the pointers, for the destructor to compare.
        if (IOMngr) {
            FRoad = IOMngr;
            IOMngr->SetIconWizards(this);
            IOMngr->SetImportDialog(this);
        }
    }
    ~TWizardDialogs() override
    {
        // Only the manager that was given this object is touched. If IOMngr is gone or has been
        // replaced since, there is nothing here to withdraw.
        if (!IOMngr || IOMngr != FRoad)
            return;
        // Each slot is cleared only while it still points here, so dialogs installed later by
        // someone else stay in place.
        if (IOMngr->IconWizards() == this)
            IOMngr->SetIconWizards(nullptr);
        if (IOMngr->ImportDialog() == this)
            IOMngr->SetImportDialog(nullptr);
    }

    std::optional<TImportChoice> Show(const TGPBitmap& Picture) override
    {
        std::unique_ptr<TfrmImport> form(CreateForm<TfrmImport>());
        form->SetBitmap(&Picture);
        std::optional<TImportChoice> choice;
        if (form->ShowModal() == mrOk)
            choice = form->Choice();
        return choice;
    }

    std::optional<TIconSetChoice> WindowsIcon(const TVTImage& Source) override
    {
        // Passing WindowsIconSet to Ticked ties the ticks to the file road's own list of sizes.
        // MacIcon does the same with its set.
        return RunWizard<TfrmImageToIco, TIconSetChoice>(Source, [](TfrmImageToIco& Form) {
            return TIconSetChoice{Form.Ticked(TIOManager::WindowsIconSet()), Form.Sharpen()};
        });
    }
    std::optional<TIconSetChoice> MacIcon(const TVTImage& Source) override
    {
        return RunWizard<TfrmImageToMacIco, TIconSetChoice>(Source, [](TfrmImageToMacIco& Form) {
            return TIconSetChoice{Form.Ticked(TIOManager::MacIconSet()), Form.Sharpen()};
        });
    }
    std::optional<TIconFilesChoice> AndroidIcon(const TVTImage& Source) override
    {
        return RunWizard<TfrmImageToAndroidIco, TIconFilesChoice>(
            Source, [](TfrmImageToAndroidIco& Form) { return FilesChoice(Form, TIOManager::AndroidIconSet()); });
    }
    std::optional<TIconFilesChoice> IPhoneIcon(const TVTImage& Source) override
    {
        return RunWizard<TfrmImageToIPhoneIco, TIconFilesChoice>(
            Source, [](TfrmImageToIPhoneIco& Form) { return FilesChoice(Form, TIOManager::IPhoneIconSet()); });
    }

private:
    TIOManager* FRoad = nullptr;
};

} // namespace

void ConnectWizardCommands(TCommandCatalogue& Catalogue, TfrmMain& Main)
{
    // The main window, as QObject parent, deletes this object, and its destructor then unregisters
    // it.
    new TWizardDialogs(&Main);
    static const std::pair<const char*, bool (TIOManager::*)(const TVTMultiImage&)> conversions[] = {
        {"actCreateWinIco", &TIOManager::ImageToIco},
        {"actCreateMacIco", &TIOManager::ImageToMacIco},
        {"actCreateAndroidIco", &TIOManager::ImageToAndroidIco},
        {"actCreateiPhoneIco", &TIOManager::ImageToiPhoneIco}};
    // The init-capture copies the member pointer into the handler, which outlives the loop
    // variable.
    for (const auto& [name, convert] : conversions)
        Catalogue.Connect(QString::fromLatin1(name), [convert = convert] {
            // The window or its image may be missing when the command is run, so the whole chain
            // is tested here and the command then does nothing.
            if (!IOMngr || !WinMngr || !WinMngr->Selected() || !WinMngr->Selected()->GetImage())
                return;
            (IOMngr->*convert)(*WinMngr->Selected()->GetImage());
        });
}

} // namespace velto
