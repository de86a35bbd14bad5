/*
 * Checks the history panel against the history manager: what is recorded must be listed, and a
 * click or action on the panel must move the document to the right state. SetUp builds only the
 * workspace; each test calls Create for the panel, so that it can first swap in a workspace with
 * other settings. Open then supplies a 32-bit icon and Steps records numbered states whose fill
 * colours tell them apart. Timers run on a virtual clock, and the clock and the history folder are
 * shared by the whole process, so TearDown resets both.
 */
#include "Workspace/FormHistory.h"

#include "Formats/MultiImageIO.h"
#include "Model/History.h"
#include "Model/VTIcon.h"
#include "Model/VTImage.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"
#include "Services/Core/SettingsBase.h"
#include "Support/TestSupport.h"
#include "Workspace/FormCanvas.h"
#include "Workspace/GDIImage.h"
#include "Workspace/WindowManager.h"
#include "WorkspaceFakes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace velto {

using test::WorkspaceFixture;

namespace {

class FormHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TTimer::UseVirtualClock(true);
        RegisterDocumentFormats();
        Fixture = std::make_unique<WorkspaceFixture>();
        Fixture->Main.Form()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Fixture->Main.Form()));
    }
    // The panel goes first, then the workspace. The static history folder is cleared so that a
    // path set by one test does not reach the next.
    void TearDown() override
    {
        delete Panel;
        Fixture.reset();
        THistoryFolder::SetPath({});
        TTimer::UseVirtualClock(false);
    }
    void Create()
    {
        Panel = CreateForm<TfrmHistory>();
        Panel->resize(220, 320);
        Panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Panel));
    }
    TfrmCanvas* Open()
    {
        EXPECT_TRUE(WinMngr->New("a.ico"));
        TfrmCanvas* wnd = WinMngr->Selected();
        auto doc = std::make_unique<TVTIcon>();
        doc->AddNewImage(16, 16, bc32Bits);
        wnd->SetImage(std::move(doc));
        wnd->Render(true);
        SubjectMngr->FWindowSelected->Notify();
        return wnd;
    }
    // Every step fills the bitmap with its own colour: step 0 is 0xFF000000, step 1 is 0xFF0A0B0C.
    // The keys repeat after six, so step 6 is again actNew. A window must be open, as the selected
    // one is used unchecked.
    void Steps(int n)
    {
        const QStringList keys = {"actNew", "actBrush", "actPencil", "actSelAll", "actFill", "actLine"};
        for (int i = 0; i < n; ++i) {
            WinMngr->Selected()->GetImage()->Selected()->FBitmap.Fill(0xFF000000u | uint32_t(i * 0x0A0B0C));
            HistoryMngr->AddToHistory("frmMain", keys[i % keys.size()], htImage);
        }
    }

    std::unique_ptr<WorkspaceFixture> Fixture;
    TfrmHistory* Panel = nullptr;
    TScriptedDialogService Dialogs;
};

TEST_F(FormHistoryTest, ClickOnAListedStepRestoresIt)
{
    Create();
    TfrmCanvas* wnd = Open();
    Steps(4);
    ASSERT_EQ(Panel->lstHistory->GetCount(), 4);
    // Item 1 is the second step; five pixels in from its corner is well inside the cell. Its fill,
    // 1 * 0x0A0B0C with full alpha, is the pixel expected below.
    const TPoint at = Panel->lstHistory->GetPosition(1, true);
    QTest::mouseClick(Panel->lstHistory->InnerImage(), Qt::LeftButton, {}, QPoint(at.X + 5, at.Y + 5));
    EXPECT_EQ(HistoryMngr->SelectedIndex(), 1);
    EXPECT_EQ(wnd->GetImage()->Selected()->FBitmap.GetPixel(0, 0), 0xFF0A0B0Cu);
    EXPECT_EQ(Panel->lstHistory->GetSelectedItem(0), Panel->lstHistory->GetItem(1));
}

TEST_F(FormHistoryTest, ActionsFollowTheSelectedStep)
{
    Create();
    EXPECT_FALSE(Panel->actClear->isEnabled());
    EXPECT_FALSE(Panel->actUndo->isEnabled());
    Open();
    Steps(3);
    EXPECT_TRUE(Panel->actUndo->isEnabled());
    EXPECT_TRUE(Panel->actUndoAll->isEnabled());
    EXPECT_FALSE(Panel->actRedo->isEnabled());
    // Undoing everything turns the states round: undo goes off and both redo actions come on.
    Panel->actUndoAll->trigger();
    EXPECT_FALSE(Panel->actUndo->isEnabled());
    EXPECT_TRUE(Panel->actRedo->isEnabled());
    EXPECT_TRUE(Panel->actRedoAll->isEnabled());
    Panel->actClear->trigger();
    EXPECT_FALSE(Panel->actClear->isEnabled());
    EXPECT_EQ(Panel->lstHistory->GetCount(), 0);
}

TEST_F(FormHistoryTest, PreferencesOpensTheHistoryCategory)
{
    Create();
    Panel->actPreferences->trigger();
    EXPECT_TRUE(Fixture->Main.Actions.contains("Preferences 7"));
}

TEST_F(FormHistoryTest, SettingsRoundTripThroughTheirSection)
{
    const QString folder = test::NewTempFolder();
    // Reset on its own line, as the assignment alone would build the second workspace while the
    // first still lives.
    Fixture.reset();
    Fixture = std::make_unique<WorkspaceFixture>(
        QString("[FormHistory]\nShowToolbar=0\nMaxSteps=7\nPath=%1\n").arg(folder).toUtf8());
    Create();
    EXPECT_TRUE(Panel->ActionToolBar->isHidden());
    EXPECT_EQ(Panel->Setting().GetMaxSteps(), 7);
    EXPECT_EQ(Panel->Setting().GetPath(), folder);
    // The toolbar was hidden by the config. Showing it and deleting the panel must write
    // ShowToolbar back as true, which the fresh settings object then reads.
    Panel->ActionToolBar->show();
    delete Panel;
    Panel = nullptr;
    TFrmHistorySetting read;
    EXPECT_TRUE(read.ShowToolbar);
    EXPECT_EQ(read.MaxSteps.Get(), 7);
    EXPECT_EQ(read.Path.Get(), folder);
}

TEST_F(FormHistoryTest, MaxStepsZeroOrNegativeDoNotHang)
{
    // Both values must act as a limit of one: three steps are recorded and a single one stays
    // listed.
    for (const char* value : {"0", "-1"}) {
        delete Panel;
        Panel = nullptr;
        Fixture.reset();
        Fixture = std::make_unique<WorkspaceFixture>(QByteArray("[FormHistory]\nMaxSteps=") + value + "\n");
        Create();
        Open();
        Steps(3);
        EXPECT_EQ(Panel->lstHistory->GetCount(), 1) << value;
    }
}

TEST_F(FormHistoryTest, StartUpSweepRunsOnlyForTheOnlyInstance)
{
    const QString folder = test::NewTempFolder() + "/private";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString dead = folder + "/~vt999999999_1.tmp";
    Fixture.reset();
    Fixture = std::make_unique<WorkspaceFixture>(QString("[FormHistory]\nPath=%1\n").arg(folder).toUtf8());
    // Written after the workspace is made but before the panel, so that only the creation of the
    // panel can remove it.
    ASSERT_TRUE(test::WriteAll(dead, "x"));
    Fixture->Main.OnlyInstance = false;
    Create();
    EXPECT_TRUE(QFile::exists(dead));
    // Panel dangles until Create assigns the new one, so nothing may use it or return in between.
    delete Panel;
    Fixture->Main.OnlyInstance = true;
    Create();
    EXPECT_FALSE(QFile::exists(dead));
}

TEST_F(FormHistoryTest, GrabWithADozenSteps)
{
    Create();
    Open();
    Steps(12);
    QTest::qWait(20);
    const QImage shot = Panel->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // The picture is left in the current directory for a look by eye; whether it was saved is not
    // checked.
    shot.save(QDir::currentPath() + "/FormHistory.png");
}

} // namespace
} // namespace velto
