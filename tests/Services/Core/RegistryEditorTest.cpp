/*
 * Checks that file associations and the context menu entry are written for the current user and
 * taken back without loss to other programs' settings. The fixture points the XDG folders at a
 * temporary root, so the editor works on files made there and the user's own stay out of play.
 * Switching an association on changes the default in mimeapps.list, keeps the former value in the
 * registry store and installs a desktop file; switching it off reverses these steps. The last
 * suite edits default lines directly, without the fixture.
 */
#include "Services/Core/RegistryEditor.h"
#include "Platform/DesktopAssociations.h"
#include "Platform/RegistryStore.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

#include <map>

namespace velto {

namespace {

const char* const Python = "/usr/bin/python3";

// The handler that owns image/png before the tests run. It has to be installed as a real desktop
// file, since a default whose desktop file is missing is passed over in lookups.
const QByteArray OtherDesktopFile = "[Desktop Entry]\nType=Application\nName=Other\nExec=true %F\n"
                                    "MimeType=image/png;image/bmp;\n";
// A user's file with a comment, three groups and a default for PNG but none for BMP. Tests compare
// it byte for byte, so its spacing and order are part of what is checked.
const QByteArray UserMimeApps = "# kept as it is\n[Added Associations]\nimage/png=other.desktop;\n\n"
                                "[Default Applications]\nimage/png=other.desktop;\ntext/plain=editor.desktop;\n\n"
                                "[Removed Associations]\nimage/gif=other.desktop;\n";

// Private XDG folders for one test, a fake program file whose path holds spaces,
// quotes and "$", and an installed former handler "other.desktop".
class RegistryEditorTest : public ::testing::Test {
protected:
    // The old environment is saved before the first assertion that can stop the set-up, so
    // TearDown has what it needs even after a failure here. The "etc" and "usr" folders are named
    // but not made, which keeps the machine's own defaults out.
    void SetUp() override
    {
        FRoot = test::NewTempFolder();
        // PATH is saved as well because LogToolRuns() changes it. qgetenv gives a null array for a
        // variable that is not set, which differs from one set to an empty text.
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP", "PATH"})
            FSaved[name] = qgetenv(name);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FRoot + "/config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(FRoot + "/data"));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(FRoot + "/etc"));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(FRoot + "/usr"));
        // With a desktop named here, a file such as kde-mimeapps.list would come before
        // mimeapps.list. Tests that want this set the variable themselves.
        qunsetenv("XDG_CURRENT_DESKTOP");
        QDir().mkpath(FRoot + "/config");
        QDir().mkpath(FRoot + "/data/applications");
        ASSERT_TRUE(test::WriteAll(FRoot + "/data/applications/other.desktop", OtherDesktopFile));

        // A path that needs quoting in a desktop file as well as in a shell script. A missing
        // escape would split the path, expand "$HOME" or run the part in backquotes.
        FProgram = FRoot + "/Velto 2 \"beta\" $HOME `x` it's/Velto2";
        QDir().mkpath(QFileInfo(FProgram).absolutePath());
        // The program writes its arguments, one a line, beside itself.
        ASSERT_TRUE(test::WriteAll(FProgram, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"));
        // The script must be executable, because the context menu test runs it through the
        // installed entry.
        QFile::setPermissions(FProgram, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // A null value marks a variable that was not set before and must be removed again. Writing it
    // back as an empty text would leave the variable set.
    void TearDown() override
    {
        for (const auto& [name, value] : FSaved)
            if (value.isNull())
                qunsetenv(name.c_str());
            else
                qputenv(name.c_str(), value);
    }

    QString MimeApps() const { return FRoot + "/config/mimeapps.list"; }

    // Puts a logging stand-in for the database tools first on PATH: every run of one
    // adds a line to the log before the real tool runs.
    QString LogToolRuns()
    {
        const QString bin = FRoot + "/bin";
        QDir().mkpath(bin);
        for (const QString tool : {"update-desktop-database", "update-mime-database"}) {
            // The real tool is looked up before the new folder is put on PATH. Afterwards the
            // search would find the logging script itself, which would then call itself without
            // end. For the same reason this method is meant for one call in a test.
            const QString real = QStandardPaths::findExecutable(tool);
            // When the real tool is not installed, the script ends after writing its line, so a
            // run is logged either way.
            test::WriteAll(bin + '/' + tool, ("#!/bin/sh\necho " + tool + " >> '" + FRoot + "/tool-runs'\n" +
                                              (real.isEmpty() ? QString() : "exec '" + real + "' \"$@\"\n"))
                                                 .toUtf8());
            QFile::setPermissions(bin + '/' + tool,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(bin) + ':' + FSaved["PATH"]);
        // The log does not exist until a tool runs, so a missing file means that no tool was
        // started since this call.
        return FRoot + "/tool-runs";
    }

    // A failed run gives "(failed)" instead of an empty text, so a comparison does not pass by
    // accident and the message shows what happened.
    QString Query(const QString& program, const QStringList& arguments)
    {
        QByteArray out;
        if (test::RunTool(program, arguments, &out) != 0)
            return "(failed)";
        return QString::fromUtf8(out).trimmed();
    }

    QString FRoot;
    QString FProgram;
    std::map<std::string, QByteArray> FSaved;
};

// Content alone would not reveal a file that was rewritten with the same bytes. A new inode shows
// a replaced file, and a new time of change shows one written in place.
struct TFileStamp {
    QByteArray Data;
    ino_t Inode = 0;
    long long ModifiedNs = 0;
    bool operator==(const TFileStamp&) const = default;
};

// A missing file gives an empty stamp, so two looks at a file that does not exist compare as
// equal, while creating or deleting it in between makes a difference.
TFileStamp Stamp(const QString& path)
{
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // Seconds are widened before they are multiplied, and the result is one number in nanoseconds:
    // 2 s and 5 ns give 2000000005.
    return {test::ReadAll(path), info.st_ino, (long long)info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec};
}

// Makes a folder unwritable even for root while it lives; skips when the file system
// cannot.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString& folder) : FFolder(folder)
    {
        // Permission bits do not stop root, so root needs the immutable flag instead. Not every
        // file system supports it, and Done() tells whether the lock took hold.
        if (geteuid() == 0)
            FDone = test::RunTool("chattr", {"+i", folder}) == 0;
        else
            FDone = QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    ~UnwritableFolder()
    {
        // The flag has to go first, since the permissions of an immutable folder cannot be
        // changed. Without this step the temporary folder could not be removed.
        if (geteuid() == 0)
            test::RunTool("chattr", {"-i", FFolder});
        QFile::setPermissions(FFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool Done() const { return FDone; }

private:
    QString FFolder;
    bool FDone = false;
};

} // namespace

TEST_F(RegistryEditorTest, AssociatingPngKeepsTheFormerHandlerAndGivesItBack)
{
    ASSERT_TRUE(test::WriteAll(MimeApps(), UserMimeApps));
    TRegistryEditor editor(FProgram);
    EXPECT_FALSE(editor.isAssociated(etPng));
    editor.SetAssociation(etPng, true, {});

    EXPECT_TRUE(editor.isAssociated(etPng));
    // The former default is kept exactly as it stood, with its semicolon, under the name of the
    // file it came from.
    EXPECT_EQ(TRegistryStore().ReadValue(TRegistryEditor::UndoKey("image/png"), "mimeapps.list"), "other.desktop;");
    EXPECT_TRUE(QFile::exists(TDesktopAssociations::DesktopFile()));
    EXPECT_TRUE(QFile::exists(TDesktopAssociations::MimeDefinitionsFile()));
    // The search text begins with the group header because the same PNG line also stands under
    // [Added Associations], and that one must not change. The copy is needed because replace()
    // alters the array it is called on.
    EXPECT_EQ(test::ReadAll(MimeApps()), QByteArray(UserMimeApps)
                                             .replace("\n\n[Default Applications]\nimage/png=other.desktop;",
                                                      "\n\n[Default Applications]\nimage/png=Velto2.desktop;"));
    if (test::HaveTool("xdg-mime")) {
        EXPECT_EQ(Query("xdg-mime", {"query", "default", "image/png"}), "Velto2.desktop");
    }
    if (test::HaveTool("gio")) {
        EXPECT_TRUE(Query("gio", {"mime", "image/png"}).section('\n', 0, 0).endsWith(": Velto2.desktop"))
            << Query("gio", {"mime", "image/png"}).toStdString();
    }

    // A second identical pass writes nothing and runs no tool.
    const QString runs = LogToolRuns();
    // These are the files that a pass could touch. Their stamps are taken after the first pass and
    // compared after the second.
    const QStringList watched = {MimeApps(), TDesktopAssociations::DesktopFile(),
                                 TDesktopAssociations::MimeDefinitionsFile(), TRegistryStore::UserStoreFile()};
    std::vector<TFileStamp> before;
    for (const QString& file : watched)
        before.push_back(Stamp(file));
    editor.SetAssociation(etPng, true, {});
    for (qsizetype i = 0; i < watched.size(); ++i)
        EXPECT_TRUE(Stamp(watched[i]) == before[size_t(i)]) << watched[i].toStdString();
    EXPECT_FALSE(QFile::exists(runs));
    // Had the second pass saved the current default again, the undo value would now name our own
    // desktop file and the former handler would be lost.
    EXPECT_EQ(TRegistryStore().ReadValue(TRegistryEditor::UndoKey("image/png"), "mimeapps.list"), "other.desktop;");

    // Taking back the one association restores the user's file to the byte, drops the undo key and
    // removes both installed files, as nothing needs them any more.
    editor.SetAssociation(etPng, false, {});
    EXPECT_FALSE(editor.isAssociated(etPng));
    EXPECT_EQ(test::ReadAll(MimeApps()), UserMimeApps);
    EXPECT_FALSE(TRegistryStore().KeyExists(TRegistryEditor::UndoKey("image/png")));
    EXPECT_FALSE(QFile::exists(TDesktopAssociations::DesktopFile()));
    EXPECT_FALSE(QFile::exists(TDesktopAssociations::MimeDefinitionsFile()));
    if (test::HaveTool("update-desktop-database")) {
        EXPECT_TRUE(test::ReadAll(runs).contains("update-desktop-database"));
    }
    if (test::HaveTool("xdg-mime")) {
        EXPECT_EQ(Query("xdg-mime", {"query", "default", "image/png"}), "other.desktop");
    }
}

TEST_F(RegistryEditorTest, WithoutFormerHandlerRemovalLeavesNoLineOfOurs)
{
    // The first text has the group for defaults but no BMP line, the second lacks both that group
    // and a final newline, and the third is empty. In the second, other.desktop is an added
    // association and not a default, so there is nothing to save for undo.
    const QByteArray texts[] = {
        UserMimeApps,
        "[Added Associations]\nimage/bmp=other.desktop;",
        "",
    };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.constData());
        ASSERT_TRUE(test::WriteAll(MimeApps(), text));
        TRegistryEditor editor(FProgram);
        editor.SetAssociation(etBmp, true, {});
        EXPECT_TRUE(editor.isAssociated(etBmp));
        // The newlines on both sides show that the entry has a line of its own, even when the text
        // before it did not end with one.
        EXPECT_TRUE(test::ReadAll(MimeApps()).contains("\nimage/bmp=Velto2.desktop;\n"));
        EXPECT_FALSE(TRegistryStore().KeyExists(TRegistryEditor::UndoKey("image/bmp")));
        editor.SetAssociation(etBmp, false, {});
        EXPECT_FALSE(editor.isAssociated(etBmp));
        const QByteArray after = test::ReadAll(MimeApps());
        EXPECT_FALSE(after.contains("Velto2"));
        // Lines and groups of others stay byte for byte; an appended group may stay empty.
        if (text == UserMimeApps)
            EXPECT_EQ(after, text);
        else
            EXPECT_TRUE(after.startsWith(text)) << after.constData();
    }
}

TEST_F(RegistryEditorTest, ExtensionsOfOneTypeGoTogether)
{
    TRegistryEditor editor(FProgram);
    // Both extensions of a pair share one MIME type, and the association belongs to the type.
    // Switching on ".jpg" therefore shows for ".jpeg", and switching off ".jpeg" also ends ".jpg".
    const std::pair<TExtensionType, TExtensionType> pairs[] = {{etJpg, etJpeg}, {etTif, etTiff}};
    for (const auto& [first, second] : pairs) {
        editor.SetAssociation(first, true, {});
        EXPECT_TRUE(editor.isAssociated(second));
        editor.SetAssociation(second, false, {});
        EXPECT_FALSE(editor.isAssociated(first));
    }
    EXPECT_FALSE(QFile::exists(TDesktopAssociations::DesktopFile()));
}

TEST_F(RegistryEditorTest, TypesAndExtensions)
{
    EXPECT_EQ(TRegistryEditor::GetExtensionName(etIco), ".ico");
    EXPECT_EQ(TRegistryEditor::GetExtensionName(etJ2K), ".j2k");
    EXPECT_EQ(TRegistryEditor::GetExtensionName(etApng), ".apng");
    // A number outside the known extensions gives an empty text, and so does -1 for the MIME type
    // below. Callers can take an empty result as "no such type".
    EXPECT_EQ(TRegistryEditor::GetExtensionName(TExtensionType(99)), "");
    EXPECT_EQ(TRegistryEditor::GetMimeType(etCur), "image/x-win-bitmap");
    EXPECT_EQ(TRegistryEditor::GetMimeType(etVel), "image/x-velto-layered");
    EXPECT_EQ(TRegistryEditor::GetMimeType(TExtensionType(-1)), "");
    // This number has to follow when a MIME type is added or removed.
    EXPECT_EQ(TRegistryEditor::GetMimeTypes().size(), 16);
    EXPECT_EQ(TRegistryEditor::GetDefaultAssociation(etPng), "");
    EXPECT_EQ(TRegistryEditor::GetKeyPath(), MimeApps());
    EXPECT_TRUE(TRegistryEditor(FProgram).IsHTMLRegistered());
}

TEST_F(RegistryEditorTest, PerlModulesAreNeverOurs)
{
    ASSERT_TRUE(test::WriteAll(MimeApps(), UserMimeApps));
    TRegistryEditor editor(FProgram);
    // With no MIME type there is nothing to associate, so both switching on and switching off must
    // leave the user's file alone and create neither a desktop file nor a store.
    EXPECT_EQ(TRegistryEditor::GetMimeType(etPm), "");
    editor.SetAssociation(etPm, true, {});
    EXPECT_FALSE(editor.isAssociated(etPm));
    EXPECT_EQ(test::ReadAll(MimeApps()), UserMimeApps);
    EXPECT_FALSE(QFile::exists(TDesktopAssociations::DesktopFile()));
    EXPECT_FALSE(QFile::exists(TRegistryStore::UserStoreFile()));
    editor.SetAssociation(etPm, false, {});
    EXPECT_EQ(test::ReadAll(MimeApps()), UserMimeApps);
}

TEST_F(RegistryEditorTest, OurMimeTypesAreKnownToTheDesktop)
{
    if (!test::HaveTool("update-mime-database") || !test::HaveTool("gio"))
        GTEST_SKIP() << "the desktop's MIME tools are missing";
    TRegistryEditor editor(FProgram);
    editor.SetAssociation(etVel, true, {});
    ASSERT_TRUE(editor.isAssociated(etVel));
    const QString folder = test::NewTempFolder();
    // The length 8 is given because the literal holds zero bytes and would otherwise end at the
    // first one. With 12 more zero bytes the file has 20. The name without an extension can be
    // recognised by content alone.
    for (const QString name : {"picture.vel", "no-extension"})
        ASSERT_TRUE(test::WriteAll(folder + '/' + name, QByteArray("VTIM\x01\0\0\0", 8) + QByteArray(12, '\0')));
    // The tool prints more than the type, so the text after the attribute's label is taken and
    // trimmed before the comparison.
    for (const QString name : {"picture.vel", "no-extension"})
        EXPECT_EQ(Query("gio", {"info", "-a", "standard::content-type", folder + '/' + name})
                      .section("standard::content-type: ", 1)
                      .trimmed(),
                  "image/x-velto-layered")
            << name.toStdString();
    if (test::HaveTool("xmllint")) {
        EXPECT_EQ(test::RunTool("xmllint", {"--noout", TDesktopAssociations::MimeDefinitionsFile()}), 0);
    }
    editor.SetAssociation(etVel, false, {});
    EXPECT_FALSE(QFile::exists(TDesktopAssociations::MimeDefinitionsFile()));
}

TEST_F(RegistryEditorTest, DesktopFileIsValidAndRunsExactlyTheProgram)
{
    TRegistryEditor editor(FProgram);
    editor.SetAssociation(etIco, true, {});
    const QString desktopFile = TDesktopAssociations::DesktopFile();
    ASSERT_TRUE(QFile::exists(desktopFile));
    if (test::HaveTool("desktop-file-validate")) {
        QProcess validate;
        validate.start("desktop-file-validate", {desktopFile});
        ASSERT_TRUE(validate.waitForFinished());
        EXPECT_EQ(validate.exitCode(), 0);
        // The validator can print a remark and still exit with 0, so its output must be empty too.
        EXPECT_EQ(validate.readAll(), "");
    }
    if (QFile::exists(Python)) {
        // GLib reads the command line from the desktop file and splits it as a shell would, then
        // prints one argument a line. The difficult path must come out as one argument, followed
        // by "%F" and nothing else.
        const QString script = "import sys, gi\n"
                               "gi.require_version('Gio', '2.0')\n"
                               "from gi.repository import Gio, GLib\n"
                               "info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])\n"
                               "ok, argv = GLib.shell_parse_argv(info.get_commandline())\n"
                               "sys.stdout.write('\\n'.join(argv))\n";
        QByteArray out;
        ASSERT_EQ(test::RunTool(Python, {"-c", script, desktopFile}, &out), 0) << "python3-gi is missing";
        EXPECT_EQ(QString::fromUtf8(out), FProgram + "\n%F");
    }
    // A path that holds a control character cannot go into a command line.
    EXPECT_FALSE(TDesktopAssociations::DesktopFileText("/a\nb", {"image/png"}));
    // A percent sign is doubled so that it is not read as a field code. The one backslash becomes
    // four: quoting the argument doubles it, and escaping the string value in the desktop file
    // doubles it again.
    EXPECT_EQ(TDesktopAssociations::ExecArgument("/a%b\\c"), "\"/a%%b\\\\\\\\c\"");
}

TEST_F(RegistryEditorTest, ContextEntryRunsTheProgramWithTheChosenFiles)
{
    TRegistryEditor editor(FProgram);
    EXPECT_FALSE(editor.isInContextMenu());
    editor.SetContextMenu(true);
    EXPECT_TRUE(editor.isInContextMenu());
    // The entry has two forms, a service menu and a Nautilus script, and both files need the right
    // to be executed. The desktop file is installed along with them.
    for (const QString& file : {TDesktopAssociations::ServiceMenuFile(), TDesktopAssociations::NautilusScriptFile()})
        EXPECT_TRUE(QFileInfo(file).isExecutable()) << file.toStdString();
    EXPECT_TRUE(QFile::exists(TDesktopAssociations::DesktopFile()));

    // The file managers run the script with the chosen files as arguments.
    const QStringList chosen = {FRoot + "/a b.png", FRoot + "/$(touch x)'.ico"};
    ASSERT_EQ(test::RunTool(TDesktopAssociations::NautilusScriptFile(), chosen), 0);
    EXPECT_EQ(QString::fromUtf8(test::ReadAll(QFileInfo(FProgram).absolutePath() + "/args")), chosen.join('\n') + '\n');

    // After the program moved, the entry names another program file.
    EXPECT_FALSE(TRegistryEditor(FRoot + "/moved/Velto2").isInContextMenu());
    // The script still exists but starts another program. The check therefore has to look at what
    // the script runs, not just at whether the file is there.
    ASSERT_TRUE(test::WriteAll(TDesktopAssociations::NautilusScriptFile(), "#!/bin/sh\nexec /usr/bin/other \"$@\"\n"));
    EXPECT_FALSE(editor.isInContextMenu());

    // Switching off removes the script even though its text was replaced above, and the desktop
    // file goes as well because no association holds it.
    editor.SetContextMenu(false);
    EXPECT_FALSE(editor.isInContextMenu());
    EXPECT_FALSE(QFile::exists(TDesktopAssociations::ServiceMenuFile()));
    EXPECT_FALSE(QFile::exists(TDesktopAssociations::NautilusScriptFile()));
    EXPECT_FALSE(QFile::exists(TDesktopAssociations::DesktopFile()));
}

// The desktop file serves both the associations and the context menu, so it may go when the last
// of them ends. Both orders are tried: first the menu outlasts the GIF association, then the
// association outlasts the menu.
TEST_F(RegistryEditorTest, OurFilesStayWhileSomethingIsOurs)
{
    TRegistryEditor editor(FProgram);
    editor.SetAssociation(etGif, true, {});
    editor.SetContextMenu(true);
    editor.SetAssociation(etGif, false, {});
    EXPECT_TRUE(QFile::exists(TDesktopAssociations::DesktopFile()));
    editor.SetAssociation(etGif, true, {});
    editor.SetContextMenu(false);
    EXPECT_TRUE(QFile::exists(TDesktopAssociations::DesktopFile()));
    editor.SetAssociation(etGif, false, {});
    EXPECT_FALSE(QFile::exists(TDesktopAssociations::DesktopFile()));
}

TEST_F(RegistryEditorTest, AnAssociationTakenOverStaysWithItsNewOwner)
{
    TRegistryEditor editor(FProgram);
    ASSERT_TRUE(test::WriteAll(MimeApps(), UserMimeApps));
    editor.SetAssociation(etPng, true, {});
    // Writes the default past the editor, as another program would. The undo value from the step
    // before is still stored at this point, yet the editor must see that the type is no longer its
    // own.
    ASSERT_TRUE(TDesktopAssociations::WriteDefault(MimeApps(), "image/png", QString("other.desktop;")));
    EXPECT_FALSE(editor.isAssociated(etPng));
    editor.SetAssociation(etPng, false, {});
    EXPECT_EQ(TDesktopAssociations::ReadDefault(MimeApps(), "image/png").Value, "other.desktop;");
}

TEST_F(RegistryEditorTest, TheRunningDesktopsOwnFileIsFollowed)
{
    // For this desktop kde-mimeapps.list comes before mimeapps.list. A change to the general file
    // alone would have no effect on PNG, since the KDE file already names a handler for it.
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    const QString kdeFile = FRoot + "/config/kde-mimeapps.list";
    const QByteArray kdeText = "[Default Applications]\nimage/png=other.desktop;\n";
    ASSERT_TRUE(test::WriteAll(kdeFile, kdeText));
    ASSERT_TRUE(test::WriteAll(MimeApps(), UserMimeApps));
    TRegistryEditor editor(FProgram);
    editor.SetAssociation(etPng, true, {});
    EXPECT_TRUE(editor.isAssociated(etPng));
    EXPECT_EQ(TDesktopAssociations::ReadDefault(kdeFile, "image/png").Value, "Velto2.desktop;");
    // The undo value is stored under the file's name, so each of the two files can get its own
    // former handler back.
    EXPECT_EQ(TRegistryStore().ReadValue(TRegistryEditor::UndoKey("image/png"), "kde-mimeapps.list"), "other.desktop;");
    // A type the desktop's file does not name is not written there.
    editor.SetAssociation(etBmp, true, {});
    // BMP has no line in the KDE file, so the general file decides and an entry here is not
    // needed. Value is empty when there is no such line.
    EXPECT_FALSE(TDesktopAssociations::ReadDefault(kdeFile, "image/bmp").Value);
    editor.SetAssociation(etBmp, false, {});
    editor.SetAssociation(etPng, false, {});
    EXPECT_EQ(test::ReadAll(kdeFile), kdeText);
    EXPECT_EQ(test::ReadAll(MimeApps()), UserMimeApps);
}

TEST_F(RegistryEditorTest, DefaultsFollowTheLookupOrder)
{
    // A desktop file in a subfolder is known by its path with "-" for the slash:
    // vendor/viewer.desktop becomes "vendor-viewer.desktop".
    QDir().mkpath(FRoot + "/usr/applications/vendor");
    ASSERT_TRUE(test::WriteAll(FRoot + "/usr/applications/vendor/viewer.desktop", OtherDesktopFile));
    QDir().mkpath(FRoot + "/etc");
    ASSERT_TRUE(
        test::WriteAll(FRoot + "/etc/mimeapps.list", "[Default Applications]\nimage/png=vendor-viewer.desktop\n"));
    // The user has no mimeapps.list yet, so the system-wide file decides.
    EXPECT_EQ(TDesktopAssociations::EffectiveDefault("image/png"), "vendor-viewer.desktop");
    // A default that is not installed is passed over.
    ASSERT_TRUE(test::WriteAll(MimeApps(), "[Default Applications]\nimage/png=missing.desktop;other.desktop;\n"));
    EXPECT_EQ(TDesktopAssociations::EffectiveDefault("image/png"), "other.desktop");
    // Now none of the user's handlers is installed, and the search goes on to the system-wide file
    // instead of ending with no result.
    ASSERT_TRUE(test::WriteAll(MimeApps(), "[Default Applications]\nimage/png=missing.desktop;\n"));
    EXPECT_EQ(TDesktopAssociations::EffectiveDefault("image/png"), "vendor-viewer.desktop");
    EXPECT_EQ(TDesktopAssociations::EffectiveDefault("image/gif"), "");
}

TEST_F(RegistryEditorTest, AFileThatIsNoKeyFileIsLeftAlone)
{
    // Four ways to break the format: a line that is no entry, an entry before the first group, a
    // header without its closing bracket, and bytes that are not valid UTF-8. In such a file a
    // change could damage what the user wrote, so it is refused.
    const QByteArray bad[] = {
        "[Default Applications]\nimage/png=other.desktop;\nthis line is no entry\n",
        "image/png=other.desktop;\n[Default Applications]\n",
        "[Default Applications\n",
        QByteArray("[Default Applications]\nimage/png=\xff\xfe\n"),
    };
    for (const QByteArray& text : bad) {
        ASSERT_TRUE(test::WriteAll(MimeApps(), text));
        TRegistryEditor editor(FProgram);
        editor.SetAssociation(etPng, true, {});
        EXPECT_EQ(test::ReadAll(MimeApps()), text);
        EXPECT_FALSE(QFile::exists(TDesktopAssociations::DesktopFile())) << text.constData();
        // Taking a default away is refused as well, and the return value tells the caller so.
        EXPECT_FALSE(TDesktopAssociations::WriteDefault(MimeApps(), "image/png", std::nullopt));
    }
}

TEST_F(RegistryEditorTest, AnUnwritableConfigurationFolderChangesNothing)
{
    ASSERT_TRUE(test::WriteAll(MimeApps(), UserMimeApps));
    TRegistryEditor editor(FProgram);
    // The lock comes after the user's file is written, which would fail otherwise. It ends with
    // the test body, before TearDown runs, and also when the test is skipped.
    UnwritableFolder lock(FRoot + "/config");
    if (!lock.Done())
        GTEST_SKIP() << "this file system cannot make a folder unwritable";
    EXPECT_FALSE(editor.CanWriteRegistry());
    editor.SetAssociation(etPng, true, {});
    editor.SetContextMenu(true);
    EXPECT_FALSE(editor.isAssociated(etPng));
    EXPECT_FALSE(editor.isInContextMenu());
    EXPECT_EQ(test::ReadAll(MimeApps()), UserMimeApps);
    EXPECT_FALSE(QFile::exists(TDesktopAssociations::DesktopFile()));
    // Hidden files are listed too, so a temporary file left behind by a failed write would be
    // noticed.
    EXPECT_EQ(QDir(FRoot + "/config").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"mimeapps.list"}));
}

TEST(DesktopAssociations, DefaultLinesAreEditedInPlace)
{
    // A Value asks for that default to be written, and an empty one asks for the line to be
    // removed.
    struct Case {
        QByteArray Before;
        std::optional<QString> Value;
        QByteArray After;
    };
    // A missing group is added after a blank line, and a last line without a newline gets one
    // first. A new entry goes after the group's last line with text, before any blank lines.
    // Several lines for the type shrink to one, or to none on removal. The replaced line ends in a
    // plain newline even among CRLF lines. With nothing to remove the file stays as it is, without
    // a final newline.
    const Case cases[] = {
        {"", QString("a.desktop;"), "[Default Applications]\nimage/png=a.desktop;\n"},
        {"[Other]\nx=1", QString("a.desktop;"), "[Other]\nx=1\n\n[Default Applications]\nimage/png=a.desktop;\n"},
        {"[Default Applications]\n# note\n\n[Next]\n", QString("a;"),
         "[Default Applications]\n# note\nimage/png=a;\n\n[Next]\n"},
        {"[Default Applications]\r\nimage/png = b.desktop\r\n", QString("a;"),
         "[Default Applications]\r\nimage/png=a;\n"},
        {"[Default Applications]\nimage/png=b\nimage/png=c\nimage/gif=d\n", std::nullopt,
         "[Default Applications]\nimage/gif=d\n"},
        {"[Default Applications]\nimage/png=b\nimage/png=c\n", QString("a;"), "[Default Applications]\nimage/png=a;\n"},
        {"[Default Applications]\nimage/gif=d", QString("a;"), "[Default Applications]\nimage/gif=d\nimage/png=a;\n"},
        {"[Default Applications]\nimage/gif=d", std::nullopt, "[Default Applications]\nimage/gif=d"},
    };
    const QString file = test::NewTempFolder() + "/mimeapps.list";
    for (const Case& c : cases) {
        ASSERT_TRUE(test::WriteAll(file, c.Before));
        EXPECT_TRUE(TDesktopAssociations::WriteDefault(file, "image/png", c.Value));
        EXPECT_EQ(test::ReadAll(file), c.After) << c.Before.constData();
    }
    // Reading ignores the spaces around the equals sign and the carriage return at the end of the
    // line.
    ASSERT_TRUE(test::WriteAll(file, "[Default Applications]\nimage/png = b.desktop\r\n"));
    EXPECT_EQ(TDesktopAssociations::ReadDefault(file, "image/png").Value, "b.desktop");
    EXPECT_FALSE(TDesktopAssociations::ReadDefault(file, "image/gif").Value);
    // A missing file counts as readable without a value, unlike a broken one, so a first default
    // can still be written there.
    EXPECT_TRUE(TDesktopAssociations::ReadDefault(file + ".missing", "image/gif").Readable);
}

} // namespace velto
