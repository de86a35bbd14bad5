/*
 * Connects the commands for the update, tips, about and language windows, each kept in a global
 * pointer and made on first use. The update window is also handed to the main form's update check,
 * which shares the same global.
 */
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/CommandForwards.h"
#include "MainWindow/FormMain.h"
#include "MainWindow/FormTips.h"
#include "Services/Widgets/FormAbout.h"
#include "Services/Widgets/FormLanguage.h"
#include "Services/Widgets/FormUpdate.h"

namespace velto {

namespace {

// A window made once: shown again while it exists.
template <class TForm, class TMake> void ShowOnce(TForm*& Global, TMake Make)
{
    // Nothing here notices a destroyed form, so whatever destroys it must also reset Global to
    // null.
    if (!Global) {
        std::unique_ptr<TForm> made(Make());
        Global = made.release();
    }
    Global->show();
    Global->raise();
    Global->activateWindow();
}

} // namespace

void ConnectStartupWindowCommands(TCommandCatalogue& Catalogue, TfrmMain& Main)
{
    Catalogue.Connect(QStringLiteral("actUpdate"),
                      [&Main] { ShowOnce(frmUpdate, [&Main] { return CreateForm<TfrmUpdate>(&Main); }); });
    Catalogue.Connect(QStringLiteral("actTip"),
                      [&Main] { ShowOnce(frmTips, [&Main] { return CreateForm<TfrmTips>(Main); }); });
    Catalogue.Connect(QStringLiteral("actAbout"),
                      [&Main] { ShowOnce(frmAbout, [&Main] { return CreateForm<TfrmAbout>(&Main); }); });
    Catalogue.Connect(QStringLiteral("actDownloadLanguage"),
                      [&Main] { ShowOnce(frmLangauge, [&Main] { return CreateForm<TfrmLangauge>(&Main); }); });
    // The start's check has no owner and stays hidden unless it finds news.
    Main.SetUpdateCheck([]() -> QObject* {
        // Whichever comes first, this check or actUpdate, makes the form and the other reuses it.
        // If the check is first, the form stays without an owner even when the command shows it
        // later.
        if (!frmUpdate)
            frmUpdate = CreateForm<TfrmUpdate>(nullptr);
        return frmUpdate;
    });
}

} // namespace velto
