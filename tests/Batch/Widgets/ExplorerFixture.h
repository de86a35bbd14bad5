#pragma once

#include "Batch/FileRoadExtraction.h"
#include "Batch/Widgets/BatchWindowCommands.h"
#include "Batch/Widgets/FormExplorer.h"
#include "Formats/MultiImageIO.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "Platform/GPBitmap.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/IniFile.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <memory>
#include <set>

namespace velto::test {

// The real main window with the Explorer panel bound as the program binds it, over a
// fresh settings store and data folder.
class ExplorerFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        qputenv("XDG_DATA_DIRS", VELTO_BUILD_SHARE);
        FAppFolder = NewTempFolder();
        TPathUtilities::SetApplicationFolder(FAppFolder);
        QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
        QDir(TPathUtilities::GetDataFolder()).removeRecursively();
        SetDialogService(&FDialogs);
        RegisterDocumentFormats();
        RegisterFileRoadExtraction();
    }
    void TearDown() override
    {
        Stop();
        SetDialogService(nullptr);
        TPathUtilities::SetApplicationFolder(QString());
    }
    // Keys written into the settings file before the program starts.
    void Preset(const QString& Section, const QString& Key, const QString& Value)
    {
        TIniFile file(TPathUtilities::GetConfigFileName());
        file.WriteString(Section, Key, Value);
        ASSERT_TRUE(file.SaveToFile(TPathUtilities::GetConfigFileName()));
    }
    void Start()
    {
        ASSERT_TRUE(OpenSettingsStore());
        TStartParams start;
        start.WorkingFolder = FAppFolder;
        FWindow = std::make_unique<TfrmMain>(start);
        FWindow->Catalogue().Connect("actSelectLanguage", [] {});
        FWindow->Catalogue().Connect("actTip", [] {});
        FWindow->SetUpdateCheck([]() -> QObject* { return new QObject; });
        ConnectBatchWindowCommands(FWindow->Catalogue(), *FWindow);
        FWindow->CreatePanels();
        FWindow->FirstActivation();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Shut-down as the program's: the window goes, then the store is written.
    void Stop()
    {
        if (!FWindow)
            return;
        FWindow->close();
        FWindow.reset();
        CloseSettingsStore();
    }
    TfrmExplorer* Explorer() const { return dynamic_cast<TfrmExplorer*>(FWindow->PanelForm("pnlExplorer")); }
    // Shows the panel through its menu command, as the user does.
    TfrmExplorer* ShowExplorer()
    {
        TfrmExplorer* explorer = Explorer();
        if (explorer && !explorer->isVisible())
            FWindow->Catalogue().Execute("actPanelExplorer");
        if (explorer) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return explorer->isVisible(); }, 5000));
        }
        return explorer;
    }
    // The listed names ("..", folders, files) once Count items are there and the fill ended.
    static std::set<QString> Names(TfrmExplorer& Panel)
    {
        std::set<QString> names;
        for (int i = 0; i < Panel.Files()->GetCount(); ++i)
            if (const auto* item = dynamic_cast<const TGDIListItemExplorer*>(Panel.Files()->GetItem(i)))
                names.insert(item->GetText());
        return names;
    }

    QString FAppFolder;
    TScriptedDialogService FDialogs;
    std::unique_ptr<TfrmMain> FWindow;
};

} // namespace velto::test
