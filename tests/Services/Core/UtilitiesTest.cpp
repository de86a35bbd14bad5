/*
 * Runs the utility classes against real temporary folders, environment variables, local sockets
 * and a child process, and compares the results with literal values. The application folder, the
 * environment, the web base address and the URL opener are shared by the whole process, so tests
 * that change them put them back through small guard objects or a closing reset. Several tests
 * read and write below XDG_DATA_HOME, and one expects a lock file in XDG_RUNTIME_DIR, so both
 * variables must name scratch folders before the run starts. The download tests talk to a tiny
 * server that lives on the test's own thread and answers only while that thread processes events.
 */
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <memory>
#include <stdexcept>

namespace velto {

namespace {

// A fresh program folder for one test, taken back afterwards.
class ProgramFolder {
public:
    // The last part has to be "bin": the tests for shared resources and common data look for a
    // "share" folder next to it.
    ProgramFolder() : FPath(test::NewTempFolder() + "/bin")
    {
        QDir().mkpath(FPath);
        TPathUtilities::SetApplicationFolder(FPath);
    }
    // Passes an empty path instead of the folder that was set before, so two of these objects must
    // not overlap: the one that goes first would take the folder away from the other.
    ~ProgramFolder() { TPathUtilities::SetApplicationFolder(QString()); }
    const QString& Path() const { return FPath; }
    // Writes an empty file. The tests use such files as switches, where only their presence
    // counts, as with "portable" and "splash".
    void Touch(const QString& name) const { test::WriteAll(FPath + "/" + name, {}); }

private:
    QString FPath;
};

// Sets an environment variable for the length of a scope and puts back the earlier state. The old
// value is read in the initialiser list, before the constructor body overwrites it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value)
        : FName(name), FOld(qgetenv(name)), FHad(qEnvironmentVariableIsSet(name))
    {
        // The values are mostly paths, so they are encoded the way Qt encodes file names for the
        // system.
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnv()
    {
        // qgetenv gives an empty array both for an unset variable and for an empty one. The flag
        // keeps them apart, so a variable that was unset does not come back as set but empty.
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    // Only the pointer is kept and the destructor reads it again, so the name must outlive the
    // object. String literals do.
    const char* FName;
    QByteArray FOld;
    bool FHad;
};

// Cleans the value so that a trailing or doubled slash in the variable does not spoil the string
// comparisons. With the variable unset this would be an empty string and the expected paths would
// start at the root.
QString DataHome()
{
    return QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME"));
}

} // namespace

TEST(PathUtilities, FolderTableWithoutAndWithPortableMarker)
{
    ProgramFolder program;
    const QString data = DataHome() + "/Velto2X";
    // One getter with its expected result in each of the two modes. The plain function pointer
    // works because the getters are static and take no arguments.
    struct Row {
        QString (*Get)();
        QString Installed, Portable;
    };
    // The last two rows expect the same path twice: the per-user data root and the system's
    // temporary folder do not depend on the portable marker, while GetTempPath does.
    const Row rows[] = {
        {TPathUtilities::GetDataFolder, data, program.Path()},
        {TPathUtilities::GetConfigFilePath, data + "/Settings", program.Path() + "/Settings"},
        {TPathUtilities::GetConfigFileName, data + "/Settings/config.cfg", program.Path() + "/Settings/config.cfg"},
        {TPathUtilities::GetPresetsPath, data + "/Presets", program.Path() + "/Presets"},
        {TPathUtilities::GetBrushesPath, data + "/Presets/Brushes", program.Path() + "/Presets/Brushes"},
        {TPathUtilities::GetGradientsPath, data + "/Presets/Gradients", program.Path() + "/Presets/Gradients"},
        {TPathUtilities::GetPalettesPath, data + "/Presets/Palettes", program.Path() + "/Presets/Palettes"},
        {TPathUtilities::GetSwatchesPath, data + "/Presets/Swatches", program.Path() + "/Presets/Swatches"},
        {TPathUtilities::GetWorkspacePath, data + "/Presets/Workspaces", program.Path() + "/Presets/Workspaces"},
        {TPathUtilities::GetTempPath, data, program.Path()},
        {TPathUtilities::GetUserLanguagePath, data + "/Languages", program.Path() + "/Languages"},
        {TPathUtilities::GetApplicationDataPath, DataHome(), DataHome()},
        {TPathUtilities::GetUserTempPath, QDir::cleanPath(QDir::tempPath()), QDir::cleanPath(QDir::tempPath())},
    };
    // The installed mode has to come first, because the marker file made in the second round is
    // not removed until the test is over. The same getters are called in both rounds, so an answer
    // remembered from the first would fail in the second.
    for (bool portable : {false, true}) {
        if (portable)
            program.Touch("portable");
        EXPECT_EQ(TVersionUtilities::isPortable(), portable);
        for (const Row& row : rows)
            EXPECT_EQ(row.Get(), portable ? row.Portable : row.Installed) << row.Installed.toStdString();
    }
    EXPECT_EQ(TPathUtilities::GetSystemPath(TPathUtilities::CSIDL_APPDATA), DataHome());
    // An id without a folder gives an empty string, not an exception or some default folder.
    EXPECT_EQ(TPathUtilities::GetSystemPath(0x7777), QString());
}

TEST(PathUtilities, ResourcesBesideTheProgramOrInTheSharedFolder)
{
    ProgramFolder program;
    // cleanPath works on the text alone: <temp>/bin/../share/velto2 becomes <temp>/share/velto2.
    // The test never creates that folder, so the getters must return it without requiring it to
    // exist.
    const QString shared = QDir::cleanPath(program.Path() + "/../share/velto2");
    EXPECT_EQ(TPathUtilities::GetLanguagePath(), shared + "/Languages");
    EXPECT_EQ(TPathUtilities::GetThemePath(), shared + "/Themes");
    EXPECT_EQ(TPathUtilities::GetImageObjectsPath(), shared + "/Objects");
    EXPECT_EQ(TPathUtilities::GetHelpPath(), shared + "/Help");
    // The choice is made for each folder by itself and at each call. Making Themes and Html moves
    // only those two beside the program, while Tutorials still comes from the shared folder.
    QDir(program.Path()).mkdir("Themes");
    QDir(program.Path()).mkdir("Html");
    EXPECT_EQ(TPathUtilities::GetThemePath(), program.Path() + "/Themes");
    EXPECT_EQ(TPathUtilities::GetHtmlPath(), program.Path() + "/Html");
    EXPECT_EQ(TPathUtilities::GetTutorialsPath(), shared + "/Tutorials");
}

TEST(PathUtilities, ApplicationAndCommonDataFolders)
{
    const QString root = test::NewTempFolder();
    {
        // Neither "missing" nor "share" exists yet, so the getter has to create more than one
        // level.
        ScopedEnv home("XDG_DATA_HOME", root + "/missing/share");
        EXPECT_EQ(TPathUtilities::GetApplicationDataPath(), root + "/missing/share");
        EXPECT_TRUE(QFileInfo(root + "/missing/share").isDir()); // created, never replaced
    }
    QDir().mkpath(root + "/b/Velto2X/Presets");
    {
        // Folder a comes first but holds no Velto2X/Presets, so b is chosen.
        ScopedEnv dirs("XDG_DATA_DIRS", root + "/a:" + root + "/b:relative");
        EXPECT_EQ(TPathUtilities::GetCommonApplicationDataPath(), root + "/b");
    }
    {
        // No listed folder holds the presets now, and the first one is the fallback.
        ScopedEnv dirs("XDG_DATA_DIRS", root + "/a:" + root + "/c");
        EXPECT_EQ(TPathUtilities::GetCommonApplicationDataPath(), root + "/a");
    }
    // An installation's or build tree's own share folder wins over the listed ones.
    QDir().mkpath(root + "/prefix/bin");
    QDir().mkpath(root + "/prefix/share/Velto2X/Presets");
    TPathUtilities::SetApplicationFolder(root + "/prefix/bin");
    {
        // Folder b still holds presets and would win by itself, which shows that the prefix next
        // to "bin" is looked at first.
        ScopedEnv dirs("XDG_DATA_DIRS", root + "/b");
        EXPECT_EQ(TPathUtilities::GetCommonApplicationDataPath(), root + "/prefix/share");
    }
    // Only a "bin" folder has a prefix: a program elsewhere reads the listed folders.
    QDir().mkpath(root + "/prefix/tests");
    TPathUtilities::SetApplicationFolder(root + "/prefix/tests");
    {
        ScopedEnv dirs("XDG_DATA_DIRS", root + "/b");
        EXPECT_EQ(TPathUtilities::GetCommonApplicationDataPath(), root + "/b");
    }
    // Needed because this test sets the folder directly, without a ProgramFolder. The checks above
    // are EXPECTs, which go on after a failure, so a failed check does not skip this reset.
    TPathUtilities::SetApplicationFolder(QString());
}

TEST(PathUtilities, UniqueFilesAndFolders)
{
    const QString folder = test::NewTempFolder();
    const QString a = TPathUtilities::GetUniqueFileName(folder);
    const QString b = TPathUtilities::GetUniqueFileName(folder);
    EXPECT_NE(a, b);
    // The call must create the file and not merely invent a name: FileSize gives 0 for an empty
    // file but -1 for a missing one.
    for (const QString& name : {a, b}) {
        EXPECT_TRUE(QFileInfo(name).fileName().startsWith("~vt"));
        EXPECT_EQ(QFileInfo(name).absolutePath(), folder);
        EXPECT_EQ(TFileUtilities::FileSize(name), 0);
        // Other users may neither read nor write the file. The group bits are not checked.
        EXPECT_EQ(QFileInfo(name).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
    }
    // Written as try and catch instead of EXPECT_THROW because the message text is compared as
    // well.
    try {
        TPathUtilities::GetUniqueFileName(folder + "/missing");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "GetTempFileName error");
    }
    // The last part of the path counts as the file name, so only x/y has to be made. The second
    // call finds the folder there already and must still report success.
    EXPECT_TRUE(TPathUtilities::CreateDirForFile(folder + "/x/y/z.txt"));
    EXPECT_TRUE(QFileInfo(folder + "/x/y").isDir());
    EXPECT_TRUE(TPathUtilities::CreateDirForFile(folder + "/x/y/other.txt"));
}

TEST(PathUtilities, ExpandAndParent)
{
    ScopedEnv a("VELTO_TEST_A", "alpha");
    ScopedEnv b("VELTO_TEST_B", "/beta");
    // With TEMP unset, %TEMP% cannot be answered from the environment and has to fall back to the
    // system's temporary folder.
    qunsetenv("TEMP");
    const QString temp = QDir::cleanPath(QDir::tempPath());
    struct Case {
        QString In, Out;
    };
    // Only a known name between two percent signs is replaced. An unknown name, a single percent
    // sign and an empty pair stay in the text as they are, so "100%" survives unchanged.
    const Case cases[] = {
        {"%TEMP%/rest/file", temp + "/rest/file"},
        {"/no/percent", "/no/percent"},
        {"x%VELTO_TEST_A%y", "xalphay"},
        {"%VELTO_TEST_B%/%VELTO_TEST_A%.txt", "/beta/alpha.txt"},
        {"a%VELTO_TEST_UNKNOWN%b", "a%VELTO_TEST_UNKNOWN%b"},
        {"100%", "100%"},
        {"%%", "%%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPathUtilities::ExpandPath(c.In), c.Out) << c.In.toStdString();

    EXPECT_EQ(TPathUtilities::GetParentDirectory("/home/user/pictures"), "/home/user");
    // The trailing slash is dropped before the last part is cut off, so this gives /home and not
    // /home/user.
    EXPECT_EQ(TPathUtilities::GetParentDirectory("/home/user/"), "/home");
    // The root is its own parent. A relative path and a \\server\share name also come back
    // unchanged, so a caller walking upwards must stop when the result equals the input.
    EXPECT_EQ(TPathUtilities::GetParentDirectory("/"), "/");
    EXPECT_EQ(TPathUtilities::GetParentDirectory("relative/path"), "relative/path");
    EXPECT_EQ(TPathUtilities::GetParentDirectory("\\\\server\\share"), "\\\\server\\share");
}

TEST(PathUtilities, ShellLinksResolveToTargetAndIcon)
{
    const QString folder = test::NewTempFolder();
    const QString target = folder + "/picture.ico";
    const QString icon = folder + "/icons/app.ico";
    // Target and icon are both created on disk, because paths that do not exist are treated
    // differently further down.
    test::WriteAll(target, "x");
    QDir().mkpath(folder + "/icons");
    test::WriteAll(icon, "x");

    const QString lnk = folder + "/a.lnk";
    test::WriteAll(lnk, test::MakeShellLink({target, false, true, {}, icon, {}, {}}));
    QString gotTarget, gotIcon;
    EXPECT_TRUE(TPathUtilities::GetLinkTarget(lnk, gotTarget, gotIcon));
    EXPECT_EQ(gotTarget, target);
    EXPECT_EQ(gotIcon, icon);

    // Missing paths lose their first " (x86)".
    const QString x86 = folder + "/Program Files (x86)/tool (x86)/t.exe";
    // Neither path exists, so each loses one " (x86)": "Program Files (x86)/tool (x86)" becomes
    // "Program Files/tool (x86)". The shortened paths do not exist either and are returned all the
    // same.
    test::WriteAll(lnk, test::MakeShellLink({x86, true, true, {}, folder + "/Program Files (x86)/i.ico", {}, {}}));
    EXPECT_TRUE(TPathUtilities::GetLinkTarget(lnk, gotTarget, gotIcon));
    EXPECT_EQ(gotTarget, folder + "/Program Files/tool (x86)/t.exe");
    EXPECT_EQ(gotIcon, folder + "/Program Files/i.ico");

    // Only a relative path: taken from the link's folder.
    test::WriteAll(lnk, test::MakeShellLink({{}, false, false, "icons\\app.ico", {}, {}, {}}));
    // The backslash in the stored path has to become a slash before it is joined to the link's
    // folder, giving <folder>/icons/app.ico.
    EXPECT_TRUE(TPathUtilities::GetLinkTarget(lnk, gotTarget, gotIcon));
    EXPECT_EQ(gotTarget, icon);

    QString fileName = lnk;
    QString iconFile;
    test::WriteAll(lnk, test::MakeShellLink({target, false, true, {}, {}, {}, {}}));
    // The first argument is both input and output: the link's own name is replaced by its target.
    // The icon stays empty because this link names none.
    TPathUtilities::DerefereceLink(fileName, iconFile);
    EXPECT_EQ(fileName, target);
    EXPECT_EQ(iconFile, QString());

    // Not a link: both empty, the name stays.
    const QString notLink = folder + "/b.lnk";
    test::WriteAll(notLink, "plain text");
    // Filled with old text first, so that the check below proves a failed call clears both outputs
    // instead of leaving them alone.
    gotTarget = "old";
    gotIcon = "old";
    EXPECT_FALSE(TPathUtilities::GetLinkTarget(notLink, gotTarget, gotIcon));
    EXPECT_TRUE(gotTarget.isEmpty() && gotIcon.isEmpty());
    fileName = notLink;
    TPathUtilities::DerefereceLink(fileName, iconFile);
    EXPECT_EQ(fileName, notLink);
    // A file that is not there is reported by the return value, just like one that is not a link.
    EXPECT_FALSE(TPathUtilities::GetLinkTarget(folder + "/missing.lnk", gotTarget, gotIcon));
}

TEST(PathUtilities, InternetShortcutIcon)
{
    const QString folder = test::NewTempFolder();
    // The Windows path must come back exactly as written, with its backslashes, although it cannot
    // exist on this system.
    test::WriteAll(folder + "/a.url", "[InternetShortcut]\r\nURL=https://example.org/\r\nIconFile=C:\\x\\site.ico\r\n"
                                      "IconIndex=0\r\n");
    // Lines ending in a bare line feed and a section without an IconFile key give an empty result,
    // not an error.
    test::WriteAll(folder + "/b.url", "[InternetShortcut]\nURL=https://example.org/\n");
    EXPECT_EQ(TPathUtilities::GetURLIcon(folder + "/a.url"), "C:\\x\\site.ico");
    EXPECT_EQ(TPathUtilities::GetURLIcon(folder + "/b.url"), QString());
    // The byte E9 followed by a backslash is not valid UTF-8. Without a byte order mark it has to
    // be read as the single character U+00E9.
    test::WriteAll(folder + "/c.url", "[InternetShortcut]\r\nIconFile=C:\\Caf\xe9\\s.ico\r\n"); // Windows-1252
    EXPECT_EQ(TPathUtilities::GetURLIcon(folder + "/c.url"), QString::fromUtf16(u"C:\\Caf\u00e9\\s.ico"));
    // The leading bytes EF BB BF mark the file as UTF-8, so E4 B8 AD is one character, U+4E2D, and
    // not three.
    test::WriteAll(folder + "/d.url", "\xef\xbb\xbf[InternetShortcut]\r\nIconFile=/x/\xe4\xb8\xad.ico\r\n");
    EXPECT_EQ(TPathUtilities::GetURLIcon(folder + "/d.url"), QString::fromUtf16(u"/x/\u4e2d.ico"));
    EXPECT_EQ(TPathUtilities::GetURLIcon(folder + "/missing.url"), QString());
}

TEST(VersionUtilities, PortableRoundTrip)
{
    ProgramFolder program;
    EXPECT_TRUE(TVersionUtilities::CanMakePortable());
    // The question must leave no trace: a probe file left behind, even a hidden one, would show up
    // in this count.
    EXPECT_EQ(QDir(program.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 0);
    // Permission bits do not stop root from writing, so the refusal can only be seen under another
    // account.
    if (geteuid() != 0) {
        QFile::setPermissions(program.Path(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(TVersionUtilities::CanMakePortable());
        // Write access has to come back before MakePortable puts files into this folder.
        QFile::setPermissions(program.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    const QString data = DataHome() + "/Velto2X";
    QDir().mkpath(data + "/Settings");
    QDir().mkpath(data + "/Presets/Brushes");
    test::WriteAll(data + "/Settings/config.cfg", "settings");
    test::WriteAll(data + "/Presets/Brushes/Default.gbr", "brushes");

    TVersionUtilities::MakePortable();
    EXPECT_TRUE(TVersionUtilities::isPortable());
    EXPECT_EQ(test::ReadAll(program.Path() + "/Settings/config.cfg"), "settings");
    EXPECT_EQ(test::ReadAll(program.Path() + "/Presets/Brushes/Default.gbr"), "brushes");
    EXPECT_FALSE(QFileInfo::exists(data)); // emptied and removed

    // The way back is not a mirror image. Settings move, so the program folder loses them, while
    // presets are copied and stay in both places. The test leaves Settings and Brushes in the
    // user's data folder but no Workspaces, which the first-run test counts on.
    TVersionUtilities::MakeNotPortable();
    EXPECT_FALSE(TVersionUtilities::isPortable());
    EXPECT_EQ(test::ReadAll(data + "/Settings/config.cfg"), "settings");
    EXPECT_FALSE(QFileInfo::exists(program.Path() + "/Settings"));
    EXPECT_EQ(test::ReadAll(data + "/Presets/Brushes/Default.gbr"), "brushes");
    EXPECT_EQ(test::ReadAll(program.Path() + "/Presets/Brushes/Default.gbr"), "brushes"); // copied, kept
}

TEST(VersionUtilities, FirstRunCopiesCommonPresetsAndUpdatesCompareModificationTimes)
{
    ProgramFolder program;
    const QString common = test::NewTempFolder();
    // The program folder is a "bin" folder, but no share folder with presets stands next to it, so
    // the lookup goes on to this list.
    ScopedEnv dirs("XDG_DATA_DIRS", common);
    const QString commonWorkspace = common + "/Velto2X/Presets/Workspaces/Default/Default.wrk";
    QDir().mkpath(QFileInfo(commonWorkspace).absolutePath());
    test::WriteAll(commonWorkspace, "layout");

    EXPECT_FALSE(TVersionUtilities::WasUpdated()); // the user has none yet
    TVersionUtilities::FirstRunFolderInitialization();
    const QString userWorkspace = TPathUtilities::GetWorkspacePath() + "/Default/Default.wrk";
    EXPECT_EQ(test::ReadAll(userWorkspace), "layout");

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // An ASSERT inside the lambda leaves only the lambda, not the test; the failure is still
    // recorded. The file has to be open before its times can be set.
    auto setTimes = [](const QString& path, const QDateTime& modified, const QDateTime& accessed) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        ASSERT_TRUE(file.setFileTime(accessed, QFileDevice::FileAccessTime));
    };
    // Only the modification times count: a later access of the older file changes nothing.
    setTimes(commonWorkspace, now, now.addDays(-9));
    // The user's file was changed a day before the common one, so an update is due. The access
    // times say the opposite, nine days ahead against nine days back, and would give the wrong
    // answer if they were used.
    setTimes(userWorkspace, now.addDays(-1), now.addDays(9));
    EXPECT_TRUE(TVersionUtilities::WasUpdated());
    setTimes(userWorkspace, now.addDays(1), now.addDays(-9));
    EXPECT_FALSE(TVersionUtilities::WasUpdated());
}

TEST(VersionUtilities, CopyFilesReplacesAndRecurses)
{
    const QString root = test::NewTempFolder();
    QDir().mkpath(root + "/src/sub");
    test::WriteAll(root + "/src/a.txt", "new");
    test::WriteAll(root + "/src/sub/b.txt", "b");
    QDir().mkpath(root + "/dst");
    test::WriteAll(root + "/dst/a.txt", "old");
    // The last argument selects between copying and moving. With false the source stays, and a
    // file of the same name in the destination is overwritten.
    TVersionUtilities::CopyFiles(root + "/src", root + "/dst", false);
    EXPECT_EQ(test::ReadAll(root + "/dst/a.txt"), "new");
    EXPECT_EQ(test::ReadAll(root + "/dst/sub/b.txt"), "b");
    EXPECT_TRUE(QFileInfo::exists(root + "/src/a.txt"));
    // A move creates the missing destination and also takes away the source's subfolder, not just
    // the files in it.
    TVersionUtilities::CopyFiles(root + "/src", root + "/moved", true);
    EXPECT_EQ(test::ReadAll(root + "/moved/sub/b.txt"), "b");
    EXPECT_FALSE(QFileInfo::exists(root + "/src/a.txt"));
    EXPECT_FALSE(QFileInfo::exists(root + "/src/sub"));
    // A missing source is no error: the destination folder is made and stays empty.
    TVersionUtilities::CopyFiles(root + "/missing", root + "/made", false);
    EXPECT_TRUE(QFileInfo(root + "/made").isDir());
    // A destination inside the source could otherwise be met again as part of the source while
    // copying.
    TVersionUtilities::CopyFiles(root + "/moved", root + "/moved/inner", false); // into itself: nothing
    EXPECT_FALSE(QFileInfo::exists(root + "/moved/inner"));
}

namespace {

// A one-shot HTTP server on 127.0.0.1 that answers every request with Response and
// then closes the connection.
class TinyServer {
public:
    // There is no thread behind the server. Its handlers run in the event loop of the thread that
    // made it, so a download called on that same thread must process events while it waits.
    explicit TinyServer(QByteArray response) : FResponse(std::move(response))
    {
        // Port 0 lets the system pick a free port, which Base() reads back, so tests do not
        // collide over a fixed number.
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    FRequest += socket->readAll();
                    // A request may arrive in pieces, so they are collected until the blank line
                    // that ends the headers. FRequest is never cleared: with a second connection
                    // Request() still starts with the first request.
                    if (FRequest.contains("\r\n\r\n")) {
                        socket->write(FResponse);
                        // Qt sends what is still waiting to be written before it closes the
                        // connection, so the response is not cut off here.
                        socket->disconnectFromHost();
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl Base() const { return QUrl(QString("http://127.0.0.1:%1/").arg(FServer.serverPort())); }
    const QByteArray& Request() const { return FRequest; }

private:
    QTcpServer FServer;
    QByteArray FResponse;
    QByteArray FRequest;
};

// Builds a complete response. A negative length announces the true size of the body; another value
// lets a test lie about it, such as 100 announced for the four bytes of "half".
QByteArray Http(const char* status, const QByteArray& body, qsizetype announced = -1)
{
    return QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
           QByteArray::number(announced < 0 ? body.size() : announced) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

TEST(WebUtilities, DownloadSucceedsOnlyForWholeSuccessfulBodies)
{
    const QUrl original = TWebUtilities::GetBaseAddress();
    EXPECT_EQ(original.scheme(), "https");
    const QString folder = test::NewTempFolder();
    const QString file = folder + "/version.txt";
    {
        TinyServer server(Http("200 OK", "2.0.1\r\n"));
        TWebUtilities::SetBaseAddress(server.Base());
        // The relative name is resolved against the base address, which ends in a slash, so the
        // server sees GET /files/version.txt.
        EXPECT_TRUE(TWebUtilities::DownloadFile("files/version.txt", file));
        EXPECT_EQ(test::ReadAll(file), "2.0.1\r\n");
        EXPECT_TRUE(server.Request().startsWith("GET /files/version.txt HTTP/1.1\r\n"));
        // Neither the address nor the path contains this name, so it must come from a header that
        // the downloader adds.
        EXPECT_TRUE(server.Request().contains("Velto2"));
    }
    struct Case {
        const char* Name;
        QByteArray Response;
        qint64 Cap;
    };
    // Each response breaks one condition: the status, the real size (5000 bytes against a cap of
    // 4096), the announced size with a single byte sent, the full length, or HTTP itself.
    const Case failures[] = {
        {"not found", Http("404 Not Found", "missing"), TWebUtilities::DefaultMaxDownloadSize},
        {"server error", Http("500 Internal Server Error", "oops"), TWebUtilities::DefaultMaxDownloadSize},
        {"over the cap", Http("200 OK", QByteArray(5000, 'x')), 4096},
        {"announced over the cap", Http("200 OK", "x", 1 << 30), 4096},
        {"cut short", Http("200 OK", "half", 100), TWebUtilities::DefaultMaxDownloadSize},
        {"no http", "garbage\r\n\r\n", TWebUtilities::DefaultMaxDownloadSize},
    };
    // Each response is tried twice, once over an existing file and once to a new name. A failure
    // must neither damage the old content nor leave a partial new file.
    for (const Case& c : failures) {
        TinyServer server(c.Response);
        TWebUtilities::SetBaseAddress(server.Base());
        EXPECT_FALSE(TWebUtilities::DownloadFile("version.txt", file, c.Cap, 5000)) << c.Name;
        EXPECT_EQ(test::ReadAll(file), "2.0.1\r\n") << c.Name; // the old file stays
        EXPECT_FALSE(TWebUtilities::DownloadFile("version.txt", folder + "/new.txt", c.Cap, 5000)) << c.Name;
        EXPECT_FALSE(QFileInfo::exists(folder + "/new.txt")) << c.Name;
    }
    {
        // Nobody listens on the port any more.
        quint16 port;
        {
            // Listening for a moment yields a port number that was free. Closing the server at the
            // end of the block leaves nobody to accept the connection.
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost, 0);
            port = closed.serverPort();
        }
        EXPECT_FALSE(TWebUtilities::DownloadFile(QString("http://127.0.0.1:%1/x").arg(port), folder + "/n.txt"));
    }
    // The file exists and could be read, so the refusal is due to the scheme alone.
    EXPECT_FALSE(TWebUtilities::DownloadFile("file://" + file, folder + "/copy.txt"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/copy.txt"));
    TWebUtilities::SetBaseAddress(original);
}

TEST(WebUtilities, DownloadRunsOnAWorkerThread)
{
    const QUrl original = TWebUtilities::GetBaseAddress();
    const QString file = test::NewTempFolder() + "/lang.ini";
    TinyServer server(Http("200 OK", "[Language]\r\n"));
    TWebUtilities::SetBaseAddress(server.Base());
    bool result = false;
    // The lambda writes to a local variable by reference. It is read only after wait() has
    // succeeded, so the two threads do not touch it at the same time.
    std::unique_ptr<QThread> worker(QThread::create([&] { result = TWebUtilities::DownloadFile("lang.ini", file); }));
    QEventLoop loop;
    // Connected before the thread starts, so that even a very quick download cannot finish
    // unnoticed.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    // The server needs this thread's event loop to answer the worker. Going straight to wait()
    // would block the loop, and the request would get no reply. The timer ends the loop after 20
    // seconds if the worker hangs.
    loop.exec();
    ASSERT_TRUE(worker->wait(1000));
    EXPECT_TRUE(result);
    EXPECT_EQ(test::ReadAll(file), "[Language]\r\n");
    TWebUtilities::SetBaseAddress(original);
}

TEST(WebUtilities, PagesGoToTheOpener)
{
    ProgramFolder program;
    QList<QUrl> opened;
    // The opener replaces the real browser and records the addresses. It holds a reference to the
    // local list, so it must be taken out before the test returns.
    TWebUtilities::SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    const QUrl base = TWebUtilities::GetBaseAddress();
    // There is no Help folder beside the program yet, so this goes to the web address. The same
    // call after the file has been written opens the local page.
    EXPECT_TRUE(TWebUtilities::OpenHelp("index.html"));
    QDir(program.Path()).mkdir("Help");
    test::WriteAll(program.Path() + "/Help/index.html", "<html></html>");
    EXPECT_TRUE(TWebUtilities::OpenHelp("index.html"));
    EXPECT_TRUE(TWebUtilities::OpenTutorial("first.html"));
    EXPECT_TRUE(TWebUtilities::GoToSite("https://example.org/page"));
    // A document is not started as a program but handed to the opener, and the argument text is
    // dropped.
    EXPECT_TRUE(TSysUtilities::Execute(program.Path() + "/Help/index.html", "ignored"));
    // Stands before the ASSERT, which leaves the test on failure and would otherwise keep an
    // opener that refers to a dead list.
    TWebUtilities::SetUrlOpener({});
    ASSERT_EQ(opened.size(), 5);
    EXPECT_EQ(opened[0], base.resolved(QUrl("help/index.html")));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(program.Path() + "/Help/index.html"));
    EXPECT_EQ(opened[2], base.resolved(QUrl("tutorials/first.html")));
    EXPECT_EQ(opened[3], QUrl("https://example.org/page"));
    EXPECT_EQ(opened[4], QUrl::fromLocalFile(program.Path() + "/Help/index.html"));
}

TEST(SysUtilities, ExecuteStartsProgramsWithArgumentLists)
{
    const QString folder = test::NewTempFolder();
    const QString script = folder + "/record.sh";
    // The script writes its arguments one to a line under a temporary name and renames the file at
    // the end, so the waiting loop never sees a half-written out.txt.
    test::WriteAll(script, QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/out.tmp'\nmv '%1/out.tmp' '%1/out.txt'\n")
                               .arg(folder)
                               .toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Quotes group words, but no shell reads the text: the program gets "two words", ";rm", "-rf",
    // "x" and "$HOME" as five plain arguments.
    ASSERT_TRUE(TSysUtilities::Execute(script, "\"two words\" ;rm -rf x $HOME"));
    QElapsedTimer timer;
    timer.start();
    // The program may still be running when Execute returns, so the result is polled for at most
    // ten seconds.
    while (!QFileInfo::exists(folder + "/out.txt") && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(test::ReadAll(folder + "/out.txt"), "two words\n;rm\n-rf\nx\n$HOME\n");
}

TEST(SysUtilities, DiskFreeMutexesAndFileSizes)
{
    const QString folder = test::NewTempFolder();
    const int64_t free = TSysUtilities::GetDiskFree(folder);
    EXPECT_GT(free, 0);
    // A folder that has yet to be made still gets an answer, whereas a blank path gives -1.
    EXPECT_GT(TSysUtilities::GetDiskFree(folder + "/not/yet/made"), 0);
    EXPECT_EQ(TSysUtilities::GetDiskFree("  "), -1);
    EXPECT_TRUE(TSysUtilities::IsAdmin());

    EXPECT_TRUE(TSysUtilities::CreateMutexes("Velto2Setup"));
    EXPECT_TRUE(QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/Velto2Setup.lock"));
    // The lock counts against the process that holds it too, so a second call with the same name
    // fails.
    EXPECT_FALSE(TSysUtilities::CreateMutexes("Velto2Setup")); // held already

    EXPECT_EQ(TFileUtilities::FileSize(folder + "/none"), -1);
    EXPECT_EQ(TFileUtilities::FileSize(folder), -1);
    QFile big(folder + "/big.bin");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 5 << 30 is 5368709120, too large for 32 bits, where it would shrink to 1073741824. The cast
    // comes before the shift so that the shift itself does not overflow. A file system that
    // refuses this size skips the check.
    if (big.resize(int64_t(5) << 30)) { // sparse
        big.close();
        EXPECT_EQ(TFileUtilities::FileSize(folder + "/big.bin"), int64_t(5) << 30);
    }
    QFile::remove(folder + "/big.bin");

    EXPECT_EQ(TWinVersionUtilities::GetOSType(), 18);
    EXPECT_FALSE(TWinVersionUtilities::GetOSName().isEmpty());
    ProgramFolder program;
    EXPECT_FALSE(TSplashUtilities::ShowSlpash());
    program.Touch("splash");
    EXPECT_TRUE(TSplashUtilities::ShowSlpash());
}

TEST(StringUtilities, TextHelpers)
{
    // Each comma ends an item, and only text after the last comma adds another one. So "a,b," has
    // two items and "," has one empty item, and the trailing comma that ListToCSV writes does not
    // add an item when read back.
    EXPECT_EQ(TStringUtilities::CSVToList("a,,b"), QStringList({"a", "", "b"}));
    EXPECT_EQ(TStringUtilities::CSVToList("a,b,"), QStringList({"a", "b"}));
    EXPECT_EQ(TStringUtilities::CSVToList(""), QStringList());
    EXPECT_EQ(TStringUtilities::CSVToList(","), QStringList({""}));
    EXPECT_EQ(TStringUtilities::ListToCSV({"a", "b"}), "a,b,");
    EXPECT_EQ(TStringUtilities::ListToCSV({}), "");
    EXPECT_EQ(TStringUtilities::DeleteExtension("/x/icon.big.ico"), "/x/icon.big");
    // A dot in a folder name is not an extension: only dots after the last slash count.
    EXPECT_EQ(TStringUtilities::DeleteExtension("/x.d/icon"), "/x.d/icon");
    EXPECT_EQ(TStringUtilities::ExtractUnixFileName("http://host/lang/de.lng"), "de.lng");
    EXPECT_EQ(TStringUtilities::ExtractUnixFileName("plain"), "plain");
    EXPECT_EQ(TStringUtilities::RemoveCharFromString("a&b&&c", '&'), "abc");
    EXPECT_TRUE(TStringUtilities::StartsStr("Ve", "Velto"));
    EXPECT_FALSE(TStringUtilities::StartsStr("ve", "Velto"));
    // An empty prefix does not match, unlike with QString::startsWith.
    EXPECT_FALSE(TStringUtilities::StartsStr("", "Velto"));
    EXPECT_FALSE(TStringUtilities::StartsStr("Velto2", "Velto"));
    // Only some characters survive: U+00E9 becomes the byte E9 and U+0081 the byte 81, while the
    // euro sign, U+0080 and the Chinese character each turn into a question mark.
    EXPECT_EQ(TStringUtilities::ToAnsi(QString::fromUtf16(u"a\u00e9\u20ac\u0081\u0080\u4e2d")),
              QByteArray("a\xe9?\x81??"));
}

TEST(KeyUtilities, EscapeFollowsKeyEvents)
{
    EXPECT_FALSE(TKeyUtilities::IsEscDown());
    // A plain QObject is enough as receiver, so the key state is followed at application level and
    // needs no window or focus.
    QObject receiver;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&receiver, &press);
    EXPECT_TRUE(TKeyUtilities::IsEscDown());
    // Letting go of another key must not count as letting go of Escape.
    QKeyEvent other(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&receiver, &other);
    EXPECT_TRUE(TKeyUtilities::IsEscDown());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&receiver, &release);
    EXPECT_FALSE(TKeyUtilities::IsEscDown());
    EXPECT_FALSE(TKeyUtilities::IsShiftDown());
}

TEST(NumberUtilities, Padd)
{
    EXPECT_EQ(TNumberUtilities::Padd(13, 4), 16u);
    EXPECT_EQ(TNumberUtilities::Padd(16, 4), 16u);
    EXPECT_EQ(TNumberUtilities::Padd(0, 4), 0u);
    // The step need not be a power of two, so masking off low bits would not do: 1 rounded up to a
    // multiple of 3 is 3.
    EXPECT_EQ(TNumberUtilities::Padd(1, 3), 3u);
    EXPECT_EQ(TNumberUtilities::Padd(0xFFFFFFFFu, 2), 0u); // counting up wraps to 0
    // A step of zero returns the value unchanged instead of dividing by zero.
    EXPECT_EQ(TNumberUtilities::Padd(7, 0), 7u);
}

TEST(CoordinateUtilities, AnglesAndHits)
{
    // Y grows downwards, so (10, -10) lies up and to the right. GetAngle180 counts that as +45,
    // while GetAngle360 runs clockwise on the screen and gives 360 - 45 = 315.
    EXPECT_DOUBLE_EQ(TCoordinateUtilities::GetAngle180(0, 0, 10, -10), 45);
    EXPECT_DOUBLE_EQ(TCoordinateUtilities::GetAngle360(0, 0, 10, -10), 315);
    // The exact angle is 18.4349 degrees; the result is rounded to two decimals.
    EXPECT_DOUBLE_EQ(TCoordinateUtilities::GetAngle180(0, 0, 3, -1), 18.43);
    EXPECT_DOUBLE_EQ(TCoordinateUtilities::GetAngle180(0, 0, -10, 0), -180);
    EXPECT_DOUBLE_EQ(TCoordinateUtilities::GetAngle360(0, 0, -10, 0), 180);
    // Straight to the right is 360, not 0, so callers cannot count on a result below 360.
    EXPECT_DOUBLE_EQ(TCoordinateUtilities::GetAngle360(0, 0, 10, 0), 360);
    EXPECT_DOUBLE_EQ(TCoordinateUtilities::GetAngle360(0, 0, 0, 10), 90);
    EXPECT_DOUBLE_EQ(TCoordinateUtilities::Angle180To360(-30), 30);

    struct Case {
        int Angle;
        TPoint Hit;
    };
    // Angles run anticlockwise from the right edge, and the ray starts at the centre (50, 25). At
    // 45 degrees it rises 25 and goes 25 to the right, giving (75, 0). At 20 degrees it meets the
    // right edge 50 * tan 20 = 18.2 above the centre, so y is 6.8, rounded to 7. -90 acts like 270
    // and 360 like 0.
    const Case cases[] = {{0, {100, 25}}, {90, {50, 0}},   {180, {0, 25}},   {270, {50, 50}},
                          {45, {75, 0}},  {-90, {50, 50}}, {360, {100, 25}}, {20, {100, 7}}};
    for (const Case& c : cases)
        EXPECT_EQ(TCoordinateUtilities::GetHit({0, 0, 100, 50}, c.Angle), c.Hit) << c.Angle;
    // The rectangle is given as left, top, width and height: 10 + 100 = 110 and 20 + 50 / 2 = 45.
    EXPECT_EQ(TCoordinateUtilities::GetHit({10, 20, 100, 50}, 0), (TPoint{110, 45}));

    float x = 0, y = 0;
    TMathUtilities::Rotate(90, 1, 0, x, y);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 1, 1e-6);
    // Turns (3, 2) half a circle around (2, 2). With point and centre swapped, x would be 4
    // instead of 1.
    TMathUtilities::RotatePoint(180, 3, 2, 2, 2, x, y);
    EXPECT_NEAR(x, 1, 1e-5);
    EXPECT_NEAR(y, 2, 1e-5);
}

} // namespace velto
