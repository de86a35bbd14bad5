/*
 * Runs TBatchRunner on invented input paths with small work functions and checks what reaches the
 * report and the output folder. The work functions take the place of real conversion: they add
 * results, outputs or errors to a TBatchItem, and the recording report collects the log lines and
 * step counts. Each test keeps its output and runner in an inner block, so both are destroyed
 * before the folder is listed. The cases cover thread count, cancelling, a throwing work function
 * and a folder that can't be written.
 */
#include "Batch/BatchRunner.h"
#include "Batch/BatchOutput.h"
#include "BatchTestReport.h"
#include "Support/TestSupport.h"
#include "UnwritableFolder.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <thread>

namespace velto {

namespace {

// The texts differ from one another, so a log line shows which of them the runner or the work
// function chose.
const TBatchTexts Texts{"open error", "save error", "created", "no icons", "no cursors"};

QStringList Inputs(int Count)
{
    QStringList files;
    for (int i = 0; i < Count; ++i)
        files << QStringLiteral("/in/file%1.png").arg(i);
    return files;
}

// Writes one output per file named after the file number modulo 3, so that names
// repeat; file numbers divisible by 7 fail.
void NumberedWork(TBatchItem& Item)
{
    // Indices start at 0, so files 3, 10, 17 and so on up to 59 fail and produce no output.
    if (Item.Index() % 7 == 3) {
        Item.AddResult(TMsgDlgType::mtError, Item.FileName(), Texts.ErrorOpen);
        return;
    }
    const QString name = QStringLiteral("out%1.ico").arg(Item.Index() % 3);
    const QString staged = Item.StagingFolder() + name;
    // The content is the file's index, so a test can tell which input ended up under a repeated
    // name.
    test::WriteAll(staged, QByteArray::number(Item.Index()));
    Item.AddOutput(staged, Item.OutputDir() + name);
}

} // namespace

TEST(BatchRunnerTest, OneThreadAndAllThreadsGiveTheSameLogAndFiles)
{
    QStringList logs;
    std::vector<QStringList> contents;
    for (const int threads : {1, 8}) {
        const QString dir = test::NewTempFolder();
        test::TRecordingReport report;
        {
            TBatchOutput output(dir);
            TBatchRunner runner(report, output, Texts, threads);
            runner.Run(Inputs(60), [](TBatchItem& Item) {
                // Later files tend to finish first.
                std::this_thread::sleep_for(std::chrono::microseconds((60 - Item.Index()) * 20));
                NumberedWork(Item);
            });
        }
        // Each run has its own temporary folder, so its path is replaced before the logs are
        // compared.
        logs << report.Lines.join("\n").replace(dir, "DIR");
        QStringList files;
        // Folders and hidden entries are listed too, so a leftover staging folder would show up in
        // the comparison.
        for (const QString& name :
             QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Name))
            files << name + "=" + test::ReadAll(dir + "/" + name);
        contents.push_back(files);
        EXPECT_EQ(report.Steps, 60);
        EXPECT_EQ(report.Max, 60);
        EXPECT_EQ(report.Shown, 1);
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(contents[0], contents[1]);
    EXPECT_TRUE(logs[0].contains("file /in/file3.png\n1 /in/file3.png - open error"));
    // File 2 has already taken out2.ico, and 5 % 3 is 2 again, so file 5 gets the numbered name.
    EXPECT_TRUE(logs[0].contains("file /in/file5.png\n2 DIR/out2 (2).ico - created"));
    EXPECT_TRUE(contents[0].contains("out0.ico=0"));
}

TEST(BatchRunnerTest, CancelLetsTheFilesUnderWayFinishAndStartsNoOther)
{
    const QString dir = test::NewTempFolder();
    test::TRecordingReport report;
    // Files 0 to 2 run freely and their third step triggers the cancel. A value below 3 would hang
    // the test, as file 2 would then wait for a cancel that needs its own step.
    const int released = 3;
    std::atomic<int> started{0};
    report.OnStep = [&](int Steps) {
        if (Steps == 3)
            report.Canceled = true;
    };
    {
        TBatchOutput output(dir);
        TBatchRunner runner(report, output, Texts, 4);
        // A gated work function: files from the fourth on wait until the user has
        // cancelled, and then finish.
        runner.Run(Inputs(20), [&](TBatchItem& Item) {
            ++started;
            while (Item.Index() >= released && !Item.IsCanceled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            NumberedWork(Item);
        });
    }
    EXPECT_EQ(report.Closed, 1);
    // The files under way when Cancel came are reported; nothing after them started.
    const int reported = report.Steps;
    EXPECT_GE(reported, 3);
    // The bound allows the three released files plus two for each of the 4 threads, 11 in all.
    EXPECT_LE(reported, 3 + 2 * 4);
    EXPECT_EQ(started.load(), reported);
    EXPECT_LT(reported, 20);
    EXPECT_TRUE(QDir(dir)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .filter(TBatchOutput::StagingPrefix)
                    .isEmpty());
}

TEST(BatchRunnerTest, AnExceptionOfTheWorkIsTheFilesOpenError)
{
    const QString dir = test::NewTempFolder();
    test::TRecordingReport report;
    {
        TBatchOutput output(dir);
        TBatchRunner runner(report, output, Texts, 2);
        runner.Run(Inputs(3), [](TBatchItem& Item) {
            // Only the middle file throws, so the lines of files 0 and 2 show that its neighbours
            // keep their results.
            if (Item.Index() == 1)
                throw std::runtime_error("damaged");
            Item.AddResult(TMsgDlgType::mtInformation, Item.FileName(), "fine");
        });
    }
    EXPECT_EQ(report.Lines,
              QStringList({"file /in/file0.png", "2 /in/file0.png - fine", "file /in/file1.png",
                           "1 /in/file1.png - open error", "file /in/file2.png", "2 /in/file2.png - fine"}));
    // A normal end is the window's own: the last step closes the run.
    EXPECT_EQ(report.Closed, 0);
    EXPECT_EQ(report.Steps, 3);
}

TEST(BatchRunnerTest, AnUnwritableFolderGivesSaveErrorsAndNoFile)
{
    const QString dir = test::NewTempFolder();
    test::TRecordingReport report;
    {
        // Declared first, so it is destroyed last, after the runner and the output.
        const test::TUnwritableFolder locked(dir);
        if (!locked.IsValid())
            GTEST_SKIP() << "the folder cannot be made unwritable here";
        TBatchOutput output(dir);
        TBatchRunner runner(report, output, Texts, 2);
        runner.Run(Inputs(2), [](TBatchItem& Item) {
            const QString staged = Item.StagingFolder();
            // An error is added only when no staging folder could be had, so the two save errors
            // below also prove that both files got an empty path.
            if (staged.isEmpty())
                Item.AddSaveError(Item.OutputDir() + "x.ico");
        });
    }
    EXPECT_EQ(report.Lines.filter("save error").size(), 2);
    EXPECT_TRUE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace velto
