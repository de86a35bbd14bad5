/*
 * Connects the shortcut dialog's command and the workspace manager's loading and saving of
 * shortcut files. Both file handlers apply TShortcutIO to the forms that ShortcutForms collects at
 * the time of the call, and they share a list of files that failed to load. The dialog gets its
 * sources from the same collection, with the menu bar in place of the main form.
 */
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/CommandForwards.h"
#include "MainWindow/FormMain.h"
#include "MainWindow/MainMenus.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/FormShortcuts.h"
#include "Services/Widgets/ShortcutIO.h"
#include "Tools/FormTools.h"
#include "Workspace/WorkspaceManager.h"

#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace velto {

namespace {

// Makes the path absolute, so that a relative and an absolute spelling of one file match in the
// refused list.
QString Canonical(const QString& FileName)
{
    return QFileInfo(FileName).absoluteFilePath();
}

} // namespace

// The main form comes first, which ShortcutSources relies on; panels without a form are skipped.
std::vector<QWidget*> ShortcutForms(const TfrmMain& Main)
{
    std::vector<QWidget*> forms = {Main.Form()};
    for (const char* panel : TfrmMain::PanelNames())
        if (QWidget* form = Main.PanelForm(QString::fromLatin1(panel)))
            forms.push_back(form);
    return forms;
}

TShortcutSources ShortcutSources(const TfrmMain& Main)
{
    std::vector<QWidget*> forms = ShortcutForms(Main);
    forms.erase(forms.begin());
    return {Main.Menus().MenuBar, std::move(forms), frmTools};
}

void ConnectShortcutCommands(TCommandCatalogue& Catalogue, TfrmMain& Main)
{
    Catalogue.Connect("actShortcuts", [&Main] {
        // The sources are gathered only when the form is made; later runs reuse the form while
        // frmShortcuts is set.
        if (!frmShortcuts)
            frmShortcuts = CreateForm<TfrmShortcuts>(Main.Form(), ShortcutSources(Main));
        frmShortcuts->exec();
    });
    TWorkspaceMngr* workspaces = Main.WorkspaceManager();
    if (!workspaces)
        return;
    // A shortcut file refused in this run is reported once and never written over, so
    // that nothing of it is lost.
    auto refused = std::make_shared<QStringList>();
    workspaces->OnLoadShortcuts = [&Main, refused](const QString& FileName) {
        const QString file = Canonical(FileName);
        if (TShortcutIO(FileName, ShortcutForms(Main)).Load()) {
            // A later successful load lifts the refusal, so the file can be saved again and a new
            // failure is reported again.
            refused->removeAll(file);
            return;
        }
        if (refused->contains(file))
            return;
        refused->append(file);
        // Reported once the window shows.
        QTimer::singleShot(0, Main.Form(), [name = QFileInfo(FileName).fileName()] {
            ShowMessageDlg(ReplacePlaceholder(Lang.ReadMessage("CannotOpenFile", "Cannot open file %s!"), "%s", name),
                           TMsgDlgType::mtError, TMsgDlgButtons(TMsgDlgBtn::mbOK));
        });
    };
    workspaces->OnSaveShortcuts = [&Main, refused](const QString& FileName) {
        // Returning false tells the caller that nothing was written.
        if (refused->contains(Canonical(FileName)))
            return false;
        return TShortcutIO(FileName, ShortcutForms(Main)).Save();
    };
}

} // namespace velto
