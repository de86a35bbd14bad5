#include "MainWindow/MainWindowFixture.h"
#include "Services/Core/Language.h"
#include "Services/Widgets/BaseForm.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDockWidget>

namespace velto {
namespace {

using LanguageChangeInTheMainWindow = test::MainWindowFixture;

TEST_F(LanguageChangeInTheMainWindow, TheDockPanelsFollowTheirFormsCaptions)
{
    Start();
    QStringList before, forms, text;
    for (const char* panel : TfrmMain::PanelNames()) {
        before.append(FWindow->DockPanel(panel)->windowTitle());
        const QString form = FWindow->PanelForm(panel)->objectName();
        forms.append(form);
        text.append("[" + form + "]\r\n" + form + ".Caption=" + form.mid(3).toUpper() + " ü\r\n");
    }
    EXPECT_EQ(forms.size(), 12);
    const QString file = test::NewTempFolder() + "/Fixture.lng";
    ASSERT_TRUE(test::WriteAll(file, text.join(QString()).toUtf8()));
    Lang.SetFileName(file);
    FWindow->OnLanguageChanged();
    for (int i = 0; i < forms.size(); ++i)
        EXPECT_EQ(FWindow->DockPanel(TfrmMain::PanelNames()[size_t(i)])->windowTitle(),
                  forms[i].mid(3).toUpper() + " ü");
    // A language without the captions keeps them.
    const QString other = test::NewTempFolder() + "/Other.lng";
    ASSERT_TRUE(test::WriteAll(other, "[frmMain]\r\nactOpen.Caption=Ouvrir\r\n"));
    Lang.SetFileName(other);
    FWindow->OnLanguageChanged();
    for (int i = 0; i < forms.size(); ++i)
        EXPECT_EQ(FWindow->DockPanel(TfrmMain::PanelNames()[size_t(i)])->windowTitle(),
                  forms[i].mid(3).toUpper() + " ü");
    Lang.SetFileName(QString());
}

} // namespace
} // namespace velto
