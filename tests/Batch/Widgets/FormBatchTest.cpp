/*
 * Tests the batch forms and the result window they report to. A form collects files through the
 * file dialog, a drop or AddFile, enables OK once it has files and an existing folder, then runs
 * the job and leaves a separate result window with the log. The tests read that log as lines of
 * text and compare it with the files found on disk. Two tests drive the result window directly
 * with SetFileCount, ShowBlocking and then AddFile, AddResult and StepIt for a file. Settings,
 * input and output live in temporary folders made anew for a test.
 */
#include "Batch/Widgets/FormBatchExtract.h"
#include "Batch/Widgets/FormBatchImage.h"
#include "Batch/Widgets/FormBatchResult.h"
#include "Formats/MultiImageIO.h"
#include "Model/VTIcon.h"
#include "Services/Core/DialogService.h"
#include "Services/Core/SettingsBase.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QUrl>

#include <memory>

namespace velto {

namespace {

// Writes an icon with one 16 by 16 picture of 32 bits, which is where the 16x16-32 in the expected
// output names comes from. A failed save gives an empty path, so the comparisons that use it fail
// too.
QString WriteIcon(const QString& path)
{
    TVTIcon icon;
    icon.FVerbose = false;
    icon.InsertNewImage(16, 16, bc32Bits);
    icon.Selected()->FBitmap.Fill(0xFF406080u);
    return icon.SaveToFile(path) ? path : QString();
}

// The result windows now open.
std::vector<TfrmBatchProcess*> ResultWindows()
{
    std::vector<TfrmBatchProcess*> windows;
    // Hidden windows are passed over, so one that has been closed but not yet destroyed does not
    // count as open.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<TfrmBatchProcess*>(widget); window && !window->isHidden())
            windows.push_back(window);
    return windows;
}

// One entry for each text block, blank ones included, because the tests count on the blank line
// that separates the files.
QStringList LogLines(const TfrmBatchProcess& Window)
{
    QStringList lines;
    for (QTextBlock block = Window.reResult->document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

// Takes the colour from the first fragment of the last block, so the last line must hold text when
// this is called.
QColor LastLineColor(const TfrmBatchProcess& Window)
{
    const QTextBlock last = Window.reResult->document()->lastBlock();
    return last.begin().fragment().charFormat().foreground().color();
}

class FormBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDocumentFormats();
        OpenSettingsStore(test::NewTempFolder() + "/config.cfg");
        FIn = test::NewTempFolder();
        FOut = test::NewTempFolder();
    }
    void TearDown() override
    {
        // ResultWindows() hands back its own list, which stays valid while the windows in it are
        // deleted.
        for (TfrmBatchProcess* window : ResultWindows())
            delete window;
        CloseSettingsStore();
    }

    // The caller owns the form. A result window the form opens is not part of it and is left to
    // TearDown or to its own closing.
    template <class TForm> std::unique_ptr<TForm> Open()
    {
        std::unique_ptr<TForm> form(CreateForm<TForm>());
        form->show();
        return form;
    }

    TScriptedDialogService FDialogs;
    QString FIn;
    QString FOut;
};

} // namespace

TEST_F(FormBatchTest, AddTypeAFolderAndOkShowsTheLogWithTheFilesWritten)
{
    const QString a = WriteIcon(FIn + "/a.ico");
    const QString b = WriteIcon(FIn + "/b.ico");
    test::WriteAll(FIn + "/notes.txt", "not a picture");
    auto form = Open<TfrmBatchImage>();
    // The answer is queued before the click, since the dialog is asked for during it. The text
    // file is among the picked names but must not reach the list.
    FDialogs.AnswerFile(TFileAnswer{{a, FIn + "/notes.txt", b}, 1});
    QTest::mouseClick(form->btnAdd, Qt::LeftButton);
    EXPECT_EQ(form->Files(), QStringList({a, b}));
    EXPECT_EQ(form->lblFileNumber->text(), "2");
    // Typed key by key, so the box passes through paths that are no folder yet; OK has to be
    // enabled by the time the last character is in.
    form->edtDir->clear();
    QTest::keyClicks(form->edtDir, FOut);
    form->cmbOutput->setCurrentIndex(6);
    ASSERT_TRUE(form->btnOK->isEnabled());
    QTest::mouseClick(form->btnOK, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    const std::vector<TfrmBatchProcess*> windows = ResultWindows();
    // The form hides itself and exactly one result window remains, already finished when the click
    // returns.
    ASSERT_EQ(windows.size(), 1u);
    TfrmBatchProcess& result = *windows.front();
    const QStringList lines = LogLines(result);
    EXPECT_EQ(lines.mid(0, 3), QStringList({"", "1/2 Processing: " + a + " ...",
                                            "      Success: " + FOut + "/a_16x16-32.png - File created successfully"}));
    EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({"", "Operation completed!"}));
    EXPECT_EQ(LastLineColor(result), TfrmBatchProcess::WarningColor());
    EXPECT_EQ(result.btnCancel->text(), "Close");
    // With the run over, the window turns into a plain log: no progress bar, a Close button and no
    // modality.
    EXPECT_TRUE(result.ProgressBar->isHidden());
    EXPECT_TRUE(QFile::exists(FOut + "/b_16x16-32.png"));
    EXPECT_EQ(result.windowModality(), Qt::NonModal);
}

TEST_F(FormBatchTest, FilesChangedOrGoneAfterListingAreReportedAndTheOthersWritten)
{
    const QString a = WriteIcon(FIn + "/a.ico");
    const QString changed = WriteIcon(FIn + "/changed.ico");
    const QString gone = WriteIcon(FIn + "/gone.ico");
    const QString cut = WriteIcon(FIn + "/cut.ico");
    const QString b = WriteIcon(FIn + "/b.ico");
    auto form = Open<TfrmBatchImage>();
    FDialogs.AnswerFile(TFileAnswer{{a, changed, gone, cut, b}, 1});
    QTest::mouseClick(form->btnAdd, Qt::LeftButton);
    ASSERT_EQ(form->Files(), QStringList({a, changed, gone, cut, b}));
    // The files are spoilt after they were listed, so the job itself has to notice. The name still
    // ends in .ico while the content is text.
    test::WriteAll(changed, "now a text file");
    QFile::remove(gone);
    // An icon file starts with a 6-byte header and a 16-byte entry for its one picture, 22 bytes
    // in all. Keeping 60 leaves a readable directory whose picture data breaks off.
    test::WriteAll(cut, test::ReadAll(a).left(60));
    form->edtDir->setText(FOut);
    form->cmbOutput->setCurrentIndex(6);
    QTest::keyClick(form->edtDir, Qt::Key_Return);
    const std::vector<TfrmBatchProcess*> windows = ResultWindows();
    ASSERT_EQ(windows.size(), 1u);
    const QStringList lines = LogLines(*windows.front());
    const QString created = " - File created successfully";
    // After the blank first line a file takes three lines: its heading, its result and a blank. An
    // error does not stop the count, so b.ico is still 5/5.
    EXPECT_EQ(lines.mid(1),
              QStringList({"1/5 Processing: " + a + " ...", "      Success: " + FOut + "/a_16x16-32.png" + created, "",
                           "2/5 Processing: " + changed + " ...", "      Error: " + changed + " - Cannot open file", "",
                           "3/5 Processing: " + gone + " ...", "      Error: " + gone + " - Cannot open file", "",
                           "4/5 Processing: " + cut + " ...", "      Error: " + cut + " - Cannot open file", "",
                           "5/5 Processing: " + b + " ...", "      Success: " + FOut + "/b_16x16-32.png" + created, "",
                           "Operation completed!"}));
    // Hidden entries are listed as well, to show that the failed files left no partial output
    // behind.
    EXPECT_EQ(QDir(FOut).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"a_16x16-32.png", "b_16x16-32.png"}));
}

TEST_F(FormBatchTest, OkNeedsFilesAndAnExistingFolder)
{
    const QString a = WriteIcon(FIn + "/a.ico");
    struct TCase {
        bool WithFile;
        QString Folder;
        bool Enabled;
    };
    // The last case names an existing file, which is not a folder and so must not enable OK.
    const std::vector<TCase> cases = {
        {true, FOut, true}, {false, FOut, false}, {true, FOut + "/missing", false}, {true, "", false}, {true, a, false},
    };
    for (const TCase& c : cases) {
        auto form = Open<TfrmBatchExtract>();
        // Lets the extract form accept the .ico file, so that one small icon can serve as the
        // listed file here.
        form->SupportedFileTypes.insert(ftIco);
        if (c.WithFile)
            form->AddFile(a);
        form->edtDir->setText(c.Folder);
        EXPECT_EQ(form->btnOK->isEnabled(), c.Enabled) << c.Folder.toStdString();
        // The red background depends on the folder alone: with no file listed but a valid folder,
        // OK is disabled and the box is not red.
        const bool red = form->edtDir->palette().color(QPalette::Base) == TfrmBatchBase::MissingFolderColor();
        EXPECT_EQ(red, !QFileInfo(c.Folder).isDir());
        // Enter acts as OK only while OK is enabled.
        if (!c.Enabled) {
            QTest::keyClick(form->edtDir, Qt::Key_Return);
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(ResultWindows().empty());
        }
    }
}

TEST_F(FormBatchTest, DropsAddLocalSupportedFilesOnly)
{
    const QString a = WriteIcon(FIn + "/a.ico");
    test::WriteAll(FIn + "/notes.txt", "text");
    // Two folder names of 120 characters and a file name of 64 bring the path above 300, while
    // each single name stays below the usual limit of 255.
    const QString deep = FIn + "/" + QString(120, 'd') + "/" + QString(120, 'e');
    QDir().mkpath(deep);
    const QString longName = WriteIcon(deep + "/" + QString(60, 'f') + ".ico");
    ASSERT_GT(longName.size(), 300);
    auto form = Open<TfrmBatchImage>();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(FIn + "/notes.txt"), QUrl("https://example.com/x.ico"),
                  QUrl::fromLocalFile(a), QUrl::fromLocalFile(longName)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);
    // The text file and the web address are dropped without a message. The icon dropped twice is
    // listed twice, so duplicates are kept, and the order is that of the drop.
    EXPECT_EQ(form->Files(), QStringList({a, a, longName}));
    EXPECT_TRUE(FDialogs.Messages.empty());
}

TEST_F(FormBatchTest, SettingsComeBackAfterCancelAndReopen)
{
    {
        auto form = Open<TfrmBatchImage>();
        form->edtDir->setText(FOut);
        form->cmbOutput->setCurrentIndex(4);
        // Cancel must store the folder and the output kind just as OK would.
        QTest::mouseClick(form->btnCancel, Qt::LeftButton);
    }
    {
        auto form = Open<TfrmBatchImage>();
        EXPECT_EQ(form->edtDir->text(), FOut);
        EXPECT_EQ(form->cmbOutput->currentIndex(), 4);
        EXPECT_EQ(TfrmBatchImage::OutputKind(form->cmbOutput->currentIndex()), ftJpg);
    }
    auto extract = Open<TfrmBatchExtract>();
    EXPECT_EQ(extract->cmbOutput->itemText(0), "Icon ");
    EXPECT_EQ(extract->cmbOutput->itemText(1), "Cursor ");
    // The extract form still starts in the home folder, so the folder stored by the image form is
    // not shared with it.
    EXPECT_EQ(extract->edtDir->text(), QDir::homePath());
}

TEST_F(FormBatchTest, TheResultWindowRefusesToCloseWhileRunningAndCancelEndsTheRun)
{
    // Held by a plain pointer because the window destroys itself once it is closed, as the end of
    // the test checks.
    auto* window = CreateForm<TfrmBatchProcess>();
    window->SetFileCount(3);
    window->ShowBlocking();
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    window->AddFile("/in/a.png");
    window->AddResult(TMsgDlgType::mtError, "/in/a.png", "Cannot open file");
    EXPECT_EQ(LastLineColor(*window), TfrmBatchProcess::ErrorColor());
    window->StepIt();
    // While files are outstanding, here one of three done, close() is refused, and so are Alt+F4
    // and Escape.
    EXPECT_FALSE(window->close());
    QTest::keyClick(window, Qt::Key_F4, Qt::AltModifier);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    // During the run the button merely raises the cancel flag. The code doing the work has to see
    // it and call CancelToClose, which writes the last line and turns the button into Close.
    QTest::mouseClick(window->btnCancel, Qt::LeftButton);
    EXPECT_TRUE(window->IsCanceled());
    window->CancelToClose();
    EXPECT_EQ(LogLines(*window).mid(1),
              QStringList({"1/3 Processing: /in/a.png ...", "      Error: /in/a.png - Cannot open file", "",
                           "Operation cancelled!"}));
    EXPECT_EQ(window->btnCancel->text(), "Close");
    EXPECT_TRUE(window->ProgressBar->isHidden());
    QPointer<TfrmBatchProcess> alive(window);
    QTest::mouseClick(window->btnCancel, Qt::LeftButton);
    // The window is deleted through a posted event, which has to be delivered by hand as no event
    // loop is running here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(FormBatchTest, ALongLogKeepsEveryLineAndFollowsTheLast)
{
    auto* window = CreateForm<TfrmBatchProcess>();
    window->SetFileCount(2000);
    window->ShowBlocking();
    const auto report = [&](int File) {
        const QString name = "/in/" + QString::number(File) + ".png";
        window->AddFile(name);
        window->AddResult(TMsgDlgType::mtInformation, name, "File created successfully");
        window->StepIt();
    };
    // One file short of the total, so the run is still open and the view can be checked while it
    // grows.
    for (int i = 0; i < 1999; ++i)
        report(i);
    QCoreApplication::processEvents();
    const QScrollBar* bar = window->reResult->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(window->ProgressBar->value(), 1999);
    // The step that reaches 2000 ends the run by itself: it adds the closing line and changes the
    // button, with no further call.
    report(1999);
    QCoreApplication::processEvents();
    const QStringList lines = LogLines(*window);
    // One blank line at the start, three for each of 2000 files and the closing line make 6002.
    ASSERT_EQ(lines.size(), 3 * 2000 + 2);
    EXPECT_EQ(lines.mid(lines.size() - 4),
              QStringList({"2000/2000 Processing: /in/1999.png ...",
                           "      Success: /in/1999.png - File created successfully", "", "Operation completed!"}));
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(window->btnCancel->text(), "Close");
    // Closing hides the window, and TearDown skips hidden ones, so the deletion is completed here.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace velto
