/*
 * Tests the folder icon dialog through the running program: actions open it, simulated clicks
 * operate it, and the files left in the folder show the outcome. The dialog is modal, so a
 * WhenModal callback is registered before the action is executed, and a nested one before a click
 * that opens a second dialog. File requests are answered by FDialogs, which must be given its
 * answer before the click that asks. Flags such as seen are checked after the action, because a
 * failed ASSERT leaves only the callback. UnwritableFolderFixture adds a folder that refuses new
 * files.
 */
#include "Batch/Widgets/FormIconCustomization.h"
#include "Batch/Widgets/ExplorerFixture.h"
#include "Batch/Widgets/FormExtract.h"
#include "Batch/Widgets/ResourceFixture.h"

#include "Model/VTIcon.h"
#include "Workspace/GDIImage.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

using namespace velto;
using namespace velto::test;

namespace {

// Writes an icon with a single 32 by 32 image into Folder and returns its path; the preview checks
// below rely on that size.
QString IconFile(const QString& Folder)
{
    const QString file = Folder + "/blue.ico";
    WriteAll(file, MakeIconFile(false, {{MakeBitmapImage(32, 7), 32, 32, 1, 32}}));
    return file;
}

// Wraps one path as the reply to a file request; the tests use it for folders as well as for
// files.
TFileAnswer Answer(const QString& File)
{
    TFileAnswer answer;
    answer.FileNames = {File};
    return answer;
}

// The folder the customization dialog shows when Open brings it up; it is cancelled.
QString FolderShownOn(const std::function<void()>& Open)
{
    // Stays null when another kind of dialog appears, so a comparison with a real folder then
    // fails.
    QString shown;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmIconCustomization*>(modal);
        ASSERT_NE(dialog, nullptr);
        shown = dialog->edtFolder->text();
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    });
    // Comes after the registration because Open does not return until the callback has cancelled
    // the dialog.
    Open();
    return shown;
}

// Tries a real creation instead of reading the mode bits, since those do not bind root. The probe
// is removed again, so a folder that was empty stays empty.
bool CanCreateIn(const QString& Folder)
{
    const QByteArray probe = QFile::encodeName(Folder + "/.probe");
    // With O_EXCL the call fails if the name is already taken, so the unlink below removes only a
    // file created here.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

// A folder in which the user running the tests cannot create files: its write bits
// are taken away, and where that is not enough (root passes over them) it is made
// immutable. Both are undone in TearDown, whatever the test did.
class UnwritableFolderFixture : public ExplorerFixture {
public:
    // Also runs after a skipped or failed test. The base class comes last, so it finds the folder
    // writable again.
    void TearDown() override
    {
        if (!FFolder.isEmpty()) {
            // The flag has to go before the chmod, because Linux refuses mode changes on an
            // immutable directory.
            SetImmutable(false);
            ::chmod(QFile::encodeName(FFolder).constData(), 0700);
        }
        ExplorerFixture::TearDown();
    }
    // Makes Folder unwritable; the reason when no way works here.
    std::optional<std::string> MakeUnwritable(const QString& Folder)
    {
        // Stored before the first change, so TearDown can undo whatever was done even if a later
        // step fails.
        FFolder = Folder;
        ::chmod(QFile::encodeName(Folder).constData(), 0555);
        // An empty result means success. For an ordinary user 0555 is enough: the probe fails and
        // the function ends here. For root the probe succeeds and the immutable flag is tried
        // next.
        if (!CanCreateIn(Folder))
            return std::nullopt;
        if (!SetImmutable(true))
            return "the write bits do not stop this user and the file system refuses the immutable flag: " +
                   std::string(strerror(errno));
        // Probes once more, as a flag that was accepted does not by itself prove that creation is
        // refused.
        if (!CanCreateIn(Folder))
            return std::nullopt;
        return "neither the write bits nor the immutable flag stop this user creating files";
    }

private:
    // Reads the flags, changes the one bit and writes them back, so the folder's other flags are
    // kept. On failure errno still describes the failing call.
    bool SetImmutable(bool On)
    {
        const int fd = ::open(QFile::encodeName(FFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // Writes only when the state differs. Changing the flag takes a privilege that ordinary
        // users lack, so for them clearing a flag that was never set succeeds without the second
        // ioctl.
        if (done && bool(flags & FS_IMMUTABLE_FL) != On) {
            flags = On ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        // close may overwrite errno, which MakeUnwritable puts into its skip message.
        const int error = errno;
        ::close(fd);
        errno = error;
        return done;
    }

    // The folder given to MakeUnwritable; while it is empty, TearDown has nothing to undo.
    QString FFolder;
};

} // namespace

// Follows one folder through the whole cycle: a missing path, a valid one, icon chosen, applied,
// removed and confirmed. Afterwards it checks that the folder is remembered, both within a session
// and across a restart.
TEST_F(ExplorerFixture, TheCustomizationDialogChangesAndRemovesAFoldersIcon)
{
    const QString work = NewTempFolder();
    const QString target = work + "/photos";
    QDir().mkpath(target);
    const QString icon = IconFile(work);
    Start();
    bool seen = false;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmIconCustomization*>(modal);
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), "Icon Customization");
        EXPECT_FALSE(dialog->btnApply->isEnabled());
        // "..." fills the box from the folder request.
        FDialogs.AnswerFile(Answer(work + "/missing"));
        QTest::mouseClick(dialog->btnBrowse, Qt::LeftButton);
        EXPECT_EQ(dialog->edtFolder->text(), work + "/missing");
        // A path that does not exist is still taken into the box, but it is marked with a reddish
        // colour and both icon buttons are off.
        EXPECT_TRUE(dialog->edtFolder->styleSheet().contains("#FF6464"));
        EXPECT_FALSE(dialog->btnCustomize->isEnabled());
        EXPECT_FALSE(dialog->btnRemove->isEnabled());
        FDialogs.AnswerFile(Answer(target));
        QTest::mouseClick(dialog->btnBrowse, Qt::LeftButton);
        EXPECT_TRUE(dialog->edtFolder->styleSheet().isEmpty());
        EXPECT_TRUE(dialog->btnCustomize->isEnabled());
        // Remove stays off because the folder has no custom icon yet; it becomes available after
        // Apply.
        EXPECT_FALSE(dialog->btnRemove->isEnabled());

        // Change Icon... with an icon: a preview, and Apply customises.
        FDialogs.AnswerFile(Answer(icon));
        QTest::mouseClick(dialog->btnCustomize, Qt::LeftButton);
        ASSERT_NE(dialog->Icon, nullptr);
        EXPECT_TRUE(dialog->btnApply->isEnabled());
        ASSERT_NE(dialog->imgIcon->GetBitmap(), nullptr);
        EXPECT_EQ(dialog->imgIcon->GetBitmap()->GetWidth(), 32);
        // Samples the centre of the 32 by 32 preview: a value other than 0 means something is
        // drawn there, and 0 is expected once the icon is removed.
        EXPECT_NE(dialog->imgIcon->GetBitmap()->GetPixel(16, 16), 0u);
        QTest::mouseClick(dialog->btnApply, Qt::LeftButton);
        EXPECT_TRUE(QFile::exists(target + "/Desktop.ini"));
        EXPECT_FALSE(dialog->btnApply->isEnabled());
        EXPECT_TRUE(dialog->btnRemove->isEnabled());
        // Applying must not clear the preview.
        EXPECT_NE(dialog->imgIcon->GetBitmap()->GetPixel(16, 16), 0u);

        // Remove, then OK applies the removal and closes.
        QTest::mouseClick(dialog->btnRemove, Qt::LeftButton);
        // The removal is pending at this point: the preview is blank and Apply is on, as there is
        // a change to carry out.
        EXPECT_TRUE(dialog->btnApply->isEnabled());
        EXPECT_EQ(dialog->imgIcon->GetBitmap()->GetPixel(16, 16), 0u);
        QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    });
    FWindow->Catalogue().Execute("actIconCustomization");
    ASSERT_TRUE(seen);
    EXPECT_FALSE(QFile::exists(target + "/Desktop.ini"));
    // The hidden filter matters here, since entryList would otherwise pass over hidden leftovers.
    EXPECT_TRUE(QDir(target).entryList({"Velto_Customization_*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(FDialogs.Messages.empty());

    // The folder shown last comes back the next time, and after a restart.
    const auto shownFolder = [&] {
        return FolderShownOn([&] { FWindow->Catalogue().Execute("actIconCustomization"); });
    };
    EXPECT_EQ(shownFolder(), target);
    Stop();
    // Read between Stop and Start, so it shows what the closed program left on disk for the next
    // run to pick up.
    EXPECT_TRUE(ReadAll(TPathUtilities::GetConfigFileName()).contains(QString("LastFolder=" + target).toUtf8()));
    Start();
    EXPECT_EQ(shownFolder(), target);
}

// The remembered folder is preset to a different one, so getting work back proves that the
// explorer's folder takes precedence.
TEST_F(ExplorerFixture, FromTheExplorerTheDialogShowsTheExplorersFolder)
{
    const QString work = NewTempFolder();
    QDir().mkpath(work + "/inner");
    Preset("frmIconCustomization", "LastFolder", NewTempFolder());
    Preset("FormExplorer", "Path", work);
    Start();
    TfrmExplorer* explorer = ShowExplorer();
    // The list may fill some time after the window appears, so the test waits up to 10 seconds for
    // its entries.
    ASSERT_TRUE(QTest::qWaitFor([&] { return explorer->Files()->GetCount() == 2; }, 10000));
    // With nothing selected, the action has to apply to the folder being shown and not to an entry
    // in it.
    explorer->Files()->UnSelectAll();
    // Calls the menu's handler directly, so the action's state can be checked without opening a
    // menu.
    explorer->pmFilesPopup();
    ASSERT_TRUE(explorer->actCustomize->isEnabled());
    EXPECT_EQ(FolderShownOn([&] { explorer->actCustomize->trigger(); }), work);
}

// The two groups differ in size, 32 and 48 pixels, so the width of the resulting icon tells which
// one was taken.
TEST_F(ExplorerFixture, AProgramsIconIsChosenInTheExtractDialogOneGroupAtATime)
{
    const QString work = NewTempFolder();
    WriteAll(work + "/one.ico", MakeIconFile(false, {{MakeBitmapImage(32, 1), 32, 32, 1, 32}}));
    WriteAll(work + "/two.ico", MakeIconFile(false, {{MakeBitmapImage(48, 2), 48, 48, 1, 32}}));
    const QString dll = BuildResourceDll(
        work, "icons", QString("1 ICON \"%1\"\n2 ICON \"%2\"\n").arg(work + "/one.ico", work + "/two.ico"), true);
    if (dll.isEmpty())
        GTEST_SKIP() << "mingw-w64's windres is needed to build the program";
    Start();
    bool extractSeen = false;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmIconCustomization*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->SetFolder(work);
        // Registered while the outer callback is still running, because the click on btnCustomize
        // below opens the second dialog and returns only after it has closed.
        WhenModal([&](QWidget* inner) {
            auto* extract = qobject_cast<TfrmExtract*>(inner);
            ASSERT_NE(extract, nullptr);
            WaitForFirstActivation(extract);
            extractSeen = true;
            EXPECT_EQ(extract->windowTitle(), dll);
            EXPECT_EQ(extract->btnExtract->text(), "OK");
            // A folder takes one icon, so the list allows a single selection here, whereas the
            // plain extract dialog accepts several items.
            EXPECT_EQ(extract->lstRes->GetSelectionType(), TSelectionType::stSingle);
            ASSERT_EQ(extract->lstRes->GetCount(), 2);
            // Clears any initial selection before taking the second group, so the result cannot
            // come from a default choice.
            extract->lstRes->UnSelectAll();
            extract->lstRes->Select(extract->lstRes->GetItem(1));
            QTest::mouseClick(extract->btnExtract, Qt::LeftButton);
        });
        FDialogs.AnswerFile(Answer(dll));
        QTest::mouseClick(dialog->btnCustomize, Qt::LeftButton);
        ASSERT_NE(dialog->Icon, nullptr);
        ASSERT_GT(dialog->Icon->GetImageCount(), 0);
        // 48 is the width of the second group's only image; 32 would mean that the first group had
        // been used.
        EXPECT_EQ(dialog->Icon->GetImage(0)->GetWidth(), 48);
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    });
    FWindow->Catalogue().Execute("actIconCustomization");
    EXPECT_TRUE(extractSeen);
}

// Apply on a locked folder must give one error message, drop the pending change and leave no
// partial file behind.
TEST_F(UnwritableFolderFixture, AFolderThatTakesNoFilesIsReportedAndLeftEmpty)
{
    const QString work = NewTempFolder();
    // The icon is written to the parent folder, which stays writable; only target is locked.
    const QString icon = IconFile(work);
    const QString target = work + "/locked";
    QDir().mkpath(target);
    // A value here is the reason why locking failed, and the test is skipped with it; an empty
    // optional lets the test go on.
    if (const std::optional<std::string> reason = MakeUnwritable(target))
        GTEST_SKIP() << *reason;
    Start();
    bool seen = false;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TfrmIconCustomization*>(modal);
        ASSERT_NE(dialog, nullptr);
        seen = true;
        FDialogs.AnswerFile(Answer(target));
        QTest::mouseClick(dialog->btnBrowse, Qt::LeftButton);
        ASSERT_TRUE(dialog->btnCustomize->isEnabled());
        FDialogs.AnswerFile(Answer(icon));
        QTest::mouseClick(dialog->btnCustomize, Qt::LeftButton);
        ASSERT_NE(dialog->Icon, nullptr);
        QTest::mouseClick(dialog->btnApply, Qt::LeftButton);
        // Exactly one message is expected, and the ASSERT also guards the access to element 0
        // below.
        ASSERT_EQ(FDialogs.Messages.size(), 1u);
        EXPECT_EQ(FDialogs.Messages[0].Message, "Cannot customize folder");
        EXPECT_EQ(FDialogs.Messages[0].DlgType, TMsgDlgType::mtError);
        // After the failure neither button is on: no change is waiting to be applied, and there is
        // no custom icon to remove.
        EXPECT_FALSE(dialog->btnApply->isEnabled());
        EXPECT_FALSE(dialog->btnRemove->isEnabled());
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    });
    FWindow->Catalogue().Execute("actIconCustomization");
    ASSERT_TRUE(seen);
    // Lists hidden and system entries too, so that a leftover of any of these kinds would show;
    // only the dot entries are left out.
    EXPECT_TRUE(
        QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
}
