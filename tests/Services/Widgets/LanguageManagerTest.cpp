/*
 * Checks how language files are listed, compared, applied and picked in the dialog. The fixture
 * builds a program folder and the user's language folder, swaps the global settings, and undoes
 * this after each test. TLanguageEnumerator merges both folders into one list, whose entries feed
 * the flag loader and the dialog. Applying a language through TLanguageManager stores the file
 * name, loads the file, translates open forms, refills the menu and calls the applied handler, and
 * the tests follow each of these effects.
 */
#include "Services/Widgets/LanguageManager.h"

#include "Services/Core/Language.h"
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/FormLanguageSelect.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace velto {

namespace {

// Builds the [General] section as bytes, with the names in UTF-8. More follows on a new line, so
// it can add keys or open further sections.
QByteArray LanguageFile(const QString& Name, const QString& Localized, const QString& Version,
                        const QByteArray& More = {})
{
    return "[General]\nLanguageName=" + Name.toUtf8() + "\nLocalizedLanguageName=" + Localized.toUtf8() +
           "\nVersion=" + Version.toUtf8() + "\n" + More;
}

// Counts the calls to Fill(), so a test can tell exactly when the manager refilled the menu.
class FakeMenu : public ILanguageListMenu {
public:
    void Fill() override { ++Fills; }
    int Fills = 0;
};

// A read-only language folder beside a program in a temporary "bin" folder and the
// user's writable one, with the program's settings, for the length of a test.
class LanguageManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FRoot = test::NewTempFolder();
        QDir().mkpath(FRoot + "/bin/Languages");
        TPathUtilities::SetApplicationFolder(FRoot + "/bin");
        QDir().mkpath(TPathUtilities::GetUserLanguagePath());
        FSavedSetting = Setting;
        Setting = &FSettings;
        FSavedLanguage = Lang.FileName();
    }
    void TearDown() override
    {
        Lang.SetFileName(FSavedLanguage);
        Setting = FSavedSetting;
        // Without this, files from one test would be listed in the next, which may expect an empty
        // folder.
        QDir(TPathUtilities::GetUserLanguagePath()).removeRecursively();
        TPathUtilities::SetApplicationFolder(QString());
    }

    QString Installed(const QString& Name) const { return FRoot + "/bin/Languages/" + Name; }
    static QString User(const QString& Name) { return TPathUtilities::GetUserLanguagePath() + "/" + Name; }

    // German 1.0 installed with its flag, German 1.1 and Hungarian in the user's folder.
    void WriteFixtures()
    {
        ASSERT_TRUE(test::WriteAll(Installed("German.lng"), LanguageFile("German", "Deutsch", "1.0")));
        QFile::setPermissions(Installed("German.lng"), QFileDevice::ReadOwner);
        QImage flag(20, 13, QImage::Format_RGB32);
        flag.fill(qRgb(200, 0, 0));
        // The flag is written to the user's folder, beside the 1.1 file, and the listing test
        // expects its path there.
        ASSERT_TRUE(flag.save(User("German.jpg"), "JPEG"));
        // Has the same file name as the installed 1.0, so the list must show one German entry,
        // taken from here.
        ASSERT_TRUE(test::WriteAll(User("German.lng"), LanguageFile("German", "Deutsch 1.1", "1.1")));
        // The section and the key match the form name frmLangTest and the label's object name
        // lblText; that is how the text finds its label.
        ASSERT_TRUE(test::WriteAll(
            User("Hungarian.lng"),
            LanguageFile("Hungarian", "Magyar", "1.0", "[frmLangTest]\nlblText.Caption=Magyar sz\xC3\xB6veg\n")));
    }

    TGlobalSetting FSettings;
    TGlobalSetting* FSavedSetting = nullptr;
    QString FSavedLanguage;
    QString FRoot;
};

QStringList FileNames(const TLanguageEnumerator& Languages)
{
    QStringList names;
    for (int i = 0; i < Languages.Count(); ++i)
        names << Languages.GetLanguage(i).FileName;
    return names;
}

} // namespace

TEST_F(LanguageManagerTest, ListsBothFoldersByNameTheUsersCopyOnceAndDamagedFilesWithoutNames)
{
    WriteFixtures();
    ASSERT_TRUE(test::WriteAll(User("aaa.lng"), "[Gen"));
    QByteArray binary(4096, '\0');
    // The bytes differ on each run, so the entry must come out without a name whatever they hold.
    for (char& c : binary)
        c = char(QRandomGenerator::global()->bounded(256));
    ASSERT_TRUE(test::WriteAll(User("binary.lng"), binary));
    {
        QFile big(User("Big.lng"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(LanguageFile("Big", "Big", "1"));
        // The file begins with a valid header and is then stretched to 20 MiB, so its missing name
        // can be put down to its size alone.
        ASSERT_TRUE(big.resize(20 * 1024 * 1024));
    }
    ASSERT_TRUE(test::WriteAll(User("noname.lng"), "[General]\nVersion=3\n"));
    // The content is valid, so it is the extension that keeps this file out of the list.
    ASSERT_TRUE(test::WriteAll(User("notes.txt"), LanguageFile("Notes", "Notes", "1")));

    const TLanguageEnumerator languages;
    // The order ignores case: "Big" stands between "aaa" and "binary", where a plain byte order
    // would put it first.
    EXPECT_EQ(FileNames(languages),
              QStringList({"aaa.lng", "Big.lng", "binary.lng", "German.lng", "Hungarian.lng", "noname.lng"}));
    const TLanguageInfo german = languages.GetLanguage(3);
    EXPECT_EQ(german.Name, "German");
    EXPECT_EQ(german.LocalizedName, "Deutsch 1.1");
    EXPECT_EQ(german.FileNameAndPath, User("German.lng"));
    EXPECT_EQ(german.FlagNameAndPath, User("German.jpg"));
    EXPECT_EQ(LanguageLineText(german), "Deutsch 1.1 (German)");
    // These are aaa, Big, binary and noname: damaged or nameless files keep their place in the
    // list but have empty names.
    for (int i : {0, 1, 2, 5}) {
        EXPECT_TRUE(languages.GetLanguage(i).Name.isEmpty()) << i;
        EXPECT_TRUE(languages.GetLanguage(i).LocalizedName.isEmpty()) << i;
    }
    EXPECT_TRUE(languages.GetLanguage(4).FlagNameAndPath.isEmpty());
    EXPECT_FALSE(LoadLanguageFlag(german).isNull());
    // An index outside the list gives an empty entry, both below zero and from Count() upwards.
    EXPECT_TRUE(languages.GetLanguage(-1).FileName.isEmpty());
    EXPECT_TRUE(languages.GetLanguage(languages.Count()).FileName.isEmpty());
    EXPECT_TRUE(languages.GetLanguage(100).FileName.isEmpty());
}

TEST_F(LanguageManagerTest, ListsTheFirstHundredAndNothingFromEmptyFolders)
{
    EXPECT_EQ(TLanguageEnumerator().Count(), 0);
    // Zero padding makes name order equal number order, so the first hundred of L000 to L149 end
    // at L099.
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(test::WriteAll(User(QString("L%1.lng").arg(i, 3, 10, QChar('0'))), LanguageFile("L", "L", "1")));
    const TLanguageEnumerator languages;
    ASSERT_EQ(languages.Count(), 100);
    EXPECT_EQ(languages.GetLanguage(0).FileName, "L000.lng");
    EXPECT_EQ(languages.GetLanguage(99).FileName, "L099.lng");
}

TEST_F(LanguageManagerTest, FlagsAreSmallJpegsOnly)
{
    TLanguageInfo info;
    info.FlagNameAndPath = User("flag.jpg");
    // A valid JPEG that is too wide, so its dimensions are what gets it refused.
    QImage big(300, 10, QImage::Format_RGB32);
    big.fill(Qt::blue);
    ASSERT_TRUE(big.save(info.FlagNameAndPath, "JPEG"));
    EXPECT_TRUE(LoadLanguageFlag(info).isNull());
    // Starts like a JPEG but cannot be decoded. The length of 11 is three marker bytes plus eight
    // of text.
    ASSERT_TRUE(test::WriteAll(info.FlagNameAndPath, QByteArray("\xFF\xD8\xFF garbage", 11)));
    EXPECT_TRUE(LoadLanguageFlag(info).isNull());
    // Small enough and readable, but a PNG under a .jpg name, so the content has to decide and not
    // the extension.
    QImage png(16, 11, QImage::Format_RGB32);
    png.fill(Qt::green);
    ASSERT_TRUE(png.save(info.FlagNameAndPath, "PNG"));
    EXPECT_TRUE(LoadLanguageFlag(info).isNull());
}

TEST_F(LanguageManagerTest, NewerComparesVersionsAsNumbers)
{
    struct Case {
        const char* Existing;
        const char* New;
        // "2" against "10" tells numbers from text, since as text "10" would sort first. An
        // unreadable version ranks below 1.5, and equal versions are not newer.
        bool Newer;
    } cases[] = {{"1.5", "1.6", true}, {"1.6", "1.5", false}, {"1.5", "1.5", false}, {"1.5", "abc", false},
                 {"abc", "1.5", true}, {"", "", false},       {"2", "10", true},     {"1,5", "1.6", true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(test::WriteAll(User("a.lng"), LanguageFile("A", "A", c.Existing)));
        ASSERT_TRUE(test::WriteAll(User("b.lng"), LanguageFile("A", "A", c.New)));
        EXPECT_EQ(TLanguageManager::IsNewer(User("a.lng"), User("b.lng")), c.Newer) << c.Existing << " " << c.New;
    }
    // A new file that does not exist must not count as newer.
    EXPECT_FALSE(TLanguageManager::IsNewer(User("a.lng"), User("missing.lng")));
}

TEST_F(LanguageManagerTest, ApplyingStoresTheFileTranslatesFormsAndRefillsTheMenu)
{
    WriteFixtures();
    std::unique_ptr<TfrmBase> form(CreateForm<TfrmBase>(QStringLiteral("frmLangTest")));
    auto* label = new QLabel(QStringLiteral("English text"), form.get());
    label->setObjectName(QStringLiteral("lblText"));
    // Registers the label with the form; being its child also makes the form delete it.
    form->Components().Add(label);

    TLanguageManager manager;
    FakeMenu menu;
    manager.SetMenu(&menu);
    // Setting a menu fills it at once, so the count is already 1 before a language is applied.
    EXPECT_EQ(menu.Fills, 1);
    int applied = 0;
    manager.SetOnApplied([&] { ++applied; });
    manager.ApplyLanguage(QStringLiteral("Hungarian.lng"));
    // The setting keeps the bare file name, while Lang holds the full path it was resolved to.
    EXPECT_EQ(Setting->LanguageFile.Get(), "Hungarian.lng");
    EXPECT_EQ(Lang.FileName(), User("Hungarian.lng"));
    EXPECT_EQ(label->text(), QString::fromUtf8("Magyar sz\xC3\xB6veg"));
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(menu.Fills, 2);
    // After the menu is taken away a refresh must leave the old one alone, so the count stays at
    // 2.
    manager.SetMenu(nullptr);
    manager.RefreshLanguageMenu();
    EXPECT_EQ(menu.Fills, 2);
}

TEST_F(LanguageManagerTest, TheDialogSelectsTheCurrentLanguageAndAppliesByOkEnterAndDoubleClick)
{
    WriteFixtures();
    TLanguageManager manager;
    // The dialog reaches the manager through this global. It is reset at the end because the
    // manager lives on this test's stack.
    LanguageMngr = &manager;
    Setting->LanguageFile = QStringLiteral("German.lng");
    QStringList applied;
    manager.SetOnApplied([&] { applied << Setting->LanguageFile.Get(); });

    {
        std::unique_ptr<TfrmLanguageSelect> dialog(CreateForm<TfrmLanguageSelect>());
        ASSERT_EQ(dialog->lstLang->count(), 2);
        EXPECT_EQ(dialog->lstLang->item(0)->text(), "Deutsch 1.1 (German)");
        EXPECT_EQ(dialog->lstLang->item(1)->text(), "Magyar (Hungarian)");
        EXPECT_EQ(dialog->lstLang->currentRow(), 0);
        EXPECT_GE(dialog->minimumWidth(), 400);
        EXPECT_GE(dialog->minimumHeight(), 265);
        dialog->show();
        // Return applies the selected line even though German is already the current language, so
        // the handler runs once.
        QTest::keyClick(dialog->lstLang, Qt::Key_Return);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(applied, QStringList({"German.lng"}));

        // The line is drawn with its flag at (2, 2) of the item.
        const QRect rect = dialog->lstLang->visualItemRect(dialog->lstLang->item(0));
        // Clears the selection and the current row so that no highlight colours the pixel that is
        // read.
        dialog->lstLang->clearSelection();
        dialog->lstLang->setCurrentRow(-1);
        const QImage shot = dialog->lstLang->viewport()->grab().toImage();
        // Samples five pixels inside the flag's corner. The limits below are loose because JPEG
        // does not keep the red of 200 exactly.
        const QColor flag = shot.pixelColor(rect.left() + 2 + 5, rect.top() + 2 + 5);
        EXPECT_GT(flag.red(), 150);
        EXPECT_LT(flag.green(), 60);
    }
    {
        std::unique_ptr<TfrmLanguageSelect> dialog(CreateForm<TfrmLanguageSelect>());
        dialog->show();
        dialog->lstLang->setCurrentRow(1);
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        EXPECT_EQ(applied, QStringList({"German.lng", "Hungarian.lng"}));
    }
    {
        std::unique_ptr<TfrmLanguageSelect> dialog(CreateForm<TfrmLanguageSelect>());
        dialog->show();
        // Lets the pending show and layout events run, so that the item's rectangle is the one on
        // screen.
        QApplication::processEvents();
        const QRect rect = dialog->lstLang->visualItemRect(dialog->lstLang->item(0));
        ASSERT_FALSE(rect.isEmpty());
        // A double click arrives after the press of its first click.
        QTest::mousePress(dialog->lstLang->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseRelease(dialog->lstLang->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(dialog->lstLang->viewport(), Qt::LeftButton, {}, rect.center());
        EXPECT_EQ(applied.last(), "German.lng");
        EXPECT_EQ(applied.size(), 3);
    }
    {
        // Nothing selected: OK only closes; Escape cancels.
        std::unique_ptr<TfrmLanguageSelect> dialog(CreateForm<TfrmLanguageSelect>());
        dialog->show();
        // Clears the selection but not the current row, so OK must go by the selection; otherwise
        // a fourth entry would appear in applied.
        dialog->lstLang->clearSelection();
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
        EXPECT_EQ(applied.size(), 3);
        std::unique_ptr<TfrmLanguageSelect> second(CreateForm<TfrmLanguageSelect>());
        second->show();
        QTest::keyClick(second->lstLang, Qt::Key_Escape);
        EXPECT_EQ(second->result(), QDialog::Rejected);
        EXPECT_EQ(applied.size(), 3);
    }
    LanguageMngr = nullptr;
}

} // namespace velto
