#pragma once

#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace velto::test {

// A fresh settings store and a scripted dialog service for one dialog test.
class DialogFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        FAppFolder = NewTempFolder();
        TPathUtilities::SetApplicationFolder(FAppFolder);
        QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
        ASSERT_TRUE(OpenSettingsStore());
    }
    void TearDown() override
    {
        CloseSettingsStore();
        TPathUtilities::SetApplicationFolder(QString());
    }
    static void Store(const QString& Section, const QString& Key, const QString& Value)
    {
        SettingsStore()->WriteString(Section, Key, Value);
    }
    static QString Stored(const QString& Section, const QString& Key)
    {
        return SettingsStore()->ReadString(Section, Key, QStringLiteral("<none>"));
    }

    QString FAppFolder;
    TScriptedDialogService FDialogs;
};

// Runs Drive on the active modal dialog once the modal run has started.
inline void WhenModal(const std::function<void(QWidget*)>& Drive)
{
    QTimer::singleShot(0, [Drive] { Drive(QApplication::activeModalWidget()); });
}

} // namespace velto::test
