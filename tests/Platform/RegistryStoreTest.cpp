/*
 * Checks a registry kept in a text file: keys separated by backslashes, each with named string
 * values and an unnamed default one. A store reads the file when it is made and writes each change
 * through at once, so a second store on the same path sees it, which is how the cases prove that a
 * change reached the disk. Other cases cover the exact text and file modes, the default paths, a
 * write that fails halfway and files that do not parse.
 */
#include "Platform/RegistryStore.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace velto {

namespace {

// The velto folder does not exist yet in a new temporary folder; the store creates it with the
// first write.
QString StoreIn(const QString& folder)
{
    return folder + "/velto/" + TRegistryStore::StoreFileName;
}

// Keeps the permission bits only: 0100600 for a regular file becomes 0600. A failed stat gives 0,
// which equals none of the modes expected here.
mode_t ModeOf(const QString& path)
{
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

} // namespace

TEST(RegistryStore, ValuesSurviveARestartAndAreRemoved)
{
    const QString file = StoreIn(test::NewTempFolder());
    {
        TRegistryStore store(file, TRegistryStore::TScope::User);
        // A file that does not exist counts as parsed, unlike an empty one.
        EXPECT_TRUE(store.Parsed());
        EXPECT_FALSE(store.KeyExists("HKEY_CURRENT_USER\\Software"));
        ASSERT_TRUE(
            store.WriteValue("HKEY_CURRENT_USER\\Software\\Classes\\image/png\\UndoClass", "", "other.desktop;"));
        ASSERT_TRUE(store.WriteValue("HKEY_CURRENT_USER\\Software\\Classes\\image/png\\UndoClass", "kde-mimeapps.list",
                                     "a \"quoted\" \\ value\nwith a second line"));
        ASSERT_TRUE(store.CreateKey("HKEY_CURRENT_USER\\Software\\Empty"));
    }
    // The first store is gone with its block, so all that follows comes from the file.
    TRegistryStore store(file, TRegistryStore::TScope::User);
    // Only the backslash separates keys, so "image/png" is one name. Letter case differs on
    // purpose, as lookups ignore it.
    const QString key = "hkey_current_user\\software\\CLASSES\\image/png\\undoclass";
    EXPECT_EQ(store.ReadValue(key, ""), "other.desktop;");
    EXPECT_EQ(store.ReadValue(key, "KDE-mimeapps.list"), "a \"quoted\" \\ value\nwith a second line");
    EXPECT_EQ(store.ReadValue(key, "missing"), std::nullopt);
    EXPECT_TRUE(store.KeyExists("HKEY_CURRENT_USER\\Software\\Empty"));
    // Nobody created this key by itself; it exists because a key below it does.
    EXPECT_TRUE(store.KeyExists("HKEY_CURRENT_USER\\Software\\Classes"));
    EXPECT_EQ(store.GetKeyNames("HKEY_CURRENT_USER\\Software"), QStringList({"Classes", "Empty"}));
    EXPECT_EQ(store.GetValueNames(key), QStringList({"", "kde-mimeapps.list"}));

    EXPECT_TRUE(store.DeleteValue(key, ""));
    EXPECT_EQ(TRegistryStore(file, TRegistryStore::TScope::User).ReadValue(key, ""), std::nullopt);
    // Deleting a key takes the keys below it along, here the one with the remaining value.
    EXPECT_TRUE(store.DeleteKey("HKEY_CURRENT_USER\\Software\\Classes"));
    const TRegistryStore reread(file, TRegistryStore::TScope::User);
    EXPECT_FALSE(reread.KeyExists(key));
    EXPECT_TRUE(reread.KeyExists("HKEY_CURRENT_USER\\Software\\Empty"));
}

TEST(RegistryStore, FileIsTheUsersAloneAndPlainText)
{
    const QString folder = test::NewTempFolder();
    const QString file = StoreIn(folder);
    TRegistryStore store(file, TRegistryStore::TScope::User);
    ASSERT_TRUE(store.WriteValue("HKEY_CURRENT_USER\\A", "", "x"));
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(folder + "/velto"), 0700u);
    EXPECT_EQ(test::ReadAll(file), QByteArray("Velto Registry 1\n\n[HKEY_CURRENT_USER\\A]\n@=\"x\"\n"));

    const QString machineFile = StoreIn(test::NewTempFolder());
    TRegistryStore machine(machineFile, TRegistryStore::TScope::Machine);
    ASSERT_TRUE(machine.WriteValue("HKEY_CLASSES_ROOT\\.vel", "", "x"));
    // The machine's store must be readable to every user, while writing stays with the owner.
    EXPECT_EQ(ModeOf(machineFile), 0644u);
}

TEST(RegistryStore, DefaultFilesFollowTheConfigurationFolders)
{
    EXPECT_EQ(TRegistryStore::UserStoreFile(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/velto/registry.reg");
    const QByteArray old = qgetenv("XDG_CONFIG_DIRS");
    // The first folder of the list is used, and an empty variable falls back to /etc/xdg.
    qputenv("XDG_CONFIG_DIRS", "/first/dir:/second");
    EXPECT_EQ(TRegistryStore::MachineStoreFile(), "/first/dir/velto/registry.reg");
    qputenv("XDG_CONFIG_DIRS", "");
    EXPECT_EQ(TRegistryStore::MachineStoreFile(), "/etc/xdg/velto/registry.reg");
    // Later cases run in the same process and need the old value. The checks above are EXPECT and
    // not ASSERT, so this line is reached even if one fails.
    qputenv("XDG_CONFIG_DIRS", old);
}

TEST(RegistryStore, AFailedWriteKeepsTheOldFileAndValues)
{
    const QString file = StoreIn(test::NewTempFolder());
    TRegistryStore store(file, TRegistryStore::TScope::User);
    ASSERT_TRUE(store.WriteValue("HKEY_CURRENT_USER\\A", "", "old"));
    const QByteArray before = test::ReadAll(file);
    {
        // The limit is the size of the present file, which the 4096 new characters must exceed.
        // The block confines it to this one write.
        test::FileSizeLimit limit(before.size());
        EXPECT_FALSE(store.WriteValue("HKEY_CURRENT_USER\\A", "", QString(4096, 'n')));
    }
    EXPECT_EQ(test::ReadAll(file), before);
    // The value in memory must go back as well, or the store would disagree with its file.
    EXPECT_EQ(store.ReadValue("HKEY_CURRENT_USER\\A", ""), "old");
    // No half-written temporary file may stay beside the store.
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files), QStringList({"registry.reg"}));
    // Names with control characters would not survive the file.
    EXPECT_FALSE(store.WriteValue("HKEY_CURRENT_USER\\A\nB", "", "x"));
    EXPECT_FALSE(store.WriteValue("HKEY_CURRENT_USER\\A", "a\tb", "x"));
    // The path consists of separators alone and so names no key.
    EXPECT_FALSE(store.CreateKey("\\\\"));
}

TEST(RegistryStore, DamagedFilesReadAsEmptyAndStayUntilAValueIsSet)
{
    // Each text breaks one rule, among them a missing or different header, a value before any key,
    // an open bracket or quote, an unknown escape and bytes that are not UTF-8. The default value
    // must be written as @, so a quoted empty name is refused.
    const QByteArray bad[] = {
        "",
        "[HKEY_CURRENT_USER\\A]\n@=\"x\"\n",
        "Velto Registry 2\n",
        "Velto Registry 1\n@=\"x\"\n",
        "Velto Registry 1\n[HKEY_CURRENT_USER\\A\n",
        "Velto Registry 1\n[HKEY_CURRENT_USER\\A]\n@=\"x\n",
        "Velto Registry 1\n[HKEY_CURRENT_USER\\A]\n@=\"bad \\t escape\"\n",
        "Velto Registry 1\n[HKEY_CURRENT_USER\\A]\n\"\"=\"x\"\n",
        "Velto Registry 1\n[HKEY_CURRENT_USER\\A]\n@=\"x\" trailing\n",
        "Velto Registry 1\n[HKEY_CURRENT_USER\\A]\nName=\"x\"\n",
        "Velto Registry 1\n[\xff\xfe]\n",
        "Velto Registry 1\n[]\n",
    };
    for (const QByteArray& text : bad) {
        const QString file = StoreIn(test::NewTempFolder());
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(test::WriteAll(file, text));
        TRegistryStore store(file, TRegistryStore::TScope::User);
        EXPECT_FALSE(store.Parsed()) << text.constData();
        EXPECT_FALSE(store.KeyExists("HKEY_CURRENT_USER\\A"));
        // There is nothing to remove, so both calls succeed, and they must not rewrite the file.
        EXPECT_TRUE(store.DeleteKey("HKEY_CURRENT_USER\\A"));
        EXPECT_TRUE(store.DeleteValue("HKEY_CURRENT_USER\\A", ""));
        EXPECT_EQ(test::ReadAll(file), text);
        // Setting a value is what replaces the damaged text with a sound file.
        ASSERT_TRUE(store.WriteValue("HKEY_CURRENT_USER\\B", "", "new"));
        EXPECT_EQ(TRegistryStore(file, TRegistryStore::TScope::User).ReadValue("HKEY_CURRENT_USER\\B", ""), "new");
    }
    // Windows line ends and blank lines are read.
    const auto keys = TRegistryStore::Parse("\r\nVelto Registry 1\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n@=\"x\"\r\n");
    ASSERT_TRUE(keys);
    // Parse returns the keys that have a line of their own; the parent HKEY_CURRENT_USER is not
    // added.
    ASSERT_EQ(keys->size(), 1u);
    EXPECT_EQ(keys->front().Values.front().Data, "x");
}

} // namespace velto
