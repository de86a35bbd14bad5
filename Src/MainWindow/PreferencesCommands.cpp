/*
 * Passes requests for the preferences on to the free function ShowPreferences: the menu command
 * with category "0", the main form's method with its caller's category.
 */
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/CommandForwards.h"
#include "MainWindow/FormMain.h"
#include "MainWindow/FormPreferences.h"

namespace velto {

void ConnectPreferencesCommands(TCommandCatalogue& Catalogue)
{
    Catalogue.Connect(QStringLiteral("actPreferences"), [] { velto::ShowPreferences(QStringLiteral("0")); });
}

void TfrmMain::ShowPreferences(const QString& Category)
{
    // The qualifier is needed: without it the name would find this method, which would call itself
    // without end.
    velto::ShowPreferences(Category);
}

} // namespace velto
