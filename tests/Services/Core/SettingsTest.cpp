/*
 * Runs the settings store and the objects bound to it against real files in a temporary folder.
 * Values pass through two stages: an object reads its section from the open store when constructed
 * and puts its values back when destroyed, and UpdateFile or closing the store turns the store
 * into a file. The store and the global Setting object are shared by the whole process, so a store
 * must be open before an object can load or save, and objects must be gone before it closes if
 * their values are to be kept.
 */
#include "Services/Core/Settings.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace velto {

namespace {

enum class TSample { smFirst, smSecond, smThird };
// Gives the highest ordinal of TSample, here 2. It has to name the last enumerator, so a value
// appended to the enum must be put here too.
constexpr int32_t SettingEnumLast(TSample)
{
    return int32_t(TSample::smThird);
}

// One property of each stored type, bound to the section frmSample. Every property gets its owner,
// its key and the default that holds until the store supplies a value.
class TSampleSetting : public TSetting {
public:
    TSampleSetting() : TSetting(QStringLiteral("frmSample")) {}

    TSettingProperty<int32_t> Count{this, "Count", 3};
    // The default has its top bit set. Colors are written as signed decimals, so this one would
    // stand in the file as -2130771968 and must come back as the same unsigned value.
    TSettingProperty<uint32_t> Color{this, "Color", 0x80FF0000u};
    TSettingProperty<bool> Enabled{this, "Enabled", true};
    TSettingProperty<double> Ratio{this, "Ratio", 0.5};
    TSettingProperty<QString> Name{this, "Name", QStringLiteral("none")};
    TSettingProperty<TSample> Choice{this, "Choice", TSample::smSecond};

    // Extra numbered keys, as a panel with a list of favourites keeps them.
    void DropKey(const QString& key) { DeleteKey(key); }
};

class Settings : public ::testing::Test {
protected:
    // Only picks the path. Neither the folders nor the file exist yet and no store is open, so
    // each test chooses its own starting state.
    void SetUp() override
    {
        FFolder = test::NewTempFolder();
        FFile = FFolder + "/Velto2X/Settings/config.cfg";
    }
    // The global object goes first because freeing it writes its values to the store, which must
    // still be open. Both calls also run after tests that have already freed and closed
    // everything.
    void TearDown() override
    {
        FreeGlobalSetting();
        CloseSettingsStore();
    }
    // Imitates a program restart: closing writes the file and opening reads it again, so later
    // reads can't be answered from memory. A failed ASSERT in here leaves only this helper, not
    // the test that called it.
    void Restart()
    {
        CloseSettingsStore();
        ASSERT_TRUE(OpenSettingsStore(FFile));
    }

    QString FFolder;
    QString FFile;
};

} // namespace

TEST_F(Settings, FirstStartWritesTheGlobalSectionInKeyOrder)
{
    // The folders follow the test's private XDG data folder.
    FFile = qEnvironmentVariable("XDG_DATA_HOME") + "/Velto2X/Settings/config.cfg";
    // Checked before anything is opened, because OpenSettingsStore without an argument is about to
    // create a file at the default path.
    ASSERT_EQ(TPathUtilities::GetConfigFileName(), FFile);
    ASSERT_FALSE(QFile::exists(FFile));
    ASSERT_TRUE(OpenSettingsStore());
    CreateGlobalSetting();
    EXPECT_EQ(Setting->LanguageFile.Get(), "English.lng");
    EXPECT_EQ(Setting->PaletteAction.Get(), TPaletteAction::paAutomatic);
    EXPECT_EQ(Setting->GetInterpolationMode(), 6);
    // Freeing the object moves the defaults into the store, and closing the store then creates the
    // file. In the opposite order the section would have no store to go to.
    FreeGlobalSetting();
    CloseSettingsStore();

    // The exact bytes matter: a UTF-8 byte order mark, CRLF line ends and a blank line after the
    // section. Keys are sorted without regard to case, which is why DockStyle precedes DPI; a
    // plain byte comparison would swap them. Colors are signed, so opaque red 0xFFFF0000 appears
    // as -65536.
    const QByteArray expected = "\xEF\xBB\xBF[Global]\r\n"
                                "AdjustAll=0\r\n"
                                "AllowDragAndDrop=1\r\n"
                                "AllowPanelAutoHide=0\r\n"
                                "Antialiasing=1\r\n"
                                "AutoOrderIconImages=1\r\n"
                                "AutoZoom=1\r\n"
                                "CheckColor1=-1052689\r\n"
                                "CheckColor2=-1\r\n"
                                "CheckColorIndex=2\r\n"
                                "ClearClipboard=1\r\n"
                                "Compress=1\r\n"
                                "DefGifRepeat=1\r\n"
                                "DefJpeg2000Lossless=1\r\n"
                                "DefJpeg2000Quality=95\r\n"
                                "DefJpegQuality=95\r\n"
                                "Dithering=1\r\n"
                                "DockStyle=0\r\n"
                                "DPI=96\r\n"
                                "ExportTransparency=1\r\n"
                                "FilterOnAlpha=1\r\n"
                                "FixedZoom=0\r\n"
                                "FixedZoomLevel=100\r\n"
                                "GridColor=1082130432\r\n"
                                "GridHelperColor=-2147483648\r\n"
                                "GridHelperStep=8\r\n"
                                "GridStyle=0\r\n"
                                "ImportAction=3\r\n"
                                "InterpolationMode=6\r\n"
                                "LanguageFile=English.lng\r\n"
                                "OpenAction=4\r\n"
                                "OpenLinkAction=2\r\n"
                                "OpenToolbarAction=2\r\n"
                                "PaletteAction=2\r\n"
                                "PasteAction=3\r\n"
                                "PreviewAdjustments=1\r\n"
                                "QuickMaskColIsMask=1\r\n"
                                "QuickMaskColor=-65536\r\n"
                                "QuickMaskOpacity=50\r\n"
                                "SaveIconImagesInReverseOrder=0\r\n"
                                "ShowGrid=0\r\n"
                                "ShowGridHelper=0\r\n"
                                "ShowSidebar=1\r\n"
                                "ShowTypeInTitle=1\r\n"
                                "Theme=SimpleColor\r\n"
                                "TipsOnStartup=1\r\n"
                                "TransSel=1\r\n"
                                "UpdateOnStartup=1\r\n"
                                "UseDefGifOptions=0\r\n"
                                "UseDefJpeg2000Options=0\r\n"
                                "UseDefJpegOptions=0\r\n"
                                "UseOptimizedPaletteFor4Bit=0\r\n"
                                "WindowColor=-16777201\r\n"
                                "Workspace=Default\r\n"
                                "\r\n";
    EXPECT_EQ(test::ReadAll(FFile), expected);
}

TEST_F(Settings, ValuesReadBackIdenticallyUnderACommaDecimalLocale)
{
    // Makes the C locale's decimal sign a comma for the whole test. Number conversion that
    // followed the locale would write 0,5 or stop reading at the point.
    test::CommaDecimalLocale comma;
    struct Case {
        int32_t count;
        uint32_t color;
        bool enabled;
        double ratio;
        QString name;
        TSample choice;
    };
    // The rows hold both ends of int32_t, colors with the top bit set, a very small ratio and
    // non-ASCII text. The lowest integer is written as a subtraction because 2147483648 itself
    // does not fit an int. The name "a=b;c" shows that only the first equals sign separates key
    // from value and that a semicolon does not start a comment there.
    const Case cases[] = {
        {0, 0u, false, 0.0, "", TSample::smFirst},
        {-2147483647 - 1, 0x80000000u, true, -1.25, QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"), TSample::smThird},
        {2147483647, 0xFFFFFFFFu, false, 1e-9, "a=b;c", TSample::smSecond},
        {42, 0x7F123456u, true, 123456.789012, "  spaced", TSample::smFirst}};
    for (const Case& c : cases) {
        ASSERT_TRUE(OpenSettingsStore(FFile));
        {
            // The inner scope ends the object's life before Restart, so its destructor can still
            // hand the values to the store.
            TSampleSetting setting;
            setting.Count = c.count;
            setting.Color = c.color;
            setting.Enabled = c.enabled;
            setting.Ratio = c.ratio;
            setting.Name = c.name;
            setting.Choice = c.choice;
        }
        Restart();
        EXPECT_FALSE(test::ReadAll(FFile).contains("Ratio=0,"));
        TSampleSetting back;
        EXPECT_EQ(back.Count.Get(), c.count);
        EXPECT_EQ(back.Color.Get(), c.color);
        EXPECT_EQ(back.Enabled.Get(), c.enabled);
        EXPECT_EQ(back.Ratio.Get(), c.ratio);
        // Spaces at the ends of a text are not kept: "  spaced" comes back as "spaced".
        EXPECT_EQ(back.Name.Get(), c.name.trimmed());
        EXPECT_EQ(back.Choice.Get(), c.choice);
        back.ResetToDefault();
        // The object back lives until the end of the loop body, so its destructor runs with no
        // store open and can't write anything to the file.
        CloseSettingsStore();
    }
}

TEST_F(Settings, HandWrittenValues)
{
    struct Case {
        const char* showGrid;
        bool expected;
    };
    // A number counts as true when it isn't zero, so 7 is true. Text that is no number and an
    // empty value both end up false, which is also the default of ShowGrid.
    const Case cases[] = {{"1", true}, {"0", false}, {"yes", false}, {"7", true}, {"", false}};
    for (const Case& c : cases) {
        QDir().mkpath(FFolder + "/Velto2X/Settings");
        // Written as a user might: no byte order mark, bare LF line ends, and section and key
        // names in another case. The hexadecimal color is accepted, while 9 lies outside
        // TPaletteAction and abc is no number, so those two fall back to their defaults.
        ASSERT_TRUE(test::WriteAll(FFile, QByteArray("[global]\nshowgrid=") + c.showGrid +
                                              "\nGridHelperColor=0x80000000\nPaletteAction=9\nDPI=abc\n"));
        ASSERT_TRUE(OpenSettingsStore(FFile));
        CreateGlobalSetting();
        EXPECT_EQ(Setting->ShowGrid.Get(), c.expected) << c.showGrid;
        EXPECT_EQ(Setting->GridHelperColor.Get(), 0x80000000u);
        EXPECT_EQ(Setting->PaletteAction.Get(), TPaletteAction::paAutomatic);
        EXPECT_EQ(Setting->DPI.Get(), 96);
        FreeGlobalSetting();
        CloseSettingsStore();
    }
    // The existing keys keep their place; new ones are added after them.
    const QByteArray written = test::ReadAll(FFile);
    // After the last case the empty showgrid has become 0 and the hexadecimal color a signed
    // decimal. Names keep the spelling found in the file, though the byte order mark and CRLF are
    // added.
    EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF[global]\r\nshowgrid=0\r\nGridHelperColor=-2147483648\r\n"));
}

TEST_F(Settings, CheckSizeIsNotPersisted)
{
    ASSERT_TRUE(OpenSettingsStore(FFile));
    CreateGlobalSetting();
    Setting->CheckSize = 16;
    // Creating the object again replaces the first one. A stored CheckSize would have travelled
    // through the store and come back as 16.
    CreateGlobalSetting();
    EXPECT_EQ(Setting->CheckSize, 8);
}

TEST_F(Settings, TheObjectFreedLastDecides)
{
    ASSERT_TRUE(OpenSettingsStore(FFile));
    auto first = std::make_unique<TSampleSetting>();
    auto second = std::make_unique<TSampleSetting>();
    first->Count = 10;
    second->Count = 20;
    // Each destructor writes all its values without looking at what changed in the store
    // meanwhile. Freeing second stores 20, then freeing first puts 10 over it. The temporary
    // objects used for reading write back what they have just loaded, so they don't disturb the
    // order.
    second.reset();
    EXPECT_EQ(TSampleSetting().Count.Get(), 20);
    first.reset();
    EXPECT_EQ(TSampleSetting().Count.Get(), 10);
}

TEST_F(Settings, WithoutAStoreEverythingStaysAtDefaults)
{
    TSampleSetting setting;
    // Without a store these calls report false instead of failing hard, and the properties remain
    // usable in memory.
    EXPECT_FALSE(setting.Load());
    EXPECT_FALSE(setting.Save());
    EXPECT_FALSE(UpdateFile());
    EXPECT_EQ(setting.Count.Get(), 3);

    // A settings file that exists but cannot be read is never overwritten.
    QDir().mkpath(FFile);
    // A folder now stands at the file's own path. Unlike a file without read permission, it can't
    // be read as a file by a privileged user either. The failed open must leave no store behind,
    // or a later write could go there.
    EXPECT_FALSE(OpenSettingsStore(FFile));
    EXPECT_EQ(SettingsStore(), nullptr);
}

TEST_F(Settings, TheEngineReadsTheObjectOrElseTheDeclaredDefaults)
{
    QDir().mkpath(FFolder + "/Velto2X/Settings");
    // All three values differ from the declared defaults 1, 6 and 50, so each check below shows
    // which source was used.
    const QByteArray stored = "[Global]\nTransSel=0\nInterpolationMode=2\nQuickMaskOpacity=80\n";
    ASSERT_TRUE(test::WriteAll(FFile, stored));
    ASSERT_TRUE(OpenSettingsStore(FFile));

    // No options object: the defaults, not what the store holds.
    ASSERT_EQ(Setting, nullptr);
    EXPECT_TRUE(GlobalSetting().TransSel.Get());
    EXPECT_EQ(GlobalSetting().GetInterpolationMode(), 6);
    EXPECT_EQ(GlobalSetting().QuickMaskOpacity.Get(), 50);
    EXPECT_EQ(GlobalSetting().PaletteAction.Get(), TPaletteAction::paAutomatic);

    CreateGlobalSetting();
    // Comparing addresses proves that the engine gets the live object and not a copy, so changes
    // to the options reach it at once.
    EXPECT_EQ(&GlobalSetting(), Setting);
    EXPECT_FALSE(GlobalSetting().TransSel.Get());
    EXPECT_EQ(GlobalSetting().GetInterpolationMode(), 2);
    FreeGlobalSetting();
}

TEST_F(Settings, FailedWriteKeepsTheOldFileAndTheStore)
{
    ASSERT_TRUE(OpenSettingsStore(FFile));
    {
        // Constructing and destroying an object is enough to put its defaults into the store;
        // UpdateFile then makes the file that must survive.
        TSampleSetting setting;
    }
    ASSERT_TRUE(UpdateFile());
    const QByteArray before = test::ReadAll(FFile);
    {
        TSampleSetting setting;
        setting.Name = QString(300, 'x');
    }
    {
        // The 300-character name can't fit in 32 bytes, so the write breaks off. The limit ends
        // with this scope, before the retry below.
        test::FileSizeLimit limit(32);
        EXPECT_FALSE(UpdateFile());
    }
    EXPECT_EQ(test::ReadAll(FFile), before);
    ASSERT_NE(SettingsStore(), nullptr);
    EXPECT_EQ(TSampleSetting().Name.Get(), QString(300, 'x'));
    // The store still counts its content as unsaved after the failure, so a plain second call
    // writes it, and the restart proves that it reached the disk.
    EXPECT_TRUE(UpdateFile());
    Restart();
    EXPECT_EQ(TSampleSetting().Name.Get(), QString(300, 'x'));
}

TEST_F(Settings, RetargetWritesTheNewFileAtOnce)
{
    ASSERT_TRUE(OpenSettingsStore(FFile));
    {
        TSampleSetting setting;
        setting.Count = 77;
    }
    const QString portable = FFolder + "/program/Settings/config.cfg";
    // The target folder doesn't exist yet and is made on the way. The old path stays empty because
    // nothing was flushed there before the switch.
    ASSERT_TRUE(RetargetSettingsStore(portable));
    EXPECT_TRUE(test::ReadAll(portable).contains("Count=77"));
    EXPECT_FALSE(QFile::exists(FFile));
    CloseSettingsStore();
    ASSERT_TRUE(OpenSettingsStore(portable));
    EXPECT_EQ(TSampleSetting().Count.Get(), 77);
}

TEST_F(Settings, PortableSwitchRetargetsTheStore)
{
    const QString program = FFolder + "/program";
    QDir().mkpath(program);
    TPathUtilities::SetApplicationFolder(program);
    ASSERT_TRUE(OpenSettingsStore());
    const QString before = TPathUtilities::GetConfigFileName();
    {
        TSampleSetting setting;
        setting.Count = 5;
    }
    ASSERT_TRUE(UpdateFile());
    // Going portable changes only what GetConfigFileName returns. The open store moves when
    // RetargetSettingsStore is called without a path and asks for the name again.
    TVersionUtilities::MakePortable();
    ASSERT_TRUE(RetargetSettingsStore());
    EXPECT_EQ(TPathUtilities::GetConfigFileName(), program + "/Settings/config.cfg");
    EXPECT_NE(before, TPathUtilities::GetConfigFileName());
    EXPECT_EQ(SettingsStore()->FileName(), program + "/Settings/config.cfg");
    {
        TSampleSetting setting;
        setting.Count = 6;
    }
    ASSERT_TRUE(UpdateFile());
    EXPECT_TRUE(test::ReadAll(program + "/Settings/config.cfg").contains("Count=6"));
    CloseSettingsStore();
    // The application folder is static and would otherwise stay in force for the tests that
    // follow.
    TPathUtilities::SetApplicationFolder(QString());
}

TEST_F(Settings, KeysCanBeRemoved)
{
    ASSERT_TRUE(OpenSettingsStore(FFile));
    // Written straight into the store, since the sample object has no property for these keys and
    // wouldn't save them itself.
    SettingsStore()->WriteString("frmSample", "FavoriteDir1", "/a");
    SettingsStore()->WriteString("frmSample", "FavoriteDir2", "/b");
    {
        TSampleSetting setting;
        // The key is matched without regard to case. The destructor that runs right after must not
        // bring it back.
        setting.DropKey("favoritedir1");
    }
    ASSERT_TRUE(UpdateFile());
    const QByteArray written = test::ReadAll(FFile);
    EXPECT_FALSE(written.contains("FavoriteDir1"));
    EXPECT_TRUE(written.contains("FavoriteDir2=/b"));
}

} // namespace velto
