#pragma once

#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace velto::test {

// Starts the real main window over a fresh settings store and data folder.
class MainWindowFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        // The build tree's presets stand for the installation's.
        qputenv("XDG_DATA_DIRS", VELTO_BUILD_SHARE);
        FAppFolder = NewTempFolder();
        TPathUtilities::SetApplicationFolder(FAppFolder);
        QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
        QDir(TPathUtilities::GetDataFolder()).removeRecursively();
        SetDialogService(&FDialogs);
        FUpdateChecks = 0;
    }
    void TearDown() override
    {
        FWindow.reset();
        CloseSettingsStore();
        SetDialogService(nullptr);
        // The program's language folder lies beside the test folders, which share a
        // parent: the language files a test installs there go with it.
        QDir(TPathUtilities::GetLanguagePath()).removeRecursively();
        TPathUtilities::SetApplicationFolder(QString());
    }
    void Start(const QStringList& params = {}, bool run = true)
    {
        ASSERT_TRUE(OpenSettingsStore());
        TStartParams start;
        start.Params = params;
        start.WorkingFolder = FAppFolder;
        FWindow = std::make_unique<TfrmMain>(start);
        FWindow->CreatePanels();
        FSelectLanguage = 0;
        FTip = 0;
        FWindow->Catalogue().Connect("actSelectLanguage", [this] { ++FSelectLanguage; });
        FWindow->Catalogue().Connect("actTip", [this] { ++FTip; });
        FWindow->SetUpdateCheck([this]() -> QObject* {
            ++FUpdateChecks;
            return new QObject;
        });
        if (run) {
            FWindow->FirstActivation();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
    }

    QString FAppFolder;
    TScriptedDialogService FDialogs;
    std::unique_ptr<TfrmMain> FWindow;
    // Runs of the language dialog and the welcome window, which are recorders here.
    int FSelectLanguage = 0;
    int FTip = 0;
    int FUpdateChecks = 0;
};

} // namespace velto::test
