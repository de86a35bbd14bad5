/*
 * Switches the interface language under a running main window and checks which captions change and
 * which stay. The first test writes a language file for the dock panels, points Lang at it and
 * calls OnLanguageChanged itself. The second puts two files into the program's language folder
 * before Start and changes between them with ApplyLanguage, so the manager carries the change to
 * the windows. Lang is shared state outside the fixture, so a file name set by hand has to be
 * taken out again by the test.
 */
#include "MainWindow/MainWindowFixture.h"
#include "Processing/Widgets/EffectManager.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/LanguageManager.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/WindowManager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDockWidget>

namespace velto {
namespace {

using LanguageChangeInTheMainWindow = test::MainWindowFixture;

TEST_F(LanguageChangeInTheMainWindow, TheDockPanelsFollowTheirFormsCaptions)
{
    // The language file is built from the window itself: a section named after the panel's form,
    // with a key form.Caption. mid(3) drops the first three letters, so a form named frmTools
    // would get the caption "TOOLS ü". The ü shows that the UTF-8 file is decoded properly.
    Start();
    QStringList before, forms, text;
    for (const char* panel : TfrmMain::PanelNames()) {
        before.append(FWindow->DockPanel(panel)->windowTitle());
        const QString form = FWindow->PanelForm(panel)->objectName();
        forms.append(form);
        text.append("[" + form + "]\r\n" + form + ".Caption=" + form.mid(3).toUpper() + " ü\r\n");
    }
    // Pins the number of panels, since the loops below run over forms and would pass without a
    // single check if it were empty.
    EXPECT_EQ(forms.size(), 12);
    const QString file = test::NewTempFolder() + "/Fixture.lng";
    ASSERT_TRUE(test::WriteAll(file, text.join(QString()).toUtf8()));
    Lang.SetFileName(file);
    // SetFileName only names the source of the texts; the window is told to take them over in a
    // second step.
    FWindow->OnLanguageChanged();
    for (int i = 0; i < forms.size(); ++i)
        EXPECT_EQ(FWindow->DockPanel(TfrmMain::PanelNames()[size_t(i)])->windowTitle(),
                  forms[i].mid(3).toUpper() + " ü");
    // A language without the captions keeps them.
    const QString other = test::NewTempFolder() + "/Other.lng";
    // This file has a section for the main window but none for the panel forms. The expected
    // captions are therefore those of Fixture.lng, not the ones the program started with.
    ASSERT_TRUE(test::WriteAll(other, "[frmMain]\r\nactOpen.Caption=Ouvrir\r\n"));
    Lang.SetFileName(other);
    FWindow->OnLanguageChanged();
    for (int i = 0; i < forms.size(); ++i)
        EXPECT_EQ(FWindow->DockPanel(TfrmMain::PanelNames()[size_t(i)])->windowTitle(),
                  forms[i].mid(3).toUpper() + " ü");
    // TearDown does not reset Lang, so the temporary file's name is removed here before the next
    // test runs.
    Lang.SetFileName(QString());
}

// A switch through the language manager, as the Languages menu does it: the window
// captions and the last effect's caption are read anew after the forms are translated.
TEST_F(LanguageChangeInTheMainWindow, WindowCaptionsAndTheLastEffectFollowTheLanguage)
{
    QDir().mkpath(TPathUtilities::GetLanguagePath());
    ASSERT_TRUE(test::WriteAll(TPathUtilities::GetLanguagePath() + "/German.lng",
                               "[General]\r\nLanguageName=German\r\n"
                               "[MSG]\r\nmsgUntitled=Unbenannt\r\nmsgLastEffect=Letzter Effekt (%s1)\r\n"
                               "[frmMain]\r\nactLast.Caption=Letzter Effekt (Keiner)\r\n"
                               "actGrayscale.Caption=Graustufen...\r\n"));
    ASSERT_TRUE(
        test::WriteAll(TPathUtilities::GetLanguagePath() + "/English.lng", "[General]\r\nLanguageName=English\r\n"));
    Start();
    ASSERT_NE(LanguageMngr, nullptr);
    // The named window is made first and becomes window 0; the untitled one follows and is the
    // selected one, whose caption the main window shows.
    ASSERT_TRUE(WinMngr->New("/x/named.ico"));
    ASSERT_TRUE(WinMngr->New(QString()));
    TfrmCanvas* untitled = WinMngr->Selected();
    ASSERT_NE(untitled, nullptr);
    const QString english = untitled->windowTitle();
    ASSERT_TRUE(english.startsWith("Untitled-")) << english.toStdString();
    EXPECT_EQ(FWindow->windowTitle(), english + " - Velto");
    QAction* last = FWindow->Action("actLast");
    QAction* grayscale = FWindow->Action("actGrayscale");
    ASSERT_NE(EffectMngr, nullptr);
    // The last effect's caption is composed from the action's text, without its trailing dots:
    // "Graustufen..." later gives "Letzter Effekt (Graustufen)". The "(Keiner)" in German.lng is
    // what would show if the caption were not composed again after the translation.
    EffectMngr->SetAction(grayscale);
    EffectMngr->SetLastActionCaption();
    EXPECT_EQ(last->text(), "Last Effect (Grayscale)");

    LanguageMngr->ApplyLanguage("German.lng");
    // Only the word is exchanged and the rest is kept, so "Untitled-1" becomes "Unbenannt-1".
    const QString german = "Unbenannt" + english.mid(QString("Untitled").size());
    EXPECT_EQ(untitled->windowTitle(), german);
    EXPECT_EQ(FWindow->windowTitle(), german + " - Velto");
    EXPECT_EQ(grayscale->text(), "Graustufen...");
    EXPECT_EQ(last->text(), "Letzter Effekt (Graustufen)");
    // A named window keeps its file's name.
    WinMngr->Select(WinMngr->GetWindow(0));
    EXPECT_EQ(FWindow->windowTitle(), "named.ico - Velto");

    // English.lng holds nothing but its language name, so the English captions expected here have
    // to come from elsewhere than the file, and no German text may be left over.
    LanguageMngr->ApplyLanguage("English.lng");
    EXPECT_EQ(untitled->windowTitle(), english);
    EXPECT_EQ(last->text(), "Last Effect (Grayscale)");
    for (int i = 0; i < WinMngr->GetCount(); ++i)
        WinMngr->GetWindow(i)->SetModified(false);
}

} // namespace
} // namespace velto
