/*
 * Exercises TCustomize on real files: it gives a folder or a drive an icon, reads it back and
 * takes it away again. A folder gets an icon file and a Desktop.ini naming it, and the file
 * managers' metadata is told; a mounted drive gets an autorun.inf and no metadata. Most checks run
 * in temporary folders with a recording metadata object, while others mount FAT and NTFS images or
 * talk to a private session bus. CustomizedIconName is read after CustomizeIcon, since each run
 * picks a new name. Tests whose tools or rights are lacking are skipped.
 */
#include "Batch/IconCustomization.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTIcon.h"
#include "Platform/CodePage.h"
#include "Platform/FileAttributes.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

using namespace velto;
using namespace velto::test;

namespace {

mode_t Mode(const QString& Path)
{
    // lstat looks at a link itself and not at its target, and the mask below drops the file type
    // and keeps the permission bits.
    struct stat info {};
    ::lstat(QFile::encodeName(Path).constData(), &info);
    return info.st_mode & 07777;
}

// Registers the document formats too, so they are in place before CustomizeIcon is called with the
// result. The single 32x32 image at 32 bits is what the icotool listings are compared with.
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
    // Hidden and System widen the listing, so that a leftover icon file is not overlooked because
    // of its kind.
    return QDir(Folder).entryList({"Velto_Customization_*"}, QDir::Files | QDir::Hidden | QDir::System);
}

// The file managers' metadata as a map, with every change recorded.
class RecordingMetadata : public IFolderIconMetadata {
public:
    bool SetCustomIcon(const QString& Folder, const QString& IconFile) override
    {
        // The tests compare these strings whole, so their wording and the single spaces matter.
        Calls << "set " + Folder + " " + IconFile;
        Icons[Folder] = IconFile;
        return true;
    }
    bool UnsetCustomIcon(const QString& Folder) override
    {
        Calls << "unset " + Folder;
        Icons.remove(Folder);
        return true;
    }
    // An unknown folder gives an empty string, which stands for no icon.
    QString CustomIcon(const QString& Folder) const override { return Icons.value(Folder); }

    QStringList Calls;
    QMap<QString, QString> Icons;
};

// Shared by the tests that do not look at the metadata. Its entries stay from one test to the
// next, but they are keyed by folder and each test works in folders of its own. Tests that check
// Calls make a local object instead.
RecordingMetadata Metadata;

} // namespace

TEST(IconCustomization, AFolderGetsAHiddenIconFileNamedInDesktopIniAndANewOneEachTime)
{
    const QString dir = NewTempFolder();
    std::unique_ptr<TVTIcon> icon = Icon();
    TCustomize customize(Metadata);
    ASSERT_TRUE(customize.CustomizeIcon(dir, *icon));
    // 36 characters are the 32 upper-case hex digits of a GUID and its 4 hyphens.
    static const QRegularExpression name("^Velto_Customization_\\{[0-9A-F-]{36}\\}\\.ico$");
    ASSERT_TRUE(name.match(customize.CustomizedIconName).hasMatch()) << customize.CustomizedIconName.toStdString();
    EXPECT_EQ(IconFiles(dir), QStringList{customize.CustomizedIconName});
    const QString file = dir + "/" + customize.CustomizedIconName;
    // 0222 is the write bit of owner, group and others; none may be set, so the file is read-only.
    EXPECT_EQ(Mode(file) & 0222, 0u);
    if (HaveTool("icotool")) {
        QByteArray listed;
        ASSERT_EQ(RunTool("icotool", {"-l", file}, &listed), 0);
        EXPECT_TRUE(listed.contains("--width=32 --height=32 --bit-depth=32")) << listed.toStdString();
    }
    const QString n = customize.CustomizedIconName;
    // The icon is named in two forms, IconResource with the index after a comma and the older pair
    // IconFile and IconIndex. The name is relative, so the folder can be moved.
    EXPECT_EQ(ReadAll(dir + "/Desktop.ini"),
              QString("[.ShellClassInfo]\r\nIconResource=%1,0\r\nIconFile=%1\r\nIconIndex=0\r\n").arg(n).toUtf8());
    EXPECT_EQ(Mode(dir + "/Desktop.ini") & 0222, 0u);
    QString found;
    // Starts at a value the call must replace, so an index left unset would show.
    int index = -1;
    EXPECT_TRUE(customize.HasCustomization(dir, found, index));
    // The settings hold the bare name, while HasCustomization gives the full path.
    EXPECT_EQ(found, file);
    EXPECT_EQ(index, 0);

    // The second run has to replace a Desktop.ini and an icon file that are read-only by now. Only
    // the new icon file may be left afterwards.
    ASSERT_TRUE(customize.CustomizeIcon(dir, *icon));
    EXPECT_NE(customize.CustomizedIconName, n);
    EXPECT_EQ(IconFiles(dir), QStringList{customize.CustomizedIconName});
}

TEST(IconCustomization, RemovalKeepsOtherSectionsByteForByteOrDeletesAFileOfIconKeysOnly)
{
    const QString dir = NewTempFolder();
    // UTF-16 text behind the byte order mark FF FE. utf16() gives units in the machine's own
    // order, which agrees with that mark on a little-endian machine, and each unit takes two
    // bytes.
    const QByteArray utf16 = [] {
        const QString text = "; mine\r\n[ViewState]\r\nMode=4\r\n[.ShellClassInfo]\r\nIconResource=x.ico,0\r\n"
                             "InfoTip=Fotos é\r\nIconFile=x.ico\r\n[.ShellClassInfo.W]\r\nIconFile=x.ico\r\n";
        return QByteArray("\xFF\xFE", 2) +
               QByteArray(reinterpret_cast<const char*>(text.utf16()), qsizetype(text.size()) * qsizetype(2));
    }();
    // The three icon keys go, and the .ShellClassInfo.W section goes with the only key it had. The
    // comment, [ViewState] and InfoTip stay, in their order and in the same encoding.
    const QString kept = "; mine\r\n[ViewState]\r\nMode=4\r\n[.ShellClassInfo]\r\nInfoTip=Fotos é\r\n";
    ASSERT_TRUE(WriteAll(dir + "/Desktop.ini", utf16));
    // Desktop.ini names x.ico and not this file, so it is the prefix of the name that gets it
    // deleted.
    ASSERT_TRUE(WriteAll(dir + "/Velto_Customization_{old}.ico", "old"));
    TCustomize customize(Metadata);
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
    // In Windows-1252 é is the single byte E9. Had the file been written back as UTF-8, the letter
    // would take two bytes and the comparison would fail.
    EXPECT_EQ(ReadAll(other + "/Desktop.ini"), TCodePage::ToWindows1252("[.ShellClassInfo]\r\nInfoTip=café\r\n"));
}

TEST(IconCustomization, TheNamedIconIsFoundByEveryRule)
{
    const QString dir = NewTempFolder();
    QDir(dir).mkpath("icons/sub");
    ASSERT_TRUE(WriteAll(dir + "/icons/sub/a.ico", "x"));
    ASSERT_TRUE(WriteAll(dir + "/é.ico", "x"));
    // Gives the "variable" row something to expand; the environment belongs to the whole process,
    // so the test unsets it at the end.
    qputenv("VELTO_ICONS", (dir + "/icons").toUtf8());
    // An empty File means that no icon may be found, and Index must then be 0.
    struct Row {
        const char* Name;
        QByteArray Ini;
        QString File;
        int Index;
    };
    // A negative index such as -4 is passed on unchanged. A file that does not exist, an index
    // that is no number and a path with a drive letter all count as no icon. Relative names start
    // at the folder, and backslashes separate like slashes. In the wide row "+AOk-" is UTF-7: AOk
    // decodes to the bytes 00 E9, which is é, and this name wins over "?.ico".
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
    TCustomize customize(Metadata);
    for (const Row& row : rows) {
        ASSERT_TRUE(WriteAll(dir + "/Desktop.ini", row.Ini));
        // Both variables start with values that no row expects, so a failed lookup must clear them
        // and not merely return false.
        QString name = "stale";
        int index = 99;
        EXPECT_EQ(customize.HasCustomization(dir, name, index), !row.File.isEmpty()) << row.Name;
        EXPECT_EQ(name, row.File) << row.Name;
        EXPECT_EQ(index, row.Index) << row.Name;
    }
    // Without settings the metadata is asked, and it has no entry for this folder.
    QFile::remove(dir + "/Desktop.ini");
    QString name = "stale";
    int index = 5;
    EXPECT_FALSE(customize.HasCustomization(dir, name, index));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(index, 0);
    qunsetenv("VELTO_ICONS");
}

// Covers the paths that must be refused: a plain folder, a relative name, an empty one and the
// root. The tests that mount an image check the accepted case.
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
    TCustomize customize(Metadata);
    // A "Desktop.ini" that links outside the folder.
    const QString outside = NewTempFolder();
    ASSERT_TRUE(WriteAll(outside + "/target.ini", "[x]\r\nk=v\r\n"));
    const QString linked = NewTempFolder();
    ASSERT_EQ(::symlink(QFile::encodeName(outside + "/target.ini").constData(),
                        QFile::encodeName(linked + "/Desktop.ini").constData()),
              0);
    // Writing through the link would change a file elsewhere, so customizing and removing both
    // refuse it, and the target keeps its content.
    EXPECT_FALSE(customize.CustomizeIcon(linked, *icon));
    EXPECT_FALSE(customize.RemoveCustomization(linked));
    EXPECT_EQ(ReadAll(outside + "/target.ini"), "[x]\r\nk=v\r\n");

    // A link named like the icon file goes, its target and the target's mode stay.
    ASSERT_TRUE(WriteAll(outside + "/precious.ico", "precious"));
    ::chmod(QFile::encodeName(outside + "/precious.ico").constData(), 0640);
    const QString folder = NewTempFolder();
    // The link matches the pattern of old icon files, so customizing clears it away.
    ASSERT_EQ(::symlink(QFile::encodeName(outside + "/precious.ico").constData(),
                        QFile::encodeName(folder + "/Velto_Customization_{link}.ico").constData()),
              0);
    ASSERT_TRUE(customize.CustomizeIcon(folder, *icon));
    // Also holds when nothing is left under that name.
    EXPECT_FALSE(QFileInfo(folder + "/Velto_Customization_{link}.ico").isSymLink());
    EXPECT_EQ(ReadAll(outside + "/precious.ico"), "precious");
    // Lifting a read-only mode through the link before deleting it would alter the target, and
    // 0640 would not survive.
    EXPECT_EQ(Mode(outside + "/precious.ico"), mode_t(0640));

    // A 5 MB "Desktop.ini" is not edited.
    const QString big = NewTempFolder();
    // 5 * 1024 * 1024 is 5,242,880 semicolons after a well-formed section header.
    const QByteArray huge = "[.ShellClassInfo]\r\n" + QByteArray(5 * 1024 * 1024, ';');
    ASSERT_TRUE(WriteAll(big + "/Desktop.ini", huge));
    EXPECT_FALSE(customize.CustomizeIcon(big, *icon));
    // The refusal must come before anything is written, so the file is compared in full.
    EXPECT_EQ(ReadAll(big + "/Desktop.ini"), huge);
    // A folder that is gone.
    EXPECT_FALSE(customize.CustomizeIcon(big + "/missing", *icon));
}

TEST(IconCustomization, TheFileManagersMetadataFollowsTheFolderIcon)
{
    const QString dir = NewTempFolder();
    std::unique_ptr<TVTIcon> icon = Icon();
    // A recorder of its own, so Calls starts empty and can be compared as a whole.
    RecordingMetadata metadata;
    TCustomize customize(metadata);
    ASSERT_TRUE(customize.CustomizeIcon(dir, *icon));
    const QString file = dir + "/" + customize.CustomizedIconName;
    // Exactly one call, with the full path of the icon file and not the bare name that Desktop.ini
    // holds.
    EXPECT_EQ(metadata.Calls, QStringList{"set " + dir + " " + file});

    // Without an icon named in "Desktop.ini" the metadata's file is the folder's icon,
    // while it exists.
    ASSERT_TRUE(QFile::remove(dir + "/Desktop.ini"));
    QString name;
    int index = 7;
    EXPECT_TRUE(customize.HasCustomization(dir, name, index));
    EXPECT_EQ(name, file);
    // The metadata carries no index, so the 7 from above must become 0.
    EXPECT_EQ(index, 0);
    // An entry pointing to a missing file counts as no icon, and name is cleared again.
    metadata.Icons[dir] = dir + "/gone.ico";
    EXPECT_FALSE(customize.HasCustomization(dir, name, index));
    EXPECT_TRUE(name.isEmpty());

    metadata.Calls.clear();
    // Succeeds although Desktop.ini is gone already; the metadata is still unset, once.
    ASSERT_TRUE(customize.RemoveCustomization(dir));
    EXPECT_EQ(metadata.Calls, QStringList{"unset " + dir});
    EXPECT_FALSE(customize.HasCustomization(dir, name, index));

    // A folder whose files could not be written gets no metadata.
    const QString outside = NewTempFolder();
    ASSERT_TRUE(WriteAll(outside + "/target.ini", "[x]\r\n"));
    const QString linked = NewTempFolder();
    ASSERT_EQ(::symlink(QFile::encodeName(outside + "/target.ini").constData(),
                        QFile::encodeName(linked + "/Desktop.ini").constData()),
              0);
    metadata.Calls.clear();
    EXPECT_FALSE(customize.CustomizeIcon(linked, *icon));
    // Neither a "set" nor an "unset" may be recorded when customizing fails.
    EXPECT_TRUE(metadata.Calls.isEmpty());
}

namespace {

// Runs in a process of its own, whose first use of GIO meets a private session bus
// with gvfs's metadata daemon, storing into this process's data folder. Returns the
// exit code: 0 when every step showed what it should.
int CustomizeOnAPrivateBus()
{
    QProcess daemon;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The bus finds gvfs's services among the system's data folders.
    environment.insert("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    daemon.setProcessEnvironment(environment);
    // --nofork keeps the bus a child of this QProcess, so kill() reaches it. --print-address=1
    // writes the address to standard output, and its arrival shows that the bus is ready.
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000))
        return 2;
    // The line ends with a newline, which must not become part of the address.
    const QByteArray address = daemon.readLine().trimmed();
    // Has to be set before TCustomize touches GIO, which looks up the session bus in the
    // environment.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // Ends the bus before reporting, so no daemon outlives a failed step. The code 1 tells a
    // failed step from 2, a bus that did not start.
    const auto fail = [&](const char* Step, const QByteArray& Detail = {}) {
        fprintf(stderr, "%s %s\n", Step, Detail.constData());
        daemon.kill();
        daemon.waitForFinished(5000);
        return 1;
    };
    // Asks through the gio program, a separate process, and so sees what was stored and not what
    // this process remembers.
    const auto recorded = [](const QString& Folder) {
        QByteArray listed;
        RunTool("gio", {"info", "-a", "metadata::custom-icon", Folder}, &listed);
        return listed;
    };

    const QString dir = NewTempFolder();
    std::unique_ptr<TVTIcon> icon = Icon();
    // Made without a metadata object, unlike in the other tests, so it uses the desktop's own
    // store.
    TCustomize customize;
    if (!customize.CustomizeIcon(dir, *icon))
        return fail("customize");
    const QString file = dir + "/" + customize.CustomizedIconName;
    const QByteArray shown = recorded(dir);
    // The store holds a file URL, so the path is encoded before it is looked for.
    if (!shown.contains("metadata::custom-icon: " + QUrl::fromLocalFile(file).toEncoded()))
        return fail("gio info after customizing:", shown);
    QString name;
    int index = -1;
    // With Desktop.ini gone, the answer can come from the metadata alone.
    QFile::remove(dir + "/Desktop.ini");
    if (!customize.HasCustomization(dir, name, index) || name != file)
        return fail("read back:", name.toUtf8());
    if (!customize.RemoveCustomization(dir))
        return fail("remove");
    if (recorded(dir).contains("metadata::custom-icon"))
        return fail("gio info after removal:", recorded(dir));
    daemon.kill();
    daemon.waitForFinished(5000);
    return 0;
}

} // namespace

TEST(IconCustomizationDeathTest, TheDesktopsMetadataStoreShowsTheIconUntilRemoval)
{
    if (!HaveTool("dbus-daemon") || !HaveTool("gio") || !QFile::exists("/usr/libexec/gvfsd-metadata"))
        GTEST_SKIP() << "needs dbus-daemon, gio and gvfs's metadata daemon (gvfs-daemons)";
    // The threadsafe style starts the test program anew for the child instead of only forking, so
    // GIO state left by earlier tests is not carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // CustomizeOnAPrivateBus runs in the child, and its return value becomes the exit code, with 0
    // as the one success.
    EXPECT_EXIT(exit(CustomizeOnAPrivateBus()), ::testing::ExitedWithCode(0), "");
}

namespace {

// Customizes a mounted drive and checks what every drive gets: an autorun.inf naming the
// icon, no Desktop.ini, nothing asked of the desktop's metadata, and the customization
// read back. The icon's file name; empty when the drive was not customized.
QString CustomizeDrive(TCustomize& Customize, const RecordingMetadata& Metadata, const QString& Drive)
{
    const std::unique_ptr<TVTIcon> icon = Icon();
    if (!Customize.CustomizeIcon(Drive, *icon)) {
        // The ASSERT macros need a function returning void, so the failure is added by hand and
        // the empty name tells the caller to stop.
        ADD_FAILURE() << "not customized: " << Drive.toStdString();
        return QString();
    }
    const QString name = Customize.CustomizedIconName;
    EXPECT_EQ(ReadAll(Drive + "/autorun.inf"), QString("[autorun]\r\nicon=%1\r\n").arg(name).toUtf8());
    EXPECT_FALSE(QFile::exists(Drive + "/Desktop.ini"));
    // Means something only if Metadata is the object Customize was built with.
    EXPECT_TRUE(Metadata.Calls.isEmpty());
    QString found;
    int index = -1;
    EXPECT_TRUE(Customize.HasCustomization(Drive, found, index));
    EXPECT_EQ(found, Drive + "/" + name);
    return name;
}

} // namespace

TEST(IconCustomization, ALoopMountedFatDriveGetsAutorunInfAndLosesItOnRemoval)
{
    if (::geteuid() != 0 || !HaveTool("mkfs.vfat") || !HaveTool("mattrib") || !HaveTool("mount"))
        GTEST_SKIP() << "needs root, mkfs.vfat (dosfstools) and mattrib (mtools)";
    const QString dir = NewTempFolder();
    const QString image = dir + "/fat.img";
    const QString drive = dir + "/drive";
    QDir().mkpath(drive);
    // The size is in blocks of 1024 bytes, so this makes a 2 MiB image; -C creates the file as
    // well.
    ASSERT_EQ(RunTool("mkfs.vfat", {"-C", image, "2048"}), 0);
    QProcess mount;
    mount.setProcessChannelMode(QProcess::MergedChannels);
    mount.start("mount", {"-o", "loop", image, drive});
    // Loop devices may be barred even to root, in a container for instance, so a failed mount
    // skips the test.
    if (!mount.waitForFinished(60000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        GTEST_SKIP() << "cannot loop-mount a FAT image here: " << mount.readAll().trimmed().toStdString();
    // Unmounts on every way out, including an ASSERT that returns early. If the drive is not
    // mounted at that moment umount merely fails, and its result is ignored.
    struct Unmount {
        QString Drive;
        ~Unmount() { RunTool("umount", {Drive}); }
    } unmount{drive};
    ASSERT_TRUE(TCustomize::IsDrive(drive));
    RecordingMetadata metadata;
    TCustomize customize(metadata);
    const QString name = CustomizeDrive(customize, metadata, drive);
    ASSERT_FALSE(name.isEmpty());
    // Unmounting writes everything to the image, which mattrib then reads directly, past the
    // kernel's driver.
    ASSERT_EQ(RunTool("umount", {drive}), 0);
    // The attributes as another FAT reader sees them.
    QByteArray attributes;
    ASSERT_EQ(RunTool("mattrib", {"-i", image, "::/autorun.inf", "::/" + name}, &attributes), 0);
    // S, H and R are the system, hidden and read-only flags, expected once for each of the two
    // files.
    EXPECT_EQ(attributes.count("SHR"), 2) << attributes.toStdString();

    // Removal works on the mounted folder, so the image is mounted again, and the files must be
    // found from what is on the disk.
    ASSERT_EQ(RunTool("mount", {"-o", "loop", image, drive}), 0);
    ASSERT_TRUE(customize.RemoveCustomization(drive));
    // Hidden and system entries are listed too, so an empty result proves that autorun.inf and the
    // icon file are both gone.
    EXPECT_TRUE(QDir(drive).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
}

namespace {

// Runs a tool with its error output in Output; its exit code, -1 when it did not run.
int RunWithErrors(const QString& Program, const QStringList& Arguments, QByteArray& Output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Program, Arguments);
    // Output stays untouched when the tool does not start or needs more than two minutes.
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return -1;
    Output = process.readAll().trimmed();
    // A crashed tool gives -1 as well, so no exit code of its own can be mistaken for success.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The attributes NTFS keeps for a file of an image, as ntfsinfo reads them.
QByteArray NtfsInfoAttributes(const QString& Image, const QString& File)
{
    QByteArray listed;
    RunWithErrors("ntfsinfo", {"-F", File, Image}, listed);
    for (const QByteArray& line : listed.split('\n'))
        if (line.contains("File attributes:"))
            return line.trimmed();
    // Without an attribute line the whole output is returned, so the failed check prints what
    // ntfsinfo said.
    return listed;
}

} // namespace

TEST(IconCustomization, AnNtfs3gDriveGetsAutorunInfAndLosesItOnRemoval)
{
    if (::geteuid() != 0 || !QFile::exists("/dev/fuse"))
        GTEST_SKIP() << "needs root and FUSE (/dev/fuse) to attach a loop device and mount it";
    for (const char* tool : {"mkntfs", "ntfs-3g", "ntfsinfo", "losetup", "fusermount"})
        if (!HaveTool(tool))
            GTEST_SKIP() << "needs " << tool << " (ntfs-3g, mount and fuse3)";
    const QString dir = NewTempFolder();
    const QString image = dir + "/ntfs.img";
    const QString drive = dir + "/drive";
    QDir().mkpath(drive);
    {
        // Sized without writing any data, to 8 MiB. The inner block closes the file before mkntfs
        // opens it.
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(8 * 1024 * 1024));
    }
    QByteArray output;
    // -F is needed because the target is a plain file and not a block device; -f asks for a quick
    // format.
    ASSERT_EQ(RunWithErrors("mkntfs", {"-F", "-q", "-f", image}, output), 0) << output.toStdString();
    // On a block device, as a stick's partition is, ntfs-3g mounts as "fuseblk" and its
    // unmount returns once everything is written.
    if (RunWithErrors("losetup", {"-f", "--show", image}, output) != 0)
        GTEST_SKIP() << "cannot attach a loop device here: " << output.toStdString();
    // Must be declared before Mount: destructors run in reverse, so the drive is unmounted first
    // and the loop device let go after that.
    struct Detach {
        QString Device;
        ~Detach() { RunTool("losetup", {"-d", Device}); }
    } detach{QString::fromLocal8Bit(output)};
    // Keeps track of whether the drive is up, as the test unmounts and mounts it again midway.
    struct Mount {
        QString Device, Drive;
        bool Mounted = false;
        QByteArray Up()
        {
            QByteArray errors;
            // Only an exit code of 0 counts as mounted; the tool's output is returned for the
            // message.
            Mounted = RunWithErrors("ntfs-3g", {Device, Drive}, errors) == 0;
            return errors;
        }
        bool Down()
        {
            // Mounted stays true when fusermount fails, so the destructor tries once more. A call
            // on an unmounted drive does nothing and returns true.
            if (Mounted)
                Mounted = RunTool("fusermount", {"-u", Drive}) != 0;
            return !Mounted;
        }
        ~Mount() { Down(); }
    } mount{detach.Device, drive};
    if (const QByteArray errors = mount.Up(); !mount.Mounted)
        GTEST_SKIP() << "cannot mount an NTFS image with ntfs-3g here: " << errors.toStdString();

    ASSERT_TRUE(TCustomize::IsDrive(drive));
    EXPECT_EQ(TFileAttributes::Kind(drive), TFileAttributes::TKind::akNtfs3g);
    RecordingMetadata metadata;
    TCustomize customize(metadata);
    const QString name = CustomizeDrive(customize, metadata, drive);
    ASSERT_FALSE(name.isEmpty());
    // The three flags are compared as one value, so an extra flag fails the check as much as a
    // missing one.
    const unsigned all = TFileAttributes::ReadOnly | TFileAttributes::Hidden | TFileAttributes::System;
    EXPECT_EQ(TFileAttributes::Get(drive + "/autorun.inf"), all);
    EXPECT_EQ(TFileAttributes::Get(drive + "/" + name), all);
    if (HaveTool("icotool")) {
        QByteArray listed;
        ASSERT_EQ(RunTool("icotool", {"-l", drive + "/" + name}, &listed), 0);
        EXPECT_TRUE(listed.contains("--width=32 --height=32 --bit-depth=32")) << listed.toStdString();
    }

    // The attributes as NTFS's own tools see them in the image.
    ASSERT_TRUE(mount.Down());
    for (const QString& file : {QString("/autorun.inf"), "/" + name}) {
        const QByteArray attributes = NtfsInfoAttributes(image, file);
        for (const char* flag : {"READONLY", "HIDDEN", "SYSTEM"})
            EXPECT_TRUE(attributes.contains(flag)) << file.toStdString() << ": " << attributes.toStdString();
    }

    const QByteArray errors = mount.Up();
    ASSERT_TRUE(mount.Mounted) << errors.toStdString();
    ASSERT_TRUE(customize.RemoveCustomization(drive));
    EXPECT_TRUE(QDir(drive).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    QString found;
    int index = -1;
    // With the drive empty again nothing may be found, neither in files nor in the metadata.
    EXPECT_FALSE(customize.HasCustomization(drive, found, index));
}
