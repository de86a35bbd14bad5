#include "Batch/IconCustomization.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTIcon.h"
#include "Platform/CodePage.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

using namespace velto;
using namespace velto::test;

namespace {

mode_t Mode(const QString& Path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(Path).constData(), &info);
    return info.st_mode & 07777;
}

std::unique_ptr<TVTIcon> Icon()
{
    RegisterDocumentFormats();
    auto icon = std::make_unique<TVTIcon>();
    icon->AddNewImage(32, 32, bc32Bits);
    icon->GetImage(0)->FBitmap.Fill(0xFF2050A0u);
    return icon;
}

QStringList IconFiles(const QString& Folder)
{
    return QDir(Folder).entryList({"Velto_Customization_*"}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

TEST(IconCustomization, AFolderGetsAHiddenIconFileNamedInDesktopIniAndANewOneEachTime)
{
    const QString dir = NewTempFolder();
    std::unique_ptr<TVTIcon> icon = Icon();
    TCustomize customize;
    ASSERT_TRUE(customize.CustomizeIcon(dir, *icon));
    static const QRegularExpression name("^Velto_Customization_\\{[0-9A-F-]{36}\\}\\.ico$");
    ASSERT_TRUE(name.match(customize.CustomizedIconName).hasMatch()) << customize.CustomizedIconName.toStdString();
    EXPECT_EQ(IconFiles(dir), QStringList{customize.CustomizedIconName});
    const QString file = dir + "/" + customize.CustomizedIconName;
    EXPECT_EQ(Mode(file) & 0222, 0u);
    if (HaveTool("icotool")) {
        QByteArray listed;
        ASSERT_EQ(RunTool("icotool", {"-l", file}, &listed), 0);
        EXPECT_TRUE(listed.contains("--width=32 --height=32 --bit-depth=32")) << listed.toStdString();
    }
    const QString n = customize.CustomizedIconName;
    EXPECT_EQ(ReadAll(dir + "/Desktop.ini"),
              QString("[.ShellClassInfo]\r\nIconResource=%1,0\r\nIconFile=%1\r\nIconIndex=0\r\n").arg(n).toUtf8());
    EXPECT_EQ(Mode(dir + "/Desktop.ini") & 0222, 0u);
    QString found;
    int index = -1;
    EXPECT_TRUE(customize.HasCustomization(dir, found, index));
    EXPECT_EQ(found, file);
    EXPECT_EQ(index, 0);

    ASSERT_TRUE(customize.CustomizeIcon(dir, *icon));
    EXPECT_NE(customize.CustomizedIconName, n);
    EXPECT_EQ(IconFiles(dir), QStringList{customize.CustomizedIconName});
}

TEST(IconCustomization, RemovalKeepsOtherSectionsByteForByteOrDeletesAFileOfIconKeysOnly)
{
    const QString dir = NewTempFolder();
    const QByteArray utf16 = [] {
        const QString text = "; mine\r\n[ViewState]\r\nMode=4\r\n[.ShellClassInfo]\r\nIconResource=x.ico,0\r\n"
                             "InfoTip=Fotos é\r\nIconFile=x.ico\r\n[.ShellClassInfo.W]\r\nIconFile=x.ico\r\n";
        return QByteArray("\xFF\xFE", 2) +
               QByteArray(reinterpret_cast<const char*>(text.utf16()), qsizetype(text.size()) * qsizetype(2));
    }();
    const QString kept = "; mine\r\n[ViewState]\r\nMode=4\r\n[.ShellClassInfo]\r\nInfoTip=Fotos é\r\n";
    ASSERT_TRUE(WriteAll(dir + "/Desktop.ini", utf16));
    ASSERT_TRUE(WriteAll(dir + "/Velto_Customization_{old}.ico", "old"));
    TCustomize customize;
    ASSERT_TRUE(customize.RemoveCustomization(dir));
    EXPECT_TRUE(IconFiles(dir).isEmpty());
    EXPECT_EQ(ReadAll(dir + "/Desktop.ini"),
              QByteArray("\xFF\xFE", 2) +
                  QByteArray(reinterpret_cast<const char*>(kept.utf16()), qsizetype(kept.size()) * qsizetype(2)));

    // Windows-1252, only icon keys: the file goes.
    const QString other = NewTempFolder();
    ASSERT_TRUE(WriteAll(other + "/Desktop.ini", "[.ShellClassInfo]\r\nIconFile=a.ico\r\nIconIndex=0\r\n"));
    ASSERT_TRUE(customize.RemoveCustomization(other));
    EXPECT_FALSE(QFile::exists(other + "/Desktop.ini"));
    // Nothing to remove is no failure.
    EXPECT_TRUE(customize.RemoveCustomization(other));
    // And é survives an edit of a Windows-1252 file.
    ASSERT_TRUE(WriteAll(other + "/Desktop.ini",
                         TCodePage::ToWindows1252("[.ShellClassInfo]\r\nInfoTip=café\r\nIconFile=a.ico\r\n")));
    ASSERT_TRUE(customize.RemoveCustomization(other));
    EXPECT_EQ(ReadAll(other + "/Desktop.ini"), TCodePage::ToWindows1252("[.ShellClassInfo]\r\nInfoTip=café\r\n"));
}

TEST(IconCustomization, TheNamedIconIsFoundByEveryRule)
{
    const QString dir = NewTempFolder();
    QDir(dir).mkpath("icons/sub");
    ASSERT_TRUE(WriteAll(dir + "/icons/sub/a.ico", "x"));
    ASSERT_TRUE(WriteAll(dir + "/é.ico", "x"));
    qputenv("VELTO_ICONS", (dir + "/icons").toUtf8());
    struct Row {
        const char* Name;
        QByteArray Ini;
        QString File;
        int Index;
    };
    const std::vector<Row> rows = {
        {"resource, full path", "[.ShellClassInfo]\r\nIconResource=" + (dir + "/icons/sub/a.ico").toUtf8() + ",-4\r\n",
         dir + "/icons/sub/a.ico", -4},
        {"resource, missing file", "[.ShellClassInfo]\r\nIconResource=" + dir.toUtf8() + "/none.ico,-4\r\n", "", 0},
        {"resource, not a number", "[.ShellClassInfo]\r\nIconResource=icons/sub/a.ico,x\r\n", "", 0},
        {"relative with backslashes", "[.ShellClassInfo]\r\nIconResource=icons\\sub\\a.ico,2\r\n",
         dir + "/icons/sub/a.ico", 2},
        {"icon file and index", "[.ShellClassInfo]\r\nIconFile=icons/sub/a.ico\r\nIconIndex=3\r\n",
         dir + "/icons/sub/a.ico", 3},
        {"variable", "[.ShellClassInfo]\r\nIconFile=%VELTO_ICONS%/sub/a.ico\r\n", dir + "/icons/sub/a.ico", 0},
        {"wide name in UTF-7", "[.ShellClassInfo]\r\nIconFile=?.ico\r\n[.ShellClassInfo.W]\r\nIconFile=+AOk-.ico\r\n",
         dir + "/é.ico", 0},
        {"drive letter", "[.ShellClassInfo]\r\nIconResource=C:\\icons\\a.ico,1\r\n", "", 0},
    };
    TCustomize customize;
    for (const Row& row : rows) {
        ASSERT_TRUE(WriteAll(dir + "/Desktop.ini", row.Ini));
        QString name = "stale";
        int index = 99;
        EXPECT_EQ(customize.HasCustomization(dir, name, index), !row.File.isEmpty()) << row.Name;
        EXPECT_EQ(name, row.File) << row.Name;
        EXPECT_EQ(index, row.Index) << row.Name;
    }
    QFile::remove(dir + "/Desktop.ini");
    QString name = "stale";
    int index = 5;
    EXPECT_FALSE(customize.HasCustomization(dir, name, index));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(index, 0);
    qunsetenv("VELTO_ICONS");
}

TEST(IconCustomization, OnlyMountPointsOfWindowsMediaAreDrives)
{
    const QString dir = NewTempFolder();
    QDir(dir).mkdir("abc");
    EXPECT_FALSE(TCustomize::IsDrive(dir + "/abc"));
    EXPECT_FALSE(TCustomize::IsDrive("abc"));
    EXPECT_FALSE(TCustomize::IsDrive(""));
    // The root of a Linux file system is a folder.
    EXPECT_FALSE(TCustomize::IsDrive("/"));
}

TEST(IconCustomization, SettingsFilesThatMayNotBeEditedFailAndStayAsTheyWere)
{
    std::unique_ptr<TVTIcon> icon = Icon();
    TCustomize customize;
    // A "Desktop.ini" that links outside the folder.
    const QString outside = NewTempFolder();
    ASSERT_TRUE(WriteAll(outside + "/target.ini", "[x]\r\nk=v\r\n"));
    const QString linked = NewTempFolder();
    ASSERT_EQ(::symlink(QFile::encodeName(outside + "/target.ini").constData(),
                        QFile::encodeName(linked + "/Desktop.ini").constData()),
              0);
    EXPECT_FALSE(customize.CustomizeIcon(linked, *icon));
    EXPECT_FALSE(customize.RemoveCustomization(linked));
    EXPECT_EQ(ReadAll(outside + "/target.ini"), "[x]\r\nk=v\r\n");

    // A link named like the icon file goes, its target and the target's mode stay.
    ASSERT_TRUE(WriteAll(outside + "/precious.ico", "precious"));
    ::chmod(QFile::encodeName(outside + "/precious.ico").constData(), 0640);
    const QString folder = NewTempFolder();
    ASSERT_EQ(::symlink(QFile::encodeName(outside + "/precious.ico").constData(),
                        QFile::encodeName(folder + "/Velto_Customization_{link}.ico").constData()),
              0);
    ASSERT_TRUE(customize.CustomizeIcon(folder, *icon));
    EXPECT_FALSE(QFileInfo(folder + "/Velto_Customization_{link}.ico").isSymLink());
    EXPECT_EQ(ReadAll(outside + "/precious.ico"), "precious");
    EXPECT_EQ(Mode(outside + "/precious.ico"), mode_t(0640));

    // A 5 MB "Desktop.ini" is not edited.
    const QString big = NewTempFolder();
    const QByteArray huge = "[.ShellClassInfo]\r\n" + QByteArray(5 * 1024 * 1024, ';');
    ASSERT_TRUE(WriteAll(big + "/Desktop.ini", huge));
    EXPECT_FALSE(customize.CustomizeIcon(big, *icon));
    EXPECT_EQ(ReadAll(big + "/Desktop.ini"), huge);
    // A folder that is gone.
    EXPECT_FALSE(customize.CustomizeIcon(big + "/missing", *icon));
}
