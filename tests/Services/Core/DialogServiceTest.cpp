/*
 * Checks how message boxes and other questions are answered through the current dialog service.
 * The first tests cover the pure mappings from a button set to the buttons shown and from a button
 * to its result. The others use TScriptedDialogService, which becomes the current service when
 * constructed, hands out queued answers in order and records each request. Answers must therefore
 * be queued before the question is asked.
 */
#include "Services/Core/DialogService.h"

#include <gtest/gtest.h>

namespace velto {

using enum TMsgDlgBtn;

// The shown order is fixed and does not follow the order in which the set was written: Cancel with
// OK gives OK, then Cancel. Abort, Ignore, Help and YesToAll get no button. If nothing showable is
// left, as with Abort and Ignore or an empty set, OK is shown so that the box can be closed.
TEST(DialogService, ButtonsFollowTheTaskDialogMapping)
{
    struct Case {
        TMsgDlgButtons buttons;
        std::vector<TMsgDlgBtn> shown;
    };
    const Case cases[] = {
        {mbYes | mbNo | mbCancel, {mbYes, mbNo, mbCancel}},
        {mbAbort | mbRetry | mbIgnore | mbOK, {mbOK, mbRetry}},
        {mbAbort | mbIgnore, {mbOK}},
        {TMsgDlgButtons(), {mbOK}},
        {mbCancel | mbOK, {mbOK, mbCancel}},
        {mbClose | mbHelp | mbYesToAll, {mbClose}},
        {mbRetry | mbCancel, {mbCancel, mbRetry}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxButtons(c.buttons), c.shown) << c.buttons.toInt();
}

TEST(DialogService, ModalResults)
{
    // Help and All have no result of their own and give 0.
    const std::pair<TMsgDlgBtn, int> table[] = {{mbOK, 1},  {mbCancel, 2}, {mbAbort, 3}, {mbRetry, 4}, {mbIgnore, 5},
                                                {mbYes, 6}, {mbNo, 7},     {mbClose, 8}, {mbHelp, 0},  {mbAll, 0}};
    for (const auto& [button, result] : table)
        EXPECT_EQ(ModalResultOf(button), result);
}

TEST(DialogService, ScriptedAnswersMessagesAndQuestions)
{
    TScriptedDialogService dialogs;
    EXPECT_EQ(DialogService(), &dialogs);
    // The three answers are queued and used up one per message, in this order.
    dialogs.PressButton(mbNo);
    dialogs.PressButton(mbCancel);
    dialogs.PressButton(mbIgnore);
    EXPECT_EQ(ShowMessageDlg("Save changes?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel), mrNo);
    EXPECT_EQ(ShowMessageDlg("Again?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel), mrCancel);
    // Ignore has no button in the box.
    EXPECT_EQ(ShowMessageDlg("Broken", TMsgDlgType::mtError, mbAbort | mbRetry | mbIgnore), mrNone);
    // An answer that the box does not offer is counted as a mismatch and is used up all the same:
    // the next message finds the queue empty and gets Yes, the first of its buttons.
    EXPECT_EQ(dialogs.Mismatches, 1);
    EXPECT_EQ(ShowMessageDlg("Unscripted", TMsgDlgType::mtWarning, mbYes | mbNo), mrYes);
    ASSERT_EQ(dialogs.Messages.size(), 4u);
    EXPECT_EQ(dialogs.Messages[0].Caption, "Velto");
    EXPECT_EQ(dialogs.Messages[0].Message, "Save changes?");
    // The record holds the buttons shown, not those asked for: Abort, Retry and Ignore leave
    // Retry.
    EXPECT_EQ(dialogs.Messages[2].Buttons, std::vector<TMsgDlgBtn>({mbRetry}));

    bool shown = false;
    // Stands for the real dialog. The scripted service has to answer by itself, so calling this
    // even once would set shown and fail the test.
    const auto show = [&] {
        shown = true;
        return TQuestionAnswer();
    };
    dialogs.Answer({2, true, true});
    const TQuestionAnswer answer = dialogs.AskQuestion({"Open", "What?", {"a", "b", "c"}, {}, {}}, show);
    EXPECT_EQ(answer.Option, 2);
    EXPECT_TRUE(answer.UseAsDefault);
    const TQuestionAnswer closed = dialogs.AskQuestion({"Open", "What?", {"a", "b"}, {}, {}}, show);
    // With no answer queued the question counts as closed. Chosen tells this apart from a real
    // choice, so check it before using Option.
    EXPECT_EQ(closed.Option, 0);
    EXPECT_FALSE(closed.Chosen);
    EXPECT_FALSE(shown);
}

TEST(DialogService, WithoutAServiceNothingIsPressed)
{
    // Holds only if scripted services from earlier tests withdrew themselves when they were
    // destroyed.
    ASSERT_EQ(DialogService(), nullptr);
    EXPECT_EQ(ShowMessageDlg("Nobody sees this", TMsgDlgType::mtInformation, mbOK), mrNone);
}

} // namespace velto

namespace velto {

TEST(DialogService, ScriptedColourAndFileQuestionsAreRecordedAndAnswered)
{
    TScriptedDialogService service;
    service.AnswerColor(QColor(1, 2, 3));
    // A queued nullopt plays a user who cancels. The third question has nothing queued and ends
    // the same way, but is still recorded, hence 3 requests.
    service.AnswerColor(std::nullopt);
    EXPECT_EQ(DialogService()->AskColor({QColor(0xC0, 0xC0, 0xC0), TColorDialogMode::cmFull}), QColor(1, 2, 3));
    EXPECT_EQ(DialogService()->AskColor({QColor(Qt::black), TColorDialogMode::cmSolidColors}), std::nullopt);
    EXPECT_EQ(DialogService()->AskColor({}), std::nullopt) << "unscripted questions are cancelled";
    ASSERT_EQ(service.ColorRequests.size(), 3u);
    EXPECT_EQ(service.ColorRequests[0].Initial, QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(service.ColorRequests[1].Mode, TColorDialogMode::cmSolidColors);

    service.AnswerFile(TFileAnswer{{"/tmp/a.ico", "/tmp/b.ico"}, 2});
    const TFileRequest request{"Open",
                               {{"Icons", {"*.ico"}}, {"Cursors", {"*.cur", "*.ani"}}},
                               2,
                               "/tmp",
                               "a.ico",
                               "ico",
                               TFileDialogKind::fkOpenMultiple};
    const std::optional<TFileAnswer> answer = DialogService()->AskFile(request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->FileNames, QStringList({"/tmp/a.ico", "/tmp/b.ico"}));
    EXPECT_EQ(answer->FilterIndex, 2);
    EXPECT_EQ(DialogService()->AskFile({}), std::nullopt);
    ASSERT_EQ(service.FileRequests.size(), 2u);
    // Compares the first record field by field, to show that the request arrives unchanged. The
    // default request asked after it is recorded separately.
    const TFileRequest& recorded = service.FileRequests[0];
    EXPECT_EQ(recorded.Title, "Open");
    ASSERT_EQ(recorded.Filters.size(), 2u);
    EXPECT_EQ(recorded.Filters[1].Patterns, QStringList({"*.cur", "*.ani"}));
    EXPECT_EQ(recorded.FilterIndex, 2);
    EXPECT_EQ(recorded.Folder, "/tmp");
    EXPECT_EQ(recorded.FileName, "a.ico");
    EXPECT_EQ(recorded.DefaultSuffix, "ico");
    EXPECT_EQ(recorded.Kind, TFileDialogKind::fkOpenMultiple);
}

} // namespace velto
