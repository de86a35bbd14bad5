/*
 * Checks how a file name is judged and resolved before it is opened. The fixture lays real files,
 * links and shortcuts into a fresh temporary folder, swaps the global settings for its own and
 * reads what the scripted dialog service recorded. IsFileOK takes the name by reference, so the
 * tests look at three results together: the returned verdict, the rewritten name and the messages
 * shown. Shortcuts add a fourth, the stored link action, because a question may change the
 * setting. The last two tests look at the wording of the shortcut question and of the open error.
 */
#include "Formats/IOManager.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace velto {

namespace {

// Files of every kind a name can lead to, global settings and a scripted dialog service
// for the length of a test.
class IOManagerFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global pointer is kept first, because TearDown has to put it back; otherwise later
        // tests would read settings owned by a destroyed fixture.
        FSavedSetting = Setting;
        Setting = &FSettings;
        FFolder = test::NewTempFolder();
        FIcon = Make("icon.ico", "icon");
        FExe = Make("tool.exe", "MZ");
        ASSERT_TRUE(QDir(FFolder).mkdir("sub"));
    }
    void TearDown() override
    {
        Setting = FSavedSetting;
        // Clears the question function that a test may have installed, so that it cannot answer in
        // the next one.
        TIOManager::SetShowQuestion(nullptr);
    }
    QString Make(const QString& name, const QByteArray& data)
    {
        const QString path = FFolder + '/' + name;
        EXPECT_TRUE(test::WriteAll(path, data));
        return path;
    }
    // Writes a .lnk file from the parts a case needs. It carries no ID list, so the target has to
    // come from the local path or the relative path given here. An empty icon or target is passed
    // on as it is.
    QString Link(const QString& name, const QString& target, const QString& icon, const QString& relative = {})
    {
        test::ShellLinkFixture link;
        link.LocalPath = target;
        link.IconLocation = icon;
        link.RelativePath = relative;
        link.WithIdList = false;
        return Make(name, test::MakeShellLink(link));
    }
    QString Url(const QString& name, const QString& icon)
    {
        QByteArray data = "[InternetShortcut]\r\nURL=https://example.org/\r\n";
        // Without an icon the IconFile line is left out altogether, which differs from a line with
        // an empty value.
        if (!icon.isEmpty())
            data += "IconFile=" + icon.toUtf8() + "\r\n";
        return Make(name, data);
    }
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const TMessageRequest& message : FDialogs.Messages)
            texts << message.Message;
        return texts;
    }
    // The expected text holds the name as the message should show it, so comparing it also checks
    // which form of the path was reported.
    static QString Missing(const QString& name) { return "The file " + name + " does not exist!"; }

    TScriptedDialogService FDialogs;
    TGlobalSetting FSettings;
    TGlobalSetting* FSavedSetting = nullptr;
    QString FFolder;
    QString FIcon;
    QString FExe;
};

} // namespace

TEST_F(IOManagerFiles, OnlyRegularFilesExistAndNamesBecomeAbsoluteAndClean)
{
    // A pipe exists as a directory entry but is not a regular file. Opening one for reading could
    // block, so the check has to turn it down by its kind.
    ASSERT_EQ(mkfifo(QFile::encodeName(FFolder + "/pipe").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(FIcon, FFolder + "/to-icon.ico"));
    ASSERT_TRUE(QFile::link(FFolder + "/sub", FFolder + "/to-sub"));
    // Gives the relative case its starting point: from FFolder/sub, "../sub/./../icon.ico" goes
    // up, into sub, up again and ends at FFolder/icon.ico.
    ASSERT_TRUE(QDir::setCurrent(FFolder + "/sub"));
    struct TCase {
        QString Name;
        bool Ok;
        // The name as IsFileOK must leave it, also when the verdict is false.
        QString Final;
    };
    // A symbolic link to a file passes and keeps its own path instead of its target's, whereas a
    // link to a directory fails just as the directory does. The doubled slash and the dot segments
    // must be gone from the result.
    const TCase cases[] = {
        {FIcon, true, FIcon},
        {"../sub/./../icon.ico", true, FIcon},
        {FFolder + "//icon.ico", true, FIcon},
        {FFolder + "/to-icon.ico", true, FFolder + "/to-icon.ico"},
        {FFolder + "/none.ico", false, FFolder + "/none.ico"},
        {FFolder + "/sub", false, FFolder + "/sub"},
        {FFolder + "/to-sub", false, FFolder + "/to-sub"},
        {FFolder + "/pipe", false, FFolder + "/pipe"},
        {"/dev/null", false, "/dev/null"},
    };
    for (const TCase& c : cases) {
        FDialogs.Messages.clear();
        // A copy is needed because the call rewrites its argument, while c.Name still serves as
        // the label of a failure.
        QString name = c.Name;
        EXPECT_EQ(TIOManager::IsFileOK(name), c.Ok) << c.Name.toStdString();
        EXPECT_EQ(name, c.Final) << c.Name.toStdString();
        EXPECT_EQ(MessageTexts(), c.Ok ? QStringList() : QStringList{Missing(c.Final)}) << c.Name.toStdString();
        if (!c.Ok) {
            EXPECT_EQ(FDialogs.Messages[0].DlgType, TMsgDlgType::mtWarning);
        }
    }
    EXPECT_TRUE(FDialogs.Questions.empty());
}

TEST_F(IOManagerFiles, ShortcutsLeadToTheirTargetOrTheirIcon)
{
    const QString targetOnly = Link("target.lnk", FExe, {});
    const QString both = Link("both.lnk", FExe, FIcon);
    const QString equal = Link("equal.lnk", FIcon, FIcon);
    // The icon path is relative and has to end at FFolder/icon.ico, the folder in which the
    // shortcut itself lies.
    const QString relativeIcon = Link("relative.lnk", FExe, "sub/../icon.ico");
    // Has no local path at all, so only the relative path can lead to tool.exe.
    const QString relativeTarget = Link("reltarget.lnk", {}, {}, "tool.exe");
    // A drive letter path names nothing on this system; the message must quote it unchanged, with
    // its backslashes.
    const QString foreign = Link("foreign.lnk", "C:\\Program Files\\tool.exe", {});
    const QString gone = Link("gone.lnk", FFolder + "/gone.exe", {});
    const QString urlIcon = Url("site.url", FIcon);
    const QString urlPlain = Url("plain.url", {});
    const QString urlForeign = Url("far.url", "\\\\server\\share\\a.ico");

    struct TCase {
        const char* Name;
        QString File;
        TLinkAction Setting;
        std::optional<TQuestionAnswer> Answer; // scripted when the question is expected
        bool Ok;
        QString Final;
        QString Message;
        // The setting after the call, which differs from Setting only where an answer was given as
        // the new default.
        TLinkAction Stored;
    };
    // The third value asks to keep the choice as default, but the second one says that nothing was
    // confirmed. The case using it shows that the refusal wins: the target is opened and laPrompt
    // stays stored.
    const TQuestionAnswer dismissed{0, false, true};
    // A question is due only when the setting is laPrompt and a .lnk offers an icon different from
    // its target. With both equal, with one of them absent, or with a .url, the name is settled
    // without asking. A .url without an icon stays the name itself, and one whose icon cannot be
    // found keeps its own name while the message quotes the icon.
    const TCase cases[] = {
        {"target only", targetOnly, TLinkAction::laPrompt, {}, true, FExe, {}, TLinkAction::laPrompt},
        {"ask, the icon",
         both,
         TLinkAction::laPrompt,
         TQuestionAnswer{1, true, false},
         true,
         FIcon,
         {},
         TLinkAction::laPrompt},
        {"ask, the target",
         both,
         TLinkAction::laPrompt,
         TQuestionAnswer{0, true, false},
         true,
         FExe,
         {},
         TLinkAction::laPrompt},
        {"ask, the icon as default",
         both,
         TLinkAction::laPrompt,
         TQuestionAnswer{1, true, true},
         true,
         FIcon,
         {},
         TLinkAction::laOpenIcon},
        {"dismissed: the target, nothing stored",
         both,
         TLinkAction::laPrompt,
         dismissed,
         true,
         FExe,
         {},
         TLinkAction::laPrompt},
        {"setting icon", both, TLinkAction::laOpenIcon, {}, true, FIcon, {}, TLinkAction::laOpenIcon},
        {"setting target", both, TLinkAction::laOpenLink, {}, true, FExe, {}, TLinkAction::laOpenLink},
        {"icon equal to target", equal, TLinkAction::laPrompt, {}, true, FIcon, {}, TLinkAction::laPrompt},
        {"relative icon", relativeIcon, TLinkAction::laOpenIcon, {}, true, FIcon, {}, TLinkAction::laOpenIcon},
        {"relative target", relativeTarget, TLinkAction::laPrompt, {}, true, FExe, {}, TLinkAction::laPrompt},
        {"drive letter",
         foreign,
         TLinkAction::laPrompt,
         {},
         false,
         {},
         Missing("C:\\Program Files\\tool.exe"),
         TLinkAction::laPrompt},
        {"target gone",
         gone,
         TLinkAction::laPrompt,
         {},
         false,
         FFolder + "/gone.exe",
         Missing(FFolder + "/gone.exe"),
         TLinkAction::laPrompt},
        {"url with icon", urlIcon, TLinkAction::laPrompt, {}, true, FIcon, {}, TLinkAction::laPrompt},
        {"url without icon", urlPlain, TLinkAction::laPrompt, {}, true, urlPlain, {}, TLinkAction::laPrompt},
        {"url with a network icon",
         urlForeign,
         TLinkAction::laPrompt,
         {},
         false,
         urlForeign,
         Missing("\\\\server\\share\\a.ico"),
         TLinkAction::laPrompt},
    };
    for (const TCase& c : cases) {
        FDialogs.Messages.clear();
        FDialogs.Questions.clear();
        // Set anew for each case, because the "as default" case leaves laOpenIcon behind and the
        // next ones expect to start from their own value.
        FSettings.OpenLinkAction = c.Setting;
        if (c.Answer)
            FDialogs.Answer(*c.Answer);
        QString name = c.File;
        EXPECT_EQ(TIOManager::IsFileOK(name), c.Ok) << c.Name;
        // An empty Final means that the resulting name is not checked, as in the drive letter
        // case.
        if (!c.Final.isEmpty()) {
            EXPECT_EQ(name, c.Final) << c.Name;
        }
        EXPECT_EQ(MessageTexts(), c.Message.isEmpty() ? QStringList() : QStringList{c.Message}) << c.Name;
        // Catches a question too many as well as one too few, since answers are scripted only
        // where one is expected.
        EXPECT_EQ(FDialogs.Questions.size(), c.Answer ? 1u : 0u) << c.Name;
        EXPECT_EQ(FSettings.OpenLinkAction.Get(), c.Stored) << c.Name;
    }
}

TEST_F(IOManagerFiles, TheShortcutQuestionNamesItsChoicesAndPictures)
{
    FSettings.OpenLinkAction = TLinkAction::laPrompt;
    // No answer is scripted, and the result is then the target, the same as for a dismissed
    // question.
    EXPECT_EQ(TIOManager::GetOpenLinkOption(), TLinkAction::laOpenLink);
    ASSERT_EQ(FDialogs.Questions.size(), 1u);
    const TQuestionRequest& question = FDialogs.Questions[0];
    EXPECT_EQ(question.Caption, "Open Shortcut");
    EXPECT_EQ(question.Message, "You are about to open a shortcut (*.lnk)!");
    EXPECT_EQ(question.Choices, (QStringList{"Open the target", "Open the icon"}));
    EXPECT_EQ(question.Pictures, (std::vector<int>{0, 1}));
    EXPECT_TRUE(question.DefaultCaption.isEmpty());

    // With no dialog service left, the answer must come from the installed function; its index 1
    // selects the icon, the second choice.
    SetDialogService(nullptr);
    TIOManager::SetShowQuestion([](const TQuestionRequest&) { return TQuestionAnswer{1, true, false}; });
    EXPECT_EQ(TIOManager::GetOpenLinkOption(), TLinkAction::laOpenIcon);
    // Puts the service back, so that the rest of the fixture's life finds the state it began with.
    SetDialogService(&FDialogs);
}

TEST_F(IOManagerFiles, TheOpenErrorNamesTheFileWithoutItsFolder)
{
    // The ampersand and the blanks must reach the message unchanged, and the folder must be cut
    // off.
    TIOManager::OpenErrorMessage(FFolder + "/a & b.png");
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(FDialogs.Messages[0].Message, "Cannot open file a & b.png!");
    EXPECT_EQ(FDialogs.Messages[0].DlgType, TMsgDlgType::mtError);
}

} // namespace velto
