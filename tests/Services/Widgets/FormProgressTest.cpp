/*
 * Tests the progress window in two roles: created directly as a form, and handed out as an
 * IProgressWindow by CreateProgressWindow once the form is installed as its factory. A recorder
 * stands in for the taskbar, so what the form sends there can be compared with its own bar.
 * Taskbar, window factory and language file are shared by the whole program, so a test that sets
 * one resets it. The factory and the language are reset as soon as the window exists, the recorder
 * only at the end of its test.
 */
#include "Services/Widgets/FormProgress.h"
#include "Services/Widgets/TaskbarProgress.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace velto {

namespace {

// Outlives the recorder that fills it. States and values go to separate lists, so the order
// between a state call and a value call is not kept.
struct TRecord {
    std::vector<TTaskBarProgressState> States;
    std::vector<std::pair<uint64_t, uint64_t>> Values;
};

// Ownership passes to SetTaskbarProgress, so a test cannot ask the recorder itself; it writes
// through a reference into the test's TRecord instead. Both calls return true, so the form sees a
// taskbar that accepts everything.
class TTaskbarRecorder : public ITaskbarProgress {
public:
    explicit TTaskbarRecorder(TRecord& record) : FRecord(record) {}
    bool SetState(TTaskBarProgressState state) override
    {
        FRecord.States.push_back(state);
        return true;
    }
    bool SetValue(uint64_t completed, uint64_t total) override
    {
        FRecord.Values.emplace_back(completed, total);
        return true;
    }

private:
    TRecord& FRecord;
};

// The form behind a progress window that the lower layers opened.
TfrmProgress* ProgressForm()
{
    // Top-level widgets include hidden ones, so the form is found before it is shown. The first
    // match wins, so a test should have just one progress form alive.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TfrmProgress*>(widget))
            return form;
    return nullptr;
}

} // namespace

TEST(FormProgress, StepsCancelAndMirrorsOnTheTaskbar)
{
    TRecord record;
    SetTaskbarProgress(std::make_unique<TTaskbarRecorder>(record));
    std::unique_ptr<TfrmProgress> progress(CreateForm<TfrmProgress>());
    EXPECT_EQ(progress->windowTitle(), "Progress");
    EXPECT_EQ(progress->lblText->text(), "Extracting frames...");
    // Creation alone sends the normal state, exactly once, before any maximum, step or show.
    EXPECT_EQ(record.States, std::vector<TTaskBarProgressState>({TTaskBarProgressState::tbpsNormal}));

    progress->SetMax(10);
    EXPECT_EQ(progress->GetMax(), 10);
    progress->show();
    for (int i = 0; i < 3; ++i)
        progress->StepIt();
    EXPECT_EQ(progress->ProgressBar1->value(), 3);
    // Exactly three entries: SetMax and show send no value of their own, and each step sends one,
    // ending with 3 of 10.
    ASSERT_EQ(record.Values.size(), 3u);
    EXPECT_EQ(record.Values.back(), std::make_pair(uint64_t(3), uint64_t(10)));

    EXPECT_FALSE(progress->IsCanceled());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once, so the event can live on the stack. Escape only raises the
    // cancel flag; the window stays up until the running work notices and closes it.
    QApplication::sendEvent(progress.get(), &escape);
    EXPECT_TRUE(progress->IsCanceled());
    EXPECT_TRUE(progress->isVisible());
    progress->close();
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(record.States.back(), TTaskBarProgressState::tbpsNone);

    // Shown again, it starts without the cancel of the last run.
    progress->show();
    EXPECT_FALSE(progress->IsCanceled());
    progress->btnCancel->click();
    EXPECT_TRUE(progress->IsCanceled());
    progress->ResetCanceled();
    EXPECT_FALSE(progress->IsCanceled());
    progress->close();
    // The recorder refers to the local record, so it is taken out while the record still exists.
    SetTaskbarProgress(nullptr);
}

TEST(FormProgress, ServesAsTheProgressWindowOfLowerLayers)
{
    EXPECT_FALSE(CreateProgressWindow());
    TfrmProgress::InstallAsProgressWindow();
    std::unique_ptr<IProgressWindow> window = CreateProgressWindow();
    // The window is already built and does not need the factory. Clearing it also restores the
    // state that the first check of this test expects.
    SetProgressWindowFactory(nullptr);
    TfrmProgress* form = ProgressForm();
    ASSERT_TRUE(form);
    window->SetMax(3);
    // Returns at once in spite of its name; the blocking is the application modality, which keeps
    // the user away from other windows.
    window->ShowBlocking();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowModality(), Qt::ApplicationModal);
    window->StepIt();
    EXPECT_EQ(form->ProgressBar1->value(), 1);
    form->btnCancel->click();
    EXPECT_TRUE(window->IsCanceled());
    // Releasing the interface also destroys the form behind it.
    window.reset();
    EXPECT_FALSE(ProgressForm());

    // A form freed by its Qt parent first cancels the work and is not freed twice.
    TfrmProgress::InstallAsProgressWindow();
    window = CreateProgressWindow();
    SetProgressWindowFactory(nullptr);
    delete ProgressForm();
    EXPECT_TRUE(window->IsCanceled());
    // The form is gone by now, so this step has nothing to advance and must simply return.
    window->StepIt();
    window.reset();
}

TEST(FormProgress, TheLowerLayersWindowIsTranslatedLikeEveryForm)
{
    const QString path = test::NewTempFolder() + "/Deutsch.lng";
    // The section is the form's name and each key is a component and property, with the form
    // itself as one of the components.
    ASSERT_TRUE(test::WriteAll(path, "[frmProgress]\r\nfrmProgress.Caption=Fortschritt\r\n"
                                     "lblText.Caption=Bilder werden geholt...\r\nbtnCancel.Caption=Abbrechen\r\n"));
    Lang.SetFileName(path);
    TfrmProgress::InstallAsProgressWindow();
    std::unique_ptr<IProgressWindow> window = CreateProgressWindow();
    SetProgressWindowFactory(nullptr);
    // Reset before the texts are checked: they were taken over when the window was created and do
    // not change back.
    Lang.SetFileName(QString());
    TfrmProgress* form = ProgressForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->WasCreated());
    EXPECT_EQ(form->windowTitle(), "Fortschritt");
    EXPECT_EQ(form->lblText->text(), "Bilder werden geholt...");
    EXPECT_EQ(form->btnCancel->text(), "Abbrechen");
}

TEST(FormProgress, ReleasedWithoutClosingStillEndsTheTaskbarProgress)
{
    TRecord record;
    SetTaskbarProgress(std::make_unique<TTaskbarRecorder>(record));
    TfrmProgress::InstallAsProgressWindow();
    std::unique_ptr<IProgressWindow> window = CreateProgressWindow();
    SetProgressWindowFactory(nullptr);
    ASSERT_TRUE(window);
    window->SetMax(2);
    window->ShowBlocking();
    window->StepIt();
    window.reset();
    // back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(record.States.empty());
    EXPECT_EQ(record.States.back(), TTaskBarProgressState::tbpsNone);
    SetTaskbarProgress(nullptr);
}

} // namespace velto
