/*
 * Runs language downloads end to end against a loopback server: the page in the window, the
 * language file and its flag, the question whether to switch, and links that lead elsewhere. The
 * base address points at that server, whose log shows what was requested and in which order.
 * Dialogs are answered from a script and outside addresses are recorded instead of opened.
 * Settings, language, manager, opener and folders are global, so SetUp swaps them and TearDown
 * puts them back or clears them. Some tests click links in the window, others call the manager
 * directly.
 */
#include "Services/Widgets/FormLanguage.h"

#include "Services/Core/DialogService.h"
#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/LanguageManager.h"
#include "Services/Widgets/WebBrowser.h"
#include "Support/LoopbackServer.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

namespace velto {

namespace {

// A small but complete language file. The name also goes into msgUntitled, so "German" gives
// "German-Untitled" and a test can tell from one message which language is active.
QByteArray LanguageFile(const QByteArray& Name, const QByteArray& Version)
{
    return "[General]\r\nLanguageName=" + Name + "\r\nLocalizedLanguageName=" + Name + "\r\nVersion=" + Version +
           "\r\n[MSG]\r\nmsgUntitled=" + Name + "-Untitled\r\n";
}

QByteArray Jpeg(int Width, int Height)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before saving.
    image.fill(QColor(20, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

const char* DownloadError = "Error downloading language file!";
const char* NoUpdate = "You already have the latest version of the language file.";

// A program folder with its read-only languages and error page, the user's language
// folder, the program's settings and a loopback server as the maker's site.
class FormLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FRoot = test::NewTempFolder();
        QDir().mkpath(FRoot + "/bin/Languages");
        QDir().mkpath(FRoot + "/bin/Html");
        ASSERT_TRUE(test::WriteAll(FRoot + "/bin/Html/Error.html", "<p>The page cannot be shown</p>"));
        TPathUtilities::SetApplicationFolder(FRoot + "/bin");
        FUser = TPathUtilities::GetUserLanguagePath();
        // A file left from an earlier run would count as an installed language and change the
        // version checks, so the folder starts empty.
        QDir(FUser).removeRecursively();
        QDir().mkpath(FUser);
        FSavedSetting = Setting;
        // Setting, and LanguageMngr below, point at members of this fixture; TearDown has to reset
        // both before those members go.
        Setting = &FSettings;
        FSavedLanguage = Lang.FileName();
        LanguageMngr = &FManager;
        FOriginal = TWebUtilities::GetBaseAddress();
        TWebUtilities::SetBaseAddress(FServer.Base());
        TWebUtilities::SetUrlOpener([this](const QUrl& url) {
            FOpened << url;
            return true;
        });
    }
    void TearDown() override
    {
        // The window goes first, while the manager, settings and server still exist. Tests without
        // a window rely on the pointer being null, also after an earlier test has deleted its own.
        delete frmLangauge;
        LanguageMngr = nullptr;
        TWebUtilities::SetUrlOpener({});
        TWebUtilities::SetBaseAddress(FOriginal);
        Lang.SetFileName(FSavedLanguage);
        Setting = FSavedSetting;
        QDir(FUser).removeRecursively();
        TPathUtilities::SetApplicationFolder(QString());
    }
    QString Url(const QString& Path) const { return FServer.Base().resolved(QUrl(Path)).toString(); }
    // Hidden files are included, so a temporary file left behind by a download would show up.
    // Sorting by name lets tests compare whole lists.
    QStringList UserFiles() const
    {
        return QDir(FUser).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Empty when no dialog was shown, because back() on an empty list is undefined.
    QString LastMessage() const { return FDialogs.Messages.empty() ? QString() : FDialogs.Messages.back().Message; }

    // Opens the download window on a page and waits until it shows.
    TfrmLangauge* Open()
    {
        frmLangauge = CreateForm<TfrmLangauge>();
        frmLangauge->show();
        // Showing the window starts the first page load by itself, so it is enough to wait for it
        // here.
        WaitIdle();
        return frmLangauge;
    }
    // Waits while the browser is busy, for ten seconds at most, so a load that never ends fails
    // the checks that follow instead of hanging the run. The last short wait handles events still
    // queued when loading ended.
    void WaitIdle()
    {
        QElapsedTimer clock;
        clock.start();
        while (frmLangauge->WebBrowser1->Busy() && clock.elapsed() < 10000)
            QTest::qWait(10);
        QTest::qWait(1);
    }
    // Clicks the link whose address is Href in the page shown.
    void ClickLink(const QString& Href)
    {
        TWebBrowser* browser = frmLangauge->WebBrowser1;
        for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // The address is compared as written in the page, so a relative link is looked up
                // as "German.lng", not by its full address.
                if (fragment.charFormat().anchorHref() != Href)
                    continue;
                QTextCursor cursor(browser->document());
                // The middle of the fragment is used because a position at its edge could hit the
                // neighbouring text.
                cursor.setPosition(fragment.position() + fragment.length() / 2);
                QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(cursor).center());
                return;
            }
        // Reports the failure but lets the test go on.
        ADD_FAILURE() << "no link " << Href.toStdString();
    }

    test::TLoopbackServer FServer;
    TScriptedDialogService FDialogs;
    TLanguageManager FManager;
    TGlobalSetting FSettings;
    TGlobalSetting* FSavedSetting = nullptr;
    QString FSavedLanguage;
    QString FRoot;
    QString FUser;
    QUrl FOriginal;
    QList<QUrl> FOpened;
};

} // namespace

TEST_F(FormLanguageTest, ALinkedLanguageIsKeptAndTheUserIsAskedToSwitch)
{
    FServer.SetRoute("/languages/index.html", 200,
                     "<html><body><p><a href=\"German.lng\">Deutsch</a></p></body></html>");
    FServer.SetRoute("/languages/German.lng", 200, LanguageFile("German", "1.0"));
    FServer.SetRoute("/languages/German.jpg", 200, Jpeg(20, 14));
    TfrmLangauge* window = Open();
    EXPECT_EQ(window->windowTitle(), "Download Languages");
    EXPECT_EQ(window->minimumSize(), QSize(400, 200));
    // Queued before the click, because the question comes up while the click is being handled.
    FDialogs.PressButton(TMsgDlgBtn::mbYes);
    // No wait follows: the download has finished when the click returns, and the next line already
    // reads the file.
    ClickLink("German.lng");
    EXPECT_EQ(test::ReadAll(FUser + "/German.lng"), LanguageFile("German", "1.0"));
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(LastMessage(), "Download successful. Change language to German ?");
    // The setting holds the bare file name, not a path.
    EXPECT_EQ(FSettings.LanguageFile.Get(), "German.lng");
    EXPECT_EQ(Lang.ReadMessage("msgUntitled", "Untitled"), "German-Untitled");
    // The flag was asked in the language file's folder and kept beside it.
    EXPECT_EQ(FServer.Log(), (QStringList{"/languages/index.html", "/languages/German.lng", "/languages/German.jpg"}));
    EXPECT_EQ(UserFiles(), (QStringList{"German.jpg", "German.lng"}));
    // The page did not navigate away.
    EXPECT_EQ(window->WebBrowser1->LocationURL(), QUrl(Url("languages/index.html")));

    // The same version again: the installed file stays byte for byte.
    FDialogs.Messages.clear();
    // Called on the manager directly; with version 1.0 on both sides there is no question to
    // switch, only the notice.
    FManager.DownloadLanguage(Url("languages/German.lng"));
    ASSERT_EQ(FDialogs.Messages.size(), 1u);
    EXPECT_EQ(LastMessage(), NoUpdate);
    EXPECT_EQ(test::ReadAll(FUser + "/German.lng"), LanguageFile("German", "1.0"));
    EXPECT_EQ(UserFiles(), (QStringList{"German.jpg", "German.lng"}));
}

TEST_F(FormLanguageTest, OnlyANewerVersionReplacesTheInstalledOne)
{
    struct Case {
        const char* Installed;
        const char* Downloaded;
        bool Replaces;
    };
    // Text that is no version ranks below a number: "abc" does not replace 1.5, but 1.0 replaces
    // "abc". 2 gives way to 10 because versions compare as numbers; as text "10" would come before
    // "2".
    const Case cases[] = {
        {"1.5", "1.6", true}, {"1.5", "abc", false}, {"1.6", "1.5", false}, {"abc", "1.0", true}, {"2", "10", true},
    };
    for (const Case& c : cases) {
        FDialogs.Messages.clear();
        ASSERT_TRUE(test::WriteAll(FUser + "/Hungarian.lng", LanguageFile("Hungarian", c.Installed)));
        FServer.SetRoute("/languages/Hungarian.lng", 200, LanguageFile("Hungarian", c.Downloaded));
        FDialogs.PressButton(TMsgDlgBtn::mbNo);
        // True means that the file was replaced, even though the user then declines to switch and
        // the setting stays at English.lng.
        EXPECT_EQ(FManager.DownloadLanguage(Url("languages/Hungarian.lng")), c.Replaces) << c.Downloaded;
        EXPECT_EQ(test::ReadAll(FUser + "/Hungarian.lng"),
                  LanguageFile("Hungarian", c.Replaces ? c.Downloaded : c.Installed))
            << c.Downloaded;
        EXPECT_EQ(LastMessage(), c.Replaces ? "Download successful. Change language to Hungarian ?" : NoUpdate)
            << c.Downloaded;
        // No flag was set up on the server, so only the language file is kept; the download
        // succeeds without one.
        EXPECT_EQ(UserFiles(), QStringList{"Hungarian.lng"}) << c.Downloaded;
        EXPECT_EQ(FSettings.LanguageFile.Get(), "English.lng") << c.Downloaded;
    }
    // A newer download of a read-only language goes to the user's folder; the shipped
    // file is never touched.
    QDir(FUser).removeRecursively();
    // The user's folder is gone at this point, so the version is compared with the shipped file,
    // and the download has to create the folder again.
    ASSERT_TRUE(test::WriteAll(FRoot + "/bin/Languages/Hungarian.lng", LanguageFile("Hungarian", "1.0")));
    FServer.SetRoute("/languages/Hungarian.lng", 200, LanguageFile("Hungarian", "1.1"));
    EXPECT_TRUE(FManager.DownloadLanguage(Url("languages/Hungarian.lng")));
    EXPECT_EQ(test::ReadAll(FUser + "/Hungarian.lng"), LanguageFile("Hungarian", "1.1"));
    EXPECT_EQ(test::ReadAll(FRoot + "/bin/Languages/Hungarian.lng"), LanguageFile("Hungarian", "1.0"));
}

TEST_F(FormLanguageTest, AFailedDownloadKeepsTheInstalledFileAndLeavesNothing)
{
    ASSERT_TRUE(test::WriteAll(FUser + "/German.lng", LanguageFile("German", "1.0")));
    struct Case {
        const char* Name;
        test::TLoopbackServer::TRoute Route;
    };
    // Version 9.0 is above the installed 1.0, so wherever this body is sent, the version cannot be
    // the reason for the refusal.
    const QByteArray newer = LanguageFile("German", "9.0");
    // The truncated case is given a length 100 above that of its body. The binary case passes its
    // length of 25 explicitly, because the text contains zero bytes and would otherwise end at the
    // first one.
    const Case cases[] = {
        {"404", {404, newer}},
        {"500", {500, newer}},
        {"truncated", {200, newer, "text/plain", newer.size() + 100}},
        {"5 MiB", {200, newer + QByteArray(5 * 1024 * 1024, ';')}},
        {"no LanguageName", {200, "[General]\r\nVersion=9.0\r\n"}},
        {"binary", {200, QByteArray("\x00\xff\x10[General]\x00LanguageName", 25)}},
    };
    for (const Case& c : cases) {
        FDialogs.Messages.clear();
        FServer.SetRoute("/languages/German.lng", c.Route);
        EXPECT_FALSE(FManager.DownloadLanguage(Url("languages/German.lng"))) << c.Name;
        // One message only: the error is not followed by a question to switch.
        ASSERT_EQ(FDialogs.Messages.size(), 1u) << c.Name;
        EXPECT_EQ(LastMessage(), DownloadError) << c.Name;
        EXPECT_EQ(FDialogs.Messages.back().DlgType, TMsgDlgType::mtError) << c.Name;
        EXPECT_EQ(test::ReadAll(FUser + "/German.lng"), LanguageFile("German", "1.0")) << c.Name;
        EXPECT_EQ(UserFiles(), QStringList{"German.lng"}) << c.Name;
    }
}

TEST_F(FormLanguageTest, NamesThatAreNotPlainAreRefusedUnasked)
{
    // 196 letters and the four of ".lng" make 200 characters, which is refused; the name of 64
    // further down is accepted.
    const QString long200 = QString(196, 'a') + ".lng";
    // The names hide their special signs behind percent codes: %2F is a slash, %5C a backslash,
    // %2E a dot and %00 a zero character. The check therefore has to look at the decoded name.
    for (const QString& name : {QString("..%2Fx.lng"), QString("a%5Cb.lng"), QString(".lng"), QString("%2E.lng"),
                                long200, QString("x.lng%00"), QString("page.html%2F.lng")}) {
        FDialogs.Messages.clear();
        FServer.ClearLog();
        EXPECT_FALSE(FManager.DownloadLanguage(Url("languages/") + name)) << name.toStdString();
        EXPECT_EQ(LastMessage(), DownloadError) << name.toStdString();
        // An empty log shows that the name is judged before a request is sent.
        EXPECT_TRUE(FServer.Log().isEmpty()) << name.toStdString();
    }
    // Decoding must not go too far the other way: a space and brackets are allowed in a name.
    EXPECT_EQ(TLanguageManager::DownloadName(QUrl("http://h/languages/Deutsch%20(CH).lng")), "Deutsch (CH).lng");
    EXPECT_EQ(TLanguageManager::DownloadName(QUrl("http://h/a/" + QString(60, 'b') + ".lng")),
              QString(60, 'b') + ".lng");
    EXPECT_TRUE(UserFiles().isEmpty());
    // These are the files that would appear if the slash in "../x.lng" or the backslash in
    // "a\b.lng" were followed as a path.
    EXPECT_TRUE(QDir(FRoot).entryList({"x.lng", "b.lng"}, QDir::Files).isEmpty());
}

TEST_F(FormLanguageTest, OnlyASmallJpegIsKeptAsTheFlag)
{
    struct Case {
        const char* Name;
        QByteArray Body;
        bool Kept;
    };
    // The flag is judged by its content, since the PNG signature arrives under a .jpg name. The
    // last case begins with a valid JPEG, but 70 * 1024 = 71680 added bytes take it over the limit
    // of 65536.
    const Case cases[] = {
        {"jpeg", Jpeg(20, 14), true},
        {"too wide", Jpeg(300, 10), false},
        {"png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 0), false},
        {"over 64 KiB", Jpeg(20, 14) + QByteArray(70 * 1024, 0), false},
    };
    FServer.SetRoute("/languages/Flag.lng", 200, LanguageFile("Flag", "1"));
    for (const Case& c : cases) {
        // Without this the language would already be installed in the same version from the second
        // case on, and the download would end before reaching the flag.
        QDir(FUser).removeRecursively();
        FServer.SetRoute("/languages/Flag.jpg", 200, c.Body);
        FDialogs.PressButton(TMsgDlgBtn::mbNo);
        // A refused flag does not make the language download fail.
        EXPECT_TRUE(FManager.DownloadLanguage(Url("languages/Flag.lng"))) << c.Name;
        EXPECT_EQ(UserFiles(), (c.Kept ? QStringList{"Flag.jpg", "Flag.lng"} : QStringList{"Flag.lng"})) << c.Name;
    }
}

TEST_F(FormLanguageTest, LinksNavigateInsideGoToTheBrowserOrShowTheErrorPage)
{
    FServer.SetRoute(
        "/languages/index.html", 200,
        "<html><body><p><a href=\"more.html\">More</a> <a href=\"http://foreign.example/x.html\">Far</a> "
        "<a href=\"mailto:someone@example.org\">Mail</a> <a href=\"gone.html\">Gone</a></p></body></html>");
    FServer.SetRoute("/languages/more.html", 200, "<html><body><p>Second page</p></body></html>");
    TfrmLangauge* window = Open();
    ClickLink("more.html");
    WaitIdle();
    EXPECT_EQ(window->WebBrowser1->LocationURL(), QUrl(Url("languages/more.html")));
    EXPECT_TRUE(window->WebBrowser1->toPlainText().contains("Second page"));

    // Back to the first page, because the remaining links are on it.
    window->WebBrowser1->Navigate(QUrl(Url("languages/index.html")));
    WaitIdle();
    ClickLink("http://foreign.example/x.html");
    ClickLink("mailto:someone@example.org");
    // Only the web address reaches the browser; the mail link opens nothing, and neither one moves
    // the page.
    EXPECT_EQ(FOpened, QList<QUrl>{QUrl("http://foreign.example/x.html")});
    EXPECT_EQ(window->WebBrowser1->LocationURL(), QUrl(Url("languages/index.html")));

    ClickLink("gone.html");
    WaitIdle();
    EXPECT_TRUE(window->WebBrowser1->toPlainText().contains("The page cannot be shown"));
    EXPECT_EQ(window->WebBrowser1->LocationURL(), QUrl::fromLocalFile(FRoot + "/bin/Html/Error.html"));
    // The first page is listed twice, for opening the window and for going back. The foreign
    // address is absent, and so is the error page, which comes from the program folder.
    EXPECT_EQ(FServer.Log(), (QStringList{"/languages/index.html", "/languages/more.html", "/languages/index.html",
                                          "/languages/gone.html"}));

    // Without the error page a failed page stays empty, and does not loop.
    QFile::remove(FRoot + "/bin/Html/Error.html");
    FServer.SetRoute("/languages/index.html", 500, "");
    window->WebBrowser1->Navigate(QUrl(Url("languages/index.html")));
    WaitIdle();
    // The error page fails to load as well; if that failure asked for the error page again,
    // loading would not come to rest.
    EXPECT_TRUE(window->WebBrowser1->toPlainText().isEmpty());
}

TEST_F(FormLanguageTest, DuringASlowDownloadNoInputGetsThroughButTimersTick)
{
    test::TLoopbackServer::TRoute slow{200, LanguageFile("Slow", "1")};
    // The reply is held back long enough for the timers below to run during the download.
    slow.DelayMs = 700;
    FServer.SetRoute("/languages/Slow.lng", slow);
    QPushButton other("Other");
    other.show();
    int clicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    bool busyCursor = false;
    // 150 ms falls well inside the delay of 700 ms. The timer can fire only because the download
    // keeps handling events, and the clicks it makes must still not reach the button.
    QTimer::singleShot(150, [&] {
        busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        QTest::mouseClick(&other, Qt::LeftButton);
        QTest::keyClick(&other, Qt::Key_Space);
    });
    FDialogs.PressButton(TMsgDlgBtn::mbNo);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(FManager.DownloadLanguage(Url("languages/Slow.lng")));
    // The bounds leave room for timing: 600 instead of the full 700 ms, and more than 10 ticks
    // where 700 / 20 would allow about 35.
    EXPECT_GE(clock.elapsed(), 600);
    EXPECT_GT(ticks, 10);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(busyCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The same click counts once the download is over, so the zero above came from blocked input
    // and not from a button that cannot be clicked.
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

} // namespace velto
