/*
 * Opens the About window and checks what it shows and where its links lead. The fixture replaces
 * the program-wide URL opener with one that records addresses, remembers the language file in use,
 * and undoes both afterwards. A test that needs a translator writes a small language file, loads
 * it, opens the window and clicks in the acknowledgements with mouse events, so the whole way from
 * the text to the opener is covered. The open window is reached through the global frmAbout.
 */
#include "Services/Widgets/FormAbout.h"

#include "Services/Core/Language.h"
#include "Services/Core/Update.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace velto {

namespace {

class FormAboutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The opener holds a pointer to this fixture, so TearDown has to take it out before the
        // fixture goes.
        TWebUtilities::SetUrlOpener([this](const QUrl& url) {
            FOpened << url;
            return true;
        });
        FSavedLanguage = Lang.FileName();
        FFolder = test::NewTempFolder();
    }
    void TearDown() override
    {
        // Relies on the pointer being null once the window is gone: tests that delete or close
        // their window would otherwise have it deleted twice.
        delete frmAbout;
        Lang.SetFileName(FSavedLanguage);
        TWebUtilities::SetUrlOpener({});
        QLocale::setDefault(QLocale::c());
    }
    void UseLanguage(const QByteArray& General)
    {
        const QString file = FFolder + "/Fixture.lng";
        ASSERT_TRUE(test::WriteAll(file, "[General]\r\nLanguageName=Fixture\r\n" + General +
                                             "[MSG]\r\nmsgTranslation=Translated by\r\n"));
        // The path is the same for each case while the content changes, so the name is cleared
        // first to make the next call a change of file.
        Lang.SetFileName(QString());
        Lang.SetFileName(file);
    }
    TfrmAbout* Show()
    {
        frmAbout = CreateForm<TfrmAbout>();
        frmAbout->show();
        return frmAbout;
    }
    // Clicks the middle of the text of line Line's last word.
    void ClickLineEnd(int Line)
    {
        QTextBrowser* memo = frmAbout->MemoAcknow;
        // The memo's tab has to be in front, or the click would not reach visible text.
        frmAbout->PageControl->setCurrentWidget(frmAbout->tsAcknow);
        const QTextBlock block = memo->document()->findBlockByNumber(Line);
        QTextCursor cursor(block);
        // A block's length counts its paragraph end. Ten characters give length 11 and put the
        // cursor at 8, two characters before the end and inside the last word.
        cursor.setPosition(block.position() + block.length() - 3);
        const QPoint at = memo->cursorRect(cursor).center();
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, at);
    }
    // A block is made of fragments with one format each; a single anchor fragment is enough to
    // count as a link.
    bool LineHasLink(int Line) const
    {
        const QTextBlock block = frmAbout->MemoAcknow->document()->findBlockByNumber(Line);
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                return true;
        return false;
    }

    QList<QUrl> FOpened;
    QString FSavedLanguage;
    QString FFolder;
};

} // namespace

TEST_F(FormAboutTest, MemoryIsTotalMegabytesGroupedByTheLocale)
{
    const QString meminfo = FFolder + "/meminfo";
    // The MemTotal line stands between two others, so it has to be found by its label. 16777216 kB
    // / 1024 gives 16384 MB.
    ASSERT_TRUE(test::WriteAll(meminfo, "MemFree:  100 kB\nMemTotal:       16777216 kB\nSwapTotal: 9 kB\n"));
    struct Case {
        QLocale Locale;
        const char* Expected;
    };
    for (const Case& c : {Case{QLocale(QLocale::English, QLocale::UnitedStates), "16,384 MB"},
                          Case{QLocale(QLocale::German, QLocale::Germany), "16.384 MB"}}) {
        // The grouping sign comes from the default locale, so it is set before the text is made.
        QLocale::setDefault(c.Locale);
        EXPECT_EQ(TfrmAbout::MemoryText(meminfo), c.Expected);
    }
    // The C locale writes no grouping sign, so the patterns below can ask for bare digits.
    QLocale::setDefault(QLocale::c());
    // Without the file the system's page count stands in.
    EXPECT_TRUE(QRegularExpression("^[0-9]+ MB$").match(TfrmAbout::MemoryText(FFolder + "/missing")).hasMatch());
    // A MemTotal line without a number is treated like an absent file.
    ASSERT_TRUE(test::WriteAll(meminfo, "MemTotal: lots\n"));
    EXPECT_TRUE(QRegularExpression("^[0-9]+ MB$").match(TfrmAbout::MemoryText(meminfo)).hasMatch());
}

TEST_F(FormAboutTest, ShowsVersionSystemAndMemory)
{
    QFile meminfo("/proc/meminfo");
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
    // The expected size comes from the same system file the window describes; the division by 1024
    // below drops the remainder.
    const QRegularExpressionMatch total = QRegularExpression("MemTotal:\\s*(\\d+) kB").match(meminfo.readAll());
    ASSERT_TRUE(total.hasMatch());
    TfrmAbout* about = Show();
    EXPECT_EQ(about->windowTitle(), "About");
    EXPECT_EQ(about->PageControl->currentWidget(), about->tsAbout);
    EXPECT_EQ(about->lblVersion->text(), "Version " + TUpdate::ProgramVersion());
    EXPECT_FALSE(about->lblCopyright->text().isEmpty());
    EXPECT_EQ(about->lblVersion->palette().color(QPalette::WindowText), QColor(80, 80, 80));
    EXPECT_EQ(about->lblCopyright->palette().color(QPalette::WindowText), QColor(80, 80, 80));
    EXPECT_EQ(about->lblOS->text(), TWinVersionUtilities::GetOSName());
    EXPECT_EQ(about->lblMem->text(), "Memory Available:");
    EXPECT_EQ(about->lblSize->text(), QLocale().toString(total.captured(1).toLongLong() / 1024) + " MB");
    // In Qt right() is the last pixel inside the rectangle, so 1 leads to the first pixel after
    // the label and 5 is the gap.
    EXPECT_EQ(about->lblSize->x(), about->lblMem->geometry().right() + 1 + 5);
    EXPECT_EQ(about->lblOS->y(), 261);
    EXPECT_EQ(about->lblSize->y(), 279);
    // The logo stays centred.
    about->resize(700, 400);
    // Layout after a resize happens in event handling, so the position is read only after that.
    QCoreApplication::processEvents();
    EXPECT_EQ(about->imgLogo->x(), (about->tsAbout->width() - about->imgLogo->width()) / 2);
}

TEST_F(FormAboutTest, TheTranslatorsLinesAndOnlyWebAddressesAreLinks)
{
    struct Case {
        const char* Web;
        bool Link;
    };
    const Case cases[] = {
        {"https://translator.example/de", true},
        {"javascript:alert(1)//http://x", false},
        {"file:///x?http://y", false},
        {"http://", false},
    };
    for (const Case& c : cases) {
        FOpened.clear();
        UseLanguage(QByteArray("Author=Jane Doe\r\nWebAddress=") + c.Web + "\r\n");
        TfrmAbout* about = Show();
        const QTextDocument* text = about->MemoAcknow->document();
        EXPECT_EQ(text->findBlockByNumber(0).text(), "Translated by") << c.Web;
        EXPECT_EQ(text->findBlockByNumber(2).text(), "\tAuthor: Jane Doe") << c.Web;
        EXPECT_EQ(text->findBlockByNumber(3).text(), "\tWeb: " + Lang.GetWebAddress()) << c.Web;
        EXPECT_EQ(LineHasLink(3), c.Link) << c.Web;
        ClickLineEnd(3);
        // A link opens its address once; a click on the same spot of a plain address must open
        // nothing.
        EXPECT_EQ(FOpened, c.Link ? QList<QUrl>{QUrl(c.Web)} : QList<QUrl>{}) << c.Web;
        delete frmAbout;
    }
}

TEST_F(FormAboutTest, TheAcknowledgementsCreditTheLinkedLibraries)
{
    TfrmAbout* about = Show();
    const QString text = about->MemoAcknow->toPlainText();
    for (const char* name : {"Qt", "zlib", "libpng", "libjpeg-turbo", "libtiff", "OpenJPEG", "giflib", "DejaVu"})
        EXPECT_TRUE(text.contains(QLatin1String(name))) << name;
    // Each credit's address is a link that reaches the user's browser.
    const QTextDocument* document = about->MemoAcknow->document();
    int line = -1;
    for (int i = 0; i < document->blockCount(); ++i)
        if (document->findBlockByNumber(i).text() == "\thttps://zlib.net/")
            line = i;
    // Fails both when the address was not found, which leaves -1, and when it stands among the
    // first lines.
    ASSERT_GT(line, 5);
    ClickLineEnd(line);
    EXPECT_EQ(FOpened, QList<QUrl>{QUrl("https://zlib.net/")});
}

TEST_F(FormAboutTest, EnterAndEscapeClose)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        TfrmAbout* about = Show();
        QTest::keyClick(about, key);
        // The pointer is already null when the key press returns, although the window object may
        // still wait for its deletion.
        EXPECT_EQ(frmAbout, nullptr) << key;
        // Deferred deletion needs an event loop, which is not running here, so it is carried out
        // before the next window opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace velto
