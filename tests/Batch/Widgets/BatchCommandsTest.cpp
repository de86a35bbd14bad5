/*
 * Drives the batch jobs through the real main window: a Tools menu action opens its modal dialog,
 * a zero-delay timer fills the dialog in, and the job's files and log are checked afterwards. The
 * fixture gives each test fresh temporary folders for the application, the inputs and the outputs,
 * and takes the windows down before it closes the settings store. The log reader remembers the
 * result windows it has read, so a later check in the same test sees only newer ones. The last
 * test runs a gated job directly, to see that shutting the main window down ends it.
 */
#include "Batch/Widgets/BatchCommands.h"
#include "Batch/BatchOutput.h"
#include "Batch/BatchProcess.h"
#include "Batch/BatchTestReport.h"
#include "Batch/Widgets/BatchWindowCommands.h"
#include "Batch/Widgets/FormBatchExtract.h"
#include "Batch/Widgets/FormBatchIcon.h"
#include "Batch/Widgets/FormBatchImage.h"
#include "Batch/Widgets/FormBatchResult.h"
#include "Formats/MultiImageIO.h"
#include "MainWindow/CommandCatalogue.h"
#include "MainWindow/FormMain.h"
#include "Model/VTIcon.h"
#include "Platform/PngCodec.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Services/Core/Utilities.h"
#include "Support/TestSupport.h"
#include "Workspace/AppContext.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace velto {

namespace {

QString WritePng(const QString& path)
{
    TGPBitmap bitmap(24, 24);
    bitmap.Fill(0xFF208040u);
    QByteArray data;
    TPngCodec::Encode(bitmap, data);
    test::WriteAll(path, data);
    return path;
}

// Returns an empty string when the save fails, so the caller is not handed the path of an icon
// that was not written.
QString WriteIcon(const QString& path)
{
    TVTIcon icon;
    icon.FVerbose = false;
    icon.InsertNewImage(16, 16, bc32Bits);
    icon.Selected()->FBitmap.Fill(0xFF406080u);
    return icon.SaveToFile(path) ? path : QString();
}

// The result windows already read: each job leaves its own open.
QSet<QObject*> seen;

// The logs of the result windows not read before.
QStringList LogOfNewestResult()
{
    QStringList lines;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TfrmBatchProcess*>(widget); window && window->isVisible()) {
            // Reading a log consumes it: a second call skips this window. Windows that are not
            // visible are passed over without being marked, so they can still be read once shown.
            if (seen.contains(window))
                continue;
            seen.insert(window);
            for (QTextBlock block = window->reResult->document()->begin(); block.isValid(); block = block.next())
                lines << block.text();
        }
    return lines;
}

// The real main window with the batch commands bound, as the program starts it.
class BatchCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDocumentFormats();
        seen.clear();
        FAppFolder = test::NewTempFolder();
        // Has to come before the configuration path is asked for and the store is opened, so that
        // both use this test's own folder.
        TPathUtilities::SetApplicationFolder(FAppFolder);
        QDir(TPathUtilities::GetConfigFilePath()).removeRecursively();
        ASSERT_TRUE(OpenSettingsStore());
        TStartParams start;
        start.WorkingFolder = FAppFolder;
        FWindow = std::make_unique<TfrmMain>(start);
        ConnectBatchWindowCommands(FWindow->Catalogue(), *FWindow);
        FWindow->CreatePanels();
        // An empty handler, so running this command during a test does nothing. It is bound before
        // FirstActivation.
        FWindow->Catalogue().Connect("actSelectLanguage", [] {});
        FWindow->FirstActivation();
        QCoreApplication::processEvents();
        FIn = test::NewTempFolder();
        FOut = test::NewTempFolder();
    }
    void TearDown() override
    {
        // topLevelWidgets() returns its list by value, so deleting windows does not disturb the
        // loop.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmBatchProcess*>(widget))
                delete widget;
        FWindow.reset();
        CloseSettingsStore();
        TPathUtilities::SetApplicationFolder(QString());
    }

    // The Tools menu's action for the command.
    QAction* ToolsAction(const QString& Name) const
    {
        for (QMenu* menu : FWindow->findChildren<QMenu*>())
            if (menu->title() == "&Tools")
                for (QAction* action : menu->actions())
                    if (action->objectName() == Name)
                        return action;
        return nullptr;
    }

    // Opens the command's dialog from the Tools menu and runs Work on it while it is modal.
    template <class TForm> void WithDialog(const QString& Command, const std::function<void(TForm&)>& Work)
    {
        QAction* action = ToolsAction(Command);
        ASSERT_NE(action, nullptr) << Command.toStdString();
        bool seen = false;
        // The timer is armed before the trigger because trigger() does not return while the dialog
        // is modal; the dialog's own event loop then fires it. An assertion that fails inside Work
        // leaves only Work, and the Cancel click below still closes the dialog so that the trigger
        // can return.
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            seen = true;
            Work(*form);
            if (form->isVisible())
                form->btnCancel->click();
        });
        action->trigger();
        // Catches a command that opened no dialog of the expected type, in which case Work never
        // ran.
        EXPECT_TRUE(seen);
    }

    QString FAppFolder;
    QString FIn;
    QString FOut;
    TScriptedDialogService FDialogs;
    std::unique_ptr<TfrmMain> FWindow;
};

} // namespace

TEST_F(BatchCommandsTest, EachBatchCommandOfTheToolsMenuRunsItsJob)
{
    QMenu* tools = nullptr;
    for (QMenu* menu : FWindow->findChildren<QMenu*>())
        if (menu->title() == "&Tools")
            tools = menu;
    ASSERT_NE(tools, nullptr);
    // The menu's mnemonic is Alt+T.
    EXPECT_EQ(QKeySequence::mnemonic(tools->title()), QKeySequence(Qt::ALT | Qt::Key_T));
    const QStringList pictures = {WritePng(FIn + "/a.png"), WritePng(FIn + "/b.png"), WritePng(FIn + "/c.png")};
    WithDialog<TfrmBatchIcon>("actBatchIcon", [&](TfrmBatchIcon& Form) {
        // The answer is queued before the click, because the Add button asks for the files while
        // the click is being handled.
        FDialogs.AnswerFile(TFileAnswer{pictures, 1});
        QTest::mouseClick(Form.btnAdd, Qt::LeftButton);
        Form.edtDir->clear();
        QTest::keyClicks(Form.edtDir, FOut);
        QTest::mouseClick(Form.btnClr, Qt::LeftButton);
        QTableWidget* grid = Form.grdFormats;
        // Second row, fifth column, both counted from zero. visualItemRect() gives viewport
        // coordinates, so the click goes to the viewport and not to the table itself.
        const QRect cell = grid->visualItemRect(grid->item(1, 4));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        ASSERT_TRUE(Form.btnOK->isEnabled());
        QTest::mouseClick(Form.btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(QFile::exists(FOut + "/a.ico"));
    EXPECT_TRUE(QFile::exists(FOut + "/c.ico"));
    EXPECT_EQ(LogOfNewestResult().last(), "Operation completed!");

    const QStringList icons = {WriteIcon(FIn + "/x.ico"), WriteIcon(FIn + "/y.ico"), WriteIcon(FIn + "/z.ico")};
    WithDialog<TfrmBatchImage>("actBatchImage", [&](TfrmBatchImage& Form) {
        FDialogs.AnswerFile(TFileAnswer{icons, 1});
        QTest::mouseClick(Form.btnAdd, Qt::LeftButton);
        Form.edtDir->setText(FOut);
        Form.cmbOutput->setCurrentIndex(6);
        QTest::mouseClick(Form.btnOK, Qt::LeftButton);
    });
    // The name carries the frame's size and depth: WriteIcon made one 16 x 16 frame of 32 bits,
    // which gives "_16x16-32".
    EXPECT_TRUE(QFile::exists(FOut + "/z_16x16-32.png"));

    WithDialog<TfrmBatchExtract>("actBatchExtract", [&](TfrmBatchExtract& Form) {
        test::WriteAll(FIn + "/not.exe", "MZ but nothing more");
        Form.SupportedFileTypes.insert(ftOther);
        Form.AddFile(FIn + "/not.exe");
        Form.edtDir->setText(FOut);
        ASSERT_TRUE(Form.btnOK->isEnabled());
        // Return on the file list starts the job here, where the other two dialogs are started
        // with the OK button.
        QTest::keyClick(Form.lbFiles, Qt::Key_Return);
    });
    // The image job's log was not read above, so this call returns its lines together with those
    // of the extract job; hence a search for the file name and not a look at the last line.
    EXPECT_FALSE(LogOfNewestResult().filter("not.exe").isEmpty());
}

TEST_F(BatchCommandsTest, ShowBatchDialogTakesTheCallersFilesAndFolder)
{
    const QString icon = WriteIcon(FIn + "/x.ico");
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmBatchImage*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        seen = true;
        // Three paths go in and two come out: the missing file is dropped, while the same icon
        // given twice stays twice and in order.
        EXPECT_EQ(form->Files(), QStringList({icon, icon}));
        EXPECT_EQ(form->InitalDir(), FIn);
        form->btnCancel->click();
    });
    ShowBatchDialog(TBatchJob::bjImage, {icon, FIn + "/missing.ico", icon}, FIn);
    EXPECT_TRUE(seen);
}

TEST_F(BatchCommandsTest, AShutDownDuringAJobCancelsItJoinsTheWorkersAndLeavesNoStaging)
{
    test::TRecordingReport report;
    TBatchProcess process([&] { return &report; });
    TfrmBatchBase::StopAtShutdown(process);
    QStringList files;
    for (int i = 0; i < 50; ++i)
        files << FIn + QString("/file%1.png").arg(i);
    std::atomic<int> started{0};
    std::atomic<int> stopped{0};
    // Armed before Run, which returns only after the cancel. The timer belongs to this thread, so
    // Run has to keep handling events while it waits for its workers.
    QTimer::singleShot(200, [&] { FWindow->Deinitialize(); });
    // A gated work function: every file waits for the cancel, then writes its output.
    process.Run(files, FOut, [&](TBatchItem& Item) {
        ++started;
        while (!Item.IsCanceled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Written after the cancel on purpose: a late output must not leave its staging folder
        // behind.
        const QString staged = Item.StagingFolder() + "out.ico";
        test::WriteAll(staged, "late");
        Item.AddOutput(staged, Item.OutputDir() + "out.ico");
        ++stopped;
    });
    EXPECT_GT(started.load(), 0);
    // Equal counts mean that no work function was still running when Run returned.
    EXPECT_EQ(stopped.load(), started.load());
    // Each started file holds its worker until the cancel, so with fewer than 50 workers some
    // files must still be waiting, and the cancel must keep them from starting.
    EXPECT_LT(started.load(), 50);
    EXPECT_TRUE(QDir(FOut)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .filter(TBatchOutput::StagingPrefix)
                    .isEmpty());
}

} // namespace velto
