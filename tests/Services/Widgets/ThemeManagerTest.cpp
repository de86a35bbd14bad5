/*
 * Checks where a theme manager gets its pictures and what remains when the library is absent or
 * damaged. For the loading tests, BuildTheme writes numbered one-colour PNGs and compiles them
 * into a DLL in a temporary folder; the test loads that DLL and reads the numbers back from the
 * pixels. Tables, built-in pictures and the choice of file name need no compiler. The form icon is
 * shared state outside the manager, so the fixture clears it after each test.
 */
#include "Services/Widgets/ThemeManager.h"

#include "Platform/PngCodec.h"
#include "Services/Widgets/BaseForm.h"
#include "Services/Widgets/ClassicImages.h"
#include "Support/TestSupport.h"

#include <QDataStream>
#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

namespace velto {

namespace {

const TThemeList AllLists[] = {TThemeList::tlToolbar, TThemeList::tlTools, TThemeList::tlPanels,
                               TThemeList::tlSmallToolbar, TThemeList::tlFormImages};

// Each resource is a 4 x 4 PNG whose colour numbers the name, so that the order in
// which images reach a list can be read back.
uint32_t ColourOf(int number)
{
    // Number 1 gives 0xFF0003E6. The five tables hold 186 entries, so the largest value, 186 * 997
    // + 1 = 185443, stays below 2^24 and leaves the alpha byte at 255.
    return 0xFF000000u | uint32_t(number * 997 + 1);
}

QByteArray Png(uint32_t argb)
{
    TGPBitmap bitmap(4, 4);
    bitmap.Fill(argb);
    QByteArray png;
    TPngCodec::Encode(bitmap, png);
    return png;
}

// An icon file with one PNG-compressed 16 x 16 image.
QByteArray IcoFile()
{
    TGPBitmap bitmap(16, 16);
    bitmap.Fill(0xFF3366CCu);
    QByteArray png;
    TPngCodec::Encode(bitmap, png);
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The file header takes 6 bytes and the one directory entry 16, hence the image offset 22. The
    // PNG is appended to the array directly, because streaming a QByteArray would put its length
    // in front.
    out << quint16(0) << quint16(1) << quint16(1) << quint8(16) << quint8(16) << quint8(0) << quint8(0) << quint16(1)
        << quint16(32) << quint32(png.size()) << quint32(22);
    ico.append(png);
    return ico;
}

// Names are quoted because some are resource-script keywords ("MENU", "CURSOR"); the
// language statement between them keeps windres from joining adjacent strings.
QString Statement(const QString& name, const char* type, const QString& file)
{
    return "LANGUAGE 0, 0\n\"" + name + "\" " + type + " \"" + file + "\"\n";
}

struct TThemeFixture {
    QString Folder;
    QString FileName;
};

// Builds a theme library with windres and the linker: every name of the tables, except
// those left out or replaced by bytes that are no PNG, plus the five icon groups.
TThemeFixture BuildTheme(const QString& name, const QSet<QString>& leaveOut = {}, const QSet<QString>& broken = {})
{
    const QString folder = test::NewTempFolder();
    QString script;
    QSet<QString> done;
    int number = 0;
    for (TThemeList which : AllLists)
        for (const QString& resource : TThemeManager::Names(which)) {
            // Counts skipped entries too, so a colour stands for a position in the joined tables,
            // not for the number of files written. A name at positions 3 and 80 is stored once, in
            // colour 3, and leaving a name out shifts no later colour.
            ++number;
            if (done.contains(resource) || leaveOut.contains(resource))
                continue;
            done.insert(resource);
            const QString file = folder + "/" + resource + ".png";
            test::WriteAll(file, broken.contains(resource) ? QByteArray("not a picture") : Png(ColourOf(number)));
            script += Statement(resource, "RCDATA", file);
        }
    const QString ico = folder + "/new.ico";
    test::WriteAll(ico, IcoFile());
    for (const QString& icon : TThemeManager::IconNames())
        script += Statement(icon, "ICON", ico);
    const QString dll = test::BuildResourceDll(folder, name, script, true);
    // LoadTheme gets a bare file name, as the folder goes to the manager's constructor. An empty
    // name tells the test that the build failed.
    return {folder, dll.isEmpty() ? QString() : QFileInfo(dll).fileName()};
}

bool HaveMingw()
{
    return test::HaveTool("x86_64-w64-mingw32-windres") && test::HaveTool("x86_64-w64-mingw32-gcc");
}

// One pixel with non-zero alpha is enough. A null image has no pixels to look at and gives false,
// so a missing picture fails as well.
bool Visible(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

class ThemeManager : public ::testing::Test {
protected:
    // LoadTheme can set the icon that ThemeFormIcon returns. Without this reset, a later test that
    // expects a null icon after a failed load would find the one from an earlier test.
    void TearDown() override { SetThemeFormIcon(QIcon()); }
};

} // namespace

TEST_F(ThemeManager, TablesHaveTheirSizesAndBuiltInPictures)
{
    const std::pair<TThemeList, int> sizes[] = {{TThemeList::tlToolbar, 74},
                                                {TThemeList::tlTools, 34},
                                                {TThemeList::tlPanels, 12},
                                                {TThemeList::tlSmallToolbar, 28},
                                                {TThemeList::tlFormImages, 38}};
    for (const auto& [which, count] : sizes) {
        EXPECT_EQ(TThemeManager::Names(which).size(), count);
        const TPngImageList list = TThemeManager::BuiltInList(which);
        ASSERT_EQ(list.Count(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(Visible(list.Image(i))) << TThemeManager::Names(which)[i].toStdString();
    }
    EXPECT_EQ(TThemeManager::Names(TThemeList::tlToolbar)[39], "IMPORT");
    EXPECT_EQ(TThemeManager::Names(TThemeList::tlTools)[25], "TOOLRULER");
    EXPECT_EQ(TThemeManager::BuiltInList(TThemeList::tlSmallToolbar).Image(0).size(), QSize(10, 10));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(TThemeManager::BuiltInIcon(i).isNull());
    EXPECT_TRUE(Visible(ClassicImage("XX_ICON3", 32)));
    EXPECT_TRUE(Visible(ClassicImage("XX_ICON4", 32)));
}

TEST_F(ThemeManager, ChoosingTheFile)
{
    const QString folder = test::NewTempFolder();
    // A light background asks for the Dark variant and a dark one for the Light variant. The
    // folder is still empty, so the name is chosen without the file being there.
    EXPECT_EQ(TThemeManager::ChooseThemeFile(folder, "SimpleColor", QColor(240, 240, 240)), "SimpleColorDark.dll");
    EXPECT_EQ(TThemeManager::ChooseThemeFile(folder, "SimpleColor", QColor(40, 40, 40)), "SimpleColorLight.dll");
    // Luminance 128 is light: (30 * 128 + 59 * 128 + 11 * 128) / 100.
    EXPECT_EQ(TThemeManager::ChooseThemeFile(folder, "X", QColor(128, 128, 128)), "XDark.dll");
    // (30 * 127 + 59 * 128 + 11 * 128) / 100 is 127.7, just under 128, so one step less of red
    // flips the choice.
    EXPECT_EQ(TThemeManager::ChooseThemeFile(folder, "X", QColor(127, 128, 128)), "XLight.dll");
    test::WriteAll(folder + "/SimpleColor.dll", "x");
    EXPECT_EQ(TThemeManager::ChooseThemeFile(folder, "SimpleColor", QColor(240, 240, 240)), "SimpleColor.dll");
    // The result must be empty for a name that is empty or could lead out of the folder: a parent
    // step, an absolute path, a backslash or a drive prefix.
    for (const char* unsafe : {"", "..", "../Themes/SimpleColor", "/etc/passwd", "a\\b", "C:evil"})
        EXPECT_TRUE(TThemeManager::ChooseThemeFile(folder, unsafe, Qt::white).isEmpty()) << unsafe;

    EXPECT_EQ(TThemeManager(folder, Qt::white).FormIconName(), "XX_ICON4");
    EXPECT_EQ(TThemeManager(folder, Qt::black).FormIconName(), "XX_ICON3");
}

TEST_F(ThemeManager, LoadsEveryImageInTableOrder)
{
    if (!HaveMingw())
        GTEST_SKIP() << "mingw-w64 is not installed";
    const TThemeFixture theme = BuildTheme("Test");
    ASSERT_FALSE(theme.FileName.isEmpty());
    TThemeManager manager(theme.Folder, Qt::black);
    ASSERT_TRUE(manager.LoadTheme(theme.FileName));
    EXPECT_TRUE(manager.Loaded());
    int number = 0;
    QHash<QString, int> firstNumber;
    for (TThemeList which : AllLists) {
        const QStringList& names = TThemeManager::Names(which);
        const TPngImageList& list = manager.List(which);
        ASSERT_EQ(list.Count(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            ++number;
            // A name met before keeps the number of its first place, because BuildTheme stored
            // just that one picture. If toolbar position 5 comes back in a later table, colour 5
            // is expected there too.
            const int expected = firstNumber.contains(names[i]) ? firstNumber[names[i]] : number;
            firstNumber.insert(names[i], expected);
            EXPECT_EQ(list.Image(i).pixel(0, 0), ColourOf(expected)) << names[i].toStdString();
        }
    }
    for (int i = 0; i < 5; ++i) {
        const QIcon icon = manager.GetIcon(i);
        ASSERT_FALSE(icon.isNull()) << i;
        EXPECT_EQ(icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32).pixel(8, 8), 0xFF3366CCu);
    }
    EXPECT_TRUE(manager.GetIcon(5).isNull());
    EXPECT_TRUE(manager.GetIcon(-1).isNull());
    EXPECT_FALSE(ThemeFormIcon().isNull());
    EXPECT_FALSE(manager.Toolbar.Icon(0).pixmap(16, 16, QIcon::Disabled).isNull());
}

TEST_F(ThemeManager, MissingOrBrokenImageStopsTheLaterLists)
{
    if (!HaveMingw())
        GTEST_SKIP() << "mingw-w64 is not installed";
    struct Case {
        const char* what;
        QSet<QString> leaveOut;
        QSet<QString> broken;
    };
    const Case cases[] = {{"TOOLZOOM missing", {"TOOLZOOM"}, {}}, {"TOOLZOOM is no PNG", {}, {"TOOLZOOM"}}};
    for (const Case& c : cases) {
        const TThemeFixture theme = BuildTheme("Broken", c.leaveOut, c.broken);
        ASSERT_FALSE(theme.FileName.isEmpty());
        TThemeManager manager(theme.Folder, Qt::black);
        EXPECT_FALSE(manager.LoadTheme(theme.FileName)) << c.what;
        EXPECT_EQ(manager.Toolbar.Count(), 74) << c.what;
        // The images after the missing one move up by one.
        const QStringList& tools = TThemeManager::Names(TThemeList::tlTools);
        // The list with the failure is still read to its end, which gives 34 - 1 = 33 images; the
        // lists after it stay empty.
        ASSERT_EQ(manager.Tools.Count(), 33) << c.what;
        EXPECT_EQ(tools.indexOf("TOOLZOOM"), 26);
        // The toolbar has numbers 1 to 74, so index 26 of the tools is number 101 and index 27 is
        // 74 + 28 = 102. With TOOLZOOM gone from index 26, picture 102 sits there.
        EXPECT_EQ(manager.Tools.Image(26).pixel(0, 0), ColourOf(74 + 28)) << c.what;
        EXPECT_EQ(manager.Panels.Count(), 0);
        EXPECT_EQ(manager.SmallToolbar.Count(), 0);
        EXPECT_EQ(manager.FormImages.Count(), 0);
        // The icons still come from the library.
        EXPECT_FALSE(manager.GetIcon(0).isNull());
        EXPECT_TRUE(ThemeFormIcon().isNull());
    }
}

TEST_F(ThemeManager, WithoutALibraryTheBuiltInImagesStay)
{
    const QString folder = test::NewTempFolder();
    test::WriteAll(folder + "/Fake.dll", "MZ but nothing else");
    for (const char* file : {"Missing.dll", "Fake.dll", "../Fake.dll", ""}) {
        TThemeManager manager(folder, Qt::black);
        EXPECT_FALSE(manager.LoadTheme(file)) << file;
        // The manager's own lists stay empty and are not filled from BuiltInList, whereas GetIcon
        // still has an icon for 0 to 4.
        for (TThemeList which : AllLists)
            EXPECT_EQ(manager.List(which).Count(), 0);
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(manager.GetIcon(i).isNull());
        EXPECT_TRUE(ThemeFormIcon().isNull());
    }
}

} // namespace velto
