/*
 * Tests the question dialog, which offers one button per choice and reports the zero-based index
 * of the one picked. The answers are checked twice: with a real modal dialog driven by queued
 * actions, and with a scripted service that answers without user input. Dismissing the dialog also
 * reports option 0, so a caller needs UseAsDefault to know whether the answer may be stored.
 */
#include "Services/Widgets/FormQuestion.h"

#include "Services/Core/DialogService.h"
#include "Services/Core/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace velto {

namespace {

// The order of the AddButton calls fixes the indexes: image is 0, icon is 1, cursor is 2. Caption
// and message are set here too, because the scripted test reads them back.
std::unique_ptr<TfrmQuestion> ThreeChoices()
{
    std::unique_ptr<TfrmQuestion> question(CreateForm<TfrmQuestion>());
    question->setWindowTitle("Open");
    question->lblMsg->setText("What should happen with picture.png?");
    question->AddButton("Open as image");
    question->AddButton("Open as icon");
    question->AddButton("Open as cursor");
    return question;
}

// Runs action on the question once it is shown modally.
void WhenShown(std::function<void(TfrmQuestion&)> action)
{
    // Must be called before ShowModal, which does not return until the dialog closes: the zero
    // timer fires inside that modal loop. The action is captured by copy because the parameter is
    // gone by then.
    QTimer::singleShot(0, [action] {
        auto* question = qobject_cast<TfrmQuestion*>(QApplication::activeModalWidget());
        ASSERT_NE(question, nullptr);
        action(*question);
    });
}

// Goes straight to the target and is handled before the call returns, so it does not depend on
// which window is active.
void Press(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

} // namespace

TEST(FormQuestion, ThreeChoicesMakeTheDialogNinetyPixelsTaller)
{
    auto question = ThreeChoices();
    EXPECT_EQ(question->ButtonCounter(), 3);
    // Each button adds 30 pixels to a base of 79, so three give 79 + 90 = 169.
    EXPECT_EQ(question->height(), 79 + 90);
    const auto buttons = question->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 3);
    std::vector<int> tops;
    for (QPushButton* button : buttons) {
        tops.push_back(button->y());
        EXPECT_EQ(button->x(), 10);
        EXPECT_EQ(button->width(), question->width() - 20);
        EXPECT_EQ(button->height(), 30);
    }
    // Sorted so that the check does not depend on the order in which the buttons are found.
    std::sort(tops.begin(), tops.end());
    EXPECT_EQ(tops, std::vector<int>({40, 70, 100}));
    question->show();
    EXPECT_EQ(question->minimumHeight(), question->height());
    EXPECT_EQ(question->maximumHeight(), question->height());
    // The width follows the request but the height stays at 169; the buttons keep 10 pixels on
    // each side, so 500 gives 480.
    question->resize(500, 400);
    EXPECT_EQ(question->height(), 79 + 90);
    EXPECT_EQ(buttons[0]->width(), 480);
    EXPECT_EQ(question->cbDefault->text(), "Use this setting as default");
}

TEST(FormQuestion, RealDialogAnswers)
{
    struct Case {
        const char* what;
        std::function<void(TfrmQuestion&)> action;
        // The index expected both from ShowModal and from SelectedOption afterwards.
        int option;
        bool useAsDefault;
    };
    const Case cases[] = {
        {"click the third choice",
         [](TfrmQuestion& q) {
             q.cbDefault->setChecked(true);
             // Relies on the child order following the AddButton order, so position 2 is the
             // cursor choice.
             q.findChildren<QPushButton*>().at(2)->click();
         },
         2, true},
        {"Enter picks the first choice, focus elsewhere",
         [](TfrmQuestion& q) {
             q.cbDefault->setChecked(true);
             q.findChildren<QPushButton*>().at(2)->setFocus();
             // The key goes to the focused third button, yet the expected answer is 0: Enter means
             // the first choice wherever the focus is.
             Press(q.findChildren<QPushButton*>().at(2), Qt::Key_Return);
         },
         0, true},
        {"Escape with the box ticked",
         [](TfrmQuestion& q) {
             // The tick is dropped when the dialog is dismissed, otherwise a cancelled question
             // would become the stored default.
             q.cbDefault->setChecked(true);
             Press(&q, Qt::Key_Escape);
         },
         0, false},
        {"window closed with the box ticked",
         [](TfrmQuestion& q) {
             q.cbDefault->setChecked(true);
             q.close();
         },
         0, false},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so neither the tick nor the answer of one case reaches the
        // next.
        auto question = ThreeChoices();
        WhenShown(c.action);
        EXPECT_EQ(question->ShowModal(), c.option) << c.what;
        EXPECT_EQ(question->SelectedOption(), c.option) << c.what;
        EXPECT_EQ(question->UseAsDefault(), c.useAsDefault) << c.what;
        EXPECT_FALSE(question->isVisible());
    }
}

TEST(FormQuestion, ScriptedServiceAnswersAndTheDefaultIsStoredOnlyForAChoice)
{
    TScriptedDialogService dialogs;
    CreateGlobalSetting();
    // Does what a caller would do: the index is cast straight to TOpenAction, so the enum values
    // have to follow the button order. Index 1 gives oaIcon.
    const auto ask = [] {
        auto question = ThreeChoices();
        question->ShowModal();
        if (question->UseAsDefault())
            Setting->OpenAction = TOpenAction(question->SelectedOption());
        return question->SelectedOption();
    };
    // The second field is the tick. Here it is false, so option 0 is returned but the setting
    // stays at oaPrompt.
    dialogs.Answer({0, false, true});
    EXPECT_EQ(ask(), 0);
    EXPECT_EQ(Setting->OpenAction.Get(), TOpenAction::oaPrompt);
    dialogs.Answer({1, true, true});
    EXPECT_EQ(ask(), 1);
    EXPECT_EQ(Setting->OpenAction.Get(), TOpenAction::oaIcon);
    ASSERT_EQ(dialogs.Questions.size(), 2u);
    EXPECT_EQ(dialogs.Questions[0].Caption, "Open");
    EXPECT_EQ(dialogs.Questions[0].Message, "What should happen with picture.png?");
    EXPECT_EQ(dialogs.Questions[0].Choices, QStringList({"Open as image", "Open as icon", "Open as cursor"}));
    FreeGlobalSetting();
}

} // namespace velto
