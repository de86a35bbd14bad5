#include "Services/Core/DialogService.h"

#include <gtest/gtest.h>

namespace velto {

using enum TMsgDlgBtn;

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
    const std::pair<TMsgDlgBtn, int> table[] = {{mbOK, 1},    {mbCancel, 2}, {mbAbort, 3}, {mbRetry, 4}, {mbIgnore, 5},
                                                {mbYes, 6},   {mbNo, 7},     {mbClose, 8}, {mbHelp, 0},  {mbAll, 0}};
    for (const auto& [button, result] : table)
        EXPECT_EQ(ModalResultOf(button), result);
}

TEST(DialogService, ScriptedAnswersMessagesAndQuestions)
{
    TScriptedDialogService dialogs;
    EXPECT_EQ(DialogService(), &dialogs);
    dialogs.PressButton(mbNo);
    dialogs.PressButton(mbCancel);
    dialogs.PressButton(mbIgnore);
    EXPECT_EQ(ShowMessageDlg("Save changes?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel), mrNo);
    EXPECT_EQ(ShowMessageDlg("Again?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel), mrCancel);
    // Ignore has no button in the box.
    EXPECT_EQ(ShowMessageDlg("Broken", TMsgDlgType::mtError, mbAbort | mbRetry | mbIgnore), mrNone);
    EXPECT_EQ(dialogs.Mismatches, 1);
    EXPECT_EQ(ShowMessageDlg("Unscripted", TMsgDlgType::mtWarning, mbYes | mbNo), mrYes);
    ASSERT_EQ(dialogs.Messages.size(), 4u);
    EXPECT_EQ(dialogs.Messages[0].Caption, "Velto");
    EXPECT_EQ(dialogs.Messages[0].Message, "Save changes?");
    EXPECT_EQ(dialogs.Messages[2].Buttons, std::vector<TMsgDlgBtn>({mbRetry}));

    bool shown = false;
    const auto show = [&] {
        shown = true;
        return TQuestionAnswer();
    };
    dialogs.Answer({2, true, true});
    const TQuestionAnswer answer = dialogs.AskQuestion({"Open", "What?", {"a", "b", "c"}}, show);
    EXPECT_EQ(answer.Option, 2);
    EXPECT_TRUE(answer.UseAsDefault);
    const TQuestionAnswer closed = dialogs.AskQuestion({"Open", "What?", {"a", "b"}}, show);
    EXPECT_EQ(closed.Option, 0);
    EXPECT_FALSE(closed.Chosen);
    EXPECT_FALSE(shown);
}

TEST(DialogService, WithoutAServiceNothingIsPressed)
{
    ASSERT_EQ(DialogService(), nullptr);
    EXPECT_EQ(ShowMessageDlg("Nobody sees this", TMsgDlgType::mtInformation, mbOK), mrNone);
}

} // namespace velto
