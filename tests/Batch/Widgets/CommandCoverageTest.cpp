#include "Batch/Widgets/BatchWindowCommands.h"
#include "MainWindow/MainWindowFixture.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace velto {

namespace {

class CommandCoverage : public test::MainWindowFixture {};

} // namespace

// Every command of the menus and tool bars runs something once the program's windows
// have bound theirs.
TEST_F(CommandCoverage, EveryCommandIsBound)
{
    Start();
    ConnectBatchWindowCommands(FWindow->Catalogue(), *FWindow);
    QStringList unbound;
    for (const TCommandRow& row : TCommandCatalogue::Rows())
        if (!FWindow->Catalogue().IsConnected(QString::fromLatin1(row.Name)))
            unbound << QString::fromLatin1(row.Name);
    EXPECT_TRUE(unbound.isEmpty()) << unbound.join(' ').toStdString();
}

} // namespace velto
