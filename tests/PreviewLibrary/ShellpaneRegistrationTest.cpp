/*
 * Runs the preview library's registration calls and compares the registry store files they leave
 * on disk with an expected set of entries. The fixture points the XDG configuration variables at a
 * temporary folder, so that both the machine store and the user store resolve to private paths;
 * this is process-wide state, saved in SetUp and put back in TearDown. Layout builds the entries
 * wanted for a given pair of root keys, while Entries reads back what a store holds, and the two
 * are compared as sets so that order in the file plays no part. Foreign entries are planted
 * beforehand to show that they survive registration and removal.
 */
#include "Platform/RegistryStore.h"
#include "ShellpaneHost.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <set>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace velto {

using test::Shellpane;

namespace {

using TEntry = std::tuple<QString, QString, QString>; // key, value name, data

const QString ClassId = "{EC13C50A-D6C7-4708-B277-702D54DCFC6C}";

// A store that cannot be parsed gives the same empty set as one without values, and a key that
// holds no value leaves no trace here. An empty result therefore says nothing about bare keys;
// tests that care about those ask KeyExists.
std::set<TEntry> Entries(const QString& file)
{
    std::set<TEntry> entries;
    const auto keys = TRegistryStore::Parse(test::ReadAll(file));
    if (!keys)
        return entries;
    for (const auto& key : *keys)
        for (const auto& value : key.Values)
            entries.insert({key.Path, value.Name, value.Data});
    return entries;
}

std::set<TEntry> Layout(const QString& classRoot, const QString& handlersRoot)
{
    // Symbolic links are resolved, so the registered path has to be the library's real location. A
    // library that does not exist would give an empty string here.
    const QString library = QFileInfo(SHELLPANE_LIBRARY).canonicalFilePath();
    const QString classKey = classRoot + "CLSID\\" + ClassId;
    return {
        {classKey, "", "Velto Image File"},
        {classKey, "AppID", "{6d2b5079-2f0b-48dd-ab7f-97cec514d30b}"},
        {classKey + "\\InprocServer32", "", library},
        {classKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {classKey + "\\InprocServer32", "ProgID", "Shellpane.velfile"},
        {classKey + "\\InprocServer32", "VersionIndependentProgID", "Shellpane.velfile"},
        {classKey + "\\ProgID", "", "Shellpane.velfile"},
        {classRoot + "Shellpane.velfile", "", "Velto Image File"},
        {classRoot + "Shellpane.velfile\\Clsid", "", ClassId},
        {classRoot + "Shellpane.velfile\\shellex\\{8895B1C6-B41F-4C1C-A562-0D564250836F}", "", ClassId},
        {classRoot + ".vel", "", "Shellpane.velfile"},
        {handlersRoot + "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\PreviewHandlers", ClassId, "Velto Image File"},
    };
}

// Gives the nine permission bits, or 0 when the file cannot be examined, so a missing store fails
// a comparison with 0644 or 0600 instead of passing unnoticed.
mode_t ModeOf(const QString& path)
{
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// Private configuration folders for one test: the machine's and the user's.
class ShellpaneRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Shellpane::Get().Loaded());
        FRoot = test::NewTempFolder();
        // The old values have to be read before the variables are overwritten below, as TearDown
        // has no other source for them.
        FOldDirs = qgetenv("XDG_CONFIG_DIRS");
        FOldHome = qgetenv("XDG_CONFIG_HOME");
        // The list is searched in order, so the private folder stands first and the system's own
        // one stays behind it.
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(FRoot + "/etc") + ":/etc/xdg");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FRoot + "/home"));
        // The two base folders exist before a test starts, but their "velto" subfolder does not;
        // whoever writes a store first has to create it.
        QDir().mkpath(FRoot + "/etc");
        QDir().mkpath(FRoot + "/home");
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_DIRS", FOldDirs);
        qputenv("XDG_CONFIG_HOME", FOldHome);
    }
    QString MachineStore() const { return FRoot + "/etc/velto/registry.reg"; }
    QString UserStore() const { return FRoot + "/home/velto/registry.reg"; }

    QString FRoot;
    QByteArray FOldDirs;
    QByteArray FOldHome;
};

const char16_t User[] = u"USER";

} // namespace

TEST_F(ShellpaneRegistration, PerMachineWritesTheClassLayout)
{
    // The other checks look at MachineStore(), so this shows first that the redirected environment
    // really leads the program to that path.
    EXPECT_EQ(TRegistryStore::MachineStoreFile(), MachineStore());
    ASSERT_EQ(Shellpane::Get().RegisterServer(), S_OK);
    EXPECT_EQ(Entries(MachineStore()), Layout("HKEY_CLASSES_ROOT\\", "HKEY_LOCAL_MACHINE\\"));
    EXPECT_EQ(ModeOf(MachineStore()), 0644u);
    EXPECT_FALSE(QFile::exists(UserStore()));
    // The program's own reader opens the store by path.
    const TRegistryStore store(MachineStore(), TRegistryStore::TScope::Machine);
    EXPECT_TRUE(store.Parsed());
    // The key is asked for in another letter case than it was written in, so the lookup has to
    // ignore case. The empty value name stands for the key's default value.
    EXPECT_EQ(store.ReadValue("hkey_classes_root\\.VEL", ""), "Shellpane.velfile");
    // Registering again changes nothing.
    const QByteArray before = test::ReadAll(MachineStore());
    ASSERT_EQ(Shellpane::Get().RegisterServer(), S_OK);
    // Comparing bytes is stricter than comparing Entries: a second registration may not even
    // reorder or reformat the file.
    EXPECT_EQ(test::ReadAll(MachineStore()), before);
}

TEST_F(ShellpaneRegistration, InstallForTheUserLeavesTheMachineAlone)
{
    // The foreign ".txt" entry makes sure that a machine store exists with known content, so the
    // byte comparison after the user install has something to protect.
    TRegistryStore machine(MachineStore(), TRegistryStore::TScope::Machine);
    ASSERT_TRUE(machine.WriteValue("HKEY_CLASSES_ROOT\\.txt", "", "txtfile"));
    const QByteArray machineBefore = test::ReadAll(MachineStore());
    TRegistryStore user(UserStore(), TRegistryStore::TScope::User);
    // The key name holds a forward slash, which has to come through as part of one name and not as
    // a separator between keys. It lies under the same Classes root the install writes to.
    ASSERT_TRUE(user.WriteValue("HKEY_CURRENT_USER\\Software\\Classes\\image/png\\UndoClass", "", "other.desktop;"));

    ASSERT_EQ(Shellpane::Get().Install(1, reinterpret_cast<const uint16_t*>(User)), S_OK);
    EXPECT_EQ(test::ReadAll(MachineStore()), machineBefore);
    auto expected = Layout("HKEY_CURRENT_USER\\Software\\Classes\\", "HKEY_CURRENT_USER\\");
    expected.insert({"HKEY_CURRENT_USER\\Software\\Classes\\image/png\\UndoClass", "", "other.desktop;"});
    EXPECT_EQ(Entries(UserStore()), expected);
    // The user's store is private to its owner, whereas the machine's store is readable by
    // everybody.
    EXPECT_EQ(ModeOf(UserStore()), 0600u);

    // A plain registration afterwards is per machine again.
    ASSERT_EQ(Shellpane::Get().RegisterServer(), S_OK);
    auto machineExpected = Layout("HKEY_CLASSES_ROOT\\", "HKEY_LOCAL_MACHINE\\");
    machineExpected.insert({"HKEY_CLASSES_ROOT\\.txt", "", "txtfile"});
    EXPECT_EQ(Entries(MachineStore()), machineExpected);

    // Zero as the first argument takes the installation back. The scope word is in lower case this
    // time and has to select the user all the same.
    ASSERT_EQ(Shellpane::Get().Install(0, reinterpret_cast<const uint16_t*>(u"user")), S_OK);
    EXPECT_EQ(Entries(UserStore()),
              (std::set<TEntry>{{"HKEY_CURRENT_USER\\Software\\Classes\\image/png\\UndoClass", "", "other.desktop;"}}));
    // Removing the user's copy must not touch the machine registration made a few lines above.
    EXPECT_EQ(Entries(MachineStore()), machineExpected);
}

TEST_F(ShellpaneRegistration, UnregistrationKeepsWhatOthersWrote)
{
    // Another program's association of ".vel" is not taken over.
    TRegistryStore store(MachineStore(), TRegistryStore::TScope::Machine);
    ASSERT_TRUE(store.WriteValue("HKEY_CLASSES_ROOT\\.vel", "", "Other.velfile"));
    ASSERT_TRUE(store.WriteValue("HKEY_CLASSES_ROOT\\.vel\\OpenWithProgids", "Other.velfile", ""));
    ASSERT_EQ(Shellpane::Get().RegisterServer(), S_OK);
    // A new store object is opened after the library's write, so the answer does not depend on
    // anything `store` may have read earlier.
    EXPECT_EQ(TRegistryStore(MachineStore(), TRegistryStore::TScope::Machine).ReadValue("HKEY_CLASSES_ROOT\\.vel", ""),
              "Other.velfile");
    ASSERT_EQ(Shellpane::Get().UnregisterServer(), S_OK);
    EXPECT_EQ(Entries(MachineStore()),
              (std::set<TEntry>{{"HKEY_CLASSES_ROOT\\.vel", "", "Other.velfile"},
                                {"HKEY_CLASSES_ROOT\\.vel\\OpenWithProgids", "Other.velfile", ""}}));

    // Our own default goes; the key stays while a foreign subkey is under it.
    ASSERT_TRUE(QFile::remove(MachineStore()));
    TRegistryStore fresh(MachineStore(), TRegistryStore::TScope::Machine);
    // This key has no value, so Entries cannot see it and the checks below have to use KeyExists.
    ASSERT_TRUE(fresh.CreateKey("HKEY_CLASSES_ROOT\\.vel\\ShellNew"));
    ASSERT_EQ(Shellpane::Get().RegisterServer(), S_OK);
    ASSERT_EQ(Shellpane::Get().UnregisterServer(), S_OK);
    const TRegistryStore after(MachineStore(), TRegistryStore::TScope::Machine);
    EXPECT_TRUE(after.KeyExists("HKEY_CLASSES_ROOT\\.vel\\ShellNew"));
    EXPECT_FALSE(after.ReadValue("HKEY_CLASSES_ROOT\\.vel", ""));
    // The CLSID parent came into being through the registration, so it has to go too once nothing
    // is left under it.
    EXPECT_FALSE(after.KeyExists("HKEY_CLASSES_ROOT\\CLSID"));
    EXPECT_FALSE(after.KeyExists("HKEY_CLASSES_ROOT\\Shellpane.velfile"));
    EXPECT_TRUE(Entries(MachineStore()).empty());

    // Nothing registered: nothing to do, and no store is made.
    ASSERT_TRUE(QFile::remove(MachineStore()));
    EXPECT_EQ(Shellpane::Get().UnregisterServer(), S_OK);
    EXPECT_FALSE(QFile::exists(MachineStore()));
}

TEST_F(ShellpaneRegistration, AnUnwritableMachineFolderFailsAndLeavesNothing)
{
    const QString folder = FRoot + "/etc";
    // Permission bits do not stop root from writing, so a run as root needs the immutable
    // attribute, which holds for root as well. Not every file system offers it, hence the skip.
    const bool root = geteuid() == 0;
    const bool locked = root ? test::RunTool("chattr", {"+i", folder}) == 0
                             : QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!locked)
        GTEST_SKIP() << "this file system cannot make a folder unwritable";
    EXPECT_EQ(Shellpane::Get().RegisterServer(), E_FAIL);
    // Without a command line the install is expected to fail the same way, although the user's
    // folder is still writable.
    EXPECT_EQ(Shellpane::Get().Install(1, nullptr), E_FAIL);
    // The immutable attribute has to come off first; while it is set, the permissions cannot be
    // changed and the temporary folder cannot be cleaned up.
    if (root)
        test::RunTool("chattr", {"-i", folder});
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Hidden names are listed as well, so a leftover temporary file with a leading dot would be
    // found.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(ShellpaneRegistration, AStoreOthersCanWriteIsRefused)
{
    TRegistryStore store(MachineStore(), TRegistryStore::TScope::Machine);
    ASSERT_TRUE(store.WriteValue("HKEY_CLASSES_ROOT\\.txt", "", "txtfile"));
    const QByteArray before = test::ReadAll(MachineStore());
    // 0664 lets the group write and 0646 lets everybody else write; either one alone must be
    // enough for a refusal that leaves the content as it was.
    for (mode_t mode : {0664, 0646}) {
        ASSERT_EQ(chmod(QFile::encodeName(MachineStore()).constData(), mode), 0);
        EXPECT_EQ(Shellpane::Get().RegisterServer(), E_FAIL) << std::oct << mode;
        EXPECT_EQ(test::ReadAll(MachineStore()), before);
    }
    // The file gets its proper mode back before the folder is opened up, so the next failure can
    // come from the folder's mode alone. The success at the end shows that the modes were the sole
    // obstacle.
    ASSERT_EQ(chmod(QFile::encodeName(MachineStore()).constData(), 0644), 0);
    ASSERT_EQ(chmod(QFile::encodeName(FRoot + "/etc/velto").constData(), 0777), 0);
    EXPECT_EQ(Shellpane::Get().RegisterServer(), E_FAIL);
    ASSERT_EQ(chmod(QFile::encodeName(FRoot + "/etc/velto").constData(), 0755), 0);
    EXPECT_EQ(Shellpane::Get().RegisterServer(), S_OK);
}

} // namespace velto
